#!/usr/bin/env python3
"""A new player's first minutes, played on a real window under Xvfb.

Starts Xvfb (on a display number it picks itself) and velmora with a fresh data
folder, then plays as a newcomer would, with the X test extension: answers the
first-start consent dialog with Accept (and takes the proposed nick, should the nick
panel come up), waits for the map, clicks the glowing first level, presses Escape in
the game room, confirms leaving, and presses Escape on the map. It passes when the
game's log shows each step and the game ended by itself with the player's record saved.

    python3 scripts/first_minutes.py [BUILD_DIR]
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_desktop import ROOT, Desktop, Game, level_position  # noqa: E402

BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
SCREEN_W, SCREEN_H = 1080, 1920
LEAVE = (360, 640 - 130)


def control(screen, ending):
    """The drawn control whose node path ends so, if it takes presses now."""
    return next((c for c in screen["controls"] if c["path"].endswith(ending) and c["on"]), None)


def to_the_map(desktop, game, timeout=60):
    """Through what comes before the map at the first start: the consent dialog
    (accepted) and the nick panel (the proposed nick taken). True once on the map."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        time.sleep(0.5)
        screen = game.screen() or {"controls": [], "scene": ""}
        answer = control(screen, "ConsentPanel/Dialog/AcceptButton") or \
            control(screen, "UI_NickPanel/Card/OkButton")
        if answer:
            print(f"first start: {answer['label'] or answer['path']}", flush=True)
            game.press(answer)
            continue
        if screen["scene"] == "MainMenu":
            return True
    return False


def main():
    desktop = Desktop(SCREEN_W, SCREEN_H)
    game = Game(desktop, BUILD, ["--frames", "6000"], name="first-minutes")
    try:
        game.window = desktop.wait_window()
        if game.window and to_the_map(desktop, game):
            time.sleep(4)  # the world's curtain, the map settling
            game.click(*level_position(0))
            time.sleep(4)
            desktop.key(0xFF1B)  # Escape in the room: the question
            time.sleep(1.5)
            game.click(*LEAVE)
            time.sleep(3)
            desktop.key(0xFF1B)  # Escape on the map: the game ends, saved
            game.proc.wait(timeout=20)
    finally:
        game.stop()
        desktop.close()
    err = game.stderr()
    steps = ["Platform sign-in failed; playing offline", "Kliknieto w przycisk poziomu: 0",
             "Back on the map: leaving the game"]
    missing = [s for s in steps if s not in err]
    saved = os.path.exists(os.path.join(game.folder(), "userPreferences.dat"))
    for s in steps:
        print(("missing: " if s in missing else "seen:    ") + s)
    print("record saved" if saved else "record NOT saved")
    ok = not missing and saved and game.proc.returncode == 0
    if not ok:
        print(err[-3000:])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
