// The gate in front of Parse Server, and the board's own routes. A client holding the
// application ID and REST key (which every copy of the game holds) may do what the game does
// and nothing else:
//   GET  /health
//   POST /seeds/HighScore<n>                 a seed to play on, with its single-use ticket
//   POST /classes/HighScore<n>   {"Name": ..., "Score": ..., "Replay": ...}   filed pending its check
//   GET  /records/HighScore<n>/<objectId>    the record's status: pending, proven or refused
//   GET  /classes/HighScore<n>?order=-Score&limit=N[&list=offline]   a list, from memory
//   GET  /runs/HighScore<n>/<objectId>       a proven record's replay, {"Replay": ...}
// Everything else is refused here with its reason. A request carrying the master key, from an
// address of masterKeyIps (its socket's own address, never one a header names), passes to
// Parse Server untouched.
'use strict';
const crypto = require('crypto');
const net = require('net');
const rules = require('./rules');
const store = require('./store');

// Parse Server's error codes, so that clients read our refusals as they read its own.
const INTERNAL_ERROR = 1;
const OBJECT_NOT_FOUND = 101;
const INVALID_QUERY = 102;
const INVALID_JSON = 107;
const OPERATION_FORBIDDEN = 119;
const VALIDATION_ERROR = 142;
const TOO_MANY_REQUESTS = 155;

const CLASS = `(${rules.CLASSES.join('|')})`;
const classPath = new RegExp(`^/classes/${CLASS}$`);
const seedPath = new RegExp(`^/seeds/${CLASS}$`);
const runPath = new RegExp(`^/runs/${CLASS}/([A-Za-z0-9]{1,32})$`);
const statusPath = new RegExp(`^/records/${CLASS}/([A-Za-z0-9]{1,32})$`);
const recordPath = new RegExp(`^/classes/${CLASS}/`);
// What a browser of the web version may send (a preflight asks).
const ALLOWED_HEADERS = 'X-Parse-Application-Id, X-Parse-REST-API-Key, Content-Type';

function refuse(res, status, code, error) {
    res.status(status).json({ code, error });
}

function sameSecret(given, secret) {
    if (typeof given !== 'string') return false;
    const a = crypto.createHash('sha256').update(given).digest();
    const b = crypto.createHash('sha256').update(secret).digest();
    return crypto.timingSafeEqual(a, b);
}

function hasBody(req) {
    const len = req.headers['content-length'];
    return req.headers['transfer-encoding'] !== undefined || (len !== undefined && len !== '0');
}

function plainAddress(a) {
    return typeof a === 'string' && a.startsWith('::ffff:') && net.isIPv4(a.slice(7)) ? a.slice(7) : a || '';
}

// Addresses and CIDR ranges ("127.0.0.1", "10.0.0.0/8", "::1") as a BlockList.
function addressList(entries) {
    const list = new net.BlockList();
    for (const e of entries) {
        const [addr, bits] = e.split('/');
        const type = net.isIPv6(addr) ? 'ipv6' : 'ipv4';
        if (!net.isIP(addr)) throw new Error(`${e} is not an address or a range`);
        if (bits === undefined) list.addAddress(addr, type);
        else list.addSubnet(addr, Number(bits), type);
    }
    return list;
}

function within(list, address) {
    if (!net.isIP(address)) return false;
    return list.check(address, net.isIPv6(address) ? 'ipv6' : 'ipv4');
}

// Why the list request's query is refused, or null.
function listFault(rawQuery) {
    const params = new URLSearchParams(rawQuery);
    const seen = new Set();
    for (const [k] of params) {
        if (k !== 'order' && k !== 'limit' && k !== 'list')
            return `only order=${rules.LIST_ORDER}, limit and list are allowed in a list request, not "${k}"`;
        if (seen.has(k)) return `"${k}" is given twice`;
        seen.add(k);
    }
    if (params.get('order') !== rules.LIST_ORDER) return `a list is ordered by ${rules.LIST_ORDER}`;
    const limit = params.get('limit');
    if (limit === null || !/^[0-9]{1,3}$/.test(limit) || +limit < 1 || +limit > rules.LIST_MAX_ROWS)
        return `limit must be from 1 to ${rules.LIST_MAX_ROWS}`;
    if (params.has('list') && !['online', 'offline'].includes(params.get('list'))) return 'list is online or offline';
    return null;
}

