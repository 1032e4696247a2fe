#!/usr/bin/env python3
"""Two players on one desktop play a fast online game against each other to its end.

Starts velmora-server on 127.0.0.1 (a free port, a fresh SQLite file, no computer
seats, a room of two starts after 3 s), one Xvfb screen (on a display number it
picks itself) and two `velmora` windows side by side, each with its own data folder.
Each player first starts the game as usual once (the first-start dialog declined,
a nick of its own typed in, since both are offered the desktop user's: the device
gets its account on the server) and leaves it from the map; then both start again,
open the multiplayer page with the toggle at the foot of the map, choose the fast
game, find one room and play it with the mouse alone, through the X test extension: dragging the wheel, naming
consonants on the drawn keyboard, solving through the solving keyboard's OK.

There is no window manager, and a game window that loses the keyboard focus pauses
(as it does for a player who switches away). So the script gives a window the focus
(XSetInputFocus) before it looks at it or acts on it, and hands the focus from one
window to the other every moment while it waits, so both keep up with the room.

Passes when both windows show the end of the game with the same winner and the same
money for every seat.

    python3 scripts/xvfb_two_windows.py [BUILD_DIR] [--shots DIR]
"""
import argparse
import glob
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_desktop import ROOT, Desktop, Game, parse_arguments, start_server  # noqa: E402
from xvfb_mouse_level import Player, puzzles  # noqa: E402

SCREEN_W, SCREEN_H = 1600, 1360
PLACES = [(40, 40, 720, 1280), (840, 40, 720, 1280)]
NICKS = ["alma", "bruno"]


def start_room_server(build):
    folder = tempfile.mkdtemp(prefix="velmora-two-windows-server-")
    server, address = start_server(
        build, ["--db", "sqlite:" + os.path.join(folder, "rooms.db"), "--match-wait", "3",
                "--fill-bots", "off", "--log-requests", "yes", "--log-file",
                os.path.join(folder, "server.log")], stderr=subprocess.STDOUT)
    print("server log: " + os.path.join(folder, "server.log"), flush=True)
    return server, int(address.rsplit(":", 1)[1])


def all_puzzles(lang):
    """Every shipped puzzle of the language: the server draws a room's from them."""
    out = []
    for path in glob.glob(os.path.join(ROOT, "resources", f"world_sentences_*_{lang}")):
        world = int(os.path.basename(path).split("_")[2])
        out += puzzles(lang, world)
    return out


def window_of(desktop, place):
    return desktop.window_at(place[0], place[1])


def wait_window(desktop, game, place, deadline):
    """The game's window once it is up at its place, focused; False when it never came."""
    game.window = desktop.wait_window(deadline - time.time(), at=place[:2])
    if not game.window:
        print(f"{game.name}: no window")
        return False
    desktop.focus(game.window[0])
    return True


def main():
    args = parse_arguments(argparse.ArgumentParser(), minutes=10)
    server, port = start_room_server(args.build)
    desktop = Desktop(SCREEN_W, SCREEN_H)
    env = {"VELMORA_SERVER_URL": f"http://127.0.0.1:{port}/"}
    games, players = [], []
    ends, scores = {}, {}
    try:
        # Each player's first start, one after the other: an account, a nick, the map.
        for i, place in enumerate(PLACES):
            game = Game(desktop, args.build, [], name=f"player{i + 1}", env=env, window=place)
            game.nick = NICKS[i]
            if not first_start(desktop, game, place):
                print(game.stderr()[-3000:])
                return 1
            games.append(game)
        # Both into the fast game.
        for i, (first, place) in enumerate(zip(games, PLACES)):
            game = Game(desktop, args.build, [], name=first.name, env=env, window=place,
                        data=first.data)
            games[i] = game
            if not into_fast_game(desktop, game, place):
                print(game.stderr()[-3000:])
                return 1
            player = Player(game, "en", args.shots)
            player.lang = game.name
            player.all = all_puzzles("en")
            players.append(player)
        desktop.wait_for(lambda: all(window_of(desktop, p) for p in PLACES), 30)
        for game, place in zip(games, PLACES):
            game.window = window_of(desktop, place)
        deadline = time.time() + args.minutes * 60
        while len(ends) < 2 and time.time() < deadline:
            for game, player in zip(games, players):
                if game.name in ends:
                    continue
                desktop.focus(game.window[0])
                time.sleep(0.9)  # its frames catch up with the room
                stay_until = time.time() + 1.5
                give_up = time.time() + 25  # the other window must not starve
                while time.time() < min(stay_until, give_up):
                    screen = game.screen()
                    if not screen:
                        break
                    if end := summary(screen):
                        ends[game.name] = end
                        scores[game.name] = seats(screen)
                        player.shot("end")
                        player.say("end of the game: " + end)
                        break
                    acted = len(player.steps)
                    player.step(screen)
                    if len(player.steps) != acted or busy(screen):
                        stay_until = time.time() + 1.5  # its turn goes on: keep the focus
                    time.sleep(0.3)
        if args.shots:
            desktop.screenshot(os.path.join(args.shots, "both_at_the_end.png"))
    finally:
        for g in games:
            g.stop()
        desktop.close()
        server.terminate()
        server.wait()
    print("ends: " + "; ".join(f"{k}: {v}" for k, v in sorted(ends.items())))
    if len(ends) < 2:
        for g in games:
            print(f"--- {g.name}\n" + g.stderr()[-2500:])
        return 1
    winners = {winner_of(v) for v in ends.values()}
    print("seats: " + "; ".join(f"{k}: {v}" for k, v in sorted(scores.items())))
    same = len(winners) == 1 and len({tuple(v) for v in scores.values()}) == 1
    print("same winner and money on both" if same else "the windows disagree")
    return 0 if same else 1


