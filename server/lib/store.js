// The board's own use of PostgreSQL, beside Parse Server's: the records' tables (which Parse
// Server defines: HighScore1..4), the seed tickets, the request counts of the rate limit, and
// the job queue of checks (pg-boss, in its own schema). Every process of the board, on any
// machine, shares them, so the rate limit, a ticket's single use and a run's single record hold
// across all of them.
'use strict';
const crypto = require('crypto');
const { Pool } = require('pg');
const rules = require('./rules');

// The queue of checks: one job per filed record, { cls, id }.
const CHECKS = 'grimpaw-checks';
// Sent on a newly proven record (payload: its class), so every process refreshes its lists.
const PROVEN = 'grimpaw_proven';
// PostgreSQL's unique_violation.
const UNIQUE = '23505';

function pool(c, name, max = 10) {
    return new Pool({
        connectionString: c.databaseURI,
        ...(c.databaseSocket ? { host: c.databaseSocket } : {}),
        application_name: name,
        max,
    });
}

// The tables and indexes the board needs besides Parse Server's, made if missing; one process
// at a time (processes starting together would race to make the same index).
async function prepare(pool) {
    const db = await pool.connect();
    try {
        await db.query('SELECT pg_advisory_lock(hashtext($1))', ['grimpaw-score-prepare']);
        await prepareTables(db);
    } finally {
        await db.query('SELECT pg_advisory_unlock(hashtext($1))', ['grimpaw-score-prepare']).catch(() => {});
        db.release();
    }
}

async function prepareTables(db) {
    await db.query(`CREATE TABLE IF NOT EXISTS grimpaw_ticket (
        ticket text PRIMARY KEY, class text NOT NULL, seed text NOT NULL,
        expires_at timestamptz NOT NULL, used_at timestamptz)`);
    // Counts lost in a crash only let a few more requests through: no need to log them.
    await db.query(`CREATE UNLOGGED TABLE IF NOT EXISTS grimpaw_rate (
        address text NOT NULL, kind text NOT NULL, minute bigint NOT NULL, count integer NOT NULL,
        PRIMARY KEY (address, kind, minute))`);
    for (const cls of rules.CLASSES) {
        const q = sql => db.query(sql.replace(/\$(\w+):name/g, (_, n) => `"${n === 'cls' ? cls : `${cls}_${n}`}"`));
        await q('CREATE INDEX IF NOT EXISTS $Score_desc:name ON $cls:name ("Score" DESC)');
        // Records of a board from before records were checked apart were checked as they were
        // filed: they are proven, on the main list.
        await q(`UPDATE $cls:name SET "Status" = 'proven', "List" = 'online' WHERE "Status" IS NULL`);
        // Each list, read from its first rows however many records a class holds.
        await q(`CREATE INDEX IF NOT EXISTS $listed:name ON $cls:name ("List", "Score" DESC, "createdAt", "objectId") WHERE "Status" = 'proven'`);
        await q(`CREATE INDEX IF NOT EXISTS $waiting:name ON $cls:name ("createdAt") WHERE "Status" = 'pending'`);
        // A run has one record, whoever files it under whatever name: its play (the game's
        // digest of the decoded run, however the file is encoded) is on the board once. A
        // refused record gives its play back, so its player can file it as it is.
        await q(`DROP INDEX IF EXISTS $record_once:name`);
        try {
            await q(`CREATE UNIQUE INDEX IF NOT EXISTS $play_once:name ON $cls:name ("Play") WHERE "Status" <> 'refused'`);
        } catch (err) {
            console.error(`score board: ${cls} holds a run twice, so repeats are not refused: ${err.message}`);
        }
    }
}

// How many requests of `kind` the address made this minute, this one counted.
async function count(db, address, kind) {
    const minute = Math.floor(Date.now() / 60000);
    const r = await db.query(`INSERT INTO grimpaw_rate (address, kind, minute, count) VALUES ($1, $2, $3, 1)
        ON CONFLICT (address, kind, minute) DO UPDATE SET count = grimpaw_rate.count + 1 RETURNING count`, [address, kind, minute]);
    return r.rows[0].count;
}

