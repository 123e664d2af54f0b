#!/usr/bin/env python3
"""Writes the token toss art into this folder: a background and a hazard map per world, the
cauldrons, the token faces, the power meter, the aiming arrow, the ring, the throw hint and the
exit button.

A background and its hazard map share one frame of 1080 x 1920 units (y down here; the round
reads the map from its bottom edge up). The map is painted in pure colours: red is free ground,
green an obstacle the token bounces off, blue out of bounds. The obstacles and the out-of-bounds
edges are drawn from the same shapes (OBSTACLES, EDGES) as the background's rocks, trees and
water, so that what the player sees is what the token meets. The play area's origin sits at
(540, 1220); the token rests 250 below it and the cauldrons land 50 to 200 above it, so the free
lane in the middle is kept clear. An obstacle's map covers its footprint and the body standing on it:
a token that comes down on a tree's crown has hit the tree. Backgrounds are rasterised at half size, hazard maps at a
quarter, small pieces at their size. Run it after changing a shape and commit its output.
"""
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 1080, 1920
HORIZON = 560  # above it the world's backdrop, out of bounds

# Per world: sky colours, ground colours, edge colour, obstacle style.
WORLDS = [
    dict(name="forest", sky=("#7fc8f8", "#d7f1ff"), ground=("#58a83c", "#8fd15a"), edge="#2f6b2a",
         rock="#6d7a66", leaf="#2e7d32", accent="#f9d65c"),
    dict(name="coast", sky=("#5fb7ff", "#c9ecff"), ground=("#f1d08c", "#fbe7b5"), edge="#2a8fd6",
         rock="#9a8a74", leaf="#3aa776", accent="#ffffff"),
    dict(name="desert", sky=("#ffb85c", "#ffe6b0"), ground=("#e8b25e", "#f6d28b"), edge="#a4652b",
         rock="#b9764a", leaf="#4f9d4a", accent="#fff0c9"),
    dict(name="snow", sky=("#9fc4e8", "#eef6ff"), ground=("#e8f1fb", "#ffffff"), edge="#6aa6d8",
         rock="#8aa2b8", leaf="#2f6f5b", accent="#bfe3ff"),
    dict(name="clockwork", sky=("#6b5a8e", "#c7b6e0"), ground=("#a88f6a", "#cdb68e"), edge="#3d3551",
         rock="#7a6a52", leaf="#c9a227", accent="#f2d27a"),
    dict(name="sky", sky=("#6fb3ff", "#f2e6ff"), ground=("#8bd17c", "#bff0a6"), edge="#ffffff",
         rock="#a0a8c0", leaf="#4aa35a", accent="#ffe37a"),
]

# Obstacle footprints per world (cx, cy, rx, ry): where the token bounces. They flank the middle
# lane where throws land and keep off the cauldron band's probe area.
OBSTACLES = [
    [(250, 1330, 70, 34), (840, 1290, 78, 36), (330, 900, 60, 28), (790, 820, 64, 30)],
    [(230, 1260, 80, 36), (860, 1360, 70, 32), (300, 830, 66, 30), (760, 930, 58, 28)],
    [(270, 1380, 62, 30), (820, 1240, 74, 34), (350, 860, 70, 30), (740, 780, 60, 28)],
    [(240, 1300, 74, 34), (850, 1330, 66, 30), (320, 800, 62, 28), (780, 900, 70, 32)],
    [(260, 1250, 76, 34), (830, 1370, 72, 34), (300, 920, 64, 30), (800, 800, 60, 28)],
    [(250, 1350, 66, 30), (840, 1270, 76, 34), (340, 820, 62, 28), (760, 880, 66, 30)],
]


# How far each world's obstacles rise above their footprint.
HEIGHTS = {"forest": 280, "snow": 280, "desert": 170, "clockwork": 150, "coast": 80, "sky": 80}


def edges(world):
    """The out-of-bounds polygons beside the ground: water, chasms or clouds."""
    rnd = random.Random(40 + world)
    left, right = [(0, HORIZON)], [(W, HORIZON)]
    for y in range(HORIZON, H + 1, 120):
        t = (y - HORIZON) / (H - HORIZON)
        inset = 150 - 90 * t + rnd.uniform(-14, 14)
        left.append((inset, y))
        right.append((W - inset, y))
    left.append((0, H))
    right.append((W, H))
    return [left, list(reversed(right))]


