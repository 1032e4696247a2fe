#!/usr/bin/env bash
# velmora-server's rooms under load. GetRoomState of ROOMS started rooms (two seats
# each) at CONNECTIONS connections, velmora-server on one core (SERVER_CPU), against
# nginx "return 200" with a body of the same size on the same core, wrk on WRK_CPU;
# then the load generator (bench/rooms_load.py) playing rooms of simulated clients.
# At the end the server says how many room answers came from its kept copy and how
# many read the store.
#
#   bash bench/rooms_bench.sh
#   DURATION=5s ROOMS=500 PLAYERS=2000 LOAD_SECONDS=60 bash bench/rooms_bench.sh
#   PG_LOAD=1 bash bench/rooms_bench.sh   # also: the load through nginx to two server
#                                         # processes (a core each) on one PostgreSQL
#
# Needs wrk, nginx and python3. Not part of the test run.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"
DURATION="${DURATION:-10s}"
ROOMS="${ROOMS:-1000}"
CONNECTIONS="${CONNECTIONS:-32}"
SERVER_CPU="${SERVER_CPU:-2}"
LOAD_CPUS="${LOAD_CPUS:-2,3}"  # the load run: the server gets two cores
WRK_CPU="${WRK_CPU:-4}"
GEN_CPUS="${GEN_CPUS:-5 6 7 8}"  # one generator process per core, the players split
PLAYERS="${PLAYERS:-10000}"
LOAD_SECONDS="${LOAD_SECONDS:-300}"
SERVER="$BUILD/app/velmora-server"

for tool in wrk nginx taskset curl python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/velmora-rooms.XXXXXX)
SERVER_PID=""
NGINX_PID=""
cleanup() {
  [[ -n "$SERVER_PID" ]] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
  [[ -n "$NGINX_PID" ]] && kill "$NGINX_PID" 2>/dev/null && wait "$NGINX_PID" 2>/dev/null || true
  for pid in ${PG_SERVERS:-}; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  bash "$ROOT/tests/server/pg_fixture.sh" stop "$WORK/pg" >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

start_server() {  # cpus extra-args...
  local cpus=$1; shift
  : >"$WORK/server.out"
  taskset -c "$cpus" "$SERVER" --port 0 --db "sqlite:$WORK/rooms.db" --match-wait 1 \
    --fill-bots off --turn-seconds 3600 "$@" >"$WORK/server.out" 2>"$WORK/server.err" &
  SERVER_PID=$!
  for _ in $(seq 1 100); do
    PORT=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$WORK/server.out")
    [[ -n "$PORT" ]] && return 0
    sleep 0.1
  done
  echo "server did not start" >&2; cat "$WORK/server.err" >&2; exit 1
}
stop_server() {
  kill "$SERVER_PID"; wait "$SERVER_PID" || true; SERVER_PID=""
  grep "rooms:" "$WORK/server.err" | tail -1 >&2 || true
}

run_wrk() {  # url script
  taskset -c "$WRK_CPU" wrk -t1 -c"$CONNECTIONS" -d2s -s "$2" "$1" >/dev/null 2>&1 || true
  local out
  out=$(taskset -c "$WRK_CPU" wrk -t1 -c"$CONNECTIONS" -d"$DURATION" --latency -s "$2" "$1" 2>&1)
  grep -q "Non-2xx" <<<"$out" && echo "warning: non-2xx answers from $1" >&2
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

# ---- GetRoomState against nginx, one core each
start_server "$SERVER_CPU"
URL="http://127.0.0.1:$PORT/VelmoraGameController.php"
echo "== opening $ROOMS rooms" >&2
# Four players one after another fill room i, which starts at once: its seats are
# the accounts 700000 + 4 i + 0..3.
for i in $(seq 1 "$ROOMS"); do
  for s in 0 1 2 3; do
    id=$((700000 + 4 * i + s))
    curl -s -o /dev/null -X POST --data-binary "{\"google_id\":\"$id\",\"ios\":0,\"name\":\"P$id\"}" "$URL?t=0"
  done
done
BYTES=$(curl -s -X POST --data-binary '{"google_id":"700004","ios":0,"room_id":1}' "$URL?t=2" | wc -c)
cat >"$WORK/state.lua" <<LUA
math.randomseed(3)
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
request = function()
  local room = math.random(1, $ROOMS)
  local id = 700000 + 4 * room + math.random(0, 3)
  return wrk.format(nil, nil, nil, '{"google_id":"' .. id .. '","ios":0,"room_id":' .. room .. '}')
end
LUA
read -r v_rps v_p50 v_p99 < <(run_wrk "$URL?t=2" "$WORK/state.lua")
stop_server

mkdir -p "$WORK/nginx"
NGINX_PORT=$((10000 + RANDOM % 20000))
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
    location / { return 200 "$(head -c "$BYTES" /dev/zero | tr '\0' 'x')"; }
  }
}
CONF
taskset -c "$SERVER_CPU" nginx -c "$WORK/nginx/nginx.conf" -p "$WORK/nginx" 2>/dev/null &
NGINX_PID=$!
sleep 0.5
read -r n_rps n_p50 n_p99 < <(run_wrk "http://127.0.0.1:$NGINX_PORT/state" "$WORK/state.lua")
kill "$NGINX_PID"; wait "$NGINX_PID" 2>/dev/null || true; NGINX_PID=""

