// The picture in the page at the sizes visitors' screens give it: filling a
// laptop's and a desktop monitor's page with sharp pixels, whole-number
// scales kept where they fill most of the box, the whole-pixels box, and
// clicks at a button's very edges hitting as they do at whole-number scales.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';

let server, browser;

before(async () => ({ server, browser } = await h.openTests()));
after(() => h.closeTests({ server, browser }));

const golden = (name) => h.decodePng(readFileSync(path.join(h.env.goldenDir, name)));
const goldenMain = golden('main_screen.png');
const goldenAt = (x, y) => h.rgbAt(goldenMain.pixels, 640, x, y);
const sameAt = (x0, y0, x1, y1) => h.same(goldenAt(x0, y0), goldenAt(x1, y1));

// The windows whose content depends on the run: the welcome in the input
// screen, the messages and the clock.
const CHANGING = [[196, 49, 428, 154], [196, 212, 428, 50], [196, 286, 228, 112],
                  [460, 292, 120, 40]];
const changing = (x, y) => CHANGING.some(([ax, ay, aw, ah]) =>
    x >= ax - 1 && x <= ax + aw && y >= ay - 1 && y <= ay + ah);

// A screen pixel with the same colour on either side across the line: a
// device pixel there shows it whatever the blending between lines.
const steadyAcross = (x, y, across) => across
    ? y > 0 && y < 479 && sameAt(x, y - 1, x, y) && sameAt(x, y, x, y + 1)
    : x > 0 && x < 639 && sameAt(x - 1, y, x, y) && sameAt(x, y, x + 1, y);

// The page at width x height CSS pixels, the welcome ended, the pointer
// parked over the input screen (which changes from run to run).
async function startedAt(width, height, init = null) {
  const context = await browser.newContext({ viewport: { width, height } });
  if (init) await context.addInitScript(init);
  const errors = [];
  const page = await h.openPage(context, server.url, errors);
  await page.setViewportSize({ width, height });
  await page.keyboard.type('1');
  await h.settle(page);
  await h.pointTo(page, 600, 150);
  await h.settle(page);
  return { context, page, errors };
}

async function pictureBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
}

// Waits until the picture has the size wanted (the page relays its box's
// size to the program, which lays the picture out at its next refresh).
async function pictureOf(page, want) {
  return h.waitFor('the picture laid out', async () => {
    const box = await pictureBox(page);
    return want(box) ? box : null;
  });
}

const distance = (a, b) => Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]);

// Along one row (or column) of a screenshot across the picture: each device
// pixel belongs to the screen pixel under its middle. One that lies wholly
// in its screen pixel shows exactly that pixel's colour; only the one device
// pixel an edge between two screen pixels falls in may mix the two, mostly
// of the one under its middle. Every screen pixel gets n or n + 1 device
// pixels.
function checkLine(shot, box, fixed, across) {
  const length = across ? box.w : box.h, screenLength = across ? 640 : 480;
  const scale = length / screenLength;
  const counts = new Array(screenLength).fill(0);
  const middle = (t, n, boxLength) => Math.floor((t + 0.5) * boxLength / n);
  let mixed = 0;
  for (let i = 0; i < length; ++i) {
    const s = Math.min(screenLength - 1, Math.floor((2 * i + 1) * screenLength / (2 * length)));
    counts[s]++;
    const [sx, sy] = across ? [s, fixed] : [fixed, s];
    const along = (d) => (across ? [sx + d, sy] : [sx, sy + d]);
    // Only where the pixel and its neighbours along the line are steady
    // across it: elsewhere a device pixel also mixes in the lines beside.
    if ([-1, 0, 1].some((d) => {
      const [x, y] = along(d);
      return x >= 0 && y >= 0 && x < 640 && y < 480 && (changing(x, y) || !steadyAcross(x, y, across));
    })) continue;
    const got = across ? h.rgbAt(shot.pixels, shot.width, box.x + i, box.y + middle(fixed, 480, box.h))
                       : h.rgbAt(shot.pixels, shot.width, box.x + middle(fixed, 640, box.w), box.y + i);
    const own = goldenAt(sx, sy);
    // The edge inside this device pixel, if one is: before or after s.
    const side = i < s * scale - 1e-9 ? -1 : i + 1 > (s + 1) * scale + 1e-9 ? 1 : 0;
    const where = `device pixel ${i} (screen pixel ${sx},${sy}) of the line at ${fixed}`;
    if (side === 0 || s + side < 0 || s + side >= screenLength) {
      assert.deepEqual(got, own, `${where} lies in its screen pixel`);
      continue;
    }
    const [nx, ny] = along(side);
    const other = goldenAt(nx, ny);
    if (!h.same(got, own)) mixed++;
    // A mix: on the way from one colour to the other, nearer its own.
    assert.ok(distance(got, own) + distance(got, other) <= distance(own, other) + 6 &&
              distance(got, own) <= distance(got, other) + 6,
              `${where} shows ${got}, not a mix of ${own} with ${other} mostly of the first`);
  }
  const n = Math.floor(scale);
  for (let s = 0; s < screenLength; ++s) {
    assert.ok(counts[s] === n || counts[s] === n + 1, `screen pixel ${s}: ${counts[s]} device pixels`);
  }
  return mixed;
}

