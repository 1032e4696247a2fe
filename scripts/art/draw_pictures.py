#!/usr/bin/env python3
"""Draws the game's SVG pictures: avatars, seat frames, keyboard keys, the bottom
panel, notifications, the summary, buttons, and the background.
The wheel's and the board's pictures are drawn elsewhere.

    python3 scripts/art/draw_pictures.py [RESOURCES_DIR]

Everything is plain shapes, hex colours and percentage gradients, because the
game rasterises with SDL_image's nanosvg (no text, no <use>, no filters or clips);
soft shadows are stacked translucent shapes for the same reason. The output is
the same on every run.
"""
import math
import os
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else "/work/main/resources"

# Palette shared with the wheel and the board.
GOLD = "#ff8806"
GOLD_LIGHT = "#ffd23f"
GOLD_DARK = "#b86a00"
PINK = "#f93e6b"
PINK_DARK = "#c8204a"
PINK_LIGHT = "#ff8fab"
VIOLET_DEEP = "#2a1450"
VIOLET = "#3a1c6e"
VIOLET_MID = "#5b2ea6"
INDIGO = "#1b1f5e"
SHADOW = "#0b0620"
TILE_TOP = "#f3eefc"
HIGHLIGHT = "#52c7ff"
OK_INACTIVE = "#735a7d"
OK_ACTIVE = "#e55c20"

SEATS = {
    "blue": ("#7cc4ff", "#2f7dff", "#1a4fb8"),
    "yellow": ("#fff07a", "#ffcc1f", "#c99400"),
    "green": ("#8df0a0", "#2fcf62", "#178a3c"),
    "violet": ("#d6a8ff", "#a45cff", "#6a2fc2"),
}


def f(v):
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


class Svg:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self.ids = 0

    def grad(self, stops, x1="0%", y1="0%", x2="0%", y2="100%"):
        self.ids += 1
        gid = "g%d" % self.ids
        s = "".join(
            '<stop offset="%s" stop-color="%s"%s/>'
            % (o, c, "" if a == 1 else ' stop-opacity="%s"' % f(a))
            for o, c, a in [(st + (1,))[:3] for st in stops]
        )
        self.defs.append(
            '<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
            % (gid, x1, y1, x2, y2, s)
        )
        return "url(#%s)" % gid

    def radial(self, stops, cx="50%", cy="50%", r="50%"):
        self.ids += 1
        gid = "g%d" % self.ids
        s = "".join(
            '<stop offset="%s" stop-color="%s"%s/>'
            % (o, c, "" if a == 1 else ' stop-opacity="%s"' % f(a))
            for o, c, a in [(st + (1,))[:3] for st in stops]
        )
        self.defs.append(
            '<radialGradient id="%s" cx="%s" cy="%s" r="%s">%s</radialGradient>' % (gid, cx, cy, r, s)
        )
        return "url(#%s)" % gid

    def add(self, s):
        self.body.append(s)

    @staticmethod
    def attrs(kw):
        out = []
        for k, v in kw.items():
            if v is None:
                continue
            k = k.rstrip("_").replace("_", "-")
            if isinstance(v, float):
                v = f(v)
            out.append('%s="%s"' % (k, v))
        return " ".join(out)

    def rect(self, x, y, w, h, r=0, **kw):
        rr = ' rx="%s" ry="%s"' % (f(r), f(r)) if r else ""
        self.add('<rect x="%s" y="%s" width="%s" height="%s"%s %s/>' % (f(x), f(y), f(w), f(h), rr, self.attrs(kw)))

    def circle(self, cx, cy, r, **kw):
        self.add('<circle cx="%s" cy="%s" r="%s" %s/>' % (f(cx), f(cy), f(r), self.attrs(kw)))

    def ellipse(self, cx, cy, rx, ry, **kw):
        self.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (f(cx), f(cy), f(rx), f(ry), self.attrs(kw)))

    def path(self, d, **kw):
        self.add('<path d="%s" %s/>' % (d, self.attrs(kw)))

    def text(self):
        d = "<defs>%s</defs>\n" % "".join(self.defs) if self.defs else ""
        return (
            '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n%s%s\n</svg>\n'
            % (f(self.w), f(self.h), f(self.w), f(self.h), d, "\n".join(self.body))
        )

    def save(self, name):
        path = os.path.join(ROOT, name + ".svg")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as fh:
            fh.write(self.text())


def soft_shadow(s, x, y, w, h, r, drop=4, spread=6, strength=0.30, steps=4):
    """Stacked translucent rounded rects: nanosvg has no blur."""
    for i in range(steps, 0, -1):
        g = spread * i / steps
        s.rect(x - g * 0.5, y + drop - g * 0.5 + g * 0.4, w + g, h + g, r + g * 0.5,
               fill=SHADOW, fill_opacity=strength / steps)


def star4(cx, cy, r, thin=0.28):
    t = r * thin
    return "M%s %sL%s %sL%s %sL%s %sL%s %sL%s %sL%s %sL%s %sZ" % (
        f(cx), f(cy - r), f(cx + t), f(cy - t), f(cx + r), f(cy), f(cx + t), f(cy + t),
        f(cx), f(cy + r), f(cx - t), f(cy + t), f(cx - r), f(cy), f(cx - t), f(cy - t))


def shade(hexcol, k):
    """k < 1 darkens, k > 1 lightens towards white."""
    c = [int(hexcol[i:i + 2], 16) for i in (1, 3, 5)]
    if k <= 1:
        c = [int(v * k) for v in c]
    else:
        t = k - 1
        c = [int(v + (255 - v) * t) for v in c]
    return "#%02x%02x%02x" % tuple(max(0, min(255, v)) for v in c)


# ---------------------------------------------------------------- avatars

SKIN = ["#fbe0cc", "#f3c9a5", "#e2ab7f", "#c98a5b", "#9d6742", "#6f452b"]
HAIR = {
    "black": "#241812", "brown": "#5b3820", "auburn": "#9b4a24", "blonde": "#e9c15e",
    "grey": "#c9c4c6", "red": "#c9442c", "dark": "#171317", "plum": "#6d3aa8", "teal": "#2aa198",
}
BGS = [
    ("#ffd86b", "#ff9a3c"), ("#7fd3ff", "#3a8dff"), ("#a8f0b8", "#3cc36f"), ("#ffb3c8", "#f9577f"),
    ("#d3b3ff", "#9257f0"), ("#ffe9a3", "#f5b71c"), ("#9ff0ea", "#2ab5b0"), ("#ffc39e", "#ff7a45"),
]

