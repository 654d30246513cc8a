// The score board server as a player's copy of the game meets it (the application ID and REST
// key, nothing more) and as its operator does: every request the game does not make is refused
// with its reason and stores nothing, every record the game makes is stored and listed, the
// master key works from the loopback only, new records are limited per address, and two Parse
// Server processes over one database list each other's records.
// Run by tests/score_server_test.sh against the server of the test fixture; loopback only.
import http from 'node:http';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import assert from 'node:assert/strict';
import { test } from 'node:test';

const require = createRequire(import.meta.url);
const rules = require('../server/lib/rules.js');

const env = process.env;
const urls = env.GRIMPAW_SCORE_URLS.split(' ');
const base = urls[0];
const operator = Object.fromEntries(readFileSync(`${env.GRIMPAW_SCORE_STATE}/operator.env`, 'utf8')
    .trim().split('\n').map(l => [l.slice(0, l.indexOf('=')), l.slice(l.indexOf('=') + 1)]));
for (const u of urls) assert.match(u, /^http:\/\/127\.0\.0\.1:\d+\//, 'tests talk to the loopback only');

const client = { 'X-Parse-Application-Id': env.GRIMPAW_SCORE_APP_ID, 'X-Parse-REST-API-Key': env.GRIMPAW_SCORE_REST_KEY };
const master = { ...client, 'X-Parse-Master-Key': operator.GRIMPAW_SCORE_MASTER_KEY };
// Each class gets records from its own test: the game's own live test uses HighScore1 and 2.
const TABLE_CLASS = 'HighScore3';
const FLOOD_CLASS = 'HighScore4';
// The address the fixture's board takes as its reverse proxy's (GRIMPAW_SCORE_TRUST_PROXY).
const PROXY = env.GRIMPAW_SCORE_TRUST_PROXY;
assert.ok(PROXY, 'the fixture names a proxy');
// What a worker of the fixture's board is started with.
const workerEnv = () => ({ GRIMPAW_SCORE_MASTER_KEY: operator.GRIMPAW_SCORE_MASTER_KEY, GRIMPAW_SCORE_DATABASE_URI: operator.GRIMPAW_SCORE_DATABASE_URI });
const list = cls => `/classes/${cls}?order=-Score&limit=${rules.LIST_MAX_ROWS}`;

// One request; `from` is the loopback address it leaves from (127.0.0.1 unless given).
function send(method, path, { headers = client, body, raw, from = '127.0.0.1', url = base } = {}) {
    const target = new URL(url + path);
    const data = raw !== undefined ? raw : body !== undefined ? JSON.stringify(body) : undefined;
    return new Promise((resolve, reject) => {
        const req = http.request(target, {
            method, localAddress: from,
            headers: { ...headers, ...(data !== undefined ? { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(data) } : {}) },
        }, res => {
            const chunks = [];
            res.on('data', c => chunks.push(c));
            res.on('end', () => {
                const text = Buffer.concat(chunks).toString();
                let json = null;
                try { json = JSON.parse(text); } catch { /* not JSON: kept as text */ }
                resolve({ status: res.statusCode, json, text, headers: res.headers });
            });
        });
        req.on('error', reject);
        if (data !== undefined) req.write(data);
        req.end();
    });
}

// Real runs of the game the board judges replays with, recorded by the game itself under a
// name of their own (the save's name): three runs of the third mode (TABLE_CLASS) and one of
// the fourth (FLOOD_CLASS), played by its autoplay player (the fixture's board admits its runs:
// a test has no other player) on a save where the story is seen and, for the fourth, every
// ending collected.
const { execFileSync, spawn } = await import('node:child_process');
const { mkdtempSync, readdirSync, rmSync } = await import('node:fs');
const { DatabaseSync } = await import('node:sqlite');
function recordRuns(mode, seed, runs, name) {
    const dir = mkdtempSync('/tmp/grimpaw-score-runs.');
    try {
        const db = new DatabaseSync(`${dir}/save.db`);
        db.exec('CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);');
        for (const key of ['STORY', 'STILL1', 'STILL2', 'STILL3', 'STILL4', 'STARTSUB', 'SUB'])
            db.prepare('INSERT INTO kv (key, ival) VALUES (?, 1)').run(key);
        db.prepare('INSERT INTO kv (key, ival) VALUES (?, ?)').run('MODE', mode);
        db.prepare('INSERT INTO kv (key, sval) VALUES (?, ?)').run('NAME', name);
        db.close();
        const out = execFileSync(env.GRIMPAW_SCORE_GAME, ['--headless', '--autoplay', '--data-dir', dir, '--mode', String(mode),
            '--runs', String(runs), '--seed', String(seed), '--replays', `${dir}/replays`], { env: { ...env, HOME: dir } }).toString();
        const lines = out.trim().split('\n').map(l => JSON.parse(l));
        const files = readdirSync(`${dir}/replays`).sort();
        assert.equal(files.length, runs, 'a replay of every run');
        return lines.map((l, i) => ({ name, score: l.score, replay: readFileSync(`${dir}/replays/${files[i]}`).toString('base64') }));
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
}
assert.ok(env.GRIMPAW_SCORE_GAME, 'the fixture names the game the board judges with');
const tableRuns = recordRuns(2, 11, 3, 'Mio');
const [floodRun] = recordRuns(3, 5, 1, 'Flood');
assert.equal(new Set(tableRuns.map(r => r.score)).size, 3, 'three runs of three scores');
const [longRun] = recordRuns(0, 7, 1, 'Slow');

// The record's status once its check is done (or the deadline passed).
async function checked(cls, id, { url = base, seconds = 60 } = {}) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
        const r = await send('GET', `/records/${cls}/${id}`, { url });
        assert.equal(r.status, 200, r.text);
        if (r.json.status !== 'pending' || Date.now() > end) return r.json;
        await new Promise(res => setTimeout(res, 200));
    }
}