// A new seed and its ticket for the class, good for `seconds`.
async function issueSeed(db, cls, seconds) {
    const seed = crypto.randomBytes(8).readBigUInt64LE().toString();
    const ticket = crypto.randomBytes(24).toString('base64url');
    const r = await db.query(`INSERT INTO grimpaw_ticket (ticket, class, seed, expires_at)
        VALUES ($1, $2, $3, now() + make_interval(secs => $4)) RETURNING expires_at`, [ticket, cls, seed, seconds]);
    return { seed, ticket, expiresAt: r.rows[0].expires_at.toISOString() };
}

function newId() {
    const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
    let id = '';
    for (const b of crypto.randomBytes(10)) id += alphabet[b % alphabet.length];
    return id;
}

// Records waiting for their check on the whole board.
async function waitingChecks(db) {
    const r = await db.query('SELECT ' + rules.CLASSES.map(c => `(SELECT count(*) FROM "${c}" WHERE "Status" = 'pending')`).join(' + ') + ' AS n');
    return Number(r.rows[0].n);
}

class Refusal extends Error {
    constructor(message, code) {
        super(message);
        this.code = code;
    }
}

// Files a looked-at record as pending, with its ticket used up and its check queued, all in
// one transaction: { objectId, list } or a thrown Refusal. `boss`: the pg-boss of the checks.
async function file(db, boss, cls, rec, info) {
    const client = await db.connect();
    try {
        await client.query('BEGIN');
        let list = 'offline';
        if (info.ticket !== '') {
            const t = await client.query(`UPDATE grimpaw_ticket SET used_at = now() WHERE ticket = $1 AND used_at IS NULL
                RETURNING class, seed, expires_at < now() AS expired`, [info.ticket]);
            if (t.rows.length === 0) {
                const known = await client.query('SELECT 1 FROM grimpaw_ticket WHERE ticket = $1', [info.ticket]);
                throw new Refusal(known.rows.length ? 'the run\'s seed ticket is already used' : 'the run\'s seed ticket is not one this board issued');
            }
            const { class: ticketClass, seed, expired } = t.rows[0];
            if (ticketClass !== cls) throw new Refusal(`the run's seed ticket is one of ${ticketClass}, not of this class`);
            if (seed !== info.seed) throw new Refusal('the run was not played on its ticket\'s seed');
            if (!expired) list = 'online';
        }
        const objectId = newId();
        try {
            await client.query('SAVEPOINT record');
            await client.query(`INSERT INTO "${cls}" ("objectId", "createdAt", "updatedAt", "Name", "Score", "Replay", "Play", "Status", "List")
                VALUES ($1, now(), now(), $2, $3, $4, $5, 'pending', $6)`, [objectId, rec.Name, rec.Score, rec.Replay, info.play, list]);
        } catch (err) {
            if (err.code === UNIQUE) throw new Refusal('this run is already on the board', 137);
            throw err;
        }
        await boss.send(CHECKS, { cls, id: objectId }, { db: { executeSql: (text, values) => client.query(text, values) } });
        await client.query('COMMIT');
        return { objectId, list };
    } catch (err) {
        await client.query('ROLLBACK').catch(() => {});
        throw err;
    } finally {
        client.release();
    }
}

// { status, reason, list } of a record, or null.
async function status(db, cls, id) {
    const r = await db.query(`SELECT "Status", "Reason", "List" FROM "${cls}" WHERE "objectId" = $1`, [id]);
    if (r.rows.length === 0 || !r.rows[0].Status) return null;
    const { Status, Reason, List } = r.rows[0];
    return { status: Status, ...(Status === 'refused' ? { reason: Reason || '' } : {}), list: List };
}

// A proven record's replay, or null.
async function replayOf(db, cls, id) {
    const r = await db.query(`SELECT "Replay" FROM "${cls}" WHERE "objectId" = $1 AND "Status" = 'proven' AND "Replay" IS NOT NULL`, [id]);
    return r.rows.length ? r.rows[0].Replay : null;
}

// The first `rows` proven records of a class's list, highest score first, the earlier first
// among equal scores.
async function listed(db, cls, list, rows = rules.LIST_MAX_ROWS) {
    const r = await db.query(`SELECT "objectId", "Name", "Score" FROM "${cls}" WHERE "Status" = 'proven' AND "List" = $1
        ORDER BY "Score" DESC, "createdAt", "objectId" LIMIT $2`, [list, rows]);
    return r.rows;
}

module.exports = { CHECKS, PROVEN, Refusal, pool, prepare, count, issueSeed, waitingChecks, file, status, replayOf, listed };
