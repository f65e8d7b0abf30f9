// The browser build as a player meets it, in Debian's chromium (headless, WebGL 2 on SwiftShader)
// driven through puppeteer-core, against the page served from 127.0.0.1; and the same build's
// headless traces under Node against the native build's. Run by scripts/web_test.sh, which sets:
//   PP_WEB_URL        the served page (http://127.0.0.1:PORT/)
//   PP_WEB_WWW        the build's www folder (piggyback.js for Node, manifest.json)
//   PP_NATIVE_BIN     the native piggyback, PP_NATIVE_ASSETS its assets folder
//   PP_WEB_OUT        where screenshots, profiles and results.json go
//   PP_NODE_MODULES   the folder whose node_modules holds puppeteer-core
// Prints PASS/FAIL per check, the figures (sizes, first frame, frames per second), and
// "N passed, N failed"; exits 1 when a check failed. Speed figures are reported, never checked.
'use strict';
const { createRequire } = require('node:module');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { decodePng, countWhere, distinctColours } = require('./png.js');

const env = (name) => {
  const v = process.env[name];
  if (!v) { console.error(`browser_test: ${name} is not set`); process.exit(2); }
  return v;
};
const URL_BASE = env('PP_WEB_URL');
const WWW = env('PP_WEB_WWW');
const NATIVE = env('PP_NATIVE_BIN');
const NATIVE_ASSETS = env('PP_NATIVE_ASSETS');
const OUT = env('PP_WEB_OUT');
const puppeteer = createRequire(path.join(env('PP_NODE_MODULES'), 'package.json'))('puppeteer-core');

const hardStop = setTimeout(() => { console.error('browser_test: 600 s limit reached'); process.exit(2); }, 600000);
fs.mkdirSync(OUT, { recursive: true });
const results = { checks: [], figures: {} };
let failed = 0;
function check(name, ok, detail) {
  results.checks.push({ name, ok, detail });
  if (!ok) failed++;
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail !== undefined ? ' -- ' + JSON.stringify(detail) : ''}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const whiteish = (r, g, b) => r > 225 && g > 225 && b > 225;

// ---- native and wasm headless runs: the same events for the same seed ---------------------------
function eventLines(text) { return text.split('\n').filter((l) => l.includes('"ev"')); }
function nativeRun(args, dataDir) {
  fs.rmSync(dataDir, { recursive: true, force: true });
  return execFileSync(NATIVE, ['--headless', '--autoplay', '--assets', NATIVE_ASSETS, '--data-dir', dataDir, ...args],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], timeout: 120000 });
}
function compareHeadlessTraces() {
  const seeds = [1, 7, 42];
  const differ = [];
  let events = 0;
  const t0 = Date.now();
  for (const seed of seeds) {
    const args = ['--levels', '3', '--seed', String(seed), '--trace', '-'];
    const native = eventLines(nativeRun(args, path.join(OUT, `native-${seed}`)));
    const wasm = eventLines(execFileSync('node', ['--no-experimental-fetch', 'piggyback.js', '--headless', '--autoplay',
      '--data-dir', '/tmp/fresh', ...args], { cwd: WWW, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], timeout: 120000 }));
    events += native.length;
    if (native.length === 0 || native.join('\n') !== wasm.join('\n')) differ.push({ seed, native: native.length, wasm: wasm.length });
  }
  results.figures.headless_trace_compare_ms = Date.now() - t0;
  check('headless runs under Node write the native build\'s trace, event for event (seeds 1, 7, 42; 3 levels)',
    differ.length === 0, differ.length ? differ : { events });
}

// ---- the browser --------------------------------------------------------------------------------
async function launch(profile, viewport) {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-extensions', '--disable-default-apps', '--no-pings',
      '--disable-domain-reliability', '--disable-breakpad', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
    defaultViewport: viewport,
    protocolTimeout: 120000,
  });
}
async function open(browser, args, log, setup) {
  const page = await browser.newPage();
  if (setup) await page.evaluateOnNewDocument(setup);
  page.on('console', (m) => log.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => log.push(`pageerror: ${e.message}`));
  const url = URL_BASE + (args ? '?args=' + encodeURIComponent(args) : '');
  await page.goto(url, { waitUntil: 'load', timeout: 60000 });
  await page.waitForFunction(() => window.ppFrames > 2 || window.ppFailed, { timeout: 60000, polling: 50 });
  return page;
}
const status = (page) => page.evaluate(() => JSON.parse(Module.ccall('pp_game_status', 'string')));
// Waits until the game's status has `field` equal to `value` (the runtime may still be starting).
function waitForStatus(page, field, value, timeout) {
  return page.waitForFunction((f, v) => {
    try { return JSON.parse(Module.ccall('pp_game_status', 'string'))[f] === v; } catch (e) { return false; }
  }, { timeout, polling: 50 }, field, value).then(() => true, () => false);
}
async function shot(page, name) {
  const file = path.join(OUT, `${name}.png`);
  await page.screenshot({ path: file });
  return decodePng(fs.readFileSync(file));
}
async function waitForEvent(page, ev, timeout) {
  return page.waitForFunction((e) => window.ppTrace.some((t) => t.ev === e), { timeout, polling: 50 }, ev).then(() => true, () => false);
}