// A replay's bytes changed, with its checksum (FNV-1a over all before it) made to fit again.
function mend(bytes) {
    let h = 0xcbf29ce484222325n;
    for (let i = 0; i < bytes.length - 8; i++) h = BigInt.asUintN(64, (h ^ BigInt(bytes[i])) * 0x100000001b3n);
    bytes.writeBigUInt64LE(h, bytes.length - 8);
    return bytes.toString('base64');
}
const recorded = Buffer.from(tableRuns[0].replay, 'base64');
// Other sources: one letter of the sources' identity changed (after the magic, the format, the version).
const otherSources = Buffer.from(recorded);
const sourcesAt = 6 + otherSources[5] + 1;
otherSources[sourcesAt] = otherSources[sourcesAt] === 0x61 ? 0x62 : 0x61;
// A frame time changed: the first frame of the run one tick longer (its time comes right after
// the header: magic, format, version, sources, mode, language, seed, start time, carried time,
// start phase and frame time, panels, name, ticket, who played, score, play time, end digest,
// pauses, frames; as a change of whole ticks, zigzag, or as its float).
function changeFirstFrameTime(b) {
    let i = 4;
    const varint = () => { let v = 0, shift = 0, c; do { c = b[i++]; v += (c & 0x7f) * 2 ** shift; shift += 7; } while (c & 0x80); return v; };
    const str = () => { const n = varint(); i += n; };
    varint(); str(); str(); varint(); varint(); i += 8 + 8 + 4; varint(); i += 4;
    for (let n = varint(); n > 0; n--) str();
    str(); str(); i += 1;
    varint(); i += 4 + 8;
    for (let n = varint(); n > 0; n--) { varint(); i += 1; }
    varint();
    const kind = varint() & 3;
    if (kind === 3) return b.writeFloatLE(b.readFloatLE(i) * 2, i);
    assert.equal(kind, 1, 'the first frame carries a time of its own');
    const at = i, ticks = varint();
    const bytes = [];
    for (let v = ticks + 2; ; v = Math.floor(v / 128)) { bytes.push((v & 0x7f) | (v >= 128 ? 0x80 : 0)); if (v < 128) break; }
    assert.equal(bytes.length, i - at, 'the changed time takes as many bytes');
    Buffer.from(bytes).copy(b, at);
}
const otherFrames = Buffer.from(recorded);
changeFirstFrameTime(otherFrames);
const flipped = Buffer.from(recorded);
flipped[flipped.length - 20] ^= 0x01;

const rec = (Name, Score, Replay) => (Replay === undefined ? { Name, Score } : { Name, Score, Replay });
const run = (r, Name = r.name) => rec(Name, r.score, r.replay);
const classUrl = `/classes/${TABLE_CLASS}`;
const [emptyNamed] = recordRuns(2, 12, 1, '');
const mio = tableRuns[0];

