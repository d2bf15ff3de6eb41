// KESTRIM's files as the visitor carries them: taken out as one zip, and
// brought in as that zip or as the loose files, by the same rules: all four
// learned files or none of them, none larger than KESTRIM could use. The zip
// library is shipped with the page and loaded the first time it is needed.
import { program } from './contract.js';
import { isGoing, requestSave, halt, goOn } from './session.js';
import { RUN_DIR, LEARNED, nameIn, filesWritten, handOn } from './run_directory.js';
import { isHeld } from './tabs.js';
import { say } from './message.js';

// What may be brought in, compared without case.
const KESTRIM_FILES = ['kestrim.m0', 'kestrim.ch', 'kestrim.ind', 'kestrim.dat', 'help.hlp',
                       'chip.map'];
// Far more than any file of KESTRIM's and less than the program's memory.
export const MOST_BYTES = 32 * 1024 * 1024;
const ZIP_NAME = 'kestrim-files.zip';

let zipLibrary = null;
function loadZipLibrary() {
  zipLibrary ||= new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = 'jszip.min.js';
    script.onload = () => window.JSZip ? resolve(window.JSZip) : reject(new Error('no zip library'));
    script.onerror = () => reject(new Error('its zip library could not be loaded'));
    document.head.appendChild(script);
  }).catch((e) => {
    zipLibrary = null;  // tried again next time
    throw new Error('The page is incomplete: ' + e.message);
  });
  return zipLibrary;
}

// A zip is known by its first bytes, whatever it is called.
async function isZip(file) {
  if (/\.zip$/i.test(file.name)) return true;
  const head = new Uint8Array(await file.slice(0, 4).arrayBuffer());
  return head.length === 4 && head[0] === 0x50 && head[1] === 0x4b &&
         head[2] === 0x03 && head[3] === 0x04;
}

function unreadable(name, e) {
  return new Error(name + ' could not be read (' +
                   (e && e.name === 'NotFoundError' ? 'it is a folder, or it was moved or removed'
                                                    : (e && e.message) || String(e)) + ')');
}
const tooLarge = (name) => new Error(name + ' is too large for KESTRIM (more than ' +
                                     (MOST_BYTES >> 20) + ' MiB)');

// The zip's check of each member's bytes, computed as they come.
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(crc, bytes) {
  let c = ~crc;
  for (let i = 0; i < bytes.length; ++i) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return ~c >>> 0;
}

// Inflates a member of the zip with a running count: it stops as soon as
// more than MOST_BYTES have come, whatever the zip says of its size, and
// checks the bytes against the zip's check of them.
function inflate(entry, name) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let total = 0, over = false, crc = 0;
    const stream = entry.internalStream('uint8array');
    stream.on('data', (chunk) => {
      if (over) return;
      total += chunk.length;
      if (total > MOST_BYTES) {
        over = true;
        stream.pause();
        reject(tooLarge(name));
        return;
      }
      crc = crc32(crc, chunk);
      chunks.push(chunk);
    });
    stream.on('error', (e) => { if (!over) { over = true; reject(unreadable(name, e)); } });
    stream.on('end', () => {
      if (over) return;
      const want = entry._data && entry._data.crc32;
      if (typeof want === 'number' && want >>> 0 !== crc) {
        reject(unreadable(name, new Error('it is damaged')));
        return;
      }
      const bytes = new Uint8Array(total);
      let at = 0;
      for (const c of chunks) { bytes.set(c, at); at += c.length; }
      resolve(bytes);
    });
    stream.resume();
  });
}

// The members of the zip that are KESTRIM's, by their names alone:
// [[name, entry]]. Throws when a name comes twice.
async function zipMembers(file) {
  const JSZip = await loadZipLibrary();
  let zip;
  try {
    // Its members are not inflated here: each is checked as it is read.
    zip = await JSZip.loadAsync(await file.arrayBuffer());
  } catch (e) {
    throw new Error(file.name + ' is not a zip that can be read (' + e.message + ')');
  }
  const found = new Map();  // lower-case name -> [name, entry]
  zip.forEach((path, entry) => {
    if (entry.dir) return;
    const name = path.split('/').pop();
    const lower = name.toLowerCase();
    if (!KESTRIM_FILES.includes(lower)) return;
    if (found.has(lower)) {
      const first = found.get(lower)[1].name;
      throw new Error(file.name + ' holds ' + first.split('/').pop() + ' twice (' + first +
                      ' and ' + path + ')');
    }
    found.set(lower, [name, entry]);
  });
  if (!found.size) {
    throw new Error(file.name + ' holds none of KESTRIM\'s files (' + LEARNED.join(', ') + ')');
  }
  return Array.from(found.values()).map(([name, entry]) => ({
    name,
    size: entry._data && entry._data.uncompressedSize,
    read: () => inflate(entry, name + ' in ' + file.name),
  }));
}

