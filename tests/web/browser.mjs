// Debian's Chromium, headless, through playwright-core: the flags keep it on the loopback and
// off every service of its own, and each launch has a fresh profile.
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export function chromiumPath() {
    for (const name of ["chromium", "chromium-browser"]) {
        try {
            const p = execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
            if (p) return p;
        } catch { /* not this one */ }
    }
    throw new Error("no chromium on PATH (tools/web/setup installs Debian's)");
}

export async function launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "grimpaw-chromium-"));
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--autoplay-policy=no-user-gesture-required"];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: chromiumPath(), headless: true, args, ignoreDefaultArgs: ["--headless=new"],
        viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
    });
    const close = async () => {
        await context.close().catch(() => {});
        fs.rmSync(profile, { recursive: true, force: true });
    };
    return { context, close };
}