// A phone: 360 x 640 CSS pixels at a pixel ratio of 2, touch only.
async function playByTouch(log) {
  const viewport = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
  const browser = await launch(path.join(OUT, 'profile-touch'), viewport);
  try {
    const page = await open(browser, '--trace -', log);
    const load = await page.evaluate(() => ({ firstFrameMs: window.ppFirstFrameMs, failed: window.ppFailed || '',
      loadingShown: getComputedStyle(document.getElementById('loading')).display !== 'none' && document.getElementById('loading').style.opacity !== '0' }));
    results.figures.first_frame_ms = Math.round(load.firstFrameMs);
    check('the page loads and draws its first frame; the loading screen goes', load.firstFrameMs > 0 && !load.failed && !load.loadingShown, load);
    const canvas = await page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height,
      cssW: Module.canvas.clientWidth, cssH: Module.canvas.clientHeight, dpr: devicePixelRatio }));
    check('the canvas fills the portrait screen at the device pixel ratio',
      canvas.cssW === viewport.width && canvas.cssH === viewport.height && canvas.w === viewport.width * 2 && canvas.h === viewport.height * 2, canvas);

    // The boot scene hands over to the game's main menu after a second.
    await waitForStatus(page, 'state', 0, 15000);
    await sleep(500);
    const menu = await shot(page, 'menu');
    const title = countWhere(menu, 0, 0, menu.width, Math.round(menu.height * 0.35), whiteish);
    const colours = distinctColours(menu);
    check('the main menu is drawn: the level behind it and the white title over it', colours > 40 && title > 2000, { colours, titlePixels: title });

    // A tap anywhere starts; the sound starts with the first touch.
    await page.touchscreen.tap(viewport.width / 2, viewport.height / 2);
    const playing = await waitForStatus(page, 'state', 2, 10000);
    check('a tap starts the level', playing, await status(page));
    const audio = await page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
    results.figures.audio_after_first_touch = audio;
    check('the sound runs after the first touch', audio === 'running', audio);
    await sleep(600);

    // Drag right (and up, to reach ahead): the white aim ring is drawn right of the rider, who is
    // in the middle of the chase view; the page neither scrolls nor zooms under the finger.
    const from = { x: viewport.width / 2, y: viewport.height * 0.7 };
    const finger = await page.touchscreen.touchStart(from.x, from.y);
    for (let i = 1; i <= 6; i++) await finger.move(from.x + 30 * i / 6, from.y - 45 * i / 6);
    await sleep(700);
    const aim = await shot(page, 'aim-right');
    const below = Math.round(aim.height / 5);
    const left = countWhere(aim, 0, below, aim.width / 2 - 40, aim.height, whiteish);
    const right = countWhere(aim, aim.width / 2 + 40, below, aim.width, aim.height, whiteish);
    check('a touch drag to the right aims right: the ring is drawn right of the rider', right > 400 && left < right / 10, { left, right });
    const page2d = await page.evaluate(() => ({ scrollX, scrollY, zoom: window.visualViewport ? visualViewport.scale : 1 }));
    check('the page does not scroll or zoom under the finger', page2d.scrollX === 0 && page2d.scrollY === 0 && page2d.zoom === 1, page2d);

    // Aim straight ahead, reaching further until the dots say a carrier is under the marker, as a
    // player does; then release: she jumps, and the trace says so through the page's hook. Each
    // step waits for the game to show the dots' answer: on a slow machine (two cores, software GL)
    // a frame can take longer than a quarter of a second.
    for (let up = 45; up <= 300; up += 15) {
      await finger.move(from.x, from.y - up);
      if (await waitForStatus(page, 'target', true, 1000)) break;
    }
    await finger.end();
    const thrown = await waitForEvent(page, 'throw', 5000);
    const events = await page.evaluate(() => window.ppTrace.map((t) => t.ev));
    check('a release throws and the trace events reach the page', thrown && events.includes('level_loaded') && events.includes('state'),
      { events: [...new Set(events)] });

    // Frames per second over 5 s, as the game counts them.
    const fps = await page.evaluate(() => new Promise((resolve) => {
      const f0 = window.ppFrames, t0 = performance.now();
      setTimeout(() => resolve(+((window.ppFrames - f0) / ((performance.now() - t0) / 1000)).toFixed(1)), 5000);
    }));
    results.figures.fps_5s_720x1280 = fps;
    check('the browser runs the frame loop', fps > 5, { fps });

    // Three fingers down open the debug panel, as on a desktop touch screen.
    const before = await shot(page, 'before-three-fingers');
    const fingers = [];
    for (const x of [0.3, 0.5, 0.7]) fingers.push(await page.touchscreen.touchStart(viewport.width * x, viewport.height * 0.5));
    for (const f of fingers) await f.end();
    await sleep(500);
    const panel = await shot(page, 'debug-panel');
    const dark = (img) => countWhere(img, 0, 0, img.width, img.height, (r, g, b) => r < 60 && g < 60 && b < 70);
    check('a three-finger tap opens the debug panel', dark(panel) > dark(before) + 20000, { darkBefore: dark(before), darkAfter: dark(panel) });

    // Hiding the page saves and copies the save to the browser's storage.
    const syncs = await page.evaluate(() => Module.ppSyncs);
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const copied = await page.waitForFunction((n) => Module.ppSyncs > n && !Module.ppSyncBusy(), { timeout: 5000, polling: 50 }, syncs)
      .then(() => true, () => false);
    check('hiding the page copies the save to IndexedDB', copied, { syncsBefore: syncs, after: await page.evaluate(() => Module.ppSyncs) });

    // Turned to landscape, the game keeps a portrait column in the middle, drawn at the pixel ratio.
    await page.setViewport({ ...viewport, width: 640, height: 360 });
    await sleep(500);
    const turned = await page.evaluate(() => ({ cssW: Module.canvas.clientWidth, cssH: Module.canvas.clientHeight,
      left: Module.canvas.offsetLeft, w: Module.canvas.width, h: Module.canvas.height }));
    check('turned to landscape, a 9:16 column in the middle is drawn at the pixel ratio',
      turned.cssW === 203 && turned.cssH === 360 && turned.left === 219 && turned.w === 406 && turned.h === 720, turned);
    await shot(page, 'landscape');

    // A command line the game refuses is shown on the page, with the game's own message.
    const refusedLog = [];
    const refused = await browser.newPage();
    refused.on('console', (m) => refusedLog.push(m.text()));
    await refused.goto(URL_BASE + '?args=' + encodeURIComponent('--levels many'), { waitUntil: 'load', timeout: 60000 });
    const shown = await refused.waitForFunction(() => window.ppFailed, { timeout: 30000, polling: 50 }).then(() => refused.evaluate(() => ({
      text: document.getElementById('status').textContent, visible: getComputedStyle(document.getElementById('loading')).display !== 'none' })), () => null);
    check('a refused command line is shown on the page with the game\'s message',
      shown !== null && shown.visible && shown.text.includes('--levels'), shown);
  } finally {
    await browser.close();
  }
}

