// The web build against the native one, side by side in one run on this machine
// (`make bench-web`):
//   - rendered frames of level 1 at 1280x720 with the autopilot driving: the page in
//     headless chromium (SwiftShader WebGL2), each of the game's animation frames
//     timed to the end of its GL work, against bench_gl_scenes_bench (llvmpipe under
//     SDL's offscreen driver, each frame timed from the engine step to glFinish and
//     the swap), at a fixed render scale of 1 and with the dynamic resolution; beside
//     them the frame rate the page shows (the browser's 60 Hz animation frame), its
//     main-thread time, the GPU process's CPU time, and each side's bare pass;
//   - time from the page's navigation to the first frame of the level, on a fresh
//     browser profile (nothing cached) from the local server;
//   - what a player downloads: each file of build-web/www gzipped, and the total.
// The sides alternate in rounds (the machine is shared); it prints one table with
// the medians over the rounds and the load average at each step.
//
//   node bench/web/measure.mjs [--frames N] [--rounds N] [--against DIR] [--page-only] [--json FILE]
//
// --against DIR runs the page of another build folder (a copy of build-web/www from
// before a change) beside this one in every round; --page-only leaves out the native.
//
// BUSLINE_CHROMIUM names another chromium; BUSLINE_WWW another build folder.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import {
  FindChromium, repoRoot, Sleep, StartServer, viewport, WaitFor, wwwDir,
} from '../../web/test/lib/harness.mjs';

// puppeteer-core is web/test's (make web-test installs it there).
const puppeteer = createRequire(path.join(repoRoot, 'web', 'test', 'package.json'))('puppeteer-core');

const argv = process.argv.slice(2);
const Option = (name, fallback) => {
  const i = argv.indexOf(name);
  return i >= 0 && i + 1 < argv.length ? argv[i + 1] : fallback;
};
const FRAMES = Math.max(30, Number(Option('--frames', 300)));
const JSON_OUT = Option('--json', '');
const PAGE_ONLY = argv.includes('--page-only');
const ROUNDS = Math.max(1, Number(Option('--rounds', 2)));
// Another build folder whose page runs beside this one's in every round (before/after).
const AGAINST = Option('--against', '');
const nativeBench = path.resolve(repoRoot, process.env.BUILD || 'build', 'bench_gl_scenes_bench');
const BOOT_MS = 180_000;

const Load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const loads = [];
const NoteLoad = (when) => loads.push({ when, load: Load() });

function Median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
}
function Quantile(xs, q) {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(s.length * q))] : NaN;
}
const Mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;

// --- download size --------------------------------------------------------------
// gzip level 6, as web/serve.py and most servers send it.
function DownloadSizes(dir) {
  const files = [];
  const walk = (d) => {
    for (const name of readdirSync(d).sort()) {
      const full = path.join(d, name);
      if (statSync(full).isDirectory()) walk(full);
      else {
        const data = readFileSync(full);
        const compressible = !/\.(png|jpg|webp)$/i.test(name);
        files.push({
          file: path.relative(dir, full), bytes: data.length,
          gzipped: compressible ? gzipSync(data, { level: 6 }).length : data.length,
        });
      }
    }
  };
  walk(dir);
  return files;
}