echo
printf '%-24s %10s %9s %9s\n' "" 'req/s' 'p50 ms' 'p99 ms'
printf '%-24s %10s %9s %9s\n' "GetRoomState ($BYTES B)" "$v_rps" "$v_p50" "$v_p99"
printf '%-24s %10s %9s %9s\n' "nginx return 200" "$n_rps" "$n_p50" "$n_p99"
awk -v a="$v_rps" -v b="$n_rps" 'BEGIN { printf "ratio %.2f x nginx at '"$CONNECTIONS"' connections, one core\n", a / b }'

run_load() {  # port server-pid
  read -ra cpus <<<"$GEN_CPUS"
  local share=$((PLAYERS / ${#cpus[@]})) gens=() k
  for k in "${!cpus[@]}"; do
    taskset -c "${cpus[$k]}" python3 "$ROOT/bench/rooms_load.py" --port "$1" --players "$share" \
      --first $((k * share)) --seconds "$LOAD_SECONDS" --server-pid "$2" &
    gens+=($!)
  done
  wait "${gens[@]}"
}

# ---- simulated players
if [[ "$PLAYERS" -gt 0 ]]; then
  rm -f "$WORK"/rooms.db*
  start_server "$LOAD_CPUS"
  echo "== $PLAYERS simulated players for $LOAD_SECONDS s" >&2
  run_load "$PORT" "$SERVER_PID"
  stop_server
fi

# ---- the same load through nginx to two processes on one PostgreSQL
if [[ "${PG_LOAD:-0}" == 1 && "$PLAYERS" -gt 0 ]]; then
  taskset -c "${PG_CPU:-9}" bash "$ROOT/tests/server/pg_fixture.sh" start "$WORK/pg" >&2
  DB=$(cat "$WORK/pg/url")
  PG_SERVERS=""
  ports=()
  for cpu in 2 3; do
    out="$WORK/pg_server_$cpu.out"
    taskset -c "$cpu" "$SERVER" --port 0 --db "$DB" --match-wait 1 --fill-bots off \
      --turn-seconds 3600 >"$out" 2>"$WORK/pg_server_$cpu.err" &
    PG_SERVERS="$PG_SERVERS $!"
    for _ in $(seq 1 100); do
      p=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$out"); [[ -n "$p" ]] && break; sleep 0.1
    done
    ports+=("$p")
  done
  NGINX_PORT=$((10000 + RANDOM % 20000))
  cat >"$WORK/nginx/proxy.conf" <<CONF
worker_processes 2;
daemon off;
pid $WORK/nginx/proxy.pid;
error_log $WORK/nginx/proxy.log;
events { worker_connections 8192; }
http {
  access_log off;
  client_body_temp_path $WORK/nginx;
  proxy_temp_path $WORK/nginx;
  fastcgi_temp_path $WORK/nginx;
  uwsgi_temp_path $WORK/nginx;
  scgi_temp_path $WORK/nginx;
  upstream velmora { server 127.0.0.1:${ports[0]}; server 127.0.0.1:${ports[1]}; keepalive 64; }
  server {
    listen 127.0.0.1:$NGINX_PORT;
    location / { proxy_pass http://velmora; proxy_http_version 1.1; proxy_set_header Connection ""; }
  }
}
CONF
  taskset -c "${NGINX_CPUS:-10,11}" nginx -c "$WORK/nginx/proxy.conf" -p "$WORK/nginx" 2>/dev/null &
  NGINX_PID=$!
  sleep 0.5
  echo "== $PLAYERS simulated players for $LOAD_SECONDS s through nginx, two servers, PostgreSQL" >&2
  first=${PG_SERVERS%% *}; first=${PG_SERVERS# }; first=${first%% *}
  run_load "$NGINX_PORT" "$first"
  kill "$NGINX_PID"; wait "$NGINX_PID" 2>/dev/null || true; NGINX_PID=""
  for pid in $PG_SERVERS; do kill "$pid"; wait "$pid" 2>/dev/null || true; done
  PG_SERVERS=""
  grep -h "rooms:" "$WORK"/pg_server_*.err >&2 || true
fi