CX, CY = 62, 62


def avatar(spec):
    s = Svg(124, 124)
    skin = SKIN[spec["skin"]]
    skin_dark = shade(skin, 0.82)
    hair = HAIR[spec.get("hair_color", "brown")]
    hair_dark = shade(hair, 0.75)
    b1, b2 = BGS[spec["bg"]]
    # Backdrop disc with a soft top light.
    s.circle(CX, CY, 60, fill=s.grad([("0%", b1), ("100%", b2)]))
    s.ellipse(CX, 34, 40, 22, fill="#ffffff", fill_opacity=0.22)
    style = spec["hair"]
    fy = 54  # face centre
    # Hair that falls behind the head and shoulders.
    if style in ("long", "long_wavy", "bob"):
        bottom = 98 if style != "bob" else 80
        s.path("M30 %d C28 40 36 22 62 22 C88 22 96 40 94 %d C94 %d 84 %d 62 %d C40 %d 30 %d 30 %d Z"
               % (fy, fy, bottom, bottom + 4, bottom + 4, bottom + 4, bottom, fy), fill=hair_dark)
    if style == "ponytail":
        s.ellipse(92, 64, 9, 20, fill=hair_dark)
    if style == "bun":
        s.circle(CX, 22, 12, fill=hair_dark)
        s.circle(CX, 22, 9, fill=hair)
    if style == "afro":
        for a in range(0, 360, 30):
            x = CX + 30 * math.cos(math.radians(a))
            y = 46 + 26 * math.sin(math.radians(a))
            if y < 72:
                s.circle(x, y, 13, fill=hair_dark)
        s.ellipse(CX, 44, 32, 26, fill=hair_dark)
    # Shirt on the shoulders, cut to the disc's edge.
    shirt = spec.get("shirt", "#3a6fd8")
    s.path("M15.6 100 C20 88 38 85 50 84 L74 84 C86 85 104 88 108.4 100 A60 60 0 0 1 15.6 100 Z",
           fill=shirt)
    s.path("M50 84 L62 96 L74 84 Z", fill=shade(shirt, 0.78))
    # Neck and collar.
    s.rect(53, 68, 18, 20, 6, fill=skin_dark)
    s.path("M50 84 C54 92 70 92 74 84 L71 84 C67 88 57 88 53 84 Z", fill=shade(shirt, 1.35))
    # Ears and face.
    s.circle(37.5, fy + 3, 6, fill=skin_dark)
    s.circle(86.5, fy + 3, 6, fill=skin_dark)
    s.ellipse(CX, fy, 24, 27, fill=skin)
    if spec.get("earrings"):
        s.circle(37, fy + 12, 3, fill=GOLD_LIGHT, stroke=GOLD_DARK, stroke_width=1)
        s.circle(87, fy + 12, 3, fill=GOLD_LIGHT, stroke=GOLD_DARK, stroke_width=1)
    # Hair on top of the head.
    if style == "short":
        s.path("M37.5 52 C35 30 48 24 62 24 C78 24 90 31 86.5 52 C84 42 77 36 66 37 C58 38 48 36 40 44 Z",
               fill=hair)
    elif style == "side":
        s.path("M37.5 54 C34 30 50 22 64 23 C80 24 90 34 86.5 54 C84 44 80 38 74 36 C64 44 48 42 40 46 Z",
               fill=hair)
    elif style == "spiky":
        s.path("M37.5 52 L36 34 L44 38 L46 24 L54 32 L60 20 L66 31 L74 22 L77 35 L86 30 L86.5 52 "
               "C82 42 74 38 62 38 C50 38 42 42 37.5 52 Z", fill=hair)
    elif style == "curly":
        for x, y, r in [(42, 38, 9), (52, 31, 10), (63, 28, 10), (74, 31, 10), (83, 38, 9), (38, 47, 6), (86, 47, 6)]:
            s.circle(x, y, r, fill=hair)
    elif style == "afro":
        s.path("M38 48 C40 34 52 30 62 30 C72 30 84 34 86 48 C80 40 70 38 62 38 C54 38 44 40 38 48 Z",
               fill=hair)
    elif style == "bald":
        s.ellipse(72, 36, 6, 3, fill="#ffffff", fill_opacity=0.35)
        s.path("M37 56 C36 50 37 46 39 44 L40 58 Z", fill=hair)
        s.path("M87 56 C88 50 87 46 85 44 L84 58 Z", fill=hair)
    elif style in ("long", "long_wavy", "bob", "ponytail", "bun"):
        # Fringe with a parting.
        s.path("M37.5 56 C34 30 48 24 62 24 C78 24 90 30 86.5 56 C84 44 78 38 70 36 C64 42 50 44 40 46 Z",
               fill=hair)
        if style == "long_wavy":
            s.path("M32 60 C28 70 36 78 32 90", fill="none", stroke=hair, stroke_width=3, stroke_linecap="round")
            s.path("M92 60 C96 70 88 78 92 90", fill="none", stroke=hair, stroke_width=3, stroke_linecap="round")
    # Eyebrows.
    brow = hair if style != "bald" else HAIR["grey"]
    s.path("M46 %d Q52 %d 57 %d" % (fy - 6, fy - 9, fy - 6), fill="none", stroke=shade(brow, 0.8),
           stroke_width=2.5, stroke_linecap="round")
    s.path("M67 %d Q72 %d 78 %d" % (fy - 6, fy - 9, fy - 6), fill="none", stroke=shade(brow, 0.8),
           stroke_width=2.5, stroke_linecap="round")
    # Eyes.
    eyes = spec.get("eyes", "round")
    if eyes == "happy":
        for x in (52, 72):
            s.path("M%d %d Q%d %d %d %d" % (x - 4, fy + 2, x, fy - 3, x + 4, fy + 2), fill="none",
                   stroke="#2b1b2e", stroke_width=2.6, stroke_linecap="round")
    else:
        for x in (52, 72):
            s.ellipse(x, fy + 1, 3.4, 4, fill="#2b1b2e")
            s.circle(x + 1.2, fy - 0.6, 1.2, fill="#ffffff")
        if spec.get("lashes"):
            for x in (52, 72):
                side = -1 if x < 62 else 1
                s.path("M%s %s L%s %s" % (f(x + side * 3), f(fy - 2), f(x + side * 5.5), f(fy - 4)),
                       fill="none", stroke="#2b1b2e", stroke_width=1.6, stroke_linecap="round")
    # Cheeks and nose.
    s.circle(46, fy + 11, 4.5, fill="#ff6f91", fill_opacity=0.30)
    s.circle(78, fy + 11, 4.5, fill="#ff6f91", fill_opacity=0.30)
    s.path("M62 %d Q59 %d 62 %d" % (fy + 3, fy + 9, fy + 10), fill="none", stroke=skin_dark,
           stroke_width=2, stroke_linecap="round")
    # Beard or moustache.
    if spec.get("beard"):
        s.path("M38 %d C40 %d 50 %d 62 %d C74 %d 84 %d 86 %d C86 %d 76 %d 62 %d C48 %d 38 %d 38 %d Z"
               % (fy + 2, fy + 16, fy + 14, fy + 14, fy + 14, fy + 16, fy + 2, fy + 26, fy + 32, fy + 32, fy + 32,
                  fy + 26, fy + 2), fill=hair)
    if spec.get("moustache") or spec.get("beard"):
        s.path("M52 %d C56 %d 60 %d 62 %d C64 %d 68 %d 72 %d C68 %d 64 %d 62 %d C60 %d 56 %d 52 %d Z"
               % (fy + 15, fy + 11, fy + 11, fy + 13, fy + 11, fy + 11, fy + 15, fy + 14, fy + 15, fy + 15,
                  fy + 15, fy + 14, fy + 15), fill=shade(hair, 0.85))
    # Mouth.
    mouth = spec.get("mouth", "smile")
    lip = spec.get("lip", "#c0394f")
    if mouth == "grin":
        s.path("M52 %d Q62 %d 72 %d Q62 %d 52 %d Z" % (fy + 15, fy + 17, fy + 15, fy + 27, fy + 15), fill="#7a1f33")
        s.path("M54 %d Q62 %d 70 %d L69 %d Q62 %d 55 %d Z" % (fy + 15.5, fy + 17, fy + 15.5, fy + 18, fy + 19.5, fy + 18),
               fill="#ffffff")
    elif mouth == "open":
        s.ellipse(62, fy + 18, 5, 4, fill="#7a1f33")
    else:
        s.path("M53 %d Q62 %d 71 %d" % (fy + 15, fy + 23, fy + 15), fill="none", stroke=lip, stroke_width=2.8,
               stroke_linecap="round")
    # Glasses.
    g = spec.get("glasses")
    if g:
        col = {"black": "#231a2b", "red": "#d9304f", "gold": GOLD_DARK, "blue": "#2f6fe0"}[g]
        round_ = spec.get("glasses_round", True)
        for x in (52, 72):
            if round_:
                s.circle(x, fy + 1, 7.5, fill="#ffffff", fill_opacity=0.18, stroke=col, stroke_width=2.4)
            else:
                s.rect(x - 8.5, fy - 5, 17, 12, 4, fill="#ffffff", fill_opacity=0.18, stroke=col, stroke_width=2.4)
        s.path("M59.5 %d Q62 %d 64.5 %d" % (fy, fy - 2, fy), fill="none", stroke=col, stroke_width=2.2)
        s.path("M44.5 %d L38 %d M79.5 %d L86 %d" % (fy, fy - 2, fy, fy - 2), fill="none", stroke=col,
               stroke_width=2.2, stroke_linecap="round")
    # Headwear.
    hat = spec.get("hat")
    hc = spec.get("hat_color", PINK)
    if hat == "cap":
        s.path("M36 46 C36 26 50 20 62 20 C76 20 88 26 88 46 Z", fill=hc)
        s.path("M60 44 C70 40 94 40 100 46 C94 50 72 50 60 48 Z", fill=shade(hc, 0.8))
        s.circle(62, 21, 3, fill=shade(hc, 0.8))
    elif hat == "beanie":
        s.path("M35 48 C35 26 48 18 62 18 C76 18 89 26 89 48 Z", fill=hc)
        s.rect(33, 42, 58, 10, 5, fill=shade(hc, 0.8))
        s.circle(62, 16, 6, fill="#ffffff")
    elif hat == "top":
        s.ellipse(62, 36, 34, 6, fill="#231a2b")
        s.rect(44, 6, 36, 31, 3, fill="#231a2b")
        s.rect(44, 27, 36, 6, fill=hc)
    elif hat == "bow":
        s.path("M62 26 L48 18 C44 16 42 30 46 32 Z", fill=hc)
        s.path("M62 26 L76 18 C80 16 82 30 78 32 Z", fill=hc)
        s.circle(62, 26, 4.5, fill=shade(hc, 0.8))
    elif hat == "headband":
        s.path("M38 44 C44 32 80 32 86 44 L86 49 C80 38 44 38 38 49 Z", fill=hc)
    elif hat == "flower":
        for a in range(0, 360, 72):
            s.circle(80 + 5 * math.cos(math.radians(a)), 32 + 5 * math.sin(math.radians(a)), 4.2, fill=hc)
        s.circle(80, 32, 3, fill=GOLD_LIGHT)
    # A thin light ring keeps the disc crisp against any frame.
    s.circle(CX, CY, 59, fill="none", stroke="#ffffff", stroke_opacity=0.35, stroke_width=2)
    return s


