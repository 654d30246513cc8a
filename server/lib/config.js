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
    // The reverse proxy's own addresses (comma-separated, no ranges): a request whose socket
    // comes from one of them is counted by the address the proxy names in X-Forwarded-For (its
    // last entry). Every other request is counted by its socket's address, whatever it says.
    // Empty: no proxy.
    trustProxy: ['GRIMPAW_SCORE_TRUST_PROXY', 'trustProxy', ''],
    // New records (create attempts) an address may send per minute, and seeds it may ask for,
    // counted across every process of the board in PostgreSQL; beyond that it is told to wait.
    createsPerMinute: ['GRIMPAW_SCORE_CREATES_PER_MINUTE', 'createsPerMinute', '30'],
    // How long a seed's ticket stays good, in seconds.
    ticketSeconds: ['GRIMPAW_SCORE_TICKET_SECONDS', 'ticketSeconds', '3600'],
    // Records a process looks at (grimpaw --replay-info) at once is one per processor; at most
    // this many more wait, the rest are told to come back later.
    lookQueueMax: ['GRIMPAW_SCORE_LOOK_QUEUE_MAX', 'lookQueueMax', '64'],
    // Records waiting for their check, on the whole board; past it new ones are told to come
    // back later.
    checkQueueMax: ['GRIMPAW_SCORE_CHECK_QUEUE_MAX', 'checkQueueMax', '20000'],
    // Checks one worker runs at once (0: one per processor).
    workerChecks: ['GRIMPAW_SCORE_WORKER_CHECKS', 'workerChecks', '0'],
    // Seconds a check may stay taken by a worker before it is given to another (a worker that
    // died with it); well above replaySeconds.
    checkExpireSeconds: ['GRIMPAW_SCORE_CHECK_EXPIRE_SECONDS', 'checkExpireSeconds', '60'],
    // Days a replay is kept after its record can no longer enter any list (refused, or below
    // the last row of its list); then it is dropped, the record's name and score stay.
    replayRetentionDays: ['GRIMPAW_SCORE_REPLAY_RETENTION_DAYS', 'replayRetentionDays', '30'],
    // Seconds between two passes of the worker's upkeep (dropping replays, old tickets, counts).
    upkeepSeconds: ['GRIMPAW_SCORE_UPKEEP_SECONDS', 'upkeepSeconds', '3600'],
    // Origins (scheme://host[:port], comma-separated) of the web version allowed to call the
    // board from a browser. Empty: none.
    allowedOrigins: ['GRIMPAW_SCORE_ALLOWED_ORIGINS', 'allowedOrigins', ''],
    // For measuring only: "1" takes runs the game's autoplay player played. Never set on a board
    // players use: every copy of the game can play such runs by itself.
    admitAutoplay: ['GRIMPAW_SCORE_ADMIT_AUTOPLAY', 'admitAutoplay', '0'],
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
    const whole = (key, min, max) => {
        const v = Number(c[key]);
        if (!Number.isInteger(v) || v < min || v > max) throw new Error(`${key} ${c[key]} is not a whole number from ${min} to ${max}`);
        c[key] = v;
    };
    whole('ticketSeconds', 10, 7 * 24 * 3600);
    whole('lookQueueMax', 0, 100000);
    whole('checkQueueMax', 1, 100000000);
    whole('workerChecks', 0, 1024);
    whole('checkExpireSeconds', 1, 3600);
    whole('upkeepSeconds', 1, 7 * 24 * 3600);
    const days = Number(c.replayRetentionDays);
    if (!Number.isFinite(days) || days < 0) throw new Error(`replayRetentionDays ${c.replayRetentionDays} is not a number of days`);
    c.replayRetentionDays = days;
    if (c.admitAutoplay !== '0' && c.admitAutoplay !== '1') throw new Error('admitAutoplay is 0 or 1');
    c.admitAutoplay = c.admitAutoplay === '1';
    const list = v => v.split(',').map(s => s.trim()).filter(Boolean);
    c.allowedOrigins = list(c.allowedOrigins);
    for (const o of c.allowedOrigins)
        if (!/^https?:\/\/[^/\s]+$/.test(o)) throw new Error(`the allowed origin ${o} is not scheme://host[:port]`);
    c.trustProxy = list(c.trustProxy);
    for (const a of c.trustProxy)
        if (!require('net').isIP(a))
            throw new Error(`the proxy ${a} is not an address: name the proxy's own address (e.g. 127.0.0.2 with nginx's proxy_bind), not a range`);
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