def first_start(desktop, game, place):
    """The game started as usual: the dialog declined, the nick taken, the map; then
    Escape on the map leaves it (and saves the record with the account)."""
    deadline = time.time() + 60
    if not wait_window(desktop, game, place, deadline):
        return False
    typed = False
    while time.time() < deadline:
        time.sleep(0.5)
        screen = game.screen() or {"controls": [], "scene": ""}
        pressed = False
        field = next((c for c in screen["controls"]
                      if c["path"].endswith("UI_NickPanel/Card/InputField")), None)
        if field and field["label"] != game.nick.upper() and not typed:
            # The offered nick may be taken by the other player: type one's own.
            print(f"[{game.name}] first start: the nick {game.nick}", flush=True)
            game.press(field)
            for _ in range(len(field["label"]) + 2):
                desktop.key(0xFF08)  # BackSpace
            for ch in game.nick:
                desktop.key(ord(ch))
            typed = True
            continue
        for ending in ("ConsentPanel/Dialog/DeclineButton", "UI_NickPanel/Card/OkButton"):
            c = next((c for c in screen["controls"] if c["path"].endswith(ending)), None)
            if c and c["on"]:
                print(f"[{game.name}] first start: {c['label']}", flush=True)
                game.press(c)
                pressed = True
        if not pressed and screen["scene"] == "MainMenu":
            time.sleep(2)
            print(f"[{game.name}] first start: on the map; Escape leaves the game", flush=True)
            desktop.key(0xFF1B)
            try:
                game.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                return False
            game.stop()
            return os.path.exists(os.path.join(game.folder(), "device_account.json"))
    return False


def into_fast_game(desktop, game, place):
    """From the map to the fast game's search, as a player gets there: the multiplayer
    toggle at the foot of the map, then FAST GAME on the page."""
    deadline = time.time() + 60
    if not wait_window(desktop, game, place, deadline):
        return False
    screen = {"controls": [], "scene": ""}
    for ending in ("PageToggle/MultiplayerButton", "MultiplayerPage/Modes/FastGameButton"):
        while True:
            if time.time() > deadline:
                print(f"{game.name}: {ending} never came; on screen: " +
                      ", ".join(c["path"] for c in screen["controls"] if c["reach"]))
                return False
            time.sleep(0.5)
            screen = game.screen() or {"controls": [], "scene": ""}
            decline = next((c for c in screen["controls"]
                            if c["path"].endswith("ConsentPanel/Dialog/DeclineButton")), None)
            if decline and decline["on"]:
                game.press(decline)  # a declined consent is asked again at the next start
                continue
            c = next((c for c in screen["controls"] if c["path"].endswith(ending)), None)
            if c and c["on"] and c["reach"] and screen["scene"] == "MainMenu":
                time.sleep(0.6)  # the page's slide ends before its buttons take touches
                print(f"[{game.name}] menu: {c['label'] or ending}", flush=True)
                game.press(c)
                break
    return True


def summary(screen):
    """The end of the game as the window shows it, or None."""
    if not any("Summary" in c["path"] for c in screen["controls"]):
        return None
    return " | ".join(t["text"].replace("\n", " ") for t in screen["texts"]
                      if "Summary" in t["path"])


def seats(screen):
    """(name, money) of every seat as the window shows them, the local one by name."""
    names = [t["text"] for t in screen["texts"] if t["path"].endswith("GameRoom_Avatar/Name")]
    money = [t["text"] for t in screen["texts"] if t["path"].endswith("GameRoom_Avatar/Money")]
    return sorted(zip(names, money))


def winner_of(end):
    """The winner's name under the summary's portrait ("You solved it!" on the winner's
    own window, "NAME solved it" on the other)."""
    parts = end.split(" | ")
    return parts[1] if len(parts) > 1 else end


def busy(screen):
    """Something of this window's turn is going on: a keyboard, the wheel."""
    return any("Keyboard/" in c["path"] and c["on"] and c["reach"] for c in screen["controls"]) \
        or any(p.startswith("UI_Wheel") for p in screen.get("shown", []))


if __name__ == "__main__":
    sys.exit(main())
