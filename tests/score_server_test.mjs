// The score board server as a player's copy of the game meets it (the application ID and REST
// key, nothing more) and as its operator does: every request the game does not make is refused
// with its reason and stores nothing, every record the game makes is stored and listed, the
// master key works from the loopback only, new records are limited per address, and two Parse
// Server processes over one database list each other's records.
// Run by tests/score_server_test.sh against the server of the test fixture; loopback only.
import http from 'node:http';
import { readFileSync } from 'node:fs';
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
                resolve({ status: res.statusCode, json, text });
            });
        });
        req.on('error', reject);
        if (data !== undefined) req.write(data);
        req.end();
    });
}

// Real runs of the game the board re-simulates replays with, recorded by the game itself:
// three runs of the third mode (TABLE_CLASS) and one of the fourth (FLOOD_CLASS), played by its
// autoplay player on a save where the story is seen and, for the fourth, every ending collected.
const { execFileSync } = await import('node:child_process');
const { mkdtempSync, readdirSync, rmSync } = await import('node:fs');
const { DatabaseSync } = await import('node:sqlite');
function recordRuns(mode, seed, runs) {
    const dir = mkdtempSync('/tmp/grimpaw-score-runs.');
    try {
        const db = new DatabaseSync(`${dir}/save.db`);
        db.exec('CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);');
        for (const key of ['STORY', 'STILL1', 'STILL2', 'STILL3', 'STILL4', 'STARTSUB', 'SUB'])
            db.prepare('INSERT INTO kv (key, ival) VALUES (?, 1)').run(key);
        db.prepare('INSERT INTO kv (key, ival) VALUES (?, ?)').run('MODE', mode);
        db.close();
        const out = execFileSync(env.GRIMPAW_SCORE_GAME, ['--headless', '--autoplay', '--data-dir', dir, '--mode', String(mode),
            '--runs', String(runs), '--seed', String(seed), '--replays', `${dir}/replays`], { env: { ...env, HOME: dir } }).toString();
        const lines = out.trim().split('\n').map(l => JSON.parse(l));
        const files = readdirSync(`${dir}/replays`).sort();
        assert.equal(files.length, runs, 'a replay of every run');
        return lines.map((l, i) => ({ score: l.score, replay: readFileSync(`${dir}/replays/${files[i]}`).toString('base64') }));
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
}
assert.ok(env.GRIMPAW_SCORE_GAME, 'the fixture names the game the board re-simulates with');
const tableRuns = recordRuns(2, 11, 3);
const [floodRun] = recordRuns(3, 5, 1);
assert.equal(new Set(tableRuns.map(r => r.score)).size, 3, 'three runs of three scores');

// A replay's bytes changed, with its checksum (FNV-1a over all before it) made to fit again.
function mend(bytes) {
    let h = 0xcbf29ce484222325n;
    for (let i = 0; i < bytes.length - 8; i++) h = BigInt.asUintN(64, (h ^ BigInt(bytes[i])) * 0x100000001b3n);
    bytes.writeBigUInt64LE(h, bytes.length - 8);
    return bytes.toString('base64');
}
const recorded = Buffer.from(tableRuns[0].replay, 'base64');
// Another build: one letter of the build identity changed (after the magic, the format, the version).
const otherBuild = Buffer.from(recorded);
const buildAt = 6 + otherBuild[5] + 1;
otherBuild[buildAt] = otherBuild[buildAt] === 0x61 ? 0x62 : 0x61;
// A frame time changed: the first frame of the run twice as long (it is stored as its float
// right after the header: magic, format, version, build, mode, language, seed, start time,
// carried time, start phase and frame time, panels, score, play time, end digest, pauses, frames).
function firstFrameTime(b) {
    let i = 4;
    const varint = () => { let v = 0, shift = 0, c; do { c = b[i++]; v += (c & 0x7f) * 2 ** shift; shift += 7; } while (c & 0x80); return v; };
    const str = () => { const n = varint(); i += n; };
    varint(); str(); str(); varint(); varint(); i += 8 + 8 + 4; varint(); i += 4;
    for (let n = varint(); n > 0; n--) str();
    varint(); i += 4 + 8;
    for (let n = varint(); n > 0; n--) { varint(); i += 1; }
    varint();
    assert.equal(varint() & 3, 3, 'the first frame carries its time as a float');
    return i;
}
const otherFrames = Buffer.from(recorded);
const at = firstFrameTime(otherFrames);
otherFrames.writeFloatLE(otherFrames.readFloatLE(at) * 2, at);
const flipped = Buffer.from(recorded);
flipped[flipped.length - 20] ^= 0x01;

const rec = (Name, Score, Replay) => (Replay === undefined ? { Name, Score } : { Name, Score, Replay });
const run = (Name, r) => rec(Name, r.score, r.replay);
const classUrl = `/classes/${TABLE_CLASS}`;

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
    ['an empty name', 'POST', classUrl, { body: rec('', 3) }, 400, 'Name must be 1 to 10'],
    ['a name of 11 characters', 'POST', classUrl, { body: rec('ねこねこねこねこねこね', 3) }, 400, 'Name must be 1 to 10'],
    ['a name of 5,000,000 characters', 'POST', classUrl, { body: rec('x'.repeat(5000000), 3) }, 413, 'at most'],
    ['a name that is a number', 'POST', classUrl, { body: rec(12, 3) }, 400, 'Name must be a string'],
    ['a field of its own', 'POST', classUrl, { body: { Name: 'Extra', Score: 3, Cheat: 1 } }, 400, 'unknown field "Cheat"'],
    ['a record without a replay', 'POST', classUrl, { body: rec('NoReplay', tableRuns[0].score) }, 400, 'Replay is required'],
    ['a replay that is not base64', 'POST', classUrl, { body: rec('Text', tableRuns[0].score, 'not a replay!') }, 400, 'Replay must be'],
    ['a replay past its cap', 'POST', classUrl, { body: rec('Long', tableRuns[0].score, 'A'.repeat(rules.REPLAY_MAX_CHARS + 4)) }, 400, 'Replay must be'],
    ['the score raised by one', 'POST', classUrl, { body: rec('Forged', tableRuns[0].score + 1, tableRuns[0].replay) }, 400, `re-simulates to a score of ${tableRuns[0].score}`],
    ['another run\'s score', 'POST', classUrl, { body: rec('Swapped', tableRuns[1].score, tableRuns[0].replay) }, 400, 're-simulates to a score of'],
    ['a run of another mode', 'POST', classUrl, { body: run('OtherMode', floodRun) }, 400, 'run of mode 4, not of this class'],
    ['random bytes', 'POST', classUrl, { body: rec('Random', 5, Buffer.from(Array.from({ length: 300 }, (_, i) => (i * 97 + 13) & 255)).toString('base64')) }, 400, 'not a Grimpaw replay'],
    ['a truncated replay', 'POST', classUrl, { body: rec('Short', tableRuns[0].score, recorded.subarray(0, recorded.length - 40).toString('base64')) }, 400, 'cannot be re-simulated'],
    ['a byte of the replay changed', 'POST', classUrl, { body: rec('Flipped', tableRuns[0].score, flipped.toString('base64')) }, 400, 'checksum'],
    ['a replay of another build', 'POST', classUrl, { body: rec('Build', tableRuns[0].score, mend(otherBuild)) }, 400, 'another build'],
    ['a frame time changed', 'POST', classUrl, { body: rec('Frame', tableRuns[0].score, mend(otherFrames)) }, 400, 'does not re-simulate to what it records'],
    ['an ACL', 'POST', classUrl, { body: { Name: 'Acl', Score: 3, ACL: { '*': { read: true } } } }, 400, 'ACL'],
    ['an object id of its own', 'POST', classUrl, { body: { Name: 'Id', Score: 3, objectId: 'abcdefghij' } }, 400, 'unknown field "objectId"'],
    ['a query sent as a create', 'POST', classUrl, { body: { _method: 'GET', where: { Name: { $regex: '.' } } } }, 400, 'plain value'],
    ['a body that is not JSON', 'POST', classUrl, { raw: 'Name=x&Score=1' }, 400, 'not JSON'],
    ['a list of records', 'POST', classUrl, { raw: '[{"Name":"A","Score":1}]' }, 400, 'JSON object'],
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
    ['a query plan', 'GET', `${classUrl}?order=-Score&limit=60&explain=true`, {}, 400, 'not "explain"'],
    ['a count', 'GET', `${classUrl}?order=-Score&limit=60&count=1`, {}, 400, 'not "count"'],
    ['a skip', 'GET', `${classUrl}?order=-Score&limit=60&skip=100000`, {}, 400, 'not "skip"'],
    ['a limit given twice', 'GET', `${classUrl}?order=-Score&limit=1&limit=60`, {}, 400, 'given twice'],
    ['a list with a where in its body', 'GET', list(TABLE_CLASS), { body: { where: { Name: { $regex: '.' } } } }, 400, 'no body'],
    ['the master key from another address', 'GET', '/schemas/HighScore1', { headers: master, from: '127.0.0.2' }, 403, 'unauthorized'],
    ['a wrong master key', 'GET', '/schemas/HighScore1', { headers: { ...client, 'X-Parse-Master-Key': 'not-the-key' } }, 403, 'score lists only'],
];

