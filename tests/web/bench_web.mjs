// Browser figures for make bench: composing the reply to a 39-character
// question in the browser against the desktop build (ratio web_compose_reply,
// desktop time / browser time, both timed by bench_compose.cpp on this
// machine in the same run), the first complete frame after the page
// starts (the main screen whole on the canvas), and the processor time of an
// idle tab over 20 s as a share of one core (the page's main thread, as the
// browser counts it). Run with the environment of make bench.
import { readFileSync } from 'node:fs';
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

  await page.keyboard.type('1');
  await h.settle(page);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskTime = async () => (await cdp.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'TaskDuration').value;
  const t0 = await taskTime(), w0 = Date.now();
  await new Promise((r) => setTimeout(r, 20000));
  const used = (await taskTime()) - t0, wall = (Date.now() - w0) / 1000;
  console.log(`web idle_tab_cpu_percent ${(100 * used / wall).toFixed(2)}`);
} finally {
  await browser.close();
  await server.close();
  await benchServer.close();
}