// [what, method, path, options, expected status, words of the reason]
const refused = [
    ['a record without Score', 'POST', classUrl, { body: { Name: 'NoScore' } }, 400, 'Score is required'],
    ['a record without Name', 'POST', classUrl, { body: { Score: 7 } }, 400, 'Name is required'],
    ['a score of 1e308', 'POST', classUrl, { raw: '{"Name":"Huge","Score":1e308}' }, 400, 'Score must be from 0'],
    ['a score past the ceiling', 'POST', classUrl, { body: rec('Ceiling+1', rules.SCORE_CEILING + 1) }, 400, 'Score must be from 0'],
    ['a negative score', 'POST', classUrl, { body: rec('Minus', -5) }, 400, 'Score must be from 0'],
    ['a fractional score', 'POST', classUrl, { body: rec('Half', 1.5) }, 400, 'whole number'],
    ['an infinite score', 'POST', classUrl, { raw: '{"Name":"Inf","Score":1e999}' }, 400, 'whole number'],
    ['a score as text', 'POST', classUrl, { body: rec('Text', '12') }, 400, 'whole number'],
    ['an Increment', 'POST', classUrl, { body: { Name: 'Op', Score: { __op: 'Increment', amount: 1 } } }, 400, 'plain value'],
    ['a name of 11 characters', 'POST', classUrl, { body: rec('ねこねこねこねこねこね', 3) }, 400, 'Name must be 0 to 10'],
    ['a name with NUL', 'POST', classUrl, { body: rec('a\u0000b', 3) }, 400, 'control character'],
    ['a name with a C1 control', 'POST', classUrl, { body: rec('a\u0085', 3) }, 400, 'control character'],
    ['a name with a lone surrogate', 'POST', classUrl, { raw: '{"Name":"a\\ud800","Score":3}' }, 400, 'lone surrogate'],
    ['a name of bytes that are not UTF-8', 'POST', classUrl, { raw: Buffer.from('{"Name":"a\xff","Score":3}', 'latin1') }, 400, 'not UTF-8'],
    ['a name of white space', 'POST', classUrl, { body: rec(' \u3000', 3) }, 400, 'visible character'],
    ['a name of zero-width spaces and a mark', 'POST', classUrl, { body: rec('\u200b\u200b\u0301', 3) }, 400, 'visible character'],
    ['a name of 5,000,000 characters', 'POST', classUrl, { body: rec('x'.repeat(5000000), 3) }, 413, 'at most'],
    ['a name that is a number', 'POST', classUrl, { body: rec(12, 3) }, 400, 'Name must be a string'],
    ['a field of its own', 'POST', classUrl, { body: { Name: 'Extra', Score: 3, Cheat: 1 } }, 400, 'unknown field "Cheat"'],
    ['a record without a replay', 'POST', classUrl, { body: rec('Mio', mio.score) }, 400, 'Replay is required'],
    ['a replay that is not base64', 'POST', classUrl, { body: rec('Mio', mio.score, 'not a replay!') }, 400, 'Replay must be'],
    ['a replay past its cap', 'POST', classUrl, { body: rec('Mio', mio.score, 'A'.repeat(rules.REPLAY_MAX_CHARS + 4)) }, 400, 'Replay must be'],
    ['the score raised by one', 'POST', classUrl, { body: rec('Mio', mio.score + 1, mio.replay) }, 400, `records a score of ${mio.score}`],
    ['another run\'s score', 'POST', classUrl, { body: rec('Mio', tableRuns[1].score, mio.replay) }, 400, 'records a score of'],
    ['a run under another name', 'POST', classUrl, { body: run(mio, 'Mia') }, 400, 'the name the run was played under'],
    ['a run of another mode', 'POST', classUrl, { body: run(floodRun) }, 400, 'run of mode 4, not of this class'],
    ['random bytes', 'POST', classUrl, { body: rec('Random', 5, Buffer.from(Array.from({ length: 300 }, (_, i) => (i * 97 + 13) & 255)).toString('base64')) }, 400, 'not a Grimpaw replay'],
    ['a truncated replay', 'POST', classUrl, { body: rec('Mio', mio.score, recorded.subarray(0, recorded.length - 40).toString('base64')) }, 400, 'cannot be re-simulated'],
    ['a byte of the replay changed', 'POST', classUrl, { body: rec('Mio', mio.score, flipped.toString('base64')) }, 400, 'checksum'],
    ['a replay of other sources', 'POST', classUrl, { body: rec('Mio', mio.score, mend(otherSources)) }, 400, 'made from other sources'],
    ['an ACL', 'POST', classUrl, { body: { Name: 'Acl', Score: 3, ACL: { '*': { read: true } } } }, 400, 'ACL'],
    ['an object id of its own', 'POST', classUrl, { body: { Name: 'Id', Score: 3, objectId: 'abcdefghij' } }, 400, 'unknown field "objectId"'],
    ['a query sent as a create', 'POST', classUrl, { body: { _method: 'GET', where: { Name: { $regex: '.' } } } }, 400, 'plain value'],
    ['a body that is not JSON', 'POST', classUrl, { raw: 'Name=x&Score=1' }, 400, 'not JSON'],
    ['a list of records', 'POST', classUrl, { raw: '[{"Name":"A","Score":1}]' }, 400, 'JSON object'],
    ['a seed with a body', 'POST', `/seeds/${TABLE_CLASS}`, { body: { seed: '1' } }, 400, 'no body'],
    ['a seed of no class', 'POST', '/seeds/HighScore5', {}, 403, 'score lists only'],
    ['a seed read', 'GET', `/seeds/${TABLE_CLASS}`, {}, 403, 'with POST'],
    ['the status of no record', 'GET', `/records/${TABLE_CLASS}/nosuchrecord`, {}, 404, 'no such record'],
    ['a status written', 'POST', `/records/${TABLE_CLASS}/abcdefghij`, {}, 403, 'only read'],
    ['a sign-up', 'POST', '/users', { body: { username: 'u', password: 'p' } }, 403, 'score lists only'],
    ['a login', 'POST', '/login', { body: { username: 'u', password: 'p' } }, 403, 'score lists only'],
    ['an installation', 'POST', '/installations', { body: { deviceType: 'android', installationId: 'x' } }, 403, 'score lists only'],
    ['a batch of 50', 'POST', '/batch', { body: { requests: Array.from({ length: 50 }, (_, i) => ({ method: 'POST', path: `/parse${classUrl}`, body: rec(`B${i}`, 1) })) } }, 403, 'score lists only'],
    ['a new class', 'POST', '/classes/HighScore5', { body: rec('New', 1) }, 403, 'score lists only'],
    ['the users', 'GET', '/classes/_User', {}, 403, 'score lists only'],
    ['the schemas', 'GET', '/schemas', {}, 403, 'score lists only'],
    ['a cloud function', 'POST', '/functions/anything', { body: {} }, 403, 'score lists only'],
    ['a file', 'POST', '/files/a.txt', { raw: 'hello' }, 403, 'score lists only'],
    ['GraphQL', 'POST', '/graphql', { body: { query: '{ __schema { types { name } } }' } }, 403, 'score lists only'],
    ['an update', 'PUT', `${classUrl}/abcdefghij`, { body: { Score: 1 } }, 403, 'never fetched one by one, changed or removed'],
    ['a delete', 'DELETE', `${classUrl}/abcdefghij`, {}, 403, 'never fetched one by one, changed or removed'],
    ['one record by id', 'GET', `${classUrl}/abcdefghij`, {}, 403, 'never fetched one by one'],
    ['a limit of 1,000,000', 'GET', `${classUrl}?order=-Score&limit=1000000`, {}, 400, 'limit must be from 1 to 60'],
    ['a limit of 61', 'GET', `${classUrl}?order=-Score&limit=61`, {}, 400, 'limit must be from 1 to 60'],
    ['no limit', 'GET', `${classUrl}?order=-Score`, {}, 400, 'limit must be from 1 to 60'],
    ['a $regex query', 'GET', `${classUrl}?order=-Score&limit=60&where=${encodeURIComponent('{"Name":{"$regex":"^a"}}')}`, {}, 400, 'not "where"'],
    ['another order', 'GET', `${classUrl}?order=Score&limit=60`, {}, 400, 'ordered by -Score'],
    ['another list', 'GET', `${classUrl}?order=-Score&limit=60&list=pending`, {}, 400, 'online or offline'],
    ['a query plan', 'GET', `${classUrl}?order=-Score&limit=60&explain=true`, {}, 400, 'not "explain"'],
    ['a count', 'GET', `${classUrl}?order=-Score&limit=60&count=1`, {}, 400, 'not "count"'],
    ['a skip', 'GET', `${classUrl}?order=-Score&limit=60&skip=100000`, {}, 400, 'not "skip"'],
    ['a limit given twice', 'GET', `${classUrl}?order=-Score&limit=1&limit=60`, {}, 400, 'given twice'],
    ['a list with a where in its body', 'GET', list(TABLE_CLASS), { body: { where: { Name: { $regex: '.' } } } }, 400, 'no body'],
    ['a list with another application ID', 'GET', list(TABLE_CLASS), { headers: { ...client, 'X-Parse-Application-Id': 'other' } }, 403, 'unauthorized'],
    ['the master key from another address', 'GET', '/schemas/HighScore1', { headers: master, from: '127.0.0.5' }, 403, 'unauthorized'],
    ['the master key through the proxy', 'GET', '/schemas/HighScore1', { headers: { ...master, 'X-Forwarded-For': '127.0.0.1' }, from: PROXY }, 403, 'unauthorized'],
    ['a wrong master key', 'GET', '/schemas/HighScore1', { headers: { ...client, 'X-Parse-Master-Key': 'not-the-key' } }, 403, 'score lists only'],
];

