#!/usr/bin/env bash
# velmora-server under load: Login, GetRanking and GetRankingPosition against a
# database of ACCOUNTS made-up players, on SQLite and on a throwaway PostgreSQL, at 8
# and 32 connections and at the worker pool's size; and nginx answering the same
# POSTs with "return 200" and bodies of the same size, on the same core, as the yard
# stick. The server (and nginx) run on SERVER_CPU, wrk on WRK_CPU, PostgreSQL on
# PG_CPU; all on loopback. Each measurement follows a short warm-up at the same
# connection count, and is taken ROUNDS times, nginx's right before the server's each
# time, so that a busy machine slows both alike; the table gives the medians (the
# ratio's the median of the rounds' ratios).
#
#   bash bench/server_bench.sh            # full run, 10 s a measurement, 3 rounds
#   DURATION=3s ACCOUNTS=200000 ROUNDS=1 bash bench/server_bench.sh
#   STORES=sqlite CONNECTIONS=32 bash bench/server_bench.sh
#
# Needs wrk and nginx (scripts/packages.d/server) and the PostgreSQL server binaries.
# Not part of the test run.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"
ACCOUNTS="${ACCOUNTS:-1000000}"
DURATION="${DURATION:-10s}"
SERVER_CPU="${SERVER_CPU:-2}"
WRK_CPU="${WRK_CPU:-3}"
PG_CPU="${PG_CPU:-4}"
POOL="${POOL:-256}"             # --max-threads of the server
WARMUP="${WARMUP:-2s}"          # discarded run before each measurement; 0 for none
CONNECTIONS="${CONNECTIONS:-8 32 $POOL}"
ROUNDS="${ROUNDS:-3}"
STORES="${STORES:-sqlite postgres}"
SERVER="$BUILD/app/velmora-server"

for tool in wrk nginx taskset curl; do
  command -v "$tool" >/dev/null || { echo "missing $tool (bash scripts/deps.sh)" >&2; exit 1; }
done
if [[ ! -x "$SERVER" ]]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" --target velmora-server -j"$(nproc)"
fi