def fmt(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


def pts(poly):
    return " ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in poly)


def write(name, width, height, body, out_w=None, out_h=None, defs="", extra=""):
    out_w = out_w or width
    out_h = out_h or height
    text = ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s"%s>\n'
            '<defs>%s</defs>\n%s\n</svg>\n' % (fmt(out_w), fmt(out_h), width, height, extra, defs, body))
    with open(os.path.join(HERE, name + ".svg"), "w") as f:
        f.write(text)


def lin(gid, stops, x2=0, y2=1):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (o, c, ' stop-opacity="%s"' % a if a != 1 else "")
                for o, c, a in [(st + (1,))[:3] for st in stops])
    return '<linearGradient id="%s" x1="0" y1="0" x2="%s" y2="%s">%s</linearGradient>' % (gid, x2, y2, s)


def rad(gid, stops, cx=0.5, cy=0.5, r=0.5):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (o, c, ' stop-opacity="%s"' % a if a != 1 else "")
                for o, c, a in [(st + (1,))[:3] for st in stops])
    return '<radialGradient id="%s" cx="%s" cy="%s" r="%s">%s</radialGradient>' % (gid, cx, cy, r, s)


# --- hazard maps ----------------------------------------------------------------------------------

def hazard(world):
    body = ['<rect width="%d" height="%d" fill="#ff0000"/>' % (W, H),
            '<rect width="%d" height="%d" fill="#0000ff"/>' % (W, HORIZON)]
    for poly in edges(world):
        body.append('<polygon points="%s" fill="#0000ff"/>' % pts(poly))
    for cx, cy, rx, ry in OBSTACLES[world]:
        # the footprint and the body standing on it, as the background draws them
        body.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#00ff00"/>' % (cx, cy, rx, ry))
        tall = HEIGHTS[WORLDS[world]["name"]]
        body.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#00ff00"/>' % (
            cx, fmt(cy - tall / 2), fmt(rx * 0.8), fmt(tall / 2)))
    write("hazard_%d" % (world + 1), W, H, "\n".join(body), W / 4, H / 4, extra=' shape-rendering="crispEdges"')


# --- backgrounds ----------------------------------------------------------------------------------

def obstacle_art(w, style, cx, cy, rx, ry, rnd):
    """A themed obstacle standing on its footprint ellipse."""
    out = ['<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#000" opacity="0.22"/>' % (cx, cy + ry * 0.25, rx * 1.1, ry)]
    name = style["name"]
    if name in ("forest", "snow"):
        # a tree: trunk and layered crown
        out.append('<rect x="%s" y="%s" width="%s" height="%s" rx="6" fill="#6b4a2b"/>' % (cx - 12, cy - 70, 24, 74))
        for i, s in enumerate((1.0, 0.8, 0.6)):
            top = cy - 70 - 60 * i - 90 * s
            out.append('<polygon points="%s" fill="%s"/>' % (
                pts([(cx - rx * s, cy - 60 - 60 * i), (cx, top), (cx + rx * s, cy - 60 - 60 * i)]), style["leaf"]))
            if name == "snow":
                out.append('<polygon points="%s" fill="#fff"/>' % pts(
                    [(cx - rx * s * 0.35, top + 40 * s), (cx, top), (cx + rx * s * 0.35, top + 40 * s)]))
    elif name == "desert":
        # a cactus on a rock
        out.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (cx, cy - ry * 0.3, rx, ry * 1.1, style["rock"]))
        out.append('<rect x="%s" y="%s" width="34" height="150" rx="17" fill="%s"/>' % (cx - 17, cy - 170, style["leaf"]))
        out.append('<rect x="%s" y="%s" width="24" height="70" rx="12" fill="%s"/>' % (cx - 50, cy - 140, style["leaf"]))
        out.append('<rect x="%s" y="%s" width="42" height="20" rx="10" fill="%s"/>' % (cx - 48, cy - 90, style["leaf"]))
    elif name == "clockwork":
        # a brass gear on a plinth
        out.append('<rect x="%s" y="%s" width="%s" height="%s" rx="10" fill="%s"/>' % (
            cx - rx, cy - ry * 1.4, rx * 2, ry * 1.8, style["rock"]))
        r = rx * 0.8
        teeth = []
        for k in range(24):
            a = math.pi * 2 * k / 24
            rr = r if k % 2 == 0 else r * 0.82
            teeth.append((cx + rr * math.cos(a), cy - ry * 1.4 - r * 0.9 + rr * math.sin(a)))
        out.append('<polygon points="%s" fill="%s" stroke="#8a6a1a" stroke-width="4"/>' % (pts(teeth), style["leaf"]))
        out.append('<circle cx="%s" cy="%s" r="%s" fill="#8a6a1a"/>' % (cx, cy - ry * 1.4 - r * 0.9, r * 0.25))
    else:
        # rocks (coast, sky isles)
        for k in range(3):
            dx = (k - 1) * rx * 0.45
            s = 1 - abs(k - 1) * 0.3
            out.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (
                cx + dx, cy - ry * 0.6 * s, rx * 0.55 * s, ry * 1.5 * s, style["rock"]))
            out.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#fff" opacity="0.25"/>' % (
                cx + dx - rx * 0.12, cy - ry * 1.1 * s, rx * 0.2 * s, ry * 0.45 * s))
    return "".join(out)


