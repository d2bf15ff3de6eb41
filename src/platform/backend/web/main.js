// The page around KESTRIM: it starts the program once this tab may run it
// (one tab does) and once speech may sound, ends it with a line on the page,
// saves as the tab goes, and gives way to another tab that asks. The page's
// other parts are its modules, each of one concern.
import { startProgram, program } from './contract.js';
import * as session from './session.js';
import * as picture from './picture.js';
import { tone, speak } from './sound.js';
import { shown } from './transcript.js';
import * as runDirectory from './run_directory.js';
import * as tabs from './tabs.js';
import { broughtInNote } from './files.js';
import { say, tell } from './message.js';
import { modifiers } from './keys.js';
import './touch.js';
import './offline.js';

const params = new URLSearchParams(location.search);
const speechWanted = params.get('speech') === '1';
let lastLine = '';

// What goodbye can truthfully say about the files.
function keptNote() {
  const kept = runDirectory.storeState();
  if (!kept.open) {
    return 'Nothing it learned is kept after this tab closes: "Take files out" keeps it.';
  }
  if (kept.failed) {
    return 'What it learned could not be kept in the browser (' + kept.why + '): ' +
           '"Take files out" still gives it.';
  }
  return 'Everything it learned is kept.';
}

function showEnded(text, note) {
  document.getElementById('ended-text').textContent = text;
  document.getElementById('ended-note').textContent = note;
  document.getElementById('ended').hidden = false;
  document.getElementById('start-again').focus();
}

async function finish() {
  session.ended();
  tone(0);
  await runDirectory.filesWritten();
  // What was done before is no news beside the goodbye.
  say('');
  showEnded(lastLine || 'KESTRIM has ended.', keptNote());
}

// The program's end unwinds its stack with a throw of its exit status,
// which surfaces where the program last went on after a wait: that is the
// end it asked for, not a fault of the page, and is taken as said.
const isExitStatus = (what) => !!what && what.name === 'ExitStatus' && 'status' in what;
window.addEventListener('unhandledrejection', (e) => {
  if (!isExitStatus(e.reason)) return;
  e.preventDefault();
  session.state.exitStatus = e.reason.status;
});
window.addEventListener('error', (e) => {
  if (!isExitStatus(e.error)) return;
  e.preventDefault();
  session.state.exitStatus = e.error.status;
});

// The program is called outside its loops as the tab goes: its save must
// not wait, and what it wrote goes to the store in one transaction.
window.addEventListener('pagehide', () => {
  if (!session.isGoing()) return;
  try {
    program.saveNow();
    runDirectory.storeLearnedNow();
  } catch (e) {
    // The program could not save; its last save stands.
    console.warn('KESTRIM could not save as the tab went: ' + e);
  }
});

// Another tab asks to run KESTRIM: this one saves and holds the program,
// and gives way only when what it learned is in the store for the other to
// start with; a move the other tab does not take up leaves it going on.
let wasRunning = false;
tabs.onGiveWay({
  async prepare() {
    wasRunning = session.isGoing();
    if (wasRunning) {
      // Without a store there is nothing the other tab could start with.
      if (!runDirectory.storeState().open) {
        return 'the other tab has no store to hand its files over in: take them out there ' +
               'and bring them in here';
      }
      await session.requestSave();
      await runDirectory.filesWritten();
      const kept = runDirectory.storeState();
      if (kept.failed) return 'the other tab could not keep what it learned (' + kept.why + ')';
    }
    // A tab that gives way before its program started never starts it.
    session.halt();
    return true;
  },
  done() {
    if (wasRunning) { session.ended(); tone(0); }
    say('');
    showEnded('KESTRIM moved to another tab.', 'It goes on there with everything it learned here.');
  },
  resume() {
    session.goOn();
    tell('tabs', 'The other tab went before KESTRIM could move there: it goes on here.');
  },
});

// Browsers speak only once the visitor has done something on the page: a
// key on the picture or a click on it. Tab still leads to the controls,
// which keep their own keys meanwhile.
function speechGate() {
  if (!speechWanted) return Promise.resolve();
  return new Promise((resolve) => {
    const gate = document.getElementById('gate');
    gate.hidden = false;
    gate.focus();
    const go = (e) => {
      if (e.type === 'keydown' && (['Shift', 'Control', 'Alt', 'Meta', 'Tab'].includes(e.key) ||
                                   !picture.screenBox.contains(e.target))) return;
      e.preventDefault();
      window.removeEventListener('keydown', go, true);
      gate.removeEventListener('click', go);
      gate.hidden = true;
      resolve();
    };
    window.addEventListener('keydown', go, true);
    gate.addEventListener('click', go);
  });
}

