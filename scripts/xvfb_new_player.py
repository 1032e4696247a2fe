#!/usr/bin/env python3
"""A new player's first session and a second start, on a real window under Xvfb.

Starts Xvfb (on a display number it picks itself), velmora-server on 127.0.0.1 with a
port of its own choosing and a fresh SQLite store holding the game's shipped ad
campaigns (as scripts/play.sh imports them), and velmora with a fresh data folder.
Then it plays with the mouse and the keyboard only, through the X test extension:

  1. the consent dialog at the first start, answered with Accept;
  2. the nick panel at start-up: the proposed nick erased, a nick typed, Enter;
  3. the start interstitial from our ad service, closed with its close button;
  4. the map with its banner; the options: music switched off, then in the avatar
     picker the strip dragged one face on, the face beside the centre clicked (it
     glides to the centre) and taken with OK;
  5. the first three levels, each solved on the keyboard (S, the letters, Enter):
     after the first the rate-app panel (rated: the store address goes to a stand-in
     for the desktop's browser opener), after the third the interstitial between
     levels, closed; then Escape on the map ends the game;
  6. a second start on the same data folder: no consent dialog and no nick panel,
     the new face in the overlay (its pixels compared with the first run's), the
     banner clicked (its address goes to the stand-in), music still off (the stored
     volume, and the switch in the options), the consent dialog reopened from the
     options and answered again;
  7. `velmora-server ads report`: the views, clicks and closes of every placement it
     lists must be the ones the game's log says it reported.

A screenshot of each step is written as a PNG (the window only) to the folder
printed at the end. It passes when the game's log shows every step, the pictures
agree where they are compared, both runs ended by themselves and the report matches.

    python3 scripts/xvfb_new_player.py [BUILD_DIR] [--shots DIR] [--keep]
"""
import argparse
import configparser
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_desktop import (ROOT, Desktop, layout_to_pixels, level_position,  # noqa: E402
                          portrait_place, start_server, write_png)

SCREEN_W, SCREEN_H = 1080, 1920
# The 720 x 1280 layout is drawn at the window's own size on this screen.
WIN_X, WIN_Y, WIN_W, WIN_H = portrait_place(SCREEN_W, SCREEN_H)
NICK = "MIRA"

# Where things are drawn, in layout units from the lower left of the 720 x 1280 screen.
CONSENT_ACCEPT = (360, 640 - 140)
CONSENT_DECLINE = (360, 640 - 248)
MENU_BANNER = (360, 1280 - 350)
START_AD_CLOSE = (720 - 56, 1280 - 200)
OPTIONS_BUTTON = (76, 1280 - 76)
OPTIONS_CARD = (360, 640 + 95)
MUSIC_SWITCH = (OPTIONS_CARD[0] + 190, OPTIONS_CARD[1] + 155)
AVATAR_BUTTON = (360, OPTIONS_CARD[1] - 32)
OPTIONS_CLOSE = (OPTIONS_CARD[0] + 280, OPTIONS_CARD[1] + 420)
CONSENT_BUTTON = (360, OPTIONS_CARD[1] - 440)
PICKER_STRIP_Y = 640 + 40
PICKER_SPACING = 220
PICKER_OK = (360, 640 - 270)
OVERLAY_FACE = (360 - 220 + 52, 1280 - 76)
RATE_NOW = (360, 640 - 80)
SUMMARY_NEXT = (504, 100)
SWITCH_OFF_COLOUR = (89, 77, 115)
SWITCH_ON_COLOUR = (255, 136, 6)


class Failure(Exception):
    pass


def asked_sentence(data):
    """The sentence of the level just started: the shuffled order of world 1's English
    questions in the data folder, one step before its current index."""
    order = configparser.ConfigParser()
    order.optionxform = str
    order.read(os.path.join(data, "velmora", "shuffled_1_en"))
    index = int(order["General"]["Current_Question_Index"]) - 1
    question = order["Questions"][f"Question_{index}"].strip()
    sentences = configparser.ConfigParser()
    sentences.read(os.path.join(ROOT, "resources", "world_sentences_1_en"))
    return sentences[f"question_{question}"]["question_text"].strip()