// The replay with another player's name, ticket or autoplay mark (checksum mended): the same
// play. Its header: magic, format, version, sources, mode, language, seed, start time, carried
// time, start phase and frame time, panels, then name, ticket and who played it.
function withIdentity(replay, { name, ticket, autoplay }) {
    const b = Buffer.from(replay, 'base64');
    let i = 4;
    const varint = () => { let v = 0, shift = 0, c; do { c = b[i++]; v += (c & 0x7f) * 2 ** shift; shift += 7; } while (c & 0x80); return v; };
    const str = () => { const n = varint(); i += n; };
    varint(); str(); str(); varint(); varint(); i += 8 + 8 + 4; varint(); i += 4;
    for (let n = varint(); n > 0; n--) str();
    const at = i;
    const old = { name: (() => { const s0 = i; const n = varint(); const v = b.subarray(i, i + n).toString(); i += n; return [s0, v]; })() };
    const nameEnd = i;
    const t0 = i; const tn = varint(); const oldTicket = b.subarray(i, i + tn).toString(); i += tn;
    const oldAutoplay = b[i++] === 1;
    const field = text => { const bytes = Buffer.from(text); assert.ok(bytes.length < 128); return Buffer.concat([Buffer.from([bytes.length]), bytes]); };
    assert.ok(old.name[0] === at && t0 === nameEnd);
    const head = Buffer.concat([b.subarray(0, at), field(name ?? old.name[1]), field(ticket ?? oldTicket), Buffer.from([(autoplay ?? oldAutoplay) ? 1 : 0]), b.subarray(i)]);
    return mend(head);
}

