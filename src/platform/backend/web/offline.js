// The page as an app that starts without the network: its worker (sw.js)
// keeps the page's files once they have come, and the build's next files
// when there are new ones. Nothing here may stop KESTRIM: opened from a
// file, in a browser without workers, or when the worker cannot be set up,
// the page runs as it is, from the network.
let reported = false;
function unavailable(why) {
  if (reported) return;
  reported = true;
  console.info('KESTRIM will need the network next time: ' + why);
}

try {
  if (!window.isSecureContext || !('serviceWorker' in navigator)) {
    unavailable(window.isSecureContext ? 'this browser keeps no pages for later'
                                       : 'the page is not served securely');
  } else {
    // After the page's own files, so the worker's copies do not slow the start.
    const register = () => {
      navigator.serviceWorker.register('sw.js').catch((e) => unavailable(String(e)));
    };
    if (document.readyState === 'complete') register();
    else window.addEventListener('load', register, { once: true });
  }
} catch (e) {
  unavailable(String(e));
}
