// The web game in a real browser, as a phone player meets it: Debian's chromium,
// headless with software WebGL2, a 1280x720 landscape touch screen, fingers only.
// One browser profile runs through the tests in order, so the game's saved progress
// (IndexedDB) carries from one test to the next as it would for a player: the
// autopilot's wins are what the reload and close tests look for.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  LaunchBrowser, Mouse, Picture, OpenGame, repoRoot, Sleep, StartServer, Status, Touchscreen,
  viewport, WaitFor, WaitForStatus, wwwDir,
} from './lib/harness.mjs';
import { ControlPoints } from './lib/layout.mjs';

// Generous: software rendering on a busy two-core machine is slow, and a level takes
// its own game time to drive.
const BOOT_MS = 120_000;
const LEVEL_MS = 240_000;
const shots = path.join(repoRoot, 'build-web', 'screenshots');

let server;
let chrome;
// What the profile held after the autopilot's wins, for the tests after it.
let afterWins = null;

// The game runs a level (before, the status reports "Loading" and level 0).
const Playing = (s) => s.level >= 1 && s.gameState !== 'Loading';

before(async () => {
  server = await StartServer();
  chrome = await LaunchBrowser();
  mkdirSync(shots, { recursive: true });
});

after(async () => {
  await chrome?.close();
  await server?.stop();
});

// Opens the page and waits until the game runs and has drawn (the loader is gone).
async function Boot(query = '') {
  const game = await OpenGame(chrome.browser, server.url, query);
  game.status = await WaitForStatus(game.page, Playing, BOOT_MS, 'the game to run a level');
  await game.page.waitForFunction(() => getComputedStyle(document.getElementById('loader')).display === 'none',
    { timeout: BOOT_MS, polling: 250 });
  game.bootMs = Date.now() - game.openedAt;
  return game;
}

function AssertClean(game) {
  assert.deepEqual(game.errors, [], 'page errors');
  assert.deepEqual(game.consoleErrors, [], 'errors on the console');
  assert.deepEqual(game.failedRequests, [], 'failed requests for the game\'s files');
}

test('the manifest names a landscape full-screen app whose icons are there at their sizes', { timeout: 60_000 }, async () => {
  const page = await chrome.browser.newPage();
  try {
    await page.goto(server.url + 'manifest.webmanifest');
    const found = await page.evaluate(async () => {
      const link = 'manifest.webmanifest';
      const response = await fetch(link);
      const manifest = await response.json();
      const icons = [];
      for (const icon of manifest.icons) {
        const img = new Image();
        img.src = new URL(icon.src, response.url).href;
        await img.decode();
        icons.push({ sizes: icon.sizes, purpose: icon.purpose, got: `${img.naturalWidth}x${img.naturalHeight}` });
      }
      return { type: response.headers.get('content-type'), manifest, icons };
    });
    assert.match(found.type, /^application\/manifest\+json/);
    assert.equal(found.manifest.name, 'Busline');
    assert.equal(found.manifest.display, 'fullscreen');
    assert.equal(found.manifest.orientation, 'landscape');
    for (const icon of found.icons) assert.equal(icon.got, icon.sizes, `icon ${JSON.stringify(icon)}`);
    for (const size of ['192x192', '512x512'])
      for (const purpose of ['any', 'maskable'])
        assert.ok(found.icons.some((i) => i.sizes === size && i.purpose === purpose), `a ${purpose} icon of ${size}`);
  } finally {
    await page.close();
  }
});

test('URL parameters become the command line, numbers only', { timeout: 60_000 }, async () => {
  const cases = [
    ['?autopilot=1&attempts=2&level=3&seed=42', ['--autopilot', '--attempts', '2', '--level', '3', '--seed', '42']],
    ['?autopilot=yes&attempts=2x&level=-1&seed=4%202', []],
    ['?seed=7&level=--headless&attempts=', ['--seed', '7']],
  ];
  for (const [query, expected] of cases) {
    const page = await chrome.browser.newPage();
    try {
      // Read before the game loads: a throwaway page, whatever the arguments would do.
      await page.setRequestInterception(true);
      page.on('request', (r) => (r.url().includes('busline.js') ? r.abort() : r.continue()));
      await page.goto(server.url + query);
      assert.deepEqual(await page.evaluate(() => window.busline.arguments), expected, query);
    } finally {
      await page.close();
    }
  }
});

