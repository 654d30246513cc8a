// The page around the game: the command line from the address's query, the save's lock (Web
// Locks API: one tab saves, a second one plays without saving and the game says so), the
// program's output kept for the tests, links opened in a new tab, and the start of the program.
(function () {
    "use strict";
    var q = new URLSearchParams(location.search);
    // ?replay=URL re-simulates the replay at URL (of this page's origin only) as `grimpaw --replay`
    // does, on a scratch save of its own, and prints its line.
    var replay = q.has("replay") ? new URL(q.get("replay"), location.href) : null;
    if (replay && replay.origin !== location.origin) {
        console.warn("grimpaw: a replay is taken from this page's own origin only");
        replay = null;
    }
    var args = replay ? ["--replay", "/replay/run.replay"] : ["--data-dir", "/save"];
    if (q.has("seed")) args.push("--seed", q.get("seed"));
    if (q.has("mode")) args.push("--mode", q.get("mode"));
    if (q.has("runs")) args.push("--runs", q.get("runs"));
    if (q.has("autoplay")) args.push("--autoplay");
    if (q.has("headless")) args.push("--headless");
    if (q.has("replays")) args.push("--replays", "/replays");  // each run's replay, in the page's memory
    if (q.has("dumpsave")) args.push("--dump-save");
    var canvas = document.getElementById("canvas");
    var status = document.getElementById("status");
    var lines = [];
    window.grimpawOutput = lines;
    window.Module = {
        canvas: canvas,
        arguments: args,
        // ?holdresults: an autoplay run stops on its results (for screenshots of them).
        print: function (s) {
            lines.push(s);
            console.log(s);
            if (q.has("holdresults") && s.charAt(0) === "{" && Module.pauseMainLoop) Module.pauseMainLoop();
        },
        printErr: function (s) { console.warn(s); },
        // (Quiet once the title is up: the later downloads say nothing over the game.)
        setStatus: function (s) {
            if (Module.grimpawQuietStatus) s = "";
            status.textContent = s;
            status.style.display = s ? "" : "none";
        },
        grimpawEnded: function () { window.grimpawEnded = true; },
        grimpawFrameTimes: q.has("frametimes") ? [] : undefined,
        onRuntimeInitialized: function () { window.grimpawStarted = performance.now(); },
        preRun: replay ? [function () {
            Module.addRunDependency("grimpaw-replay");
            fetch(replay).then(function (r) {
                if (!r.ok) throw new Error("HTTP " + r.status);
                return r.arrayBuffer();
            }).then(function (b) {
                Module.FS.mkdir("/replay");
                Module.FS.writeFile("/replay/run.replay", new Uint8Array(b));
            }).catch(function (e) {
                console.warn("grimpaw: the replay could not be fetched: " + e.message);
            }).then(function () { Module.removeRunDependency("grimpaw-replay"); });
        }] : [],
    };
    // The page never scrolls, zooms or selects: every touch goes to the game.
    ["touchstart", "touchmove", "touchend", "gesturestart", "dblclick"].forEach(function (t) {
        document.addEventListener(t, function (e) { if (e.cancelable) e.preventDefault(); }, { passive: false });
    });
    // A hidden tab pauses the game as a minimised window does: SDL reports the page's
    // visibilitychange as the window hidden and shown.
    // Without WebGL the game draws with SDL's software renderer into a canvas of the page's own
    // pixels: the canvas is then sized in CSS pixels (the browser scales it to the screen).
    var gl = document.createElement("canvas").getContext("webgl");
    if (!gl) Object.defineProperty(window, "devicePixelRatio", { get: function () { return 1; } });
    // The whole collection comes after the title (tools/web/pre.js): this hears when.
    Module.grimpawFullFont = new Promise(function (resolve) { Module.grimpawFullFontDone = resolve; });
    // The small face (fonts/, tools/web/font_subsets.py) of the language the game starts in
    // unless its save names another: the browser's first language, which the program reads as
    // its LANG (platform/core/device.cpp). Fetched beside the program; tools/web/pre.js holds the
    // start until it is in, and fetches what else the program asks for.
    Module.grimpawFirstFont = (function () {
        var parts = String((navigator.languages && navigator.languages[0]) || navigator.language || "")
            .toLowerCase().split(/[-_.@]/);
        var name = "JP.otf";  // Japanese, English and every other language
        if (parts[0] === "ko") name = "KR.otf";
        else if (parts[0] === "zh") {
            name = "SC.otf";
            for (var i = 1; i < parts.length; i++) {
                if (parts[i] === "hans") { name = "SC.otf"; break; }
                if (parts[i] === "hant") { name = "TC.otf"; break; }
                if (parts[i] === "tw" || parts[i] === "hk" || parts[i] === "mo") name = "TC.otf";
            }
        }
        return { name: name, data: fetch("fonts/" + name).then(function (r) {
            if (!r.ok) throw new Error("fonts/" + name + ": " + r.status);
            return r.arrayBuffer();
        }).catch(function (e) {
            console.warn("grimpaw: no first font:", e && e.message);
            return null;
        }) };
    })();
    function load() {
        var s = document.createElement("script");
        s.src = "grimpaw.js";
        s.async = false;
        document.body.appendChild(s);
    }
    // phone.js: a newer build's service worker may take over (and the page load again) first.
    function start() { (window.grimpawReady || Promise.resolve()).then(load); }
    if (navigator.locks && navigator.locks.request) {
        navigator.locks.request("grimpaw-save", { ifAvailable: true }, function (lock) {
            Module.grimpawSaveLock = !!lock;
            start();
            // Held for as long as this page lives.
            return lock ? new Promise(function () {}) : undefined;
        });
    } else {
        Module.grimpawSaveLock = true;
        start();
    }
})();
