"""What the attack scripts share: a velmora-server of this build on loopback, a probe
that logs in as a normal client would while the attack runs, and the server's memory.

Every script prints one line, "PASS name: ..." or "FAIL name: ...", and exits 0 or 1.
Only 127.0.0.1 is ever a target. Needs python3 and a built tree (build/ or
$VELMORA_BUILD_DIR)."""

import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("VELMORA_BUILD_DIR", os.path.join(ROOT, "build"))
SERVER = os.path.join(BUILD, "app", "velmora-server")

LATENCY_LIMIT_MS = float(os.environ.get("LATENCY_LIMIT_MS", "50"))
RSS_LIMIT_MB = float(os.environ.get("RSS_LIMIT_MB", "200"))


def raise_fd_limit():
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


class Server:
    """velmora-server on 127.0.0.1 and a free port, with a database of its own."""

    def __init__(self, args=(), db=None, workdir=None):
        self.own_dir = workdir is None
        self.dir = workdir or tempfile.mkdtemp(prefix="velmora-attack-")
        self.db = db or "sqlite:" + os.path.join(self.dir, "attack.db")
        self.args = list(args)
        self.proc = None
        self.port = None
        self.start()

    def start(self):
        self.proc = subprocess.Popen(
            [SERVER, "--port", "0", "--listen", "127.0.0.1", "--db", self.db] + self.args,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
            preexec_fn=lambda: __import__("resource").setrlimit(
                __import__("resource").RLIMIT_NOFILE, (20000, 20000)))
        line = self.proc.stdout.readline()
        m = re.match(r"listening on 127\.0\.0\.1:(\d+)", line)
        if not m:
            raise RuntimeError("server did not start: " + line)
        self.port = int(m.group(1))

    def rss_mb(self):
        try:
            with open(f"/proc/{self.proc.pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1]) / 1024.0
        except OSError:
            pass
        return 0.0

    def kill9(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.kill9()

    def close(self):
        self.stop()
        if self.own_dir:
            shutil.rmtree(self.dir, ignore_errors=True)


def request(port, t, body, timeout=10.0, headers=""):
    """One POST on a fresh connection: (status, parsed body or None)."""
    data = json.dumps(body).encode() if not isinstance(body, bytes) else body
    head = (f"POST /velmora.php?t={t} HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            f"Content-Type: application/json\r\nContent-Length: {len(data)}\r\n"
            f"Connection: close\r\n{headers}\r\n").encode()
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(head + data)
        reply = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            reply += chunk
    status = int(reply[9:12]) if reply.startswith(b"HTTP/1.1 ") else -1
    body = reply.split(b"\r\n\r\n", 1)[1] if b"\r\n\r\n" in reply else b""
    try:
        return status, json.loads(body)
    except ValueError:
        return status, None


def _probe_loop(port, pid, interval, settle, stop, results):
    # The attack's own connections are still being accepted for a moment after they
    # were made (the kernel completes them first); the probe measures the time after.
    time.sleep(settle)
    latencies, failures, max_rss = [], 0, 0.0
    began = time.monotonic()
    while not stop.is_set():
        start = time.monotonic()
        try:
            status, _ = request(port, 1, {"google_id": "1", "ios": 0}, timeout=5)
            if status != 200:
                failures += 1
        except OSError:
            failures += 1
        latencies.append(((time.monotonic() - start) * 1000, start - began))
        max_rss = max(max_rss, _rss_mb(pid))
        time.sleep(interval)
    results.put((latencies, failures, max_rss))


def _rss_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return 0.0


class Probe:
    """A normal client logging in again and again, and the server's memory, while an
    attack runs: the slowest answer, failures and the largest RSS. It runs in a process
    of its own, so the attack's Python threads never hold it up."""

    def __init__(self, server, interval=0.05, settle=0.5):
        import multiprocessing
        self.server = server
        self.stop_flag = multiprocessing.Event()
        self.results = multiprocessing.Queue()
        self.process = multiprocessing.Process(
            target=_probe_loop,
            args=(server.port, server.proc.pid, interval, settle, self.stop_flag, self.results),
            daemon=True)
        self.latencies, self.failures, self.max_rss = [], 0, 0.0

    def start(self):
        self.process.start()

    def finish(self):
        self.stop_flag.set()
        self.latencies, self.failures, self.max_rss = self.results.get()
        self.process.join()
        self.max_rss = max(self.max_rss, self.server.rss_mb())

    def verdict(self, name, extra_ok=True, extra=""):
        lat = sorted(self.latencies) or [(float("inf"), 0.0)]
        worst, worst_at = lat[-1]
        median = lat[len(lat) // 2][0]
        ok = (extra_ok and self.failures == 0 and worst <= LATENCY_LIMIT_MS
              and self.max_rss <= RSS_LIMIT_MB)
        line = (f"{'PASS' if ok else 'FAIL'} {name}: {len(lat)} probe logins, median "
                f"{median:.1f} ms, worst {worst:.1f} ms at {worst_at:.1f} s (limit "
                f"{LATENCY_LIMIT_MS:.0f}), "
                f"{self.failures} failed, server RSS at most {self.max_rss:.0f} MB "
                f"(limit {RSS_LIMIT_MB:.0f})" + (f"; {extra}" if extra else ""))
        print(line)
        return 0 if ok else 1


def cut_off(socks):
    """How many of `socks` the server has answered (a 408 and the like) or closed."""
    n = 0
    for s in socks:
        try:
            data = s.recv(64)
            n += 1 if (not data or data.startswith(b"HTTP/1.1 4")) else 0
        except BlockingIOError:
            pass
        except OSError:
            n += 1
    return n


def open_connections(port, count):
    socks = []
    for _ in range(count):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(True)
        s.connect(("127.0.0.1", port))
        s.setblocking(False)
        socks.append(s)
    return socks


def trickle(socks, payload, seconds, per_second=1):
    """Sends `payload` a byte at a time (per_second bytes a second) on every socket for
    `seconds`; sockets the server closed are left be. Returns how many it closed."""
    closed = set()
    deadline = time.monotonic() + seconds
    i = 0
    while time.monotonic() < deadline:
        for n, s in enumerate(socks):
            if n in closed:
                continue
            try:
                s.send(payload[i % len(payload):i % len(payload) + 1])
            except OSError:
                closed.add(n)
        i += 1
        time.sleep(1.0 / per_second)
    return len(closed)


def close_all(socks):
    for s in socks:
        try:
            s.close()
        except OSError:
            pass


def main(run):
    """Runs `run(server) -> exit code` against a fresh server; always cleans up."""
    raise_fd_limit()
    if not os.access(SERVER, os.X_OK):
        print(f"FAIL {os.path.basename(sys.argv[0])}: {SERVER} not built")
        sys.exit(1)
    server = Server(os.environ.get("SERVER_ARGS", "").split())
    try:
        sys.exit(run(server))
    finally:
        server.close()
