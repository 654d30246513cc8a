// The score board server: Parse Server over PostgreSQL, behind the gate of lib/gate.js, with
// the four classes defined at start (fields, class-level permissions) and the board's own
// tables and indexes (lib/store.js). Configuration: lib/config.js. Run by server/start for
// development and by the systemd units of service/ in production; several of these processes
// may share one database.
//   index.js            a web process: the gate, the lists from memory, filing records
//   index.js --worker   a worker: proves filed records (lib/worker.js), on any machine
'use strict';
const path = require('path');
const express = require('express');
// Parse Server makes a logger as it is loaded, before it reads its options, and that one writes
// to ./logs under whatever folder the process was started from. Our own logger (logsFolder
// below) is the only one that writes files.
if (!process.env.PARSE_SERVER_LOGS_FOLDER) process.env.PARSE_SERVER_LOGS_FOLDER = 'null';
const { ParseServer } = require('parse-server');
const PostgresStorageAdapter = require('parse-server/lib/Adapters/Storage/Postgres/PostgresStorageAdapter').default;
const rules = require('./lib/rules');
const { gate } = require('./lib/gate');
const store = require('./lib/store');
const { Lists } = require('./lib/lists');
const { LookProcess } = require('./lib/look_process');
const worker = require('./lib/worker');

// Players find and create; nobody but the master key does anything else. Parse Server's own
// classes are closed to clients altogether (no sign-up, roles or installations; sessions come
// only from logins, which nobody can make).
const PLAYERS = { '*': true };
const NOBODY = {};
// A list leaves out each record's replay (kept so that it can be checked again; the master key
// reads it), so 60 rows stay a few kilobytes.
const recordPermissions = {
    find: PLAYERS, create: PLAYERS, get: NOBODY, count: NOBODY, update: NOBODY, delete: NOBODY, addField: NOBODY,
    protectedFields: { '*': ['Replay'] },
};
const closed = { find: NOBODY, create: NOBODY, get: NOBODY, count: NOBODY, update: NOBODY, delete: NOBODY, addField: NOBODY, protectedFields: { '*': [] } };

const definitions = [
    ...rules.CLASSES.map(className => ({
        className,
        // Play: the game's digest of the run's play (one record per run). Status: pending,
        // proven or refused (Reason: why). List: online (played on a ticket's seed) or offline.
        fields: {
            Name: { type: 'String', required: true }, Score: { type: 'Number', required: true }, Replay: { type: 'String' },
            Play: { type: 'String' }, Status: { type: 'String' }, List: { type: 'String' }, Reason: { type: 'String' },
        },
        classLevelPermissions: recordPermissions,
    })),
    ...['_User', '_Role', '_Installation'].map(className => ({ className, classLevelPermissions: closed })),
];

// The board keeps no files: every file operation is refused.
class NoFiles {
    createFile() { throw new Error('the score board keeps no files'); }
    deleteFile() { throw new Error('the score board keeps no files'); }
    getFileData() { throw new Error('the score board keeps no files'); }
    getFileLocation() { return ''; }
}

async function main() {
    const c = require('./lib/config').load();
    if (process.argv.includes('--worker')) return worker.runWorker(c);
    const internalHost = c.host === '0.0.0.0' || c.host === '::' ? '127.0.0.1' : c.host;
    const bracketed = internalHost.includes(':') ? `[${internalHost}]` : internalHost;
    const parse = new ParseServer({
        appId: c.appId,
        restAPIKey: c.restKey,
        masterKey: c.masterKey,
        masterKeyIps: c.masterKeyIps,
        // The adapter made here, so that it can reach PostgreSQL through a socket. (Query
        // plans, "explain", are refused at the gate.)
        databaseAdapter: new PostgresStorageAdapter({ uri: c.databaseURI, databaseOptions: c.databaseSocket ? { host: c.databaseSocket } : {} }),
        filesAdapter: new NoFiles(),
        serverURL: `http://${bracketed}:${c.port}${c.mountPath}`,
        cloud: path.join(__dirname, 'lib', 'cloud.js'),
        logsFolder: c.logsFolder || null,
        schema: { definitions, lockSchemas: true, strict: true, keepUnknownIndexes: true },
        allowClientClassCreation: false,
        allowCustomObjectId: false,
        enableAnonymousUsers: false,
        maxLimit: rules.LIST_MAX_ROWS,
        maxUploadSize: `${rules.RECORD_MAX_BYTES}b`,
        fileUpload: { enableForPublic: false, enableForAnonymousUser: false, enableForAuthenticatedUser: false },
        enableSanitizedErrorResponse: true,
        // One line per record would grow the log with the board; refusals are still logged.
        logLevels: { triggerBeforeSuccess: 'silly', triggerAfter: 'silly' },
        enableInsecureAuthAdapters: false,
        encodeParseObjectInCloudFunction: true,
        pages: { enableRouter: true },
    });
    await parse.start();
    const db = store.pool(c, 'grimpaw-score-board', 20);
    await store.prepare(db);
    // Filing a looked-at record has connections of its own: the counts of a flood's requests
    // never hold it.
    const filing = store.pool(c, 'grimpaw-score-filing', 5);
    // This process only files checks: the workers take them and keep the queue.
    const boss = worker.boss(c, { supervise: false, schedule: false });
    await boss.start();
    await worker.prepareQueue(boss, c);
    const lists = new Lists(c, db);
    await lists.start();
    const looker = new LookProcess(c);

    const app = express();
    app.disable('x-powered-by');
    // No "trust proxy": the gate alone reads a proxy's header, and only from the proxy's socket.
    app.use(c.mountPath, gate(c, { db, filing, boss, looker, lists }), parse.app);
    const server = app.listen(c.port, c.host, () => {
        console.log(`score board: listening on ${c.host} port ${c.port}${c.mountPath}`);
    });
    server.on('error', e => {
        console.error(`score board: cannot listen on ${c.host} port ${c.port}: ${e.message}`);
        process.exit(1);
    });
    const stop = () => server.close(() => Promise.allSettled([looker.stop(), lists.stop(), boss.stop({ graceful: false }), db.end(), filing.end(), parse.handleShutdown()])
        .finally(() => process.exit(0)));
    process.on('SIGTERM', stop);
    process.on('SIGINT', stop);
}

main().catch(e => {
    console.error(`score board: ${e.message || e}`);
    process.exit(1);
});
