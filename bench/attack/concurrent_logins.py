#!/usr/bin/env python3
"""2,000 clients logging in at the same moment: every one is answered."""
import socket
import threading

import attack

BODY = b'{"google_id":"1","ios":0}'
REQUEST = (b"POST /velmora.php?t=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           b"Content-Length: %d\r\nConnection: close\r\n\r\n" % len(BODY)) + BODY


def run(server):
    socks = attack.open_connections(server.port, 2000)
    for s in socks:
        s.setblocking(True)
        s.settimeout(10)
    probe = attack.Probe(server, settle=0)  # the burst is the attack
    probe.start()
    go = threading.Barrier(len(socks) // 100)
    answered = [0]
    lock = threading.Lock()

    def batch(group):
        go.wait()
        for s in group:
            s.sendall(REQUEST)
        for s in group:
            try:
                if s.recv(64).startswith(b"HTTP/1.1 200"):
                    with lock:
                        answered[0] += 1
            except OSError:
                pass

    threads = [threading.Thread(target=batch, args=(socks[i:i + 100],))
               for i in range(0, len(socks), 100)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    probe.finish()
    attack.close_all(socks)
    return probe.verdict("2000 concurrent logins", answered[0] == len(socks),
                         f"{answered[0]} of {len(socks)} answered")


attack.main(run)
