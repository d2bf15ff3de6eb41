// The program's speaker, a square wave while a tone sounds, and its speech,
// by the browser's speech synthesis.
import { tell } from './message.js';

let audio = null, oscillator = null, audioAwake = false;

// Browsers allow sound only after the user did something on the page.
export function startAudio() {
  if (audio || !window.AudioContext) return;
  try { audio = new AudioContext(); } catch { audio = null; }
  audioAwake = true;
  if (!oscillator) quietAudio();
}
// A running context keeps the browser's audio threads busy even when it
// plays nothing, so it runs only while a tone sounds. The context takes
// the requests in the order made, so the last one made is what it does.
function quietAudio() {
  if (!audio || !audioAwake) return;
  audioAwake = false;
  audio.suspend().catch(() => {});
}
function wakeAudio() {
  if (!audio || audioAwake) return;
  audioAwake = true;
  audio.resume().catch(() => {});
}

export function tone(frequency) {
  if (oscillator) { oscillator.stop(); oscillator.disconnect(); oscillator = null; }
  if (!audio) return;
  if (frequency <= 0 || frequency * 2 > audio.sampleRate) { quietAudio(); return; }
  wakeAudio();
  const gain = audio.createGain();
  gain.gain.value = 0.12;
  gain.connect(audio.destination);
  oscillator = audio.createOscillator();
  oscillator.type = 'square';
  oscillator.frequency.value = frequency;
  oscillator.connect(gain);
  oscillator.start();
}

// Said once: a browser that refuses one phrase mostly refuses them all.
let speechTold = false;
function speechRefused(why) {
  if (speechTold || why === 'interrupted' || why === 'canceled') return;
  speechTold = true;
  tell('speech', 'The browser refused to speak (' + (why || 'no reason given') +
       '): KESTRIM goes on without speech.');
}

// The text is spoken whole; the program goes on when it has been spoken.
// A synthesis that never reports the end does not hold it for ever.
export function speak(text) {
  const synthesis = window.speechSynthesis;
  if (!synthesis || !window.SpeechSynthesisUtterance) return Promise.resolve();
  return new Promise((resolve) => {
    const utterance = new SpeechSynthesisUtterance(text);
    const limit = setTimeout(resolve, 3000 + 200 * text.length);
    const done = () => { clearTimeout(limit); resolve(); };
    utterance.onend = done;
    utterance.onerror = (e) => { speechRefused(e && e.error); done(); };
    synthesis.speak(utterance);
  });
}
