// Re-simulates a record's replay with the game itself: `grimpaw --replay FILE`, headless, in a
// scratch folder of its own, within a time limit and with its output bounded, and says whether
// the run comes to the record's mode and score. The game refuses a replay of another build or
// version, a damaged or truncated one, and one that does not re-simulate to what it records.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

// What the game prints: one JSON line; anything past this is not the game's answer.
const OUTPUT_MAX_BYTES = 4096;
// Replays already re-simulated and found sound, by their hash: the same run sent again (a copy
// re-sending a queued best, another process of the board) is not re-simulated again.
const KNOWN_MAX = 1000;
// Exit codes of grimpaw --replay (replay/replay_tool.h).
const UNREADABLE = 3;
const CHANGED = 4;

class ReplayCheck {
    constructor(config) {
        this.game = config.game;
        this.limitMs = config.replaySeconds * 1000;
        // At most one re-simulation per processor at a time; the rest wait their turn.
        this.slots = Math.max(1, os.availableParallelism ? os.availableParallelism() : os.cpus().length);
        this.waiting = [];
        this.known = new Map();
    }

    async turn() {
        if (this.slots > 0) {
            this.slots--;
            return;
        }
        await new Promise(resolve => this.waiting.push(resolve));
    }

    done() {
        const next = this.waiting.shift();
        if (next) next();
        else this.slots++;
    }

    // Why the record of mode `mode` (0..3) with `score` is refused, or null when its replay
    // re-simulates to exactly that.
    async refusal(mode, replayText, score) {
        const hash = crypto.createHash('sha256').update(replayText).digest('hex');
        let run = this.known.get(hash);
        if (!run) {
            await this.turn();
            try {
                run = await this.resimulate(Buffer.from(replayText, 'base64'));
            } finally {
                this.done();
            }
            if (run.refusal) return run.refusal;
            if (this.known.size >= KNOWN_MAX) this.known.delete(this.known.keys().next().value);
            this.known.set(hash, run);
        }
        if (run.mode !== mode) return `the replay is a run of mode ${run.mode + 1}, not of this class`;
        if (run.score !== score) return `the replay re-simulates to a score of ${run.score}, not ${score}`;
        return null;
    }

    // { mode, score } of the re-simulated run, or { refusal }.
    resimulate(bytes) {
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'grimpaw-replay-check-'));
        const file = path.join(dir, 'run.replay');
        fs.writeFileSync(file, bytes, { mode: 0o600 });
        const env = { PATH: process.env.PATH || '/usr/bin:/bin', HOME: dir, XDG_DATA_HOME: dir, XDG_CONFIG_HOME: dir,
                      XDG_STATE_HOME: dir, TMPDIR: dir, SDL_AUDIODRIVER: 'dummy', SDL_VIDEODRIVER: 'offscreen' };
        return new Promise(resolve => {
            let out = '', err = '', over = false, late = false;
            const child = spawn(this.game, ['--replay', file], { cwd: dir, env, stdio: ['ignore', 'pipe', 'pipe'] });
            const timer = setTimeout(() => { late = true; child.kill('SIGKILL'); }, this.limitMs);
            child.stdout.on('data', d => {
                out += d;
                if (out.length > OUTPUT_MAX_BYTES) { over = true; child.kill('SIGKILL'); }
            });
            child.stderr.on('data', d => { if (err.length < OUTPUT_MAX_BYTES) err += d; });
            const finish = result => {
                clearTimeout(timer);
                fs.rmSync(dir, { recursive: true, force: true });
                resolve(result);
            };
            child.on('error', e => finish({ refusal: `the replay cannot be checked now (${e.code || e.message})` }));
            child.on('close', code => {
                if (late) return finish({ refusal: `the replay takes longer than ${this.limitMs / 1000} s to re-simulate` });
                if (over) return finish({ refusal: 'the replay cannot be checked: the game said too much' });
                // The game's own reason, without the scratch file's name.
                const why = (err.split('\n').find(l => l.includes(file)) || '').split(`${file}: `).pop().trim();
                if (code === UNREADABLE) return finish({ refusal: `the replay cannot be re-simulated: ${why}` });
                if (code === CHANGED) return finish({ refusal: `the replay does not re-simulate to what it records: ${why}` });
                if (code !== 0) return finish({ refusal: 'the replay cannot be checked now' });
                const line = out.trim().split('\n').pop();
                let run;
                try { run = JSON.parse(line); } catch { run = null; }
                if (!run || !Number.isInteger(run.mode) || !Number.isInteger(run.score))
                    return finish({ refusal: 'the replay cannot be checked: the game gave no result' });
                finish({ mode: run.mode, score: run.score });
            });
        });
    }
}

module.exports = { ReplayCheck };