// --- native ----------------------------------------------------------------------
// bench_gl_scenes_bench's level 1 (autopilot driving) and its bare pass, as it
// prints them.
function RunNative(renderScale) {
  return new Promise((resolve, reject) => {
    const env = {
      ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy',
      BUSLINE_BENCH_FRAMES: String(FRAMES), BUSLINE_RENDER_SCALE: renderScale,
    };
    const proc = spawn(nativeBench, ['bare', 'level1'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    proc.stdout.on('data', (d) => { out += d; });
    proc.stderr.on('data', (d) => { err += d; });
    proc.on('error', (e) => reject(new Error(`${nativeBench}: ${e.message} (make bench-web builds it)`)));
    proc.on('exit', (code) => {
      if (code !== 0) return reject(new Error(`${nativeBench} exited with ${code}\n${out}${err}`));
      const row = (name) => {
        const line = out.split('\n').find((l) => l.startsWith(name));
        if (!line) return null;
        const n = line.slice(34).trim().split(/\s+/).map(Number);
        return { median: n[0], p99: n[1], mean: n[2], fps: n[3], scale: n[5] };
      };
      const level = row('level 1 ');
      if (!level) return reject(new Error(`no level 1 row in the native bench's output:\n${out}${err}`));
      resolve({ renderer: out.split('\n')[0], bare: row('bare pass'), level });
    });
  });
}

// --- the page --------------------------------------------------------------------
// CPU time of chromium's GPU process (where WebGL's commands are decoded and
// SwiftShader rasterises), in ms: its main thread, and all threads. Work per frame
// is steadier than the frame's wall time while other jobs share the machine.
function GpuProcess(browserPid) {
  const parent = (pid) => {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  };
  // Debian's /usr/bin/chromium is a script that starts the browser as its child.
  const descends = (pid) => {
    for (let p = pid, hops = 0; p > 1 && hops < 4; ++hops) {
      p = parent(p);
      if (p === browserPid) return true;
    }
    return false;
  };
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=gpu-process') && descends(Number(pid))) return Number(pid);
    } catch {
      // gone meanwhile
    }
  }
  return 0;
}
function CpuMs(pid) {
  const ticks = (file) => {
    const f = readFileSync(file, 'utf8');
    const fields = f.slice(f.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]); // utime + stime
  };
  if (!pid) return { main: NaN, all: NaN };
  const hz = 100; // USER_HZ on Linux
  return { main: (ticks(`/proc/${pid}/task/${pid}/stat`) * 1000) / hz, all: (ticks(`/proc/${pid}/stat`) * 1000) / hz };
}