def backdrop(world, style, rnd):
    name = style["name"]
    out = []
    if name == "forest":
        for i in range(9):
            x = i * 135 + rnd.uniform(-30, 30)
            out.append('<polygon points="%s" fill="#3f8f45" opacity="0.8"/>' % pts([(x - 90, HORIZON), (x, HORIZON - 220 - rnd.uniform(0, 80)), (x + 90, HORIZON)]))
    elif name == "coast":
        out.append('<rect y="%s" width="%s" height="120" fill="#2a8fd6"/>' % (HORIZON - 120, W))
        out.append('<circle cx="820" cy="260" r="90" fill="#fff3a8"/>')
    elif name == "desert":
        out.append('<path d="M0 %s Q 270 %s 540 %s T 1080 %s V %s H 0 Z" fill="#d79a4a"/>' % (HORIZON - 60, HORIZON - 200, HORIZON - 80, HORIZON - 140, HORIZON))
        out.append('<circle cx="260" cy="240" r="110" fill="#fff1c1"/>')
    elif name == "snow":
        for x, h in ((120, 330), (420, 430), (760, 380), (1020, 300)):
            out.append('<polygon points="%s" fill="#b7cde4"/>' % pts([(x - 260, HORIZON), (x, HORIZON - h), (x + 260, HORIZON)]))
            out.append('<polygon points="%s" fill="#fff"/>' % pts([(x - 70, HORIZON - h + 90), (x, HORIZON - h), (x + 70, HORIZON - h + 90)]))
    elif name == "clockwork":
        for i in range(8):
            x = i * 150 + 20
            h = 160 + rnd.uniform(0, 200)
            out.append('<rect x="%s" y="%s" width="110" height="%s" fill="#4b4066"/>' % (x, HORIZON - h, h))
            out.append('<rect x="%s" y="%s" width="18" height="24" fill="#f2d27a" opacity="0.8"/>' % (x + 30, HORIZON - h + 40))
    else:
        for i in range(6):
            x, y = rnd.uniform(0, W), rnd.uniform(150, HORIZON - 80)
            out.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#fff" opacity="0.85"/>' % (x, y, rnd.uniform(90, 160), rnd.uniform(30, 50)))
    return "".join(out)


def edge_art(world, style):
    out = []
    name = style["name"]
    for poly in edges(world):
        if name == "sky":
            out.append('<polygon points="%s" fill="#eaf4ff"/>' % pts(poly))
        elif name == "snow":
            out.append('<polygon points="%s" fill="%s"/>' % (pts(poly), style["edge"]))
        else:
            out.append('<polygon points="%s" fill="%s"/>' % (pts(poly), style["edge"]))
        # a lip where the ground ends
        lip = [p for p in poly if 0 < p[0] < W]
        out.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="14" stroke-linejoin="round" opacity="0.6"/>' % (
            pts(lip), style["accent"]))
    return "".join(out)


