// The gate in front of Parse Server. A client holding the application ID and REST key (which
// every copy of the game holds) may do what the game does and nothing else:
//   GET  /health
//   GET  /classes/HighScore<n>?order=-Score&limit=N      N from 1 to LIST_MAX_ROWS, no body
//   POST /classes/HighScore<n>   {"Name": ..., "Score": ..., "Replay": ...}   plain JSON values, no operators
//   GET  /runs/HighScore<n>/<objectId>   the record's replay, {"Replay": ...}, so a listed run can be watched
// Everything else is refused here with its reason; Parse Server's own checks (class-level
// permissions, the beforeSave triggers, the master key's addresses, the rate limit) follow.
// A request carrying the master key passes untouched: Parse Server checks the key and refuses
// it from any address outside masterKeyIps.
'use strict';
const crypto = require('crypto');
const http = require('http');
const express = require('express');
const rules = require('./rules');

// Parse Server's error codes, so that clients read our refusals as they read its own.
const INVALID_QUERY = 102;
const INVALID_JSON = 107;
const OPERATION_FORBIDDEN = 119;
const VALIDATION_ERROR = 142;

const classPath = new RegExp(`^/classes/(${rules.CLASSES.join('|')})$`);
const runPath = new RegExp(`^/runs/(${rules.CLASSES.join('|')})/([A-Za-z0-9]{1,32})$`);
const OBJECT_NOT_FOUND = 101;
const recordPath = new RegExp(`^/classes/(${rules.CLASSES.join('|')})/`);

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

// Why the list request's query is refused, or null.
function listFault(rawQuery) {
    const params = new URLSearchParams(rawQuery);
    const seen = new Set();
    for (const [k] of params) {
        if (k !== 'order' && k !== 'limit') return `only order=${rules.LIST_ORDER} and limit are allowed in a list request, not "${k}"`;
        if (seen.has(k)) return `"${k}" is given twice`;
        seen.add(k);
    }
    if (params.get('order') !== rules.LIST_ORDER) return `a list is ordered by ${rules.LIST_ORDER}`;
    const limit = params.get('limit');
    if (limit === null || !/^[0-9]{1,3}$/.test(limit) || +limit < 1 || +limit > rules.LIST_MAX_ROWS)
        return `limit must be from 1 to ${rules.LIST_MAX_ROWS}`;
    return null;
}

// A record's replay, read through Parse Server with the master key (a list leaves replays out,
// and no client fetches a record): { status, body }.
function runOf(parse, cls, id) {
    return new Promise(resolve => {
        const url = new URL(`${parse.serverURL}/classes/${cls}/${id}?keys=Replay`);
        const req = http.get(url, { headers: { 'X-Parse-Application-Id': parse.appId, 'X-Parse-Master-Key': parse.masterKey }, timeout: 10000 }, r => {
            const chunks = [];
            let size = 0;
            r.on('data', c => {
                size += c.length;
                if (size > rules.RECORD_MAX_BYTES) return req.destroy();
                chunks.push(c);
            });
            r.on('end', () => {
                let rec = null;
                try { rec = JSON.parse(Buffer.concat(chunks).toString()); } catch { /* not a record */ }
                if (r.statusCode === 200 && rec && typeof rec.Replay === 'string') return resolve({ status: 200, body: { Replay: rec.Replay } });
                resolve({ status: 404, body: { code: OBJECT_NOT_FOUND, error: 'no such record, or it has no replay' } });
            });
        });
        req.on('timeout', () => req.destroy());
        req.on('error', () => resolve({ status: 503, body: { code: 1, error: 'the replay cannot be read now' } }));
    });
}

// `parse`: { serverURL, appId, masterKey } of the Parse Server behind the gate, for the runs.
function gate(masterKey, parse) {
    const readRecord = express.json({ limit: rules.RECORD_MAX_BYTES, type: () => true, strict: true });
    return function scoreBoardGate(req, res, next) {
        if (sameSecret(req.get('X-Parse-Master-Key'), masterKey)) return next();
        const q = req.originalUrl.indexOf('?');
        const path = req.path;
        if (path === '/health' && req.method === 'GET') return next();
        const run = runPath.exec(path);
        if (run) {
            if (req.method !== 'GET') return refuse(res, 403, OPERATION_FORBIDDEN, 'a run is only read');
            if (q >= 0 || hasBody(req)) return refuse(res, 400, INVALID_QUERY, 'a run is asked for by its class and record only');
            return void runOf(parse, run[1], run[2]).then(r => res.status(r.status).json(r.body));
        }
        if (recordPath.test(path))
            return refuse(res, 403, OPERATION_FORBIDDEN, 'records are only added and listed, never fetched one by one, changed or removed');
        if (!classPath.test(path))
            return refuse(res, 403, OPERATION_FORBIDDEN, 'this server keeps score lists only: GET or POST /classes/HighScore1..4, GET /runs/HighScore1..4/<id>');
        if (req.method === 'GET') {
            if (hasBody(req)) return refuse(res, 400, INVALID_QUERY, 'a list request has no body');
            const fault = listFault(q < 0 ? '' : req.originalUrl.slice(q + 1));
            return fault ? refuse(res, 400, INVALID_QUERY, fault) : next();
        }
        if (req.method !== 'POST') return refuse(res, 403, OPERATION_FORBIDDEN, 'records are only added and listed, never changed or removed');
        if (q >= 0) return refuse(res, 400, INVALID_QUERY, 'a new record carries no query');
        readRecord(req, res, err => {
            if (err) {
                if (err.type === 'entity.too.large') return refuse(res, 413, VALIDATION_ERROR, `a record is at most ${rules.RECORD_MAX_BYTES} bytes`);
                return refuse(res, 400, INVALID_JSON, 'the body is not JSON');
            }
            const rec = req.body;
            if (rec === null || typeof rec !== 'object' || Array.isArray(rec))
                return refuse(res, 400, INVALID_JSON, 'a record is a JSON object');
            // Plain values only: an object would be an operation ({"__op": ...}), a key of
            // Parse Server's own (_method, _ApplicationId, ACL ...) is not a field.
            for (const [k, v] of Object.entries(rec))
                if (v !== null && typeof v === 'object') return refuse(res, 400, VALIDATION_ERROR, `${k} must be a plain value`);
            const fault = rules.recordFault(Object.keys(rec), rec);
            return fault ? refuse(res, 400, VALIDATION_ERROR, fault) : next();
        });
    };
}

module.exports = { gate, listFault };
