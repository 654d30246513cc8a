// Load on the score board, measured on the loopback (run by bench/server_bench, which starts the
// board, loads RECORDS_PER_CLASS proven records into each class and records distinct real runs):
//   lists     p50/p99 of a 60-row list at 1, 10 and 50 clients, then at 10 while checks run;
//   checks    proven bests a second (and per processor of the worker) on distinct real runs,
//             each filed from its own address as players do;
//   flood     crafted replays (3.6 million zero-time frames in a few bytes, each one different)
//             sent from 400 loopback addresses at once, one request in flight per address, while
//             honest players file real bests: their create latency p50/p99.
// Bounded: every phase stops after its seconds or its number of requests.
import http from 'node:http';
import os from 'node:os';
import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const rules = require('../server/lib/rules.js');

const LIST_SECONDS = 5;
const PHASE_MAX_REQUESTS = 200000;
const FLOOD_ADDRESSES = 400;
const FLOOD_SECONDS = 20;
const FLOOD_MAX_PER_ADDRESS = 400;
const HONEST = 16;

const env = process.env;
const urls = env.GRIMPAW_SCORE_URLS.split(' ');
for (const u of urls) if (!/^http:\/\/127\.0\.0\.1:\d+\//.test(u)) throw new Error('the server bench talks to the loopback only');
const headers = { 'X-Parse-Application-Id': env.GRIMPAW_SCORE_APP_ID, 'X-Parse-REST-API-Key': env.GRIMPAW_SCORE_REST_KEY };
const agent = new http.Agent({ keepAlive: true, maxSockets: 64 });

// One request from the loopback address `from`: { status, ms, json }.
function send(method, path, { body, from = '127.0.0.1', url = urls[0] } = {}) {
    const data = body === undefined ? undefined : JSON.stringify(body);
    const t0 = performance.now();
    return new Promise((resolve, reject) => {
        const req = http.request(new URL(url + path), {
            method, localAddress: from, agent: from === '127.0.0.1' ? agent : undefined,
            headers: { ...headers, ...(data ? { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(data) } : {}) },
        }, res => {
            const chunks = [];
            res.on('data', c => chunks.push(c));
            res.on('end', () => {
                let json = null;
                try { json = JSON.parse(Buffer.concat(chunks).toString()); } catch { /* not JSON */ }
                resolve({ status: res.statusCode, ms: performance.now() - t0, json });
            });
        });
        req.on('error', reject);
        if (data) req.write(data);
        req.end();
    });
}

const pct = (sorted, p) => sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))] : NaN;
const sleep = ms => new Promise(r => setTimeout(r, ms));

// Lists from `clients` clients until `until()` is true: { perSecond, p50, p99 }.
async function lists(clients, until) {
    const latencies = [];
    const t0 = performance.now();
    let n = 0;
    await Promise.all(Array.from({ length: clients }, async () => {
        while (!until() && n < PHASE_MAX_REQUESTS) {
            const i = n++;
            const r = await send('GET', `/classes/${rules.CLASSES[i % 4]}?order=${rules.LIST_ORDER}&limit=${rules.LIST_MAX_ROWS}`, { url: urls[i % urls.length] });
            if (r.status !== 200) throw new Error(`list ${i}: HTTP ${r.status}`);
            latencies.push(r.ms);
        }
    }));
    latencies.sort((a, b) => a - b);
    return { perSecond: latencies.length / ((performance.now() - t0) / 1000), p50: pct(latencies, 0.5), p99: pct(latencies, 0.99) };
}
const forSeconds = s => { const end = performance.now() + s * 1000; return () => performance.now() >= end; };

