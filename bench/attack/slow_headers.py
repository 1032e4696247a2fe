#!/usr/bin/env python3
"""2,000 connections sending their request line and headers a byte a second."""
import attack

HEAD = b"POST /velmora.php?t=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 25\r\n"


def run(server):
    socks = attack.open_connections(server.port, 2000)
    probe = attack.Probe(server)
    probe.start()
    attack.trickle(socks, HEAD, seconds=12)
    closed = attack.cut_off(socks)
    probe.finish()
    attack.close_all(socks)
    # The whole-request deadline (10 s) ends every one of them.
    return probe.verdict("slow headers", closed == len(socks), f"{closed} of 2000 slow clients cut off")


attack.main(run)
