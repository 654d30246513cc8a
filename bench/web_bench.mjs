// The browser build's figures (bench/run --web), one "name: value" line each, beside the
// desktop's: bytes to the first title (asked for before it was up), navigation to a title that
// takes taps, frame times in a run, and headless simulation speed against the desktop program.
// GRIMPAW_WEB_DIR (default build-web/web) and GRIMPAW_DESKTOP (default build/grimpaw) name the
// builds.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { launch } from "../tests/web/browser.mjs";

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const webDir = path.resolve(process.env.GRIMPAW_WEB_DIR || path.join(root, "build-web/web"));
const desktop = path.resolve(process.env.GRIMPAW_DESKTOP || path.join(root, "build/grimpaw"));
const print = (k, v) => console.log(`${k}: ${v}`);
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };
const pct = (a, p) => { const s = [...a].sort((x, y) => x - y); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; };

const server = spawn(process.execPath, [path.join(root, "tools/web/serve.mjs"), webDir, "0"], { stdio: ["ignore", "pipe", "inherit"] });
const base = await new Promise((r) => server.stdout.once("data", (d) => r(String(d).trim())));
const { browser, close } = await launch();
try {
    // Everything the first title needs, as the server sends it (brotli where the browser takes it).
    const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
    const navs = [];
    let bytes = 0;
    for (let i = 0; i < 3; i++) {
        const ctx = await browser.newContext(phone);
        const page = await ctx.newPage();
        // (Each response with its request's start: what the page asked for after the title,
        // the runs' music and the whole font collection, is not the first title's.)
        const got = [];
        page.on("response", (r) => {
            got.push({ at: r.request().timing().startTime, len: Number(r.headers()["content-length"] || 0) });
        });
        const t0 = Date.now();
        await page.goto(base);
        // The title takes taps once its start button is drawn: poll it for the button's red.
        const { w, h } = await page.evaluate(() => ({ w: innerWidth, h: innerHeight }));
        const k = Math.min(w / 750, h / 1334);
        const clip = { x: w / 2 - 185 * k - 2, y: h / 2 + 40 * k - 2, width: 4, height: 4 };  // the button beside its label
        for (;;) {
            const red = await page.evaluate(async (b64) => {
                const img = new Image();
                img.src = "data:image/png;base64," + b64;
                await img.decode();
                const c = new OffscreenCanvas(img.width, img.height);
                const g = c.getContext("2d");
                g.drawImage(img, 0, 0);
                const d = g.getImageData(0, 0, 1, 1).data;
                return d[0] > 150 && d[1] < 80 && d[2] < 80;
            }, (await page.screenshot({ clip })).toString("base64"));
            if (red) break;
            if (Date.now() - t0 > 60000) throw new Error("no title within a minute");
        }
        const drawn = Date.now();
        navs.push(drawn - t0);
        const up = await page.evaluate(() => Module.grimpawTitleUpAt === undefined ? null : performance.timeOrigin + Module.grimpawTitleUpAt);
        const until = up === null ? drawn : Math.min(drawn, up);
        bytes = got.filter((r) => r.at < until).reduce((a, r) => a + r.len, 0);
        await ctx.close();
    }
    print("web_first_title_bytes", bytes);
    print("web_first_title_mb", (bytes / 1e6).toFixed(2));
    print("web_navigation_to_title_ms", median(navs));

    // Frame times of a real-time run: the autoplay player, unseeded (so real frame times), at
    // the phone's 3 pixels a point and at 1 (headless Chromium draws WebGL in software).
    for (const [suffix, dpr] of [["", 3], ["_dpr1", 1]]) {
        const ctx = await browser.newContext({ ...phone, deviceScaleFactor: dpr });
        const page = await ctx.newPage();
        await page.goto(base + "?autoplay&frametimes");
        await page.waitForTimeout(40000);
        const t = await page.evaluate(() => Module.grimpawFrameTimes.slice(30));
        print("web_frame_ms_median" + suffix, median(t).toFixed(2));
        print("web_frame_ms_p99" + suffix, pct(t, 0.99).toFixed(2));
        print("web_frames_measured" + suffix, t.length);
        await ctx.close();
    }

    // Headless simulation: the same seeded session in the browser and in the desktop program.
    {
        const ctx = await browser.newContext();
        const page = await ctx.newPage();
        await page.goto(base + "?seed=7&mode=0&autoplay&headless&frametimes");
        await page.waitForFunction(() => window.grimpawEnded, null, { timeout: 600000, polling: 500 });
        const t = await page.evaluate(() => Module.grimpawFrameTimes);
        const simulated = t.length / 60;
        const browserSpeed = simulated / (t.reduce((a, b) => a + b, 0) / 1000);
        let best = Infinity;
        for (let i = 0; i < 3; i++) {
            const t0 = process.hrtime.bigint();
            execFileSync(desktop, ["--headless", "--autoplay", "--seed", "7", "--mode", "0"],
                { env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" }, stdio: "ignore" });
            best = Math.min(best, Number(process.hrtime.bigint() - t0) / 1e9);
        }
        const nativeSpeed = simulated / best;
        print("web_headless_sim_seconds", simulated.toFixed(1));
        print("web_headless_speed", browserSpeed.toFixed(0));
        print("native_headless_speed", nativeSpeed.toFixed(0));
        print("web_vs_native_speed", (browserSpeed / nativeSpeed).toFixed(2));
        await ctx.close();
    }
} finally {
    await close();
    server.kill();
}
