// Runs in the program's scope before it starts: where the data is, the fonts (the first small
// face before the start, the others when the program asks, the whole collection once the title
// is up), the save folder on IndexedDB (read in before the game starts, written through after
// every commit), the build's identity.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
    ENV.GRIMPAW_ASSETS = "/assets";
    ENV.GRIMPAW_SOUND_DIR = "/assets/sound";
    ENV.GRIMPAW_FONT = "/fonts/NotoSansCJK-Bold.ttc";
    ENV.GRIMPAW_SMALL_FONT_DIR = "/fonts";
    FS.mkdir("/fonts");
    var first = Module.grimpawFirstFont;
    if (first) {
        addRunDependency("grimpaw-first-font");
        first.data.then(function (data) {
            if (data) FS.writeFile("/fonts/" + first.name, new Uint8Array(data));
            removeRunDependency("grimpaw-first-font");
        });
    }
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
(function () {
    // A font file the program asks for (platform/web/fonts_web.cpp), written into the file
    // system; the program is told, and draws its labels again. Module.grimpawFonts: the files in.
    Module.grimpawFonts = [];
    var fetchFont = function (path) {
        return fetch(path.replace(/^\//, "")).then(function (r) {
            if (!r.ok) throw new Error(path + ": " + r.status);
            return r.arrayBuffer();
        }).then(function (data) {
            FS.writeFile(path, new Uint8Array(data));
            Module.grimpawFonts.push(path);
            _grimpaw_web_font_arrived();
        });
    };
    // Until the title is up another small face stands in (platform/sdl/render_fonts.cpp), so the
    // faces asked for before it wait for it.
    var waiting = [];
    Module.grimpawFetchFont = function (path) {
        if (waiting) { waiting.push(path); return; }
        fetchFont(path).catch(function (e) { console.warn("grimpaw: font not loaded:", e && e.message); });
    };
    // The whole collection, for what players type and the board's names: once the title is up
    // (the first screen with text has settled), or 10 s after the start.
    // (Module.grimpawFullFontDone, from the page, hears when it is in or has failed.)
    var full = Module.grimpawFullFontDone || function () {};
    var fetchFull = function () {
        if (!full) return;
        var done = full;
        full = null;
        fetchFont(ENV.GRIMPAW_FONT).catch(function (e) {
            console.warn("grimpaw: the whole font collection did not load:", e && e.message);
        }).then(done);
    };
    // The runs' music (music.js and its music.data, made by the build's file packager) comes
    // with it: a run plays it, the title does not.
    var music = function () {
        Module.grimpawQuietStatus = true;
        var s = document.createElement("script");
        s.src = "music.js";
        document.body.appendChild(s);
    };
    Module.grimpawTitleUp = function () {
        if (!full) return;
        Module.grimpawTitleUpAt = performance.now();
        music();
        fetchFull();
        var asked = waiting;
        waiting = null;
        asked.forEach(Module.grimpawFetchFont);
    };
    Module.preRun.push(function () {
        if (!/[?&]headless\b/.test(location.search)) setTimeout(Module.grimpawTitleUp, 10000);
    });
})();