// The run's replay with the unused low bits of its last base64 character set: other text, the
// same bytes.
function otherText(replay) {
    const pad = replay.endsWith('==') ? 2 : replay.endsWith('=') ? 1 : 0;
    if (!pad) return null;
    const at = replay.length - pad - 1;
    const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
    const v = alphabet.indexOf(replay[at]) | (pad === 2 ? 0x0f : 0x03);
    return replay.slice(0, at) + alphabet[v] + replay.slice(at + 1);
}

test('each request the game does not make is refused with its reason; each run is filed once, proven and listed', async () => {
    for (const [what, method, path, opts, status, reason] of refused) {
        const r = await send(method, path, opts);
        assert.equal(r.status, status, `${what}: ${r.text.slice(0, 200)}`);
        assert.ok(r.json && typeof r.json.error === 'string' && r.json.error.includes(reason), `${what}: the reason "${r.json?.error}" names "${reason}"`);
    }
    const allowed = [...tableRuns, emptyNamed].map(r => run(r));
    const ids = [];
    for (const r of allowed) {
        const res = await send('POST', classUrl, { body: r });
        assert.equal(res.status, 201, `${r.Name}: ${res.text}`);
        assert.equal(res.json.status, 'pending', res.text);
        ids.push(res.json.objectId);
    }
    // A run whose replay the game reads but does not re-simulate to what it records is filed,
    // then refused by its check, with the game's reason.
    const changed = await send('POST', classUrl, { body: rec('Mio', mio.score, mend(otherFrames)) });
    assert.equal(changed.status, 201, changed.text);
    for (const id of ids) assert.deepEqual(await checked(TABLE_CLASS, id), { status: 'proven', list: 'offline' });
    const fate = await checked(TABLE_CLASS, changed.json.objectId);
    assert.equal(fate.status, 'refused', JSON.stringify(fate));
    assert.match(fate.reason, /does not re-simulate to what it records: \S/, 'the game\'s reason, not an empty one');
    // The same run again, as it was (a game whose reply was lost) or encoded otherwise: the
    // board has it (Parse Server's duplicate, 137), whoever sends it.
    const again = [run(mio)];
    const other = tableRuns.map(r => otherText(r.replay)).find(Boolean);
    if (other) again.push(rec('Mio', tableRuns[tableRuns.findIndex(r => otherText(r.replay) === other)].score, other));
    for (const r of again) {
        const res = await send('POST', classUrl, { body: r });
        assert.equal(res.status, 400, res.text);
        assert.equal(res.json.code, 137, `a repeat is a duplicate: ${res.text}`);
    }
    assert.equal(again.length, 2, 'one of the runs has a base64 padding to vary');
    // Under another name, in a replay made to say so: the same play, refused all the same.
    const renamed = await send('POST', classUrl, { body: rec('Mia', mio.score, withIdentity(mio.replay, { name: 'Mia' })) });
    assert.equal(renamed.status, 400, renamed.text);
    assert.equal(renamed.json.code, 137, renamed.text);
    // Lists: proven runs only, highest first, in memory once proven; none on the main list, as
    // none was played on a seed the board issued.
    await new Promise(r => setTimeout(r, 300));
    const offline = await send('GET', `${list(TABLE_CLASS)}&list=offline`);
    assert.equal(offline.status, 200, offline.text);
    const rows = offline.json.results;
    assert.deepEqual(rows.map(o => rec(o.Name, o.Score)), [...allowed].sort((a, b) => b.Score - a.Score).map(r => rec(r.Name, r.Score)));
    assert.ok(rows.every(o => Object.keys(o).sort().join() === 'Name,Score,objectId'), 'a row is its id, name and score');
    assert.deepEqual((await send('GET', list(TABLE_CLASS))).json.results, []);
    assert.deepEqual((await send('GET', `${list(TABLE_CLASS)}`, { url: urls[1] })).json, { results: [] });
    assert.deepEqual((await send('GET', `${list(TABLE_CLASS)}&list=offline`, { url: urls[1] })).json.results, rows, 'every process lists alike');
    // A listed record's run, for watching: by its class and id, and nothing else.
    for (const o of rows) {
        const r = await send('GET', `/runs/${TABLE_CLASS}/${o.objectId}`);
        assert.equal(r.status, 200, r.text.slice(0, 200));
        assert.equal(r.json.Replay, allowed.find(a => a.Score === o.Score).Replay, `the run of ${o.Name}`);
    }
    const some = rows[0].objectId;
    for (const [what, method, path, status] of [['an unknown record', 'GET', `/runs/${TABLE_CLASS}/nosuchrecord`, 404],
        ['a refused record', 'GET', `/runs/${TABLE_CLASS}/${changed.json.objectId}`, 404],
        ['a run of another class', 'GET', `/runs/HighScore1/${some}`, 404], ['a run with a query', 'GET', `/runs/${TABLE_CLASS}/${some}?keys=Name`, 400],
        ['a run written', 'POST', `/runs/${TABLE_CLASS}/${some}`, 403], ['a run of no class', 'GET', `/runs/_User/${some}`, 403]]) {
        const r = await send(method, path);
        assert.equal(r.status, status, `${what}: ${r.text.slice(0, 200)}`);
        assert.equal(r.json.Replay, undefined, what);
    }    // Records are created through the board's route only, even with the master key.
    const direct = await send('POST', classUrl, { headers: master, body: run(tableRuns[2], 'Direct') });
    assert.ok(direct.status >= 400 && direct.json.error.includes('through the board'), direct.text);
    // The replay of a record that can no longer be listed is dropped after the retention (the
    // fixture's: none); a listed record keeps its own.
    const kept = async id => (await send('GET', `${classUrl}/${id}`, { headers: master })).json.Replay !== undefined;
    let dropped = false;
    for (let i = 0; i < 100 && !dropped; i++) { dropped = !(await kept(changed.json.objectId)); if (!dropped) await new Promise(r => setTimeout(r, 100)); }
    assert.ok(dropped, 'the refused record\'s replay is dropped');
    assert.ok(await kept(rows[0].objectId), 'a listed record keeps its replay');
});

