#!/usr/bin/env bash
# A throwaway PostgreSQL on 127.0.0.1 for the server tests.
#   pg_fixture.sh start STATE_DIR   initdb into a temporary folder, start on a free port,
#                                   write the address to STATE_DIR/url
#   pg_fixture.sh stop STATE_DIR    stop it and remove its folder
# PostgreSQL refuses to run as root, so under root it runs as the "postgres" user
# (or "nobody").
set -euo pipefail

command=${1:?start or stop}
state=${2:?state folder}
mkdir -p "$state"

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [[ -z "$bin" || ! -x "$bin/initdb" ]]; then
  echo "PostgreSQL server binaries not found under /usr/lib/postgresql (scripts/deps.sh installs them)" >&2
  exit 1
fi

as_owner=()
owner=$(id -un)
if [[ $(id -u) -eq 0 ]]; then
  if id postgres >/dev/null 2>&1; then owner=postgres; else owner=nobody; fi
  as_owner=(runuser -u "$owner" --)
fi

stop() {
  if [[ -f "$state/data" ]]; then
    local data
    data=$(cat "$state/data")
    if [[ -d "$data/db" ]]; then
      "${as_owner[@]}" "$bin/pg_ctl" -D "$data/db" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    [[ "$data" == /tmp/velmora-pg.* ]] && rm -rf "$data"
    rm -f "$state/data"
  fi
  rm -f "$state/url"
}

free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  return 1
}

case "$command" in
  start)
    stop  # a run that was killed may have left one behind
    data=$(mktemp -d /tmp/velmora-pg.XXXXXX)
    echo "$data" >"$state/data"
    chmod 700 "$data"
    [[ "$owner" != "$(id -un)" ]] && chown "$owner" "$data"
    "${as_owner[@]}" "$bin/initdb" -D "$data/db" -U velmora --auth=trust --no-locale \
      -E UTF8 >"$data/initdb.log" 2>&1 || { cat "$data/initdb.log" >&2; exit 1; }
    for attempt in 1 2 3 4 5; do
      port=$(free_port)
      if "${as_owner[@]}" "$bin/pg_ctl" -D "$data/db" -l "$data/server.log" -w -t 60 \
        -o "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories=$data \
            -c max_connections=400 -c fsync=off -c synchronous_commit=off \
            -c full_page_writes=off" start >/dev/null; then
        echo "postgres://velmora@127.0.0.1:$port/postgres" >"$state/url"
        echo "PostgreSQL listening on 127.0.0.1:$port"
        exit 0
      fi
    done
    cat "$data/server.log" >&2 || true
    exit 1
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: $0 start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
