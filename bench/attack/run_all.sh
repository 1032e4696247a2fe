#!/usr/bin/env bash
# Every attack against a fresh velmora-server of this build, one pass/fail line each.
# Not part of the test run (they take minutes); needs python3. Exit 1 if any failed.
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
status=0
for script in slow_headers slow_body silent_connections header_flood compressed_body \
              concurrent_logins; do
  python3 "$HERE/$script.py" || status=1
done
python3 "$HERE/kill9_writes.py" --trials "${SQLITE_TRIALS:-100}" || status=1
python3 "$HERE/kill9_writes.py" --postgres --trials "${PG_TRIALS:-20}" || status=1
exit $status
