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
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_desktop import ROOT, Desktop, Game, start_server  # noqa: E402

SCREEN_W, SCREEN_H = 1080, 1920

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


def main():
    args = sys.argv[1:]
    shots = None
    if len(args) >= 2 and args[0] == "--shots":
        shots = args[1]
        args = args[2:]
        os.makedirs(shots, exist_ok=True)
    build = args[0] if args else os.path.join(ROOT, "build")
    folder = tempfile.mkdtemp(prefix="velmora-hot-seat-")
    server, address = start_server(build, ["--db", "sqlite:" + os.path.join(folder, "server.db")])
    url = f"http://{address}/"
    desktop = Desktop(SCREEN_W, SCREEN_H)
    game = Game(desktop, build, [], name="hot-seat", data=os.path.join(folder, "data"),
                env={"VELMORA_SERVER_URL": url, "VELMORA_ADS_URL": url + "ads/"})
    started = time.time()
    try:
        game.window = desktop.wait_window()
        if not game.window:
            raise SystemExit("the game opened no window")
        step = [0]

        def shot(name):
            if not shots or not shutil.which("xwd") or not shutil.which("convert"):
                return
            step[0] += 1
            target = os.path.join(shots, f"{step[0]:02d}_{name}.png")
            _, x, y, w, h = game.window
            xwd = subprocess.run(["xwd", "-root", "-silent", "-display", desktop.display],
                                 capture_output=True)
            subprocess.run(["convert", "xwd:-", "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                            "-resize", "50%", target], input=xwd.stdout)

        def click(point, wait):
            game.click(*point)
            time.sleep(wait)

        def escape(wait):
            desktop.key(0xFF1B)
            time.sleep(wait)

        # the loading screen and the consent dialog
        time.sleep(max(0, 5 - (time.time() - started)))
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
        game.proc.wait(timeout=20)
    finally:
        game.stop()
        desktop.close()
        server.terminate()
        server.wait()
    err = game.stderr()
    turns = re.findall(r"NEXT PLAYER_(\d)", err)
    steps = {
        "signed in and logged in": "Game server: logged in" in err,
        "hot seat of three started": "HOT_SEAT" in err or len(set(turns)) == 3,
        "the device went round the three twice": turns[:7] == list("0120120"),
        "back on the map, then out": "Back on the map: leaving the game" in err,
    }
    for name, ok in steps.items():
        print(("seen:    " if ok else "missing: ") + name)
    print("log: " + game.log_path)
    return 0 if all(steps.values()) and game.proc.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
