// The browser build as phone players meet it, in Debian's Chromium with touch-only device
// emulation (two phones and a tablet): installable (manifest, icons, service worker), a run
// played with the network cut and its best sent once the network is back (a real score board
// on the loopback, under the page's own origin as a deployment serves it), the name typed
// through the phone's keyboard with a composed Japanese string, the share sheet with and without
// files, the back gesture in a run, and a landscape phone. GRIMPAW_WEB_DIR is the build's web
// folder, GRIMPAW_DESKTOP the desktop program (the board re-simulates with it), GRIMPAW_WEB_SHOTS
// where the screenshots go.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch } from "./browser.mjs";

const webDir = process.env.GRIMPAW_WEB_DIR;
const desktop = process.env.GRIMPAW_DESKTOP;
const shots = process.env.GRIMPAW_WEB_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), "grimpaw-phone-shots-"));
fs.mkdirSync(shots, { recursive: true });
const here = path.dirname(new URL(import.meta.url).pathname);
const repo = path.resolve(here, "../..");

const devices = {
    phone: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
    smallPhone: { viewport: { width: 360, height: 740 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
    tablet: { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true },
};

// The static server (tools/web/serve.mjs), and in front of it one origin as a deployment has it:
// the game's folder, the board under /parse/ (once started), and config.json naming it.
let statics, front, base;
let board = null;            // { url, appId, restKey, state }
const boardPosts = [];       // the score board's record posts that went through the front
const uploads = [];          // the sizes of the pictures sent to the image host
async function startStatics() {
    statics = spawn(process.execPath, [path.join(repo, "tools/web/serve.mjs"), webDir, "0"], { stdio: ["ignore", "pipe", "inherit"] });
    return new Promise((resolve, reject) => {
        statics.stdout.once("data", (d) => resolve(new URL(String(d).trim())));
        statics.once("exit", () => reject(new Error("the static server stopped")));
    });
}
// The deployment example's content security policy, sent with the game's files: the game must
// play under it.
const csp = fs.readFileSync(path.join(repo, "server/service/nginx-web.conf.example"), "utf8").match(/set \$csp "([^"]+)"/)[1];
function forward(req, res, target, extra = {}) {
    const up = http.request(target, { method: req.method, headers: { ...req.headers, host: target.host } }, (r) => {
        res.writeHead(r.statusCode, { ...r.headers, ...extra });
        r.pipe(res);
    });
    up.on("error", () => { res.writeHead(502).end(); });
    req.pipe(up);
}

before(async () => {
    assert.ok(webDir && fs.existsSync(path.join(webDir, "service-worker.js")), "GRIMPAW_WEB_DIR holds no build");
    const s = await startStatics();
    front = http.createServer((req, res) => {
        if (req.url === "/config.json") {
            const c = { imageHostUrl: base + "imagehost", imageClientId: "phone-test", webIntentUrl: base + "post" };
            if (board) Object.assign(c, { scoreServerUrl: base + "parse", scoreAppId: board.appId, scoreRestKey: board.restKey });
            res.writeHead(200, { "Content-Type": "application/json", "Cache-Control": "no-cache" });
            res.end(JSON.stringify(c));
            return;
        }
        // The image host's upload (the desktop's share path): one picture, one link.
        if (req.url === "/imagehost/3/image.xml" && req.method === "POST") {
            let n = 0;
            req.on("data", (d) => { n += d.length; });
            req.on("end", () => {
                uploads.push(n);
                res.writeHead(200, { "Content-Type": "text/xml" });
                res.end("<data><link>https://img.example/card.jpg</link></data>");
            });
            return;
        }
        if (req.url.startsWith("/parse/")) {
            if (!board) { res.writeHead(503).end(); return; }
            const target = new URL(board.url.replace(/\/$/, "") + req.url.slice("/parse".length));
            if (req.method === "POST" && /\/classes\/HighScore\d/.test(req.url)) {
                const seen = { at: Date.now(), status: 0 };
                boardPosts.push(seen);
                res.on("finish", () => { seen.status = res.statusCode; });
            }
            forward(req, res, target);
            return;
        }
        forward(req, res, new URL(req.url, s), { "content-security-policy": csp });
    });
    await new Promise((r) => front.listen(0, "127.0.0.1", r));
    base = `http://127.0.0.1:${front.address().port}/`;
});
after(() => {
    if (front) front.close();
    if (statics) statics.kill();
    if (board) execFileSync(path.join(repo, "server/stop"), { env: { ...process.env, GRIMPAW_SCORE_STATE: board.state }, stdio: "ignore" });
});

async function open(browser, query = "", options = devices.phone) {
    const ctx = await browser.newContext(options);
    const page = await ctx.newPage();
    const log = [];
    page.on("console", (m) => log.push(m.text()));
    page.on("pageerror", (e) => log.push("pageerror: " + e.message));
    page.on("console", (m) => { if (/Content Security Policy/.test(m.text())) log.push("pageerror: " + m.text()); });
    await page.goto(base + (query ? "?" + query : ""));
    return { ctx, page, log };
}

async function waitForTitle(page) {
    await page.waitForFunction(() => window.grimpawStarted !== undefined, null, { timeout: 60000 });
    await page.waitForFunction(() => document.getElementById("status").style.display === "none", null, { timeout: 60000 });
    await page.waitForTimeout(2500);  // the boot scene hands over and the title's buttons come in
}

// Where a point of the game's 750 x 1334 canvas (origin at the centre, y up) is on the page.
async function pagePoint(page, x, y) {
    const r = await page.evaluate(() => {
        const b = document.getElementById("canvas").getBoundingClientRect();
        return { l: b.left, t: b.top, w: b.width, h: b.height };
    });
    const k = Math.min(r.w / 750, r.h / 1334);
    return { x: r.l + r.w / 2 + x * k, y: r.t + r.h / 2 - y * k };
}
async function tap(page, x, y) {
    const p = await pagePoint(page, x, y);
    await page.touchscreen.tap(p.x, p.y);
}
async function shot(page, name) {
    await page.screenshot({ path: path.join(shots, name + ".png") });
}
async function jsonLine(page, timeout = 600000) {
    await page.waitForFunction(() => window.grimpawOutput.some((l) => l.startsWith("{")), null, { timeout, polling: 500 });
    return JSON.parse((await page.evaluate(() => window.grimpawOutput)).find((l) => l.startsWith("{")));
}
// The service worker of this page, once it has cached its build, and the files it holds.
async function cachedFiles(page) {
    return page.evaluate(async () => {
        const reg = await navigator.serviceWorker.ready;
        for (let i = 0; i < 600 && !reg.active; i++) await new Promise((r) => setTimeout(r, 100));
        const names = (await caches.keys()).filter((k) => k.startsWith("grimpaw-") && k !== "grimpaw-config");
        if (names.length !== 1) return { names };
        const keys = await (await caches.open(names[0])).keys();
        return { names, files: keys.map((k) => new URL(k.url).pathname.slice(1)).sort() };
    });
}

// The title's buttons and the menu's name field, in canvas units (assets/scenes/game/*.json).
const buttons = { start: [0, -40], menu: [0, -465] };
const nameField = [0, 185];
const resume = [0, 230];  // the pause overlay's Resume (pause.json)

test("installable at two phone sizes and on a tablet: manifest, icons, service worker", async () => {
    const { browser, close } = await launch();
    try {
        for (const [name, device] of Object.entries(devices)) {
            const { ctx, page, log } = await open(browser, "", device);
            await waitForTitle(page);
            const manifest = await page.evaluate(async () => {
                const href = document.querySelector('link[rel="manifest"]').href;
                const m = await (await fetch(href)).json();
                // Each icon's own size, as the browser decodes it.
                for (const i of m.icons) {
                    const img = new Image();
                    img.src = new URL(i.src, href).href;
                    await img.decode();
                    i.decoded = `${img.naturalWidth}x${img.naturalHeight}`;
                }
                return m;
            });
            assert.equal(manifest.name, "Grimpaw");
            assert.equal(manifest.orientation, "portrait");
            assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
            assert.deepEqual(manifest.icons.map((i) => [i.sizes, i.decoded, i.purpose]),
                [["192x192", "192x192", "any"], ["512x512", "512x512", "any"], ["512x512", "512x512", "maskable"]]);
            const cached = await cachedFiles(page);
            assert.equal(cached.names.length, 1, JSON.stringify(cached));
            for (const f of ["index.html", "grimpaw.wasm", "grimpaw.data", "music.data", "fonts/JP.otf", "fonts/NotoSansCJK-Bold.ttc", "build-id.js", "icon-512.png"])
                assert.ok(cached.files.includes(f), `${f} is not cached: ${cached.files}`);
            // Chromium's own install check finds nothing missing.
            const cdp = await ctx.newCDPSession(page);
            // (A test's browser context is a private window: that one is the profile's, not the page's.)
            const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
            const errors = installabilityErrors.filter((e) => e.errorId !== "in-incognito");
            assert.deepEqual(errors, [], `${name}: ${JSON.stringify(errors)}`);
            await shot(page, `phone_${name}_title`);
            assert.ok(!log.some((l) => l.startsWith("pageerror")), log.join("\n"));
            await ctx.close();
        }
    } finally {
        await close();
    }
});

test("with the network cut the game starts and plays a whole run; its best goes to the board once the network is back", { timeout: 900000 }, async (t) => {
    // A real board (PostgreSQL and Parse Server on the loopback) behind the page's origin.
    const state = fs.mkdtempSync(path.join(os.tmpdir(), "grimpaw-phone-board-"));
    try {
        const lines = execFileSync(path.join(repo, "server/start"), ["--workers", "0"], {
            // (stderr to nowhere: the board's processes keep it open after the start returns.)
            encoding: "utf8", stdio: ["ignore", "pipe", "ignore"],
            env: { ...process.env, GRIMPAW_SCORE_STATE: state, GRIMPAW_SCORE_GAME: desktop, GRIMPAW_SCORE_ADMIT_AUTOPLAY: "1" },
        });
        const v = (k) => (lines.match(new RegExp(`${k}=([^;\\s]+)`)) || [])[1];
        board = { url: v("GRIMPAW_SCORE_URL"), appId: v("GRIMPAW_SCORE_APP_ID"), restKey: v("GRIMPAW_SCORE_REST_KEY"), state };
        assert.ok(board.url && board.appId, lines);
    } catch (e) {
        fs.rmSync(state, { recursive: true, force: true });
        if (process.env.CI) throw e;
        t.skip(`no score board here: ${e.message.split("\n")[0]}`);
        return;
    }
    const { browser, close } = await launch();
    try {
        // Installed while online (the worker caches the build, the page keeps config.json).
        const { ctx, page, log } = await open(browser, "", devices.phone);
        await waitForTitle(page);
        await cachedFiles(page);
        await ctx.setOffline(true);
        // Fresh starts with no network: a seeded run played whole by the autoplay player (drawn as
        // fast as it goes), whose best waits in the save's queue; then the game as a player opens it.
        await page.goto(base + "?seed=4&mode=0&autoplay&headless");
        const line = await jsonLine(page, 90000).catch((e) => { throw new Error(e.message + "\n" + log.slice(-30).join("\n")); });
        assert.ok(line.score > 0, JSON.stringify(line));
        await page.waitForFunction(() => window.grimpawEnded === true, null, { timeout: 60000 });
        await page.goto(base);
        await waitForTitle(page);
        await page.waitForTimeout(1500);
        await shot(page, "phone_offline_title");
        assert.equal(boardPosts.length, 0);
        assert.ok(await page.evaluate(() => !navigator.onLine));
        // The network is back: the queued best goes out without another start.
        await ctx.setOffline(false);
        for (let i = 0; i < 100 && !boardPosts.some((p) => p.status); i++) await page.waitForTimeout(200);
        assert.equal(boardPosts.length, 1, log.slice(-20).join("\n"));
        assert.ok(boardPosts[0].status >= 200 && boardPosts[0].status < 500, `the board answered ${boardPosts[0].status}`);
        await ctx.close();
    } finally {
        await close();
    }
});

test("the name is typed through the phone's keyboard: a text input over the field, Japanese composed, 10 characters", async () => {
    const { browser, close } = await launch();
    try {
        const { ctx, page, log } = await open(browser, "", devices.phone);
        await waitForTitle(page);
        await tap(page, buttons.menu[0], buttons.menu[1]);
        await page.waitForTimeout(1500);
        await tap(page, ...nameField);
        await page.waitForFunction(() => document.activeElement && document.activeElement.id === "grimpaw-text", null, { timeout: 5000 });
        const box = await page.locator("#grimpaw-text").boundingBox();
        const canvas = await page.locator("#canvas").boundingBox();
        assert.ok(box.y >= canvas.y && box.y + box.height <= canvas.y + canvas.height, "the input is not over the canvas");
        const cdp = await ctx.newCDPSession(page);
        // Clear what is there, then compose "ぐりむ" and commit it as "グリム", then type ASCII past the limit.
        for (let i = 0; i < 12; i++) await page.keyboard.press("Backspace");
        await cdp.send("Input.imeSetComposition", { text: "ぐりむ", selectionStart: 3, selectionEnd: 3 });
        await page.waitForTimeout(400);
        await shot(page, "phone_name_composing");
        await cdp.send("Input.insertText", { text: "グリム" });
        await page.waitForTimeout(200);
        await cdp.send("Input.insertText", { text: "paw-and-more" });
        await page.waitForTimeout(400);
        await shot(page, "phone_name_keyboard");
        const typed = await page.evaluate(() => Module.grimpawFieldText);
        await page.keyboard.press("Enter");
        await page.waitForTimeout(600);
        assert.notEqual(await page.evaluate(() => document.activeElement && document.activeElement.id), "grimpaw-text", "Enter left the keyboard up");
        // The field took 10 code points, the composed ones first. The page never scrolled.
        assert.equal(typed, "グリムpaw-and");
        assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0]);
        assert.ok(!log.some((l) => l.startsWith("pageerror")), log.join("\n"));
    } finally {
        await close();
    }
});