MALE = [
    dict(skin=0, hair="short", hair_color="brown", bg=1, shirt="#2f6fe0"),
    dict(skin=3, hair="short", hair_color="black", bg=0, shirt="#e0533a", glasses="black"),
    dict(skin=1, hair="spiky", hair_color="blonde", bg=2, shirt="#7a3fd0", eyes="happy", mouth="grin"),
    dict(skin=5, hair="bald", hair_color="black", bg=5, shirt="#1f9e8c", beard=True, hair_color_b="black"),
    dict(skin=2, hair="curly", hair_color="black", bg=4, shirt="#f08a1c", mouth="grin"),
    dict(skin=0, hair="side", hair_color="red", bg=6, shirt="#3b4cc0", glasses="blue", glasses_round=False),
    dict(skin=4, hair="short", hair_color="black", bg=7, shirt="#2aa160", hat="cap", hat_color="#2f6fe0"),
    dict(skin=1, hair="side", hair_color="grey", bg=3, shirt="#6c4f9e", moustache=True, glasses="gold"),
    dict(skin=3, hair="short", hair_color="dark", bg=1, shirt="#1f6fb0", eyes="happy", beard=True),
    dict(skin=2, hair="short", hair_color="auburn", bg=5, shirt="#1d7fc4", hat="beanie", hat_color="#e53d5c",
         mouth="open"),
    dict(skin=5, hair="spiky", hair_color="dark", bg=2, shirt="#ffb020", glasses="red", glasses_round=False,
         mouth="grin"),
    dict(skin=0, hair="bald", hair_color="grey", bg=4, shirt="#2b2f6e", hat="top", hat_color=GOLD, beard=True,
         hair_color_b="grey"),
]
# Bald men keep their beard colour in hair_color.
MALE[3]["hair_color"] = "black"
MALE[11]["hair_color"] = "grey"

