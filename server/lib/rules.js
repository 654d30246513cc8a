// What the score board takes and serves. Every other part of the server (the gate and its
// routes, the class definitions, the lists, the workers) reads these facts from here.
'use strict';

// One class per mode, mode index + 1: the classes the game writes to and lists.
const CLASSES = ['HighScore1', 'HighScore2', 'HighScore3', 'HighScore4'];

// The fields of a record, all required, no others. Name: the player's name, 0 to NAME_MAX_CHARS
// characters counted as Unicode code points (the game's name field counts code points too), the
// same name the run was played under (the replay carries it; see nameFault for what a name may
// hold). Score: a whole number from 0 to SCORE_CEILING.
// Replay: the run behind the score, as the game records it (base64 of the replay file), at most
// REPLAY_MAX_CHARS characters (the game's own cap, kReplayTextMaxChars: a 5-minute run is about
// 17,000). A worker re-simulates it, and the record is listed only when its mode and score come out.
const FIELDS = ['Name', 'Score', 'Replay'];
const NAME_MAX_CHARS = 10;
const REPLAY_MAX_CHARS = 256 * 1024;

// No real run reaches this (see server/README.md, "The score ceiling"): a chain pays at most
// 210 points per Grimpaw it absorbs, a player taps a few times a second, and the best the
// autoplay player reaches is about 150,000 in 410 seconds. Well inside the game's 32-bit score.
const SCORE_CEILING = 100000000;

// The one list the game asks for: highest score first, at most LIST_MAX_ROWS rows.
const LIST_ORDER = '-Score';
const LIST_MAX_ROWS = 60;

// A record's JSON body is a short name, a number and its replay; anything longer is not a record.
const RECORD_MAX_BYTES = 1024 + REPLAY_MAX_CHARS;

// Characters that show nothing on their own: white space, format characters (U+200B ...) and
// combining marks. A name made only of them is refused; among visible ones they are fine (the
// joiner inside an emoji).
const INVISIBLE = /^[\p{Z}\s\p{Cf}\p{M}]+$/u;
// C0 and C1 control characters, U+0000 (which PostgreSQL cannot store) among them.
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;

// Why a name is refused, or null. The empty name is a name (the game shows it as "No Name").
function nameFault(name) {
    if (!name.isWellFormed()) return 'Name must be text: it holds a lone surrogate';
    if (CONTROL.test(name)) return 'Name must not hold a control character';
    if ([...name].length > NAME_MAX_CHARS) return `Name must be 0 to ${NAME_MAX_CHARS} characters`;
    if (name !== '' && INVISIBLE.test(name)) return 'Name must hold a visible character';
    return null;
}

// Why a record is refused, or null when it is sound. `rec` maps field names to decoded JSON
// values; `keys` are the field names the request sets.
function recordFault(keys, rec) {
    for (const k of keys) if (!FIELDS.includes(k)) return `unknown field "${k}": a record has only ${FIELDS.join(' and ')}`;
    for (const k of ['Name', 'Score']) if (!keys.includes(k)) return `${k} is required`;
    const name = rec.Name;
    if (typeof name !== 'string') return 'Name must be a string';
    const nameWrong = nameFault(name);
    if (nameWrong) return nameWrong;
    const score = rec.Score;
    if (typeof score !== 'number' || !Number.isInteger(score)) return 'Score must be a whole number';
    if (score < 0 || Object.is(score, -0) || score > SCORE_CEILING) return `Score must be from 0 to ${SCORE_CEILING}`;
    if (!keys.includes('Replay')) return 'Replay is required: a score is listed only with the run that made it';
    const replay = rec.Replay;
    if (typeof replay !== 'string' || replay.length < 1 || replay.length > REPLAY_MAX_CHARS || replay.length % 4 !== 0 ||
        !/^[A-Za-z0-9+/]*={0,2}$/.test(replay))
        return `Replay must be a replay as base64 text of at most ${REPLAY_MAX_CHARS} characters`;
    return null;
}

module.exports = { CLASSES, nameFault, FIELDS, NAME_MAX_CHARS, REPLAY_MAX_CHARS, SCORE_CEILING, LIST_ORDER, LIST_MAX_ROWS, RECORD_MAX_BYTES, recordFault };
