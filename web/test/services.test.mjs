// Remote configuration and the analytics upload in a real browser: the page reaches
// a configuration server and a collector of ours on another port of this machine (so
// through CORS, as a page reaches a real service) with the browser's fetch, and holds
// to the limits the desktop holds to: time-outs, size limits, retries.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHmac } from 'node:crypto';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { gunzipSync } from 'node:zlib';
import { LaunchBrowser, OpenGame, repoRoot, StartServer, WaitFor } from './lib/harness.mjs';

const BOOT_MS = 120_000;
const LEVEL_MS = 240_000;
// The account the game signs its uploads with: the shipped settings.
const account = JSON.parse(readFileSync(path.join(repoRoot, 'assets', 'settings', 'analytics.json'), 'utf8'));
const MiB = 1024 * 1024;

let server;
let chrome;

before(async () => {
  server = await StartServer();
  chrome = await LaunchBrowser();
});

after(async () => {
  await chrome?.close();
  await server?.stop();
});

// A configuration server and collector on a free port. `routes[method path]` answers
// a request (req, res, body); every request is recorded with its headers and body,
// and whether the client went away before the answer was complete.
function StartServices(routes) {
  const requests = [];
  const srv = http.createServer((req, res) => {
    // The page is on another origin: answer the browser's preflight, let it read
    // the answers and the throttling header.
    res.setHeader('Access-Control-Allow-Origin', req.headers.origin || '*');
    res.setHeader('Access-Control-Expose-Headers', 'Retry-After');
    if (req.method === 'OPTIONS') {
      res.writeHead(204, {
        'Access-Control-Allow-Methods': 'GET, POST',
        'Access-Control-Allow-Headers': 'authorization, content-encoding, content-type',
        'Access-Control-Max-Age': '600',
      });
      res.end();
      return;
    }
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const entry = {
        method: req.method, path: req.url, headers: req.headers, body: Buffer.concat(chunks),
        sent: 0, cutOff: false, at: Date.now(),
      };
      requests.push(entry);
      res.on('close', () => { entry.cutOff = !res.writableFinished; });
      const route = routes[`${req.method} ${req.url}`];
      if (!route) {
        res.writeHead(404).end();
        return;
      }
      route(req, res, entry);
    });
  });
  return new Promise((resolve) => {
    srv.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${srv.address().port}`,
        requests,
        find: (method, p) => requests.filter((r) => r.method === method && r.path === p),
        stop: () => new Promise((done) => {
          srv.closeAllConnections();
          srv.close(() => done());
        }),
      });
    });
  });
}

const Json = (value) => (req, res) => {
  res.writeHead(200, { 'Content-Type': 'application/json' });
  res.end(JSON.stringify(value));
};

// What the collector must find on every upload: the JSON gzipped, signed with the
// account's secret over the body as sent.
function AssertSignedGzip(request, what) {
  assert.equal(request.headers['content-encoding'], 'gzip', `${what}: Content-Encoding`);
  assert.match(request.headers['content-type'] || '', /^application\/json/, `${what}: Content-Type`);
  const mac = createHmac('sha256', account.secret_key).update(request.body).digest('base64');
  assert.equal(request.headers.authorization, mac, `${what}: Authorization is the HMAC of the body`);
  return JSON.parse(gunzipSync(request.body).toString('utf8'));
}

function ServiceQuery(services, extra = '') {
  const q = new URLSearchParams({
    'remote-config': `${services.url}/config`, 'analytics-url': `${services.url}/collect`,
  });
  return `?autopilot=1&level=1&seed=1${extra}&${q}`;
}

const Said = (game, re) => game.lines.find((l) => re.test(l));
const WaitForLine = (game, re, ms) => WaitFor(() => Said(game, re), ms,
  () => `a console line matching ${re}; tail:\n${game.lines.slice(-12).join('\n')}`);

test('remote configuration and the analytics upload go through the browser\'s fetch and take effect', { timeout: BOOT_MS + LEVEL_MS }, async () => {
  const gameKey = account.game_key;
  // An order naming a network the game does not know: the ad layer says so, quoting
  // it, once it uses the fetched value.
  const order = 'a1,zz';
  const services = await StartServices({
    'GET /config': Json({ ad_banner: JSON.stringify({ default: order }) }),
    [`POST /collect/v2/${gameKey}/init`]: Json({
      configs: { in_ruler: '1', in_startlv: '7', in_interval: '33', in_played: '4' },
    }),
    [`POST /collect/v2/${gameKey}/events`]: Json({}),
  });
  const game = await OpenGame(chrome.browser, server.url, ServiceQuery(services, '&attempts=1'));
  try {
    assert.equal((await game.nthResult(1, BOOT_MS + LEVEL_MS)).result, 'success');
    const events = await WaitFor(() => services.find('POST', `/collect/v2/${gameKey}/events`)[0], 30_000,
      () => `an events batch; requests: ${services.requests.map((r) => `${r.method} ${r.path}`).join(', ')}`);
    const pageOrigin = new URL(server.url).origin;

    // The configuration document, fetched by the page itself, activated and used.
    const [config] = services.find('GET', '/config');
    assert.ok(config, 'the page asked for its configuration');
    assert.equal(config.headers.origin, pageOrigin, 'the request comes from the page (a browser request)');
    assert.ok(Said(game, /remoteconfig: fetched 1 values/), 'the document was taken');
    assert.ok(Said(game, new RegExp(`ad config ad_banner: order "${order}": .*"zz" names no network`)),
      'the ad layer orders banners by the fetched value');

    // The session start, then the events, each gzipped and signed.
    const [init] = services.find('POST', `/collect/v2/${gameKey}/init`);
    assert.ok(init, 'the session start reached the collector');
    assert.ok(init.at <= events.at, 'the session start goes first');
    assert.equal(init.headers.origin, pageOrigin);
    const session = AssertSignedGzip(init, 'init');
    assert.match(session.user_id, /^[0-9a-f]{16}$/);
    assert.equal(session.platform, 'web', 'the page reports itself, not the desktop');
    const batch = AssertSignedGzip(events, 'events');
    assert.ok(Array.isArray(batch) && batch.length > 0, 'a batch is a list of events');
    for (const e of batch) {
      assert.equal(typeof e.category, 'string', `an event has a category: ${JSON.stringify(e)}`);
      assert.equal(e.platform, 'web', `an event names the page's platform: ${JSON.stringify(e)}`);
    }
    // The collector's values steer the interstitial rule when the level ends.
    assert.ok(Said(game, /GetInterstitialConfig:1,7,33,4$/), 'the collector\'s remote values took effect');
    assert.deepEqual(game.errors, [], 'page errors');
  } finally {
    await game.page.close();
    await services.stop();
  }
});