def campaign_placements():
    ini = configparser.ConfigParser()
    ini.read(os.path.join(ROOT, "resources", "server", "ads", "campaigns.ini"))
    return {name: int(ini[name]["placement"]) for name in ini.sections()}


class Screen:
    """The game's window on the desktop: presses and keys at layout points, its pixels."""

    def __init__(self, desktop):
        self.desktop = desktop

    @staticmethod
    def to_screen(x, y_from_bottom):
        sx, sy = layout_to_pixels((WIN_X, WIN_Y, WIN_W, WIN_H), x, y_from_bottom)
        return int(sx), int(sy)

    def click(self, point):
        self.desktop.click(*self.to_screen(*point))

    def drag(self, start, end, seconds=0.5, steps=12):
        # Held still before the release: no fling.
        self.desktop.drag(*self.to_screen(*start), *self.to_screen(*end), seconds, steps,
                          hold=0.1)

    def key(self, name):
        self.desktop.key(name)

    def type(self, text):
        self.desktop.type(text)

    def grab(self):
        """The window's pixels as RGB bytes, row by row from the top."""
        return self.desktop.grab(WIN_X, WIN_Y, WIN_W, WIN_H)

    @staticmethod
    def region(rgb, centre, half):
        """The pixels of a square around a layout point, as one list of RGB triples."""
        cx, cy = Screen.to_screen(*centre)
        cx, cy = cx - WIN_X, cy - WIN_Y
        out = []
        for y in range(cy - half, cy + half):
            for x in range(cx - half, cx + half):
                i = (y * WIN_W + x) * 3
                out.append(tuple(rgb[i:i + 3]))
        return out


def mean_difference(a, b):
    return sum(abs(p - q) for pa, pb in zip(a, b) for p, q in zip(pa, pb)) / (3 * len(a))


def mean_colour(pixels):
    return tuple(sum(p[i] for p in pixels) / len(pixels) for i in range(3))


def near(colour, target, tolerance=20):
    return all(abs(c - t) <= tolerance for c, t in zip(colour, target))


