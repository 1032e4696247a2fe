#!/usr/bin/env python3
"""2,000 connections that send nothing, and 2,000 that send one byte and stop."""
import time

import attack


def run(server):
    silent = attack.open_connections(server.port, 2000)
    one_byte = attack.open_connections(server.port, 2000)
    for s in one_byte:
        s.send(b"P")
    probe = attack.Probe(server)
    probe.start()
    time.sleep(8)
    probe.finish()
    attack.close_all(silent + one_byte)
    return probe.verdict("silent connections")


attack.main(run)
