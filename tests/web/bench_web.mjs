// Browser figures for make bench: composing the reply to a 39-character
// question in the browser against the desktop build (ratio web_compose_reply,
// desktop time / browser time, both timed by bench_compose.cpp on this
// machine in the same run), the first complete frame after the page starts
// (the main screen whole on the canvas), cold and again warm, SLEEP on the page against the bare
// native walk run beside it (ratio web_sleep_loop), and the processor time of
// an idle page at the prompt over 20 s as a share of one core: the whole
// browser's (every process of it, from /proc) beside the same for an
// about:blank tab, and the page's main thread as the browser counts it. Run
// with the environment of make bench.
import { readFileSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import * as h from './harness.mjs';

const root = path.resolve(h.here, '../..');
h.env.webDir ||= path.join(root, 'build-web');
h.env.modules ||= path.join(root, 'build/web-test/node_modules');
h.env.goldenDir ||= path.join(root, 'tests/golden');

const missing = h.missingParts();
if (missing.length) {
  console.error('browser benchmark: missing ' + missing.join('; '));
  process.exit(1);
}

// Points of the main screen outside the windows that change with the run.
const golden = h.decodePng(readFileSync(path.join(h.env.goldenDir, 'main_screen.png')));
const samples = [];
for (const [x, y] of [[10, 10], [320, 14], [600, 20], [60, 100], [70, 230], [70, 380],
                      [140, 450], [300, 460], [500, 380], [620, 470], [100, 300], [560, 200]]) {
  samples.push([x, y, ...h.rgbAt(golden.pixels, golden.width, x, y)]);
}

const composeUs = (text) => Number(/compose_reply_us ([0-9.]+)/.exec(text)?.[1]);

const server = await h.serve();
const benchServer = await h.serve(path.join(h.env.webDir, '.cmake', 'bench'));
const browser = await h.launch();
try {
  const benchPage = await browser.newPage();
  const printed = new Promise((resolve) => benchPage.on('console', (m) => {
    if (m.text().startsWith('compose_reply_us')) resolve(m.text());
  }));
  await benchPage.goto(benchServer.url);
  const web = composeUs(await printed);
  const desktop = composeUs(execFileSync(path.join(root, 'build/bench/web_bench_compose'),
                                         { encoding: 'utf8' }));
  console.log(`ratio web_compose_reply ${(desktop / web).toFixed(3)}` +
              `   (browser ${web} us, desktop ${desktop} us a reply)`);
  await benchPage.close();

  const context = await browser.newContext();
  await context.addInitScript((points) => {
    // Looked at every display refresh from the start of the page.
    const look = () => {
      const c = document.getElementById('canvas');
      if (c) {
        const g = c.getContext('2d');
        const whole = points.every(([x, y, r, gr, b]) => {
          const d = g.getImageData(x, y, 1, 1).data;
          return d[0] === r && d[1] === gr && d[2] === b;
        });
        if (whole) { window.firstCompleteFrameMs = performance.now(); return; }
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }, samples);
  const page = await context.newPage();
  await page.setViewportSize({ width: 1400, height: 1100 });
  await page.goto(server.url);
  const firstFrame = await h.waitFor('the main screen', () =>
      page.evaluate(() => window.firstCompleteFrameMs), 60000);
  console.log(`web first_complete_frame_ms ${firstFrame.toFixed(0)}`);
  // Warm: the same page again, its files from the worker's store and the
  // browser's caches.
  await h.waitFor('the worker to control the page', () =>
      page.evaluate(() => !!navigator.serviceWorker.controller), 60000);
  await page.reload();
  const warmFrame = await h.waitFor('the main screen again', () =>
      page.evaluate(() => window.firstCompleteFrameMs), 60000);
  console.log(`web first_complete_frame_warm_ms ${warmFrame.toFixed(0)}`);

  await page.keyboard.type('1');
  await h.settle(page);

  // The processor time of the whole browser: every process below this one
  // (the browser is its child); this process's own work (the page's server)
  // is not counted. Each process's own time only: what a process that ended
  // used would come to its parent all at once, its whole life's worth.
  const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
  const browserTicks = () => {
    const parent = new Map(), own = new Map();
    for (const name of readdirSync('/proc')) {
      if (!/^[0-9]+$/.test(name)) continue;
      let stat;
      try { stat = readFileSync(`/proc/${name}/stat`, 'utf8'); } catch { continue; }
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // Fields from the state on: ppid is the 2nd, utime and stime the 12th and 13th.
      parent.set(Number(name), Number(f[1]));
      own.set(Number(name), Number(f[11]) + Number(f[12]));
    }
    const below = (pid) => {
      for (let p = parent.get(pid); p !== undefined; p = parent.get(p)) if (p === process.pid) return true;
      return false;
    };
    return new Map([...own].filter(([pid]) => below(pid)));
  };
  const idleShare = async (seconds) => {
    const t0 = browserTicks(), w0 = performance.now();
    await new Promise((r) => setTimeout(r, seconds * 1000));
    let ticks = 0;
    for (const [pid, t] of browserTicks()) ticks += t - (t0.get(pid) ?? 0);
    return 100 * ticks / ticksPerSecond / ((performance.now() - w0) / 1000);
  };

  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskTime = async () => (await cdp.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'TaskDuration').value;
  // Each tab is given the time to settle before it is measured.
  await new Promise((r) => setTimeout(r, 5000));
  const t0 = await taskTime(), w0 = Date.now();
  const pageShare = await idleShare(20);
  const used = (await taskTime()) - t0, wall = (Date.now() - w0) / 1000;

  // SLEEP on the page, a short one and a long one, and what the long one fed
  // in its extra time: what each SLEEP spends once (the button's fades, the
  // polls before the beat) is left out. The feeds are the program's count.
  const sleepButton = () => h.canvasArea(page, 22, 342, 106, 22);
  const awake = await sleepButton();
  const dream = async (ms) => {
    const fed = await page.evaluate(() => Module._kestrim_feeds_dreamed());
    const start = performance.now();
    await page.keyboard.press('F5');
    await new Promise((r) => setTimeout(r, ms));
    const keyAt = performance.now();
    await page.keyboard.press('a');
    await h.waitFor('the SLEEP button out', async () => (await sleepButton()) === awake);
    await h.settle(page);
    return { feeds: (await page.evaluate(() => Module._kestrim_feeds_dreamed())) - fed,
             ms: keyAt - start };
  };
  const bareWalk = () => Number(/bare_walk_feeds_per_s ([0-9.]+)/.exec(
      execFileSync(path.join(root, 'build/bench/kestrim_bench_bare_walk'), { encoding: 'utf8' }))[1]);
  const bareBefore = bareWalk();
  const shortDream = await dream(1000), longDream = await dream(5000);
  const bare = (bareBefore + bareWalk()) / 2;
  const onPage = (longDream.feeds - shortDream.feeds) / ((longDream.ms - shortDream.ms) / 1000);
  console.log(`ratio web_sleep_loop ${(onPage / bare).toFixed(4)}` +
              `   (SLEEP ${(onPage / 1e6).toFixed(1)} M feeds/s on the page,` +
              ` bare native walk ${(bare / 1e6).toFixed(0)} M/s)`);

  await context.close();
  const blankContext = await browser.newContext();
  const blank = await blankContext.newPage();
  await blank.goto('about:blank');
  // The closed page's processes are given the time to go.
  await new Promise((r) => setTimeout(r, 5000));
  const blankShare = await idleShare(20);
  await blankContext.close();
  console.log(`web_idle_cpu_percent ${pageShare.toFixed(2)}` +
              `   (about:blank ${blankShare.toFixed(2)}, the whole browser over 20 s)`);
  console.log(`web idle_tab_cpu_percent ${(100 * used / wall).toFixed(2)}`);
} finally {
  await browser.close();
  await server.close();
  await benchServer.close();
}
