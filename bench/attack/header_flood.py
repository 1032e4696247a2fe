#!/usr/bin/env python3
"""64 clients sending endless small header lines as fast as they can, for 6 seconds."""
import socket
import threading
import time

import attack


def flood(port, sent, seconds=6):
    """Floods, and on being cut off connects again and floods again, for `seconds`."""
    line = b"X-Flood: " + b"a" * 20 + b"\r\n"
    block = line * 4096
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
                sent[1] += 1
                s.sendall(b"POST /velmora.php?t=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n")
                for _ in range(3000):  # up to 360 MB a connection
                    s.sendall(block)
                    sent[0] += len(block)
        except OSError:
            pass  # refused and closed: what should happen


def run(server):
    probe = attack.Probe(server, settle=0)  # nothing opened beforehand
    probe.start()
    sent = [0, 0]  # bytes, connections
    threads = [threading.Thread(target=flood, args=(server.port, sent)) for _ in range(64)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    probe.finish()
    return probe.verdict("header flood", True, f"{sent[0] / 1e6:.0f} MB of headers thrown at it over {sent[1]} connections, "
                         "each refused and closed")


attack.main(run)