test('a player filing one record goes ahead of a flood waiting for its looks', async () => {
    const { Looker } = require('../server/lib/replay_check.js');
    const looker = new Looker({ game: env.GRIMPAW_SCORE_GAME, replaySeconds: 10, lookQueueMax: 3 });
    looker.slots = 1;
    const done = [];
    // Each replay its own (looks are remembered by the replay): the flood's from an address on
    // its ninth attempt this minute, the player's on its first.
    const look = (i, rank) => looker.look(Buffer.concat([recorded, Buffer.from([i])]), rank).then(r => { done.push([i, r.busy ? 'busy' : 'looked']); });
    const flood = [1, 2, 3, 4, 5].map(i => look(i, 9));
    await new Promise(r => setImmediate(r));
    const player = look(0, 1);
    await Promise.all([...flood, player]);
    assert.deepEqual(done.filter(([, r]) => r === 'busy').map(([i]) => i), [5, 4], 'turned away at once: the newest of the flood, then the one the player displaced');
    const looked = done.filter(([, r]) => r === 'looked').map(([i]) => i);
    assert.deepEqual(looked, [1, 0, 2, 3], 'the player right after the look under way');
});

test('a seed comes with a ticket of its class that expires; a run holding a ticket is judged by it', async () => {
    const r = await send('POST', `/seeds/${TABLE_CLASS}`);
    assert.equal(r.status, 201, r.text);
    assert.match(r.json.seed, /^[0-9]{1,20}$/);
    assert.ok(BigInt(r.json.seed) < 2n ** 64n);
    assert.match(r.json.ticket, /^[A-Za-z0-9_-]{16,64}$/);
    const left = Date.parse(r.json.expiresAt) - Date.now();
    assert.ok(left > 0 && left <= Number(env.GRIMPAW_SCORE_TICKET_SECONDS) * 1000 + 5000, `expires in ${left} ms`);
    const other = await send('POST', `/seeds/${TABLE_CLASS}`, { raw: '{}' });
    assert.equal(other.status, 201, other.text);
    assert.notEqual(other.json.ticket, r.json.ticket);
    const elsewhere = await send('POST', '/seeds/HighScore1');
    // A run of the second table run, claiming tickets it was not played on.
    const claim = ticket => send('POST', classUrl, { body: rec('Mio', tableRuns[1].score, withIdentity(tableRuns[1].replay, { name: 'Mio', ticket })) });
    for (const [what, ticket, reason] of [['an unknown ticket', 'NoSuchTicketOfThisBoard', 'not one this board issued'],
        ['a ticket of another class', elsewhere.json.ticket, 'one of HighScore1'],
        ['a ticket of another seed', r.json.ticket, 'not played on its ticket\'s seed'],
        ['the same ticket again: a refusal used nothing', r.json.ticket, 'not played on its ticket\'s seed']]) {
        const res = await claim(ticket);
        assert.equal(res.status, 400, `${what}: ${res.text}`);
        assert.ok(res.json.error.includes(reason), `${what}: ${res.text}`);
    }
});