// Records the game makes: each is stored and listed (its replay kept, and left out of lists).
const allowed = [run('Mio', tableRuns[0]), run('ねこ😺ねこねこねこね', tableRuns[1]), run('Z', tableRuns[2])];

test('each request the game does not make is refused with its reason, each record it makes is stored', async () => {
    for (const [what, method, path, opts, status, reason] of refused) {
        const r = await send(method, path, opts);
        assert.equal(r.status, status, `${what}: ${r.text.slice(0, 200)}`);
        assert.ok(r.json && typeof r.json.error === 'string' && r.json.error.includes(reason), `${what}: the reason "${r.json?.error}" names "${reason}"`);
    }
    for (const r of allowed) {
        const res = await send('POST', classUrl, { body: r });
        assert.equal(res.status, 201, `${r.Name}: ${res.text}`);
        assert.match(res.json.objectId, /^\w+$/);
    }
    // The same record sent again (a game whose reply was lost) is refused as one the board has.
    const again = await send('POST', classUrl, { body: allowed[0] });
    assert.equal(again.status, 400, again.text);
    assert.equal(again.json.code, 137, `a repeat is a duplicate: ${again.text}`);
    const listed = await send('GET', list(TABLE_CLASS));
    assert.equal(listed.status, 200, listed.text);
    const rows = listed.json.results.map(o => rec(o.Name, o.Score));
    assert.deepEqual(rows, [...allowed].sort((a, b) => b.Score - a.Score).map(r => rec(r.Name, r.Score)), 'only the allowed records, highest first');
    assert.ok(listed.json.results.every(o => !('Replay' in o)), 'a list leaves the replays out');
    const kept = await send('GET', list(TABLE_CLASS), { headers: master });
    assert.deepEqual(new Set(kept.json.results.map(o => o.Replay)), new Set(allowed.map(r => r.Replay)), 'the board keeps each replay');
    // A listed record's run, for watching: by its class and id, and nothing else.
    for (const o of listed.json.results) {
        const r = await send('GET', `/runs/${TABLE_CLASS}/${o.objectId}`);
        assert.equal(r.status, 200, r.text.slice(0, 200));
        assert.equal(r.json.Replay, allowed.find(a => a.Name === o.Name).Replay, `the run of ${o.Name}`);
    }
    const some = listed.json.results[0].objectId;
    for (const [what, method, path, status] of [['an unknown record', 'GET', `/runs/${TABLE_CLASS}/nosuchrecord`, 404],
        ['a run of another class', 'GET', `/runs/HighScore1/${some}`, 404], ['a run with a query', 'GET', `/runs/${TABLE_CLASS}/${some}?keys=Name`, 400],
        ['a run written', 'POST', `/runs/${TABLE_CLASS}/${some}`, 403], ['a run of no class', 'GET', `/runs/_User/${some}`, 403]]) {
        const r = await send(method, path);
        assert.equal(r.status, status, `${what}: ${r.text.slice(0, 200)}`);
        assert.equal(r.json.Replay, undefined, what);
    }
});