FEMALE = [
    dict(skin=0, hair="long", hair_color="blonde", bg=3, shirt="#7a3fd0", lashes=True, earrings=True),
    dict(skin=3, hair="afro", hair_color="dark", bg=5, shirt="#2aa160", lashes=True, earrings=True, mouth="grin"),
    dict(skin=1, hair="bob", hair_color="black", bg=6, shirt="#e0533a", lashes=True, glasses="red"),
    dict(skin=4, hair="bun", hair_color="black", bg=0, shirt="#2f6fe0", lashes=True, earrings=True),
    dict(skin=2, hair="ponytail", hair_color="auburn", bg=1, shirt="#f9577f", lashes=True, hat="bow",
         hat_color="#ff4f7b", eyes="happy"),
    dict(skin=5, hair="long_wavy", hair_color="dark", bg=4, shirt="#ffb020", lashes=True, earrings=True,
         hat="flower", hat_color="#ff8fab", mouth="grin"),
    dict(skin=0, hair="bob", hair_color="red", bg=2, shirt="#3b4cc0", lashes=True, glasses="black"),
    dict(skin=1, hair="long", hair_color="brown", bg=7, shirt="#1f9e8c", lashes=True, hat="headband",
         hat_color="#a45cff"),
    dict(skin=3, hair="bun", hair_color="plum", bg=2, shirt="#e53d5c", lashes=True, earrings=True, mouth="open"),
    dict(skin=2, hair="long_wavy", hair_color="blonde", bg=6, shirt="#6c4f9e", lashes=True, glasses="gold",
         glasses_round=False),
    dict(skin=4, hair="ponytail", hair_color="dark", bg=3, shirt="#2aa160", lashes=True, hat="cap",
         hat_color="#ffcc1f", mouth="grin"),
    dict(skin=0, hair="bob", hair_color="grey", bg=5, shirt="#2f6fe0", lashes=True, earrings=True,
         glasses="blue"),
]


def avatar_none():
    s = Svg(124, 124)
    s.circle(CX, CY, 60, fill=s.grad([("0%", "#8a78a8"), ("100%", "#4d3d6e")]))
    s.path("M15.6 100 C20 86 40 82 62 82 C84 82 104 86 108.4 100 A60 60 0 0 1 15.6 100 Z", fill="#c9bfdb")
    s.circle(CX, 52, 22, fill="#c9bfdb")
    s.circle(CX, CY, 59, fill="none", stroke="#ffffff", stroke_opacity=0.35, stroke_width=2)
    return s


# ---------------------------------------------------------------- seat frames

def seat_frame(light, mid, dark):
    s = Svg(140, 140)
    c = 70
    # Soft shadow under the ring.
    s.circle(c, c + 3, 69, fill="none", stroke=SHADOW, stroke_opacity=0.25, stroke_width=8)
    s.circle(c, c, 65, fill="none", stroke=s.grad([("0%", light), ("55%", mid), ("100%", dark)]), stroke_width=10)
    s.circle(c, c, 60, fill="none", stroke="#ffffff", stroke_width=2.5)
    s.circle(c, c, 69.5, fill="none", stroke=dark, stroke_width=1.5)
    # A glint on the upper left.
    s.path("M%s %s A65 65 0 0 1 %s %s" % (f(c - 65 * math.cos(math.radians(30))), f(c - 65 * math.sin(math.radians(30))),
                                         f(c - 65 * math.cos(math.radians(70))), f(c - 65 * math.sin(math.radians(70)))),
           fill="none", stroke="#ffffff", stroke_opacity=0.7, stroke_width=3.5, stroke_linecap="round")
    return s


# ---------------------------------------------------------------- keyboard

KEY_W, KEY_H = 70, 76


def key_base(s, top, bottom, edge, w=KEY_W, h=KEY_H, press=0):
    """A raised key: shadow, a darker lip and the face."""
    y = 2 + press
    s.rect(2, 8, w - 4, h - 10, 12, fill=SHADOW, fill_opacity=0.30)
    s.rect(2, y + 4 - press, w - 4, h - 10, 12, fill=edge)
    s.rect(2, y, w - 4, h - 12, 12, fill=s.grad([("0%", top), ("100%", bottom)]))


def key():
    s = Svg(KEY_W, KEY_H)
    key_base(s, "#ffffff", TILE_TOP, "#c9bde6")
    s.rect(7, 6, KEY_W - 14, 18, 8, fill="#ffffff", fill_opacity=0.7)
    return s


def key_pressed():
    # The highlight laid over a key while the finger is on it.
    s = Svg(KEY_W, KEY_H)
    s.rect(2, 4, KEY_W - 4, KEY_H - 12, 12, fill=HIGHLIGHT, fill_opacity=0.35, stroke=HIGHLIGHT, stroke_width=3)
    return s