// The distinct real runs bench/server_bench recorded.
const runs = [];
for (const g of readdirSync(env.GRIMPAW_SCORE_BENCH_DIR).sort()) {
    const dir = `${env.GRIMPAW_SCORE_BENCH_DIR}/${g}`;
    const scores = readFileSync(`${dir}/runs.json`, 'utf8').trim().split('\n').map(l => JSON.parse(l).score);
    readdirSync(`${dir}/replays`).sort().forEach((f, i) => runs.push({ Name: 'No Name', Score: scores[i], Replay: readFileSync(`${dir}/replays/${f}`).toString('base64') }));
}
const honest = runs.splice(0, HONEST);
const runSeconds = [];
for (const g of readdirSync(env.GRIMPAW_SCORE_BENCH_DIR).sort())
    for (const l of readFileSync(`${env.GRIMPAW_SCORE_BENCH_DIR}/${g}/runs.json`, 'utf8').trim().split('\n')) runSeconds.push(JSON.parse(l).play_time);
const meanRunSeconds = runSeconds.slice(HONEST).reduce((a, b) => a + b, 0) / (runSeconds.length - HONEST);

// A crafted replay: a real one's header, then `frames` frames of no time and no events, written
// as one frame and one repeat (a few bytes), its checksum mended.
function crafted(replay, frames) {
    const b = Buffer.from(replay, 'base64');
    let i = 4;
    const varint = () => { let v = 0, shift = 0, c; do { c = b[i++]; v += (c & 0x7f) * 2 ** shift; shift += 7; } while (c & 0x80); return v; };
    const str = () => { const n = varint(); i += n; };
    varint(); str(); str(); varint(); varint(); i += 8 + 8 + 4; varint(); i += 4;
    for (let n = varint(); n > 0; n--) str();
    str(); str(); i += 1; varint(); i += 4 + 8;
    for (let n = varint(); n > 0; n--) { varint(); i += 1; }
    const out = [...b.subarray(0, i)];
    const put = v => { do { out.push((v % 128) | (v >= 128 ? 0x80 : 0)); v = Math.floor(v / 128); } while (v > 0); };
    put(frames);
    put(3);  // one frame, no events, its time as a float: 0
    out.push(0, 0, 0, 0);
    put((frames - 1) * 4);  // the rest repeat it
    const bytes = Buffer.concat([Buffer.from(out), Buffer.alloc(8)]);
    let h = 0xcbf29ce484222325n;
    for (let k = 0; k < bytes.length - 8; k++) h = BigInt.asUintN(64, (h ^ BigInt(bytes[k])) * 0x100000001b3n);
    bytes.writeBigUInt64LE(h, bytes.length - 8);
    return bytes.toString('base64');
}

const address = (net, i) => `127.0.${net + Math.floor(i / 250)}.${1 + (i % 250)}`;

// Lists at 1, 10 and 50 clients.
const listAt = {};
for (const clients of [1, 10, 50]) listAt[clients] = await lists(clients, forSeconds(LIST_SECONDS));

// Processor seconds the worker's games have used (children reaped, user and system), from
// /proc: the check's own cost, whatever else the machine runs.
const workerPid = Number(readFileSync(`${env.GRIMPAW_SCORE_STATE}/worker1.pid`, 'utf8'));
const ticks = 100;  // USER_HZ
const gameSeconds = () => {
    const f = readFileSync(`/proc/${workerPid}/stat`, 'utf8').split(') ')[1].split(' ');
    return (Number(f[13]) + Number(f[14])) / ticks;  // cutime, cstime
};
const gameSecondsBefore = gameSeconds();

// Checks: every run filed (8 at a time, each from an address of its own), timed until all are
// proven, lists at 10 clients meanwhile.
const checkStart = performance.now();
const filed = [];
let next = 0;
await Promise.all(Array.from({ length: 8 }, async () => {
    while (next < runs.length) {
        const i = next++;
        const r = await send('POST', `/classes/${rules.CLASSES[0]}`, { body: runs[i], from: address(30, i), url: urls[i % urls.length] });
        if (r.status !== 201) throw new Error(`run ${i}: HTTP ${r.status} ${JSON.stringify(r.json)}`);
        filed.push(r.json.objectId);
    }
}));
let allProven = false;
const during = lists(10, () => allProven);
const fate = new Map();
while (fate.size < filed.length) {
    for (const id of filed) {
        if (fate.has(id)) continue;
        const r = await send('GET', `/records/${rules.CLASSES[0]}/${id}`);
        if (r.json.status !== 'pending') fate.set(id, { status: r.json.status, at: performance.now() });
    }
    if (performance.now() - checkStart > 600000) throw new Error('the checks took over 10 minutes');
    await sleep(50);
}
allProven = true;
const listsDuringChecks = await during;
const proven = [...fate.values()].filter(f => f.status === 'proven');
if (proven.length !== filed.length) throw new Error(`${filed.length - proven.length} of the bench's runs were refused`);
const checkSeconds = (Math.max(...proven.map(f => f.at)) - checkStart) / 1000;
const cpuPerCheck = (gameSeconds() - gameSecondsBefore) / proven.length;

