// A worker of the board: takes checks from the job queue in PostgreSQL (pg-boss), re-simulates
// each record's replay with the game, and marks the record proven or refused; a proven record
// is announced (NOTIFY) so that every process refreshes its lists. Runs anywhere that reaches
// the database and has the players' build of the game: `index.js --worker` (server/worker).
// A worker that dies in the middle of a check loses nothing: the job is still taken in the
// queue, and once checkExpireSeconds have passed pg-boss hands it to another worker.
// Also keeps the board tidy (upkeep): drops the replays of records that can no longer enter a
// list after the retention, old tickets and old counts.
'use strict';
const { PgBoss } = require('pg-boss');
const rules = require('./rules');
const store = require('./store');
const { resimulate, processors } = require('./replay_check');

// Attempts of one check that could not be done (the game cannot be run: an operator's fault to
// mend, not the player's), a minute apart at most: a day. Then the job is left failed and its
// record pending.
const RETRIES = 1440;

function boss(c, extra = {}) {
    const b = new PgBoss({
        connectionString: c.databaseURI,
        ...(c.databaseSocket ? { host: c.databaseSocket } : {}),
        application_name: 'grimpaw-score-checks',
        max: 4,
        ...extra,
    });
    b.on('error', e => console.error(`score board: job queue: ${e.message}`));
    return b;
}

async function prepareQueue(b, c) {
    await b.createQueue(store.CHECKS, { expireInSeconds: c.checkExpireSeconds, retryLimit: RETRIES, retryDelay: 1, retryBackoff: true,
                                        retryDelayMax: 60, deleteAfterSeconds: 24 * 3600 }).catch(e => {
        if (!/exist/i.test(e.message)) throw e;
    });
    await b.updateQueue(store.CHECKS, { expireInSeconds: c.checkExpireSeconds, retryLimit: RETRIES });
}

// One record's check: the record's fate written, and its class announced when it is proven.
async function check(c, db, { cls, id }) {
    if (!rules.CLASSES.includes(cls)) return;
    const r = await db.query(`SELECT "Score", "Replay", "Play", "Status" FROM "${cls}" WHERE "objectId" = $1`, [id]);
    if (r.rows.length === 0 || r.rows[0].Status !== 'pending') return;  // done before, by a worker that died after
    const rec = r.rows[0];
    const run = await resimulate(c.game, Buffer.from(rec.Replay, 'base64'), c.replaySeconds * 1000);
    if (run.later) throw new Error(run.later);  // the job is tried again
    let reason = run.refusal || null;
    if (!reason && run.mode !== rules.CLASSES.indexOf(cls)) reason = `the replay is a run of mode ${run.mode + 1}, not of this class`;
    if (!reason && run.score !== rec.Score) reason = `the replay re-simulates to a score of ${run.score}, not ${rec.Score}`;
    if (!reason && run.play && run.play !== rec.Play) reason = 'the replay re-simulates to another play than it showed';
    if (reason) {
        await db.query(`UPDATE "${cls}" SET "Status" = 'refused', "Reason" = $2, "updatedAt" = now() WHERE "objectId" = $1 AND "Status" = 'pending'`, [id, reason]);
        return;
    }
    const done = await db.query(`UPDATE "${cls}" SET "Status" = 'proven', "updatedAt" = now() WHERE "objectId" = $1 AND "Status" = 'pending'`, [id]);
    if (done.rowCount) await db.query('SELECT pg_notify($1, $2)', [store.PROVEN, cls]);
}

// Replays of records that can no longer enter a list, older than the retention, are dropped:
// refused ones, and proven ones below the last row of their full list (records are never
// removed, so they stay below it). Names and scores stay.
async function upkeep(c, db) {
    const before = `now() - make_interval(secs => ${Number(c.replayRetentionDays) * 86400})`;
    for (const cls of rules.CLASSES) {
        await db.query(`UPDATE "${cls}" SET "Replay" = NULL WHERE "Status" = 'refused' AND "Replay" IS NOT NULL AND "updatedAt" <= ${before}`);
        for (const list of ['online', 'offline']) {
            const last = await db.query(`SELECT "Score" FROM "${cls}" WHERE "Status" = 'proven' AND "List" = $1
                ORDER BY "Score" DESC, "createdAt", "objectId" OFFSET $2 LIMIT 1`, [list, rules.LIST_MAX_ROWS - 1]);
            if (last.rows.length === 0) continue;
            await db.query(`UPDATE "${cls}" SET "Replay" = NULL WHERE "Status" = 'proven' AND "List" = $1 AND "Score" < $2
                AND "Replay" IS NOT NULL AND "updatedAt" <= ${before}`, [list, last.rows[0].Score]);
        }
    }
    await db.query(`DELETE FROM grimpaw_ticket WHERE expires_at < now() - interval '1 day'`);
    await db.query('DELETE FROM grimpaw_rate WHERE minute < $1', [Math.floor(Date.now() / 60000) - 2]);
}

async function runWorker(c) {
    const db = store.pool(c, 'grimpaw-score-worker');
    // The classes' tables are made by the first web process (Parse Server): wait for them.
    for (let tries = 0; ; tries++) {
        try {
            await store.prepare(db);
            break;
        } catch (e) {
            if (tries === 0) console.error(`score board: worker waiting for the board's tables (${e.message})`);
            await new Promise(r => setTimeout(r, 2000));
        }
    }
    // The queue's monitor finds checks taken by a worker that died: often enough that one comes
    // back soon after it expires.
    const pass = Math.max(1, Math.min(60, Math.ceil(c.checkExpireSeconds / 2)));
    const b = boss(c, { superviseIntervalSeconds: pass, monitorIntervalSeconds: pass });
    await b.start();
    await prepareQueue(b, c);
    const checks = c.workerChecks || processors();
    await b.work(store.CHECKS, { localConcurrency: checks, batchSize: 1, pollingIntervalSeconds: 0.5 }, async jobs => {
        for (const job of jobs) await check(c, db, job.data);
    });
    const tidy = () => upkeep(c, db).catch(e => console.error(`score board: upkeep: ${e.message}`));
    tidy();
    const timer = setInterval(tidy, c.upkeepSeconds * 1000);
    console.log(`score board: worker checking ${checks} records at once with ${c.game}`);
    const stop = () => {
        clearInterval(timer);
        b.stop({ graceful: true, timeout: 5000 }).catch(() => {}).finally(() => db.end().finally(() => process.exit(0)));
    };
    process.on('SIGTERM', stop);
    process.on('SIGINT', stop);
}

module.exports = { runWorker, boss, prepareQueue, check, upkeep };
