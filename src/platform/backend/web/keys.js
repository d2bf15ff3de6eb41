// Keys and the mouse into the program. A key the program takes has no other
// meaning here: F1 is not the browser's help, Backspace does not go back.
// Tab it does not take: it moves on to the page's controls.
import { program } from './contract.js';
import { isGoing, isRunning, wakeProgram } from './session.js';
import { canvas, screenBox, pointerAt, fullScreen } from './picture.js';
import { startAudio } from './sound.js';

export function modifiers(e) {
  return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
         (e.getModifierState && e.getModifierState('AltGraph') ? 8 : 0) | (e.metaKey ? 16 : 0);
}

screenBox.addEventListener('keydown', (e) => {
  if (e.key === 'Enter' && e.altKey) { e.preventDefault(); fullScreen(); return; }
  if (!isGoing() || e.isComposing) return;
  startAudio();
  // Straight into the program: a call that waited for the program's own
  // wait to finish would answer too late for preventDefault.
  if (program.keyDown(e.key, modifiers(e), e.repeat)) {
    e.preventDefault();
    wakeProgram();
  }
});

// A key as a keyboard gives it, for the touch screen's typing and its row
// of the program's keys: it takes the same way as one typed.
export function press(key) {
  screenBox.dispatchEvent(new KeyboardEvent('keydown', { key: key, bubbles: true,
                                                         cancelable: true }));
}

const BUTTON_BITS = { 0: 1, 1: 4, 2: 2 };  // left, middle, right

function pointTo(e) {
  const [x, y] = pointerAt(e.clientX, e.clientY);
  program.pointerMove(x, y);
}

canvas.addEventListener('pointermove', (e) => {
  if (!isRunning()) return;
  pointTo(e);
  wakeProgram();
});
canvas.addEventListener('pointerdown', (e) => {
  screenBox.focus();
  startAudio();
  if (!isRunning() || !(e.button in BUTTON_BITS)) return;
  e.preventDefault();
  canvas.setPointerCapture(e.pointerId);
  pointTo(e);
  program.pointerButton(BUTTON_BITS[e.button], true);
  wakeProgram();
});
canvas.addEventListener('pointerup', (e) => {
  if (!isRunning() || !(e.button in BUTTON_BITS)) return;
  pointTo(e);
  program.pointerButton(BUTTON_BITS[e.button], false);
  wakeProgram();
});
canvas.addEventListener('contextmenu', (e) => e.preventDefault());

// A pointer the page does not see as a mouse (a finger, touch.js) moved to
// a place of the page, and with bit a button pressed or let go there.
export function pointerFrom(clientX, clientY, bit, down) {
  if (!isRunning()) return;
  if (down) startAudio();
  const [x, y] = pointerAt(clientX, clientY);
  program.pointerMove(x, y);
  if (bit) program.pointerButton(bit, down);
  wakeProgram();
}