// The record's JSON object from the raw body, or { fault: [status, code, reason] }.
function recordOf(body) {
    let text;
    try {
        text = new TextDecoder('utf-8', { fatal: true }).decode(body);
    } catch {
        return { fault: [400, INVALID_JSON, 'the body is not UTF-8 text'] };
    }
    let rec;
    try { rec = JSON.parse(text); } catch { return { fault: [400, INVALID_JSON, 'the body is not JSON'] }; }
    if (rec === null || typeof rec !== 'object' || Array.isArray(rec)) return { fault: [400, INVALID_JSON, 'a record is a JSON object'] };
    // Plain values only: an object would be an operation ({"__op": ...}), a key of Parse
    // Server's own (_method, _ApplicationId, ACL ...) is not a field.
    for (const [k, v] of Object.entries(rec))
        if (v !== null && typeof v === 'object') return { fault: [400, VALIDATION_ERROR, `${k} must be a plain value`] };
    const fault = rules.recordFault(Object.keys(rec), rec);
    return fault ? { fault: [400, VALIDATION_ERROR, fault] } : { rec };
}

// Reads at most `limit` bytes of the body: the bytes, or null when there are more (the rest is
// not read).
function readBody(req, limit) {
    return new Promise((resolve, reject) => {
        const len = Number(req.headers['content-length']);
        if (Number.isFinite(len) && len > limit) return resolve(null);
        const chunks = [];
        let size = 0, over = false;
        req.on('data', c => {
            if (over) return;
            size += c.length;
            if (size > limit) { over = true; req.pause(); return resolve(null); }
            chunks.push(c);
        });
        req.on('end', () => { if (!over) resolve(Buffer.concat(chunks)); });
        req.on('error', reject);
    });
}