test('an oversized configuration and a silent collector are cut off, and the upload tries again', { timeout: BOOT_MS + 60_000 }, async () => {
  const gameKey = account.game_key;
  const total = 16 * MiB;
  const services = await StartServices({
    // A document far past the 1 MiB limit, in chunks without a length: the page can
    // only tell by counting what arrives.
    'GET /config': (req, res, entry) => {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      const chunk = Buffer.alloc(64 * 1024, 0x20);
      const timer = setInterval(() => {
        if (entry.sent >= total || res.destroyed) {
          clearInterval(timer);
          if (!res.destroyed) res.end();
          return;
        }
        res.write(chunk);
        entry.sent += chunk.length;
      }, 10);
      res.on('close', () => clearInterval(timer));
    },
    // The collector takes the session start and never answers.
    [`POST /collect/v2/${gameKey}/init`]: () => {},
  });
  const game = await OpenGame(chrome.browser, server.url, ServiceQuery(services));
  try {
    await WaitForLine(game, /remoteconfig: fetch failed: document is larger than 1 MiB/, BOOT_MS);
    const [config] = services.find('GET', '/config');
    await WaitFor(() => config.cutOff, 10_000, () => 'the page to drop the configuration download');
    assert.ok(config.sent < total, `the page stopped reading (${config.sent} of ${total} bytes sent)`);
    assert.ok(!Said(game, /remoteconfig: fetched/), 'nothing of the oversized document was taken');

    // The upload's time-out ends the silent request; after the back-off the session
    // start goes out again.
    await WaitForLine(game, /analytics: upload to http:\/\/127\.0\.0\.1:\d+ aborted: no answer in time/, 60_000);
    const inits = await WaitFor(() => {
      const all = services.find('POST', `/collect/v2/${gameKey}/init`);
      return all.length >= 2 ? all : null;
    }, 30_000, () => 'the session start to be sent again');
    assert.ok(inits[0].cutOff, 'the page closed the request it gave up on');
    AssertSignedGzip(inits[1], 'retried init');
    assert.deepEqual(game.errors, [], 'page errors');
  } finally {
    await game.page.close();
    await services.stop();
  }
});
