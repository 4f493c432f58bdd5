// The browser check of the web build: Debian's Chromium, headless with its software WebGL, at a
// phone's size with touch. It taps play and plays level 1 with real DevTools touch events (where to
// put the finger comes from the game's autopilot, published by the page with ?coach), closes the
// tab in the middle of level 2, opens the game again and checks the saved level moved on. Only
// 127.0.0.1 is reachable from the browser. Before the game, the web backends' own checks run in
// their page (tests/web/WebBackends_web.cpp). Screenshots go to DIR/shots/. Prints one summary
// line; exits 0 when everything held, 1 otherwise (the reason on stderr). The page's size is held
// to 5 MB (2 MB gzipped); the time to the first play frame is measured against its 3 s goal and
// told, since a loaded machine makes it later without anything being wrong.
//   node check.js DIR [--chromium PATH] [--levels FILE]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../web/serve');

// Limits the web build is held to.
const MAX_BYTES = 5e6;          // the page's files
const MAX_GZIP_BYTES = 2e6;     // the same, gzipped
const FIRST_PLAY_GOAL_S = 3;    // first frame of the play scene after the page's load (told, not failed)
const PAGE_FILES = ['index.html', 'quembly.js', 'quembly.wasm', 'quembly.data'];
// Generous bounds for waiting on the game (a loaded machine is slow, never wrong).
const LEVEL_TIMEOUT_MS = 240000;
const WAIT_MS = 60000;

const args = process.argv.slice(2);
let dir = null, chromium = '/usr/bin/chromium', levels = null;
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--chromium') chromium = args[++i];
  else if (args[i] === '--levels') levels = args[++i];
  else dir = args[i];
}
if (!dir) {
  console.error('usage: node check.js DIR [--chromium PATH] [--levels FILE]');
  process.exit(2);
}

