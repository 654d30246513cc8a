// Cloud Code: every record is checked before it is stored, whoever sends it and by whatever
// route, with the same rules as the gate in front of the server.
'use strict';
const rules = require('./rules');
const { ReplayCheck } = require('./replay_check');

const replays = new ReplayCheck(require('./config').load());

// Parse Server's own bookkeeping, not fields of a record.
const BOOKKEEPING = ['objectId', 'createdAt', 'updatedAt', 'ACL'];

for (const cls of rules.CLASSES) {
    Parse.Cloud.beforeSave(cls, async request => {
        if (request.original && !request.master) throw new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, 'records are never changed');
        // The record as it would be stored: a new one's fields, or an old one's with the change.
        const rec = {};
        for (const [k, v] of Object.entries(request.object.attributes)) if (!BOOKKEEPING.includes(k)) rec[k] = v;
        const fault = rules.recordFault(Object.keys(rec), rec);
        if (fault) throw new Parse.Error(Parse.Error.VALIDATION_ERROR, fault);
        // The score stands only if its run, re-simulated by the game itself, comes to it.
        if (!request.original) {
            const refusal = await replays.refusal(rules.CLASSES.indexOf(cls), rec.Replay, rec.Score);
            if (refusal) throw new Parse.Error(Parse.Error.VALIDATION_ERROR, refusal);
        }
    });
}
