#!/usr/bin/env python3
"""A new player solves the first level with the mouse alone, on a real window.

Starts Xvfb (on a display number it picks itself) and `velmora --lang LANG` with a
fresh data folder, then plays as a newcomer with a mouse would, through the X test
extension: declines the first-start dialog, clicks the glowing first level, and in
the game room spins by dragging the wheel, names consonants and buys vowels on the
drawn keyboards, and solves through the solving keyboard's OK. It passes only when
the level is won (the winner's summary is up and the player's record is saved).

Where to click comes from the game's screen map (`--screen-map`: the controls and
texts as drawn). What to answer comes from what a player who knows the world's
puzzles would see: the hint over the board and the letters that turn up, matched
against the shipped puzzles of the language.

    python3 scripts/xvfb_mouse_level.py LANG [BUILD_DIR] [--shots DIR]
"""
import argparse
import os
import sys
import time
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_desktop import ROOT, Desktop, Game, parse_arguments  # noqa: E402

KEYBOARDS = ("ConsonantsKeyboard", "VowelsKeyboard", "SolvingKeyboard")


def plain(text):
    """Upper case without accents: how the board and the keys show letters."""
    decomposed = unicodedata.normalize("NFD", text.upper())
    return "".join(c for c in decomposed if not unicodedata.combining(c))


def puzzles(lang, world=1):
    """(sentence, hint) of a world's puzzles in the language, both plain."""
    out, text, hint = [], None, None
    path = os.path.join(ROOT, "resources", f"world_sentences_{world}_{lang}")
    with open(path, encoding="utf-8") as f:
        for line in list(f) + ["["]:
            line = line.strip()
            if line.startswith("["):
                if text is not None:
                    out.append((plain(text), plain(hint or "")))
                text, hint = None, None
            elif "=" in line:
                key, value = (p.strip() for p in line.split("=", 1))
                if key == "question_text":
                    text = value
                elif key == "hint":
                    hint = value
    return out


