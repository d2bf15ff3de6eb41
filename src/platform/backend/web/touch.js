// KESTRIM on a touch screen: a text field that brings up the device's
// keyboard when the picture is tapped, whose typing (which phone keyboards
// send as text, not as keys) becomes the console's keys; a row of the
// program's keys, which phones lack; a tap as a left click and a long press
// as a right click. Keys and pointers go in as the keyboard's and the
// mouse's do, so both behave as a desktop's would.
import { press, pointerFrom } from './keys.js';

const LONG_PRESS_MS = 500;
// How far (CSS px) a finger may wander and its press still be a long press.
const STEADY_PX = 12;
const LEFT = 1, RIGHT = 2;
// The typographic signs phone keyboards put for the plain ones.
const PLAIN = { '\u2018': "'", '\u2019': "'", '\u201c': '"', '\u201d': '"', '\u2013': '-',
                '\u2014': '-', '\u00a0': ' ' };

const screenBox = document.getElementById('screen');
const canvas = document.getElementById('canvas');
const field = document.getElementById('typing');
const keyRow = document.getElementById('keys');

// ---- Touch or not -------------------------------------------------------

// A touch screen as the main pointer, or a finger seen on the page.
const coarse = window.matchMedia ? matchMedia('(pointer: coarse)') : null;
let touchSeen = false;
function layOutFor(touch) {
  if (document.documentElement.classList.contains('touch') === touch) return;
  document.documentElement.classList.toggle('touch', touch);
  window.dispatchEvent(new Event('resize'));
}
layOutFor(!!(coarse && coarse.matches));
if (coarse && coarse.addEventListener) {
  coarse.addEventListener('change', () => layOutFor(coarse.matches || touchSeen));
}
const touchMode = () => document.documentElement.classList.contains('touch');

// Whatever gives the picture the keys gives them to the field on a touch
// screen, which is what brings up the keyboard there.
screenBox.addEventListener('focus', () => {
  if (touchMode()) field.focus({ preventScroll: true });
});

// ---- Typing ------------------------------------------------------------

function type(text) {
  for (const c of text) press(c === '\n' || c === '\r' ? 'Enter' : PLAIN[c] || c);
}

// The field stays empty: each character typed goes on to the program at
// once. A keyboard that composes a word shows it in the field while it
// does; what it adds or takes back is followed key by key, so the program
// shows the word as it grows.
let composing = '';
function follow(text) {
  let same = 0;
  while (same < composing.length && same < text.length && composing[same] === text[same]) same++;
  for (let i = same; i < composing.length; ++i) press('Backspace');
  type(text.slice(same));
  composing = text;
}
function emptyField() {
  if (!composing) field.value = '';
}

field.addEventListener('beforeinput', (e) => {
  switch (e.inputType) {
    case 'insertText':
    case 'insertReplacementText':
      if (e.data) type(e.data);
      break;
    case 'insertFromPaste':
    case 'insertFromDrop':
      type((e.dataTransfer && e.dataTransfer.getData('text/plain')) || e.data || '');
      break;
    case 'insertLineBreak':
    case 'insertParagraph':
      press('Enter');
      break;
    case 'deleteContentBackward':
      press('Backspace');
      break;
    case 'insertCompositionText':
    case 'deleteCompositionText':
    case 'insertFromComposition':
    case 'deleteByComposition':
      return;  // followed as it goes, in the input event
    default:
      break;  // other edits have no key of the program's
  }
  if (e.cancelable) e.preventDefault();
});
field.addEventListener('compositionstart', () => { composing = ''; });
field.addEventListener('input', (e) => {
  if (e.isComposing || e.inputType === 'insertCompositionText') {
    follow(e.data || '');
  } else {
    emptyField();
  }
});
field.addEventListener('compositionend', (e) => {
  follow(e.data || '');
  composing = '';
  // Emptied once the keyboard has finished with the word.
  setTimeout(emptyField, 0);
});

// ---- The program's keys ----------------------------------------------

if (keyRow) {
  // A tap on a key leaves the focus, and so the keyboard, as it was.
  keyRow.addEventListener('pointerdown', (e) => {
    if (e.target.closest('button')) e.preventDefault();
  });
  keyRow.addEventListener('click', (e) => {
    const button = e.target.closest('button[data-key]');
    if (!button) return;
    press(button.dataset.key);
    // Pressed from the keyboard (Tab and Space): the keys go back to the program.
    if (e.detail === 0) screenBox.focus();
  });
}

// ---- Fingers on the picture ------------------------------------------

// A finger on the picture points; lifted soon it clicks the left button
// where it was lifted; held still it clicks the right button once. The
// page's own mouse handling never sees a finger.
let finger = null;
const own = (e) => e.pointerType === 'touch';

const pointer = pointerFrom;
function click(bit) {
  pointer(finger.x, finger.y, bit, true);
  pointer(finger.x, finger.y, bit, false);
}

screenBox.addEventListener('pointerdown', (e) => {
  if (!own(e)) return;
  e.stopPropagation();
  e.preventDefault();
  if (!touchSeen) { touchSeen = true; layOutFor(true); }
  field.focus({ preventScroll: true });
  if (finger || e.target !== canvas) return;  // a second finger does nothing
  try { canvas.setPointerCapture(e.pointerId); } catch { /* already gone */ }
  finger = { id: e.pointerId, x0: e.clientX, y0: e.clientY, x: e.clientX, y: e.clientY,
             clicked: false };
  pointer(e.clientX, e.clientY, 0, false);
  const held = finger;
  held.timer = setTimeout(() => {
    if (finger !== held) return;
    held.clicked = true;
    click(RIGHT);
  }, LONG_PRESS_MS);
}, true);

screenBox.addEventListener('pointermove', (e) => {
  if (!own(e)) return;
  e.stopPropagation();
  if (!finger || e.pointerId !== finger.id) return;
  finger.x = e.clientX;
  finger.y = e.clientY;
  if (Math.hypot(finger.x - finger.x0, finger.y - finger.y0) > STEADY_PX) {
    clearTimeout(finger.timer);
  }
  pointer(finger.x, finger.y, 0, false);
}, true);

function lifted(e, cancelled) {
  if (!own(e)) return;
  e.stopPropagation();
  if (!finger || e.pointerId !== finger.id) return;
  clearTimeout(finger.timer);
  finger.x = e.clientX;
  finger.y = e.clientY;
  if (!finger.clicked && !cancelled) click(LEFT);
  finger = null;
  // A tap is what lets the page bring up the keyboard.
  if (!cancelled) field.focus({ preventScroll: true });
}
screenBox.addEventListener('pointerup', (e) => lifted(e, false), true);
screenBox.addEventListener('pointercancel', (e) => lifted(e, true), true);