def background(world):
    style = WORLDS[world]
    rnd = random.Random(7 + world)
    defs = (lin("sky", [(0, style["sky"][0]), (1, style["sky"][1])]) +
            lin("ground", [(0, style["ground"][1]), (1, style["ground"][0])]) +
            rad("pad", [(0, "#ffffff", 0.5), (1, "#ffffff", 0)]))
    body = ['<rect width="%d" height="%d" fill="url(#sky)"/>' % (W, HORIZON),
            backdrop(world, style, rnd),
            '<rect y="%d" width="%d" height="%d" fill="url(#ground)"/>' % (HORIZON, W, H - HORIZON)]
    # tufts and speckles on the ground, sparser towards the horizon
    for _ in range(140):
        y = rnd.uniform(HORIZON + 20, H - 20)
        x = rnd.uniform(150, W - 150)
        s = 0.4 + (y - HORIZON) / (H - HORIZON)
        body.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.18"/>' % (
            fmt(x), fmt(y), fmt(10 * s), fmt(4 * s), style["edge"]))
    body.append(edge_art(world, style))
    # the landing lane: a soft glow where the cauldron waits
    body.append('<ellipse cx="540" cy="1100" rx="330" ry="150" fill="url(#pad)"/>')
    # the throwing platform under the token and the meter
    body.append('<ellipse cx="540" cy="1520" rx="230" ry="70" fill="#000" opacity="0.18"/>')
    body.append('<ellipse cx="540" cy="1505" rx="210" ry="60" fill="%s" stroke="%s" stroke-width="8"/>' % (
        style["rock"], style["accent"]))
    for cx, cy, rx, ry in sorted(OBSTACLES[world], key=lambda o: o[1]):
        body.append(obstacle_art(world, style, cx, cy, rx, ry, rnd))
    write("bg_%d" % (world + 1), W, H, "\n".join(body), W / 2, H / 2, defs)


# --- pieces ---------------------------------------------------------------------------------------

CAULDRON_COLOURS = ["#3b3f46", "#2f5f7a", "#7a4a2a", "#4a6d8c", "#8a6a1a", "#6a4a9a"]
BREW_COLOURS = ["#7dff6a", "#5ee0ff", "#ffb347", "#b8f1ff", "#ffd84a", "#ff8af0"]


def cauldron(world):
    # 240 x 240; the rim centre (the cauldron's place) at (120, 70), the body 180 x 175 centred at
    # (120, 120), as the round measures them.
    c, brew = CAULDRON_COLOURS[world], BREW_COLOURS[world]
    defs = (lin("body", [(0, "#ffffff", 0.25), (0.5, "#ffffff", 0), (1, "#000000", 0.3)], x2=1, y2=0) +
            rad("brew", [(0, "#ffffff"), (0.5, brew), (1, brew, 0.9)]))
    body = [
        '<ellipse cx="120" cy="214" rx="92" ry="18" fill="#000" opacity="0.3"/>',
        '<rect x="52" y="186" width="18" height="30" rx="6" fill="%s"/>' % c,
        '<rect x="170" y="186" width="18" height="30" rx="6" fill="%s"/>' % c,
        '<path d="M32 78 C 26 170, 70 206, 120 206 C 170 206, 214 170, 208 78 Z" fill="%s"/>' % c,
        '<path d="M32 78 C 26 170, 70 206, 120 206 C 170 206, 214 170, 208 78 Z" fill="url(#body)"/>',
        '<ellipse cx="120" cy="72" rx="92" ry="28" fill="%s" stroke="#1d1f24" stroke-width="6"/>' % c,
        '<ellipse cx="120" cy="74" rx="74" ry="20" fill="url(#brew)"/>',
        '<circle cx="96" cy="70" r="9" fill="#fff" opacity="0.7"/>',
        '<circle cx="140" cy="66" r="6" fill="#fff" opacity="0.6"/>',
        '<circle cx="120" cy="40" r="7" fill="%s" opacity="0.7"/>' % brew,
        '<circle cx="104" cy="22" r="5" fill="%s" opacity="0.5"/>' % brew,
    ]
    write("cauldron_%d" % (world + 1), 240, 240, "\n".join(body), defs=defs)


EMBLEMS = [
    # leaf, wave, sun, snowflake, gear, cloud: simple paths in a 150 frame around (75, 75)
    '<path d="M75 40 C 105 55, 105 95, 75 110 C 45 95, 45 55, 75 40 Z M75 48 V 104" fill="#2e7d32" stroke="#f5f5dc" stroke-width="3"/>',
    '<path d="M40 85 Q 52 65, 64 85 T 88 85 T 112 85" fill="none" stroke="#1e6fb3" stroke-width="9" stroke-linecap="round"/>',
    '<circle cx="75" cy="75" r="18" fill="#e07b1a"/><g stroke="#e07b1a" stroke-width="6" stroke-linecap="round">'
    '<path d="M75 40 V 50 M75 100 V 110 M40 75 H 50 M100 75 H 110 M50 50 L57 57 M93 93 L100 100 M100 50 L93 57 M57 93 L50 100"/></g>',
    '<g stroke="#2f6fa8" stroke-width="6" stroke-linecap="round"><path d="M75 42 V 108 M46 58 L104 92 M104 58 L46 92"/></g>',
    '<circle cx="75" cy="75" r="26" fill="none" stroke="#6b4a10" stroke-width="10" stroke-dasharray="9 6"/><circle cx="75" cy="75" r="9" fill="#6b4a10"/>',
    '<path d="M48 92 a 16 16 0 0 1 6 -30 a 22 22 0 0 1 40 -4 a 16 16 0 0 1 8 34 Z" fill="#fff" stroke="#7a6ab0" stroke-width="4"/>',
]


