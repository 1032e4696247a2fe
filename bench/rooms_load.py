#!/usr/bin/env python3
"""Simulated players for velmora-server's rooms: each finds a room, polls it every
2 s and, when its seat is on turn, moves at a human pace (a few seconds): a consonant
of the sentence (now and then a wrong one) and a pass, and the solution once no
consonant is hidden; then it looks for the next game. Prints p50/p99 of GetRoomState
and NewMove, the errors (refusals and failed requests, which must be none) and the
server's resident memory at the start and the end.

    python3 bench/rooms_load.py --port 8080 --players 10000 --seconds 300
"""
import argparse
import asyncio
import base64
import json
import random
import time

CONSONANTS = "BCDFGHJKLMNPQRSTVWXZ"  # the English alphabet counts Y a vowel


def descramble(text):
    """The room's sentence: pairs of characters swapped back, then Base64."""
    chars = list(text)
    for i in range(0, len(chars) - 1, 2):
        chars[i], chars[i + 1] = chars[i + 1], chars[i]
    t = "".join(chars)
    t += "=" * (-len(t) % 4)
    return base64.b64decode(t).decode("utf-8")


class Conn:
    """One keep-alive HTTP/1.1 connection."""

    def __init__(self, port):
        self.port = port
        self.reader = self.writer = None

    async def post(self, path, body):
        data = json.dumps(body).encode()
        for attempt in range(2):
            try:
                if self.writer is None:
                    self.reader, self.writer = await asyncio.open_connection("127.0.0.1", self.port)
                self.writer.write(
                    b"POST " + path.encode() + b" HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                    b"Content-Length: " + str(len(data)).encode() + b"\r\n\r\n" + data)
                await self.writer.drain()
                head = await self.reader.readuntil(b"\r\n\r\n")
                length = 0
                close = False
                for line in head.split(b"\r\n"):
                    low = line.lower()
                    if low.startswith(b"content-length:"):
                        length = int(line.split(b":")[1])
                    if low.startswith(b"connection:") and b"close" in low:
                        close = True
                payload = await self.reader.readexactly(length)
                if close:
                    self.writer.close()
                    self.writer = None
                return json.loads(payload)
            except (OSError, asyncio.IncompleteReadError, ValueError):
                if self.writer:
                    self.writer.close()
                self.writer = None
        return None


class Stats:
    def __init__(self):
        self.state = []
        self.move = []
        self.errors = 0
        self.games = 0
        self.why = {}

    def error(self, what):
        self.errors += 1
        self.why[what] = self.why.get(what, 0) + 1


async def player(index, port, deadline, stats):
    conn = Conn(port)
    me = str(900000 + index)
    base = "/VelmoraGameController.php?t="
    await asyncio.sleep(random.random() * 10)
    while time.monotonic() < deadline:
        await play_one(conn, me, base, index, deadline, stats)


async def play_one(conn, me, base, index, deadline, stats):
    room = await conn.post(base + "0", {"google_id": me, "ios": 0, "name": "P%d" % index})
    if not room or room.get("result", 0) < 0:
        stats.error("FindGame %s" % (room or {}).get("err_code"))
        await asyncio.sleep(2)
        return
    rid = room["room_id"]
    sentence = descramble(room["question"]["question"])
    letters = set(sentence.upper())
    while time.monotonic() < deadline:
        await asyncio.sleep(2)
        t0 = time.perf_counter()
        room = await conn.post(base + "2", {"google_id": me, "ios": 0, "room_id": rid})
        stats.state.append(time.perf_counter() - t0)
        if not room or room.get("result", 0) < 0:
            stats.error("GetRoomState %s" % (room or {}).get("err_code"))
            continue
        if room.get("finished"):
            stats.games += 1
            return
        if not room.get("start") or room["turn"] != room["user_turn"]:
            continue
        await asyncio.sleep(1 + random.random() * 2)  # thinking
        named = {m["letter"] for m in room["moves"] if m.get("letter")}
        hidden = [c for c in CONSONANTS if c in letters and c not in named]
        wrong = [c for c in CONSONANTS if c not in letters and c not in named]
        nid = (room["moves"][-1]["move_id"] if room["moves"] else 0) + 1
        seat = room["user_turn"]
        if not hidden:
            moves = [{"move_id": nid, "state": 4, "action_result": sentence, "result": sentence,
                      "turn": seat, "letter": None}]
        else:
            # Mostly a right consonant, sometimes a wrong one (which passes by itself).
            letter = random.choice(wrong) if wrong and random.random() < 0.3 else hidden[0]
            moves = [{"move_id": nid, "state": 5, "action_result": 1, "result": 1, "turn": seat,
                      "letter": letter},
                     {"move_id": nid + 1, "state": 7, "action_result": True, "result": True,
                      "turn": seat, "letter": None}]
            if letter not in letters:
                moves.pop()
        for mv in moves:
            t0 = time.perf_counter()
            r = await conn.post(base + "1", {"google_id": me, "ios": 0, "room_id": rid, "moves": [mv]})
            stats.move.append(time.perf_counter() - t0)
            if not r or r.get("result", 0) < 0:
                stats.error("NewMove %d %s" % (mv["state"], (r or {}).get("err_code")))
                break


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def pct(values, q):
    if not values:
        return 0.0
    values = sorted(values)
    return values[min(len(values) - 1, int(q * len(values)))] * 1000


async def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--players", type=int, default=10000)
    ap.add_argument("--seconds", type=int, default=300)
    ap.add_argument("--server-pid", type=int, default=0)
    ap.add_argument("--first", type=int, default=0, help="index of the first player (several generators)")
    a = ap.parse_args()
    stats = Stats()
    start_rss = rss_kib(a.server_pid)
    deadline = time.monotonic() + a.seconds
    await asyncio.gather(*(player(a.first + i, a.port, deadline, stats) for i in range(a.players)))
    end_rss = rss_kib(a.server_pid)
    print("players %d, %d s: GetRoomState %d (p50 %.2f ms, p99 %.2f ms), NewMove %d (p50 %.2f ms, "
          "p99 %.2f ms), errors %d, games finished %d, server RSS %d KiB -> %d KiB" % (
              a.players, a.seconds, len(stats.state), pct(stats.state, .5), pct(stats.state, .99),
              len(stats.move), pct(stats.move, .5), pct(stats.move, .99), stats.errors, stats.games,
              start_rss, end_rss))
    if stats.why:
        print("errors by kind:", stats.why)


if __name__ == "__main__":
    asyncio.run(main())
