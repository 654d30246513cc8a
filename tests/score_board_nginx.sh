#!/bin/sh
# The deployment as server/README.md documents it: a board of two processes behind
# server/service/nginx.conf.example, run by Debian's nginx on the loopback, unprivileged, in a
# scratch folder (the example's ports, certificate and paths replaced; a self-signed certificate),
# and a real best filed through it over HTTPS and HTTP/2 until it is proven and listed.
#   tests/score_board_nginx.sh GAME
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
game=$1
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "score_board_nginx: nginx is not installed (tools/setup installs it)" >&2; exit 1; }

scratch=$(mktemp -d /tmp/grimpaw-score-nginx.XXXXXX)
chmod 711 "$scratch"  # PostgreSQL's and nginx's own users pass through to their folders
GRIMPAW_SCORE_STATE=$scratch/board
export GRIMPAW_SCORE_STATE
site=$scratch/site
as=""
cleanup() {
    [ -f "$site/nginx.pid" ] && kill "$(cat "$site/nginx.pid")" 2>/dev/null
    "$here/server/stop" || true
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM
fail() { echo "score_board_nginx: $*" >&2; [ -f "$site/error.log" ] && tail -20 "$site/error.log" >&2; exit 1; }

# The board as the service runs it: behind the proxy at 127.0.0.2 (the example's proxy_bind).
# Its runs here are the autoplay player's, the only player a test has.
eval "$(GRIMPAW_SCORE_GAME=$game GRIMPAW_SCORE_TRUST_PROXY=127.0.0.2 GRIMPAW_SCORE_ADMIT_AUTOPLAY=1 \
    "$here/server/start" --processes 2)"
first=$(echo "$GRIMPAW_SCORE_URLS" | cut -d' ' -f1 | sed 's|http://127.0.0.1:\([0-9]*\)/.*|\1|')
second=$(echo "$GRIMPAW_SCORE_URLS" | cut -d' ' -f2 | sed 's|http://127.0.0.1:\([0-9]*\)/.*|\1|')
free_port() { "$here/server/node" -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })'; }
http_port=$(free_port)
https_port=$(free_port)

mkdir -p "$site/tmp"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=scores.example.org \
    -keyout "$site/key.pem" -out "$site/cert.pem" 2>/dev/null
sed -e "s|server 127.0.0.1:1337;|server 127.0.0.1:$first;|" -e "s|server 127.0.0.1:1338;|server 127.0.0.1:$second;|" \
    -e "s|listen 80;|listen 127.0.0.1:$http_port;|" -e "/listen \[::\]:80;/d" \
    -e "s|listen 443 ssl http2;|listen 127.0.0.1:$https_port ssl http2;|" -e "/listen \[::\]:443 ssl http2;/d" \
    -e "s|/etc/letsencrypt/live/scores.example.org/fullchain.pem|$site/cert.pem|" \
    -e "s|/etc/letsencrypt/live/scores.example.org/privkey.pem|$site/key.pem|" \
    "$here/server/service/nginx.conf.example" >"$site/grimpaw-score-board"
grep -q "$https_port ssl http2" "$site/grimpaw-score-board" || fail "the example's listen lines are not where the test looks"
cat >"$site/nginx.conf" <<EOF
worker_processes 1;
pid $site/nginx.pid;
error_log $site/error.log;
events { worker_connections 64; }
http {
    access_log $site/access.log;
    client_body_temp_path $site/tmp/body;
    proxy_temp_path $site/tmp/proxy;
    fastcgi_temp_path $site/tmp/fastcgi;
    uwsgi_temp_path $site/tmp/uwsgi;
    scgi_temp_path $site/tmp/scgi;
    include $site/grimpaw-score-board;
}
EOF
# Unprivileged: as nobody when the test runs as root.
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody "$site"
    as="runuser -u nobody --"
fi
$as "$nginx" -t -q -p "$site" -e "$site/error.log" -c "$site/nginx.conf" || fail "nginx does not load the example"
$as "$nginx" -p "$site" -e "$site/error.log" -c "$site/nginx.conf" || fail "nginx did not start"

