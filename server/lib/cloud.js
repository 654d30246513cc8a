// Cloud Code: records are filed only through the board's own route (lib/gate.js: looked at,
// stored pending, proven by a worker), never created through Parse Server, even with the
// master key; only the master key changes one.
'use strict';
const rules = require('./rules');

for (const cls of rules.CLASSES) {
    Parse.Cloud.beforeSave(cls, request => {
        if (!request.original)
            throw new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, 'records are filed with POST /classes through the board, which checks them');
        if (!request.master) throw new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, 'records are never changed');
    });
}
