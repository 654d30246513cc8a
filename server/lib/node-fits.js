// Exits 0 when the Node.js running it is one the score board runs on: a version within the
// range of "engines.node" in server/package.json ("||"-separated ">=A.B.C <D.E.F" pairs).
// Written for old releases too, since it judges them.
'use strict';
var range = require('../package.json').engines.node;
function parts(v) { return v.replace(/^v/, '').split('.').map(Number); }
function cmp(a, b) {
    for (var i = 0; i < 3; i++) if ((a[i] || 0) !== (b[i] || 0)) return (a[i] || 0) < (b[i] || 0) ? -1 : 1;
    return 0;
}
var have = parts(process.versions.node);
var fits = range.split('||').some(function (alt) {
    return alt.trim().split(/\s+/).every(function (cond) {
        var m = /^(>=|<)(\d+\.\d+\.\d+)$/.exec(cond);
        if (!m) throw new Error('server/package.json: cannot read the Node.js range part ' + cond);
        var c = cmp(have, parts(m[2]));
        return m[1] === '>=' ? c >= 0 : c < 0;
    });
});
process.exit(fits ? 0 : 1);