async function LaunchChromium() {
  const profile = mkdtempSync(path.join(tmpdir(), 'busline-bench-chromium-'));
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-default-apps', '--disable-extensions',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
    `--window-size=${viewport.width},${viewport.height}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: FindChromium(), headless: true, userDataDir: profile, args,
    defaultViewport: viewport, protocolTimeout: 300_000,
  });
  return {
    browser,
    async close() {
      await browser.close().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The page's command line gets `extra` flags the URL has no parameter for (the render
// scale): index.html hands window.Module to busline.js, which reads its arguments.
function InjectArguments(page, extra) {
  if (!extra.length) return Promise.resolve();
  return page.evaluateOnNewDocument((flags) => {
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => undefined,
      set(m) {
        m.arguments = [...(m.arguments || []), ...flags];
        Object.defineProperty(window, 'Module', { value: m, writable: true, configurable: true });
      },
    });
  }, extra);
}

// Times each animation-frame callback (the game's frame) to the end of its GL work,
// as the native bench times its frames to glFinish: WebGL's finish() does not wait in
// chromium, a read of one pixel of the drawn frame does. Only while
// window.__buslineCosts is an array; the bench's own loop uses the untimed frame.
function InjectFrameTimer(page) {
  return page.evaluateOnNewDocument(() => {
    const raf = window.requestAnimationFrame.bind(window);
    const pixel = new Uint8Array(4);
    window.__buslineRaf = raf;
    window.requestAnimationFrame = (cb) => raf((t) => {
      const costs = window.__buslineCosts;
      if (!costs) return cb(t);
      const start = performance.now();
      cb(t);
      const gl = (window.__buslineGl ??= document.getElementById('canvas').getContext('webgl2'));
      // From the window, whatever the game left bound for reading.
      const bound = gl.getParameter(gl.READ_FRAMEBUFFER_BINDING);
      gl.bindFramebuffer(gl.READ_FRAMEBUFFER, null);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      gl.bindFramebuffer(gl.READ_FRAMEBUFFER, bound);
      costs.push(performance.now() - start);
      return undefined;
    });
  });
}

// Null until the runtime is up (the export's wrapper exists before the wasm does).
const FrameInfo = (page) => page.evaluate(() => {
  const m = window.Module;
  return m && m.calledRun ? JSON.parse(m.UTF8ToString(m._busline_frame_info())) : null;
});

// One page load on a fresh browser: the first frame of level 1, then FRAMES frame
// periods while the autopilot drives it.
async function RunPage(baseUrl, extra) {
  const chrome = await LaunchChromium();
  try {
    const page = await chrome.browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    const log = [];
    page.on('console', (m) => log.push(m.text()));
    await InjectArguments(page, extra);
    await InjectFrameTimer(page);
    await page.goto(`${baseUrl}?autopilot=1&level=1&seed=1`, { waitUntil: 'load' });
    const first = await WaitFor(async () => {
      const info = await FrameInfo(page);
      if (errors.length) throw new Error(`page error: ${errors[0]}`);
      return info && info.firstLevelFrameMs >= 0 ? info : null;
    }, BOOT_MS, () => `the first frame of level 1; console tail:\n${log.slice(-10).join('\n')}`);
    const loading = await page.evaluate(() => {
      const entries = performance.getEntriesByType('resource').filter((e) => /busline\.(js|wasm|data)$/.test(e.name));
      return {
        downloadsDoneMs: Math.max(0, ...entries.map((e) => e.responseEnd)),
        buffer: `${document.getElementById('canvas').width}x${document.getElementById('canvas').height}`,
      };
    });
    // Driving: past the tap to start and the engine start.
    await WaitFor(async () => {
      const s = await page.evaluate(() => window.busline.status());
      return s && s.level === 1 && s.gameState === 'Gaming' && s.speedKmh > 5 ? s : null;
    }, BOOT_MS, () => 'the autopilot to drive level 1');
    await Sleep(1000);
    // First the frame periods the player sees, then as many frames timed to the end
    // of their GL work; each window stops early when level 1 ends.
    const before = await FrameInfo(page);
    const Window = (finish) => page.evaluate((frames, timed) => new Promise((resolve) => {
      const stamps = [];
      let left = 'level 1 still running';
      if (timed) window.__buslineCosts = [];
      const tick = (t) => {
        stamps.push(t);
        if (stamps.length % 30 === 0) {
          const s = window.busline.status();
          if (!s || s.level !== 1 || s.gameState !== 'Gaming') left = `the level ended (${JSON.stringify(s)})`;
        }
        if (stamps.length <= frames && left === 'level 1 still running') {
          window.__buslineRaf(tick);
          return;
        }
        const costs = window.__buslineCosts || [];
        window.__buslineCosts = null;
        resolve({ stamps, left, costs });
      };
      window.__buslineRaf(tick);
    }), finish ? FRAMES : Math.ceil(FRAMES / 2), finish);
    const gpuPid = GpuProcess(chrome.browser.process().pid);
    const cpuBefore = CpuMs(gpuPid);
    const seen = await Window(false);
    const cpuAfter = CpuMs(gpuPid);
    const after = await FrameInfo(page);
    const timed = await Window(true);
    const periods = seen.stamps.slice(1).map((t, i) => t - seen.stamps[i]);
    const frames = after.frames - before.frames;
    const costs = timed.costs;
    await page.close();
    const bare = await BarePass(chrome.browser);
    return {
      bare,
      firstFrameMs: first.firstLevelFrameMs,
      ...loading,
      periods, costs,
      // Frames timed to the end of their GL work, as the native bench times them.
      median: Median(costs), p99: Quantile(costs, 0.99), mean: Mean(costs),
      // What the player sees: periods of the animation frame (at most 60 Hz).
      periodMedian: Median(periods), periodMean: Mean(periods),
      mainThreadMs: frames > 0 ? (after.frameMsTotal - before.frameMsTotal) / frames : NaN,
      // The GPU process's CPU time per frame the page ran, its main thread and all.
      gpuMainMs: frames > 0 ? (cpuAfter.main - cpuBefore.main) / frames : NaN,
      gpuAllMs: frames > 0 ? (cpuAfter.all - cpuBefore.all) / frames : NaN,
      scale: after.renderScale,
      note: timed.left !== 'level 1 still running' ? timed.left : seen.left,
      renderer: log.find((l) => l.includes('Renderer gles3')) || '',
    };
  } finally {
    await chrome.close();
  }
}

// The native bench's bare pass in the browser: clear, then one lit, depth-tested quad
// over the whole 1280x720 canvas, each frame timed to the end of its GL work. What
// any frame costs on this rasteriser, for the "x bare" comparison.
async function BarePass(browser) {
  const page = await browser.newPage();
  try {
    await page.setContent('<canvas id="c" width="1280" height="720" style="position:fixed;left:0;top:0;width:1280px;height:720px"></canvas>');
    return await page.evaluate((frames) => new Promise((resolve) => {
      const gl = document.getElementById('c').getContext('webgl2', { antialias: false, alpha: false, depth: true, stencil: true });
      const shader = (type, text) => {
        const sh = gl.createShader(type);
        gl.shaderSource(sh, text);
        gl.compileShader(sh);
        return sh;
      };
      const prog = gl.createProgram();
      gl.attachShader(prog, shader(gl.VERTEX_SHADER, `#version 300 es
        in vec2 p; out vec3 n; void main() { n = normalize(vec3(p, 1.0)); gl_Position = vec4(p, 0.5, 1.0); }`));
      gl.attachShader(prog, shader(gl.FRAGMENT_SHADER, `#version 300 es
        precision highp float; in vec3 n; uniform vec3 u_sun; out vec4 o;
        void main() { o = vec4(vec3(0.55, 0.6, 0.5) * (0.3 + max(dot(normalize(n), u_sun), 0.0)), 1.0); }`));
      gl.linkProgram(prog);
      gl.bindVertexArray(gl.createVertexArray());
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
      gl.useProgram(prog);
      gl.uniform3f(gl.getUniformLocation(prog, 'u_sun'), 0.3, 0.5, 0.8);
      gl.enable(gl.DEPTH_TEST);
      const pixel = new Uint8Array(4);
      const costs = [];
      const frame = () => {
        const start = performance.now();
        gl.clearColor(0.2, 0.4, 0.8, 1);
        gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        costs.push(performance.now() - start);
        if (costs.length < frames + 30) requestAnimationFrame(frame);
        else resolve(costs.slice(30).sort((a, b) => a - b)[Math.floor(frames / 2)]);
      };
      requestAnimationFrame(frame);
    }), FRAMES);
  } finally {
    await page.close();
  }
}

// --- the run ---------------------------------------------------------------------
const f1 = (x) => (Number.isFinite(x) ? x.toFixed(1) : '—');
const f2 = (x) => (Number.isFinite(x) ? x.toFixed(2) : '—');
const MB = (b) => (b / 1e6).toFixed(2);

// The median of a figure over the rounds.
const Over = (runs, get) => Median(runs.map(get).filter(Number.isFinite));

async function Main() {
  const builds = [{ name: 'page', dir: wwwDir }];
  if (AGAINST) builds.push({ name: `page (${path.basename(AGAINST)})`, dir: path.resolve(AGAINST) });
  const sizes = DownloadSizes(wwwDir);
  NoteLoad('start');
  const servers = [];
  try {
    for (const b of builds) {
      b.server = await StartServer(b.dir);
      servers.push(b.server);
      // serve.py gzips every file once when it starts; wait for that, so the first
      // load is served as a server with precompressed files would serve it.
      await WaitFor(() => b.server.sizes(), 120_000, () => 'serve.py to size the build');
    }
    const configs = [
      { label: 'render scale 1', scale: '1', extra: ['--render-scale', '1'], runs: [] },
      { label: 'dynamic resolution', scale: 'auto', extra: [], runs: [] },
    ];
    // Rounds of native, then each page, per configuration: the machine's load moves
    // on the scale of minutes, so alternating keeps the sides comparable.
    for (let round = 1; round <= ROUNDS; ++round) {
      for (const c of configs) {
        const run = { pages: [] };
        NoteLoad(`round ${round}, native, ${c.label}`);
        run.native = PAGE_ONLY ? null : await RunNative(c.scale);
        for (const b of builds) {
          NoteLoad(`round ${round}, ${b.name}, ${c.label}`);
          run.pages.push(await RunPage(b.server.url, c.extra));
        }
        c.runs.push(run);
      }
    }
    NoteLoad('end');

    const out = [];
    const firstRun = configs[0].runs[0];
    out.push(`machine: ${execFileSync('nproc').toString().trim()} cores; native: ${firstRun.native ? firstRun.native.renderer : '(not run)'}`);
    out.push(`page: ${firstRun.pages[0].renderer.replace(/^.*Renderer gles3: /, '')}; drawing buffer ${firstRun.pages[0].buffer}`);
    out.push(`${ROUNDS} round(s); figures are medians over the rounds, each round's in brackets`);
    out.push('');
    const cols = builds.map((b) => `${b.name} median / p99 ms | ${b.name} fps seen | ${b.name} main thread ms | ${b.name} GPU process CPU ms (main thread / all) | ${b.name} / native`);
    out.push(`| level 1, 1280x720, autopilot | native median / p99 ms | ${cols.join(' | ')} | scale native / pages |`);
    out.push(`|---|---|${builds.map(() => '---|---|---|---|---|').join('')}---|`);
    for (const c of configs) {
      const native = (get) => Over(c.runs, (r) => (r.native ? get(r.native.level) : NaN));
      const nativeMedian = native((l) => l.median);
      const each = (get) => `[${c.runs.map((r) => f1(get(r))).join(', ')}]`;
      const cells = builds.map((b, i) => {
        const page = (get) => Over(c.runs, (r) => get(r.pages[i]));
        const median = page((p) => p.median);
        return `${f1(median)} ${each((r) => r.pages[i].median)} / ${f1(page((p) => p.p99))} | ${f1(page((p) => 1000 / p.periodMean))} | ${f1(page((p) => p.mainThreadMs))} | ${f1(page((p) => p.gpuMainMs))} / ${f1(page((p) => p.gpuAllMs))} | ${f2(median / nativeMedian)}x`;
      });
      const scales = `${f2(native((l) => l.scale))} / ${builds.map((b, i) => f2(Over(c.runs, (r) => r.pages[i].scale))).join(', ')}`;
      out.push(`| ${c.label} | ${f1(nativeMedian)} ${each((r) => r.native?.level.median)} / ${f1(native((l) => l.p99))} | ${cells.join(' | ')} | ${scales} |`);
    }
    out.push('');
    const allRuns = configs.flatMap((c) => c.runs);
    const nativeBare = Over(allRuns, (r) => r.native?.bare?.median);
    out.push(`bare pass (clear and one lit full-screen quad): native ${f1(nativeBare)} ms, ` +
      builds.map((b, i) => `${b.name} ${f1(Over(allRuns, (r) => r.pages[i].bare))} ms`).join(', ') +
      ` [${allRuns.map((r) => f1(r.pages[0].bare)).join(', ')}]`);
    for (const c of configs) {
      const nativeX = Over(c.runs, (r) => (r.native ? r.native.level.median / r.native.bare.median : NaN));
      out.push(`level 1 as a multiple of the bare pass, ${c.label}: native ${f1(nativeX)}x, ` +
        builds.map((b, i) => `${b.name} ${f1(Over(c.runs, (r) => r.pages[i].median / r.pages[i].bare))}x`).join(', '));
    }
    builds.forEach((b, i) => {
      const loads = configs.flatMap((c) => c.runs.map((r) => r.pages[i]));
      out.push(`${b.name}: first frame of level 1 ${(Over(loads, (p) => p.firstFrameMs) / 1000).toFixed(2)} s after navigation ` +
        `[${loads.map((p) => (p.firstFrameMs / 1000).toFixed(2)).join(', ')}], downloads done at ` +
        `${(Over(loads, (p) => p.downloadsDoneMs) / 1000).toFixed(2)} s; frames measured ${loads.map((p) => p.periods.length).join(', ')}` +
        `${loads.some((p) => p.note !== 'level 1 still running') ? ` (${loads.map((p) => p.note).find((n) => n !== 'level 1 still running')})` : ''}`);
    });
    out.push('');
    out.push('| file | bytes | gzipped |');
    out.push('|---|---|---|');
    for (const s of sizes) out.push(`| ${s.file} | ${s.bytes} | ${s.gzipped} |`);
    const total = sizes.reduce((a, s) => a + s.bytes, 0);
    const totalGz = sizes.reduce((a, s) => a + s.gzipped, 0);
    out.push(`| total | ${MB(total)} MB | ${MB(totalGz)} MB |`);
    out.push('');
    out.push(`load average (1, 5, 15 min): ${loads.map((l) => `${l.when}: ${l.load}`).join('; ')}`);
    console.log(out.join('\n'));
    if (JSON_OUT) writeFileSync(JSON_OUT, JSON.stringify({ configs, sizes, loads }, null, 1));
  } finally {
    for (const server of servers) await server.stop();
  }
}

Main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
