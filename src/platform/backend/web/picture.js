// The picture: the canvas, laid out in its box by the program, and drawn
// from the program's pixels. The picture box in device pixels goes to the
// program, which lays the picture out in it (the largest whole-number scale
// while it fills most of the box, else filling it with sharp pixels) and
// places the canvas through placePicture. A box larger than the program may
// draw is drawn smaller and enlarged by the browser.
import { program } from './contract.js';
import { state, wakeProgram } from './session.js';
import { say } from './message.js';

const W = 640, H = 480;
const MAX_DRAWN = 2560 * 1920;
const WHOLE_PIXELS_KEY = 'kestrim.wholePixels';

export const screenBox = document.getElementById('screen');
export const canvas = document.getElementById('canvas');
const context = canvas.getContext('2d', { alpha: false });
const wholePixelsBox = document.getElementById('whole-pixels');

let image = null;          // the program's RGBA pixels, seen through the heap
let drawRatio = 1;         // device pixels the program draws per CSS pixel
let placed = false;        // the program has placed the picture

function storedWholePixels() {
  try { return localStorage.getItem(WHOLE_PIXELS_KEY) === '1'; } catch { return false; }
}

export function layOut() {
  const ratio = window.devicePixelRatio || 1;
  const cw = screenBox.clientWidth, ch = screenBox.clientHeight;
  drawRatio = Math.min(ratio, Math.sqrt(MAX_DRAWN / Math.max(1, cw * ratio * ch * ratio)) * ratio);
  const bw = Math.floor(cw * drawRatio), bh = Math.floor(ch * drawRatio);
  if (program.ready()) {
    program.setSpace(bw, bh, wholePixelsBox && wholePixelsBox.checked);
    // Worked by touch, the picture has no arrow: a finger needs none, and
    // the arrow would stay over the text it was lifted from.
    program.setTouch(document.documentElement.classList.contains('touch'));
    wakeProgram();
  }
  if (!placed) {
    // Until the program's first picture: blank, at 1:1 in the middle.
    canvas.style.width = W + 'px';
    canvas.style.height = H + 'px';
    canvas.style.left = Math.floor((cw - W) / 2) + 'px';
    canvas.style.top = Math.floor((ch - H) / 2) + 'px';
  }
}

// The picture at (x, y) in the box, w x h device pixels, drawn as
// drawnW x drawnH (smaller when the browser enlarges it pixel for pixel).
export function placePicture(x, y, w, h, drawnW, drawnH) {
  placed = true;
  if (canvas.width !== drawnW || canvas.height !== drawnH) {
    canvas.width = drawnW;
    canvas.height = drawnH;
    image = null;
  }
  canvas.style.width = (w / drawRatio) + 'px';
  canvas.style.height = (h / drawRatio) + 'px';
  canvas.style.left = (x / drawRatio) + 'px';
  canvas.style.top = (y / drawRatio) + 'px';
  // Enlarged by a whole number pixel for pixel; a picture the browser
  // must stretch by a fraction (a box too large to draw) is smoothed.
  const sharp = drawRatio === (window.devicePixelRatio || 1);
  canvas.style.imageRendering = sharp ? '' : 'auto';
}

// The area (x, y, w, h) of the drawn picture, whose pixels lie at ptr in
// the program's memory.
export function putArea(ptr, drawnW, drawnH, x, y, w, h) {
  const heap = program.heap();
  if (!image || image.data.byteOffset !== ptr || image.width !== drawnW ||
      image.height !== drawnH || image.data.buffer !== heap.buffer) {
    image = new ImageData(new Uint8ClampedArray(heap.buffer, ptr, drawnW * drawnH * 4),
                          drawnW, drawnH);
  }
  context.putImageData(image, 0, 0, x, y, w, h);
  if (state.firstFrameMs === null) state.firstFrameMs = performance.now();
  state.frames++;
}

export function setBorder(r, g, b) { screenBox.style.background = `rgb(${r},${g},${b})`; }

export function showDisplay() {
  layOut();
  screenBox.focus();
}

// The screen pixel under a point of the page, by the program's own inverse
// of its drawing: the one whose colour the device pixel there shows.
export function pointerAt(clientX, clientY) {
  const r = screenBox.getBoundingClientRect();
  const at = program.screenPixelAt(Math.floor((clientX - r.left) * drawRatio),
                                   Math.floor((clientY - r.top) * drawRatio));
  return [at % W, Math.floor(at / W)];
}

export function fullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (screenBox.requestFullscreen) {
    screenBox.requestFullscreen().catch(() => say('The browser refused full screen.'));
  }
  screenBox.focus();
}

if (wholePixelsBox) {
  wholePixelsBox.checked = storedWholePixels();
  wholePixelsBox.addEventListener('change', () => {
    try { localStorage.setItem(WHOLE_PIXELS_KEY, wholePixelsBox.checked ? '1' : '0'); } catch {
      // not kept: the box still holds for this visit
    }
    layOut();
  });
}
if (window.ResizeObserver) new ResizeObserver(() => layOut()).observe(screenBox);
window.addEventListener('resize', layOut);
document.addEventListener('fullscreenchange', layOut);

// A window moved to a screen of another pixel density is laid out again.
function watchPixelRatio() {
  if (!window.matchMedia) return;
  const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
  query.addEventListener('change', () => { layOut(); watchPixelRatio(); }, { once: true });
}
watchPixelRatio();
layOut();
