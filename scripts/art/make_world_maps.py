#!/usr/bin/env python3
"""Draws the 29 story-world maps and the story-mode pictures of Velmora.

For each world N it writes resources/StoryModeWorlds/WorldN.ini (the 25 level
buttons along a winding path from the bottom up, their level types, mini-boss sign
sides, clouds) and the pictures WorldMaps/world_N_map_K.svg (the map in tiles, K
0 at the bottom) and world_N_fog.svg; it also writes
the level buttons, signs, clouds, overlay icons and loading-screen pictures.

The pictures are plain SVG that SDL_image's nanosvg draws faithfully: hex colours,
gradients in percentages, paths, circles, ellipses and rectangles; no text, no <use>.
Run it again after a change: the output depends only on this file.
"""
import math
import os
import random
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
MAP_W, MAP_H = 720, 3200
LEVELS = 25
Y0, STEP = 170, 116
TILES = 5
TILE_H = 640
SIZES = {"Normal": 96, "MiniBoss": 120, "Boss": 150}

# name, kind, sky top, sky bottom / ground, accents
WORLDS = [
    ("Sunny Meadows", "meadow", "#8fd3ff", "#7ccf5a", "#ffd84a"),
    ("Misty Harbour", "harbour", "#a9c4d8", "#4d86b0", "#e9eef2"),
    ("Golden Dunes", "dunes", "#ffd28a", "#e7a84a", "#c77b2a"),
    ("Frosty Peaks", "peaks", "#cfe8ff", "#e9f4ff", "#7aa2c8"),
    ("Emerald Forest", "forest", "#5fb36b", "#23734a", "#9be07a"),
    ("Crystal Lakes", "lakes", "#b7ecff", "#6fc4a0", "#3aa0d8"),
    ("Windy Plains", "plains", "#c7e6ff", "#c9d86a", "#9bb04a"),
    ("Coral Islands", "islands", "#7fe0f0", "#29a9d6", "#ff8a7a"),
    ("Silver Mountains", "mountains", "#b9c3d6", "#8d98ad", "#eef2f8"),
    ("Autumn Valley", "autumn", "#ffc88a", "#c9772e", "#e2452b"),
    ("Lantern Bay", "bay", "#2b2a5e", "#1c4f7a", "#ffc247"),
    ("Canyon Country", "canyon", "#ffb27a", "#c2562e", "#8a3420"),
    ("Rainbow Falls", "falls", "#a8e6ff", "#58b87a", "#ff6fb0"),
    ("Jungle Deep", "jungle", "#3f9a4f", "#1b5e34", "#f2c230"),
    ("Glacier Coast", "glacier", "#d6f1ff", "#7ccbe6", "#ffffff"),
    ("Cherry Gardens", "cherry", "#ffe0ec", "#8fcf7a", "#ff8fb8"),
    ("Volcano Isle", "volcano", "#5a3040", "#3b2a2a", "#ff6a1a"),
    ("Starlight Steppe", "steppe", "#1d1f4e", "#5a6a3a", "#fff3a8"),
    ("Tulip Fields", "tulip", "#bfe6ff", "#6cc05a", "#f93e6b"),
    ("Thunder Highlands", "highlands", "#5b6478", "#4f7a4a", "#ffe14a"),
    ("Lavender Hills", "lavender", "#e6d8ff", "#9c7ad0", "#7a4fc0"),
    ("Old Kingdom", "kingdom", "#c9d8ff", "#7fae5a", "#b0a08a"),
    ("River Delta", "delta", "#bfeaff", "#8cc060", "#3c8fd0"),
    ("Northern Lights", "aurora", "#0d1a3a", "#dfe9f5", "#4affb0"),
    ("Savannah Sun", "savannah", "#ffcf70", "#d9a84a", "#ff8806"),
    ("Marble City", "city", "#e8eef8", "#c8ccd6", "#8a93a8"),
    ("Cloud Vineyards", "vineyards", "#f0e6ff", "#93b860", "#6a2c70"),
    ("Moonlit Marsh", "marsh", "#1f2b4a", "#2f5a4a", "#cfe6ff"),
    ("Grand Finale", "finale", "#3a1a6a", "#6a2aa0", "#ff8806"),
]

NIGHT = {"bay", "steppe", "aurora", "marsh", "finale", "volcano"}


def hexmix(a, b, t):
    a = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def svg(w, h, body, defs="", view=None):
    view = view or f"0 0 {w} {h}"
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="{view}">\n<defs>\n{defs}</defs>\n{body}</svg>\n')