test('the master key works from the loopback', async () => {
    const r = await send('GET', '/schemas/HighScore1', { headers: master });
    assert.equal(r.status, 200, r.text);
    assert.deepEqual(r.json.classLevelPermissions.update, {}, 'nobody updates records');
});

test('every create attempt and seed is counted per address across processes, by the proxy\'s header only from the proxy', async () => {
    const limit = Number(env.GRIMPAW_SCORE_CREATES_PER_MINUTE);
    assert.ok(limit > 0, 'the fixture names its limit');
    // The board counts by the clock's minute: start well inside one, so the count of each
    // address below is not cut in two by a new minute.
    const into = Date.now() % 60000;
    if (into > 50000) await new Promise(resolve => setTimeout(resolve, 60000 - into + 200));
    // Attempts the board refuses outright count too, on whichever process they reach.
    const attempt = (from, i, headers = client) => send('POST', `/classes/${FLOOD_CLASS}`, { raw: 'x', from, headers, url: urls[i % 2] });
    const statuses = [];
    for (let i = 0; i < limit; i++) statuses.push((await attempt('127.0.0.3', i)).status);
    assert.deepEqual(statuses, Array(limit).fill(400), 'up to the limit each is looked at');
    const over = await send('POST', `/classes/${FLOOD_CLASS}`, { body: run(floodRun), from: '127.0.0.3' });
    assert.equal(over.status, 429, over.text);
    assert.ok(over.json.error.includes(`at most ${limit} new records a minute`), over.text);
    const other = await send('POST', `/classes/${FLOOD_CLASS}`, { body: run(floodRun), from: '127.0.0.4' });
    assert.equal(other.status, 201, `another address is not held back: ${other.text}`);
    assert.equal((await send('GET', list(FLOOD_CLASS), { from: '127.0.0.3' })).status, 200, 'lists are not limited');
    // A header naming other addresses, sent to a process's port from anywhere but the proxy,
    // changes nothing; from the proxy, it names the client.
    const spoofed = [];
    for (let i = 0; i <= limit; i++)
        spoofed.push((await attempt('127.0.0.6', i, { ...client, 'X-Forwarded-For': `10.0.${i >> 8}.${i & 255}` })).status);
    assert.equal(spoofed[limit], 429, 'counted by its socket');
    for (let i = 0; i < 3; i++)
        assert.equal((await attempt(PROXY, i, { ...client, 'X-Forwarded-For': `10.1.0.${i}` })).status, 400, 'through the proxy, each client its own');
    const seeds = [];
    for (let i = 0; i <= limit; i++) seeds.push((await send('POST', `/seeds/${FLOOD_CLASS}`, { from: '127.0.0.7', url: urls[i % 2] })).status);
    assert.deepEqual(seeds, [...Array(limit).fill(201), 429], 'seeds are limited alike');
});

test('browsers of the allowed origin only are answered, preflights too', async () => {
    const allowed = env.GRIMPAW_SCORE_ALLOWED_ORIGINS.split(',')[0];
    const preflight = origin => send('OPTIONS', `/classes/${TABLE_CLASS}`, { headers: { Origin: origin, 'Access-Control-Request-Method': 'POST',
        'Access-Control-Request-Headers': 'x-parse-application-id,x-parse-rest-api-key,content-type' } });
    const yes = await preflight(allowed);
    assert.equal(yes.status, 204, yes.text);
    assert.equal(yes.headers['access-control-allow-origin'], allowed);
    for (const h of ['x-parse-application-id', 'x-parse-rest-api-key', 'content-type'])
        assert.ok(yes.headers['access-control-allow-headers'].toLowerCase().includes(h), h);
    const no = await preflight('https://elsewhere.example');
    assert.equal(no.status, 403);
    assert.equal(no.headers['access-control-allow-origin'], undefined);
    for (const [origin, answer] of [[allowed, allowed], ['https://elsewhere.example', undefined], [undefined, undefined]]) {
        const r = await send('GET', list(TABLE_CLASS), { headers: { ...client, ...(origin ? { Origin: origin } : {}) } });
        assert.equal(r.status, 200);
        assert.equal(r.headers['access-control-allow-origin'], answer, `a list asked from ${origin}`);
    }
    const health = await send('GET', '/health', { headers: { Origin: 'https://elsewhere.example' } });
    assert.equal(health.headers['access-control-allow-origin'], undefined, 'nor what Parse Server answers');
});

