// The game itself judges a record's replay, in a scratch folder of its own, within a time limit
// and with its output bounded:
//   look(bytes)       grimpaw --replay-info FILE: what the replay says it is (mode, score, name,
//                     ticket, seed, autoplay, play digest), without re-simulating: cheap, done
//                     while the record is filed, so a replay the game refuses outright costs no check;
//   resimulate(bytes) grimpaw --replay FILE: the run played again, done by the workers.
// The game refuses a replay of another version or of other sources, a damaged or truncated one,
// one that costs more than a real run can, and one that does not re-simulate to what it records.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

// What the game prints on stdout: one JSON line; anything past this is not the game's answer.
const OUTPUT_MAX_BYTES = 4096;
// The end of its stderr that is kept: its reason is the last line naming the file, after
// whatever else it logged on the way.
const ERRORS_KEPT_BYTES = 4096;
// Exit codes of grimpaw --replay and --replay-info (replay/replay_tool.h).
const UNREADABLE = 3;
const CHANGED = 4;
// Looks remembered by the replay's hash, refusals too: the same replay sent again (a game
// re-sending a queued best, or a flood of one crafted file) is not looked at again.
const KNOWN_MAX = 2000;

// The niceness of a look for an address's second or later attempt in a minute.
const REPEAT_NICENESS = 10;

const PLAY = /^[0-9a-f]{64}$/;
const SEED = /^[0-9]{1,20}$/;
const TICKET = /^[A-Za-z0-9_-]{0,64}$/;

function processors() {
    return Math.max(1, os.availableParallelism ? os.availableParallelism() : os.cpus().length);
}

// The game's reason for refusing FILE, from its stderr: the last line that names the file,
// without the file's name.
function reasonOf(stderr, file) {
    const marker = `${file}: `;
    const lines = stderr.split('\n').filter(l => l.includes(marker));
    if (lines.length === 0) return 'the game gave no reason';
    const last = lines[lines.length - 1];
    return last.slice(last.lastIndexOf(marker) + marker.length).trim() || 'the game gave no reason';
}

// Runs the game on the replay's bytes: { code, signal, out, err, late, over, failed, file }.
// `nice`: the game's niceness (0 as this process; higher gives the processor to others first).
function runGame(game, args, bytes, limitMs, nice = 0) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'grimpaw-replay-check-'));
    const file = path.join(dir, 'run.replay');
    fs.writeFileSync(file, bytes, { mode: 0o600 });
    const env = { PATH: process.env.PATH || '/usr/bin:/bin', HOME: dir, XDG_DATA_HOME: dir, XDG_CONFIG_HOME: dir,
                  XDG_STATE_HOME: dir, TMPDIR: dir, SDL_AUDIODRIVER: 'dummy', SDL_VIDEODRIVER: 'offscreen' };
    return new Promise(resolve => {
        let out = '', err = '', over = false, late = false, failed = null;
        const child = spawn(game, [...args, file], { cwd: dir, env, stdio: ['ignore', 'pipe', 'pipe'] });
        if (nice && child.pid) try { os.setPriority(child.pid, nice); } catch { /* gone already: its close reports it */ }
        const timer = setTimeout(() => { late = true; child.kill('SIGKILL'); }, limitMs);
        child.stdout.on('data', d => {
            out += d;
            if (out.length > OUTPUT_MAX_BYTES) { over = true; child.kill('SIGKILL'); }
        });
        child.stderr.on('data', d => {
            err += d;
            if (err.length > 2 * ERRORS_KEPT_BYTES) err = err.slice(-ERRORS_KEPT_BYTES);
        });
        child.on('error', e => { failed = e; });
        child.on('close', (code, signal) => {
            clearTimeout(timer);
            fs.rmSync(dir, { recursive: true, force: true });
            resolve({ code, signal, out, err, late, over, failed, file });
        });
    });
}

// The JSON line the game printed, or null.
function answerOf(out) {
    try {
        const v = JSON.parse(out.trim().split('\n').pop());
        return v && typeof v === 'object' ? v : null;
    } catch {
        return null;
    }
}

// What a replay says it is, as { info } or { refusal } (final: the record is refused) or
// { later } (the look could not be done now: the record is not refused).
function infoOf(r, limitMs) {
    if (r.failed) return { later: `the replay cannot be looked at now (${r.failed.code || r.failed.message})` };
    if (r.late) return { refusal: `the replay takes longer than ${limitMs / 1000} s to read` };
    if (r.over) return { refusal: 'the replay cannot be read: the game said too much' };
    if (r.code === UNREADABLE) return { refusal: `the replay cannot be re-simulated: ${reasonOf(r.err, r.file)}` };
    if (r.signal) return { refusal: `the game stopped on this replay (${r.signal})` };
    if (r.code !== 0) return { later: 'the replay cannot be looked at now' };
    const v = answerOf(r.out);
    if (!v || !Number.isInteger(v.mode) || !Number.isInteger(v.score) || typeof v.name !== 'string' ||
        typeof v.ticket !== 'string' || !TICKET.test(v.ticket) || typeof v.seed !== 'string' || !SEED.test(v.seed) ||
        typeof v.autoplay !== 'boolean' || typeof v.play !== 'string' || !PLAY.test(v.play))
        return { later: 'the replay cannot be looked at: the game gave no answer this board reads (is it the players\' build?)' };
    return { info: { mode: v.mode, score: v.score, name: v.name, ticket: v.ticket, seed: v.seed, autoplay: v.autoplay, play: v.play } };
}

