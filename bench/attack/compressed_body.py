#!/usr/bin/env python3
"""64 clients sending deflate bodies that would inflate to 16 MB: refused with 415."""
import threading
import zlib

import attack

BOMB = zlib.compress(b"{" + b" " * (16 * 1024 * 1024) + b"}", 9)


def run(server):
    probe = attack.Probe(server, settle=0)  # nothing opened beforehand
    probe.start()
    statuses = []

    def client():
        for _ in range(10):
            try:
                status, _ = attack.request(server.port, 1, BOMB, headers="Content-Encoding: deflate\r\n")
            except OSError:
                status = -1
            statuses.append(status)

    threads = [threading.Thread(target=client) for _ in range(64)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    probe.finish()
    refused = statuses.count(415)
    return probe.verdict("compressed body", refused == len(statuses),
                         f"{refused} of {len(statuses)} bombs refused with 415 "
                         f"({len(BOMB)} bytes each)")


attack.main(run)