// The flood, with honest players filing real bests one a second meanwhile.
const statuses = {};
const floodEnd = performance.now() + FLOOD_SECONDS * 1000;
let sent = 0;
const flood = Promise.all(Array.from({ length: FLOOD_ADDRESSES }, async (_, a) => {
    for (let k = 0; k < FLOOD_MAX_PER_ADDRESS && performance.now() < floodEnd; k++) {
        const Replay = crafted(honest[0].Replay, 3600000 - a * FLOOD_MAX_PER_ADDRESS - k);
        const r = await send('POST', `/classes/${rules.CLASSES[0]}`, { body: { Name: 'No Name', Score: 0, Replay }, from: address(40, a), url: urls[(a + k) % urls.length] });
        statuses[r.status] = (statuses[r.status] || 0) + 1;
        sent++;
    }
}));
await sleep(2000);  // the flood under way
const honestMs = [];
for (let i = 0; i < honest.length && performance.now() < floodEnd; i++) {
    const r = await send('POST', `/classes/${rules.CLASSES[0]}`, { body: honest[i], from: address(60, i), url: urls[i % urls.length] });
    if (r.status !== 201) throw new Error(`honest create ${i} during the flood: HTTP ${r.status} ${JSON.stringify(r.json)}`);
    honestMs.push(r.ms);
    await sleep(1000);
}
await flood;
const floodSeconds = FLOOD_SECONDS;
honestMs.sort((a, b) => a - b);
agent.destroy();

const cpu = os.cpus();
const checks = Number(env.GRIMPAW_SCORE_WORKER_CHECKS) || (os.availableParallelism ? os.availableParallelism() : cpu.length);
console.log(`server machine: ${cpu.length} x ${cpu[0].model.trim()}, ${Math.round(os.totalmem() / 2 ** 30)} GiB, Node.js ${process.version}`);
console.log(`server records per class: ${env.GRIMPAW_SCORE_BENCH_RECORDS}`);
console.log(`server web processes: ${urls.length}`);
for (const [clients, r] of Object.entries(listAt))
    console.log(`server lists at ${clients} clients: ${r.perSecond.toFixed(0)}/s p50 ${r.p50.toFixed(2)} ms p99 ${r.p99.toFixed(2)} ms`);
console.log(`server lists at 10 clients during checks: ${listsDuringChecks.perSecond.toFixed(0)}/s p50 ${listsDuringChecks.p50.toFixed(2)} ms p99 ${listsDuringChecks.p99.toFixed(2)} ms`);
console.log(`server distinct runs proven: ${proven.length} in ${checkSeconds.toFixed(1)} s`);
console.log(`server proven bests per second: ${(proven.length / checkSeconds).toFixed(1)}`);
console.log(`server proven bests per second per check slot: ${(proven.length / checkSeconds / checks).toFixed(2)} (${checks} slots)`);
console.log(`server processor seconds per check: ${cpuPerCheck.toFixed(2)} (the game re-simulating a run of ${meanRunSeconds.toFixed(0)} s on average)`);
console.log(`server flood: ${sent} crafted creates from ${FLOOD_ADDRESSES} addresses in ${floodSeconds} s, answers ${JSON.stringify(statuses)}`);
console.log(`server honest create during the flood: ${honestMs.length} creates, p50 ${pct(honestMs, 0.5).toFixed(0)} ms p99 ${pct(honestMs, 0.99).toFixed(0)} ms`);