def lin(gid, stops, vertical=True):
    x2, y2 = ("0%", "100%") if vertical else ("100%", "0%")
    s = "".join(f'<stop offset="{o}%" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
    return f'<linearGradient id="{gid}" x1="0%" y1="0%" x2="{x2}" y2="{y2}">{s}</linearGradient>\n'


def rad(gid, stops):
    s = "".join(f'<stop offset="{o}%" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
    return f'<radialGradient id="{gid}" cx="50%" cy="50%" r="50%" fx="50%" fy="50%">{s}</radialGradient>\n'


# ---------------------------------------------------------------------------------
# Layout: buttons from the bottom up (map y grows upwards, SVG y downwards)

def layout(world):
    rnd = random.Random(1000 + world)
    amp = rnd.uniform(170, 225)
    freq = rnd.uniform(0.42, 0.62)
    phase = rnd.uniform(0, math.tau)
    # One mini-boss in each band of five levels that has a city name (levels 4..18).
    minis = [rnd.randint(4, 8), rnd.randint(9, 13), rnd.randint(14, 18)]
    buttons = []
    for i in range(LEVELS):
        t = "Boss" if i == LEVELS - 1 else ("MiniBoss" if i in minis else "Normal")
        y = Y0 + i * STEP + (40 if t == "Boss" else 0)
        x = MAP_W / 2 + amp * math.sin(phase + i * freq)
        if t == "Boss":
            x = MAP_W / 2 + 0.5 * (x - MAP_W / 2)
        buttons.append({"id": i, "type": t, "x": round(x), "y": round(y)})
    for b in buttons:
        if b["type"] == "MiniBoss":
            # The sign goes on the side with more room.
            b["sign"] = "right" if b["x"] < MAP_W / 2 else "left"
    check(world, buttons)
    return buttons


def check(world, buttons):
    for b in buttons:
        r = SIZES[b["type"]] / 2
        assert r <= b["x"] <= MAP_W - r and r <= b["y"] <= MAP_H - r, (world, b)
    for i, a in enumerate(buttons):
        for b in buttons[i + 1:]:
            d = math.hypot(a["x"] - b["x"], a["y"] - b["y"])
            assert d >= (SIZES[a["type"]] + SIZES[b["type"]]) / 2 + 6, (world, a, b, d)


def path_points(buttons):
    pts = [(buttons[0]["x"], -40)] + [(b["x"], b["y"]) for b in buttons] + [(buttons[-1]["x"], MAP_H + 40)]
    return [(x, MAP_H - y) for x, y in pts]


def smooth_path(pts):
    d = f"M{pts[0][0]:.0f} {pts[0][1]:.0f}"
    for i in range(len(pts) - 1):
        p0 = pts[max(i - 1, 0)]
        p1, p2 = pts[i], pts[i + 1]
        p3 = pts[min(i + 2, len(pts) - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += f" C{c1[0]:.0f} {c1[1]:.0f} {c2[0]:.0f} {c2[1]:.0f} {p2[0]:.0f} {p2[1]:.0f}"
    return d


def far_from_path(x, y, pts, margin):
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        dx, dy = bx - ax, by - ay
        t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1)))
        if math.hypot(ax + t * dx - x, ay + t * dy - y) < margin:
            return False
    return True


# ---------------------------------------------------------------------------------
# Landscape pieces (SVG coordinates)

def hills(rnd, colour, y, height, bumps=4):
    pts = []
    for i in range(bumps * 2 + 1):
        pts.append((i * MAP_W / (bumps * 2), y - (height if i % 2 else height * rnd.uniform(0.1, 0.4))))
    d = f"M0 {y + 400} L0 {pts[0][1]:.0f}"
    for i in range(1, len(pts), 2):
        d += f" Q{pts[i][0]:.0f} {pts[i][1] - height * 0.6:.0f} {pts[i + 1][0]:.0f} {pts[i + 1][1]:.0f}"
    d += f" L{MAP_W} {y + 400} Z"
    return f'<path d="{d}" fill="{colour}"/>\n'


def tree_round(x, y, s, leaf, trunk="#7a4a2a"):
    return (f'<rect x="{x - s * 0.12:.0f}" y="{y - s * 0.5:.0f}" width="{s * 0.24:.0f}" height="{s * 0.5:.0f}" fill="{trunk}"/>'
            f'<circle cx="{x:.0f}" cy="{y - s * 0.8:.0f}" r="{s * 0.45:.0f}" fill="{leaf}"/>'
            f'<circle cx="{x - s * 0.15:.0f}" cy="{y - s * 0.92:.0f}" r="{s * 0.18:.0f}" fill="{hexmix(leaf, "#ffffff", 0.25)}"/>\n')


def tree_pine(x, y, s, leaf, trunk="#6a3f22"):
    return (f'<rect x="{x - s * 0.08:.0f}" y="{y - s * 0.3:.0f}" width="{s * 0.16:.0f}" height="{s * 0.3:.0f}" fill="{trunk}"/>'
            f'<path d="M{x:.0f} {y - s * 1.4:.0f} L{x + s * 0.45:.0f} {y - s * 0.3:.0f} L{x - s * 0.45:.0f} {y - s * 0.3:.0f} Z" fill="{leaf}"/>'
            f'<path d="M{x:.0f} {y - s * 1.4:.0f} L{x + s * 0.3:.0f} {y - s * 0.75:.0f} L{x - s * 0.3:.0f} {y - s * 0.75:.0f} Z" fill="{hexmix(leaf, "#ffffff", 0.2)}"/>\n')


def palm(x, y, s, leaf):
    out = f'<path d="M{x:.0f} {y:.0f} Q{x + s * 0.2:.0f} {y - s * 0.6:.0f} {x + s * 0.05:.0f} {y - s * 1.2:.0f}" stroke="#8a5a30" stroke-width="{s * 0.12:.0f}" fill="none"/>'
    for a in (-60, -20, 20, 60, 150, 200):
        r = math.radians(a - 90)
        out += (f'<ellipse cx="{x + s * 0.05 + math.cos(r) * s * 0.35:.0f}" cy="{y - s * 1.2 + math.sin(r) * s * 0.2:.0f}" '
                f'rx="{s * 0.35:.0f}" ry="{s * 0.1:.0f}" fill="{leaf}" transform="rotate({a - 90 + 90} {x + s * 0.05 + math.cos(r) * s * 0.35:.0f} {y - s * 1.2 + math.sin(r) * s * 0.2:.0f})"/>')
    return out + "\n"


def mountain(x, y, s, rock, snow):
    return (f'<path d="M{x - s:.0f} {y:.0f} L{x:.0f} {y - s * 1.3:.0f} L{x + s:.0f} {y:.0f} Z" fill="{rock}"/>'
            f'<path d="M{x - s * 0.32:.0f} {y - s * 0.88:.0f} L{x:.0f} {y - s * 1.3:.0f} L{x + s * 0.32:.0f} {y - s * 0.88:.0f} '
            f'L{x + s * 0.12:.0f} {y - s * 0.78:.0f} L{x:.0f} {y - s * 0.9:.0f} L{x - s * 0.14:.0f} {y - s * 0.78:.0f} Z" fill="{snow}"/>\n')


def house(x, y, s, wall, roof):
    return (f'<rect x="{x - s * 0.4:.0f}" y="{y - s * 0.6:.0f}" width="{s * 0.8:.0f}" height="{s * 0.6:.0f}" fill="{wall}"/>'
            f'<path d="M{x - s * 0.5:.0f} {y - s * 0.6:.0f} L{x:.0f} {y - s:.0f} L{x + s * 0.5:.0f} {y - s * 0.6:.0f} Z" fill="{roof}"/>'
            f'<rect x="{x - s * 0.1:.0f}" y="{y - s * 0.3:.0f}" width="{s * 0.2:.0f}" height="{s * 0.3:.0f}" fill="{hexmix(roof, "#000000", 0.3)}"/>\n')


def tower(x, y, s, wall, roof):
    return (f'<rect x="{x - s * 0.25:.0f}" y="{y - s * 1.2:.0f}" width="{s * 0.5:.0f}" height="{s * 1.2:.0f}" fill="{wall}"/>'
            f'<path d="M{x - s * 0.35:.0f} {y - s * 1.2:.0f} L{x:.0f} {y - s * 1.8:.0f} L{x + s * 0.35:.0f} {y - s * 1.2:.0f} Z" fill="{roof}"/>'
            f'<rect x="{x - s * 0.08:.0f}" y="{y - s * 0.9:.0f}" width="{s * 0.16:.0f}" height="{s * 0.22:.0f}" fill="#3a2a4a"/>\n')


def flower(x, y, s, petal):
    return (f'<rect x="{x - 1.5:.0f}" y="{y - s:.0f}" width="3" height="{s:.0f}" fill="#3f8a3a"/>'
            f'<circle cx="{x:.0f}" cy="{y - s:.0f}" r="{s * 0.35:.0f}" fill="{petal}"/>\n')


def rock(x, y, s, colour):
    return f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{s:.0f}" ry="{s * 0.6:.0f}" fill="{colour}"/>\n'


def lake(x, y, s, water):
    return (f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{s:.0f}" ry="{s * 0.45:.0f}" fill="{hexmix(water, "#000000", 0.15)}"/>'
            f'<ellipse cx="{x:.0f}" cy="{y - s * 0.04:.0f}" rx="{s * 0.92:.0f}" ry="{s * 0.38:.0f}" fill="{water}"/>'
            f'<ellipse cx="{x - s * 0.3:.0f}" cy="{y - s * 0.12:.0f}" rx="{s * 0.25:.0f}" ry="{s * 0.05:.0f}" fill="#ffffff" fill-opacity="0.5"/>\n')


def star(x, y, s, colour):
    return f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{s:.1f}" fill="{colour}"/>\n'


def bush(x, y, s, colour):
    return (f'<circle cx="{x - s * 0.4:.0f}" cy="{y:.0f}" r="{s * 0.45:.0f}" fill="{colour}"/>'
            f'<circle cx="{x + s * 0.4:.0f}" cy="{y:.0f}" r="{s * 0.45:.0f}" fill="{colour}"/>'
            f'<circle cx="{x:.0f}" cy="{y - s * 0.3:.0f}" r="{s * 0.5:.0f}" fill="{hexmix(colour, "#ffffff", 0.15)}"/>\n')


def river(rnd, water, side):
    x = MAP_W * (0.12 if side < 0 else 0.88)
    d = f"M{x:.0f} -20"
    y = -20
    while y < MAP_H + 20:
        y2 = y + 300
        d += f" Q{x + rnd.uniform(-90, 90):.0f} {y + 150:.0f} {x + rnd.uniform(-30, 30):.0f} {y2:.0f}"
        y = y2
    return (f'<path d="{d}" stroke="{hexmix(water, "#000000", 0.15)}" stroke-width="96" fill="none" stroke-linecap="round"/>'
            f'<path d="{d}" stroke="{water}" stroke-width="80" fill="none" stroke-linecap="round"/>\n')


def scatter(rnd, pts, count, margin, fn, ymin=60, ymax=MAP_H - 60):
    """Pieces (lowest y, highest y, svg) placed clear of the path."""
    out = []
    placed = 0
    tries = 0
    while placed < count and tries < count * 40:
        tries += 1
        x = rnd.uniform(30, MAP_W - 30)
        y = rnd.uniform(ymin, ymax)
        if far_from_path(x, y, pts, margin):
            out.append((y - 200, y + 60, fn(x, y)))
            placed += 1
    return out


def world_picture(world, theme, buttons):
    name, kind, top, ground, accent = theme
    rnd = random.Random(world * 7919)
    pts = path_points(buttons)
    # Pieces of the picture with the band of the map (SVG y) they cover, so that
    # each tile carries only what shows in it.
    pieces = []
    whole = (-1e9, 1e9)
    dark = hexmix(ground, "#000000", 0.25)
    light = hexmix(ground, "#ffffff", 0.2)
    # Rolling bands of land across the whole map, darker towards the bottom.
    for i, y in enumerate(range(450, MAP_H + 1, 420)):
        shade = hexmix(light, dark, i / 8)
        if kind in ("dunes", "savannah", "canyon"):
            shade = hexmix(hexmix(ground, accent, 0.3 * (i % 2)), "#000000", i * 0.02)
        if kind in ("peaks", "glacier", "aurora"):
            shade = hexmix("#ffffff", ground, 0.2 + 0.1 * (i % 3))
        pieces.append((y - 320, y + 400, hills(rnd, shade, y, rnd.uniform(60, 140), rnd.randint(2, 5))))
    if kind in NIGHT:
        pieces += scatter(rnd, pts, 70, 60, lambda x, y: star(x, y, rnd.uniform(1.5, 3.5), "#fff6cc"), 20, 900)
    if kind == "aurora":
        for i in range(3):
            y = 200 + i * 280
            pieces.append((y - 130, y + 100,
                           f'<path d="M-20 {y} Q180 {y - 120} 360 {y} T740 {y} L740 {y + 90} Q540 {y - 30} 360 {y + 90} T-20 {y + 90} Z" '
                           f'fill="{["#4affb0", "#5ad0ff", "#b070ff"][i]}" fill-opacity="0.35"/>\n'))
    if kind in ("harbour", "islands", "bay", "glacier", "coast"):
        pieces.append((*whole, river(rnd, hexmix(accent if kind == "islands" else ground, "#2a7ac0", 0.5), -1)))
        pieces.append((*whole, river(rnd, hexmix(ground, "#2a7ac0", 0.4), 1)))
    if kind in ("delta", "falls", "lakes", "marsh"):
        pieces.append((*whole, river(rnd, "#4aa8e0" if kind != "marsh" else "#3a6a7a", rnd.choice((-1, 1)))))
    leaf = hexmix(ground, "#1f6a2a", 0.5)
    kinds = {
        "meadow": [(28, lambda x, y: tree_round(x, y, rnd.uniform(40, 60), "#3f9a3a")),
                   (40, lambda x, y: flower(x, y, 14, rnd.choice(["#ffd84a", "#ffffff", "#ff8fb8"])))],
        "harbour": [(10, lambda x, y: house(x, y, 50, "#f2efe6", "#c04a3a")), (14, lambda x, y: rock(x, y, 24, "#8a96a0"))],
        "dunes": [(16, lambda x, y: palm(x, y, 60, "#3f9a3a")), (18, lambda x, y: rock(x, y, 18, "#b07a3a"))],
        "peaks": [(14, lambda x, y: mountain(x, y, 70, "#8aa2c0", "#ffffff")), (20, lambda x, y: tree_pine(x, y, 44, "#2f6a5a"))],
        "forest": [(60, lambda x, y: (tree_pine if rnd.random() < 0.5 else tree_round)(x, y, rnd.uniform(40, 64), rnd.choice(["#1f6a3a", "#2f8a4a", "#3aa05a"])))],
        "lakes": [(9, lambda x, y: lake(x, y, rnd.uniform(50, 80), "#5ac8f0")), (20, lambda x, y: tree_round(x, y, 44, "#3f9a5a"))],
        "plains": [(30, lambda x, y: bush(x, y, 20, "#8aa03a")), (8, lambda x, y: house(x, y, 44, "#fff2d0", "#b05a2a"))],
        "islands": [(18, lambda x, y: palm(x, y, 56, "#2fa05a")), (16, lambda x, y: rock(x, y, 16, "#ff8a7a"))],
        "mountains": [(16, lambda x, y: mountain(x, y, 80, "#6a7488", "#f4f6fb")), (12, lambda x, y: rock(x, y, 20, "#7a8498"))],
        "autumn": [(40, lambda x, y: tree_round(x, y, rnd.uniform(40, 60), rnd.choice(["#e2452b", "#f08a2a", "#f2c230"])))],
        "bay": [(14, lambda x, y: house(x, y, 46, "#3a3a6a", "#6a3a5a")), (30, lambda x, y: star(x, y, 6, "#ffc247"))],
        "canyon": [(18, lambda x, y: rock(x, y, rnd.uniform(20, 40), "#8a3420")), (10, lambda x, y: mountain(x, y, 60, "#a8482a", "#d27a4a"))],
        "falls": [(24, lambda x, y: tree_round(x, y, 44, "#2f9a5a")), (30, lambda x, y: flower(x, y, 12, rnd.choice(["#ff6fb0", "#ffd84a", "#6fb0ff"])))],
        "jungle": [(30, lambda x, y: palm(x, y, 64, "#1f8a3a")), (30, lambda x, y: bush(x, y, 26, "#2f7a3a"))],
        "glacier": [(14, lambda x, y: mountain(x, y, 60, "#bfe6f6", "#ffffff")), (12, lambda x, y: rock(x, y, 22, "#9fd0e6"))],
        "cherry": [(36, lambda x, y: tree_round(x, y, rnd.uniform(40, 56), rnd.choice(["#ff8fb8", "#ffb0cc", "#ff6f9f"])))],
        "volcano": [(6, lambda x, y: mountain(x, y, 90, "#4a2a2a", "#ff6a1a")), (20, lambda x, y: rock(x, y, 20, "#2a1a1a"))],
        "steppe": [(30, lambda x, y: bush(x, y, 16, "#4a5a2a")), (6, lambda x, y: house(x, y, 40, "#d8c8a0", "#8a5a3a"))],
        "tulip": [(120, lambda x, y: flower(x, y, 16, rnd.choice(["#f93e6b", "#ffd84a", "#ff8806", "#ffffff"])))],
        "highlands": [(14, lambda x, y: mountain(x, y, 70, "#4a5a4a", "#c8d0c0")), (20, lambda x, y: rock(x, y, 18, "#5a6a5a"))],
        "lavender": [(110, lambda x, y: flower(x, y, 14, rnd.choice(["#7a4fc0", "#9a6fe0", "#b08ff0"])))],
        "kingdom": [(8, lambda x, y: tower(x, y, 50, "#d8ccb8", "#4a5ac0")), (20, lambda x, y: tree_round(x, y, 40, "#3f8a3a"))],
        "delta": [(24, lambda x, y: bush(x, y, 22, "#5a9a3a")), (10, lambda x, y: lake(x, y, 50, "#5ab0e8"))],
        "aurora": [(24, lambda x, y: tree_pine(x, y, 48, "#2a4a5a")), (10, lambda x, y: rock(x, y, 20, "#b8c8d8"))],
        "savannah": [(14, lambda x, y: tree_round(x, y * 1.0, 50, "#7a9a2a")), (20, lambda x, y: bush(x, y, 16, "#a08a2a"))],
        "city": [(16, lambda x, y: tower(x, y, 50, "#f4f4f8", "#8a93a8")), (16, lambda x, y: house(x, y, 44, "#ffffff", "#6a7a9a"))],
        "vineyards": [(50, lambda x, y: bush(x, y, 14, "#5a8a2a")), (30, lambda x, y: star(x, y, 7, "#6a2c70"))],
        "marsh": [(24, lambda x, y: bush(x, y, 20, "#1f4a3a")), (10, lambda x, y: lake(x, y, 50, "#2a4a6a"))],
        "finale": [(60, lambda x, y: star(x, y, rnd.uniform(3, 8), rnd.choice(["#ff8806", "#f93e6b", "#ffd84a", "#5ad0ff"]))),
                   (8, lambda x, y: tower(x, y, 46, "#8a5ac0", "#ff8806"))],
    }[kind]
    for count, fn in kinds:
        pieces += scatter(rnd, pts, count, 85, fn, 700 if kind in NIGHT else 80)
    # The path the buttons stand on.
    d = smooth_path(pts)
    edge = hexmix(ground, "#000000", 0.35)
    road = "#f6e7c1" if kind not in NIGHT else "#d8c8f0"
    pieces.append((*whole, f'<path d="{d}" stroke="{edge}" stroke-width="52" fill="none" stroke-linecap="round" stroke-opacity="0.55"/>\n'
                              f'<path d="{d}" stroke="{road}" stroke-width="40" fill="none" stroke-linecap="round"/>\n'
                              f'<path d="{d}" stroke="{hexmix(road, edge, 0.35)}" stroke-width="6" fill="none" stroke-dasharray="18 16"/>\n'))
    # The map is drawn in tiles from the bottom up, so a frame rasterises only the
    # part of the world it shows. Each tile has the stretch of the sky it covers.
    mid = hexmix(top, ground, 0.5)

    def sky_at(y):
        t = y / MAP_H
        return hexmix(top, mid, t / 0.35) if t <= 0.35 else hexmix(mid, ground, (t - 0.35) / 0.65)

    tiles = []
    for k in range(TILES):
        y0 = MAP_H - TILE_H * (k + 1)
        tile_defs = lin("sky", [(0, sky_at(y0), 1), (100, sky_at(y0 + TILE_H), 1)])
        tile_body = f'<rect x="0" y="{y0}" width="{MAP_W}" height="{TILE_H}" fill="url(#sky)"/>\n'
        tile_body += "".join(text for lo, hi, text in pieces if hi >= y0 and lo <= y0 + TILE_H)
        tiles.append(svg(MAP_W, TILE_H, tile_body, tile_defs, f"0 {y0} {MAP_W} {TILE_H}"))
    return tiles


def fog_picture(theme):
    name, kind, top, ground, accent = theme
    defs = lin("fog", [(0, top, 0.95), (55, top, 0.5), (100, top, 0)])
    return svg(720, 260, '<rect x="0" y="0" width="720" height="260" fill="url(#fog)"/>\n', defs)


def world_ini(world, theme, buttons):
    rnd = random.Random(world * 31)
    lines = [f"; World {world}: {theme[0]}. Written by scripts/art/make_world_maps.py.",
             "; Buttons from the bottom of the map up: x from the left, y from the bottom, in",
             "; map units; type Normal, MiniBoss or Boss; sign = left or right for mini-bosses.",
             "", "[map]", f"picture = WorldMaps/world_{world}_map", f"width = {MAP_W}",
             f"height = {MAP_H}", f"tiles = {TILES}", ""]
    # Clouds drift over the map at their own pace (their y is where they are with the
    # map at its bottom); they keep to the edges, clear of the path.
    for i in range(5):
        m = rnd.choice([0.15, 0.25, 0.35])
        top = 1280 + (MAP_H - 1280) * m - 200
        x = rnd.choice([-20, 740]) + rnd.randint(-30, 30)
        lines += [f"[cloud_{i}]", f"picture = StoryMode/cloud_{i % 2}", f"x = {x}",
                  f"y = {round(160 + i / 4 * (top - 160))}", f"offset = {m}", ""]
    for b in buttons:
        lines += [f"[level_{b['id']}]", f"type = {b['type']}", f"x = {b['x']}", f"y = {b['y']}"]
        if "sign" in b:
            lines.append(f"sign = {b['sign']}")
        lines.append("")
    return "\n".join(lines)


# ---------------------------------------------------------------------------------
# Buttons, signs, clouds, icons, loading screen

def button(kind, state):
    size = SIZES[kind] + 24
    c = size / 2
    r = SIZES[kind] / 2
    fill = {"Locked": ("#b8b0c8", "#7d7490"), "Active": ("#ffd35a", "#ff8806"),
            "Completed": ("#7fe08a", "#2f9a4a")}[state]
    defs = lin("face", [(0, fill[0], 1), (100, fill[1], 1)])
    body = f'<circle cx="{c}" cy="{c + 4}" r="{r}" fill="#2a1a4a" fill-opacity="0.35"/>\n'
    if kind == "MiniBoss":
        spikes = ""
        for i in range(16):
            a = math.tau * i / 16
            rr = r if i % 2 == 0 else r * 0.86
            spikes += f"{'M' if i == 0 else 'L'}{c + rr * math.cos(a):.1f} {c + rr * math.sin(a):.1f} "
        body += f'<path d="{spikes}Z" fill="#ffffff"/>\n<circle cx="{c}" cy="{c}" r="{r * 0.8:.1f}" fill="url(#face)"/>\n'
    elif kind == "Boss":
        body += f'<circle cx="{c}" cy="{c}" r="{r}" fill="#ffffff"/>\n<circle cx="{c}" cy="{c}" r="{r * 0.88:.1f}" fill="url(#face)"/>\n'
        crown = (f"M{c - r * 0.42:.0f} {c - r * 0.38:.0f} L{c - r * 0.42:.0f} {c - r * 0.72:.0f} L{c - r * 0.2:.0f} {c - r * 0.52:.0f} "
                 f"L{c:.0f} {c - r * 0.82:.0f} L{c + r * 0.2:.0f} {c - r * 0.52:.0f} L{c + r * 0.42:.0f} {c - r * 0.72:.0f} "
                 f"L{c + r * 0.42:.0f} {c - r * 0.38:.0f} Z")
        body += f'<path d="{crown}" fill="#fff3a8" stroke="#b8860b" stroke-width="3"/>\n'
    else:
        body += f'<circle cx="{c}" cy="{c}" r="{r}" fill="#ffffff"/>\n<circle cx="{c}" cy="{c}" r="{r * 0.86:.1f}" fill="url(#face)"/>\n'
    body += f'<ellipse cx="{c}" cy="{c - r * 0.45:.1f}" rx="{r * 0.5:.1f}" ry="{r * 0.16:.1f}" fill="#ffffff" fill-opacity="0.35"/>\n'
    if state == "Locked":
        # A small padlock under the number.
        body += (f'<rect x="{c - 11}" y="{c + r * 0.42:.0f}" width="22" height="16" rx="3" fill="#5a4f6a"/>'
                 f'<path d="M{c - 7} {c + r * 0.42:.0f} L{c - 7} {c + r * 0.42 - 6:.0f} Q{c} {c + r * 0.42 - 16:.0f} {c + 7} {c + r * 0.42 - 6:.0f} '
                 f'L{c + 7} {c + r * 0.42:.0f}" stroke="#5a4f6a" stroke-width="4" fill="none"/>\n')
    if state == "Completed":
        body += (f'<path d="M{c - 14} {c + r * 0.5:.0f} L{c - 4} {c + r * 0.5 + 10:.0f} L{c + 16} {c + r * 0.5 - 10:.0f}" '
                 f'stroke="#ffffff" stroke-width="6" fill="none" stroke-linecap="round" stroke-linejoin="round"/>\n')
    return svg(size, size, body, defs)


def glow(size):
    defs = rad("g", [(0, "#fff3a8", 0.95), (45, "#ffd35a", 0.6), (100, "#ff8806", 0)])
    return svg(size, size, f'<circle cx="{size / 2}" cy="{size / 2}" r="{size / 2}" fill="url(#g)"/>\n', defs)


def sign(width, height):
    defs = lin("wood", [(0, "#c98a4a", 1), (100, "#8a5a2a", 1)])
    post = f'<rect x="{width - 26}" y="{height * 0.55:.0f}" width="12" height="{height * 0.45:.0f}" fill="#6a4020"/>\n'
    board = (f'<path d="M6 6 L{width - 28} 6 L{width - 4} {height * 0.3:.0f} L{width - 28} {height * 0.58:.0f} L6 {height * 0.58:.0f} Z" '
             f'fill="url(#wood)" stroke="#5a3418" stroke-width="4" stroke-linejoin="round"/>\n')
    return svg(width, height, post + board, defs)


def cloud(i):
    w, h = (240, 110) if i == 0 else (300, 120)
    body = ""
    for cx, cy, r in ([(60, 70, 38), (110, 50, 46), (165, 66, 40), (200, 80, 26)] if i == 0 else
                      [(60, 80, 34), (115, 58, 44), (175, 52, 50), (235, 74, 38), (270, 88, 22)]):
        body += f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#ffffff" fill-opacity="0.88"/>\n'
    body += f'<rect x="40" y="{h - 40}" width="{w - 70}" height="26" rx="13" fill="#ffffff" fill-opacity="0.88"/>\n'
    return svg(w, h, body)


def transition_clouds(upper):
    w, h = 720, 700
    defs = lin("c", [(0, "#ffffff", 1), (100, "#e8e0ff", 1)])
    body = ""
    rnd = random.Random(5 if upper else 6)
    edge = h - 90 if upper else 90
    body += f'<rect x="0" y="{0 if upper else 90}" width="{w}" height="{h - 90}" fill="url(#c)"/>\n'
    for i in range(9):
        x = i * 90 + rnd.randint(-10, 10)
        body += f'<circle cx="{x}" cy="{edge}" r="{rnd.randint(70, 100)}" fill="{"#ffffff" if upper else "#e8e0ff"}"/>\n'
    return svg(w, h, body, defs)


def icon_button(kind):
    s = 104
    defs = lin("b", [(0, "#9a6af0", 1), (100, "#5a2ab0", 1)])
    body = f'<circle cx="52" cy="56" r="48" fill="#1a0a3a" fill-opacity="0.4"/><circle cx="52" cy="52" r="48" fill="url(#b)" stroke="#ffffff" stroke-width="4"/>\n'
    if kind == "options":
        teeth = ""
        for i in range(8):
            a = math.tau * i / 8
            teeth += f'<rect x="46" y="18" width="12" height="16" rx="3" fill="#ffffff" transform="rotate({i * 45} 52 52)"/>'
        body += teeth + '<circle cx="52" cy="52" r="22" fill="#ffffff"/><circle cx="52" cy="52" r="9" fill="#6a3ac0"/>\n'
    else:
        body += ('<rect x="22" y="56" width="18" height="24" fill="#ffffff"/><rect x="43" y="40" width="18" height="40" fill="#ffd35a"/>'
                 '<rect x="64" y="62" width="18" height="18" fill="#ffffff"/>\n')
    return svg(s, s, body, defs)


def toggle(active):
    w, h = 300, 84
    top, bottom = ("#ffd35a", "#ff8806") if active else ("#8a6ac0", "#5a3a90")
    defs = lin("t", [(0, top, 1), (100, bottom, 1)])
    return svg(w, h, f'<rect x="4" y="8" width="{w - 8}" height="{h - 12}" rx="36" fill="#1a0a3a" fill-opacity="0.35"/>'
                     f'<rect x="4" y="4" width="{w - 8}" height="{h - 12}" rx="36" fill="url(#t)" stroke="#ffffff" stroke-width="4"/>\n', defs)


def caption():
    w, h = 420, 96
    defs = lin("p", [(0, "#7a4ae0", 1), (100, "#4a1a9a", 1)])
    return svg(w, h, f'<rect x="4" y="6" width="{w - 8}" height="{h - 10}" rx="30" fill="#1a0a3a" fill-opacity="0.35"/>'
                     f'<rect x="4" y="2" width="{w - 8}" height="{h - 10}" rx="30" fill="url(#p)" stroke="#ffd35a" stroke-width="4"/>\n', defs)


def loading_background():
    defs = lin("bg", [(0, "#3a1a7a", 1), (55, "#2a1466", 1), (100, "#150a3a", 1)])
    body = '<rect x="0" y="0" width="720" height="1280" fill="url(#bg)"/>\n'
    rnd = random.Random(11)
    for _ in range(60):
        body += f'<circle cx="{rnd.randint(0, 720)}" cy="{rnd.randint(0, 1280)}" r="{rnd.uniform(1.5, 4):.1f}" fill="#ffffff" fill-opacity="{rnd.uniform(0.3, 0.8):.2f}"/>\n'
    body += '<ellipse cx="360" cy="1380" rx="620" ry="380" fill="#5a2aa0" fill-opacity="0.5"/>\n'
    return svg(720, 1280, body, defs)


def wheel(size, rim="#ffd35a"):
    c = size / 2
    r = c - 6
    colours = ["#f93e6b", "#ff8806", "#ffd84a", "#4ac070", "#3aa0e8", "#8a5ae0"]
    body = f'<circle cx="{c}" cy="{c}" r="{r + 4}" fill="{rim}"/>\n'
    n = 12
    for i in range(n):
        a0, a1 = math.tau * i / n, math.tau * (i + 1) / n
        body += (f'<path d="M{c} {c} L{c + r * math.cos(a0):.1f} {c + r * math.sin(a0):.1f} '
                 f'A{r} {r} 0 0 1 {c + r * math.cos(a1):.1f} {c + r * math.sin(a1):.1f} Z" fill="{colours[i % 6]}"/>\n')
    body += f'<circle cx="{c}" cy="{c}" r="{r * 0.22:.1f}" fill="#ffffff" stroke="{rim}" stroke-width="5"/>\n'
    return svg(size, size, body)


def logo():
    # The title is drawn as letters by the game; the logo is the wheel and its glow.
    w, h = 520, 260
    defs = rad("halo", [(0, "#ffd35a", 0.7), (60, "#ff8806", 0.25), (100, "#ff8806", 0)])
    body = f'<ellipse cx="260" cy="130" rx="260" ry="130" fill="url(#halo)"/>\n'
    inner = wheel(220).split("\n", 3)[3].rsplit("</svg>", 1)[0]
    body += f'<g transform="translate(150 20)">{inner}</g>\n'
    return svg(w, h, body, defs)


def main():
    for n, theme in enumerate(WORLDS, start=1):
        buttons = layout(n)
        write(os.path.join(ROOT, "StoryModeWorlds", f"World{n}.ini"), world_ini(n, theme, buttons))
        for k, tile in enumerate(world_picture(n, theme, buttons)):
            write(os.path.join(ROOT, "WorldMaps", f"world_{n}_map_{k}.svg"), tile)
        write(os.path.join(ROOT, "WorldMaps", f"world_{n}_fog.svg"), fog_picture(theme))
    sm = os.path.join(ROOT, "StoryMode")
    for kind in SIZES:
        for state in ("Locked", "Active", "Completed"):
            write(os.path.join(sm, f"level_{kind.lower()}_{state.lower()}.svg"), button(kind, state))
        write(os.path.join(sm, f"glow_{kind.lower()}.svg"), glow(SIZES[kind] + 80))
    write(os.path.join(sm, "sign_short.svg"), sign(200, 110))
    write(os.path.join(sm, "sign_long.svg"), sign(270, 110))
    write(os.path.join(sm, "sign_value.svg"), sign(130, 110))
    write(os.path.join(sm, "cloud_0.svg"), cloud(0))
    write(os.path.join(sm, "cloud_1.svg"), cloud(1))
    write(os.path.join(sm, "transition_upper.svg"), transition_clouds(True))
    write(os.path.join(sm, "transition_lower.svg"), transition_clouds(False))
    write(os.path.join(sm, "button_options.svg"), icon_button("options"))
    write(os.path.join(sm, "button_ranking.svg"), icon_button("ranking"))
    write(os.path.join(sm, "toggle_on.svg"), toggle(True))
    write(os.path.join(sm, "toggle_off.svg"), toggle(False))
    write(os.path.join(sm, "caption.svg"), caption())
    lo = os.path.join(ROOT, "Loading")
    write(os.path.join(lo, "background.svg"), loading_background())
    write(os.path.join(lo, "spinner.svg"), wheel(180))
    write(os.path.join(lo, "logo.svg"), logo())


if __name__ == "__main__":
    sys.exit(main())
