// Runs in the program's scope before it starts: where the data is, the save folder on
// IndexedDB (read in before the game starts, written through after every commit), the build's
// identity.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
    ENV.GRIMPAW_ASSETS = "/assets";
    ENV.GRIMPAW_SOUND_DIR = "/assets/sound";
    ENV.GRIMPAW_FONT = "/fonts/NotoSansCJK-Bold.ttc";
    FS.mkdir("/save");
    FS.mount(IDBFS, {}, "/save");
    addRunDependency("grimpaw-save");
    FS.syncfs(true, function (err) {
        if (err) console.warn("grimpaw: the saved game could not be read from IndexedDB:", err);
        removeRunDependency("grimpaw-save");
    });
});
if (typeof GRIMPAW_BUILD_ID !== "undefined") Module.grimpawBuildId = GRIMPAW_BUILD_ID;
(function () {
    var busy = false, again = false;
    Module.grimpawSavesWritten = 0;
    Module.grimpawSyncSave = function () {
        if (busy) { again = true; return; }
        busy = true;
        FS.syncfs(false, function (err) {
            busy = false;
            if (err) console.warn("grimpaw: the save could not be written to IndexedDB:", err);
            else Module.grimpawSavesWritten++;
            if (again) { again = false; Module.grimpawSyncSave(); }
        });
    };
})();