for (const [width, height, least] of [[1366, 657, 525], [1920, 970, 850]]) {
  test(`a ${width} x ${height} page shows the picture at least ${least} px high, sharp`, async () => {
    const { context, page, errors } = await startedAt(width, height);
    const box = await pictureOf(page, (b) => b.h >= least);
    // Filling the box's height, four to three, in the middle of its width.
    assert.ok(Math.abs(box.w / box.h - 4 / 3) < 0.01, `${box.w} x ${box.h}`);
    const shot = h.decodePng(await page.screenshot());
    h.keepArtifact(`main_screen_page_${width}x${height}.png`, await page.screenshot());
    // Across the buttons and the system window; down the buttons' column
    // and through the picture's middle (none of them in a changing window).
    let mixed = 0;
    for (const y of [232, 300, 410]) mixed += checkLine(shot, box, y, true);
    for (const x of [24, 75, 190]) mixed += checkLine(shot, box, x, false);
    assert.ok(mixed > 0, 'edges are mixed, not cut: the scale is not a whole number');
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test('the whole-pixels box keeps a whole-number scale and is kept for the next visit', async () => {
  const { context, page } = await startedAt(1920, 970);
  await pictureOf(page, (b) => b.h >= 850);
  await page.check('#whole-pixels');
  const box = await pictureOf(page, (b) => b.h === 480);
  assert.equal(box.w, 640);
  // Uniform blocks of one device pixel per screen pixel, as the golden
  // picture has them.
  const shot = h.decodePng(await page.screenshot());
  for (const [x, y] of [[22, 232], [129, 244], [300, 410]]) {
    assert.deepEqual(h.rgbAt(shot.pixels, shot.width, box.x + x, box.y + y), goldenAt(x, y));
  }
  await page.reload();
  await h.waitFor('the program again', () => h.pictured(page));
  assert.equal(await page.isChecked('#whole-pixels'), true);
  await pictureOf(page, (b) => b.h === 480);
  await page.uncheck('#whole-pixels');
  await pictureOf(page, (b) => b.h >= 850);
  await context.close();
});

// The HELP button is the rectangle 20, 220, 110 x 25 in the program's
// positions, which count from 1; a press strictly inside it opens the help
// viewer: screen pixels 20 to 128 across and 220 to 243 down.
const HELP = { left: 20, right: 128, top: 220, bottom: 243 };
const HELP_MIDDLE = [75, 232];

// Points of the help panel (at 115, 87) where the viewer and the main screen
// differ, each amid pixels of its own colour in both, and away from the
// arrow left at the button: what the canvas shows there is one or the other.
const PANEL = [115, 87];
const goldenHelp = golden('help_dialog_main.png');
const HELP_POINTS = (() => {
  const helpAt = (x, y) => h.rgbAt(goldenHelp.pixels, goldenHelp.width, x - PANEL[0], y - PANEL[1]);
  const points = [];
  for (let y = PANEL[1] + 1; y < PANEL[1] + goldenHelp.height - 1; y += 7) {
    for (let x = 150; x < PANEL[0] + goldenHelp.width - 1; x += 13) {
      let uniform = true;
      for (let dy = -1; dy <= 1; ++dy)
        for (let dx = -1; dx <= 1; ++dx)
          uniform = uniform && h.same(helpAt(x + dx, y + dy), helpAt(x, y)) &&
                    sameAt(x + dx, y + dy, x, y);
      if (uniform && !changing(x, y) && !h.same(helpAt(x, y), goldenAt(x, y))) {
        points.push([x, y, helpAt(x, y)]);
      }
    }
  }
  return points;
})();

async function helpShown(page) {
  const got = await h.canvasPoints(page, HELP_POINTS.map(([x, y]) => [x, y]));
  return HELP_POINTS.every(([, , want], i) => h.same(got[i], want));
}

// The CSS point at the middle of the device pixel at the picture's first
// (or last) device pixel showing screen pixel s.
function devicePoint(box, s, screenLength, boxLength, origin, last) {
  const first = Math.ceil(s * boxLength / screenLength - 0.5);
  const end = Math.ceil((s + 1) * boxLength / screenLength - 0.5);
  const i = last ? end - 1 : first;
  return origin + i + 0.5;
}

async function clickAt(page, x, y) {
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.up();
}

for (const [width, height] of [[1366, 657], [1400, 1100]]) {
  test(`at ${width} x ${height} a click at the HELP button's edges hits it, one pixel out does not`,
       async () => {
    assert.ok(HELP_POINTS.length >= 10, `${HELP_POINTS.length} points to tell the viewer by`);
    const { context, page } = await startedAt(width, height);
    const box = await pictureOf(page, (b) => b.h >= 480);
    const px = (s, last) => devicePoint(box, s, 640, box.w, box.x, last);
    const py = (s, last) => devicePoint(box, s, 480, box.h, box.y, last);
    const [mx, my] = HELP_MIDDLE;
    // For each edge: the outermost device pixel showing the frame (a miss),
    // then the outermost showing the inside (a hit).
    const edges = [
      [[px(HELP.left - 1, true), py(my)], [px(HELP.left, false), py(my)]],
      [[px(HELP.right + 1, false), py(my)], [px(HELP.right, true), py(my)]],
      [[px(mx), py(HELP.top - 1, true)], [px(mx), py(HELP.top, false)]],
      [[px(mx), py(HELP.bottom + 1, false)], [px(mx), py(HELP.bottom, true)]],
    ];
    for (const [outside, inside] of edges) {
      await clickAt(page, ...outside);
      await h.settle(page);
      assert.equal(await helpShown(page), false, `a click at ${outside} opened the help`);
      await clickAt(page, ...inside);
      await h.waitFor(`the help viewer after a click at ${inside}`, () => helpShown(page));
      await page.keyboard.press('x');
      await h.waitFor('the help viewer closed', async () => !(await helpShown(page)));
    }
    await context.close();
  });
}
