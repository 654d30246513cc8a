// The game's service worker: it keeps every file of one build in a cache named by that build, so
// the game installs, starts and plays without a network. tools/web/offline.sh puts the build's
// name (GRIMPAW_BUILD) and its files with their SHA-256 digests (GRIMPAW_FILES) in front of this.
//
// A new build: the browser finds this script changed and installs the new worker beside the old
// one. The new worker fetches every file of its build into a new cache, each checked against its
// digest (a server half way through a deployment fails the install, tried again at the next
// start), and waits. At the next start the page sees it waiting, lets it take over before the
// game loads, and loads again from it: a page is only ever answered from one build's cache.
// Requests for anything else (the score board, the image host) go to the network untouched.
"use strict";
const CACHE = "grimpaw-" + GRIMPAW_BUILD;
// The deployment's config.json (the score board's address) is no part of a build: it is taken
// from the network when there is one and kept apart for the times without.
const CONFIG_CACHE = "grimpaw-config";

function hex(buf) {
    return Array.from(new Uint8Array(buf), (b) => b.toString(16).padStart(2, "0")).join("");
}

// The name of a request in the cache: its path inside the worker's folder ("" is the page).
function fileOf(url) {
    const u = new URL(url);
    const scope = new URL(self.registration.scope);
    if (u.origin !== scope.origin || !u.pathname.startsWith(scope.pathname)) return null;
    const name = u.pathname.slice(scope.pathname.length) || "index.html";
    return Object.prototype.hasOwnProperty.call(GRIMPAW_FILES, name) ? name : null;
}

self.addEventListener("install", (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        await Promise.all(Object.keys(GRIMPAW_FILES).map(async (name) => {
            const reply = await fetch(name, { cache: "no-cache" });
            if (!reply.ok) throw new Error(`${name}: ${reply.status}`);
            const body = await reply.clone().arrayBuffer();
            const digest = hex(await crypto.subtle.digest("SHA-256", body));
            if (digest !== GRIMPAW_FILES[name]) throw new Error(`${name} is of another build`);
            await cache.put(name, reply);
        }));
        // The deployment's config.json as it stands now, for a start without a network.
        try {
            const config = await fetch("config.json", { cache: "no-cache" });
            if (config.ok) await (await caches.open(CONFIG_CACHE)).put("config.json", config);
        } catch (e) { /* none now: the first start with a network keeps it */ }
    })().catch(async (e) => {
        await caches.delete(CACHE);
        throw e;
    }));
});

self.addEventListener("activate", (event) => {
    event.waitUntil((async () => {
        for (const k of await caches.keys())
            if (k.startsWith("grimpaw-") && k !== CACHE && k !== CONFIG_CACHE) await caches.delete(k);
        // No claim of pages that loaded without a worker: they came from the network, perhaps
        // from another build; the next start is answered from this cache.
    })());
});

// The page at its start: "take-over" when this worker waits with a newer build.
self.addEventListener("message", (event) => {
    if (event.data === "take-over") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
    const req = event.request;
    if (req.method !== "GET") return;
    const scope = new URL(self.registration.scope);
    if (new URL(req.url).href.split("?")[0] === scope.href + "config.json") {
        event.respondWith((async () => {
            const cache = await caches.open(CONFIG_CACHE);
            try {
                const reply = await fetch(req, { cache: "no-cache" });
                if (reply.ok) await cache.put("config.json", reply.clone());
                else if (reply.status === 404) await cache.delete("config.json");
                return reply;
            } catch (e) {
                return (await cache.match("config.json")) || Response.error();
            }
        })());
        return;
    }
    const name = fileOf(req.url);
    if (!name) return;
    event.respondWith((async () => {
        const cache = await caches.open(CACHE);
        const hit = await cache.match(name);
        return hit || fetch(req);
    })());
});