test('the master key works from the loopback', async () => {
    const r = await send('GET', '/schemas/HighScore1', { headers: master });
    assert.equal(r.status, 200, r.text);
    assert.deepEqual(r.json.classLevelPermissions.update, {}, 'nobody updates records');
});

test('new records are limited per address', async () => {
    const limit = Number(env.GRIMPAW_SCORE_CREATES_PER_MINUTE);
    assert.ok(limit > 0, 'the fixture names its limit');
    const statuses = [];
    // Names of their own, since the board stores a name and run once.
    for (let i = 0; i <= limit; i++) statuses.push((await send('POST', `/classes/${FLOOD_CLASS}`, { body: run(`Flood${i}`, floodRun), from: '127.0.0.3' })).status);
    assert.deepEqual(statuses.slice(0, limit), Array(limit).fill(201), 'up to the limit each record is stored');
    const over = await send('POST', `/classes/${FLOOD_CLASS}`, { body: run('FloodOver', floodRun), from: '127.0.0.3' });
    assert.equal(over.status, 429, over.text);
    assert.ok(over.json.error.includes(`at most ${limit} new records a minute`), over.text);
    const other = await send('POST', `/classes/${FLOOD_CLASS}`, { body: run('Other', floodRun), from: '127.0.0.4' });
    assert.equal(other.status, 201, 'another address is not held back');
    const listing = await send('GET', list(FLOOD_CLASS), { from: '127.0.0.3' });
    assert.equal(listing.status, 200, 'lists are not limited');
});

test('two Parse Server processes over one database list each other\'s records', async () => {
    assert.ok(urls.length >= 2, 'the fixture starts two processes');
    const [a, b] = urls;
    const viaB = await send('POST', classUrl, { body: run('ViaB', tableRuns[1]), url: b });
    assert.equal(viaB.status, 201, viaB.text);
    const viaA = await send('POST', classUrl, { body: run('ViaA', tableRuns[2]), url: a });
    assert.equal(viaA.status, 201, viaA.text);
    const names = async url => (await send('GET', list(TABLE_CLASS), { url })).json.results.map(o => o.Name);
    assert.ok((await names(a)).includes('ViaB'), 'a record created through the second is listed by the first');
    assert.ok((await names(b)).includes('ViaA'), 'and the other way round');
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