test('the captions follow the browser\'s preferred languages; one the game lacks gives English', { timeout: 2 * BOOT_MS + 60_000 }, async () => {
  // The tag the game picks and the page's own turn-your-phone caption.
  const cases = [
    [['ja-JP', 'en-US'], 'ja', 'スマホを横向きにしてください'],
    [['pt-BR', 'pt'], 'pt-BR', 'Vire o celular'],
    [['xx-YY'], 'en', 'Turn your phone'],
  ];
  for (const [languages, expected, turnCaption] of cases) {
    const game = await OpenGame(chrome.browser, server.url, '', (page) =>
      page.evaluateOnNewDocument((list) => {
        Object.defineProperty(navigator, 'languages', { get: () => list });
        Object.defineProperty(navigator, 'language', { get: () => list[0] });
      }, languages));
    try {
      const status = await WaitForStatus(game.page, Playing, BOOT_MS, 'the game to run a level');
      assert.deepEqual(await game.page.evaluate(() => window.busline.arguments.slice(-2)),
        ['--system-languages', languages.join(',')], 'the page hands its languages to the game');
      assert.equal(status.language, expected, `captions for ${languages.join(',')}`);
      assert.equal(await game.page.$eval('#rotate h1', (e) => e.textContent), turnCaption, 'the page\'s own captions');
      assert.equal(await game.page.evaluate(() => document.documentElement.lang), expected, 'the page\'s language');
      AssertClean(game);
    } finally {
      await game.page.close();
    }
  }
});

test('a phone held upright is asked to turn; in landscape the game shows', { timeout: 60_000 }, async () => {
  const page = await chrome.browser.newPage();
  try {
    await page.setRequestInterception(true);
    page.on('request', (r) => (r.url().includes('busline.js') ? r.abort() : r.continue()));
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false });
    await page.goto(server.url);
    const Shown = () => page.evaluate(() => getComputedStyle(document.getElementById('rotate')).display !== 'none');
    assert.equal(await Shown(), true, 'portrait: the "turn your phone" overlay');
    await page.screenshot({ path: path.join(shots, 'portrait.png') });
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true });
    assert.equal(await Shown(), false, 'landscape: no overlay');
  } finally {
    await page.close();
  }
});

test('the page boots without errors and draws the level full screen', { timeout: BOOT_MS + 60_000 }, async () => {
  const game = await Boot();
  try {
    const { page } = game;
    console.log(`# first frame ${(game.bootMs / 1000).toFixed(1)} s after the page was opened; ${server.sizes()}`);
    const s = game.status;
    for (const key of ['level', 'gameState', 'hearts', 'coins', 'speedKmh'])
      assert.ok(key in s, `status() has ${key}: ${JSON.stringify(s)}`);
    assert.equal(s.level, 1, 'a new profile starts at level 1');
    const layout = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return {
        box: [r.left, r.top, r.width, r.height], buffer: [c.width, c.height],
        scrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
      };
    });
    assert.deepEqual(layout.box, [0, 0, viewport.width, viewport.height], 'the canvas fills the viewport');
    assert.ok(layout.buffer[0] > 0 && layout.buffer[1] > 0, `a drawing buffer: ${layout.buffer}`);
    assert.equal(layout.scrolls, false, 'nothing to scroll');
    // A few frames after the loader went, the level is on screen, not one flat colour.
    await Sleep(1000);
    const picture = await Picture(page);
    await page.screenshot({ path: path.join(shots, 'landscape.png') });
    assert.ok(picture.offMain > 0.05 && picture.colours >= 64,
      `the screen shows a picture, not a flat fill: ${JSON.stringify(picture)}`);
    AssertClean(game);
  } finally {
    await game.page.close();
  }
});