// deps: { db, filing, boss, looker, lists } (lib/store.js's pools: all requests', and filing's
// own; the checks' pg-boss, lib/look_process.js's LookProcess, lib/lists.js's Lists).
function gate(c, deps) {
    const { db, filing, boss, looker, lists } = deps;
    const masterFrom = addressList(c.masterKeyIps);
    const proxies = new Set(c.trustProxy);
    const origins = new Set(c.allowedOrigins);
    const classMode = cls => rules.CLASSES.indexOf(cls);
    // Waiting checks on the whole board, counted at most once a second per process.
    let waiting = { n: 0, at: 0 };
    async function waitingChecks() {
        if (Date.now() - waiting.at > 1000) waiting = { n: await store.waitingChecks(filing), at: Date.now() };
        return waiting.n;
    }

    // The client's address: its socket's, or the one the trusted proxy names when the socket is
    // the proxy's.
    function clientAddress(req) {
        const socket = plainAddress(req.socket.remoteAddress);
        if (!proxies.has(socket)) return socket;
        const named = String(req.headers['x-forwarded-for'] || '').split(',').pop().trim();
        return net.isIP(named) ? plainAddress(named) : socket;
    }

    // Counted against the address's allowance of `kind` this minute: the count, or null when
    // the reply (429 or 503) is sent.
    async function counted(req, res, kind, what) {
        let n;
        try {
            n = await store.count(db, clientAddress(req), kind);
        } catch (e) {
            console.error(`score board: cannot count a request: ${e.message}`);
            refuse(res, 503, INTERNAL_ERROR, 'the board cannot take this now; try again later');
            return null;
        }
        if (n > c.createsPerMinute) {
            res.set('Retry-After', String(60 - new Date().getUTCSeconds()));
            refuse(res, 429, TOO_MANY_REQUESTS, `at most ${c.createsPerMinute} ${what} a minute from one address`);
            return null;
        }
        return n;
    }

    async function seed(req, res, cls) {
        if ((await counted(req, res, 'seed', 'seeds')) === null) return;
        if (req.originalUrl.includes('?')) return refuse(res, 400, INVALID_QUERY, 'a seed request carries no query');
        const body = await readBody(req, 64);
        if (body === null || !/^\s*(\{\s*\})?\s*$/.test(body.toString('latin1')))
            return refuse(res, 400, INVALID_JSON, 'a seed request has no body, or {}');
        try {
            res.status(201).json(await store.issueSeed(db, cls, c.ticketSeconds));
        } catch (e) {
            console.error(`score board: cannot issue a seed: ${e.message}`);
            refuse(res, 503, INTERNAL_ERROR, 'the board cannot issue a seed now; try again later');
        }
    }

    async function create(req, res, cls) {
        const attempts = await counted(req, res, 'create', 'new records');
        if (attempts === null) return;
        if (req.originalUrl.includes('?')) return refuse(res, 400, INVALID_QUERY, 'a new record carries no query');
        const body = await readBody(req, rules.RECORD_MAX_BYTES);
        if (body === null) return refuse(res, 413, VALIDATION_ERROR, `a record is at most ${rules.RECORD_MAX_BYTES} bytes`);
        const { rec, fault } = recordOf(body);
        if (fault) return refuse(res, ...fault);
        // What the replay says it is, before anything is stored or spent on a check.
        const look = await looker.look(Buffer.from(rec.Replay, 'base64'), attempts);
        if (look.busy) {
            res.set('Retry-After', '5');
            return refuse(res, 503, INTERNAL_ERROR, 'the board is busy; try again in a moment');
        }
        if (look.later) return refuse(res, 503, INTERNAL_ERROR, look.later);
        if (look.refusal) return refuse(res, 400, VALIDATION_ERROR, look.refusal);
        const info = look.info;
        const why =
            info.mode !== classMode(cls) ? `the replay is a run of mode ${info.mode + 1}, not of this class` :
            info.name !== rec.Name ? 'Name must be the name the run was played under' :
            info.autoplay && !c.admitAutoplay ? 'the run was played by the game\'s autoplay player' :
            info.score !== rec.Score ? `the replay records a score of ${info.score}, not ${rec.Score}` : null;
        if (why) return refuse(res, 400, VALIDATION_ERROR, why);
        try {
            if ((await waitingChecks()) >= c.checkQueueMax) {
                res.set('Retry-After', '60');
                return refuse(res, 503, INTERNAL_ERROR, 'the board has too many runs waiting for their check; try again later');
            }
            const filed = await store.file(filing, boss, cls, rec, info);
            res.status(201).json({ objectId: filed.objectId, status: 'pending' });
        } catch (e) {
            if (e instanceof store.Refusal) return refuse(res, 400, e.code || VALIDATION_ERROR, e.message);
            console.error(`score board: cannot file a record: ${e.message}`);
            refuse(res, 503, INTERNAL_ERROR, 'the board cannot file the record now; try again later');
        }
    }

    function list(req, res, cls, query) {
        const params = new URLSearchParams(query);
        const rows = lists.get(cls, params.get('list') || 'online', Number(params.get('limit')));
        if (!rows) return refuse(res, 503, INTERNAL_ERROR, 'the lists are not read yet; try again in a moment');
        res.json({ results: rows });
    }

    async function read(res, what, cls, id) {
        try {
            if (what === 'run') {
                const replay = await store.replayOf(db, cls, id);
                return replay === null ? refuse(res, 404, OBJECT_NOT_FOUND, 'no such record, or it has no replay') : res.json({ Replay: replay });
            }
            const s = await store.status(db, cls, id);
            return s === null ? refuse(res, 404, OBJECT_NOT_FOUND, 'no such record') : res.json(s);
        } catch (e) {
            console.error(`score board: cannot read a record: ${e.message}`);
            refuse(res, 503, INTERNAL_ERROR, 'the record cannot be read now');
        }
    }

    function cors(req, res) {
        const origin = req.headers.origin;
        res.setHeader('Vary', 'Origin');
        if (origin !== undefined && origins.has(origin)) {
            res.setHeader('Access-Control-Allow-Origin', origin);
            res.setHeader('Access-Control-Expose-Headers', 'Retry-After');
        }
        // Parse Server's own answers to every origin are not passed on.
        const setHeader = res.setHeader.bind(res);
        res.setHeader = (k, v) => (/^access-control-/i.test(k) ? res : setHeader(k, v));
        return origin !== undefined && origins.has(origin) ? setHeader : null;
    }

    return function scoreBoardGate(req, res, next) {
        const allowed = cors(req, res);
        if (req.method === 'OPTIONS') {
            if (!allowed) return refuse(res, 403, OPERATION_FORBIDDEN, 'this origin may not call the board');
            allowed('Access-Control-Allow-Methods', 'GET, POST');
            allowed('Access-Control-Allow-Headers', ALLOWED_HEADERS);
            allowed('Access-Control-Max-Age', '600');
            return res.status(204).end();
        }
        if (req.get('X-Parse-Master-Key') !== undefined && sameSecret(req.get('X-Parse-Master-Key'), c.masterKey)) {
            const socket = plainAddress(req.socket.remoteAddress);
            if (within(masterFrom, socket) && !proxies.has(socket)) return next();
            return refuse(res, 403, OPERATION_FORBIDDEN, 'unauthorized: the master key is not taken from this address');
        }
        const q = req.originalUrl.indexOf('?');
        const path = req.path;
        if (path === '/health' && req.method === 'GET') return next();
        if (!sameSecret(req.get('X-Parse-Application-Id'), c.appId) || !sameSecret(req.get('X-Parse-REST-API-Key'), c.restKey))
            return refuse(res, 403, OPERATION_FORBIDDEN, 'unauthorized: the application ID and REST key are the game\'s');
        const fail = e => {
            console.error(`score board: ${e.stack || e}`);
            if (!res.headersSent) refuse(res, 500, INTERNAL_ERROR, 'the board failed on this request');
        };
        let m;
        if ((m = seedPath.exec(path))) {
            if (req.method !== 'POST') return refuse(res, 403, OPERATION_FORBIDDEN, 'a seed is asked for with POST');
            return void seed(req, res, m[1]).catch(fail);
        }
        const run = runPath.exec(path), status = statusPath.exec(path);
        if (run || status) {
            if (req.method !== 'GET') return refuse(res, 403, OPERATION_FORBIDDEN, 'a run or a record\'s status is only read');
            if (q >= 0 || hasBody(req)) return refuse(res, 400, INVALID_QUERY, 'a run or a status is asked for by its class and record only');
            return void (run ? read(res, 'run', run[1], run[2]) : read(res, 'status', status[1], status[2])).catch(fail);
        }
        if (recordPath.test(path))
            return refuse(res, 403, OPERATION_FORBIDDEN, 'records are only added and listed, never fetched one by one, changed or removed');
        if (!(m = classPath.exec(path)))
            return refuse(res, 403, OPERATION_FORBIDDEN,
                'this server keeps score lists only: POST /seeds/HighScore1..4, GET or POST /classes/HighScore1..4, GET /records or /runs/HighScore1..4/<id>');
        if (req.method === 'GET') {
            if (hasBody(req)) return refuse(res, 400, INVALID_QUERY, 'a list request has no body');
            const query = q < 0 ? '' : req.originalUrl.slice(q + 1);
            const fault = listFault(query);
            return fault ? refuse(res, 400, INVALID_QUERY, fault) : list(req, res, m[1], query);
        }
        if (req.method !== 'POST') return refuse(res, 403, OPERATION_FORBIDDEN, 'records are only added and listed, never changed or removed');
        create(req, res, m[1]).catch(fail);
    };
}

module.exports = { gate, listFault };
