// Writes a backup of the score board's database with pg_dump (custom format, restorable with
// pg_restore) into GRIMPAW_SCORE_BACKUP_DIR, as scores-<UTC time>.dump, readable by its owner
// only, and keeps the newest GRIMPAW_SCORE_BACKUP_KEEP of them. The database is the one the
// server uses (GRIMPAW_SCORE_DATABASE_URI and GRIMPAW_SCORE_DATABASE_SOCKET, lib/config.js).
// A dump is written under a temporary name and renamed when pg_dump has succeeded, so a
// failed run leaves no partial backup behind and removes no old one.
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const DEFAULT_DIR = '/var/backups/grimpaw-score-board';
const DEFAULT_KEEP = 14;
const DUMP_NAME = /^scores-\d{8}T\d{6}Z\.dump$/;

function fail(msg) {
    console.error(`score board backup: ${msg}`);
    process.exit(1);
}

const env = process.env;
const uri = env.GRIMPAW_SCORE_DATABASE_URI;
if (!uri) fail('GRIMPAW_SCORE_DATABASE_URI is not set');
const dir = env.GRIMPAW_SCORE_BACKUP_DIR || DEFAULT_DIR;
const keep = Number(env.GRIMPAW_SCORE_BACKUP_KEEP || DEFAULT_KEEP);
if (!Number.isInteger(keep) || keep < 1) fail('GRIMPAW_SCORE_BACKUP_KEEP must be a whole number above 0');

let u;
try { u = new URL(uri); } catch { fail('GRIMPAW_SCORE_DATABASE_URI is not a URI'); }
// The connection goes to pg_dump in its environment: a password never shows in a process list.
const pg = {
    PGHOST: env.GRIMPAW_SCORE_DATABASE_SOCKET || u.hostname || 'localhost',
    PGPORT: u.port || '5432',
    PGDATABASE: decodeURIComponent(u.pathname.slice(1)),
    PGUSER: decodeURIComponent(u.username),
    ...(u.password ? { PGPASSWORD: decodeURIComponent(u.password) } : {}),
};

fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
const stamp = new Date().toISOString().replace(/[-:]/g, '').replace(/\.\d+Z$/, 'Z');
const final = path.join(dir, `scores-${stamp}.dump`);
const partial = `${final}.partial`;
const r = spawnSync('pg_dump', ['--format=custom', '--no-owner', `--file=${partial}`],
    { env: { PATH: env.PATH || '/usr/bin:/bin', ...pg }, stdio: ['ignore', 'inherit', 'inherit'] });
if (r.error || r.status !== 0) {
    fs.rmSync(partial, { force: true });
    fail(r.error ? `cannot run pg_dump: ${r.error.message}` : `pg_dump failed (exit ${r.status})`);
}
fs.chmodSync(partial, 0o600);
fs.renameSync(partial, final);
const dumps = fs.readdirSync(dir).filter(n => DUMP_NAME.test(n)).sort();
for (const old of dumps.slice(0, Math.max(0, dumps.length - keep))) fs.rmSync(path.join(dir, old));
console.log(`score board backup: ${final} (${fs.statSync(final).size} bytes; ${Math.min(dumps.length, keep)} kept)`);