// Starts a run from the title. The story and tutorial of a first launch are seen first by a
// seeded autoplay run drawn as fast as it goes (it saves that they were seen), then the title
// comes back and its start button is tapped.
async function startRun(page) {
    await page.goto(base + "?seed=2&mode=0&autoplay&headless");
    await jsonLine(page, 300000);
    await page.waitForFunction(() => window.grimpawEnded === true, null, { timeout: 60000 });
    await page.goto(base);
    await waitForTitle(page);
    await tap(page, ...buttons.start);
    await page.waitForFunction(() => Module.grimpawPhoneState.runOn, null, { timeout: 20000 });
    await page.waitForTimeout(4000);  // the countdown
}

// The share sheet's stand-in: what it was handed, and how it answers (resolve or AbortError).
const shareStub = () => {
    window.shared = [];
    window.shareAnswer = "ok";
    Navigator.prototype.canShare = function (d) { return !!(d && d.files && d.files.length); };
    Navigator.prototype.share = async function (d) {
        window.shared.push({ text: d.text, files: d.files.map((f) => ({ name: f.name, type: f.type, size: f.size })) });
        if (window.shareAnswer === "cancel") throw new DOMException("Share canceled", "AbortError");
    };
};

test("a run on a phone: the back gesture pauses it and stays on the page; the share sheet gets the card, a cancel is no error, and without it the desktop's path", { timeout: 300000 }, async () => {
    const { browser, close } = await launch();
    try {
        const ctx = await browser.newContext(devices.phone);
        await ctx.addInitScript(shareStub);
        const page = await ctx.newPage();
        const log = [];
        page.on("console", (m) => log.push(m.text()));
        page.on("pageerror", (e) => log.push("pageerror: " + e.message));
        page.on("console", (m) => { if (/Content Security Policy/.test(m.text())) log.push("pageerror: " + m.text()); });
        const opened = [];
        await page.exposeFunction("grimpawTestOpened", (u) => opened.push(u));
        await page.addInitScript(() => { window.open = (u) => { window.grimpawTestOpened(String(u)); return null; }; });
        await startRun(page);
        const url = page.url();
        // Back: the pause overlay, nothing moves, and the page is still the game.
        await page.goBack();
        await page.waitForTimeout(1200);
        assert.equal(page.url(), url);
        const a = await page.screenshot();
        await page.waitForTimeout(1500);
        const b = await page.screenshot();
        assert.ok(a.equals(b), "the run went on after the back gesture");
        await shot(page, "phone_back_paused");
        // Resume, and let the clock run out.
        const still = async () => {
            const x = await page.screenshot();
            await page.waitForTimeout(2500);  // the clock's second changes at least once
            return x.equals(await page.screenshot());
        };
        await tap(page, ...resume);
        await page.waitForTimeout(1500);
        assert.ok(!(await still()), "Resume did not resume");
        // Back again after Resume pauses again: the run's clock (the top right box) stops. (The
        // panel's frame may still be easing in, so the whole screen is not compared.)
        await page.goBack();
        await page.waitForTimeout(1200);
        assert.equal(page.url(), url);
        const clock = await (async () => {
            const p = await pagePoint(page, 200, 640), q = await pagePoint(page, 340, 560);
            return { x: p.x, y: p.y, width: q.x - p.x, height: q.y - p.y };
        })();
        const c1 = await page.screenshot({ clip: clock });
        await page.waitForTimeout(2500);
        assert.ok(c1.equals(await page.screenshot({ clip: clock })), "the second back did not pause the run");
        await shot(page, "phone_back_paused_again");
        await tap(page, ...resume);
        await page.waitForTimeout(1500);
        await page.waitForFunction(() => !Module.grimpawPhoneState.runOn, null, { timeout: 120000, polling: 500 });
        await page.waitForTimeout(5000);
        await shot(page, "phone_results");
        // Share with files: the card's JPEG and the post's text, once.
        await tap(page, 240, -560);
        await page.waitForFunction(() => window.shared.length === 1, null, { timeout: 10000 });
        const first = await page.evaluate(() => window.shared[0]);
        assert.equal(first.files.length, 1);
        assert.equal(first.files[0].type, "image/jpeg");
        assert.ok(first.files[0].size > 10000, `a card of ${first.files[0].size} bytes`);
        assert.match(first.text, /\d/);
        assert.equal(uploads.length, 0, "the picture went to the image host as well");
        await page.waitForTimeout(4000);  // the card closes
        // The player cancels the sheet: a log line, no warning, no error.
        await page.evaluate(() => { window.shareAnswer = "cancel"; });
        await tap(page, 240, -560);
        await page.waitForFunction(() => window.shared.length === 2, null, { timeout: 10000 });
        await page.waitForTimeout(500);
        assert.ok(log.some((l) => l.includes("share cancelled")), log.slice(-10).join("\n"));
        assert.ok(!log.some((l) => l.includes("share failed")));
        await page.waitForTimeout(4000);
        // No share sheet that takes files: the upload and the post's address, as on the desktop.
        await page.evaluate(() => { delete Navigator.prototype.share; delete Navigator.prototype.canShare; });
        await tap(page, 240, -560);
        for (let i = 0; i < 50 && opened.length === 0; i++) await page.waitForTimeout(200);
        assert.equal(uploads.length, 1);
        assert.equal(opened.length, 1);
        assert.ok(opened[0].startsWith(base + "post/intent/tweet?text="), opened[0]);
        assert.ok(!log.some((l) => l.startsWith("pageerror")), log.join("\n"));
        await ctx.close();
    } finally {
        await close();
    }
});

test("a landscape phone: the portrait game fits the height, centred, and takes taps", async () => {
    const { browser, close } = await launch();
    try {
        const { ctx, page, log } = await open(browser, "", { ...devices.phone, viewport: { width: 844, height: 390 } });
        await waitForTitle(page);
        const c = await page.locator("#canvas").boundingBox();
        assert.deepEqual([c.x, c.y, c.width, c.height], [0, 0, 844, 390]);
        await shot(page, "phone_landscape_title");
        // The menu opens from a tap where its button is drawn.
        const before = await page.screenshot();
        await tap(page, buttons.menu[0], buttons.menu[1]);
        await page.waitForTimeout(1500);
        await shot(page, "phone_landscape_menu");
        assert.ok(!before.equals(await page.screenshot()));
        assert.ok(!log.some((l) => l.startsWith("pageerror")), log.join("\n"));
        await ctx.close();
    } finally {
        await close();
    }
});