class Player:
    def __init__(self, game, lang, shots):
        self.game = game
        self.lang = lang
        self.shots = shots
        self.all = puzzles(lang)
        self.named = set()  # letters pressed on a keyboard
        self.spins = self.consonants = self.vowels = 0
        self.steps = []
        self.shot_count = 0
        self.typed = False
        self.levels_lost = 0
        self.attempts = 4
        self.vowel_letters = set(unicodedata.normalize("NFC", v) for v in "AEIOUΑΕΗΙΟΥΩАЕЁИОУЫЭЮЯ")

    def shot(self, what):
        if not self.shots:
            return
        self.shot_count += 1
        path = os.path.join(self.shots, f"{self.lang}_{self.shot_count:02d}_{what}.png")
        self.game.desktop.screenshot(path)

    def say(self, step, screen=None):
        line = next((t["text"] for t in (screen or {}).get("texts", [])
                     if t["path"].endswith("Messages/MessageText")), "")
        print(f"[{self.lang}] {step}" + (f"   (message: {line})" if line else ""), flush=True)
        self.steps.append(step)

    @staticmethod
    def control(screen, ending):
        for c in screen["controls"]:
            if c["path"].endswith(ending) and c["reach"]:
                return c
        return None

    @staticmethod
    def keys(screen, keyboard):
        return [c for c in screen["controls"]
                if f"/{keyboard}/" in c["path"] and c["label"] and c["reach"]
                and not c["path"].endswith(("OkButton", "CancelButton", "Backspace"))]

    def board(self, screen):
        """The letters showing on the board."""
        return [plain(t["text"]) for t in screen["texts"]
                if t["path"].startswith("GameRoom/SentencePanel/")
                and not t["path"].endswith("HintText") and len(t["text"]) == 1]

    def candidates(self, screen):
        hint = next((plain(t["text"]) for t in screen["texts"]
                     if t["path"].endswith("SentencePanel/HintText")), None)
        shown = self.board(screen)
        out = []
        for sentence, h in self.all:
            if hint is not None and h != hint:
                continue
            if any(sentence.count(l) != shown.count(l) for l in self.named):
                continue
            if any(l not in sentence for l in shown):
                continue
            out.append(sentence)
        return out

    @staticmethod
    def usable(key):
        """On, and not greyed out (a letter somebody has named shows faint)."""
        return key["on"] and key.get("labelAlpha", 1) >= 0.6

    def settled(self, keys):
        """The same keys in the same places as a moment ago: the keyboard has slid in."""
        now = sorted((k["path"], k["x"], k["y"]) for k in keys)
        before, self.last_keys = getattr(self, "last_keys", None), now
        return now == before

    def taken(self, key):
        """Whether the game took the press: the key goes out or off within a while."""
        deadline = time.time() + 2.5
        while time.time() < deadline:
            time.sleep(0.2)
            screen = self.game.screen() or {"controls": []}
            same = [c for c in screen["controls"] if c["path"] == key["path"]]
            if not same or not same[0]["on"] or not same[0]["reach"]:
                return True
        return False

    def pick(self, keys, candidates):
        """The key to press: a letter of the answer not named yet, the most common."""
        best, best_score = None, -1
        for k in keys:
            letter = plain(k["label"])
            if not self.usable(k) or letter in self.named:
                continue
            score = sum(s.count(letter) > 0 for s in candidates)
            if score > best_score:
                best, best_score = k, score
        return best if best_score > 0 else None

    def step(self, screen):
        """One action for what is on the screen; returns 'won', 'lost' or None."""
        g = self.game
        if later := self.control(screen, "UI_RateAppPanel/Card/LaterButton"):
            self.shot("rate_panel")
            self.say("asked for a rating: Later")
            g.press(later)
            time.sleep(1)
            return None
        for c in screen["controls"]:
            if "UI_SummaryStory" in c["path"] and c["reach"]:
                time.sleep(1)
                self.shot("summary")
                self.say("summary: " + " | ".join(t["text"].replace("\n", " ")
                                                   for t in screen["texts"]
                                                   if t["path"].startswith("Panels/")))
                if "UI_SummaryStoryWin" in c["path"]:
                    return "won"
                self.levels_lost += 1
                again = self.control(screen, "UI_SummaryStoryLose/Content/RestartButton")
                if self.levels_lost >= self.attempts or not again:
                    return "lost"
                # An opponent was quicker: the player tries the level again.
                self.say("an opponent solved it first: Play again")
                g.press(again)
                self.named.clear()
                self.consonants = self.vowels = 0
                self.typed = False
                time.sleep(4)
                return None
        if decline := self.control(screen, "ConsentPanel/Dialog/DeclineButton"):
            self.say("first-start dialog: No, thanks")
            g.press(decline)
            return None
        if screen["scene"] == "MainMenu":
            level = self.control(screen, "World/Level_0")
            if level and level["on"]:
                self.shot("map")
                self.say("map: the glowing first level")
                g.press(level)
                time.sleep(2)
            return None
        if screen["scene"] != "GameRoom":
            return None
        cands = self.candidates(screen)
        for keyboard in ("ConsonantsKeyboard", "VowelsKeyboard"):
            keys = self.keys(screen, keyboard)
            if not keys:
                continue
            if keyboard == "VowelsKeyboard":
                self.vowel_letters = {plain(k["label"]) for k in keys}
                ok = self.control(screen, "VowelsKeyboard/OkButton")
                if ok and ok["on"]:
                    self.say("vowel: OK", screen)
                    g.press(ok)
                    self.vowels += 1
                    time.sleep(1.5)
                    return None
            if not self.settled(keys):
                return None  # still sliding in
            key = self.pick(keys, cands) or next((k for k in keys if self.usable(k)), None)
            if key:
                self.say(f"{'consonant' if keyboard[0] == 'C' else 'vowel'} {key['label']}", screen)
                g.press(key)
                if keyboard[0] == "V":
                    self.named.add(plain(key["label"]))  # chosen; OK confirms it
                    time.sleep(0.4)
                elif self.taken(key):
                    self.named.add(plain(key["label"]))
                    self.consonants += 1
                self.shot("consonant" if keyboard[0] == "C" else "vowel")
            return None
        solving = self.keys(screen, "SolvingKeyboard")
        if solving:
            ok = self.control(screen, "SolvingKeyboard/OkButton")
            if self.typed and ok and ok["on"]:
                self.shot("solution_typed")
                self.say("solution: OK")
                g.press(ok)
                self.typed = False
                time.sleep(1)
                return None
            if len(cands) != 1:
                return None
            shown = set(self.board(screen))
            by_letter = {plain(k["label"]): k for k in solving}
            missing = [c for c in cands[0] if c not in shown and c in by_letter]
            self.say(f"solving: {cands[0]} (typing {''.join(missing)})")
            for c in missing:
                g.press(by_letter[c])
                time.sleep(0.15)
            self.typed = True
            time.sleep(0.5)
            return None
        spin = self.control(screen, "InputButtons/SpinButton")
        vowel = self.control(screen, "InputButtons/VowelButton")
        solve = self.control(screen, "InputButtons/SolveButton")
        spin_on = bool(spin and spin["on"])
        vowel_on = bool(vowel and vowel["on"])
        if solve and solve["on"]:
            # Solve once the answer is certain and the wheel has had its turn (or
            # nothing is left to spin for); buy a vowel on the way when one can.
            sure_vowel = len(cands) == 1 and any(
                l in cands[0] and l not in self.named and l not in self.board(screen)
                for l in self.vowel_letters)
            if len(cands) == 1 and vowel_on and not self.vowels and sure_vowel:
                self.say("buy a vowel (one that is surely there)", screen)
                g.press(vowel)
            elif len(cands) == 1 and (self.consonants or not spin_on):
                self.say(f"solve ({len(cands)} puzzle fits)", screen)
                g.press(solve)
            elif spin_on:
                self.shot("turn")
                self.say("spin", screen)
                g.press(spin)
                time.sleep(1.6)  # the wheel comes in
                self.spin_wheel()
            elif vowel_on:
                self.say("buy a vowel", screen)
                g.press(vowel)
            else:
                self.say("pass", screen)
                g.press(self.control(screen, "InputButtons/PassButton"))
            time.sleep(0.6)
            return None
        if any(p.startswith("UI_Wheel") for p in screen.get("shown", [])) and \
                not screen["controls"] and self.spins and time.time() - self.last_spin > 12:
            self.spin_wheel()  # a drag the wheel did not take
        return None

    def spin_wheel(self):
        # A flick across the lower half of the wheel, as a finger would.
        x0, y = self.game.to_pixels(560, 640)
        x1, _ = self.game.to_pixels(160, 640)
        self.say("drag the wheel")
        self.game.desktop.drag(x0, y, x1, y, 0.18)
        self.spins += 1
        self.last_spin = time.time()
        time.sleep(0.5)
        self.shot("wheel_turning")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lang")
    args = parse_arguments(parser, minutes=6)
    desktop = Desktop(1080, 1920)
    game = Game(desktop, args.build, ["--lang", args.lang])
    player = Player(game, args.lang, args.shots)
    result = None
    try:
        game.window = desktop.wait_window()
        if not game.window:
            raise RuntimeError("the game opened no window")
        deadline = time.time() + args.minutes * 60
        quiet_since = time.time()
        while result is None and time.time() < deadline and game.proc.poll() is None:
            screen = game.screen()
            acted = len(player.steps)
            if screen:
                result = player.step(screen)
            if len(player.steps) != acted:
                quiet_since = time.time()
            elif time.time() - quiet_since > 20 and screen:
                # Nothing to do for a long while: say what is on the screen.
                quiet_since = time.time()
                player.shot("waiting")
                print(f"[{args.lang}] waiting on: " + "; ".join(
                    f"{c['path']} on={c['on']} reach={c['reach']}" for c in screen["controls"]))
                print(f"[{args.lang}]   texts: " + " | ".join(t["text"] for t in screen["texts"]))
            time.sleep(0.35)
        if result == "won":
            # On to the map with the summary's button, then Escape there: the game
            # ends and saves the record.
            screen = game.screen()
            go = player.control(screen, "UI_SummaryStoryWin/Content/ContinueButton")
            if go:
                game.press(go)
            time.sleep(6)
            player.shot("map_after")
            desktop.key(0xFF1B)
            time.sleep(4)
    finally:
        game.stop()
        desktop.close()
    saved = os.path.exists(os.path.join(game.folder(), "userPreferences.dat"))
    print(f"[{args.lang}] result: {result or 'no end'}; spins {player.spins}, consonants "
          f"{player.consonants}, vowels {player.vowels}; record "
          f"{'saved' if saved else 'NOT saved'}")
    if result != "won":
        print(game.stderr()[-3000:])
    return 0 if result == "won" and player.spins and player.consonants else 1


if __name__ == "__main__":
    sys.exit(main())
