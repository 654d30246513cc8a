// The looks at replays (lib/replay_check.js's Looker) run in a small process of their own, next
// to each web process: starting the game costs a fork of the process that starts it, and a fork
// of a web process (Parse Server and all, a few hundred megabytes) holds its event loop for
// milliseconds, which under a flood of replays would hold every request with it. This process
// holds little, so its forks are cheap, and the web process only passes bytes to it.
'use strict';
const { fork } = require('child_process');

if (require.main === module) {
    // The look process: one Looker, asked over IPC.
    const { Looker } = require('./replay_check');
    let looker = null;
    process.on('message', m => {
        if (m.config) looker = new Looker(m.config);
        else looker.look(m.bytes, m.rank).then(result => process.send({ id: m.id, result }));
    });
    process.on('disconnect', () => process.exit(0));
} else {
    class LookProcess {
        constructor(config) {
            this.config = { game: config.game, replaySeconds: config.replaySeconds, lookQueueMax: config.lookQueueMax };
            this.pending = new Map();
            this.next = 0;
            this.start();
        }

        start() {
            this.child = fork(__filename, [], { serialization: 'advanced', stdio: ['ignore', 'inherit', 'inherit', 'ipc'] });
            this.child.send({ config: this.config });
            this.child.on('message', ({ id, result }) => {
                const done = this.pending.get(id);
                this.pending.delete(id);
                if (done) done(result);
            });
            this.child.on('exit', () => {
                for (const done of this.pending.values()) done({ later: 'the replay cannot be looked at now' });
                this.pending.clear();
                if (!this.stopped) setTimeout(() => this.start(), 200);
            });
        }

        // As Looker.look.
        look(bytes, rank) {
            return new Promise(resolve => {
                const id = this.next++;
                this.pending.set(id, resolve);
                this.child.send({ id, bytes, rank });
            });
        }

        stop() {
            this.stopped = true;
            this.child.kill();
        }
    }
    module.exports = { LookProcess };
}
