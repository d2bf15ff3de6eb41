// KESTRIM's files as the visitor carries them: taken out as one zip, and
// brought in as that zip or as the loose files. The zip is made and read by
// the zip library shipped with the page (jszip.min.js, loaded before this).
'use strict';

(function () {
  // What may be brought in, compared without case.
  const KESTRIM_FILES = ['kestrim.m0', 'kestrim.ch', 'kestrim.ind', 'kestrim.dat', 'help.hlp',
                         'chip.map'];
  // What KESTRIM learns; a zip of them holds all four or it holds none.
  const LEARNED = ['KESTRIM.m0', 'KESTRIM.ch', 'kestrim.ind', 'kestrim.dat'];
  // Far more than any file of KESTRIM's and less than the program's memory:
  // a zip that says a member is larger is refused before it is unpacked.
  const MOST_BYTES = 32 * 1024 * 1024;
  const ZIP_NAME = 'kestrim-files.zip';

  function zipLibrary() {
    if (!window.JSZip) throw new Error('The page is incomplete: its zip library did not load.');
    return window.JSZip;
  }

  // A zip is known by its first bytes, whatever it is called.
  async function isZip(file) {
    if (/\.zip$/i.test(file.name)) return true;
    const head = new Uint8Array(await file.slice(0, 4).arrayBuffer());
    return head.length === 4 && head[0] === 0x50 && head[1] === 0x4b &&
           head[2] === 0x03 && head[3] === 0x04;
  }

  // files: [name, Uint8Array] pairs, under the names they have in the run
  // directory. Stored in the zip byte for byte.
  async function makeZip(files) {
    const zip = new (zipLibrary())();
    for (const [name, bytes] of files) zip.file(name, bytes, { binary: true });
    const blob = await zip.generateAsync({ type: 'blob', compression: 'DEFLATE',
                                           mimeType: 'application/zip' });
    return { name: ZIP_NAME, blob: blob };
  }

  async function readZip(file) {
    let zip;
    try {
      zip = await zipLibrary().loadAsync(await file.arrayBuffer(), { checkCRC32: true });
    } catch (e) {
      throw new Error(file.name + ' is not a zip that can be read (' + e.message + ').');
    }
    const found = new Map();  // lower-case name -> the zip's entry
    zip.forEach((path, entry) => {
      if (entry.dir) return;
      const name = path.split('/').pop();
      const lower = name.toLowerCase();
      if (!KESTRIM_FILES.includes(lower)) return;
      if (found.has(lower)) {
        const first = found.get(lower).name;
        throw new Error(file.name + ' holds ' + first.split('/').pop() + ' twice (' + first +
                        ' and ' + path + '); nothing was brought in.');
      }
      found.set(lower, entry);
    });
    if (!found.size) {
      throw new Error(file.name + ' holds none of KESTRIM\'s files (' + LEARNED.join(', ') +
                      '); nothing was brought in.');
    }
    const learned = LEARNED.filter((n) => found.has(n.toLowerCase()));
    if (learned.length && learned.length < LEARNED.length) {
      const missing = LEARNED.filter((n) => !found.has(n.toLowerCase()));
      throw new Error(file.name + ' lacks ' + missing.join(', ') + ': what KESTRIM learned ' +
                      'comes as all four files together; nothing was brought in.');
    }
    const out = new Map();
    for (const entry of found.values()) {
      const name = entry.name.split('/').pop();
      const declared = entry._data && entry._data.uncompressedSize;
      if (declared > MOST_BYTES) {
        throw new Error(name + ' in ' + file.name + ' is too large for KESTRIM (' + declared +
                        ' bytes); nothing was brought in.');
      }
      let bytes;
      try {
        bytes = await entry.async('uint8array');
      } catch (e) {
        throw new Error(name + ' in ' + file.name + ' cannot be read (' + e.message +
                        '); nothing was brought in.');
      }
      if (bytes.length > MOST_BYTES) {
        throw new Error(name + ' in ' + file.name + ' is too large for KESTRIM; nothing was ' +
                        'brought in.');
      }
      out.set(name, bytes);
    }
    return out;
  }

  // The chosen files as name -> bytes: the members of one zip, or the loose
  // files themselves (already chosen by name). Throws an Error that says
  // what is wrong; then nothing is to be brought in.
  async function readChosen(files) {
    files = Array.from(files);
    if (files.length === 1 && await isZip(files[0])) return readZip(files[0]);
    const out = new Map();
    for (const f of files) {
      if (f.size > MOST_BYTES) throw new Error(f.name + ' is too large for KESTRIM.');
      out.set(f.name, new Uint8Array(await f.arrayBuffer()));
    }
    return out;
  }

  window.KestrimFiles = { KESTRIM_FILES, LEARNED, isZip, makeZip, readChosen };
})();