class GameLog:
    """The game's standard error, read as it grows."""

    def __init__(self, path, process):
        self.path, self.process = path, process

    def text(self):
        with open(self.path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def count(self, pattern):
        return len(re.findall(pattern, self.text(), re.M))

    def wait(self, pattern, at_least=1, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            if self.count(pattern) >= at_least:
                return
            if self.process.poll() is not None:
                raise Failure(f"the game ended (code {self.process.returncode}) before: {pattern}")
            time.sleep(0.1)
        raise Failure(f"not in the game's log within {timeout} s: {pattern}")


class Walk:
    def __init__(self, build, work, shots):
        self.build, self.work, self.shots = build, work, shots
        self.data = os.path.join(work, "data")
        self.db = "sqlite:" + os.path.join(work, "server.db")
        self.urls = os.path.join(work, "opened_urls.txt")
        self.steps = []
        self.processes = []
        self.shot_number = 0
        os.makedirs(self.data)
        os.makedirs(shots, exist_ok=True)

    # -- the programs --

    def start_display(self):
        self.desktop = Desktop(SCREEN_W, SCREEN_H)
        self.display = self.desktop.display
        self.screen = Screen(self.desktop)

    def start_server(self):
        server_bin = os.path.join(self.build, "app", "velmora-server")
        imported = subprocess.run(
            [server_bin, "ads", "import",
             os.path.join(ROOT, "resources", "server", "ads", "campaigns.ini"), "--db", self.db],
            capture_output=True, text=True)
        if imported.returncode != 0:
            raise Failure("ads import failed: " + imported.stderr.strip())
        self.note("campaigns imported: " + imported.stdout.strip())
        self.server_log = open(os.path.join(self.work, "server.log"), "w")
        self.server, address = start_server(self.build, ["--db", self.db], stderr=self.server_log)
        self.processes.append(self.server)
        self.url = f"http://{address}/"
        self.note("velmora-server on " + self.url)

    def start_game(self, run):
        # The desktop opens store and web addresses with xdg-open; a stand-in of ours
        # writes them down instead of starting a browser.
        stub = os.path.join(self.work, "bin")
        os.makedirs(stub, exist_ok=True)
        opener = os.path.join(stub, "xdg-open")
        with open(opener, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.urls}"\n')
        os.chmod(opener, 0o755)
        env = dict(os.environ, DISPLAY=self.display, XDG_DATA_HOME=self.data,
                   SDL_AUDIODRIVER="dummy", VELMORA_SERVER_URL=self.url,
                   VELMORA_ADS_URL=self.url + "ads/", PATH=stub + os.pathsep + os.environ["PATH"])
        for name in ("VELMORA_AUTOPLAY", "VELMORA_EXIT_AFTER_FRAMES", "VELMORA_LANG"):
            env.pop(name, None)
        log_path = os.path.join(self.work, f"game{run}.log")
        self.game_err = open(log_path, "w")
        game = subprocess.Popen([os.path.join(self.build, "app", "velmora"), "--lang", "en"],
                                env=env, stdout=subprocess.DEVNULL, stderr=self.game_err)
        self.processes.append(game)
        self.game = game
        self.log = GameLog(log_path, game)

    def wait_game_end(self, timeout=20):
        try:
            code = self.game.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not end by itself")
        if code != 0:
            raise Failure(f"the game ended with code {code}")

    # -- bookkeeping --

    def note(self, text):
        print("  " + text)

    def step(self, text):
        self.steps.append(text)
        print("ok:   " + text)

    def shot(self, name):
        self.shot_number += 1
        rgb = self.screen.grab()
        path = os.path.join(self.shots, f"{self.shot_number:02d}_{name}.png")
        write_png(path, WIN_W, WIN_H, rgb)
        return rgb

    # -- the walk --

    def solve_level(self, level, map_views):
        """From the map: the level's button, then the sentence typed on the keyboard."""
        position = level_position(level)
        self.screen.click(position)
        pressed = rf"Kliknieto w przycisk poziomu: {level}\b"
        try:
            self.log.wait(pressed, timeout=4)
        except Failure:
            self.screen.click(position)  # the map was still moving: once more
            self.log.wait(pressed, timeout=4)
        turns = self.log.count(r"NEXT PLAYER_0 ")
        self.log.wait(r"NEXT PLAYER_0 ", at_least=turns + 1, timeout=15)
        time.sleep(1.5)  # the room's panels come in
        sentence = asked_sentence(self.data)
        self.shot(f"level{level + 1}_room")
        self.screen.key("s")  # the solving keyboard
        time.sleep(1.2)
        self.screen.type("".join(ch for ch in sentence if ch.isalpha()))
        time.sleep(0.4)
        self.shot(f"level{level + 1}_solving")
        completed = self.log.count(r"^\[I\] Level completed")
        self.screen.key("Return")
        self.log.wait(r"^\[I\] Level completed", at_least=completed + 1, timeout=10)
        self.step(f"level {level + 1} solved from the keyboard ({sentence})")

    def close_interstitial(self, placement, name, timeout=15):
        """A full-screen ad of our service at the placement: seen, then closed."""
        self.log.wait(rf"House ads report: View \S+ at placement {placement}$", timeout=timeout)
        time.sleep(1.2)  # the appear animation and the button
        self.shot(name)
        self.screen.click(START_AD_CLOSE)
        self.log.wait(rf"House ads report: Close \S+ at placement {placement}$")

    def back_to_map(self, map_views):
        time.sleep(1.0)
        self.screen.click(SUMMARY_NEXT)
        self.log.wait(r"House ads report: View \S+ at placement 1$", at_least=map_views + 1,
                      timeout=15)
        time.sleep(2.5)  # the curtain, the new level's unlock
        return map_views + 1

    def first_run(self):
        self.start_game(1)
        log, screen = self.log, self.screen

        log.wait(r"^\[I\] Consent status: 2$", timeout=20)
        time.sleep(1.0)
        self.shot("consent_dialog")
        screen.click(CONSENT_ACCEPT)
        log.wait(r"^\[I\] Consent: accepted$")
        self.step("consent dialog shown at the first start and accepted")

        log.wait(r"no account for this player yet; asking for a nick", timeout=20)
        time.sleep(1.2)  # faded in; the field has the keys
        self.shot("nick_panel")
        for _ in range(24):
            screen.key("BackSpace")
        screen.type(NICK)
        time.sleep(0.3)
        self.shot("nick_typed")
        screen.key("Return")
        log.wait(rf"^\[I\] Nick registered: {NICK}$")
        log.wait(r"^\[I\] Game server: logged in$")
        self.step(f"nick {NICK} typed at start-up, sent with Enter, registered, logged in")

        self.close_interstitial(3, "start_interstitial")
        self.step("start interstitial from our ad service shown and closed")

        log.wait(r"House ads report: View \S+ at placement 1$")
        time.sleep(1.0)
        before = self.shot("map_with_banner")
        map_views = 1
        self.step("map with the main-menu banner")

        screen.click(OPTIONS_BUTTON)
        time.sleep(1.0)
        self.shot("options")
        screen.click(MUSIC_SWITCH)
        log.wait(r"^\[I\] Options: music off$")
        time.sleep(0.6)
        options = self.shot("options_music_off")
        colour = mean_colour(Screen.region(options, MUSIC_SWITCH, 3))
        if not near(colour, SWITCH_OFF_COLOUR):
            raise Failure(f"the music switch is not drawn off (colour {colour})")
        self.step("music switched off in the options")

        screen.click(AVATAR_BUTTON)
        time.sleep(1.2)
        self.shot("avatar_picker")
        screen.drag((600, PICKER_STRIP_Y), (360, PICKER_STRIP_Y))
        time.sleep(2.5)  # released: the strip glides to the nearest face
        self.shot("avatar_dragged")
        screen.click((360 + PICKER_SPACING, PICKER_STRIP_Y))  # the face to the right
        time.sleep(1.5)  # it glides to the centre
        self.shot("avatar_clicked")
        screen.click(PICKER_OK)
        log.wait(r"^\[I\] Avatar chosen: (male|female) \d+$")
        chosen = re.findall(r"^\[I\] Avatar chosen: (.*)$", log.text(), re.M)[-1]
        time.sleep(1.0)
        screen.click(OPTIONS_CLOSE)
        time.sleep(1.2)
        after = self.shot("map_new_face")
        old_face = Screen.region(before, OVERLAY_FACE, 20)
        self.new_face = Screen.region(after, OVERLAY_FACE, 20)
        if mean_difference(old_face, self.new_face) < 10:
            raise Failure("the overlay's face did not change")
        self.step(f"a new face dragged and clicked to the centre, taken ({chosen}); "
                  "the overlay shows it")

        # The first three levels: the rate-app panel after the first, the interstitial
        # between levels after the third (the first slot is the rate-app panel's, as
        # long as the player has not rated the game).
        self.solve_level(0, map_views)
        log.wait(r"^\[I\] Rate app panel shown$", timeout=10)
        time.sleep(1.0)
        self.shot("rate_app_panel")
        screen.click(RATE_NOW)
        log.wait(r"^\[I\] Rate app: rated; opening the store page$")
        time.sleep(0.5)
        opened = open(self.urls).read() if os.path.exists(self.urls) else ""
        if "/store/apps/details?id=" not in opened:
            raise Failure("the store page was not handed to the system's opener")
        self.step("rate-app panel after the first level; rated, the store page opened")
        map_views = self.back_to_map(map_views)

        self.solve_level(1, map_views)
        log.wait(r"^\[I\] No AD for you!$", timeout=10)
        self.step("no interstitial after the second level")
        map_views = self.back_to_map(map_views)

        self.solve_level(2, map_views)
        log.wait(r"^\[I\] Requesting AD!$", timeout=10)
        self.close_interstitial(4, "interstitial_between_levels", timeout=10)
        self.step("interstitial between levels after the third level, shown and closed")
        map_views = self.back_to_map(map_views)

        screen.key("Escape")
        log.wait(r"Back on the map: leaving the game")
        self.wait_game_end()
        self.step("Escape on the map ended the game")

    def second_run(self):
        self.start_game(2)
        log, screen = self.log, self.screen
        log.wait(r"^\[I\] Audio: music -80 dB, effects 0 dB$", timeout=20)
        self.close_interstitial(3, "restart_start_interstitial", timeout=20)
        log.wait(r"House ads report: View \S+ at placement 1$")
        time.sleep(1.0)
        shown = self.shot("restart_map")
        for unwanted in (r"Consent: ", r"Consent status: 2$", r"asking for a nick"):
            if log.count(unwanted):
                raise Failure("the second start asked again: " + unwanted)
        if mean_difference(self.new_face, Screen.region(shown, OVERLAY_FACE, 20)) > 6:
            raise Failure("the overlay does not show the face chosen in the first run")
        self.step("second start: no consent dialog, no nick panel, the new face in the overlay")

        screen.click(MENU_BANNER)
        log.wait(r"House ads report: Click \S+ at placement 1$")
        time.sleep(0.5)
        if "https://" not in open(self.urls).read().split("/store/apps/")[-1]:
            raise Failure("the banner's address was not handed to the system's opener")
        self.step("the banner clicked: its address opened, the click reported")

        screen.click(OPTIONS_BUTTON)
        time.sleep(1.2)
        options = self.shot("restart_options")
        colour = mean_colour(Screen.region(options, MUSIC_SWITCH, 3))
        if not near(colour, SWITCH_OFF_COLOUR):
            raise Failure(f"after the restart the music switch is not off (colour {colour})")
        log.wait(r"House ads report: View \S+ at placement 2$")
        self.step("second start: music still off (stored -80 dB, the switch drawn off), "
                  "the options banner")
        screen.click(CONSENT_BUTTON)
        time.sleep(1.0)
        self.shot("consent_reopened")
        screen.click(CONSENT_DECLINE)
        log.wait(r"^\[I\] Consent: declined$")
        time.sleep(0.5)
        self.step("the consent dialog reopened from the options and answered again")
        screen.key("Escape")  # closes the options
        time.sleep(1.0)
        screen.key("Escape")  # leaves the game
        log.wait(r"Back on the map: leaving the game")
        self.wait_game_end()

    def check_report(self):
        self.server.send_signal(signal.SIGTERM)
        self.server.wait(timeout=10)
        report = subprocess.run([os.path.join(self.build, "app", "velmora-server"), "ads",
                                 "report", "--db", self.db], capture_output=True, text=True)
        if report.returncode != 0:
            raise Failure("ads report failed: " + report.stderr.strip())
        print(report.stdout.rstrip())
        placements = campaign_placements()
        listed = {}
        for line in report.stdout.splitlines()[1:]:
            parts = line.split()
            if len(parts) == 5 and parts[2].isdigit():
                placement = placements.get(parts[0])
                counts = listed.get(placement, (0, 0, 0))
                listed[placement] = tuple(c + int(n) for c, n in zip(counts, parts[2:5]))
        logs = self.logs()
        for placement, what in ((1, "main-menu banner"), (2, "options banner"),
                                (3, "start interstitial"), (4, "interstitial between levels")):
            reported = tuple(
                len(re.findall(rf"House ads report: {event} \S+ at placement {placement}$",
                               logs, re.M)) for event in ("View", "Click", "Close"))
            got = listed.get(placement, (0, 0, 0))
            if reported[0] == 0 or got != reported:
                raise Failure(f"{what}: the report lists views, clicks, closes {got}, the "
                              f"game reported {reported}")
            self.step(f"ads report: {what} with views, clicks, closes {reported}, as reported")

    def logs(self):
        text = ""
        for run in (1, 2):
            with open(os.path.join(self.work, f"game{run}.log"), errors="replace") as f:
                text += f.read()
        return text

    def stop(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if getattr(self, "desktop", None):
            self.desktop.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--shots", help="folder for the screenshots (default: in the work "
                        "folder, kept)")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="velmora-new-player-")
    shots = args.shots or os.path.join(work, "shots")
    walk = Walk(os.path.abspath(args.build), work, shots)
    ok = False
    try:
        walk.start_display()
        walk.start_server()
        walk.first_run()
        walk.second_run()
        walk.check_report()
        ok = True
    except (Failure, RuntimeError) as e:  # the desktop's and the server's own failures too
        print("FAIL: " + str(e))
        try:
            walk.shot("failed")
        except Exception:
            pass
    finally:
        walk.stop()
    print(f"screenshots in {shots}; the game's logs in {work}")
    if ok and not args.keep and not args.shots:
        # Only the pictures and the logs stay.
        shutil.rmtree(walk.data, ignore_errors=True)
    print("PASS" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
