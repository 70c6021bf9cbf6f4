// Busline's part of the module script (linked in with emcc --pre-js, so it runs
// inside busline.js, where FS, IDBFS and the run-dependency calls are in scope).
// It keeps the profile folder /persist in IndexedDB: loaded before main, saved
// after every committed write (src/engine/platform/WebPlatform.cpp says how that
// keeps the store's durability promise).

Module['preRun'] = Module['preRun'] || [];
if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];

// The services' addresses for tests and bots, as the desktop's --remote-config and
// --analytics-url: ?remote-config=URL&analytics-url=URL (the page passes the other
// flags). Only an http(s) URL on this machine (loopback) or on the page's own origin
// is taken: a link must not point a player's game at someone else's server, whose
// configuration would stay in the profile.
(function () {
  if (typeof location === 'undefined' || typeof URLSearchParams === 'undefined') return;
  var params = new URLSearchParams(location.search);
  var flags = [['remote-config', '--remote-config'], ['analytics-url', '--analytics-url']];
  var loopback = ['127.0.0.1', 'localhost', '[::1]'];
  var args = (Module['arguments'] = Module['arguments'] || []);
  for (var i = 0; i < flags.length; ++i) {
    var value = params.get(flags[i][0]);
    if (value === null) continue;
    var url = null;
    try {
      url = new URL(value);
    } catch (e) {
      // not a URL: refused below
    }
    var ours = url && (url.protocol === 'http:' || url.protocol === 'https:') && value.length <= 2048 &&
      (url.origin === location.origin || loopback.indexOf(url.hostname) >= 0);
    if (ours) args.push(flags[i][1], value);
    else console.warn('Busline: ignoring URL parameter ' + flags[i][0] + '=' + value.slice(0, 80) +
      ' (an http(s) URL on this machine or this page\'s origin)');
  }
})();

// The page's language for the game's captions: the browser's preferred languages,
// most wanted first, as the desktop's LANGUAGE/LANG give them (--system-languages).
// The settings screen's choice and --language in Module.arguments still win.
(function () {
  if (typeof navigator === 'undefined') return;
  var list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language];
  var tags = [];
  for (var i = 0; i < list.length && tags.length < 8; ++i)
    if (typeof list[i] === 'string' && /^[A-Za-z0-9-]{1,35}$/.test(list[i])) tags.push(list[i]);
  var args = (Module['arguments'] = Module['arguments'] || []);
  if (tags.length && args.indexOf('--system-languages') < 0) args.push('--system-languages', tags.join(','));
})();

// Saving /persist: at most one FS.syncfs at a time, coalescing the commits that
// arrive meanwhile into one more. `stats` is for the page and the benchmarks.
Module['buslinePersist'] = (function () {
  var dirty = false;
  var running = false;
  var timer = null;
  var ready = false; // nothing is saved before the saved state was loaded
  var stats = { syncs: 0, failures: 0, totalMs: 0, maxMs: 0, syncCallMs: 0, lastError: null };

  function run() {
    timer = null;
    if (!ready || running || !dirty) return;
    dirty = false;
    running = true;
    var start = performance.now();
    FS.syncfs(false, function (e) {
      var ms = performance.now() - start;
      running = false;
      stats.syncs++;
      stats.totalMs += ms;
      stats.maxMs = Math.max(stats.maxMs, ms);
      if (e) {
        stats.failures++;
        stats.lastError = String(e);
        dirty = true; // try again with the next commit
        err('busline: saving the profile to IndexedDB failed: ' + e);
        return;
      }
      if (dirty) schedule();
    });
    // The part of syncfs that runs inside the call (listing /persist); the copy
    // itself runs in IndexedDB's callbacks between frames.
    stats.syncCallMs += performance.now() - start;
  }

  function schedule() {
    // After the current task: the commit that asked has finished by then.
    if (timer === null && !running) timer = setTimeout(run, 0);
  }

  function flushNow() {
    if (timer !== null) {
      clearTimeout(timer);
      timer = null;
    }
    run();
  }

  return {
    request: function () {
      dirty = true;
      schedule();
    },
    flushNow: flushNow,
    loaded: function () {
      ready = true;
      if (dirty) schedule();
    },
    pending: function () {
      return dirty || running;
    },
    stats: stats,
  };
})();

Module['preRun'].push(function () {
  var persist = Module['buslinePersist'];
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  addRunDependency('busline-profile');

  function load() {
    FS.syncfs(true, function (e) {
      if (e) err('busline: cannot read the saved profile from IndexedDB (' + e + '); playing on a fresh one');
      persist.loaded();
      removeRunDependency('busline-profile');
    });
  }

  // A tab being hidden or closed saves at once: it may never run another frame.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') persist.flushNow();
  });
  window.addEventListener('pagehide', function () {
    persist.flushNow();
  });

  // One tab at a time plays on the profile: index.html holds a lock for that
  // before it loads this script.
  load();
});