// Taps TAP TO START with one finger, then holds `wheel` with another (`touch` is a
// Touchscreen or a Mouse); resolves with the speeds seen, or throws. Once started, the bus rolls on at walking pace by itself
// (`creep`); a held wheel drives it well past that.
async function DriveByTouch(page, touch, tapToStart, wheel, fingers) {
  // The level may still be loading behind the game's own loading screen: tap until the
  // engine runs.
  let rolling = null;
  const end = Date.now() + 90_000;
  while (!rolling && Date.now() < end) {
    await touch.tap(fingers.other, tapToStart.x, tapToStart.y);
    rolling = await WaitForStatus(page, (s) => s.speedKmh > 0.3, 6000, 'the engine to start').catch(() => null);
  }
  assert.ok(rolling, `TAP TO START started the engine; last status ${JSON.stringify(await Status(page))}`);
  await Sleep(2500);
  let creep = 0;
  for (let i = 0; i < 6; ++i, await Sleep(250)) creep = Math.max(creep, (await Status(page)).speedKmh);
  await touch.down(fingers.wheel, wheel.x, wheel.y);
  const driven = await WaitForStatus(page, (s) => s.speedKmh > creep + 5, 15_000,
    `the held wheel to drive the bus past its ${creep} km/h roll`);
  return { creep, driven: driven.speedKmh };
}

test('a touch on TAP TO START and a finger held on the wheel drive the bus; a second finger does not let go', { timeout: BOOT_MS + 120_000 }, async () => {
  const game = await Boot();
  const { page } = game;
  try {
    const at = ControlPoints(viewport.width, viewport.height);
    const touch = new Touchscreen(page);
    const fingers = { wheel: 1, other: 2 };
    await DriveByTouch(page, touch, at.tapToStart, at.wheel, fingers);
    await Sleep(1000);
    const before = (await Status(page)).speedKmh;
    // Another finger taps the open road while the first holds the wheel. Had its lift
    // released the wheel, the bus would be braking by now.
    await touch.tap(fingers.other, viewport.width / 2, viewport.height * 0.35);
    await Sleep(2000);
    const still = (await Status(page)).speedKmh;
    assert.ok(still >= before * 0.95, `the bus kept driving through the second finger's tap (${before} then ${still} km/h)`);
    // Lifting the wheel finger brakes.
    await touch.up(fingers.wheel);
    await Sleep(2500);
    const braked = (await Status(page)).speedKmh;
    assert.ok(braked < still / 2, `lifting the finger brakes (${still} then ${braked} km/h)`);
    AssertClean(game);
  } finally {
    await page.close();
  }
});

test('a notched phone\'s safe-area insets reach the game: the wheel sits inside them', { timeout: BOOT_MS + 120_000 }, async () => {
  // A phone in landscape with its notch on the left.
  const insets = { left: 59, top: 0, right: 59, bottom: 21 };
  const game = await OpenGame(chrome.browser, server.url, '', async (p) => {
    await (await p.createCDPSession()).send('Emulation.setSafeAreaInsetsOverride', { insets });
  });
  try {
    await WaitForStatus(game.page, Playing, BOOT_MS, 'the game to run a level');
    const plain = ControlPoints(viewport.width, viewport.height);
    const at = ControlPoints(viewport.width, viewport.height, insets);
    // Towards the rim, on the side away from the notch: on the wheel inside the insets
    // whatever banner is up, off the wheel where it would be without the insets.
    const wheel = { x: at.wheelCentre.x + 0.8 * at.wheelRadius, y: at.wheelCentre.y };
    for (const dy of [-at.wheelLift / 2, at.wheelLift / 2]) {
      assert.ok(Math.hypot(wheel.x - at.wheelCentre.x, dy) < at.wheelRadius, 'the finger is on the inset wheel');
      assert.ok(Math.hypot(wheel.x - plain.wheelCentre.x, dy) > plain.wheelRadius, 'the finger is off the wheel that ignores the insets');
    }
    await DriveByTouch(game.page, new Touchscreen(game.page), at.tapToStart, wheel, { wheel: 1, other: 2 });
    await game.page.screenshot({ path: path.join(shots, 'notch.png') });
    AssertClean(game);
  } finally {
    await game.page.close();
  }
});