// The chosen files as [name, bytes] pairs, each read whole: the members of
// one zip, or the loose files. Throws an Error that says what is wrong;
// then nothing is to be brought in.
async function readChosen(files) {
  const zipped = files.length === 1 && await isZip(files[0]);
  const members = zipped ? await zipMembers(files[0]) : files.map((f) => ({
    name: f.name,
    size: f.size,
    read: async () => {
      try {
        return new Uint8Array(await f.arrayBuffer());
      } catch (e) {
        throw unreadable(f.name, e);
      }
    },
  }));
  // What KESTRIM learned comes as all four files together, or not at all.
  const has = (n) => members.some((m) => m.name.toLowerCase() === n.toLowerCase());
  const learned = LEARNED.filter(has);
  if (learned.length && learned.length < LEARNED.length) {
    const where = zipped ? files[0].name + ' lacks ' : 'The learned files lack ';
    throw new Error(where + LEARNED.filter((n) => !has(n)).join(', ') + ': what KESTRIM ' +
                    'learned comes as all four files together');
  }
  // A size said beforehand is refused before anything is read; a zip's
  // member is held to it as it is inflated, whatever its zip says.
  for (const m of members) if (m.size > MOST_BYTES) throw tooLarge(m.name);
  const out = [];
  for (const m of members) out.push([m.name, await m.read()]);
  return out;
}

// The learned files as they are in memory, as one zip; the program writes
// them first, but the store is not waited for: it plays no part in the zip.
async function takeOut() {
  if (!program.loaded()) {
    say(isHeld() ? 'KESTRIM has not started yet.'
                 : 'KESTRIM runs in another tab: take its files out there.');
    return;
  }
  await requestSave();
  const found = LEARNED.map((wanted) => nameIn(RUN_DIR, wanted)).filter((n) => n);
  if (found.length < LEARNED.length) {
    say('KESTRIM has learned nothing yet.');
    return;
  }
  let blob;
  try {
    const JSZip = await loadZipLibrary();
    const zip = new JSZip();
    for (const n of found) zip.file(n, program.fs().readFile(RUN_DIR + '/' + n), { binary: true });
    blob = await zip.generateAsync({ type: 'blob', compression: 'DEFLATE',
                                     mimeType: 'application/zip' });
  } catch (e) {
    say('Nothing was taken out: ' + e.message);
    return;
  }
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = ZIP_NAME;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  say('Taken out: ' + ZIP_NAME + ', with the ' + found.length + ' learned files.');
}

const BROUGHT_IN = 'kestrim-brought-in-note';

async function bringIn(files) {
  if (!isGoing()) {
    if (!isHeld()) say('KESTRIM runs in another tab: bring the files in there.');
    return;
  }
  let zipped = false;
  try {
    zipped = files.length === 1 && await isZip(files[0]);
  } catch (e) {
    say('Nothing was brought in: ' + unreadable(files[0].name, e).message + '.');
    return;
  }
  const chosen = [], refused = [];
  for (const f of files) {
    (zipped || KESTRIM_FILES.includes(f.name.toLowerCase()) ? chosen : refused).push(f);
  }
  if (refused.length) {
    say('Not a KESTRIM file: ' + refused.map((f) => f.name).join(', ') +
        '. KESTRIM takes the zip it gave out (alone), or KESTRIM.m0, KESTRIM.ch, kestrim.ind, ' +
        'kestrim.dat, help.hlp and chip.map.');
  }
  if (!chosen.length) return;
  // Every file is read whole before anything changes: one that cannot be
  // leaves the program and the store as they were.
  say('Reading ' + chosen.map((f) => f.name).join(', ') + '.');
  let contents;
  try {
    contents = await readChosen(chosen);
  } catch (e) {
    say('Nothing was brought in: ' + e.message + '.');
    return;
  }
  if (!isGoing()) return;
  // What the program learned since its last save is kept first; then it
  // stops where it is, so that nothing it still has in memory is written
  // over the files brought in, and starts again with them.
  await requestSave();
  await filesWritten();
  halt();
  const handed = await handOn(contents);
  if (!handed.ok) {
    say('Nothing was brought in: ' + handed.why + '.');
    goOn();
    return;
  }
  try {
    sessionStorage.setItem(BROUGHT_IN, contents.map(([name]) => name).join(', '));
  } catch { /* no note */ }
  location.reload();
}

// Said after the start that the files brought in made.
export function broughtInNote() {
  try {
    const names = sessionStorage.getItem(BROUGHT_IN);
    sessionStorage.removeItem(BROUGHT_IN);
    if (names) say('Brought in: ' + names + '.');
  } catch { /* no session store: no note */ }
}

document.getElementById('take-out').addEventListener('click', () => { takeOut(); });
document.getElementById('bring-in').addEventListener('change', (e) => {
  bringIn(Array.from(e.target.files));
  e.target.value = '';
});
