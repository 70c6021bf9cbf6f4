// Busline's part of the module script (linked in with emcc --pre-js, so it runs
// inside busline.js, where FS, IDBFS and the run-dependency calls are in scope).
// It keeps the profile folder /persist in IndexedDB: loaded before main, saved
// after every committed write (src/engine/platform/WebPlatform.cpp says how that
// keeps the store's durability promise).

Module['preRun'] = Module['preRun'] || [];
if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];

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