test('a desktop browser\'s mouse drives the bus too', { timeout: BOOT_MS + 120_000 }, async () => {
  const desktop = { width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false };
  const game = await OpenGame(chrome.browser, server.url, '', (p) => p.setViewport(desktop));
  try {
    await WaitForStatus(game.page, Playing, BOOT_MS, 'the game to run a level');
    const at = ControlPoints(desktop.width, desktop.height);
    const mouse = new Mouse(game.page);
    await DriveByTouch(game.page, mouse, at.tapToStart, at.wheel, { wheel: 1, other: 1 });
    await mouse.up();
    AssertClean(game);
  } finally {
    await game.page.close();
  }
});

test('the autopilot wins levels 1 and 2 and writes one JSON line per attempt', { timeout: BOOT_MS + 2 * LEVEL_MS }, async () => {
  const game = await OpenGame(chrome.browser, server.url, '?autopilot=1&attempts=2');
  try {
    await game.nthResult(2, BOOT_MS + 2 * LEVEL_MS - 30_000);
    assert.deepEqual(game.results.map((r) => [r.level, r.result]), [[1, 'success'], [2, 'success']]);
    for (const r of game.results) assert.ok(r.seconds > 0 && r.resets >= 0, JSON.stringify(r));
    AssertClean(game);
  } finally {
    await game.page.close();
  }
});

test('the wins are kept: reopened and reloaded, the game resumes at level 3 with the coins won', { timeout: 2 * BOOT_MS + 30_000 }, async () => {
  const game = await Boot();
  try {
    assert.equal(game.status.level, 3, 'the level after the two wins, reopened');
    assert.ok(game.status.coins > 0, `wins bring coins: ${JSON.stringify(game.status)}`);
    afterWins = game.status;
    await game.page.reload({ waitUntil: 'load' });
    const again = await WaitForStatus(game.page, Playing, BOOT_MS, 'the reloaded game');
    assert.equal(again.level, afterWins.level, 'level after a reload');
    assert.equal(again.coins, afterWins.coins, 'coins after a reload');
    AssertClean(game);
  } finally {
    await game.page.close();
  }
});

test('closing the page right after a win keeps the win', { timeout: 2 * BOOT_MS + LEVEL_MS }, async () => {
  assert.ok(afterWins, 'needs the profile the tests before left');
  const game = await OpenGame(chrome.browser, server.url, '?autopilot=1&attempts=1');
  let closing = null;
  game.page.on('console', (msg) => {
    // Closed from the console event itself, as soon as the line arrives.
    if (!closing && msg.text().includes('"result":"success"')) closing = game.page.close();
  });
  await WaitFor(() => closing !== null, LEVEL_MS, () => `a win; console tail:\n${game.lines.slice(-15).join('\n')}`);
  await closing;
  const won = game.results[0];
  assert.equal(won.level, afterWins.level);
  const next = await Boot();
  try {
    assert.equal(next.status.level, won.level + 1, 'the level after the closed page\'s win');
    assert.ok(next.status.coins >= afterWins.coins, `coins kept (${afterWins.coins} then ${next.status.coins})`);
    AssertClean(next);
  } finally {
    await next.page.close();
  }
});