function fail(why) {
  throw new Error(why);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(page, what, fn, timeout = WAIT_MS) {
  const until = Date.now() + timeout;
  for (;;) {
    const v = await page.evaluate(fn).catch(() => undefined);
    if (v) return v;
    if (Date.now() > until) fail(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

function percentile(sorted, p) {
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

// Plays the coach's finger with touch events until `done` says so: each instruction the page
// queues is sent as a DevTools touch event and then taken off the queue; the game waits for that
// before it runs the frame the instruction was meant for.
async function followCoach(page, done, timeout, onTick) {
  const touch = page.touchscreen;
  let down = false;
  const until = Date.now() + timeout;
  for (;;) {
    const s = await page.evaluate(() => ({ next: (Module.quemblyCoachQueue || [])[0], level: Module.quemblyLevel,
                                            outcomes: Module.quemblyOutcomes || [], frame: Module.quemblyFrames }));
    if (done(s)) break;
    if (Date.now() > until) fail('timed out following the autopilot');
    if (process.env.QUEMBLY_CHECK_DEBUG && Date.now() - (followCoach.told || 0) > 2000) {
      followCoach.told = Date.now();
      console.error('web: coach ' + JSON.stringify(s));
      await page.screenshot({ path: path.join(dir, 'shots', 'debug.png') });
    }
    if (onTick) await onTick(s);
    if (!s.next) {
      await sleep(5);
      continue;
    }
    const [kind, fx, fy] = s.next;
    if (process.env.QUEMBLY_CHECK_DEBUG && kind !== 'move') {
      console.error(`web: ${kind} ${Math.round(fx)},${Math.round(fy)} at frame ${s.frame}`);
      await page.screenshot({ path: path.join(dir, 'shots', `debug-${s.frame}-${kind}.png`) });
    }
    const x = Math.round(fx), y = Math.round(fy);
    if (kind === 'down') {
      if (down) await touch.touchEnd();
      await touch.touchStart(x, y);
      down = true;
    } else if (kind === 'move' && down) {
      await touch.touchMove(x, y);
    } else if (kind === 'up' && down) {
      await touch.touchEnd();
      down = false;
    }
    await page.evaluate(() => Module.quemblyCoachQueue.shift());
  }
  if (down) await touch.touchEnd();
}

async function main() {
  let bytes = 0, gzBytes = 0;
  for (const f of PAGE_FILES) {
    const data = fs.readFileSync(path.join(dir, f));
    bytes += data.length;
    gzBytes += zlib.gzipSync(data, { level: 9 }).length;
  }
  // Told at the end, so one run shows everything else as well.
  const late = [];
  if (bytes > MAX_BYTES) late.push(`the page's files take ${(bytes / 1e6).toFixed(2)} MB, more than ${MAX_BYTES / 1e6} MB`);
  if (gzBytes > MAX_GZIP_BYTES)
    late.push(`the page's files take ${(gzBytes / 1e6).toFixed(2)} MB gzipped, more than ${MAX_GZIP_BYTES / 1e6} MB`);

  const shots = path.join(dir, 'shots');
  fs.mkdirSync(shots, { recursive: true });
  const server = await serve({ dir, host: '127.0.0.1', port: 0, levels, testRoutes: true });
  const base = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quembly-web-check-'));
  const flags = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--mute-audio',
    // Nothing but this machine's own server: any other name fails to resolve.
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1', '--no-first-run', '--no-default-browser-check'];
  // Chromium refuses to start as root with its sandbox.
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: 'new', userDataDir: profile,
                                           args: flags });
  const log = [];
  let backendCases = 0;
  try {
    const game = [`arg=--level-url`, `arg=${encodeURIComponent(base + '/levels/Levels.txt')}`,
      'arg=--config-url', 'arg=', 'arg=--promo-url', `arg=${encodeURIComponent(base + '/promo')}`,
      'arg=--probe-url', `arg=${encodeURIComponent(base + '/probe')}`].join('&');
    const url = `${base}/index.html?coach&${game}`;
    const open = async () => {
      const page = await browser.newPage();
      await page.emulate({ viewport: { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
                           userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36' });
      page.on('console', (m) => {
        log.push(m.text());
        // With the debug switch every line the page writes is told as it comes, not only the last
        // ones after a failure: what happened before a level went wrong is usually the point.
        if (process.env.QUEMBLY_CHECK_DEBUG) console.error('page: ' + m.text());
      });
      page.on('pageerror', (e) => log.push('page error: ' + e.message));
      await page.goto(url, { waitUntil: 'load' });
      return page;
    };

    // The web backends' own rules, in two loads of their page (the store's second load reads back).
    for (const phase of ['write', 'read']) {
      const page = await browser.newPage();
      const lines = [];
      page.on('console', (m) => { if (m.text().startsWith('web-backends: ')) lines.push(m.text()); });
      await page.goto(`${base}/backends.html?phase=${phase}&base=${encodeURIComponent(base)}`, { waitUntil: 'load' });
      const until = Date.now() + WAIT_MS;
      while (!lines.some((l) => l.startsWith('web-backends: done')) && Date.now() < until) await sleep(50);
      const bad = lines.filter((l) => l.includes(' FAIL '));
      if (!lines.some((l) => l.startsWith('web-backends: done'))) bad.push(`the ${phase} phase did not finish`);
      if (bad.length) fail('web backends: ' + bad.map((l) => l.replace('web-backends: ', '')).join('; '));
      backendCases += lines.filter((l) => l.includes(' ok ')).length;
      await page.close();
    }

    // The first visit: start panel, level 1 played to its win.
    let page = await open();
    const firstPlayMs = await waitFor(page, 'the play scene', () => Module.quemblyFirstPlay);
    const firstPlay = firstPlayMs / 1000;
    // A goal, not a pass mark: on a machine busy with other work the same page comes later.
    if (firstPlay > FIRST_PLAY_GOAL_S)
      console.error(`web: the first play frame came ${firstPlay.toFixed(2)} s after the page's load, ` +
                    `past the ${FIRST_PLAY_GOAL_S} s goal (load average ${os.loadavg()[0].toFixed(0)})`);
    const level0 = await page.evaluate(() => Module.quemblyLevel);
    if (level0 !== 1) fail(`a new player starts at level ${level0}, not 1`);
    // The start panel: the coach wants to tap play once it is up.
    await waitFor(page, 'the start panel', () => (Module.quemblyCoachQueue || []).length > 0);
    await page.screenshot({ path: path.join(shots, 'start.png') });
    const playFrom = await page.evaluate(() => (Module.quemblyFrameMs || []).length);
    let playShot = null;
    const started = Date.now();
    await followCoach(page, (s) => s.level >= 2 || s.outcomes.some((o) => o[0] === 1), LEVEL_TIMEOUT_MS, async () => {
      if (!playShot && Date.now() - started > 4000) {
        playShot = path.join(shots, 'play.png');
        await page.screenshot({ path: playShot });
      }
    });
    const outcome = await page.evaluate(() => (Module.quemblyOutcomes || []).find((o) => o[0] === 1));
    const won = outcome ? outcome[1] : (await page.evaluate(() => Module.quemblyLevel)) >= 2;
    if (!won) fail('level 1 was lost');
    const frames = await page.evaluate((from) => (Module.quemblyFrameMs || []).slice(from), playFrom);
    await waitFor(page, 'the saved level', () => Module.quemblyLevel === 2);
    // The win panel's entrance: four seconds of the game's time (frames of 1/20 s under the coach),
    // or until the autopilot goes to tap it (the game waits for that tap, so the panel stays).
    const wonAt = await page.evaluate(() => Module.quemblyFrames);
    await followCoach(page, (s) => s.frame >= wonAt + 80 || (s.next && s.next[0] === 'down'), WAIT_MS);
    await page.screenshot({ path: path.join(shots, 'win.png') });

    // Into level 2, then the tab closes mid-level, with no warning to the page.
    await followCoach(page, (s) => s.next && s.next[0] === 'move', WAIT_MS);
    const saved = async () => page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('quembly:')));
    const before = await saved();
    await page.close({ runBeforeUnload: false });
    page = await open();
    await waitFor(page, 'the play scene after reopening', () => Module.quemblyFirstPlay);
    const after = await page.evaluate(() => Module.quemblyLevel);
    const kept = await saved();
    const missing = before.filter((k) => !kept.includes(k));
    if (missing.length) fail(`${missing.length} saved values were gone after reopening`);
    await page.screenshot({ path: path.join(shots, 'reload.png') });
    if (after !== 2) fail(`after reopening the game is at level ${after}, not 2`);

    frames.sort((a, b) => a - b);
    console.log(`web: level 1 won, level after reload ${after}, first play frame ${firstPlay.toFixed(2)} s, ` +
                `frame p50 ${percentile(frames, 50).toFixed(1)} ms p99 ${percentile(frames, 99).toFixed(1)} ms, ` +
                `size ${(bytes / 1e6).toFixed(2)} MB (${(gzBytes / 1e6).toFixed(2)} MB gzipped)`);
    console.error(`web: ${backendCases} checks of the web backends held`);
    if (late.length) fail(late.join('; '));
  } catch (e) {
    console.error('web: check failed: ' + e.message);
    console.error('web: the page said (last lines):\n  ' + log.slice(-25).join('\n  '));
    process.exitCode = 1;
  } finally {
    await browser.close().catch(() => {});
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error('web: check failed: ' + e.message);
  process.exit(1);
});
