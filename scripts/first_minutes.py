#!/usr/bin/env python3
"""A new player's first minutes, played on a real window under Xvfb.

Starts Xvfb (on a display number it picks itself) and velmora with a fresh data
folder, then plays as a newcomer would, with the X test extension: waits for the map,
clicks the glowing first level, presses Escape in the game room, confirms leaving,
and presses Escape on the map. It passes when the game's log shows each step and the
game ended by itself with the player's record saved.

    python3 scripts/first_minutes.py [BUILD_DIR]
"""
import ctypes
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
SCREEN_W, SCREEN_H = 1080, 1920
# The game opens portrait, centred, as tall as the screen allows (at most 1280; no
# window manager, so no title bar); the 720 x 1280 layout is scaled to it.
WIN_H = min(SCREEN_H, 1280)
WIN_W = WIN_H * 9 // 16
SCALE = WIN_H / 1280


def level0():
    """Where the first level's button is on world 1's map (map units from the lower left)."""
    x = y = None
    section = None
    with open(os.path.join(ROOT, "resources", "StoryModeWorlds", "World1.ini")) as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                section = line
            elif section == "[level_0]" and "=" in line:
                key, value = (p.strip() for p in line.split("=", 1))
                if key == "x":
                    x = float(value)
                elif key == "y":
                    y = float(value)
    return x, y


def main():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                             f"{SCREEN_W}x{SCREEN_H}x24"], pass_fds=[write_fd],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = ":" + os.read(read_fd, 16).decode().strip()
    data = tempfile.mkdtemp(prefix="velmora-first-minutes-")
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=data, SDL_AUDIODRIVER="dummy")
    env.pop("VELMORA_SERVER_URL", None)
    game = subprocess.Popen([os.path.join(BUILD, "app", "velmora"), "--frames", "6000"], env=env,
                            stderr=subprocess.PIPE, text=True)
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

        def click(x, y_from_bottom):
            # Layout units from the lower left to screen pixels.
            px, py = x * SCALE, y_from_bottom * SCALE
            xt.XTestFakeMotionEvent(d, -1, int(ox + px), int(oy + WIN_H - py), 0)
            x11.XFlush(d)
            time.sleep(0.1)
            for down in (1, 0):
                xt.XTestFakeButtonEvent(d, 1, down, 0)
                x11.XFlush(d)
                time.sleep(0.08)

        def escape():
            key = x11.XKeysymToKeycode(d, 0xFF1B)
            for down in (1, 0):
                xt.XTestFakeKeyEvent(d, key, down, 0)
                x11.XFlush(d)
                time.sleep(0.08)

        time.sleep(8)  # the loading screen, its 3 s, the fades, the world's curtain
        click(*level0())
        time.sleep(4)
        escape()  # in the room: the question
        time.sleep(1.5)
        click(360, 640 - 130)  # LEAVE
        time.sleep(3)
        escape()  # on the map: the game ends, saved
        _, err = game.communicate(timeout=20)
    finally:
        if game.poll() is None:
            game.kill()
        xvfb.terminate()
        xvfb.wait()
    steps = ["Platform sign-in failed; playing offline", "Kliknieto w przycisk poziomu: 0",
             "Back on the map: leaving the game"]
    missing = [s for s in steps if s not in err]
    saved = os.path.exists(os.path.join(data, "velmora", "userPreferences.dat"))
    for s in steps:
        print(("missing: " if s in missing else "seen:    ") + s)
    print("record saved" if saved else "record NOT saved")
    return 0 if not missing and saved and game.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
