// The browser build in Debian's Chromium (headless, through playwright-core), served from the
// loopback: GRIMPAW_WEB_DIR is the build's web folder, GRIMPAW_DESKTOP the desktop program whose
// seeded JSON lines the browser must print byte for byte, GRIMPAW_WEB_SHOTS where the
// screenshots go (default: a folder under the system's temporary folder).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch } from "./browser.mjs";

const webDir = process.env.GRIMPAW_WEB_DIR;
const desktop = process.env.GRIMPAW_DESKTOP;
const shots = process.env.GRIMPAW_WEB_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), "grimpaw-web-shots-"));
fs.mkdirSync(shots, { recursive: true });
const here = path.dirname(new URL(import.meta.url).pathname);
let server, base;

before(async () => {
    assert.ok(webDir && fs.existsSync(path.join(webDir, "grimpaw.wasm")), "GRIMPAW_WEB_DIR holds no build");
    server = spawn(process.execPath, [path.join(here, "../../tools/web/serve.mjs"), webDir, "0"], { stdio: ["ignore", "pipe", "inherit"] });
    base = await new Promise((resolve, reject) => {
        server.stdout.once("data", (d) => resolve(String(d).trim()));
        server.once("exit", () => reject(new Error("the server stopped")));
    });
    assert.match(base, /^http:\/\/127\.0\.0\.1:\d+\/$/);
});
after(() => server && server.kill());

// A phone: 390 x 844 points at 3 pixels a point, touch.
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

async function open(browser, query = "", options = {}) {
    const ctx = await browser.newContext(options);
    const page = await ctx.newPage();
    const log = [];
    page.on("console", (m) => log.push(m.text()));
    page.on("pageerror", (e) => log.push("pageerror: " + e.message));
    await page.goto(base + (query ? "?" + query : ""));
    return { ctx, page, log };
}

// Waits until the title takes taps: its start button is drawn (its red, beside the label, where
// the boot screen shows night blue), then a moment for the buttons to settle.
async function waitForTitle(page) {
    await page.waitForFunction(() => window.grimpawStarted !== undefined, null, { timeout: 60000 });
    const t0 = Date.now();
    while (!await startButtonDrawn(page)) {
        if (Date.now() - t0 > 60000) throw new Error("no title within a minute");
        await page.waitForTimeout(100);
    }
    await page.waitForTimeout(1500);
}

async function startButtonDrawn(page) {
    const p = await pagePoint(page, -185, -40);
    const clip = { x: p.x - 2, y: p.y - 2, width: 4, height: 4 };
    return page.evaluate(async (b64) => {
        const img = new Image();
        img.src = "data:image/png;base64," + b64;
        await img.decode();
        const c = new OffscreenCanvas(img.width, img.height);
        const g = c.getContext("2d");
        g.drawImage(img, 0, 0);
        const d = g.getImageData(0, 0, 1, 1).data;
        return d[0] > 150 && d[1] < 80 && d[2] < 80;
    }, (await page.screenshot({ clip })).toString("base64"));
}

// Where a point of the game's 750 x 1334 canvas (origin at the centre, y up) is on the page.
async function pagePoint(page, x, y) {
    const { w, h } = await page.evaluate(() => ({ w: innerWidth, h: innerHeight }));
    const k = Math.min(w / 750, h / 1334);
    return { x: w / 2 + x * k, y: h / 2 - y * k };
}

async function shot(page, name) {
    const file = path.join(shots, name + ".png");
    await page.screenshot({ path: file });
    return fs.readFileSync(file);
}

