// One tab runs KESTRIM, as one program runs in a directory on the desktop:
// the tab that runs it holds the browser's lock on its store, and another
// tab asks it, on a channel all tabs of the page hear, to give way. A tab
// that closes or crashes gives the lock back by itself.
'use strict';

window.KestrimTab = (function () {
  const LOCK = 'kestrim-run-directory';
  const locks = navigator.locks;
  const channel = window.BroadcastChannel ? new BroadcastChannel('kestrim-tabs') : null;
  // Without the browser's locks (a page not served from a secure origin)
  // nothing can be told apart: the tab runs KESTRIM as before.
  let held = !locks;
  let release = null;
  let giveWay = null;     // the page's: saves and stops, true when all was kept
  let refused = null;     // the asking tab's: the other tab could not give way

  function request(options) {
    return new Promise((resolve, reject) => {
      locks.request(LOCK, options, (lock) => {
        if (!lock) { resolve(false); return undefined; }
        held = true;
        resolve(true);
        return new Promise((done) => { release = () => { held = false; release = null; done(); }; });
      }).catch(reject);
    });
  }

  // True when this tab now runs KESTRIM; false when another tab does.
  async function take() {
    if (!locks) return true;
    try {
      return await request({ ifAvailable: true });
    } catch (e) {
      // A browser that refuses its locks to this page has no tabs to tell
      // apart: this one runs KESTRIM, as one without locks does.
      held = true;
      return true;
    }
  }

  // Asks the tab that runs KESTRIM to give way and waits for the lock. Ends
  // with { moved: true } or { moved: false, why } when the other tab says it
  // could not keep what it learned and so keeps running.
  function moveHere() {
    const abort = new AbortController();
    return new Promise((resolve) => {
      refused = (why) => { refused = null; abort.abort(); resolve({ moved: false, why }); };
      request({ signal: abort.signal }).then(() => { refused = null; resolve({ moved: true }); },
                                             () => {});
      if (channel) channel.postMessage({ ask: 'give-way' });
    });
  }

  if (channel) {
    channel.onmessage = async (e) => {
      const m = e.data || {};
      if (m.ask === 'give-way' && held && release && giveWay) {
        const kept = await giveWay();
        if (kept === true) release();
        else channel.postMessage({ answer: 'refused', why: String(kept) });
      } else if (m.answer === 'refused' && refused) {
        refused(m.why);
      }
    };
  }

  return {
    take,
    moveHere,
    held: () => held,
    onGiveWay: (f) => { giveWay = f; },
  };
})();
