// The pieces every browser test needs: our server on a free port, Debian's chromium
// headless with software WebGL2, a game page that records its console and errors,
// and fingers on the touch screen through the DevTools protocol.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '..', '..', '..');
export const wwwDir = process.env.BUSLINE_WWW || path.join(repoRoot, 'build-web', 'www');

// The landscape phone screen the tests play on, in CSS pixels.
export const viewport = {
  width: 1280, height: 720, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true,
};

export function FindChromium() {
  const candidates = process.env.BUSLINE_CHROMIUM
    ? [process.env.BUSLINE_CHROMIUM]
    : (process.env.PATH || '').split(path.delimiter).flatMap((d) => ['chromium', 'chromium-browser'].map((n) => path.join(d, n)));
  for (const c of candidates) {
    try {
      accessSync(c, constants.X_OK);
      return c;
    } catch {
      // next one
    }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium, or set BUSLINE_CHROMIUM to the browser)');
}

// Starts web/serve.py on a free port; resolves once it has printed its address.
export function StartServer(dir = wwwDir) {
  return new Promise((resolve, reject) => {
    const proc = spawn('python3', [path.join(repoRoot, 'web', 'serve.py'), '--dir', dir, '--port', '0'],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    const fail = (why) => reject(new Error(`serve.py ${why}\n${out}${err}`));
    proc.on('error', (e) => fail(`did not start: ${e.message}`));
    proc.on('exit', (code) => fail(`exited with ${code}`));
    proc.stderr.on('data', (d) => { err += d; });
    proc.stdout.on('data', (d) => {
      out += d;
      const m = /^Busline: (http:\/\/\S+)$/m.exec(out);
      if (!m) return;
      proc.removeAllListeners('exit');
      const sizes = () => (/^serving .*$/m.exec(out) || [''])[0];
      resolve({
        url: m[1], proc, sizes,
        stop: () => new Promise((done) => {
          if (proc.exitCode !== null) return done();
          proc.once('exit', () => done());
          proc.kill('SIGTERM');
        }),
      });
    });
  });
}

// A browser with a fresh profile of its own (the game's IndexedDB lives there); close()
// ends it and removes the profile.
export async function LaunchBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'busline-chromium-'));
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--disable-default-apps', '--disable-extensions',
    // Headless windows are never "visible" to the scheduler; keep frames coming.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
    `--window-size=${viewport.width},${viewport.height}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: FindChromium(),
    headless: true,
    userDataDir: profile,
    args,
    defaultViewport: viewport,
    protocolTimeout: 120_000,
  });
  return {
    browser,
    profile,
    async close() {
      await browser.close().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the game page with a query ('?autopilot=1&attempts=2') and records what it
// says: console lines, the autopilot's JSON lines, error lines (the game's log at
// error level among them), page errors and failed requests.
// `prepare(page)` runs before the page loads (emulation overrides).
export async function OpenGame(browser, baseUrl, query = '', prepare = null) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (prepare) await prepare(page);
  const game = {
    page, lines: [], results: [], errors: [], consoleErrors: [], failedRequests: [], openedAt: Date.now(),
    // Resolves with the autopilot's n-th JSON line (counting from 1).
    nthResult(n, timeoutMs) {
      return WaitFor(() => game.results.length >= n && game.results[n - 1], timeoutMs,
        () => `${n} autopilot results (have ${JSON.stringify(game.results)}); console tail:\n${game.lines.slice(-15).join('\n')}`);
    },
  };
  page.on('console', (msg) => {
    const text = msg.text();
    game.lines.push(text);
    if (msg.type() === 'error') game.consoleErrors.push(text);
    if (text.startsWith('{') && text.includes('"result"')) {
      try {
        game.results.push(JSON.parse(text));
      } catch {
        // not one of ours
      }
    }
    if (process.env.BUSLINE_TEST_VERBOSE) console.log(`[page] ${text}`);
  });
  page.on('pageerror', (e) => game.errors.push(e.stack || String(e)));
  page.on('requestfailed', (r) => {
    if (r.url().startsWith(baseUrl)) game.failedRequests.push(`${r.url()}: ${r.failure()?.errorText}`);
  });
  page.on('response', (r) => {
    if (r.url().startsWith(baseUrl) && r.status() >= 400) game.failedRequests.push(`${r.url()}: HTTP ${r.status()}`);
  });
  await page.goto(baseUrl + query, { waitUntil: 'load' });
  return game;
}

export function Status(page) {
  return page.evaluate(() => (window.busline ? window.busline.status() : null));
}

// Polls the page until pred(status) holds; resolves with that status.
export async function WaitForStatus(page, pred, timeoutMs, what) {
  let last = null;
  return WaitFor(async () => {
    last = await Status(page);
    return last && pred(last) ? last : null;
  }, timeoutMs, () => `${what}; last status ${JSON.stringify(last)}`);
}

export async function WaitFor(probe, timeoutMs, describe) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await probe();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${describe()}`);
    await Sleep(250);
  }
}

export const Sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Fingers on the touch screen: each has its own id, as on a phone; only touch events
// are sent (no mouse).
export class Touchscreen {
  constructor(page) {
    this.page = page;
    this.fingers = new Map();
  }
  async session() {
    this.cdp ??= await this.page.createCDPSession();
    return this.cdp;
  }
  async send(type) {
    const touchPoints = [...this.fingers.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 8, radiusY: 8, force: 1 }));
    await (await this.session()).send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  async down(id, x, y) {
    this.fingers.set(id, { x, y });
    await this.send('touchStart');
  }
  async move(id, x, y) {
    this.fingers.set(id, { x, y });
    await this.send('touchMove');
  }
  async up(id) {
    const p = this.fingers.get(id);
    this.fingers.delete(id);
    // An end event lists the fingers it lifts (chromium lifts all of them for an empty
    // list), so the others stay down.
    await (await this.session()).send('Input.dispatchTouchEvent', {
      type: 'touchEnd', touchPoints: [{ x: p.x, y: p.y, id, radiusX: 8, radiusY: 8, force: 1 }],
    });
    return p;
  }
  async tap(id, x, y, holdMs = 80) {
    await this.down(id, x, y);
    await Sleep(holdMs);
    await this.up(id);
  }
}

// The same moves with a desktop's mouse (one pointer: the ids are ignored).
export class Mouse {
  constructor(page) {
    this.page = page;
  }
  async down(id, x, y) {
    await this.page.mouse.move(x, y);
    await this.page.mouse.down();
  }
  async move(id, x, y) {
    await this.page.mouse.move(x, y);
  }
  async up() {
    await this.page.mouse.up();
  }
  async tap(id, x, y, holdMs = 80) {
    await this.down(id, x, y);
    await Sleep(holdMs);
    await this.up(id);
  }
}

// What the screen shows, roughly: the share of pixels off the most common colour and
// the number of distinct colours (5 bits a channel). A page that drew nothing, or one
// flat fill, has next to none of either; a lit 3D scene or a screen of text has many.
export async function Picture(page) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const px = ctx.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    let total = 0;
    for (let i = 0; i < px.length; i += 4 * 7) {
      const key = ((px[i] >> 3) << 10) | ((px[i + 1] >> 3) << 5) | (px[i + 2] >> 3);
      counts.set(key, (counts.get(key) || 0) + 1);
      ++total;
    }
    return { offMain: Number((1 - Math.max(...counts.values()) / total).toFixed(3)), colours: counts.size };
  }, png);
}