test('a second tab on the same profile waits with a message and starts when the first closes', { timeout: 3 * BOOT_MS }, async () => {
  const first = await Boot();
  const second = await OpenGame(chrome.browser, server.url, '');
  try {
    await second.page.waitForFunction(() => document.getElementById('message').classList.contains('shown'),
      { timeout: 30_000, polling: 100 });
    const shown = await second.page.evaluate(() => ({
      title: document.getElementById('message-title').textContent,
      loaded: !!document.querySelector('script[src="busline.js"]'),
    }));
    assert.deepEqual(shown, { title: 'Busline is already open in another tab', loaded: false });
    assert.notEqual(await Status(first.page), null, 'the first tab plays on');
    await first.page.close();
    await WaitForStatus(second.page, Playing, BOOT_MS, 'the second tab to start');
    AssertClean(second);
  } finally {
    if (!first.page.isClosed()) await first.page.close();
    await second.page.close();
  }
});

test('a new build replaces the cached one', { timeout: 2 * BOOT_MS + 120_000 }, async () => {
  // A copy of the build on a server of its own (an origin, so a worker and caches, of
  // its own), restamped as the next build would be.
  const dir = mkdtempSync(path.join(tmpdir(), 'busline-www-'));
  cpSync(wwwDir, dir, { recursive: true });
  const other = await StartServer(dir);
  const page = await chrome.browser.newPage();
  try {
    await page.setViewport(viewport);
    await page.goto(other.url);
    const CacheNames = () => page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith('busline-')));
    const controlled = () => page.evaluate(() => !!navigator.serviceWorker.controller);
    const first = await WaitFor(async () => (await controlled()) && (await CacheNames()).length === 1 && await CacheNames(),
      90_000, () => 'the first build cached');
    const sw = readFileSync(path.join(dir, 'sw.js'), 'utf8');
    const id = /const BUILD_ID = '([^']+)'/.exec(sw)[1];
    writeFileSync(path.join(dir, 'sw.js'), sw.replace(`'${id}'`, `'${id}-next'`));
    writeFileSync(path.join(dir, 'index.html'), readFileSync(path.join(dir, 'index.html'), 'utf8').replace('</body>', '<!-- next build --></body>'));
    // The browser looks for a new worker on the next visit.
    await page.reload({ waitUntil: 'load' });
    const names = await WaitFor(async () => {
      const n = await CacheNames();
      return n.length === 1 && n[0] !== first[0] ? n : null;
    }, 90_000, () => 'the next build\'s cache to replace the first');
    assert.equal(names[0], `busline-${id}-next`);
    await page.reload({ waitUntil: 'load' });
    assert.ok((await page.content()).includes('<!-- next build -->'), 'the page comes from the next build');
  } finally {
    await page.close();
    await other.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});

// Last: it stops the server.
test('the service worker caches this build and the game starts with the server gone', { timeout: 2 * BOOT_MS + 60_000 }, async () => {
  const game = await Boot();
  const { page } = game;
  try {
    const cached = await WaitFor(() => page.evaluate(async () => {
      const reg = await navigator.serviceWorker.ready;
      if (!reg.active || !navigator.serviceWorker.controller) return null;
      const names = (await caches.keys()).filter((n) => n.startsWith('busline-'));
      if (names.length !== 1) return null;
      const keys = await (await caches.open(names[0])).keys();
      return { name: names[0], files: keys.map((r) => new URL(r.url).pathname.replace(/^\//, '')).sort() };
    }), 90_000, () => 'a controlling service worker with one filled cache');
    assert.doesNotMatch(cached.name, /__BUILD_ID__/, 'the build stamped its id into sw.js');
    for (const f of ['index.html', 'busline.js', 'busline.wasm', 'busline.data', 'manifest.webmanifest'])
      assert.ok(cached.files.includes(f), `${f} is cached (${cached.files})`);
    await server.stop();
    game.failedRequests.length = 0;
    await page.reload({ waitUntil: 'load' });
    await WaitForStatus(page, Playing, BOOT_MS, 'the game offline');
    assert.deepEqual(game.errors, [], 'page errors offline');
  } finally {
    await page.close();
  }
});
