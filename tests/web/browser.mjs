// Debian's Chromium, headless, through playwright-core: the flags keep it on the loopback and
// off every service of its own, and each launch has a fresh profile.
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";

export function chromiumPath() {
    for (const name of ["chromium", "chromium-browser"]) {
        try {
            const p = execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
            if (p) return p;
        } catch { /* not this one */ }
    }
    throw new Error("no chromium on PATH (tools/web/setup installs Debian's)");
}

// playwright-core gives each launch a fresh --user-data-dir of its own (removed at close).
export async function launch() {
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--autoplay-policy=no-user-gesture-required"];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
    const close = async () => {
        await browser.close().catch(() => {});
    };
    return { browser, close };
}
