// The page on a phone, around the game (loaded after shell.js, before the game starts):
// - the service worker (service-worker.js): installed once, it answers the game's files from one
//   build's cache; at the start a newer build waiting in the background takes over before the
//   game loads (the page loads again from it), so two builds' files never meet in one page;
// - the back gesture or button: a history entry of our own stands in front of the page, and
//   going back to it acts as Escape (the top panel closes, a run pauses) instead of leaving;
// - the screen kept on during a run (Wake Lock), a short vibration on a chain;
// - sharing the card through the system's share sheet where it takes files;
// - the name field typed through a real text input laid over it (the phone's keyboard, IME
//   composition), and the page held in place under the keyboard;
// - queued bests sent again when the network comes back;
// - the deployment's config.json (the score board's address), when the folder has one, given to
//   the game as its configuration file.
// The game calls Module.grimpaw* hooks below (platform/web/phone_web.cpp) and this page calls the
// game's exported grimpaw_web_* functions through Module.grimpawPhone, which the game installs.
(function () {
    "use strict";
    var M = window.Module;

    // ---- the service worker and the update at the start ----
    var worker = new Promise(function (resolve) {
        // Not for the tools' runs with nothing drawn, nor for the frame-time measurements.
        if (!("serviceWorker" in navigator) || !window.isSecureContext || /[?&](nosw|headless|frametimes)\b/.test(location.search)) {
            resolve();
            return;
        }
        // A first visit registers it once the whole font collection is in (after the title):
        // its install then fetches the build's files without slowing the first title, and
        // finds the collection in the browser's cache.
        if (!navigator.serviceWorker.controller) {
            resolve();
            M.grimpawFullFont.then(function () {
                return navigator.serviceWorker.register("service-worker.js");
            }).catch(function (e) { console.warn("grimpaw: no service worker:", e && e.message); });
            return;
        }
        var settled = false;
        var go = function () { if (!settled) { settled = true; resolve(); } };
        navigator.serviceWorker.register("service-worker.js").then(function (reg) {
            // A worker of a newer build waits: it takes over and the page loads again from it.
            if (reg.waiting && navigator.serviceWorker.controller) {
                navigator.serviceWorker.addEventListener("controllerchange", function () { location.reload(); });
                reg.waiting.postMessage("take-over");
                setTimeout(go, 5000);  // a worker that does not answer: the game starts on the old one
                return;
            }
            go();
        }, function (e) {
            console.warn("grimpaw: no service worker:", e && e.message);
            go();
        });
    });

    // The deployment's configuration, read into the game's file system before it starts.
    var config = fetch("config.json", { cache: "no-cache" }).then(function (r) {
        return r.ok ? r.text() : null;
    }, function () { return null; }).then(function (text) {
        if (!text) return;
        M.preRun = M.preRun || [];
        M.preRun.push(function () { M.FS.writeFile("/config.json", text); });
        M.arguments.push("--config", "/config.json");
    });
    window.grimpawReady = worker.then(function () { return config; });

    // No menu on a long press (here rather than in the page, which a content security policy
    // keeps free of inline handlers).
    M.canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });

    // Once the program has ended, nothing of the page calls into it.
    var ended = M.grimpawEnded;
    M.grimpawEnded = function () {
        M.grimpawPhone = null;
        if (ended) ended();
    };

    // ---- the game's hooks into the page ----
    var phone = {
        runOn: false,
        buzzes: 0,  // chains that buzzed (the settings' switch decides in the game)
    };
    M.grimpawPhoneState = phone;

    // A run starts or ends: the screen stays on while it lasts.
    var wakeLock = null;
    function holdScreen() {
        if (!phone.runOn || document.visibilityState !== "visible" || wakeLock || !navigator.wakeLock) return;
        navigator.wakeLock.request("screen").then(function (l) {
            wakeLock = l;
            l.addEventListener("release", function () { if (wakeLock === l) wakeLock = null; });
            if (!phone.runOn) releaseScreen();
        }, function () { /* refused (battery saver, no permission): the screen may dim */ });
    }
    function releaseScreen() {
        if (wakeLock) { var l = wakeLock; wakeLock = null; l.release().catch(function () {}); }
    }
    M.grimpawRun = function (on) {
        phone.runOn = !!on;
        if (on) holdScreen(); else releaseScreen();
    };
    // The lock ends when the page is hidden; it is asked for again when it shows.
    document.addEventListener("visibilitychange", holdScreen);

    // A chain of n Grimpaws: a short buzz, longer for longer chains.
    M.grimpawChain = function (n) {
        phone.buzzes++;
        if (!navigator.vibrate) return;
        try { navigator.vibrate(Math.min(80, 20 + 6 * n)); } catch (e) { /* not allowed yet */ }
    };

    // ---- sharing ----
    function cardFile(bytes) {
        return new File([bytes], "grimpaw.jpg", { type: "image/jpeg" });
    }
    M.grimpawCanShareFiles = function () {
        if (!navigator.share || !navigator.canShare) return false;
        try { return navigator.canShare({ files: [cardFile(new Uint8Array(1))] }); } catch (e) { return false; }
    };
    M.grimpawShareFiles = function (bytes, text) {
        var data = { files: [cardFile(bytes)], text: text };
        return navigator.share(data).then(function () {
            console.log("grimpaw: shared");
        }, function (e) {
            // The player closed the share sheet: nothing went wrong.
            if (e && e.name === "AbortError") console.log("grimpaw: share cancelled");
            else console.warn("grimpaw: share failed:", e && e.name, e && e.message);
        });
    };

    // ---- the back gesture ----
    var guarded = false;
    function guard() {
        if (guarded) return;
        guarded = true;
        history.pushState({ grimpaw: "back" }, "");
    }
    // Browsers keep an entry made without a tap out of the back button's way: it is made at the
    // first touch, and again at the first touch after each use.
    document.addEventListener("pointerdown", guard, true);
    window.addEventListener("popstate", function () {
        guarded = false;  // made again at the next touch, which the browser then honours
        if (M.grimpawPhone) M.grimpawPhone.back();
    });

    // ---- queued bests when the network is back ----
    window.addEventListener("online", function () {
        if (M.grimpawPhone) M.grimpawPhone.online();
    });

    // ---- the name field through the phone's keyboard ----
    var field = null, composing = false, shown = false;
    function makeField() {
        var f = document.createElement("input");
        f.type = "text";
        f.id = "grimpaw-text";
        f.setAttribute("autocomplete", "off");
        f.setAttribute("autocorrect", "off");
        f.setAttribute("autocapitalize", "off");
        f.setAttribute("spellcheck", "false");
        f.setAttribute("enterkeyhint", "done");
        f.setAttribute("aria-label", "Name");
        // Invisible: the game draws the text, the caret and the composition itself. 16 px keeps
        // phones from zooming in on it.
        f.style.cssText = "position:fixed;left:0;top:0;width:10px;height:10px;margin:0;padding:0;border:0;" +
            "outline:none;background:transparent;color:transparent;caret-color:transparent;font-size:16px;" +
            "opacity:0.01;z-index:2;display:none;touch-action:manipulation;";
        // Its touches are its own (the page stops every other touch), and its keys do not reach
        // the game's keyboard handlers (the game would type every letter twice).
        ["touchstart", "touchend", "touchmove"].forEach(function (t) {
            f.addEventListener(t, function (e) { e.stopPropagation(); });
        });
        f.addEventListener("keydown", function (e) {
            e.stopPropagation();
            if (e.isComposing || e.keyCode === 229) return;
            if (e.key === "Enter") { e.preventDefault(); if (M.grimpawPhone) M.grimpawPhone.enter(); }
            else if (e.key === "Escape") { e.preventDefault(); f.blur(); }
            else if (e.key === "Backspace" && !f.value) { e.preventDefault(); if (M.grimpawPhone) M.grimpawPhone.backspace(); }
        });
        f.addEventListener("keyup", function (e) { e.stopPropagation(); });
        f.addEventListener("keypress", function (e) { e.stopPropagation(); });
        f.addEventListener("beforeinput", function (e) {
            if (composing) return;
            if (e.inputType === "deleteContentBackward" && !f.value) {
                e.preventDefault();
                if (M.grimpawPhone) M.grimpawPhone.backspace();
            } else if (e.inputType === "insertLineBreak") {
                e.preventDefault();
                if (M.grimpawPhone) M.grimpawPhone.enter();
            }
        });
        f.addEventListener("compositionstart", function () { composing = true; });
        f.addEventListener("compositionupdate", function (e) {
            if (M.grimpawPhone) M.grimpawPhone.compose(e.data || "", (e.data || "").length);
        });
        f.addEventListener("compositionend", function (e) {
            composing = false;
            if (M.grimpawPhone) {
                M.grimpawPhone.compose("", 0);
                if (e.data) M.grimpawPhone.type(e.data);
            }
            f.value = "";
        });
        // Committed text (a key, a word from the suggestions, a paste) goes to the game's field,
        // which keeps its own limit; the input stays empty.
        f.addEventListener("input", function (e) {
            if (composing || e.isComposing) return;
            if (f.value && M.grimpawPhone) M.grimpawPhone.type(f.value);
            f.value = "";
        });
        // A tap elsewhere or the keyboard closed: the edit ends.
        f.addEventListener("blur", function () {
            if (shown && M.grimpawPhone) M.grimpawPhone.blur();
        });
        document.body.appendChild(f);
        return f;
    }
    // The game's focused field, each frame: on, and where its caret is in the canvas's pixels.
    M.grimpawTextField = function (on, x, y, w, h) {
        if (!field) field = makeField();
        var canvas = M.canvas;
        if (on && canvas && canvas.width) {
            var k = canvas.clientWidth / canvas.width;
            var r = canvas.getBoundingClientRect();
            var hh = Math.max(24, h * k);
            field.style.left = Math.round(r.left + x * k) + "px";
            field.style.top = Math.round(r.top + y * k + (h * k - hh) / 2) + "px";
            field.style.width = Math.max(40, Math.round(w * k)) + "px";
            field.style.height = Math.round(hh) + "px";
        }
        if (on === shown) return;
        shown = on;
        if (on) {
            field.value = "";
            field.style.display = "block";
            field.focus({ preventScroll: true });
        } else {
            composing = false;
            field.blur();
            field.style.display = "none";
        }
    };
    M.grimpawTextFieldFocused = function () { return !!field && document.activeElement === field; };
    // The page never moves under the keyboard: the game is fixed to the layout viewport, and a
    // browser that pans the visual viewport to the input is sent back.
    if (window.visualViewport) {
        var back = function () { if (window.scrollX || window.scrollY) window.scrollTo(0, 0); };
        window.visualViewport.addEventListener("resize", back);
        window.visualViewport.addEventListener("scroll", back);
    }
    window.addEventListener("scroll", function () { if (window.scrollX || window.scrollY) window.scrollTo(0, 0); });
})();