WORK=$(mktemp -d /tmp/velmora-bench.XXXXXX)
SERVER_PID=""
NGINX_PID=""
cleanup() {
  [[ -n "$SERVER_PID" ]] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
  [[ -n "$NGINX_PID" ]] && kill "$NGINX_PID" 2>/dev/null && wait "$NGINX_PID" 2>/dev/null || true
  bash "$ROOT/tests/server/pg_fixture.sh" stop "$WORK/pg" >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# Seeded account ids are 100000000000000 + index (see SeedAccount).
FIRST_ID=100000000000000
cat >"$WORK/login.lua" <<LUA
math.randomseed(7)
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
request = function()
  local id = string.format("%d", $FIRST_ID + math.random(0, $ACCOUNTS - 1))
  return wrk.format(nil, nil, nil, '{"google_id":"' .. id .. '","ios":0}')
end
LUA
cat >"$WORK/position.lua" <<LUA
math.randomseed(11)
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
request = function()
  local id = string.format("%d", $FIRST_ID + math.random(0, $ACCOUNTS - 1))
  return wrk.format(nil, nil, nil,
    '{"google_id":"' .. id .. '","ios":0,"name":"seed","score":' .. math.random(0, 999000) .. '}')
end
LUA
cat >"$WORK/ranking.lua" <<LUA
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.body = "\0"
LUA

# "name rps p50_ms p99_ms" from wrk --latency output.
run_wrk() {  # url script connections
  local out
  # The worker pool grows to the connection count on first use; measure it warm.
  if [[ "$WARMUP" != 0 ]]; then
    taskset -c "$WRK_CPU" wrk -t1 -c"$3" -d"$WARMUP" -s "$2" "$1" >/dev/null 2>&1 || true
  fi
  out=$(taskset -c "$WRK_CPU" wrk -t1 -c"$3" -d"$DURATION" --latency -s "$2" "$1" 2>&1)
  if grep -q "Non-2xx" <<<"$out"; then echo "warning: non-2xx answers: $1" >&2; fi
  awk '
    function ms(v) {
      if (v ~ /us$/) return substr(v, 1, length(v) - 2) / 1000
      if (v ~ /ms$/) return substr(v, 1, length(v) - 2) + 0
      if (v ~ /s$/) return substr(v, 1, length(v) - 1) * 1000
      return v
    }
    /Requests\/sec:/ { rps = $2 }
    $1 == "50%" { p50 = ms($2) }
    $1 == "99%" { p99 = ms($2) }
    END { printf "%.0f %.3f %.3f\n", rps, p50, p99 }' <<<"$out"
}

start_server() {  # db url
  : >"$WORK/server.out"
  taskset -c "$SERVER_CPU" "$SERVER" --port 0 --db "$1" --max-threads "$POOL" \
    --db-connections 16 >"$WORK/server.out" 2>"$WORK/server.err" &
  SERVER_PID=$!
  for _ in $(seq 1 600); do
    PORT=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$WORK/server.out")
    [[ -n "$PORT" ]] && return 0
    kill -0 "$SERVER_PID" 2>/dev/null || { cat "$WORK/server.err" >&2; exit 1; }
    sleep 0.1
  done
  echo "server did not start" >&2
  exit 1
}
stop_server() {
  kill "$SERVER_PID"
  wait "$SERVER_PID" || true
  SERVER_PID=""
}

# nginx with one worker on the server's core, answering each path with a body of the
# size velmora-server gives for it.
start_nginx() {  # login_bytes ranking_bytes position_bytes
  mkdir -p "$WORK/nginx"
  local attempt
  for attempt in 1 2 3 4 5; do
    # Below the ephemeral range, so no client socket holds it.
    NGINX_PORT=$((10000 + RANDOM % 20000))
    (exec 3<>"/dev/tcp/127.0.0.1/$NGINX_PORT") 2>/dev/null && continue  # taken
    if try_nginx "$@"; then return 0; fi
  done
  echo "nginx did not start" >&2
  exit 1
}
try_nginx() {
  # A config parameter holds at most 4 KiB: long bodies are pieced from variables.
  body() {  # name bytes
    local left=$2 i=0 parts=""
    while ((left > 0)); do
      local n=$((left > 4000 ? 4000 : left))
      printf "set \$%s%d '%s'; " "$1" "$i" "$(head -c "$n" /dev/zero | tr '\0' 'x')"
      parts+="\$$1$i"
      left=$((left - n)); i=$((i + 1))
    done
    printf "return 200 \"%s\";" "$parts"
  }
  cat >"$WORK/nginx/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $WORK/nginx;
  proxy_temp_path $WORK/nginx;
  fastcgi_temp_path $WORK/nginx;
  uwsgi_temp_path $WORK/nginx;
  scgi_temp_path $WORK/nginx;
  keepalive_requests 1000;
  server {
    listen 127.0.0.1:$NGINX_PORT;
    default_type application/json;
    location = /login { $(body l "$1") }
    location = /ranking { $(body r "$2") }
    location = /position { $(body p "$3") }
  }
}
CONF
  taskset -c "$SERVER_CPU" nginx -c "$WORK/nginx/nginx.conf" -p "$WORK/nginx" 2>>"$WORK/nginx/start.log" &
  NGINX_PID=$!
  for _ in $(seq 1 100); do
    curl -s -o /dev/null -X POST "http://127.0.0.1:$NGINX_PORT/login" && return 0
    kill -0 "$NGINX_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill "$NGINX_PID" 2>/dev/null; wait "$NGINX_PID" 2>/dev/null || true
  NGINX_PID=""
  return 1
}

reply_bytes() {  # url body
  curl -s -X POST -H 'Content-Type: application/json' --data-binary "$2" "$1" | wc -c
}