// The share of pixels that differ clearly between two screenshots of the same size (decoded by the
// page itself): the title's lanterns and sparkles move a little, a panel coming up moves much.
async function changed(page, a, b) {
    return page.evaluate(async ([a, b]) => {
        const load = async (b64) => {
            const img = new Image();
            img.src = "data:image/png;base64," + b64;
            await img.decode();
            const c = new OffscreenCanvas(img.width, img.height);
            const g = c.getContext("2d");
            g.drawImage(img, 0, 0);
            return g.getImageData(0, 0, img.width, img.height).data;
        };
        const [x, y] = [await load(a), await load(b)];
        let n = 0;
        for (let i = 0; i < x.length; i += 4)
            if (Math.abs(x[i] - y[i]) + Math.abs(x[i + 1] - y[i + 1]) + Math.abs(x[i + 2] - y[i + 2]) > 60) n++;
        return n / (x.length / 4);
    }, [a.toString("base64"), b.toString("base64")]);
}

// The title's buttons, in canvas units (assets/scenes/game/title.json).
const buttons = { start: [0, -40], mode: [0, -150], gallery: [0, -255], ranking: [0, -360], menu: [0, -465] };

test("the page boots to a title that takes taps, and taps in phone emulation press the buttons they aim at", async () => {
    const { browser, close } = await launch();
    try {
        const { page, log } = await open(browser, "", phone);
        await waitForTitle(page);
        const title = await shot(page, "boot_title");
        // A tap on the night sky beside the buttons presses nothing.
        let p = await pagePoint(page, 330, 250);
        await page.touchscreen.tap(p.x, p.y);
        await page.waitForTimeout(1200);
        const sky = await shot(page, "boot_sky_tapped");
        assert.ok(await changed(page, title, sky) < 0.05, "a tap beside the buttons changed the screen");
        // The menu button, tapped just inside its lower edge, opens the menu over the title.
        p = await pagePoint(page, buttons.menu[0] + 120, buttons.menu[1] - 30);
        await page.touchscreen.tap(p.x, p.y);
        await page.waitForTimeout(1500);
        const menu = await shot(page, "boot_menu");
        assert.ok(await changed(page, sky, menu) > 0.2, "the menu did not open");
        assert.ok(!log.some((l) => l.startsWith("pageerror")), log.join("\n"));
    } finally {
        await close();
    }
});

