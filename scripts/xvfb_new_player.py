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
import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCREEN_W, SCREEN_H = 1080, 1920
# The game opens portrait, centred, as tall as the screen allows (at most 1280; no
# window manager, so no title bar); the 720 x 1280 layout is drawn at that size.
WIN_W, WIN_H = 720, 1280
WIN_X, WIN_Y = (SCREEN_W - WIN_W) // 2, (SCREEN_H - WIN_H) // 2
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


def level_position(level):
    """Where a level's button is on world 1's map (map units from the lower left)."""
    ini = configparser.ConfigParser()
    ini.read(os.path.join(ROOT, "resources", "StoryModeWorlds", "World1.ini"))
    section = ini[f"level_{level}"]
    return float(section["x"]), float(section["y"])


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


def write_png(path, width, height, rgb):
    rows = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 6)))
        f.write(chunk(b"IEND", b""))


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class Screen:
    """The X display: fake input through the X test extension, pictures of the window."""

    def __init__(self, display):
        self.x11 = x11 = ctypes.CDLL("libX11.so.6")
        self.xt = xt = ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XFree.argtypes = [ctypes.c_void_p]
        xt.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                            ctypes.c_int, ctypes.c_ulong]
        xt.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                            ctypes.c_ulong]
        xt.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                         ctypes.c_ulong]
        self.d = x11.XOpenDisplay(display.encode())
        if not self.d:
            raise Failure("cannot open the X display " + display)

    @staticmethod
    def to_screen(x, y_from_bottom):
        return int(WIN_X + x), int(WIN_Y + WIN_H - y_from_bottom)

    def move(self, x, y_from_bottom):
        sx, sy = self.to_screen(x, y_from_bottom)
        self.xt.XTestFakeMotionEvent(self.d, -1, sx, sy, 0)
        self.x11.XFlush(self.d)

    def button(self, down):
        self.xt.XTestFakeButtonEvent(self.d, 1, 1 if down else 0, 0)
        self.x11.XFlush(self.d)

    def click(self, point):
        self.move(*point)
        time.sleep(0.1)
        for down in (True, False):
            self.button(down)
            time.sleep(0.08)

    def drag(self, start, end, seconds=0.5, steps=12):
        self.move(*start)
        time.sleep(0.1)
        self.button(True)
        for i in range(1, steps + 1):
            t = i / steps
            self.move(start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t)
            time.sleep(seconds / steps)
        time.sleep(0.1)  # held still before the release: no fling
        self.button(False)

    def key(self, name):
        keysym = self.x11.XStringToKeysym(name.encode())
        code = self.x11.XKeysymToKeycode(self.d, keysym)
        if not code:
            raise Failure("no key for " + name)
        for down in (1, 0):
            self.xt.XTestFakeKeyEvent(self.d, code, down, 0)
            self.x11.XFlush(self.d)
            time.sleep(0.07)

    def type(self, text):
        for ch in text:
            self.key(ch.lower() if ch.isalpha() else {" ": "space"}.get(ch, ch))

    def grab(self):
        """The window's pixels as RGB bytes, row by row from the top."""
        root = self.x11.XDefaultRootWindow(self.d)
        image = self.x11.XGetImage(self.d, root, WIN_X, WIN_Y, WIN_W, WIN_H, 0xFFFFFFFF, 2)
        if not image:
            raise Failure("XGetImage failed")
        im = image.contents
        if im.bits_per_pixel != 32 or im.red_mask != 0xFF0000 or im.blue_mask != 0xFF:
            raise Failure("unexpected pixel format of the screen")
        raw = ctypes.string_at(im.data, im.bytes_per_line * WIN_H)
        self.x11.XFree(im.data)
        self.x11.XFree(image)
        rows = [raw[y * im.bytes_per_line:y * im.bytes_per_line + WIN_W * 4] for y in range(WIN_H)]
        bgrx = b"".join(rows)
        rgb = bytearray(WIN_W * WIN_H * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = bgrx[2::4], bgrx[1::4], bgrx[0::4]
        return bytes(rgb)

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
        # Another Xvfb starting at the same moment may take the number ours reported;
        # then ours ends, and we start it again.
        for _ in range(3):
            read_fd, write_fd = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                     f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp"],
                                    pass_fds=[write_fd], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            self.processes.append(xvfb)
            os.close(write_fd)
            number = os.read(read_fd, 16).decode().strip()
            os.close(read_fd)
            time.sleep(0.3)
            if number and xvfb.poll() is None:
                self.display = ":" + number
                try:
                    self.screen = Screen(self.display)
                    return
                except Failure:
                    pass
            if xvfb.poll() is None:
                xvfb.terminate()
                xvfb.wait()
        raise Failure("Xvfb did not start")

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
        self.server = subprocess.Popen(
            [server_bin, "--listen", "127.0.0.1", "--port", "0", "--db", self.db],
            stdout=subprocess.PIPE, stderr=self.server_log, text=True)
        self.processes.append(self.server)
        line = self.server.stdout.readline()
        match = re.search(r"listening on (127\.0\.0\.1:\d+)", line)
        if not match:
            raise Failure("velmora-server did not say where it listens: " + line.strip())
        self.url = f"http://{match.group(1)}/"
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

        log.wait(r"House ads report: View \S+ at placement 3$", timeout=15)
        time.sleep(1.2)  # the appear animation and the button
        self.shot("start_interstitial")
        screen.click(START_AD_CLOSE)
        log.wait(r"House ads report: Close \S+ at placement 3$")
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
        log.wait(r"House ads report: View \S+ at placement 4$", timeout=10)
        time.sleep(1.2)
        self.shot("interstitial_between_levels")
        screen.click(START_AD_CLOSE)
        log.wait(r"House ads report: Close \S+ at placement 4$")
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
        log.wait(r"House ads report: View \S+ at placement 3$", timeout=20)
        time.sleep(1.2)
        self.shot("restart_start_interstitial")
        screen.click(START_AD_CLOSE)
        log.wait(r"House ads report: Close \S+ at placement 3$")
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
    except Failure as e:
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