def token(world):
    defs = rad("gold", [(0, "#fff3b0"), (0.45, "#f5c542"), (1, "#c98a12")], cx=0.38, cy=0.32, r=0.75)
    body = ['<circle cx="75" cy="75" r="72" fill="#a86b05"/>',
            '<circle cx="75" cy="73" r="66" fill="url(#gold)"/>',
            '<circle cx="75" cy="73" r="52" fill="none" stroke="#b07a0c" stroke-width="4" stroke-opacity="0.7"/>',
            EMBLEMS[world],
            '<ellipse cx="52" cy="40" rx="20" ry="9" fill="#fff" opacity="0.45" transform="rotate(-30 52 40)"/>']
    write("token_%d" % (world + 1), 150, 150, "\n".join(body), defs=defs)


def pieces():
    write("meter_back", 300, 400,
          '<rect x="110" y="10" width="80" height="380" rx="40" fill="#000" opacity="0.35"/>'
          '<rect x="118" y="18" width="64" height="364" rx="32" fill="none" stroke="#fff" stroke-width="6" opacity="0.8"/>'
          + "".join('<rect x="196" y="%d" width="18" height="5" rx="2" fill="#fff" opacity="0.7"/>' % y
                    for y in range(40, 380, 48)))
    write("meter_fill", 300, 400,
          '<rect x="124" y="24" width="52" height="352" rx="26" fill="url(#heat)"/>',
          defs=lin("heat", [(0, "#ff3b2f"), (0.5, "#ffd23f"), (1, "#5fe36a")]))
    write("arrow", 120, 320,
          '<path d="M60 6 L112 92 H78 V314 H42 V92 H8 Z" fill="url(#arrow)" stroke="#fff" stroke-width="6" stroke-linejoin="round"/>',
          defs=lin("arrow", [(0, "#ffe45c"), (1, "#ff8a1f", 0.35)]))
    write("ring", 240, 100, '<ellipse cx="120" cy="50" rx="112" ry="42" fill="none" stroke="#fff" stroke-width="10"/>'
                            '<ellipse cx="120" cy="50" rx="112" ry="42" fill="#fff" opacity="0.25"/>')
    write("throw_hint", 420, 200,
          '<rect x="6" y="6" width="408" height="188" rx="40" fill="#000" opacity="0.45"/>'
          '<path d="M120 40 V 140 M92 112 L120 142 L148 112" fill="none" stroke="#fff" stroke-width="14" '
          'stroke-linecap="round" stroke-linejoin="round"/>'
          '<path d="M300 150 V 60 M272 88 L300 58 L328 88" fill="none" stroke="#ffe45c" stroke-width="14" '
          'stroke-linecap="round" stroke-linejoin="round"/>'
          '<circle cx="210" cy="100" r="10" fill="#fff" opacity="0.8"/>')
    write("spark", 32, 32, '<path d="M16 0 L19 13 L32 16 L19 19 L16 32 L13 19 L0 16 L13 13 Z" fill="#fff"/>')
    write("bubble", 32, 32, '<circle cx="16" cy="16" r="13" fill="#fff" opacity="0.55" stroke="#fff" stroke-width="3"/>')
    write("beam", 160, 600, '<rect width="160" height="600" fill="url(#beam)"/>',
          defs=lin("beam", [(0, "#fff6c0", 0), (0.35, "#ffe27a", 0.55), (1, "#fff6c0", 0.95)]))
    write("landing", 120, 60, '<ellipse cx="60" cy="30" rx="54" ry="24" fill="none" stroke="#fff" stroke-width="6" '
                              'stroke-dasharray="14 10"/><circle cx="60" cy="30" r="6" fill="#fff"/>')
    write("exit", 110, 110,
          '<circle cx="55" cy="55" r="50" fill="#000" opacity="0.35"/><circle cx="55" cy="55" r="44" fill="none" stroke="#fff" stroke-width="6"/>'
          '<path d="M38 38 L72 72 M72 38 L38 72" stroke="#fff" stroke-width="9" stroke-linecap="round"/>')


if __name__ == "__main__":
    for w in range(len(WORLDS)):
        hazard(w)
        background(w)
        cauldron(w)
        token(w)
    pieces()