test("seeded autoplay runs in the browser print the desktop's JSON lines byte for byte", { timeout: 900000 }, async () => {
    assert.ok(desktop && fs.existsSync(desktop), "GRIMPAW_DESKTOP is not the desktop program");
    const cases = [];
    for (let seed = 1; seed <= 8; seed++) for (let mode = 0; mode <= 2; mode++) cases.push({ seed, mode });
    const { browser, close } = await launch();
    try {
        const want = (c) => execFileSync(desktop, ["--headless", "--autoplay", "--seed", String(c.seed), "--mode", String(c.mode)],
            { encoding: "utf8", env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" }, stdio: ["ignore", "pipe", "ignore"] }).trim();
        const inBrowser = async (c) => {
            const { ctx, page, log } = await open(browser, `seed=${c.seed}&mode=${c.mode}&autoplay&headless`);
            try {
                await page.waitForFunction(() => window.grimpawOutput.some((l) => l.startsWith("{")) || window.grimpawEnded,
                    null, { timeout: 300000, polling: 500 });
                return (await page.evaluate(() => window.grimpawOutput)).filter((l) => l.startsWith("{")).join("\n");
            } catch (e) {
                throw new Error(`seed ${c.seed} mode ${c.mode}: ${e.message}\n${log.slice(-20).join("\n")}`);
            } finally {
                await ctx.close();
            }
        };
        // A few pages at once, each with its own profile (so its own save and lock).
        const width = Math.max(1, Math.min(6, os.cpus().length >> 1));
        const failures = [];
        for (let i = 0; i < cases.length; i += width) {
            await Promise.all(cases.slice(i, i + width).map(async (c) => {
                const got = await inBrowser(c);
                const line = want(c);
                if (got !== line) failures.push(`seed ${c.seed} mode ${c.mode}\n  desktop ${line}\n  browser ${got}`);
            }));
        }
        assert.deepEqual(failures, []);
    } finally {
        await close();
    }
});

test("a reload keeps the save, and a second tab plays without saving and says so", async () => {
    const { browser, close } = await launch();
    try {
        const { ctx, page } = await open(browser, "", phone);
        await waitForTitle(page);
        const written = await page.evaluate(() => Module.grimpawSavesWritten);
        const p = await pagePoint(page, ...buttons.mode);
        await page.touchscreen.tap(p.x, p.y);  // the next mode, saved at once
        await page.waitForFunction((n) => Module.grimpawSavesWritten > n, written, { timeout: 10000 });
        await page.reload();
        await waitForTitle(page);
        // What the save holds now, as --dump-save prints it in another page.
        const dump = await ctx.newPage();
        await dump.goto(base + "?dumpsave");
        await dump.waitForFunction(() => window.grimpawOutput.some((l) => l.startsWith("{")), null, { timeout: 30000 });
        const saved = JSON.parse((await dump.evaluate(() => window.grimpawOutput)).find((l) => l.startsWith("{")));
        assert.equal(saved.MODE, 1, JSON.stringify(saved));
        await dump.close();

        // The first tab still holds the save; a second one is told.
        const second = await ctx.newPage();
        const log = [];
        second.on("console", (m) => log.push(m.text()));
        await second.goto(base);
        await waitForTitle(second);
        assert.ok(log.some((l) => l.includes("another copy of the game is already running")), log.join("\n"));
        assert.equal(await second.evaluate(() => Module.grimpawSaveLock), false);
        await shot(second, "second_tab");
    } finally {
        await close();
    }
});

test("screens at phone size in the five languages: title, run, results, ranking", { timeout: 1200000 }, async () => {
    const languages = [["ja-JP", "ja"], ["en-US", "en"], ["zh-TW", "zh_tw"], ["zh-CN", "zh_cn"], ["ko-KR", "ko"]];
    // A browser for each language: a page that is not the focused one of its browser has lost
    // the focus, and a run pauses then, as on the desktop.
    await Promise.all(languages.map(async ([locale, name]) => {
        const { browser, close } = await launch();
        try {
            // The title and the ranking on a phone as it is (3 pixels a point).
            const r = await open(browser, "", { ...phone, locale });
            await waitForTitle(r.page);
            await shot(r.page, `${name}_title`);
            const p = await pagePoint(r.page, ...buttons.ranking);
            await r.page.touchscreen.tap(p.x, p.y);
            await r.page.waitForTimeout(2500);
            await shot(r.page, `${name}_ranking`);
            await r.ctx.close();
            // A short seeded run (24 s of play) by the autoplay player, its frames stepped as fast as
            // they are drawn: at 1 pixel a point, so that five pages drawn in software keep up.
            const { ctx, page } = await open(browser, "seed=7&mode=2&autoplay&holdresults", { ...phone, deviceScaleFactor: 1, locale });
            await page.waitForFunction(() => window.grimpawStarted !== undefined, null, { timeout: 60000 });
            await page.waitForTimeout(30000);
            await shot(page, `${name}_run`);
            await page.waitForFunction(() => window.grimpawOutput.some((l) => l.startsWith("{")), null, { timeout: 1000000, polling: 500 });
            await page.waitForTimeout(500);
            await shot(page, `${name}_results`);
            await ctx.close();
        } finally {
            await close();
        }
    }));
    for (const [, name] of languages)
        for (const s of ["title", "run", "results", "ranking"])
            assert.ok(fs.statSync(path.join(shots, `${name}_${s}.png`)).size > 10000);
});

// The fonts come in two steps (tools/web/pre.js): the small face of the language before the
// title, the whole collection after it. `hold` answers the collection's request (it is given
// the route and whether the title's start button was drawn when it came).
async function openHoldingCollection(browser, options, hold) {
    const ctx = await browser.newContext(options);
    const page = await ctx.newPage();
    const fonts = [];
    page.on("request", (r) => { if (r.url().includes("/fonts/")) fonts.push(path.basename(new URL(r.url()).pathname)); });
    await page.route("**/fonts/NotoSansCJK-Bold.ttc", async (route) => hold(route, await startButtonDrawn(page)));
    await page.goto(base);
    return { ctx, page, fonts };
}

test("the title in each language draws with its small face, and the whole collection comes after it", async () => {
    const languages = [["ja-JP", "ja", "JP.otf"], ["en-US", "en", "JP.otf"], ["zh-TW", "zh_tw", "TC.otf"],
        ["zh-CN", "zh_cn", "SC.otf"], ["ko-KR", "ko", "KR.otf"]];
    const { browser, close } = await launch();
    try {
        for (const [locale, name, face] of languages) {
            let asked = null;
            const { ctx, page, fonts } = await openHoldingCollection(browser, { ...phone, locale }, (route, drawn) => {
                asked = { drawn, before: fonts.slice(0, fonts.indexOf("NotoSansCJK-Bold.ttc")) };
                return route.abort();  // never here: the title and its menu keep the small face
            });
            await waitForTitle(page);
            await page.waitForFunction(() => Module.grimpawTitleUpAt !== undefined, null, { timeout: 15000 });
            for (let i = 0; i < 50 && !asked; i++) await page.waitForTimeout(100);
            await shot(page, `${name}_title_small_face`);
            const state = await page.evaluate(() => ({ missing: Module.grimpawMissingGlyphs || [], fonts: Module.grimpawFonts }));
            assert.ok(asked, `${name}: the collection was not asked for after the title`);
            assert.ok(asked.drawn, `${name}: the collection was asked for before the title was drawn`);
            // Before it: the language's small face, and nothing else but small faces.
            assert.ok(asked.before.includes(face) && asked.before.every((f) => f.endsWith(".otf")),
                `${name}: ${asked.before.join(" ")}`);
            assert.deepEqual(state.missing, [], `${name}: glyphs missing from the small face`);
            assert.ok(!state.fonts.some((f) => f.endsWith(".ttc")), `${name}: ${state.fonts}`);
            await ctx.close();
        }
    } finally {
        await close();
    }
});

test("a name typed with characters outside the game's texts draws once the whole collection is in", async () => {
    const { browser, close } = await launch();
    try {
        let release;
        const held = new Promise((r) => { release = r; });
        const { page } = await openHoldingCollection(browser, { ...phone, locale: "ja-JP" }, async (route) => {
            await held;
            await route.continue();
        });
        await waitForTitle(page);
        let p = await pagePoint(page, ...buttons.menu);
        await page.touchscreen.tap(p.x, p.y);
        await page.waitForTimeout(1500);
        p = await pagePoint(page, 0, 185);  // the name field (menu.json)
        await page.touchscreen.tap(p.x, p.y);
        await page.waitForFunction(() => document.activeElement && document.activeElement.id === "grimpaw-text", null, { timeout: 5000 });
        for (let i = 0; i < 12; i++) await page.keyboard.press("Backspace");
        // A rare kanji, two Hangul syllables and a kanji outside the Basic Plane: none in the game's texts.
        const name = "龘뷁齉욟𠮷";
        await page.keyboard.insertText(name);
        await page.waitForFunction((n) => Module.grimpawFieldText === n, name, { timeout: 10000 });
        await page.keyboard.press("Enter");
        await page.waitForTimeout(800);
        await shot(page, "name_small_face");
        const before = (await page.evaluate(() => Module.grimpawMissingGlyphs || [])).join("");
        for (const c of name) assert.ok(before.includes(c), `${c} drew from the small face?`);

        await page.evaluate(() => { Module.grimpawMissingGlyphs = []; });
        release();
        await page.waitForFunction(() => Module.grimpawFonts.some((f) => f.endsWith(".ttc")), null, { timeout: 30000 });
        await page.waitForTimeout(1000);
        await shot(page, "name_whole_collection");
        const after = (await page.evaluate(() => Module.grimpawMissingGlyphs)).join("");
        assert.equal(after, "", "glyphs still missing with the whole collection");
    } finally {
        await close();
    }
});
