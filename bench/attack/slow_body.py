#!/usr/bin/env python3
"""2,000 connections sending whole headers, then their body a byte a second."""
import attack

HEAD = (b"POST /velmora.php?t=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        b"Content-Length: 10000\r\n\r\n")


def run(server):
    socks = attack.open_connections(server.port, 2000)
    for s in socks:
        s.send(HEAD)
    probe = attack.Probe(server)
    probe.start()
    attack.trickle(socks, b"x", seconds=12)
    closed = attack.cut_off(socks)
    probe.finish()
    attack.close_all(socks)
    return probe.verdict("slow body", closed == len(socks), f"{closed} of 2000 slow clients cut off")


attack.main(run)