RESULTS="$WORK/results"
: >"$RESULTS"
for store in $STORES; do
  echo "== $store: seeding $ACCOUNTS accounts" >&2
  if [[ $store == sqlite ]]; then
    DB="sqlite:$WORK/bench.db"
  else
    taskset -c "$PG_CPU" bash "$ROOT/tests/server/pg_fixture.sh" start "$WORK/pg" >&2
    DB=$(cat "$WORK/pg/url")
  fi
  start=$(date +%s)
  "$SERVER" --db "$DB" --seed "$ACCOUNTS" >&2
  echo "   seeded in $(( $(date +%s) - start )) s" >&2
  # A freshly loaded table gets vacuumed by PostgreSQL on its own, on the database's
  # core and in the middle of a measurement; done here, as any live table has been.
  if [[ $store == postgres ]] && command -v psql >/dev/null; then
    psql -q "$DB" -c "VACUUM ANALYZE accounts" >&2
  fi
  start_server "$DB"
  BASE="http://127.0.0.1:$PORT/velmora.php"
  if [[ -z "${NGINX_PORT:-}" ]]; then
    sample_id=$((FIRST_ID + ACCOUNTS / 2))
    start_nginx "$(reply_bytes "$BASE?t=1" "{\"google_id\":\"$sample_id\",\"ios\":0}")" \
      "$(reply_bytes "$BASE?t=4" "")" \
      "$(reply_bytes "$BASE?t=7" "{\"google_id\":\"$sample_id\",\"ios\":0,\"name\":\"x\",\"score\":5}")"
  fi
  for round in $(seq 1 "$ROUNDS"); do
    for c in $CONNECTIONS; do
      for kind in login ranking position; do
        t=1; [[ $kind == ranking ]] && t=4; [[ $kind == position ]] && t=7
        read -r nginx _ _ < <(run_wrk "http://127.0.0.1:$NGINX_PORT/$kind" "$WORK/$kind.lua" "$c")
        read -r rps p50 p99 < <(run_wrk "$BASE?t=$t" "$WORK/$kind.lua" "$c")
        ratio=$(awk -v a="$rps" -v b="$nginx" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
        echo "$store $kind $c $rps $p50 $p99 $nginx $ratio" | tee -a "$RESULTS" >&2
      done
    done
  done
  stop_server
  [[ $store == postgres ]] && bash "$ROOT/tests/server/pg_fixture.sh" stop "$WORK/pg" >&2
done

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo
echo "medians of $ROUNDS round(s):"
printf '%-9s %-19s %5s %10s %9s %9s %10s %7s\n' store request conns 'req/s' 'p50 ms' 'p99 ms' 'nginx/s' ratio
fail=0
for store in $STORES; do
  for c in $CONNECTIONS; do
    for kind in login ranking position; do
      rows=$(awk -v s="$store" -v k="$kind" -v c="$c" '$1 == s && $2 == k && $3 == c' "$RESULTS")
      [[ -z "$rows" ]] && continue
      col() { awk -v n="$1" '{ print $n }' <<<"$rows" | median; }
      rps=$(col 4); p50=$(col 5); p99=$(col 6); nginx=$(col 7); ratio=$(col 8)
      name=Login; [[ $kind == ranking ]] && name=GetRanking
      [[ $kind == position ]] && name=GetRankingPosition
      printf '%-9s %-19s %5s %10s %9s %9s %10s %7s\n' "$store" "$name" "$c" "$rps" "$p50" "$p99" "$nginx" "$ratio"
      if [[ $kind == ranking ]] && awk -v r="$ratio" 'BEGIN { exit !(r < 0.2) }'; then
        echo "  below the floor: GetRanking under 0.2 x nginx"; fail=1
      fi
      if [[ $kind == position ]] && awk -v p="$p99" 'BEGIN { exit !(p >= 5) }'; then
        echo "  above the floor: GetRankingPosition p99 not under 5 ms"; fail=1
      fi
    done
  done
done
exit $fail
