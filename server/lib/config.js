// The score board's configuration: from a JSON file named by GRIMPAW_SCORE_CONFIG (when set)
// and from the environment, which wins. No key has a default: a server without its keys does
// not start.
'use strict';
const fs = require('fs');

// Setting: [environment variable, key in the file, default (undefined: required)].
const SETTINGS = {
    appId: ['GRIMPAW_SCORE_APP_ID', 'appId', undefined],
    restKey: ['GRIMPAW_SCORE_REST_KEY', 'restKey', undefined],
    masterKey: ['GRIMPAW_SCORE_MASTER_KEY', 'masterKey', undefined],
    databaseURI: ['GRIMPAW_SCORE_DATABASE_URI', 'databaseURI', undefined],
    // A folder holding PostgreSQL's Unix socket (e.g. /var/run/postgresql): the database is
    // then reached through it, as the service's own system user, with no password.
    databaseSocket: ['GRIMPAW_SCORE_DATABASE_SOCKET', 'databaseSocket', ''],
    host: ['GRIMPAW_SCORE_HOST', 'host', '127.0.0.1'],
    port: ['GRIMPAW_SCORE_PORT', 'port', '1337'],
    mountPath: ['GRIMPAW_SCORE_MOUNT_PATH', 'mountPath', '/parse'],
    // Addresses (or CIDR ranges), comma-separated, from which the master key is taken.
    masterKeyIps: ['GRIMPAW_SCORE_MASTER_KEY_IPS', 'masterKeyIps', '127.0.0.1,::1'],
    // Express's "trust proxy": "loopback" behind a reverse proxy on the same machine, so that a
    // client's address (rate limit, master key) is the one the proxy saw. Empty: trust none.
    trustProxy: ['GRIMPAW_SCORE_TRUST_PROXY', 'trustProxy', ''],
    // New records an address may add per minute; beyond that it is told to wait.
    createsPerMinute: ['GRIMPAW_SCORE_CREATES_PER_MINUTE', 'createsPerMinute', '30'],
    // The game's executable, of the very build the players have: every record's replay is
    // re-simulated with it (grimpaw --replay FILE) before the record is stored.
    game: ['GRIMPAW_SCORE_GAME', 'game', undefined],
    // Seconds a replay may take to re-simulate (a 5-minute run takes well under 2); past them
    // the record is refused.
    replaySeconds: ['GRIMPAW_SCORE_REPLAY_SECONDS', 'replaySeconds', '10'],
    // A folder for Parse Server's log files; empty: the log goes to standard output only.
    logsFolder: ['GRIMPAW_SCORE_LOGS', 'logsFolder', ''],
};

// The shortest master key accepted: it is the one secret that opens everything.
const MASTER_KEY_MIN_CHARS = 20;

function load(env = process.env) {
    let file = {};
    if (env.GRIMPAW_SCORE_CONFIG) {
        try {
            file = JSON.parse(fs.readFileSync(env.GRIMPAW_SCORE_CONFIG, 'utf8'));
        } catch (e) {
            throw new Error(`cannot read the configuration ${env.GRIMPAW_SCORE_CONFIG}: ${e.message}`);
        }
        if (file === null || typeof file !== 'object' || Array.isArray(file))
            throw new Error(`${env.GRIMPAW_SCORE_CONFIG}: the configuration is a JSON object`);
    }
    const c = {};
    for (const [name, [envName, fileKey, dflt]] of Object.entries(SETTINGS)) {
        let v = env[envName] !== undefined && env[envName] !== '' ? env[envName] : file[fileKey];
        if (v === undefined || v === null || v === '') v = dflt;
        if (v === undefined) throw new Error(`${envName} (or "${fileKey}" in the configuration file) is not set`);
        c[name] = String(v);
    }
    if (c.masterKey.length < MASTER_KEY_MIN_CHARS) throw new Error(`the master key must be at least ${MASTER_KEY_MIN_CHARS} characters`);
    if (c.masterKey === c.appId || c.masterKey === c.restKey) throw new Error('the master key must differ from the application ID and the REST key');
    const port = Number(c.port);
    if (!Number.isInteger(port) || port < 1 || port > 65535) throw new Error(`port ${c.port} is not a port number`);
    c.port = port;
    const creates = Number(c.createsPerMinute);
    if (!Number.isInteger(creates) || creates < 1) throw new Error(`createsPerMinute ${c.createsPerMinute} is not a whole number above 0`);
    c.createsPerMinute = creates;
    const seconds = Number(c.replaySeconds);
    if (!Number.isFinite(seconds) || seconds <= 0 || seconds > 600) throw new Error(`replaySeconds ${c.replaySeconds} is not from above 0 to 600`);
    c.replaySeconds = seconds;
    if (!c.game.startsWith('/')) throw new Error(`the game ${c.game} must be an absolute path`);
    try {
        fs.accessSync(c.game, fs.constants.X_OK);
    } catch (e) {
        throw new Error(`the game ${c.game} cannot be run: ${e.message}`);
    }
    if (!c.mountPath.startsWith('/')) throw new Error(`the mount path ${c.mountPath} must start with /`);
    c.masterKeyIps = c.masterKeyIps.split(',').map(s => s.trim()).filter(Boolean);
    return c;
}

module.exports = { load, SETTINGS };
