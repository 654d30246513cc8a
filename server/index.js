// The score board server: Parse Server over PostgreSQL, behind the gate of lib/gate.js, with
// the four classes defined at start (fields, class-level permissions) and an index on Score.
// Configuration: lib/config.js. Run by server/start for development and by the systemd unit
// of service/ in production; several of these processes may share one database.
'use strict';
const path = require('path');
const express = require('express');
// Parse Server makes a logger as it is loaded, before it reads its options, and that one writes
// to ./logs under whatever folder the process was started from. Our own logger (logsFolder
// below) is the only one that writes files.
if (!process.env.PARSE_SERVER_LOGS_FOLDER) process.env.PARSE_SERVER_LOGS_FOLDER = 'null';
const { ParseServer } = require('parse-server');
const { createClient } = require('parse-server/lib/Adapters/Storage/Postgres/PostgresClient');
const PostgresStorageAdapter = require('parse-server/lib/Adapters/Storage/Postgres/PostgresStorageAdapter').default;
const rules = require('./lib/rules');
const { gate } = require('./lib/gate');

const MINUTE_MS = 60 * 1000;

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
        fields: { Name: { type: 'String', required: true }, Score: { type: 'Number', required: true }, Replay: { type: 'String', required: true } },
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

// How to reach PostgreSQL: the URI, or its socket folder when one is configured.
function connection(c) {
    return c.databaseSocket ? { host: c.databaseSocket } : {};
}

// The sorted list reads the first rows of this index, however many records a class holds.
async function createScoreIndexes(c) {
    // A connection of its own, named apart from Parse Server's pool.
    const { client } = createClient(c.databaseURI, { ...connection(c), application_name: 'grimpaw-score-index' });
    try {
        for (const cls of rules.CLASSES) {
            await client.none('CREATE INDEX IF NOT EXISTS $1:name ON $2:name ("Score" DESC)', [`${cls}_Score_desc`, cls]);
            // A record is stored once: a game whose reply was lost sends the same best again
            // (same name, same run), and PostgreSQL refuses it, which Parse Server answers as a
            // duplicate (code 137) that the game takes as "the board has it".
            try {
                await client.none('CREATE UNIQUE INDEX IF NOT EXISTS $1:name ON $2:name ("Name", md5("Replay"))', [`${cls}_record_once`, cls]);
            } catch (err) {
                // A database that already holds repeats keeps working, without the refusal.
                console.error(`score board: ${cls} holds a record twice, so repeats are not refused: ${err.message}`);
            }
        }
    } finally {
        await client.$pool.end();  // this connection only: Parse Server keeps its own
    }
}

async function main() {
    const c = require('./lib/config').load();
    const internalHost = c.host === '0.0.0.0' || c.host === '::' ? '127.0.0.1' : c.host;
    const bracketed = internalHost.includes(':') ? `[${internalHost}]` : internalHost;
    const parse = new ParseServer({
        appId: c.appId,
        restAPIKey: c.restKey,
        masterKey: c.masterKey,
        masterKeyIps: c.masterKeyIps,
        // The adapter made here, so that it can reach PostgreSQL through a socket. (Query
        // plans, "explain", are refused at the gate.)
        databaseAdapter: new PostgresStorageAdapter({ uri: c.databaseURI, databaseOptions: connection(c) }),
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
        rateLimit: [{
            requestPath: '/classes/*',
            requestMethods: ['POST'],
            requestTimeWindow: MINUTE_MS,
            requestCount: c.createsPerMinute,
            includeInternalRequests: true,
            errorResponseMessage: `at most ${c.createsPerMinute} new records a minute from one address`,
        }],
        enableSanitizedErrorResponse: true,
        // One line per record would grow the log with the board; refusals are still logged.
        logLevels: { triggerBeforeSuccess: 'silly', triggerAfter: 'silly' },
        enableInsecureAuthAdapters: false,
        encodeParseObjectInCloudFunction: true,
        pages: { enableRouter: true },
    });
    await parse.start();
    await createScoreIndexes(c);

    const app = express();
    app.disable('x-powered-by');
    if (c.trustProxy) app.set('trust proxy', c.trustProxy);
    app.use(c.mountPath, gate(c.masterKey, { serverURL: `http://${bracketed}:${c.port}${c.mountPath}`, appId: c.appId, masterKey: c.masterKey }), parse.app);
    const server = app.listen(c.port, c.host, () => {
        console.log(`score board: listening on ${c.host} port ${c.port}${c.mountPath}`);
    });
    server.on('error', e => {
        console.error(`score board: cannot listen on ${c.host} port ${c.port}: ${e.message}`);
        process.exit(1);
    });
    const stop = () => server.close(() => parse.handleShutdown().finally(() => process.exit(0)));
    process.on('SIGTERM', stop);
    process.on('SIGINT', stop);
}

main().catch(e => {
    console.error(`score board: ${e.message || e}`);
    process.exit(1);
});