def key_locked():
    # Laid over a key whose letter is spent: dims it to the panel's colour.
    s = Svg(KEY_W, KEY_H)
    s.rect(2, 2, KEY_W - 4, KEY_H - 8, 12, fill="#4a3a6a", fill_opacity=0.72)
    return s


def key_marked():
    # The gold frame of the chosen vowel.
    s = Svg(KEY_W, KEY_H)
    s.rect(2.5, 2.5, KEY_W - 5, KEY_H - 11, 12, fill=GOLD_LIGHT, fill_opacity=0.18, stroke=GOLD, stroke_width=4)
    return s


def cancel_button():
    # The cross is the label drawn over it at run time.
    w, h = 220, 70
    s = Svg(w, h)
    s.rect(2, 8, w - 4, h - 10, 26, fill=SHADOW, fill_opacity=0.30)
    s.rect(2, 6, w - 4, h - 10, 26, fill=PINK_DARK)
    s.rect(2, 2, w - 4, h - 12, 26, fill=s.grad([("0%", "#ff8fab"), ("100%", PINK)]))
    s.rect(4, 4, w - 8, h - 16, 24, fill="none", stroke="#ffffff", stroke_opacity=0.6, stroke_width=2)
    s.rect(12, 7, w - 24, 14, 7, fill="#ffffff", fill_opacity=0.35)
    return s


def backspace():
    w = 100
    s = Svg(w, KEY_H)
    key_base(s, "#ffe1e8", "#ffc4d2", "#d98a9e", w=w)
    cy = 36
    s.path("M34 %d L46 %d L74 %d L74 %d L46 %d Z" % (cy, cy - 14, cy - 14, cy + 14, cy + 14), fill=PINK_DARK,
           stroke=PINK_DARK, stroke_width=3, stroke_linejoin="round")
    s.path("M53 %d L63 %d M63 %d L53 %d" % (cy - 7, cy + 7, cy - 7, cy + 7), fill="none", stroke="#ffffff",
           stroke_width=3.5, stroke_linecap="round")
    return s


def ok_button():
    # The label is drawn over it at run time in #735a7d (waiting) or #e55c20 (ready).
    w, h = 220, 70
    s = Svg(w, h)
    s.rect(2, 8, w - 4, h - 10, 26, fill=SHADOW, fill_opacity=0.30)
    s.rect(2, 6, w - 4, h - 10, 26, fill="#e6cfa9")
    s.rect(2, 2, w - 4, h - 12, 26, fill=s.grad([("0%", "#fffaf0"), ("100%", "#ffe7c2")]))
    s.rect(4, 4, w - 8, h - 16, 24, fill="none", stroke=GOLD_LIGHT, stroke_width=2)
    s.rect(12, 7, w - 24, 16, 8, fill="#ffffff", fill_opacity=0.7)
    return s


# ---------------------------------------------------------------- buttons

BTN_W, BTN_H = 320, 112


def big_button(s, top, bottom, edge, w=BTN_W, h=BTN_H, r=30):
    soft_shadow(s, 4, 6, w - 8, h - 16, r, drop=3, spread=6, strength=0.35)
    s.rect(4, 10, w - 8, h - 16, r, fill=edge)
    s.rect(4, 4, w - 8, h - 16, r, fill=s.grad([("0%", top), ("100%", bottom)]))
    s.rect(16, 9, w - 32, (h - 16) * 0.36, r * 0.6, fill="#ffffff", fill_opacity=0.25)


def button_generic():
    s = Svg(BTN_W, BTN_H)
    big_button(s, "#8a5cf0", VIOLET_MID, "#321866")
    s.rect(6, 6, BTN_W - 12, BTN_H - 20, 28, fill="none", stroke="#ffffff", stroke_opacity=0.25, stroke_width=2)
    return s


def button_close():
    s = Svg(64, 64)
    s.circle(32, 35, 28, fill=SHADOW, fill_opacity=0.3)
    s.circle(32, 32, 28, fill=s.grad([("0%", "#ff7d9c"), ("100%", PINK_DARK)]))
    s.circle(32, 32, 28, fill="none", stroke="#ffffff", stroke_width=3)
    s.path("M22 22 L42 42 M42 22 L22 42", fill="none", stroke="#ffffff", stroke_width=6, stroke_linecap="round")
    return s


# ---------------------------------------------------------------- small shapes

def bulb(s, cx, cy, k, glass="#ffffff", base="#7a5a92", line=PINK_DARK):
    """A light bulb, the hint's sign; k scales it (1 = 64 units tall)."""
    def P(x, y):
        return "%s %s" % (f(cx + x * k), f(cy + y * k))
    s.path("M%s C%s %s %s C%s %s %s C%s %s %s C%s %s %s Z" % (
        P(-9, 10), P(-9, 2), P(-20, -2), P(-20, -13), P(-20, -26), P(-10, -32), P(0, -32),
        P(10, -32), P(20, -26), P(20, -13), P(20, -2), P(9, 2), P(9, 10)), fill=glass)
    s.path("M%s L%s L%s L%s" % (P(-5, 8), P(-5, -6), P(5, -6), P(5, 8)), fill="none", stroke=line,
           stroke_width=2.4 * k, stroke_linecap="round", stroke_linejoin="round")
    s.rect(cx - 10 * k, cy + 10 * k, 20 * k, 6 * k, 3 * k, fill=base)
    s.rect(cx - 8 * k, cy + 17 * k, 16 * k, 6 * k, 3 * k, fill=base)
    s.ellipse(cx - 9 * k, cy - 20 * k, 4 * k, 6 * k, fill="#ffffff", fill_opacity=0.8)


def arrowhead(s, x, y, dx, dy, size, col):
    """A filled triangle with its tip `size` ahead of (x, y) along (dx, dy)."""
    n = math.hypot(dx, dy)
    dx, dy = dx / n, dy / n
    px, py = -dy, dx
    tip = (x + dx * size, y + dy * size)
    a = (x - dx * size * 0.3 + px * size * 0.8, y - dy * size * 0.3 + py * size * 0.8)
    b = (x - dx * size * 0.3 - px * size * 0.8, y - dy * size * 0.3 - py * size * 0.8)
    s.path("M%s %s L%s %s L%s %s Z" % (f(tip[0]), f(tip[1]), f(a[0]), f(a[1]), f(b[0]), f(b[1])), fill=col,
           stroke=col, stroke_width=2, stroke_linejoin="round")


