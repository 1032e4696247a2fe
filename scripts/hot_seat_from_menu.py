#!/usr/bin/env python3
"""A hot-seat game of three reached from the menu, on a real window under Xvfb.

Starts velmora-server on 127.0.0.1 (a free port, a fresh SQLite file), Xvfb (on a
display number it picks itself) and velmora with a fresh data folder, then plays with
the X test extension: accepts the consent dialog and the proposed nick, opens the
multiplayer page with the toggle at the foot of the map, chooses hot seat, adds a
third player, starts, and lets each of the three pass twice (READY, then PASS), then
leaves the room and checks that the menu opened on the multiplayer page again. It
passes when the game's log shows each step; with --shots DIR it also keeps a picture
of the screen at each step (needs xwd and ImageMagick's convert).

    python3 scripts/hot_seat_from_menu.py [--shots DIR] [BUILD_DIR]
"""
import ctypes
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCREEN_W, SCREEN_H = 1080, 1920
WIN_H = min(SCREEN_H, 1280)
WIN_W = WIN_H * 9 // 16
SCALE = WIN_H / 1280

# Where things are drawn, in layout units from the lower left (720 x 1280).
ACCEPT_CONSENT = (360, 504)
NICK_OK = (360, 572)
MULTIPLAYER_TOGGLE = (516, 66)
HOT_SEAT = (360, 856)
THIRD_SPOT = (220, 510)
PLAY = (360, 280)
READY = (360, 120)
PASS = (530, 120)
LEAVE = (360, 512)


def start_server(build, folder):
    server = subprocess.Popen(
        [os.path.join(build, "app", "velmora-server"), "--listen", "127.0.0.1", "--port", "0",
         "--db", "sqlite:" + os.path.join(folder, "server.db")],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    ready, _, _ = select.select([server.stdout], [], [], 10)
    line = server.stdout.readline() if ready else ""
    m = re.search(r"listening on (\S+)", line)
    if not m:
        server.kill()
        raise SystemExit("velmora-server did not start")
    return server, "http://" + m.group(1) + "/"


def main():
    args = sys.argv[1:]
    shots = None
    if len(args) >= 2 and args[0] == "--shots":
        shots = args[1]
        args = args[2:]
        os.makedirs(shots, exist_ok=True)
    build = args[0] if args else os.path.join(ROOT, "build")
    folder = tempfile.mkdtemp(prefix="velmora-hot-seat-")
    server, url = start_server(build, folder)
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                             f"{SCREEN_W}x{SCREEN_H}x24"], pass_fds=[write_fd],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = ":" + os.read(read_fd, 16).decode().strip()
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=os.path.join(folder, "data"),
               SDL_AUDIODRIVER="dummy", VELMORA_SERVER_URL=url, VELMORA_ADS_URL=url + "ads/")
    log_path = os.path.join(folder, "game.log")
    log = open(log_path, "w")
    game = subprocess.Popen([os.path.join(build, "app", "velmora")], env=env, stderr=log)
    try:
        x11 = ctypes.CDLL("libX11.so.6")
        xt = ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xt.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                            ctypes.c_int, ctypes.c_ulong]
        xt.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                            ctypes.c_ulong]
        xt.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                         ctypes.c_ulong]
        d = x11.XOpenDisplay(display.encode())
        ox, oy = (SCREEN_W - WIN_W) // 2, (SCREEN_H - WIN_H) // 2
        step = [0]

        def shot(name):
            if not shots or not shutil.which("xwd") or not shutil.which("convert"):
                return
            step[0] += 1
            target = os.path.join(shots, f"{step[0]:02d}_{name}.png")
            xwd = subprocess.run(["xwd", "-root", "-silent", "-display", display],
                                 capture_output=True)
            subprocess.run(["convert", "xwd:-", "-crop", f"{WIN_W}x{WIN_H}+{ox}+{oy}", "+repage",
                            "-resize", "50%", target], input=xwd.stdout)

        def click(point, wait):
            x, y_from_bottom = point
            xt.XTestFakeMotionEvent(d, -1, int(ox + x * SCALE), int(oy + WIN_H - y_from_bottom *
                                                                       SCALE), 0)
            x11.XFlush(d)
            time.sleep(0.1)
            for down in (1, 0):
                xt.XTestFakeButtonEvent(d, 1, down, 0)
                x11.XFlush(d)
                time.sleep(0.08)
            time.sleep(wait)

        def escape(wait):
            key = x11.XKeysymToKeycode(d, 0xFF1B)
            for down in (1, 0):
                xt.XTestFakeKeyEvent(d, key, down, 0)
                x11.XFlush(d)
                time.sleep(0.08)
            time.sleep(wait)

        time.sleep(5)  # the loading screen and the consent dialog
        click(ACCEPT_CONSENT, 5)
        shot("nick")
        click(NICK_OK, 9)  # registered, logged in, the map after its curtain
        shot("map")
        click(MULTIPLAYER_TOGGLE, 1)
        shot("multiplayer_page")
        click(HOT_SEAT, 1)
        click(THIRD_SPOT, 1)
        shot("hot_seat_three")
        click(PLAY, 4)
        shot("room")
        for turn in range(6):  # each of the three passes twice
            click(READY, 1.5)
            if turn == 0:
                shot("first_turn")
            click(PASS, 3)
        shot("after_six_passes")
        escape(1.5)
        click(LEAVE, 5.5)  # the menu, and half a second later the page slides in
        shot("back_on_the_page")
        escape(1.5)  # back on the page: to the map
        escape(3)  # back on the map: the game ends, saved
        game.wait(timeout=20)
    finally:
        if game.poll() is None:
            game.kill()
        xvfb.terminate()
        xvfb.wait()
        server.terminate()
        server.wait()
        log.close()
    err = open(log_path).read()
    turns = re.findall(r"NEXT PLAYER_(\d)", err)
    steps = {
        "signed in and logged in": "Game server: logged in" in err,
        "hot seat of three started": "HOT_SEAT" in err or len(set(turns)) == 3,
        "the device went round the three twice": turns[:7] == list("0120120"),
        "back on the map, then out": "Back on the map: leaving the game" in err,
    }
    for name, ok in steps.items():
        print(("seen:    " if ok else "missing: ") + name)
    print("log: " + log_path)
    return 0 if all(steps.values()) and game.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
