// Serves the browser build's folder on the loopback: node tools/web/serve.mjs DIR [PORT]
// (PORT 0 or none: a free one). Prints the address on its first line. The headers the game needs
// from any server: WebAssembly as application/wasm, compressed files as their precompressed
// .br or .gz twins when the browser takes them, and every file revalidated before it is used
// from a cache (the names stay the same from build to build; the program, its data and
// build-id.js must come from one build).
import http from "node:http";
import fs from "node:fs";
import path from "node:path";

const root = path.resolve(process.argv[2] || ".");
const port = Number(process.argv[3] || 0);
const types = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm", ".data": "application/octet-stream", ".json": "application/json",
    ".png": "image/png", ".svg": "image/svg+xml", ".ttf": "font/ttf", ".otf": "font/otf",
    ".ttc": "font/collection", ".ogg": "audio/ogg", ".replay": "application/octet-stream",
};

const server = http.createServer((req, res) => {
    let url;
    try { url = new URL(req.url, "http://127.0.0.1"); } catch { res.writeHead(400).end(); return; }
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith("/")) rel += "index.html";
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root + path.sep) || req.method !== "GET" && req.method !== "HEAD") {
        res.writeHead(404).end();
        return;
    }
    fs.stat(file, (err, st) => {
        if (err || !st.isFile()) { res.writeHead(404, { "Content-Type": "text/plain" }).end("not found"); return; }
        const headers = {
            "Content-Type": types[path.extname(file)] || "application/octet-stream",
            "Cache-Control": "no-cache",
            "Last-Modified": st.mtime.toUTCString(),
            "X-Content-Type-Options": "nosniff",
            "Vary": "Accept-Encoding",
        };
        const since = Date.parse(String(req.headers["if-modified-since"] || ""));
        if (since && Math.floor(st.mtimeMs / 1000) <= Math.floor(since / 1000)) {
            res.writeHead(304, headers).end();
            return;
        }
        let send = file, size = st.size;
        const accept = String(req.headers["accept-encoding"] || "");
        for (const [enc, ext] of [["br", ".br"], ["gzip", ".gz"]]) {
            if (!accept.includes(enc)) continue;
            try {
                const z = fs.statSync(file + ext);
                if (z.isFile()) { send = file + ext; size = z.size; headers["Content-Encoding"] = enc; break; }
            } catch { /* not compressed ahead */ }
        }
        headers["Content-Length"] = size;
        res.writeHead(200, headers);
        if (req.method === "HEAD") { res.end(); return; }
        fs.createReadStream(send).pipe(res);
    });
});
server.listen(port, "127.0.0.1", () => {
    console.log(`http://127.0.0.1:${server.address().port}/`);
});