# ---------------------------------------------------------------- panels

def panel(w, h, top="#4a2a8a", bottom=VIOLET_DEEP, trim="#8d6ad8", r=36):
    s = Svg(w, h)
    soft_shadow(s, 8, 8, w - 16, h - 18, r, drop=4, spread=10, strength=0.4)
    s.rect(8, 8, w - 16, h - 18, r, fill=s.grad([("0%", top), ("100%", bottom)]))
    s.rect(8, 8, w - 16, h - 18, r, fill="none", stroke=trim, stroke_width=4)
    s.rect(24, 14, w - 48, 36, 18, fill="#ffffff", fill_opacity=0.08)
    return s


# ---------------------------------------------------------------- background

def game_room():
    w, h = 720, 1280
    s = Svg(w, h)
    s.rect(0, 0, w, h, fill=s.grad([("0%", "#4b1f8c"), ("45%", "#2c1670"), ("100%", "#121a52")]))
    # Stage lights from the top corners.
    for x0, x1, x2 in [(-40, 140, 420), (760, 580, 300)]:
        s.path("M%d -10 L%d -10 L%d 1000 L%d 1000 Z" % (x0, x0 + (80 if x0 < 0 else -80), x2 + 120, x2 - 120),
               fill=s.grad([("0%", "#ffffff", 0.16), ("100%", "#ffffff", 0)]))
    # A warm glow where the board hangs and a cool one behind the wheel.
    s.circle(360, 230, 400, fill=s.radial([("0%", "#9d5cff", 0.45), ("100%", "#9d5cff", 0)]))
    s.circle(360, 820, 440, fill=s.radial([("0%", "#3f6bff", 0.30), ("100%", "#3f6bff", 0)]))
    # Stage floor.
    s.ellipse(360, 1330, 560, 260, fill=s.grad([("0%", "#2a1f78"), ("100%", "#0e1240")]))
    s.ellipse(360, 1330, 560, 260, fill="none", stroke=GOLD, stroke_opacity=0.35, stroke_width=4)
    # Bulbs along an arch, a nod to the show's marquee.
    for i in range(15):
        a = math.radians(180 + i * 180 / 14)
        x = 360 + 330 * math.cos(a)
        y = 560 + 520 * math.sin(a) * 0.96
        s.circle(x, y, 5, fill=GOLD_LIGHT, fill_opacity=0.55)
        s.circle(x, y, 11, fill=GOLD_LIGHT, fill_opacity=0.10)
    # Sparkles, placed by hand so the picture never changes between runs.
    for x, y, r, o in [(60, 90, 9, 0.7), (660, 140, 12, 0.6), (110, 470, 6, 0.5), (620, 520, 8, 0.5),
                       (40, 760, 7, 0.4), (690, 880, 9, 0.4), (200, 40, 5, 0.6), (520, 60, 6, 0.5),
                       (330, 620, 5, 0.3), (80, 1040, 8, 0.35), (640, 1100, 6, 0.35), (450, 980, 4, 0.3)]:
        s.path(star4(x, y, r), fill="#ffffff", fill_opacity=o)
    for x, y in [(150, 180), (580, 300), (250, 420), (470, 700), (120, 640), (600, 760), (300, 900), (520, 1180),
                 (180, 1160), (690, 40), (20, 300), (400, 140)]:
        s.circle(x, y, 1.8, fill="#ffffff", fill_opacity=0.55)
    return s


# ---------------------------------------------------------------- bottom panel

def panel_background():
    # Drawn tinted (#2a1650) by the panel, so it is painted in greys: white keeps the
    # tint, darker greys shade it.
    w, h = 720, 420
    s = Svg(w, h)
    s.rect(0, 0, w, 16, fill=s.grad([("0%", "#000000", 0), ("100%", "#000000", 0.35)]))
    s.path("M0 %d Q0 10 40 10 L%d 10 Q%d 10 %d %d L%d %d L0 %d Z" % (50, w - 40, w, w, 50, w, h, h),
           fill=s.grad([("0%", "#ffffff"), ("30%", "#e4e2ea"), ("100%", "#b4b0c4")]))
    s.path("M2 50 Q2 13 40 13 L%d 13 Q%d 13 %d 50" % (w - 40, w - 2, w - 2), fill="none", stroke="#ffffff",
           stroke_width=3)
    return s


def message_frame(light, mid, dark):
    w, h = 720, 70
    s = Svg(w, h)
    s.rect(12, 9, w - 24, h - 12, 28, fill=SHADOW, fill_opacity=0.35)
    s.rect(12, 5, w - 24, h - 12, 28, fill=s.grad([("0%", "#3c2178"), ("100%", "#1d0f3e")]))
    s.rect(12, 5, w - 24, h - 12, 28, fill="none", stroke=s.grad([("0%", light), ("100%", dark)]), stroke_width=4)
    s.rect(30, 9, w - 60, 14, 7, fill="#ffffff", fill_opacity=0.10)
    s.circle(36, 5 + (h - 12) / 2, 6, fill=mid)
    s.circle(w - 36, 5 + (h - 12) / 2, 6, fill=mid)
    return s


def panel_button(top, bottom, edge, w=320, h=110):
    # The label is drawn over the middle in white at run time.
    s = Svg(w, h)
    big_button(s, top, bottom, edge, w=w, h=h)
    s.rect(8, 8, w - 16, h - 24, 26, fill="none", stroke="#ffffff", stroke_opacity=0.35, stroke_width=2)
    for x, y, r in [(26, 30, 5), (w - 28, h - 40, 4)]:
        s.path(star4(x, y, r), fill="#ffffff", fill_opacity=0.6)
    return s