// The built-in player passes a level in the browser with the native build's trace; a reload and
// a browser restart resume the saved level and coins.
async function autoplayAndResume(log) {
  const viewport = { width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true };
  const profile = path.join(OUT, 'profile-autoplay');
  const args = ['--autoplay', '--levels', '1', '--seed', '7', '--trace', '-'];
  const nativeOut = nativeRun(args, path.join(OUT, 'native-level'));
  const native = eventLines(nativeOut);
  const nativeCoins = +(/coins +(\d+)/.exec(nativeOut) || [0, -1])[1];
  const nativeLevel = +(/current level +(\d+)/.exec(nativeOut) || [0, -1])[1];
  let browser = await launch(profile, viewport);
  try {
    const page = await open(browser, args.join(' '), log);
    const t0 = Date.now();
    const passed = await page.waitForFunction(() => window.ppLog.some((l) => l.startsWith('piggyback run')),
      { timeout: 240000, polling: 100 }).then(() => true, () => false);
    results.figures.autoplay_level_seconds = +((Date.now() - t0) / 1000).toFixed(1);
    const trace = await page.evaluate(() => window.ppTraceLines);
    check('the built-in player passes a level in the browser', passed && trace.some((l) => l.includes('"state":"LevelPassed"')),
      { seconds: results.figures.autoplay_level_seconds });
    check('the browser writes the native build\'s trace for the same seed, event for event',
      native.length > 0 && trace.join('\n') === native.join('\n'), { native: native.length, browser: trace.length });
    await page.waitForFunction(() => !Module.ppSyncBusy() && Module.ppSyncs > 0, { timeout: 10000, polling: 50 }).catch(() => {});
    await shot(page, 'level-passed');

    await page.goto(URL_BASE, { waitUntil: 'load', timeout: 60000 });
    await waitForStatus(page, 'state', 0, 15000);
    const reloaded = await status(page);
    check('a reload resumes the saved level and coins', reloaded.level === nativeLevel && reloaded.coins === nativeCoins && nativeCoins > 0,
      { reloaded, expected: { level: nativeLevel, coins: nativeCoins } });
    await shot(page, 'reloaded-menu');
  } finally {
    await browser.close();
  }
  browser = await launch(profile, viewport);
  try {
    const page = await open(browser, '', log);
    await waitForStatus(page, 'state', 0, 15000);
    const restarted = await status(page);
    check('a browser restart resumes them too', restarted.level === nativeLevel && restarted.coins === nativeCoins, restarted);
    await page.close();

    // When the browser's storage cannot be read, the game plays unsaved, says so, and never
    // writes over the stored game: it is all there once the storage works again.
    const brokenLog = [];
    const broken = await open(browser, '', brokenLog, () => {
      IDBFactory.prototype.open = function () { throw new Error('storage switched off by the test'); };
    });
    await waitForStatus(broken, 'state', 0, 15000);
    const unsaved = { status: await status(broken), broken: await broken.evaluate(() => Module.ppStorageBroken === true) };
    await broken.touchscreen.tap(viewport.width / 2, viewport.height / 2);  // a flush point: the level starts
    await sleep(500);
    await broken.evaluate(() => { Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange')); });
    await broken.close();
    const told = brokenLog.some((l) => l.includes('could not be read') && l.includes('will not be saved'));
    const healed = await open(browser, '', log);
    await waitForStatus(healed, 'state', 0, 15000);
    const kept = await status(healed);
    check('unreadable browser storage: the game plays unsaved, says so, and the stored game survives',
      unsaved.broken && told && unsaved.status.level === 1 && kept.level === nativeLevel && kept.coins === nativeCoins, { unsaved, told, kept });
  } finally {
    await browser.close();
  }
}

(async () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(WWW, 'manifest.json'), 'utf8'));
  results.figures.sizes = manifest;
  compareHeadlessTraces();
  const log = [];
  for (const profile of ['profile-touch', 'profile-autoplay']) fs.rmSync(path.join(OUT, profile), { recursive: true, force: true });
  try {
    await playByTouch(log);
    await autoplayAndResume(log);
  } catch (e) {
    check('the browser session ran to its end', false, String(e && e.stack || e));
  }
  const errors = log.filter((l) => /^(error|pageerror)/.test(l));
  check('no errors on the page\'s console', errors.length === 0, errors.slice(0, 5));
  fs.writeFileSync(path.join(OUT, 'console.log'), log.join('\n') + '\n');
  fs.writeFileSync(path.join(OUT, 'results.json'), JSON.stringify(results, null, 2));
  const kb = (n) => (n / 1024).toFixed(0) + ' KB';
  console.log('figures:');
  for (const [name, s] of Object.entries(manifest)) console.log(`  ${name.padEnd(16)} ${kb(s.bytes).padStart(8)} raw ${kb(s.gzip).padStart(8)} gzip`);
  console.log(`  first frame      ${results.figures.first_frame_ms} ms after navigation (headless chromium, SwiftShader)`);
  console.log(`  frame rate       ${results.figures.fps_5s_720x1280} fps over 5 s at 720x1280 drawable pixels`);
  console.log(`  a level, autoplay ${results.figures.autoplay_level_seconds} s in the browser at 540x960`);
  const passedCount = results.checks.length - failed;
  console.log(`${passedCount} passed, ${failed} failed`);
  clearTimeout(hardStop);
  process.exit(failed ? 1 : 0);
})();
