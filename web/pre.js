// Runs inside piggyback.js before the game's main(). In a browser it puts the save folder on
// IndexedDB; under Node (headless runs) it does nothing.
//
// The data folder is $XDG_DATA_HOME/piggyback-payday, as natively; XDG_DATA_HOME is a folder on
// IDBFS, filled from IndexedDB before main() starts (a run dependency holds main back), so the
// game's synchronous load at start-up sees the last session's save. The game calls
// Module.ppPersist after each save; the page calls it again when it is hidden.
(function () {
  var inBrowser = typeof window === 'object' && typeof indexedDB !== 'undefined';
  var folder = '/persistent';
  var syncing = false;
  var again = false;
  Module.ppSyncs = 0;          // copies to IndexedDB that finished
  Module.ppStorageError = '';  // why the save cannot be kept, when it cannot

  function complain(text) {
    Module.ppStorageError = text;
    (Module.printErr || console.warn)(text);
  }

  Module.preRun = Module.preRun || [];
  if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
  Module.preRun.push(function () {
    if (!inBrowser) return;
    ENV.XDG_DATA_HOME = folder;
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    addRunDependency('pp-load-save');
    FS.syncfs(true, function (e) {
      if (e) {
        // Never write over what could not be read: this session plays unsaved.
        Module.ppStorageBroken = true;
        complain('save: the saved game in this browser\'s storage (IndexedDB, ' + folder +
                 ') could not be read (' + e + '); this session will not be saved');
      }
      removeRunDependency('pp-load-save');
    });
  });

  // True while a copy is under way or due (tests wait for it before a reload).
  Module.ppSyncBusy = function () { return syncing || again; };

  Module.ppPersist = function () {
    if (!inBrowser || Module.ppStorageBroken) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (e) {
      syncing = false;
      if (e) {
        complain('save: could not copy the save to this browser\'s storage (IndexedDB, ' + folder + '): ' + e);
      } else {
        Module.ppSyncs++;
      }
      if (again) { again = false; Module.ppPersist(); }
    });
  };

  if (inBrowser) {
    var hidden = function () {
      if (runtimeInitialized && Module._pp_page_hidden) Module._pp_page_hidden();
      Module.ppPersist();
    };
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') hidden();
    });
    window.addEventListener('pagehide', hidden);
  }
})();