url=https://scores.example.org:$https_port/parse
call() {  # METHOD PATH [BODY-FILE]: prints the answer's status, then its body
    out=$scratch/answer
    set -- "$1" "$2" "${3:-}"
    curl -s --http2 --cacert "$site/cert.pem" --resolve "scores.example.org:$https_port:127.0.0.1" -o "$out" -w '%{http_code} %{http_version}\n' \
        -X "$1" -H "X-Parse-Application-Id: $GRIMPAW_SCORE_APP_ID" -H "X-Parse-REST-API-Key: $GRIMPAW_SCORE_REST_KEY" \
        ${3:+-H "Content-Type: application/json" --data-binary "@$3"} "$url$2"
    cat "$out"
    echo
}
for _ in $(seq 1 50); do call GET /health >/dev/null 2>&1 && break; sleep 0.1; done

# A real best: a run of the game, its replay as the game sends it.
runs=$scratch/runs
mkdir -p "$runs"
"$here/server/node" -e '
    const { DatabaseSync } = require("node:sqlite");
    const db = new DatabaseSync(process.argv[1]);
    db.exec("CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);");
    db.prepare("INSERT INTO kv (key, sval) VALUES (?, ?)").run("NAME", "Nginx");' "$runs/save.db"
HOME=$runs "$game" --headless --autoplay --data-dir "$runs" --mode 0 --seed 21 --replays "$runs/replays" >"$runs/run.json" 2>/dev/null
score=$(sed -n 's/.*"score":\([0-9]*\).*/\1/p' "$runs/run.json" | head -1)
replay=$(base64 -w0 "$runs"/replays/*.replay)
[ "${#replay}" -gt 4096 ] || fail "the run's replay fits in 4 KiB: a longer one is needed to show that a real run's replay passes"
printf '{"Name":"Nginx","Score":%s,"Replay":"%s"}' "$score" "$replay" >"$runs/record.json"
answer=$(call POST /classes/HighScore1 "$runs/record.json")
echo "$answer" | head -1 | grep -q '^201 2$' || fail "the best was not filed over HTTP/2: $answer"
id=$(echo "$answer" | sed -n 's/.*"objectId":"\([A-Za-z0-9]*\)".*/\1/p')
[ -n "$id" ] || fail "no record id: $answer"
status=pending
for _ in $(seq 1 300); do
    status=$(call GET "/records/HighScore1/$id" | sed -n 's/.*"status":"\([a-z]*\)".*/\1/p')
    [ "$status" = pending ] || break
    sleep 0.2
done
[ "$status" = proven ] || fail "the best is $status: $(call GET "/records/HighScore1/$id")"
sleep 0.5
call GET '/classes/HighScore1?order=-Score&limit=10&list=offline' | grep -q "\"objectId\":\"$id\",\"Name\":\"Nginx\",\"Score\":$score" ||
    fail "the proven best is not listed"
call GET "/runs/HighScore1/$id" | grep -q "\"Replay\":\"$replay\"" || fail "its run is not served"

# The largest record the board takes reaches the board (its own reason, not nginx's 413).
"$here/server/node" -e '
    const rules = require(process.argv[1]);
    const head = "{\"Name\":\"Big\",\"Score\":1,\"Replay\":\"\"}";
    const replay = "A".repeat(rules.RECORD_MAX_BYTES - head.length);
    process.stdout.write(head.replace("\"\"}", "\"" + replay + "\"}"));' "$here/server/lib/rules.js" >"$runs/largest.json"
answer=$(call POST /classes/HighScore1 "$runs/largest.json")
echo "$answer" | grep -q '"error":"Replay must be' || fail "the largest record did not reach the board: $(echo "$answer" | head -c 300)"
echo "score_board_nginx: a real best filed through nginx $("$nginx" -v 2>&1 | sed 's|.*/||') and proven"