async function start() {
  // Opened from disk, the page runs nothing (from_disk.js says why).
  if (location.protocol === 'file:') return;
  if (!(await tabs.take())) await tabs.offerMove();
  await speechGate();
  if (!tabs.isHeld()) return;  // moved on to another tab meanwhile
  // The store opens while the program's files come.
  runDirectory.openStore().then(broughtInNote);
  startProgram({
    args: speechWanted ? ['-S'] : [],
    print: (text) => { lastLine = text.trim() || lastLine; console.log(text); },
    onReady: session.started,
    onAbort: (what) => {
      session.ended();
      tell('start', 'KESTRIM stopped: ' + (what && what.type === 'error'
        ? 'a part of the page could not be loaded from the server' : String(what)));
    },
    onMissing: () => tell('start', 'The page could not load kestrim.js from the server.'),
    page: {
      waitForEvent: session.waitForEvent,
      yieldToBrowser: session.yieldToBrowser,
      takeSaveRequest: session.takeSaveRequest,
      saved: session.saved,
      speak: speak,
      tone: tone,
      enterRunDirectory: runDirectory.enterRunDirectory,
      filesChanged: runDirectory.filesChanged,
      finish: finish,
      showDisplay: picture.showDisplay,
      placePicture: picture.placePicture,
      putArea: picture.putArea,
      setBorder: picture.setBorder,
      say: say,
      shownText: shown,
    },
  });
}

// Keys go on to the program after a click on any of the page's controls,
// and anywhere but where text is typed. A control worked from the keyboard
// keeps them, so that the visitor keeps their place among the controls;
// Shift+Tab leads back to the picture.
function typesText(el) {
  if (!el || !el.tagName) return false;
  if (el.isContentEditable || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT') return true;
  if (el.tagName !== 'INPUT') return false;
  return !['button', 'checkbox', 'radio', 'file', 'submit', 'reset', 'range', 'color',
           'image'].includes((el.type || '').toLowerCase());
}
function keysToProgram() {
  if (session.isRunning() && !typesText(document.activeElement)) picture.screenBox.focus();
}
let byPointer = false;  // the last thing used was a pointer, not a key
document.addEventListener('pointerdown', () => { byPointer = true; }, true);
document.addEventListener('keydown', () => { byPointer = false; }, true);
// Heard as the click ends its way up the page, after the control's own.
document.addEventListener('click', (e) => {
  if (byPointer && !typesText(e.target)) keysToProgram();
});
// The picture alone in full screen has the keys; leaving it moves no focus,
// as the visitor may already have gone on to a control.
document.addEventListener('fullscreenchange', () => {
  if (document.fullscreenElement) keysToProgram();
});
// Enter works a box as Space does, as it works the buttons.
document.getElementById('bar').addEventListener('keydown', (e) => {
  if (e.key !== 'Enter' || e.repeat || modifiers(e) || e.target.type !== 'checkbox') return;
  e.preventDefault();
  e.target.click();
});

// "Bring in files" is a button that opens the browser's chooser; the keys
// go back to where they were when it was pressed.
const chooser = document.getElementById('bring-in');
const bringInButton = document.getElementById('bring-in-button');
let choosingByPointer = false;
bringInButton.addEventListener('click', () => {
  choosingByPointer = byPointer;
  chooser.click();
});
function chooserClosed() {
  if (choosingByPointer) keysToProgram(); else bringInButton.focus();
}
chooser.addEventListener('cancel', chooserClosed);
chooser.addEventListener('change', chooserClosed);

document.getElementById('start-again').addEventListener('click', () => location.reload());
document.getElementById('full-screen').addEventListener('click', picture.fullScreen);
const speechBox = document.getElementById('speech');
speechBox.checked = speechWanted;
speechBox.addEventListener('change', () => {
  const p = new URLSearchParams(location.search);
  if (speechBox.checked) p.set('speech', '1'); else p.delete('speech');
  location.search = p.toString();
});
start();