def timer_pill(w):
    h = 70
    s = Svg(w, h)
    s.rect(3, 8, w - 6, h - 10, 30, fill=SHADOW, fill_opacity=0.35)
    s.rect(3, 4, w - 6, h - 10, 30, fill=s.grad([("0%", "#4a2a8a"), ("100%", VIOLET_DEEP)]))
    s.rect(3, 4, w - 6, h - 10, 30, fill="none", stroke=s.grad([("0%", GOLD_LIGHT), ("100%", OK_ACTIVE)]),
           stroke_width=4)
    # A small stopwatch at the left; the seconds are written in the middle.
    cx, cy = 32, 4 + (h - 10) / 2
    s.rect(cx - 4, cy - 19, 8, 5, 2, fill=GOLD)
    s.circle(cx, cy, 14, fill=GOLD_LIGHT, stroke=GOLD_DARK, stroke_width=2)
    s.path("M%s %s L%s %s L%s %s" % (f(cx), f(cy - 9), f(cx), f(cy), f(cx + 6), f(cy + 4)), fill="none",
           stroke=VIOLET_DEEP, stroke_width=2.5, stroke_linecap="round", stroke_linejoin="round")
    return s


def hint_button():
    s = Svg(96, 96)
    s.circle(48, 51, 44, fill=SHADOW, fill_opacity=0.32)
    s.circle(48, 48, 44, fill=s.grad([("0%", "#ff8fab"), ("60%", PINK), ("100%", PINK_DARK)]))
    s.circle(48, 48, 44, fill="none", stroke="#ffffff", stroke_width=3.5)
    s.ellipse(48, 26, 26, 12, fill="#ffffff", fill_opacity=0.22)
    bulb(s, 48, 50, 1.05, glass="#fff6d0", base="#7a4a8a", line=GOLD)
    return s


def hint_light():
    # Laid over the button and faded in and out: a bright ring, clear in the middle.
    s = Svg(96, 96)
    s.circle(48, 48, 48, fill=s.radial([("0%", "#ffffff", 0), ("70%", "#ffffff", 0), ("86%", "#ffe3ec", 0.9),
                                        ("100%", PINK, 0)]))
    for a, r in [(-60, 8), (30, 5), (135, 6), (215, 4.5)]:
        x = 48 + 40 * math.cos(math.radians(a))
        y = 48 + 40 * math.sin(math.radians(a))
        s.path(star4(x, y, r), fill="#ffffff")
    return s


def infinity():
    s = Svg(120, 50)
    s.path("M60 25 C50 8 26 8 26 25 C26 42 50 42 60 25 C70 8 94 8 94 25 C94 42 70 42 60 25 Z", fill="none",
           stroke=PINK, stroke_width=7, stroke_linejoin="round")
    return s


def wait_background():
    return panel(720, 350, r=40)


# ---------------------------------------------------------------- move notifications

def notification_card():
    w, h = 292, 100
    s = Svg(w, h)
    s.rect(3, 7, w - 6, h - 8, 24, fill=SHADOW, fill_opacity=0.35)
    s.rect(3, 3, w - 6, h - 8, 24, fill=s.grad([("0%", "#5a36a8"), ("100%", "#33196e")]))
    s.rect(3, 3, w - 6, h - 8, 24, fill="none", stroke="#a58ae6", stroke_width=2.5)
    return s


def notification_stage():
    s = Svg(84, 84)
    s.rect(2, 5, 80, 77, 16, fill=SHADOW, fill_opacity=0.3)
    s.rect(2, 2, 80, 77, 16, fill="#ffffff")
    s.rect(6, 6, 72, 26, 12, fill=TILE_TOP)
    return s


def notification_cross():
    s = Svg(64, 64)
    s.circle(32, 34, 28, fill=SHADOW, fill_opacity=0.25)
    s.circle(32, 32, 28, fill="#e8344f", stroke="#ffffff", stroke_width=3)
    s.path("M21 21 L43 43 M43 21 L21 43", fill="none", stroke="#ffffff", stroke_width=7, stroke_linecap="round")
    return s


def notification_badge():
    s = Svg(36, 36)
    s.circle(18, 19, 16.5, fill=SHADOW, fill_opacity=0.3)
    s.circle(18, 18, 16, fill=s.grad([("0%", GOLD_LIGHT), ("100%", GOLD)]), stroke="#ffffff", stroke_width=2)
    return s


def notification_pass():
    s = Svg(72, 72)
    s.circle(36, 36, 32, fill="#5b6ff0")
    s.path("M20 46 C20 26 38 18 52 28", fill="none", stroke="#ffffff", stroke_width=7, stroke_linecap="round")
    arrowhead(s, 52, 28, 1, 0.8, 10, "#ffffff")
    return s


def notification_solve():
    s = Svg(72, 72)
    s.circle(36, 36, 32, fill="#2fcf62")
    for x in (15, 30, 45):
        s.rect(x, 16, 12, 15, 3, fill="#ffffff")
    s.path("M23 44 L33 53 L51 35", fill="none", stroke="#ffffff", stroke_width=7, stroke_linecap="round",
           stroke_linejoin="round")
    return s


# ---------------------------------------------------------------- summary

