// Load on the score board server, measured on the loopback: records created per second and
// sorted 60-row lists per second with RECORDS_PER_CLASS records in every class, and the list's
// latency at the 50th and 99th percentile. Run by bench/server_bench, which starts the server
// (rate limit lifted) and loads the records straight into PostgreSQL. Bounded: each phase
// stops after PHASE_SECONDS or PHASE_MAX_REQUESTS requests, whichever comes first.
import http from 'node:http';
import os from 'node:os';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const rules = require('../server/lib/rules.js');

const PHASE_SECONDS = 10;
const PHASE_MAX_REQUESTS = 200000;
const CONNECTIONS = 16;  // requests in flight at once, each on its own kept-alive connection

const env = process.env;
const base = env.GRIMPAW_SCORE_URL;
if (!/^http:\/\/127\.0\.0\.1:\d+\//.test(base)) throw new Error('the server bench talks to the loopback only');
const headers = { 'X-Parse-Application-Id': env.GRIMPAW_SCORE_APP_ID, 'X-Parse-REST-API-Key': env.GRIMPAW_SCORE_REST_KEY };
const agent = new http.Agent({ keepAlive: true, maxSockets: CONNECTIONS });

function send(method, path, body) {
    const data = body === undefined ? undefined : JSON.stringify(body);
    return new Promise((resolve, reject) => {
        const req = http.request(new URL(base + path), {
            method, agent,
            headers: { ...headers, ...(data ? { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(data) } : {}) },
        }, res => {
            res.resume();
            res.on('end', () => resolve(res.statusCode));
        });
        req.on('error', reject);
        if (data) req.write(data);
        req.end();
    });
}

// Runs `one(i)` from CONNECTIONS workers until the phase ends; returns requests/s and latencies.
async function phase(expect, one) {
    const latencies = [];
    const end = performance.now() + PHASE_SECONDS * 1000;
    let n = 0;
    const t0 = performance.now();
    await Promise.all(Array.from({ length: CONNECTIONS }, async () => {
        while (performance.now() < end && n < PHASE_MAX_REQUESTS) {
            const i = n++;
            const s = performance.now();
            const status = await one(i);
            latencies.push(performance.now() - s);
            if (status !== expect) throw new Error(`request ${i}: HTTP ${status}, expected ${expect}`);
        }
    }));
    const seconds = (performance.now() - t0) / 1000;
    latencies.sort((a, b) => a - b);
    const pct = p => latencies[Math.min(latencies.length - 1, Math.floor(latencies.length * p))];
    return { perSecond: latencies.length / seconds, p50: pct(0.5), p99: pct(0.99) };
}

const cls = i => rules.CLASSES[i % rules.CLASSES.length];
const lists = await phase(200, i => send('GET', `/classes/${cls(i)}?order=${rules.LIST_ORDER}&limit=${rules.LIST_MAX_ROWS}`));
// New records of the first mode, each with the same real run: the first create re-simulates it.
const { readFileSync } = await import('node:fs');
const Replay = readFileSync(env.GRIMPAW_SCORE_BENCH_REPLAY).toString('base64');
const Score = Number(env.GRIMPAW_SCORE_BENCH_SCORE);
const c0 = performance.now();
const first = await send('POST', `/classes/${rules.CLASSES[0]}`, { Name: 'BenchRun', Score, Replay });
const checkMs = performance.now() - c0;
if (first !== 201) throw new Error(`the bench's run was refused: HTTP ${first}`);
const creates = await phase(201, i => send('POST', `/classes/${rules.CLASSES[0]}`, { Name: `Bench${i % 100000}`, Score, Replay }));
agent.destroy();

const cpu = os.cpus();
console.log(`server machine: ${cpu.length} x ${cpu[0].model.trim()}, ${Math.round(os.totalmem() / 2 ** 30)} GiB, Node.js ${process.version}`);
console.log(`server records per class: ${env.GRIMPAW_SCORE_BENCH_RECORDS}`);
console.log(`server connections: ${CONNECTIONS}`);
console.log(`server lists per second: ${lists.perSecond.toFixed(0)}`);
console.log(`server list p50 ms: ${lists.p50.toFixed(2)}`);
console.log(`server list p99 ms: ${lists.p99.toFixed(2)}`);
console.log(`server creates per second: ${creates.perSecond.toFixed(0)}`);
console.log(`server create p99 ms: ${creates.p99.toFixed(2)}`);
console.log(`server create with a new run ms: ${checkMs.toFixed(0)}`);