// Looks at replays while their records are filed: one `grimpaw --replay-info` per processor at
// once, at most `queueMax` more waiting. The waiting are served fewest-attempts-first (the
// attempts the address made this minute, as the rate limit counted them), so a flood from many
// addresses cannot hold back a player who files one record; when the queue is full, the
// waiter with the most attempts is told to come back later, the newcomer if it has as many.
// The look of an address's second or later attempt this minute runs niced, so a player's first
// is not slowed by a flood's many.
class Looker {
    constructor(config) {
        this.game = config.game;
        this.limitMs = config.replaySeconds * 1000;
        this.slots = processors();
        this.queueMax = config.lookQueueMax;
        this.waiting = [];  // { rank, order, resolve }, in no order
        this.order = 0;
        this.known = new Map();
    }

    // { info } | { refusal } | { later } | { busy } for the replay's bytes; `rank`: how many
    // attempts its sender made this minute.
    async look(bytes, rank = 1) {
        const hash = crypto.createHash('sha256').update(bytes).digest('hex');
        const known = this.known.get(hash);
        if (known) return known;
        if (!(await this.turn(rank))) return { busy: true };
        let result;
        try {
            result = infoOf(await runGame(this.game, ['--replay-info'], bytes, this.limitMs, rank > 1 ? REPEAT_NICENESS : 0), this.limitMs);
        } finally {
            this.done();
        }
        if (!result.later) {
            if (this.known.size >= KNOWN_MAX) this.known.delete(this.known.keys().next().value);
            this.known.set(hash, result);
        }
        return result;
    }

    // Resolves true at this request's turn, false when it is turned away.
    turn(rank) {
        if (this.slots > 0) {
            this.slots--;
            return Promise.resolve(true);
        }
        return new Promise(resolve => {
            const me = { rank, order: this.order++, resolve };
            if (this.waiting.length >= this.queueMax) {
                let worst = -1;
                for (let i = 0; i < this.waiting.length; i++)
                    if (worst < 0 || this.waiting[i].rank > this.waiting[worst].rank ||
                        (this.waiting[i].rank === this.waiting[worst].rank && this.waiting[i].order > this.waiting[worst].order)) worst = i;
                if (worst < 0 || this.waiting[worst].rank <= rank) return resolve(false);
                this.waiting.splice(worst, 1)[0].resolve(false);
            }
            this.waiting.push(me);
        });
    }

    done() {
        if (this.waiting.length === 0) {
            this.slots++;
            return;
        }
        let best = 0;
        for (let i = 1; i < this.waiting.length; i++)
            if (this.waiting[i].rank < this.waiting[best].rank ||
                (this.waiting[i].rank === this.waiting[best].rank && this.waiting[i].order < this.waiting[best].order)) best = i;
        this.waiting.splice(best, 1)[0].resolve(true);
    }
}

// The check of one record: its replay re-simulated. { mode, score, play } of the run, or
// { refusal } (final) or { later } (try again: the game could not be run).
async function resimulate(game, bytes, limitMs) {
    const r = await runGame(game, ['--replay'], bytes, limitMs);
    if (r.failed) return { later: `the replay cannot be checked now (${r.failed.code || r.failed.message})` };
    if (r.late) return { refusal: `the replay takes longer than ${limitMs / 1000} s to re-simulate` };
    if (r.over) return { refusal: 'the replay cannot be checked: the game said too much' };
    if (r.code === UNREADABLE) return { refusal: `the replay cannot be re-simulated: ${reasonOf(r.err, r.file)}` };
    if (r.code === CHANGED) return { refusal: `the replay does not re-simulate to what it records: ${reasonOf(r.err, r.file)}` };
    if (r.signal) return { refusal: `the game stopped on this replay (${r.signal})` };
    if (r.code !== 0) return { later: `the replay cannot be checked now (exit ${r.code})` };
    const v = answerOf(r.out);
    if (!v || !Number.isInteger(v.mode) || !Number.isInteger(v.score))
        return { later: 'the replay cannot be checked: the game gave no result' };
    return { mode: v.mode, score: v.score, play: typeof v.play === 'string' ? v.play : null };
}

module.exports = { Looker, resimulate, reasonOf, processors };