def summary_panel(won):
    w, h = 600, 760
    s = Svg(w, h)
    soft_shadow(s, 8, 8, w - 16, h - 18, 40, drop=4, spread=10, strength=0.45)
    if won:
        top, bottom, trim, trim2 = "#6a38b8", "#2a1a6e", GOLD, GOLD_LIGHT
    else:
        top, bottom, trim, trim2 = "#463c7c", "#1d1a48", "#8e86b8", "#c4bfe0"
    s.rect(8, 8, w - 16, h - 18, 40, fill=s.grad([("0%", top), ("100%", bottom)]))
    cx, cy = w / 2, 170
    if won:
        for i in range(16):
            a0 = math.radians(i * 22.5 - 5)
            a1 = math.radians(i * 22.5 + 5)
            s.path("M%s %s L%s %s L%s %s Z" % (f(cx), f(cy), f(cx + 165 * math.cos(a0)), f(cy + 165 * math.sin(a0)),
                                              f(cx + 165 * math.cos(a1)), f(cy + 165 * math.sin(a1))),
                   fill=GOLD_LIGHT, fill_opacity=0.14)
        s.circle(cx, cy, 140, fill=s.radial([("0%", GOLD_LIGHT, 0.45), ("100%", GOLD_LIGHT, 0)]))
        for x, y, r in [(70, 70, 14), (530, 80, 18), (110, 250, 9), (495, 240, 11), (60, 160, 7), (545, 170, 8)]:
            s.path(star4(x, y, r), fill=GOLD_LIGHT)
        for x, y, c in [(150, 60, PINK), (450, 50, "#52c7ff"), (90, 330, "#2fcf62"), (520, 320, PINK),
                        (200, 280, "#52c7ff"), (410, 290, "#2fcf62")]:
            s.rect(x, y, 10, 5, 2, fill=c, fill_opacity=0.85)
    else:
        s.circle(cx, cy, 140, fill=s.radial([("0%", "#ffffff", 0.18), ("100%", "#ffffff", 0)]))
    # Plate under the name, tray under the buttons.
    s.rect(40, 294, w - 80, 52, 26, fill=SHADOW, fill_opacity=0.35)
    s.rect(28, 622, w - 56, 112, 34, fill=SHADOW, fill_opacity=0.28)
    s.rect(8, 8, w - 16, h - 18, 40, fill="none", stroke=trim, stroke_width=5)
    s.rect(18, 18, w - 36, h - 38, 32, fill="none", stroke=trim2, stroke_opacity=0.45, stroke_width=2)
    s.rect(40, 16, w - 80, 34, 17, fill="#ffffff", fill_opacity=0.08)
    return s


def money_bar():
    w, h = 560, 90
    s = Svg(w, h)
    s.rect(4, 10, w - 8, h - 12, 36, fill=SHADOW, fill_opacity=0.35)
    s.rect(4, 4, w - 8, h - 12, 36, fill=s.grad([("0%", "#3a1c6e"), ("100%", "#1d0f3e")]))
    s.rect(4, 4, w - 8, h - 12, 36, fill="none", stroke=GOLD, stroke_width=4)
    s.rect(30, 8, w - 60, 16, 8, fill="#ffffff", fill_opacity=0.08)
    cy = 4 + (h - 12) / 2
    for x in (46, w - 46):
        s.circle(x, cy, 25, fill=GOLD_LIGHT, stroke=GOLD_DARK, stroke_width=3)
        s.circle(x, cy, 17, fill="none", stroke=GOLD, stroke_width=3)
        s.path(star4(x, cy, 10, 0.3), fill=GOLD_DARK)
    return s


def round_button(top, bottom, edge):
    s = Svg(120, 120)
    s.circle(60, 66, 54, fill=SHADOW, fill_opacity=0.35)
    s.circle(60, 64, 54, fill=edge)
    s.circle(60, 60, 54, fill=s.grad([("0%", top), ("100%", bottom)]))
    s.circle(60, 60, 54, fill="none", stroke="#ffffff", stroke_width=4)
    s.ellipse(60, 32, 34, 15, fill="#ffffff", fill_opacity=0.25)
    return s


def summary_continue():
    s = round_button("#6fe596", "#2fcf62", "#178a3c")
    s.path("M50 36 L80 60 L50 84 Z", fill="#ffffff", stroke="#ffffff", stroke_width=8, stroke_linejoin="round")
    return s


def summary_restart():
    s = round_button("#8fa8ff", "#5b6ff0", "#3443a8")
    cx, cy, r = 60, 62, 24
    a0, a1 = math.radians(-50), math.radians(220)
    s.path("M%s %s A%d %d 0 1 1 %s %s" % (f(cx + r * math.cos(a0)), f(cy + r * math.sin(a0)), r, r,
                                        f(cx + r * math.cos(a1)), f(cy + r * math.sin(a1))),
           fill="none", stroke="#ffffff", stroke_width=9, stroke_linecap="round")
    arrowhead(s, cx + r * math.cos(a1), cy + r * math.sin(a1), -math.sin(a1), math.cos(a1), 12, "#ffffff")
    return s


def main():
    for i, spec in enumerate(MALE):
        avatar(spec).save("Avatars/male_%02d" % i)
    for i, spec in enumerate(FEMALE):
        avatar(spec).save("Avatars/female_%02d" % i)
    avatar_none().save("Avatars/none")
    for name, cols in SEATS.items():
        seat_frame(*cols).save("GameRoom/frame_" + name)
        message_frame(*cols).save("Panel/frame_" + name)
    key().save("Keyboard/key")
    key_pressed().save("Keyboard/key_highlight")
    key_locked().save("Keyboard/key_locked")
    key_marked().save("Keyboard/key_gold_frame")
    backspace().save("Keyboard/backspace")
    ok_button().save("Keyboard/ok_button")
    cancel_button().save("Keyboard/cancel_button")
    panel_background().save("Panel/background")
    panel_button("#ff8fab", PINK, PINK_DARK).save("Panel/button_vowel")
    panel_button("#ffb23f", "#f07a12", "#b5520a").save("Panel/button_spin")
    panel_button("#5fe08a", "#22b552", "#137a34").save("Panel/button_solve")
    panel_button("#8fa8ff", "#5b6ff0", "#3443a8").save("Panel/button_pass")
    panel_button("#5fe08a", "#22b552", "#137a34", h=100).save("Panel/button_ready")
    timer_pill(150).save("Panel/timer_small")
    timer_pill(220).save("Panel/timer_large")
    hint_button().save("Panel/hint_button")
    hint_light().save("Panel/hint_light")
    infinity().save("Panel/infinity")
    wait_background().save("Panel/wait_background")
    notification_card().save("Notifications/card")
    notification_stage().save("Notifications/stage")
    notification_cross().save("Notifications/cross")
    notification_badge().save("Notifications/amount_badge")
    notification_pass().save("Notifications/pass")
    notification_solve().save("Notifications/solve")
    summary_panel(True).save("Summary/panel_won")
    summary_panel(False).save("Summary/panel_lost")
    money_bar().save("Summary/money_bar")
    summary_continue().save("Summary/continue")
    summary_restart().save("Summary/restart")
    button_generic().save("Buttons/button")
    button_close().save("Buttons/close")
    game_room().save("Backgrounds/game_room")


if __name__ == "__main__":
    main()