test('a worker killed in the middle of a check loses nothing: another takes the record and proves it', async () => {
    const state = env.GRIMPAW_SCORE_STATE;
    const pidOf = () => Number(readFileSync(`${state}/worker1.pid`, 'utf8'));
    const childrenOf = pid => { try { return readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).map(Number); } catch { return []; } };
    const first = pidOf();
    const filed = await send('POST', `/classes/HighScore1`, { body: run(longRun) });
    assert.equal(filed.status, 201, filed.text);
    // Killed once its game runs the check (the worker and its game alike).
    let game = [];
    for (let i = 0; i < 200 && game.length === 0; i++) { game = childrenOf(first); if (!game.length) await new Promise(r => setTimeout(r, 25)); }
    assert.ok(game.length > 0, 'the worker started a check');
    process.kill(first, 'SIGKILL');
    for (const g of game) try { process.kill(g, 'SIGKILL'); } catch { /* gone already */ }
    assert.equal((await send('GET', `/records/HighScore1/${filed.json.objectId}`)).json.status, 'pending');
    // The fixture's next worker, stopped with the fixture.
    const next = spawn(new URL('../server/worker', import.meta.url).pathname, [], { env: { ...env, ...workerEnv() }, stdio: 'ignore', detached: true });
    next.unref();
    writeFileSync(`${state}/worker1.pid`, `${next.pid}\n`);
    const fate = await checked('HighScore1', filed.json.objectId, { seconds: 90 });
    assert.deepEqual(fate, { status: 'proven', list: 'offline' });
});

test('the board takes no run of the autoplay player unless told to, for measuring', async () => {
    // A board of its own, with no such setting (the fixture's takes them: its runs are the
    // autoplay player's).
    const state = mkdtempSync('/tmp/grimpaw-score-board-plain.');
    const start = new URL('../server/start', import.meta.url).pathname;
    const stop = new URL('../server/stop', import.meta.url).pathname;
    const plainEnv = { PATH: env.PATH, GRIMPAW_SCORE_STATE: state, GRIMPAW_SCORE_GAME: env.GRIMPAW_SCORE_GAME };
    try {
        const lines = execFileSync(start, ['--workers', '0'], { env: plainEnv }).toString();
        const url = /GRIMPAW_SCORE_URL=([^;]+);/.exec(lines)[1];
        const keys = { 'X-Parse-Application-Id': /GRIMPAW_SCORE_APP_ID=([^;\s]+)/.exec(lines)[1], 'X-Parse-REST-API-Key': /GRIMPAW_SCORE_REST_KEY=([^;\s]+)/.exec(lines)[1] };
        const r = await send('POST', `/classes/${FLOOD_CLASS}`, { body: run(floodRun), headers: keys, url });
        assert.equal(r.status, 400, r.text);
        assert.match(r.json.error, /autoplay player/);
        // Its database takes only its password, from nowhere but the loopback.
        const hba = readFileSync(`${state}/db/pg_hba.conf`, 'utf8').split('\n').filter(l => /^\s*(local|host)/.test(l));
        assert.ok(hba.length > 0 && hba.every(l => /scram-sha-256\s*$/.test(l)), hba.join('\n'));
    } finally {
        execFileSync(stop, [], { env: plainEnv });
    }
});

test('a backup is a pg_dump the records can be restored from, and only the newest are kept', async () => {
    const { execFileSync } = await import('node:child_process');
    const { mkdtempSync, readdirSync, statSync, rmSync } = await import('node:fs');
    const dir = mkdtempSync('/tmp/grimpaw-score-backup.');
    try {
        const run = () => execFileSync(new URL('../server/backup', import.meta.url).pathname, [], {
            env: { PATH: env.PATH, GRIMPAW_SCORE_DATABASE_URI: operator.GRIMPAW_SCORE_DATABASE_URI, GRIMPAW_SCORE_BACKUP_DIR: dir, GRIMPAW_SCORE_BACKUP_KEEP: '1' },
        });
        run();
        await new Promise(r => setTimeout(r, 1100));  // the next dump gets the next second's name
        run();
        const dumps = readdirSync(dir);
        assert.equal(dumps.length, 1, `the newest only: ${dumps}`);
        assert.equal(statSync(`${dir}/${dumps[0]}`).mode & 0o777, 0o600, 'readable by its owner only');
        const contents = execFileSync('pg_restore', ['--list', `${dir}/${dumps[0]}`]).toString();
        for (const cls of rules.CLASSES) assert.ok(contents.includes(`TABLE DATA public ${cls} `), `${cls} is in the backup`);
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
});
