#!/usr/bin/env python3
"""Kills the server with SIGKILL while clients save progress, again and again; after
each restart every save the server acknowledged must be there.

    kill9_writes.py [--trials N] [--postgres]

--postgres runs against a throwaway PostgreSQL (tests/server/pg_fixture.sh)."""
import argparse
import hashlib
import os
import random
import subprocess
import sys
import tempfile
import threading
import time

import attack

SALT = "Vm4rQ7zeK"


def save_body(account, world, level, cash, date):
    text = f"{account}{world}{level}{cash}{account}{date}{SALT}"
    return {"google_id": account, "ios": 0, "world": world, "level": level, "transitions": 0,
            "cash": cash, "date": date, "s": hashlib.sha1(text.encode()).hexdigest()}


def writer(port, account, start_cash, acked, stop):
    """Saves ever more money (and a level further each time, so every save is one the
    game could make); remembers the last one the server confirmed."""
    cash = start_cash
    level = 0
    world = 1
    while not stop.is_set():
        cash += 100
        level += 1
        if level == 25:
            level, world = 0, world + 1
        date = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime())
        try:
            status, body = attack.request(port, 5, save_body(account, world, level, cash, date),
                                          timeout=2)
        except OSError:
            return  # killed
        if status == 200 and body and body.get("result", -1) >= 0:
            acked[account] = (cash, world, level)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--trials", type=int, default=100)
    parser.add_argument("--postgres", action="store_true")
    args = parser.parse_args()
    attack.raise_fd_limit()
    workdir = tempfile.mkdtemp(prefix="velmora-kill9-")
    db = None
    if args.postgres:
        state = os.path.join(workdir, "pg")
        subprocess.run(["bash", os.path.join(attack.ROOT, "tests/server/pg_fixture.sh"), "start",
                        state], check=True, stdout=subprocess.DEVNULL)
        db = open(os.path.join(state, "url")).read().strip()
    accounts = [str(1000 + i) for i in range(8)]
    acked = {}
    lost = []
    rng = random.Random(7)
    server = attack.Server(db=db, workdir=workdir)
    try:
        for a in accounts:
            attack.request(server.port, 0, {"google_id": a, "ios": 0, "name": "Kill" + a})
        for trial in range(args.trials):
            stop = threading.Event()
            threads = [threading.Thread(target=writer,
                                        args=(server.port, a, acked.get(a, (0,))[0], acked, stop))
                       for a in accounts]
            for t in threads:
                t.start()
            time.sleep(rng.uniform(0.05, 0.3))
            server.kill9()
            stop.set()
            for t in threads:
                t.join()
            server.start()
            for a in accounts:
                if a not in acked:
                    continue
                _, login = attack.request(server.port, 1, {"google_id": a, "ios": 0})
                if not login or login.get("score", -1) < acked[a][0]:
                    lost.append((trial, a, acked[a][0], login and login.get("score")))
    finally:
        server.close()
        if args.postgres:
            subprocess.run(["bash", os.path.join(attack.ROOT, "tests/server/pg_fixture.sh"),
                            "stop", os.path.join(workdir, "pg")], stdout=subprocess.DEVNULL)
        subprocess.run(["rm", "-rf", workdir])
    store = "postgres" if args.postgres else "sqlite"
    ok = not lost
    print(f"{'PASS' if ok else 'FAIL'} kill -9 during writes ({store}): {args.trials} kills, "
          f"{len(lost)} acknowledged saves lost" + (f", first {lost[0]}" if lost else ""))
    sys.exit(0 if ok else 1)


main()
