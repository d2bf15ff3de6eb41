// The page opened from disk: its modules cannot be loaded there, so this
// one plain script says what to do instead.
'use strict';

if (location.protocol === 'file:') {
  document.getElementById('message').textContent = 'KESTRIM must be served by a web server, ' +
    'not opened from disk: run `make serve-web` and open the address it prints.';
}
