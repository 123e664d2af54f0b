#!/usr/bin/env python3
"""Writes the world map's SVG art into this folder: the six world sections, the node pieces, the
chests, the clouds, the first-visit pointer, the message icons and the how-it-works art.

The sections are drawn in 1080 x 2400 map units and rasterised at 0.8 (864 x 1920), so that two
fit side by side on one 2048 atlas page; the small pieces are rasterised at their map size. Run it
after changing a shape and commit its output: the build only rasterises the SVGs.

The path of every section enters at the bottom centre and leaves at the top centre going straight
up, so stacked sections join. NODES are the six places along it (five destinations, then the
chest) in SVG units, y down; data/UI/Views/ViewWorldMap.json places the nodes there.
"""
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 1080, 2400
SCALE = 0.8
NODES = [(300, 2120), (770, 1800), (320, 1430), (760, 1060), (330, 700), (560, 330)]


def fmt(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


def write(name, width, height, body, out_w=None, out_h=None, defs=""):
    out_w = out_w or width
    out_h = out_h or height
    text = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%s" height="%s" viewBox="0 0 %s %s">\n<defs>%s</defs>\n%s\n</svg>\n'
            % (fmt(out_w), fmt(out_h), width, height, defs, body))
    with open(os.path.join(HERE, name + ".svg"), "w") as f:
        f.write(text)


def lin(gid, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (o, c, ' stop-opacity="%s"' % a if a != 1 else "")
                for o, c, a in [(st + (1,))[:3] for st in stops])
    return '<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>' % (gid, x1, y1, x2, y2, s)


def rad(gid, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (o, c, ' stop-opacity="%s"' % a if a != 1 else "")
                for o, c, a in [(st + (1,))[:3] for st in stops])
    f = ' fx="%s" fy="%s"' % (fx, fy) if fx is not None else ""
    return '<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s>%s</radialGradient>' % (gid, cx, cy, r, f, s)


COMMON_DEFS = (rad("shadow", [(0, "#000", 0.35), (1, "#000", 0)]) +
               rad("glow", [(0, "#fff6c0", 0.95), (0.4, "#ffd75e", 0.45), (1, "#ffb020", 0)]) +
               rad("shine", [(0, "#fff", 0.7), (1, "#fff", 0)]))


def shadow(x, y, rx, ry, op=1):
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="url(#shadow)" opacity="%s"/>' % (
        fmt(x), fmt(y), fmt(rx), fmt(ry), op)


# --- the path -------------------------------------------------------------------------------------

def path_points():
    pts = [(540, H)] + NODES + [(540, 0)]
    tans = []
    for i, p in enumerate(pts):
        if i == 0 or i == len(pts) - 1:
            tans.append((0, -420))
        else:
            a, b = pts[i - 1], pts[i + 1]
            tans.append(((b[0] - a[0]) * 0.5, (b[1] - a[1]) * 0.5))
    return pts, tans


def path_d():
    pts, tans = path_points()
    d = "M%s %s" % (fmt(pts[0][0]), fmt(pts[0][1]))
    for i in range(len(pts) - 1):
        p, q, tp, tq = pts[i], pts[i + 1], tans[i], tans[i + 1]
        d += " C%s %s %s %s %s %s" % (fmt(p[0] + tp[0] / 3), fmt(p[1] + tp[1] / 3), fmt(q[0] - tq[0] / 3),
                                      fmt(q[1] - tq[1] / 3), fmt(q[0]), fmt(q[1]))
    return d


def path_samples(step=0.05):
    pts, tans = path_points()
    out = []
    for i in range(len(pts) - 1):
        p, q, tp, tq = pts[i], pts[i + 1], tans[i], tans[i + 1]
        c1 = (p[0] + tp[0] / 3, p[1] + tp[1] / 3)
        c2 = (q[0] - tq[0] / 3, q[1] - tq[1] / 3)
        t = 0.0
        while t < 1:
            u = 1 - t
            out.append((u ** 3 * p[0] + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t ** 3 * q[0],
                        u ** 3 * p[1] + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t ** 3 * q[1]))
            t += step
    return out


SAMPLES = path_samples()


def clear_of_path(x, y, margin):
    return all((x - sx) ** 2 + (y - sy) ** 2 > margin * margin for sx, sy in SAMPLES)


def keep(items, margin=100):
    """The hand-placed things that stand clear of the path and of the node places."""
    return [t for t in items if clear_of_path(t[0], t[1] - 30, margin) and clear_of_path(t[0], t[1] - 120, margin) and
            all((t[0] - nx) ** 2 + (t[1] - ny) ** 2 > 170 * 170 for nx, ny in NODES)]


def scatter(rng, count, margin, draw, area=(40, 40, W - 40, H - 40), tries=4000):
    out, placed = [], []
    for _ in range(tries):
        if len(placed) >= count:
            break
        x, y = rng.uniform(area[0], area[2]), rng.uniform(area[1], area[3])
        if not clear_of_path(x, y, margin):
            continue
        if any((x - px) ** 2 + (y - py) ** 2 < 60 * 60 for px, py in placed):
            continue
        placed.append((x, y))
        out.append(draw(x, y, rng))
    return "".join(out)


def path_layers(edge, fill, light, width=96, dash="2 46", dash_w=16, extra=""):
    d = path_d()
    return ('<path d="%s" fill="none" stroke="#000" stroke-opacity="0.18" stroke-width="%s" stroke-linecap="round" '
            'transform="translate(0 14)"/>'
            '<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round"/>'
            '<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round"/>'
            '<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-dasharray="%s"/>%s'
            % (d, width + 30, d, edge, width + 18, d, fill, width, d, light, dash_w, dash, extra))


def node_pads(color, edge):
    out = ""
    for i, (x, y) in enumerate(NODES):
        r = 150 if i == len(NODES) - 1 else 128
        out += shadow(x, y + 26, r + 14, r * 0.42, 0.8)
        out += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (x, y + 8, r + 8, r * 0.42 + 8, edge)
        out += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (x, y, r, r * 0.42, color)
    return out


# --- shared shapes --------------------------------------------------------------------------------

def round_tree(x, y, s, dark, mid, light, trunk="#7a4a24"):
    return (shadow(x, y + 4 * s, 62 * s, 18 * s) +
            '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>' % (
                fmt(x - 9 * s), fmt(y - 60 * s), fmt(18 * s), fmt(62 * s), fmt(6 * s), trunk) +
            '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(x), fmt(y - 100 * s), fmt(64 * s), dark) +
            '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(x - 30 * s), fmt(y - 90 * s), fmt(40 * s), mid) +
            '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(x + 22 * s), fmt(y - 122 * s), fmt(40 * s), mid) +
            '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(x - 14 * s), fmt(y - 134 * s), fmt(24 * s), light) +
            '<circle cx="%s" cy="%s" r="%s" fill="#fff" opacity="0.25"/>' % (fmt(x - 20 * s), fmt(y - 140 * s), fmt(10 * s)))


def pine(x, y, s, dark, light, snow=None):
    out = shadow(x, y + 3 * s, 44 * s, 13 * s)
    out += '<rect x="%s" y="%s" width="%s" height="%s" fill="#6b4223"/>' % (fmt(x - 7 * s), fmt(y - 26 * s), fmt(14 * s), fmt(28 * s))
    for k, (w, top, bot) in enumerate([(50, 120, 20), (40, 160, 70), (28, 190, 115)]):
        pts = "%s,%s %s,%s %s,%s" % (fmt(x - w * s), fmt(y - bot * s), fmt(x), fmt(y - top * s - 10 * s), fmt(x + w * s), fmt(y - bot * s))
        out += '<polygon points="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>' % (pts, dark, dark, fmt(10 * s))
        pts2 = "%s,%s %s,%s %s,%s" % (fmt(x - w * s * 0.1), fmt(y - bot * s), fmt(x), fmt(y - top * s - 6 * s), fmt(x + w * s * 0.9), fmt(y - bot * s))
        out += '<polygon points="%s" fill="%s"/>' % (pts2, light)
        if snow:
            out += '<path d="M%s %s Q%s %s %s %s Q%s %s %s %s z" fill="%s"/>' % (
                fmt(x - w * s * 0.45), fmt(y - (bot + (top - bot) * 0.55) * s), fmt(x), fmt(y - top * s - 16 * s),
                fmt(x + w * s * 0.45), fmt(y - (bot + (top - bot) * 0.55) * s), fmt(x), fmt(y - (bot + (top - bot) * 0.45) * s),
                fmt(x - w * s * 0.45), fmt(y - (bot + (top - bot) * 0.55) * s), snow)
    return out


def lantern(x, y, s=1.0):
    return ('<circle cx="%s" cy="%s" r="%s" fill="url(#glow)"/>' % (fmt(x), fmt(y - 104 * s), fmt(70 * s)) +
            shadow(x, y, 20 * s, 6 * s) +
            '<rect x="%s" y="%s" width="%s" height="%s" rx="3" fill="#5a3a22"/>' % (fmt(x - 4 * s), fmt(y - 96 * s), fmt(8 * s), fmt(96 * s)) +
            '<path d="M%s %s h%s" stroke="#5a3a22" stroke-width="%s" stroke-linecap="round"/>' % (fmt(x), fmt(y - 96 * s), fmt(22 * s), fmt(6 * s)) +
            '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#ffd34d" stroke="#a4501c" stroke-width="%s"/>' % (
                fmt(x + 10 * s), fmt(y - 94 * s), fmt(24 * s), fmt(30 * s), fmt(6 * s), fmt(4 * s)) +
            '<rect x="%s" y="%s" width="%s" height="%s" rx="2" fill="#fff7c9"/>' % (fmt(x + 16 * s), fmt(y - 88 * s), fmt(8 * s), fmt(14 * s)))


def mushroom(x, y, s=1.0, cap="#e84b3c"):
    return (shadow(x, y, 26 * s, 7 * s) +
            '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#f7ead0"/>' % (fmt(x - 8 * s), fmt(y - 30 * s), fmt(16 * s), fmt(30 * s), fmt(6 * s)) +
            '<path d="M%s %s a%s %s 0 0 1 %s 0 z" fill="%s"/>' % (fmt(x - 28 * s), fmt(y - 26 * s), fmt(28 * s), fmt(24 * s), fmt(56 * s), cap) +
            '<circle cx="%s" cy="%s" r="%s" fill="#fff"/><circle cx="%s" cy="%s" r="%s" fill="#fff"/>' % (
                fmt(x - 10 * s), fmt(y - 38 * s), fmt(5 * s), fmt(10 * s), fmt(y - 42 * s), fmt(4 * s)))


def flower(x, y, rng, colors):
    c = rng.choice(colors)
    return ('<g transform="translate(%s %s)"><circle cx="-6" cy="0" r="6" fill="%s"/><circle cx="6" cy="0" r="6" fill="%s"/>'
            '<circle cx="0" cy="-6" r="6" fill="%s"/><circle cx="0" cy="6" r="6" fill="%s"/><circle r="4" fill="#ffe066"/></g>'
            % (fmt(x), fmt(y), c, c, c, c))


def tuft(x, y, rng, color):
    return '<path d="M%s %s q4 -22 10 -26 q-2 14 4 26 q6 -18 14 -20 q-6 12 -2 20 z" fill="%s"/>' % (fmt(x - 14), fmt(y), color)


def rock(x, y, s, c1, c2):
    return (shadow(x, y + 4, 40 * s, 10 * s) +
            '<path d="M%s %s q%s %s %s %s q%s %s %s %s q%s %s %s %s z" fill="%s"/>' % (
                fmt(x - 40 * s), fmt(y), fmt(4 * s), fmt(-40 * s), fmt(34 * s), fmt(-44 * s), fmt(36 * s), fmt(-2 * s),
                fmt(44 * s), fmt(30 * s), fmt(-30 * s), fmt(20 * s), fmt(-78 * s), fmt(14 * s), c1) +
            '<path d="M%s %s q%s %s %s %s q%s %s %s %s z" fill="%s" opacity="0.8"/>' % (
                fmt(x - 26 * s), fmt(y - 24 * s), fmt(10 * s), fmt(-18 * s), fmt(24 * s), fmt(-20 * s), fmt(-4 * s), fmt(12 * s),
                fmt(-24 * s), fmt(20 * s), c2))


def star(x, y, r, color, op=1.0):
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.45
        pts.append("%s,%s" % (fmt(x + rr * math.cos(a)), fmt(y + rr * math.sin(a))))
    return '<polygon points="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" opacity="%s"/>' % (
        " ".join(pts), color, color, fmt(r * 0.25), op)


def puff_cloud(x, y, s, color="#ffffff", shade="#dfe8f5", op=1.0):
    return ('<g opacity="%s"><ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (op, fmt(x), fmt(y + 8 * s), fmt(110 * s), fmt(30 * s), shade) +
            '<circle cx="%s" cy="%s" r="%s" fill="%s"/><circle cx="%s" cy="%s" r="%s" fill="%s"/><circle cx="%s" cy="%s" r="%s" fill="%s"/>'
            '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/></g>' % (
                fmt(x - 50 * s), fmt(y - 16 * s), fmt(42 * s), color, fmt(x + 10 * s), fmt(y - 36 * s), fmt(56 * s), color,
                fmt(x + 62 * s), fmt(y - 10 * s), fmt(36 * s), color, fmt(x - 100 * s), fmt(y - 20 * s), fmt(200 * s),
                fmt(34 * s), fmt(17 * s), color))


def background(world, stops, next_bottom):
    # The last stop blends into the next section's first colour, so that the sections join.
    stops = list(stops)
    grad = [(0, next_bottom)] + [(0.06 + (o * 0.94), c) for o, c in stops]
    defs = lin("bg%d" % world, grad)
    return defs, '<rect width="%d" height="%d" fill="url(#bg%d)"/>' % (W, H, world)


BOTTOMS = {2: "#f3d08e", 3: "#f0b55a", 4: "#c7e4f7", 5: "#e2ae70", 6: "#a3a3f2"}
GROUND_END = "<!--ground-->"


# --- the six sections -----------------------------------------------------------------------------

def forest(rng):
    defs, bg = background(1, [(0, "#6cc04a"), (0.55, "#4fa83f"), (1, "#3f9639")], BOTTOMS[2])
    defs += rad("pond", [(0, "#8fe3ff"), (0.7, "#3fb3e0"), (1, "#2c8fc0")])
    out = [bg]
    # meadow patches
    for x, y, rx, ry in keep([(820, 2200, 260, 140), (200, 1780, 240, 160), (850, 1400, 230, 150), (180, 1050, 230, 140),
                         (850, 700, 240, 150), (160, 380, 220, 130), (540, 2380, 300, 80)]):
        out.append('<ellipse cx="%d" cy="%d" rx="%d" ry="%d" fill="#86d35c" opacity="0.55"/>' % (x, y, rx, ry))
    # the stream and its pond, crossing under the path with a bridge
    out.append('<path d="M-20 1930 C200 1900 330 2010 520 1960 S860 1900 1100 1990" fill="none" stroke="#2c8fc0" stroke-width="78"/>'
               '<path d="M-20 1930 C200 1900 330 2010 520 1960 S860 1900 1100 1990" fill="none" stroke="#5cc9f0" stroke-width="60"/>'
               '<path d="M60 1926 l40 0 M300 1972 l50 4 M700 1930 l44 0 M960 1962 l40 6" stroke="#c9f3ff" stroke-width="6" stroke-linecap="round"/>')
    out.append('<ellipse cx="180" cy="1180" rx="150" ry="70" fill="#2c8fc0"/><ellipse cx="180" cy="1174" rx="140" ry="60" fill="url(#pond)"/>'
               '<ellipse cx="130" cy="1165" rx="26" ry="9" fill="#6fcf4f"/><ellipse cx="230" cy="1190" rx="20" ry="7" fill="#6fcf4f"/>')
    out.append(GROUND_END)
    out.append(path_layers("#8a5a2b", "#d9a060", "#f0c98e"))
    # the bridge over the stream
    out.append('<g transform="translate(0 0)"><rect x="440" y="1925" width="150" height="74" rx="10" fill="#8a5a2b"/>'
               '<rect x="446" y="1930" width="138" height="62" rx="8" fill="#c98a4c"/>'
               '<path d="M470 1930 v62 M500 1930 v62 M530 1930 v62 M560 1930 v62" stroke="#8a5a2b" stroke-width="4"/>'
               '<rect x="436" y="1914" width="158" height="12" rx="6" fill="#6b4223"/><rect x="436" y="1998" width="158" height="12" rx="6" fill="#6b4223"/></g>')
    out.append(node_pads("#e2b177", "#a8723c"))
    # small things first, then landmarks drawn over them
    out.append(scatter(rng, 70, 90, lambda x, y, r: tuft(x, y, r, "#3a8a30")))
    out.append(scatter(rng, 40, 90, lambda x, y, r: flower(x, y, r, ["#ff7aa8", "#ffd23f", "#ffffff", "#b388ff"])))
    big = [(860, 2330, 1.3), (960, 2050, 1.1), (120, 2280, 1.2), (80, 1640, 1.3), (290, 1660, 0.9), (940, 1580, 1.2),
           (960, 1240, 1.0), (90, 900, 1.2), (300, 960, 0.8), (960, 880, 1.1), (1000, 560, 1.2), (110, 560, 1.0),
           (240, 250, 1.2), (900, 260, 1.2), (60, 130, 1.0), (1030, 120, 1.0), (700, 560, 0.8), (460, 1200, 0.7)]
    for x, y, s in sorted(big, key=lambda t: t[1]):
        if rng.random() < 0.3:
            out.append(pine(x, y, s * 1.1, "#2f7a34", "#48a044"))
        else:
            out.append(round_tree(x, y, s, "#2f8a3a", "#47a844", "#7fd15a"))
    for x, y in keep([(420, 2220), (640, 1700), (480, 1560), (600, 1120), (470, 800), (660, 440), (720, 2050)]):
        out.append(lantern(x, y, 1.0))
    for x, y, c in keep([(720, 2260, "#e84b3c"), (750, 2280, "#ff9a3c"), (150, 1470, "#e84b3c"), (870, 1060, "#e84b3c"),
                    (520, 600, "#ff9a3c"), (380, 150, "#e84b3c")]):
        out.append(mushroom(x, y, 1.1, c))
    # a wooden sign near the first destination
    out.append(shadow(160, 2250, 30, 8) + '<rect x="154" y="2170" width="12" height="80" fill="#6b4223"/>'
               '<path d="M110 2160 h110 l20 22 l-20 22 h-110 z" fill="#c98a4c" stroke="#6b4223" stroke-width="6" stroke-linejoin="round"/>')
    return defs, "".join(out)


def coast(rng):
    defs, bg = background(2, [(0, "#f6dca0"), (1, "#f3d08e")], BOTTOMS[3])
    defs += lin("sea2", [(0, "#2fa9e0"), (0.5, "#46c2ee"), (1, "#2aa0d8")], 0, 0, 1, 0)
    defs += lin("sail", [(0, "#ffffff"), (1, "#e3ecf5")], 0, 0, 1, 0)
    out = [bg]
    # sea on both sides of a winding strip of beach
    left = "M0 0 L0 2400 L150 2400 C230 2200 140 2020 170 1800 C200 1580 110 1360 130 1180 C150 980 90 820 120 620 C150 420 60 250 120 0 Z"
    right = "M1080 0 L1080 2400 L900 2400 C980 2260 960 2060 900 1880 C850 1700 980 1500 960 1320 C940 1140 880 940 930 760 C980 560 900 300 930 0 Z"
    for d in (left, right):
        out.append('<path d="%s" fill="#fff2c8" transform="translate(0 0)" stroke="#fff2c8" stroke-width="70"/>' % d)
        out.append('<path d="%s" fill="url(#sea2)" stroke="#8fe0f5" stroke-width="22"/>' % d)
    for x, y in keep([(40, 300), (70, 900), (30, 1500), (60, 2100), (1010, 500), (1040, 1100), (1000, 1700), (1030, 2250)]):
        out.append('<path d="M%d %d q15 -12 30 0 q15 12 30 0" fill="none" stroke="#c9f3ff" stroke-width="6" stroke-linecap="round"/>' % (x, y))
    out.append(GROUND_END)
    out.append(path_layers("#9c6b3a", "#c98d55", "#e8b57a", dash="40 14", dash_w=70))
    out.append(node_pads("#f7e3b2", "#d3ae6e"))
    out.append(scatter(rng, 30, 90, lambda x, y, r: '<circle cx="%s" cy="%s" r="%s" fill="#e9c27f"/>' % (fmt(x), fmt(y), fmt(r.uniform(3, 7))),
                       area=(200, 40, 880, 2360)))
    # palms
    def palm(x, y, s):
        o = shadow(x + 20 * s, y, 60 * s, 14 * s)
        o += '<path d="M%s %s q%s %s %s %s" fill="none" stroke="#a0672f" stroke-width="%s" stroke-linecap="round"/>' % (
            fmt(x), fmt(y), fmt(-10 * s), fmt(-80 * s), fmt(20 * s), fmt(-170 * s), fmt(20 * s))
        tx, ty = x + 20 * s, y - 170 * s
        for a in (-160, -120, -60, -20, 200):
            ex, ey = tx + math.cos(math.radians(a)) * 90 * s, ty + math.sin(math.radians(a)) * 60 * s + 30 * s
            o += '<path d="M%s %s Q%s %s %s %s" fill="none" stroke="#2f9a45" stroke-width="%s" stroke-linecap="round"/>' % (
                fmt(tx), fmt(ty), fmt((tx + ex) / 2), fmt(ty - 40 * s), fmt(ex), fmt(ey), fmt(26 * s))
            o += '<path d="M%s %s Q%s %s %s %s" fill="none" stroke="#5cc45a" stroke-width="%s" stroke-linecap="round"/>' % (
                fmt(tx), fmt(ty), fmt((tx + ex) / 2), fmt(ty - 42 * s), fmt(ex), fmt(ey), fmt(10 * s))
        o += '<circle cx="%s" cy="%s" r="%s" fill="#7a4a24"/><circle cx="%s" cy="%s" r="%s" fill="#7a4a24"/>' % (
            fmt(tx - 8 * s), fmt(ty + 10 * s), fmt(10 * s), fmt(tx + 10 * s), fmt(ty + 12 * s), fmt(10 * s))
        return o
    def boat(x, y, s, hull):
        return ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#1f86bd" opacity="0.6"/>' % (fmt(x), fmt(y + 6 * s), fmt(80 * s), fmt(12 * s)) +
                '<path d="M%s %s h%s l%s %s h%s z" fill="%s"/>' % (fmt(x - 70 * s), fmt(y - 20 * s), fmt(140 * s), fmt(-26 * s), fmt(30 * s), fmt(-88 * s), hull) +
                '<rect x="%s" y="%s" width="%s" height="%s" fill="#6b4223"/>' % (fmt(x - 3 * s), fmt(y - 150 * s), fmt(6 * s), fmt(130 * s)) +
                '<path d="M%s %s l%s %s h%s z" fill="url(#sail)" stroke="#cfdbe8" stroke-width="3"/>' % (fmt(x + 6 * s), fmt(y - 146 * s), fmt(60 * s), fmt(116 * s), fmt(-60 * s)) +
                '<path d="M%s %s l%s %s h%s z" fill="#ff6b5a"/>' % (fmt(x - 6 * s), fmt(y - 120 * s), fmt(-44 * s), fmt(90 * s), fmt(44 * s)))
    def lighthouse(x, y, s):
        o = rock(x, y + 20 * s, 2.2 * s, "#8b8fa3", "#b5b9cc")
        o += '<circle cx="%s" cy="%s" r="%s" fill="url(#glow)"/>' % (fmt(x), fmt(y - 300 * s), fmt(120 * s))
        o += '<path d="M%s %s L%s %s L%s %s L%s %s z" fill="#ffffff"/>' % (fmt(x - 50 * s), fmt(y), fmt(x - 32 * s), fmt(y - 260 * s), fmt(x + 32 * s), fmt(y - 260 * s), fmt(x + 50 * s), fmt(y))
        for k in range(3):
            y0 = y - 40 * s - k * 80 * s
            w0, w1 = 50 - (k * 80 + 40) / 260 * 18, 50 - (k * 80 + 80) / 260 * 18
            o += '<path d="M%s %s L%s %s L%s %s L%s %s z" fill="#e8433a"/>' % (fmt(x - w0 * s), fmt(y0), fmt(x - w1 * s), fmt(y0 - 40 * s), fmt(x + w1 * s), fmt(y0 - 40 * s), fmt(x + w0 * s), fmt(y0))
        o += '<path d="M%s %s L%s %s L%s %s L%s %s z" fill="#000" opacity="0.12"/>' % (fmt(x + 8 * s), fmt(y), fmt(x + 6 * s), fmt(y - 260 * s), fmt(x + 32 * s), fmt(y - 260 * s), fmt(x + 50 * s), fmt(y))
        o += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#3b4a66"/>' % (fmt(x - 40 * s), fmt(y - 272 * s), fmt(80 * s), fmt(14 * s), fmt(6 * s))
        o += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#ffe680" stroke="#3b4a66" stroke-width="%s"/>' % (fmt(x - 24 * s), fmt(y - 320 * s), fmt(48 * s), fmt(48 * s), fmt(8 * s), fmt(6 * s))
        o += '<path d="M%s %s q%s %s %s 0 z" fill="#e8433a"/>' % (fmt(x - 32 * s), fmt(y - 320 * s), fmt(32 * s), fmt(-50 * s), fmt(64 * s))
        return o
    out.append(lighthouse(930, 1380, 1.0))
    out.append(boat(70, 1620, 0.9, "#b5542c") + boat(1020, 820, 0.8, "#3b5fa8") + boat(60, 420, 0.7, "#2f8a6a") + boat(1010, 2130, 0.8, "#c9452f"))
    for x, y, s in keep([(760, 2330, 1.2), (860, 2020, 1.0), (260, 1900, 1.0), (620, 1560, 0.8), (230, 1200, 1.1), (560, 1000, 0.7),
                    (780, 860, 1.0), (470, 520, 0.8), (250, 300, 1.0), (800, 220, 1.0)]):
        out.append(palm(x, y, s))
    # dock on the left sea
    out.append('<rect x="0" y="2262" width="230" height="40" fill="#8a5a2b"/><path d="M20 2262 v40 M60 2262 v40 M100 2262 v40 M140 2262 v40 M180 2262 v40" stroke="#6b4223" stroke-width="5"/>'
               '<rect x="40" y="2300" width="10" height="40" fill="#6b4223"/><rect x="180" y="2300" width="10" height="40" fill="#6b4223"/>')
    for x, y in keep([(430, 2290), (640, 1900), (470, 1240), (650, 700), (420, 140)]):
        out.append(star(x, y, 16, "#ff8a5c"))
    for x, y in keep([(560, 1640), (230, 1560), (640, 330), (300, 820)]):
        out.append('<path d="M%d %d a18 18 0 0 1 36 0 z" fill="#ffc3d6" stroke="#e98aa8" stroke-width="4"/>' % (x, y))
    # umbrella and towel
    out.append(shadow(640, 2200, 70, 14) + '<rect x="598" y="2170" width="80" height="40" rx="6" fill="#4fc3f7"/><path d="M598 2182 h80 M598 2196 h80" stroke="#fff" stroke-width="5"/>'
               '<rect x="636" y="2060" width="6" height="140" fill="#8a5a2b"/><path d="M560 2070 q79 -90 158 0 z" fill="#ff6b5a"/><path d="M600 2070 q39 -90 39 -90 q39 90 39 90z" fill="#fff4e0"/>')
    return defs, "".join(out)


def desert(rng):
    defs, bg = background(3, [(0, "#fbd88a"), (0.5, "#f6c26a"), (1, "#f0b55a")], BOTTOMS[4])
    defs += lin("pyrL", [(0, "#f8d58a"), (1, "#e9ad56")], 0, 0, 1, 1) + lin("pyrR", [(0, "#d08a3e"), (1, "#b06c2c")], 0, 0, 1, 1)
    defs += rad("oasis", [(0, "#7fe3f0"), (0.8, "#2fb5d0"), (1, "#1d8fb0")])
    out = [bg]
    # dune bands
    for y, c in [(2300, "#f7cf7f"), (1990, "#f2bd63"), (1650, "#f7cf7f"), (1320, "#f2bd63"), (980, "#f7cf7f"), (640, "#f2bd63"), (300, "#f7cf7f")]:
        out.append('<path d="M-20 %d C200 %d 380 %d 560 %d S900 %d 1100 %d V%d H-20 Z" fill="%s" opacity="0.7"/>' % (
            y, y - 90, y + 40, y - 30, y - 120, y - 20, y + 120, c))
        out.append('<path d="M-20 %d C200 %d 380 %d 560 %d S900 %d 1100 %d" fill="none" stroke="#fff1c9" stroke-width="6" opacity="0.6"/>' % (
            y, y - 90, y + 40, y - 30, y - 120, y - 20))
    out.append(GROUND_END)
    out.append(path_layers("#b0692c", "#e0a055", "#f7c983", dash="56 18", dash_w=60))
    out.append(node_pads("#f3cf8b", "#c58a44"))
    out.append(scatter(rng, 40, 90, lambda x, y, r: '<circle cx="%s" cy="%s" r="%s" fill="#d89a4c" opacity="0.7"/>' % (fmt(x), fmt(y), fmt(r.uniform(3, 6)))))
    def pyramid(x, y, s):
        return (shadow(x + 40 * s, y, 190 * s, 26 * s) +
                '<path d="M%s %s L%s %s L%s %s z" fill="url(#pyrL)"/>' % (fmt(x - 160 * s), fmt(y), fmt(x), fmt(y - 210 * s), fmt(x + 30 * s), fmt(y + 10 * s)) +
                '<path d="M%s %s L%s %s L%s %s z" fill="url(#pyrR)"/>' % (fmt(x + 30 * s), fmt(y + 10 * s), fmt(x), fmt(y - 210 * s), fmt(x + 150 * s), fmt(y)) +
                '<path d="M%s %s L%s %s M%s %s L%s %s" stroke="#c98a44" stroke-width="%s" opacity="0.5"/>' % (
                    fmt(x - 110 * s), fmt(y - 70 * s), fmt(x + 10 * s), fmt(y - 66 * s), fmt(x - 60 * s), fmt(y - 140 * s), fmt(x + 6 * s), fmt(y - 138 * s), fmt(4 * s)) +
                '<path d="M%s %s L%s %s L%s %s z" fill="#ffe9a8"/>' % (fmt(x - 20 * s), fmt(y - 184 * s), fmt(x), fmt(y - 210 * s), fmt(x + 14 * s), fmt(y - 190 * s)))
    def dpalm(x, y, s):
        o = shadow(x + 16 * s, y, 50 * s, 12 * s)
        o += '<path d="M%s %s q%s %s %s %s" fill="none" stroke="#9a6a34" stroke-width="%s" stroke-linecap="round"/>' % (fmt(x), fmt(y), fmt(14 * s), fmt(-70 * s), fmt(-6 * s), fmt(-150 * s), fmt(18 * s))
        tx, ty = x - 6 * s, y - 150 * s
        for a in (-170, -130, -50, -10, 160, 20):
            ex, ey = tx + math.cos(math.radians(a)) * 80 * s, ty + math.sin(math.radians(a)) * 50 * s + 30 * s
            o += '<path d="M%s %s Q%s %s %s %s" fill="none" stroke="#3f9a3c" stroke-width="%s" stroke-linecap="round"/>' % (fmt(tx), fmt(ty), fmt((tx + ex) / 2), fmt(ty - 36 * s), fmt(ex), fmt(ey), fmt(22 * s))
        return o
    def cactus(x, y, s):
        return (shadow(x, y, 34 * s, 9 * s) +
                '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#4fae4a"/>' % (fmt(x - 14 * s), fmt(y - 110 * s), fmt(28 * s), fmt(110 * s), fmt(14 * s)) +
                '<path d="M%s %s h%s v%s" fill="none" stroke="#4fae4a" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"/>' % (fmt(x - 12 * s), fmt(y - 50 * s), fmt(-26 * s), fmt(-36 * s), fmt(20 * s)) +
                '<path d="M%s %s h%s v%s" fill="none" stroke="#4fae4a" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"/>' % (fmt(x + 12 * s), fmt(y - 70 * s), fmt(26 * s), fmt(-28 * s), fmt(20 * s)) +
                '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#7fd06a"/>' % (fmt(x - 6 * s), fmt(y - 104 * s), fmt(6 * s), fmt(90 * s), fmt(3 * s)))
    out.append(pyramid(860, 1470, 1.25) + pyramid(700, 1560, 0.7))
    out.append(pyramid(200, 1130, 1.0))
    out.append(pyramid(860, 760, 0.9))
    # oasis with palms
    out.append('<ellipse cx="190" cy="1840" rx="150" ry="62" fill="#1d8fb0"/><ellipse cx="190" cy="1834" rx="140" ry="54" fill="url(#oasis)"/>')
    for x, y, s in keep([(100, 1800, 1.0), (290, 1790, 0.9), (170, 1900, 0.8), (940, 2260, 1.1), (980, 560, 1.0), (120, 300, 1.0)]):
        out.append(dpalm(x, y, s))
    for x, y, s in keep([(780, 2150, 1.0), (120, 2350, 0.9), (520, 1210, 0.8), (980, 1100, 1.0), (140, 700, 1.0), (660, 470, 0.9), (900, 120, 0.8)]):
        out.append(cactus(x, y, s))
    # windcarved arch
    out.append(shadow(200, 520, 130, 20) + '<path d="M90 520 C90 380 140 330 200 330 C260 330 310 380 310 520 L260 520 C260 430 240 390 200 390 C160 390 140 430 140 520 Z" fill="#d9893e"/>'
               '<path d="M100 510 C104 390 150 342 200 342 C220 342 240 348 254 360 C230 352 160 352 130 430 Z" fill="#f0b060"/>')
    # sun glints
    for x, y in keep([(560, 2340), (400, 1640), (620, 880), (420, 180)]):
        out.append(star(x, y, 14, "#fff6c8", 0.9))
    return defs, "".join(out)


def snow(rng):
    defs, bg = background(4, [(0, "#eaf6fd"), (0.5, "#d6ecfa"), (1, "#c7e4f7")], BOTTOMS[5])
    defs += lin("mtnL", [(0, "#9fb8ea"), (1, "#7d93d6")], 0, 0, 1, 1) + lin("mtnR", [(0, "#6c7fc4"), (1, "#5566ad")], 0, 0, 1, 1)
    defs += rad("ice", [(0, "#ffffff"), (0.6, "#c4ecff"), (1, "#8fd0f0")])
    out = [bg]
    def mountain(x, y, s):
        return ('<path d="M%s %s L%s %s L%s %s z" fill="url(#mtnL)"/>' % (fmt(x - 220 * s), fmt(y), fmt(x), fmt(y - 330 * s), fmt(x + 30 * s), fmt(y)) +
                '<path d="M%s %s L%s %s L%s %s z" fill="url(#mtnR)"/>' % (fmt(x + 30 * s), fmt(y), fmt(x), fmt(y - 330 * s), fmt(x + 220 * s), fmt(y)) +
                '<path d="M%s %s L%s %s L%s %s L%s %s L%s %s L%s %s L%s %s z" fill="#ffffff"/>' % (
                    fmt(x - 80 * s), fmt(y - 210 * s), fmt(x), fmt(y - 330 * s), fmt(x + 80 * s), fmt(y - 210 * s), fmt(x + 40 * s), fmt(y - 226 * s),
                    fmt(x + 14 * s), fmt(y - 200 * s), fmt(x - 20 * s), fmt(y - 230 * s), fmt(x - 50 * s), fmt(y - 200 * s)) +
                '<path d="M%s %s L%s %s L%s %s L%s %s z" fill="#dbe9ff"/>' % (fmt(x + 14 * s), fmt(y - 200 * s), fmt(x), fmt(y - 330 * s), fmt(x + 80 * s), fmt(y - 210 * s), fmt(x + 40 * s), fmt(y - 226 * s)))
    # distant ranges behind the path
    for y in (2150, 1800, 1450, 1100, 760, 420):
        out.append('<path d="M-20 %d C240 %d 420 %d 620 %d S950 %d 1100 %d V%d H-20 Z" fill="#f4fbff"/>' % (y, y - 60, y + 30, y - 20, y - 70, y, y + 160))
    out.append('<ellipse cx="820" cy="2230" rx="170" ry="60" fill="#8fd0f0"/><ellipse cx="820" cy="2224" rx="160" ry="52" fill="url(#ice)"/>'
               '<path d="M740 2214 l40 -10 M840 2236 l50 -8" stroke="#fff" stroke-width="6" stroke-linecap="round"/>')
    out.append(GROUND_END)
    for x, y, s in keep([(220, 1990, 0.9), (850, 1640, 0.9), (220, 1300, 0.85), (850, 900, 0.9), (200, 560, 0.8), (860, 300, 0.8)]):
        out.append(mountain(x, y, s) + '<ellipse cx="%s" cy="%s" rx="%s" ry="40" fill="#f4fbff"/>' % (fmt(x + 10), fmt(y), fmt(240 * s)))
    out.append(path_layers("#8fb6dc", "#ffffff", "#cfe3f3", dash="10 36", dash_w=18))
    out.append(node_pads("#ffffff", "#a9c8e6"))
    out.append(scatter(rng, 36, 90, lambda x, y, r: star(x, y, r.uniform(5, 9), "#ffffff", 0.9)))
    for x, y, s in keep([(60, 2340, 1.1), (250, 2300, 0.9), (980, 2060, 1.2), (620, 1640, 0.8), (120, 1620, 1.1), (980, 1380, 1.0),
                    (480, 1220, 0.8), (70, 920, 1.2), (290, 880, 0.9), (1000, 760, 1.1), (600, 540, 0.8), (100, 300, 1.1), (760, 140, 1.0), (1010, 120, 0.9)]):
        out.append(pine(x, y, s * 1.1, "#2f7a5a", "#46a07a", snow="#ffffff"))
    def snowman(x, y, s):
        return (shadow(x, y, 44 * s, 12 * s) +
                '<circle cx="%s" cy="%s" r="%s" fill="#fff" stroke="#c4dcf0" stroke-width="4"/>' % (fmt(x), fmt(y - 36 * s), fmt(38 * s)) +
                '<circle cx="%s" cy="%s" r="%s" fill="#fff" stroke="#c4dcf0" stroke-width="4"/>' % (fmt(x), fmt(y - 96 * s), fmt(27 * s)) +
                '<path d="M%s %s l%s %s l%s %s z" fill="#ff8a3c"/>' % (fmt(x + 2 * s), fmt(y - 98 * s), fmt(26 * s), fmt(6 * s), fmt(-26 * s), fmt(6 * s)) +
                '<circle cx="%s" cy="%s" r="%s" fill="#2b3550"/><circle cx="%s" cy="%s" r="%s" fill="#2b3550"/>' % (fmt(x - 9 * s), fmt(y - 106 * s), fmt(4 * s), fmt(9 * s), fmt(y - 106 * s), fmt(4 * s)) +
                '<path d="M%s %s h%s" stroke="#e8433a" stroke-width="%s" stroke-linecap="round"/>' % (fmt(x - 24 * s), fmt(y - 74 * s), fmt(48 * s), fmt(12 * s)) +
                '<rect x="%s" y="%s" width="%s" height="%s" fill="#2b3550"/><rect x="%s" y="%s" width="%s" height="%s" fill="#2b3550"/>' % (
                    fmt(x - 18 * s), fmt(y - 150 * s), fmt(36 * s), fmt(30 * s), fmt(x - 28 * s), fmt(y - 124 * s), fmt(56 * s), fmt(6 * s)))
    out.append(snowman(130, 1960, 1.1) + snowman(940, 1260, 1.0) + snowman(730, 210, 0.9))
    # igloo
    out.append(shadow(190, 1110, 110, 20) + '<path d="M90 1110 a100 90 0 0 1 200 0 z" fill="#ffffff" stroke="#b5d3ec" stroke-width="6"/>'
               '<path d="M100 1076 h180 M120 1040 h140 M190 1020 v20 M150 1040 v36 M230 1040 v36" stroke="#b5d3ec" stroke-width="5"/>'
               '<path d="M160 1110 a30 34 0 0 1 60 0 z" fill="#5c77b8"/>')
    # crystals
    for x, y, s in keep([(850, 600, 1.0), (520, 1520, 0.8), (180, 470, 0.8)]):
        out.append(shadow(x, y, 40 * s, 10 * s) + '<path d="M%s %s l%s %s l%s %s l%s %s z" fill="#8fe0ff" stroke="#5ab4e8" stroke-width="4" stroke-linejoin="round"/>' % (
            fmt(x - 20 * s), fmt(y), fmt(20 * s), fmt(-90 * s), fmt(20 * s), fmt(90 * s), fmt(-40 * s), 0) +
            '<path d="M%s %s l%s %s l%s %s z" fill="#c8f2ff" stroke="#5ab4e8" stroke-width="4" stroke-linejoin="round"/>' % (
            fmt(x + 6 * s), fmt(y), fmt(24 * s), fmt(-60 * s), fmt(10 * s), fmt(60 * s)))
    return defs, "".join(out)


def city(rng):
    defs, bg = background(5, [(0, "#f0c98e"), (0.5, "#e8b97c"), (1, "#e2ae70")], BOTTOMS[6])
    defs += lin("copper", [(0, "#f3a65a"), (1, "#b8642c")], 0, 0, 1, 0)
    defs += lin("wall", [(0, "#fbe7c4"), (1, "#eccb98")], 0, 0, 1, 0)
    out = [bg]
    # paving pattern
    out.append(scatter(rng, 90, 80, lambda x, y, r: '<rect x="%s" y="%s" width="%s" height="%s" rx="6" fill="#d49c5e" opacity="0.45"/>' % (
        fmt(x), fmt(y), fmt(r.uniform(30, 50)), fmt(r.uniform(18, 26)))))
    # canal across the lower part
    out.append('<path d="M-20 1960 C300 1920 700 2010 1100 1950" fill="none" stroke="#4d7f9a" stroke-width="90"/>'
               '<path d="M-20 1960 C300 1920 700 2010 1100 1950" fill="none" stroke="#5fb8c9" stroke-width="70"/>'
               '<path d="M80 1950 h40 M380 1956 h50 M760 1962 h44" stroke="#c9f3ff" stroke-width="6" stroke-linecap="round"/>')
    out.append(GROUND_END)
    out.append(path_layers("#8a6a48", "#efdcb4", "#c9ad82", dash="30 16", dash_w=64))
    out.append('<rect x="436" y="1918" width="158" height="86" rx="12" fill="url(#copper)" stroke="#7a4220" stroke-width="6"/>'
               '<path d="M450 1930 h130 M450 1992 h130" stroke="#7a4220" stroke-width="6"/>'
               '<rect x="440" y="1914" width="150" height="10" rx="5" fill="#5a3a22"/><rect x="440" y="1998" width="150" height="10" rx="5" fill="#5a3a22"/>')
    out.append(node_pads("#f6e6c4", "#b99466"))
    def gear(x, y, r, c, hole="#e2ae70", teeth=10):
        pts = []
        for k in range(teeth * 4):
            a = k * math.pi * 2 / (teeth * 4)
            rr = r if (k % 4) in (1, 2) else r * 0.8
            pts.append("%s,%s" % (fmt(x + rr * math.cos(a)), fmt(y + rr * math.sin(a))))
        return ('<polygon points="%s" fill="%s" stroke="#7a4220" stroke-width="%s" stroke-linejoin="round"/>' % (" ".join(pts), c, fmt(r * 0.06)) +
                '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="#7a4220" stroke-width="%s"/>' % (fmt(x), fmt(y), fmt(r * 0.3), hole, fmt(r * 0.06)))
    def house(x, y, w, h, roof, s=1.0):
        w, h = w * s, h * s
        o = shadow(x, y, w * 0.7, 16 * s)
        o += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="url(#wall)" stroke="#9c6b3a" stroke-width="5"/>' % (fmt(x - w / 2), fmt(y - h), fmt(w), fmt(h), fmt(8 * s))
        o += '<path d="M%s %s L%s %s L%s %s z" fill="%s" stroke="#7a3a22" stroke-width="5" stroke-linejoin="round"/>' % (
            fmt(x - w / 2 - 14 * s), fmt(y - h + 4), fmt(x), fmt(y - h - 70 * s), fmt(x + w / 2 + 14 * s), fmt(y - h + 4), roof)
        for k in range(2):
            o += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#ffe27a" stroke="#9c6b3a" stroke-width="4"/>' % (
                fmt(x - w / 2 + w * (0.18 + k * 0.46)), fmt(y - h * 0.75), fmt(w * 0.18), fmt(h * 0.25), fmt(4 * s))
        o += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#8a4f2a"/>' % (fmt(x - 12 * s), fmt(y - 44 * s), fmt(24 * s), fmt(44 * s), fmt(10 * s))
        return o
    def clocktower(x, y, s):
        o = shadow(x, y, 90 * s, 20 * s)
        o += '<rect x="%s" y="%s" width="%s" height="%s" fill="url(#wall)" stroke="#9c6b3a" stroke-width="6"/>' % (fmt(x - 55 * s), fmt(y - 340 * s), fmt(110 * s), fmt(340 * s))
        o += '<rect x="%s" y="%s" width="%s" height="%s" fill="#000" opacity="0.08"/>' % (fmt(x + 10 * s), fmt(y - 340 * s), fmt(45 * s), fmt(340 * s))
        o += '<path d="M%s %s L%s %s L%s %s z" fill="#3f8f8a" stroke="#2a5e5a" stroke-width="6" stroke-linejoin="round"/>' % (fmt(x - 70 * s), fmt(y - 336 * s), fmt(x), fmt(y - 460 * s), fmt(x + 70 * s), fmt(y - 336 * s))
        o += '<circle cx="%s" cy="%s" r="%s" fill="#fff8e6" stroke="url(#copper)" stroke-width="%s"/>' % (fmt(x), fmt(y - 260 * s), fmt(42 * s), fmt(12 * s))
        o += '<path d="M%s %s v%s M%s %s l%s %s" stroke="#3b2a1a" stroke-width="%s" stroke-linecap="round"/>' % (fmt(x), fmt(y - 260 * s), fmt(-30 * s), fmt(x), fmt(y - 260 * s), fmt(20 * s), fmt(10 * s), fmt(6 * s))
        o += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#8a4f2a"/>' % (fmt(x - 20 * s), fmt(y - 70 * s), fmt(40 * s), fmt(70 * s), fmt(18 * s))
        o += '<circle cx="%s" cy="%s" r="%s" fill="#ffd75e"/>' % (fmt(x), fmt(y - 470 * s), fmt(10 * s))
        return o
    def lamp(x, y):
        return ('<circle cx="%s" cy="%s" r="50" fill="url(#glow)"/>' % (x, y - 104) + shadow(x, y, 18, 5) +
                '<rect x="%s" y="%s" width="8" height="100" rx="3" fill="#3b4a56"/><rect x="%s" y="%s" width="24" height="26" rx="6" fill="#ffe27a" stroke="#3b4a56" stroke-width="5"/>' % (
                    x - 4, y - 100, x - 12, y - 124))
    out.append(gear(150, 2200, 90, "url(#copper)") + gear(250, 2120, 50, "#d9a25c"))
    out.append(clocktower(880, 1520, 1.1))
    out.append(clocktower(190, 830, 0.9))
    out.append(gear(900, 880, 80, "url(#copper)") + gear(980, 800, 44, "#d9a25c"))
    out.append(gear(160, 1230, 70, "#d9a25c"))
    for x, y, w, h, r, s in keep([(860, 2320, 150, 120, "#e8574a", 1.0), (950, 2130, 120, 110, "#3f8f8a", 0.9), (150, 2380, 140, 110, "#3f8f8a", 1.0),
                             (150, 1800, 140, 120, "#e8574a", 1.0), (260, 1640, 110, 100, "#5b6fc4", 0.9), (960, 1230, 120, 110, "#e8574a", 0.9),
                             (120, 1090, 120, 110, "#5b6fc4", 1.0), (940, 620, 140, 120, "#3f8f8a", 1.0), (790, 440, 110, 100, "#e8574a", 0.8),
                             (130, 360, 130, 120, "#e8574a", 1.0), (300, 200, 100, 90, "#3f8f8a", 0.8), (900, 180, 130, 110, "#5b6fc4", 0.9)]):
        out.append(house(x, y, w, h, r, s))
    for x, y in keep([(430, 2200), (650, 1660), (520, 1540), (580, 1160), (480, 830), (680, 520), (420, 420)]):
        out.append(lamp(x, y))
    # pipes along the edges
    out.append('<path d="M30 1500 V1300 H120 M1050 2000 V1800 H980" fill="none" stroke="url(#copper)" stroke-width="22" stroke-linecap="round" stroke-linejoin="round"/>')
    return defs, "".join(out)


def sky(rng):
    defs, bg = background(6, [(0, "#ffd1e6"), (0.45, "#c9b6f5"), (1, "#a3a3f2")], "#ffc4de")
    defs += lin("rock6", [(0, "#b59cd9"), (1, "#7d63b8")], 0, 0, 0, 1)
    defs += lin("rainbow", [(0, "#ff6b6b"), (0.2, "#ffa94d"), (0.4, "#ffe066"), (0.6, "#69db7c"), (0.8, "#4dabf7"), (1, "#9775fa")], 0, 0, 0, 1)
    out = [bg]
    out.append(scatter(rng, 60, 40, lambda x, y, r: star(x, y, r.uniform(5, 12), "#fffbe0", r.uniform(0.6, 1.0))))
    out.append(GROUND_END)
    # rainbows behind
    for cx, cy, r in [(290, 2000, 260), (840, 1250, 220), (270, 560, 240)]:
        for k, c in enumerate(["#ff6b6b", "#ffa94d", "#ffe066", "#69db7c", "#4dabf7", "#9775fa"]):
            out.append('<path d="M%d %d a%d %d 0 0 1 %d 0" fill="none" stroke="%s" stroke-width="18" opacity="0.85"/>' % (
                cx - r + k * 18, cy, r - k * 18, r - k * 18, 2 * (r - k * 18), c))
        out.append(puff_cloud(cx - r + 40, cy, 0.8) + puff_cloud(cx + r - 40, cy, 0.8))
    def island(x, y, s, top="#7ed957"):
        return ('<path d="M%s %s Q%s %s %s %s Q%s %s %s %s z" fill="url(#rock6)"/>' % (
                    fmt(x - 150 * s), fmt(y), fmt(x - 60 * s), fmt(y + 60 * s), fmt(x), fmt(y + 200 * s), fmt(x + 60 * s), fmt(y + 60 * s), fmt(x + 150 * s), fmt(y)) +
                '<path d="M%s %s Q%s %s %s %s" fill="none" stroke="#5d4596" stroke-width="%s" opacity="0.4"/>' % (
                    fmt(x + 20 * s), fmt(y + 30 * s), fmt(x + 30 * s), fmt(y + 100 * s), fmt(x + 4 * s), fmt(y + 170 * s), fmt(6 * s)) +
                '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (fmt(x), fmt(y), fmt(156 * s), fmt(34 * s), top) +
                '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#b2f28a" opacity="0.7"/>' % (fmt(x - 30 * s), fmt(y - 8 * s), fmt(80 * s), fmt(14 * s)))
    # the path runs over floating ground: an island under every node and cloud puffs between
    for i, (x, y) in enumerate(NODES):
        out.append(island(x, y + 30, 1.25 if i < 5 else 1.4))
    out.append(path_layers("#b99cf0", "#fff8e6", "#ffd6f0", dash="18 30", dash_w=26))
    out.append(node_pads("#fff3fb", "#c9a8f0"))
    for x, y, s in keep([(880, 2230, 0.9), (180, 1640, 0.8), (880, 1600, 0.7), (860, 840, 0.9), (160, 1100, 0.7), (860, 200, 0.8)]):
        out.append(island(x, y, s, "#9be06a"))
        out.append(round_tree(x - 30 * s, y - 6, 0.6 * s, "#3fa86a", "#5cc47a", "#a0eb9a"))
    # temple on an island
    out.append('<g><rect x="830" y="1510" width="120" height="12" rx="4" fill="#fff3d6"/><rect x="836" y="1440" width="14" height="72" fill="#fff3d6"/>'
               '<rect x="882" y="1440" width="14" height="72" fill="#fff3d6"/><rect x="928" y="1440" width="14" height="72" fill="#fff3d6"/>'
               '<path d="M820 1444 L890 1400 L960 1444 z" fill="#ffd75e" stroke="#e0a93a" stroke-width="5" stroke-linejoin="round"/></g>')
    for x, y, s in keep([(150, 2350, 1.2), (980, 1950, 1.0), (90, 1400, 0.9), (1000, 1050, 0.8), (60, 800, 1.0), (980, 450, 1.0), (200, 100, 0.9)]):
        out.append(puff_cloud(x, y, s, op=0.95))
    for x, y, r in keep([(560, 2220, 26), (480, 1620, 22), (600, 1260, 24), (520, 880, 20), (700, 480, 24), (380, 260, 20), (760, 120, 26)]):
        out.append('<circle cx="%d" cy="%d" r="%d" fill="url(#glow)"/>' % (x, y, r * 3) + star(x, y, r, "#ffe066"))
    # crescent moon
    out.append('<circle cx="930" cy="2420" r="0" fill="none"/><path d="M160 170 a70 70 0 1 0 70 90 a56 56 0 1 1 -70 -90 z" fill="#fff3b0"/>')
    return defs, "".join(out)


WORLDS = [forest, coast, desert, snow, city, sky]
# The colour every section starts with at its bottom, for the edge strips.
FIRST = {1: "#3f9639", 2: "#f3d08e", 3: "#f0b55a", 4: "#c7e4f7", 5: "#e2ae70", 6: "#a3a3f2"}


# --- node pieces ----------------------------------------------------------------------------------

def node_pieces():
    # round stone base: 240 x 150
    defs = (lin("stoneTop", [(0, "#f2f0ea"), (1, "#c9c3b6")]) + lin("stoneSide", [(0, "#a59d8e"), (1, "#7c7466")]) + COMMON_DEFS)
    body = (shadow(120, 118, 118, 30) +
            '<ellipse cx="120" cy="92" rx="112" ry="46" fill="url(#stoneSide)"/>'
            '<rect x="8" y="62" width="224" height="30" fill="url(#stoneSide)"/>'
            '<ellipse cx="120" cy="62" rx="112" ry="46" fill="url(#stoneTop)" stroke="#8d8576" stroke-width="4"/>'
            '<ellipse cx="120" cy="62" rx="80" ry="30" fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="6"/>'
            '<path d="M40 84 q10 6 22 6 M170 92 q14 -2 24 -8 M100 100 h30" stroke="#6c6456" stroke-width="4" stroke-linecap="round" fill="none"/>'
            '<ellipse cx="88" cy="48" rx="36" ry="10" fill="#fff" opacity="0.5"/>')
    write("node_base", 240, 150, body, defs=defs)

    # door, closed and open: 150 x 190 (an arched wooden door in a stone frame)
    defs = (lin("wood", [(0, "#c97a3a"), (1, "#8e4e22")], 0, 0, 1, 0) + lin("frame", [(0, "#e7e1d4"), (1, "#b7ae9c")], 0, 0, 1, 0) +
            rad("inside", [(0, "#fff6c0"), (0.45, "#ffd45e"), (1, "#f59a2a")], 0.5, 0.7, 0.7))
    frame = ('<path d="M10 188 V78 A65 65 0 0 1 140 78 V188 Z" fill="url(#frame)" stroke="#7c7466" stroke-width="5"/>'
             '<path d="M20 60 l12 8 M128 60 l-12 8 M75 14 v14" stroke="#8d8576" stroke-width="5" stroke-linecap="round"/>')
    closed = (frame + '<path d="M28 188 V82 A47 47 0 0 1 122 82 V188 Z" fill="url(#wood)" stroke="#5e3115" stroke-width="5"/>'
              '<path d="M59 40 V188 M91 40 V188" stroke="#6b3a18" stroke-width="5"/>'
              '<path d="M30 100 H120 M30 156 H120" stroke="#5e3115" stroke-width="9"/>'
              '<circle cx="106" cy="128" r="7" fill="#ffd34d" stroke="#8a5a10" stroke-width="3"/>'
              '<path d="M40 70 q20 -30 40 -32" stroke="#fff" stroke-opacity="0.35" stroke-width="6" fill="none" stroke-linecap="round"/>')
    write("node_door_closed", 150, 190, closed, defs=defs)
    opened = (frame + '<path d="M28 188 V82 A47 47 0 0 1 122 82 V188 Z" fill="url(#inside)" stroke="#5e3115" stroke-width="5"/>'
              '<path d="M28 188 V82 A47 47 0 0 1 44 46 L44 176 Z" fill="url(#wood)" stroke="#5e3115" stroke-width="4"/>'
              '<path d="M75 150 l-18 38 h36 z" fill="#fff3b0" opacity="0.8"/>'
              '<circle cx="75" cy="110" r="10" fill="#fff" opacity="0.8"/><circle cx="98" cy="90" r="5" fill="#fff" opacity="0.7"/>')
    write("node_door_open", 150, 190, opened, defs=defs)

    # padlock: 120 x 140
    defs = lin("gold", [(0, "#ffe27a"), (0.5, "#ffc23a"), (1, "#e08a16")], 0, 0, 1, 1)
    body = (shadow(60, 132, 50, 8) +
            '<path d="M30 66 V44 A30 30 0 0 1 90 44 V66" fill="none" stroke="#8d96a8" stroke-width="16" stroke-linecap="round"/>'
            '<path d="M30 66 V44 A30 30 0 0 1 90 44 V66" fill="none" stroke="#d7dde8" stroke-width="7" stroke-linecap="round"/>'
            '<rect x="10" y="60" width="100" height="72" rx="20" fill="url(#gold)" stroke="#a05a10" stroke-width="5"/>'
            '<rect x="20" y="68" width="80" height="14" rx="7" fill="#fff" opacity="0.45"/>'
            '<circle cx="60" cy="94" r="11" fill="#7a3f0c"/><path d="M55 98 h10 l-2 18 h-6 z" fill="#7a3f0c"/>')
    write("node_padlock", 120, 140, body, defs=defs)

    # light beam: 200 x 520, a soft column of light rising from the base
    defs = (lin("beamV", [(0, "#fff6c8", 0), (0.35, "#fff3b0", 0.5), (1, "#ffe27a", 0.9)]) +
            lin("beamH", [(0, "#fff", 0), (0.5, "#fff", 1), (1, "#fff", 0)], 0, 0, 1, 0))
    body = ('<mask id="m"><rect width="200" height="520" fill="url(#beamH)"/></mask>'
            '<g mask="url(#m)"><path d="M30 0 H170 L150 520 H50 Z" fill="url(#beamV)"/>'
            '<path d="M80 0 H120 L112 520 H88 Z" fill="url(#beamV)"/></g>')
    write("node_beam", 200, 520, body, defs=defs)

    # glow behind the chest: 300 x 300
    write("node_glow", 300, 300, '<circle cx="150" cy="150" r="150" fill="url(#glow)"/>', defs=COMMON_DEFS)

    # sparkle for the node's particles: 48 x 48
    write("node_sparkle", 48, 48, '<circle cx="24" cy="24" r="18" fill="url(#glow)"/>'
          '<path d="M24 2 Q27 21 46 24 Q27 27 24 46 Q21 27 2 24 Q21 21 24 2 z" fill="#fffbe6"/>', defs=COMMON_DEFS)

    # check badge: 96 x 96
    defs = lin("greenB", [(0, "#8ff06a"), (1, "#2fa83a")])
    body = ('<circle cx="48" cy="52" r="42" fill="#1d6e27" opacity="0.35"/>'
            '<circle cx="48" cy="46" r="42" fill="url(#greenB)" stroke="#ffffff" stroke-width="7"/>'
            '<path d="M28 48 l14 14 l28 -30" fill="none" stroke="#ffffff" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>'
            '<ellipse cx="36" cy="26" rx="14" ry="6" fill="#fff" opacity="0.45"/>')
    write("node_check", 96, 96, body, defs=defs)


# one chest per world: 240 x 210, each with the world's colours and ornament
CHESTS = [
    # body top, body bottom, trim, ornament
    ("#c98a4c", "#8a5226", "#ffcf4a", "leaf"),
    ("#4fb0d9", "#2a75a8", "#ffd36b", "shell"),
    ("#e6b35a", "#b57a2a", "#3fb8c9", "scarab"),
    ("#bfe6fb", "#7fb4e0", "#ffffff", "flake"),
    ("#d97f3f", "#8e4a22", "#e8d9a8", "gear"),
    ("#9b7cf0", "#5d45b8", "#ffe066", "star"),
]


def chests():
    for i, (top, bottom, trim, orn) in enumerate(CHESTS):
        defs = (lin("cb", [(0, top), (1, bottom)]) + lin("trim", [(0, "#ffffff"), (0.25, trim), (1, trim)], 0, 0, 1, 1) +
                rad("shadow", [(0, "#000", 0.35), (1, "#000", 0)]))
        o = shadow(120, 196, 116, 16)
        o += '<rect x="16" y="96" width="208" height="100" rx="14" fill="url(#cb)" stroke="#3a2210" stroke-width="5"/>'
        o += '<path d="M16 96 V70 Q16 18 120 18 Q224 18 224 70 V96 Z" fill="url(#cb)" stroke="#3a2210" stroke-width="5"/>'
        o += '<path d="M30 70 Q34 34 120 32 Q206 34 210 70" fill="none" stroke="#fff" stroke-opacity="0.35" stroke-width="8" stroke-linecap="round"/>'
        for x in (40, 180):
            o += '<rect x="%d" y="20" width="22" height="176" rx="6" fill="url(#trim)" stroke="#3a2210" stroke-width="4"/>' % x
        o += '<rect x="12" y="88" width="216" height="20" rx="8" fill="url(#trim)" stroke="#3a2210" stroke-width="4"/>'
        o += '<rect x="96" y="84" width="48" height="58" rx="12" fill="url(#trim)" stroke="#3a2210" stroke-width="4"/>'
        o += '<circle cx="120" cy="108" r="8" fill="#3a2210"/><rect x="116" y="110" width="8" height="18" rx="3" fill="#3a2210"/>'
        cx, cy = 120, 160
        if orn == "leaf":
            o += '<path d="M100 168 Q120 130 140 150 Q124 176 100 168 z" fill="#6fcf4f" stroke="#2f7a34" stroke-width="4"/>'
        elif orn == "shell":
            o += '<path d="M98 172 Q120 130 142 172 z" fill="#ffc3d6" stroke="#c9577a" stroke-width="4"/><path d="M120 140 v32 M110 146 l-6 24 M130 146 l6 24" stroke="#c9577a" stroke-width="3"/>'
        elif orn == "scarab":
            o += '<ellipse cx="120" cy="160" rx="16" ry="20" fill="#3fb8c9" stroke="#1d6e7a" stroke-width="4"/><path d="M104 150 q-14 -4 -18 -14 M136 150 q14 -4 18 -14 M120 140 v40" stroke="#1d6e7a" stroke-width="4" fill="none"/>'
        elif orn == "flake":
            for a in range(0, 180, 60):
                dx, dy = 20 * math.cos(math.radians(a)), 20 * math.sin(math.radians(a))
                o += '<path d="M%s %s L%s %s" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>' % (fmt(cx - dx), fmt(cy - dy), fmt(cx + dx), fmt(cy + dy))
        elif orn == "gear":
            pts = []
            for k in range(32):
                a = k * math.pi / 16
                rr = 22 if k % 4 in (1, 2) else 16
                pts.append("%s,%s" % (fmt(cx + rr * math.cos(a)), fmt(cy + rr * math.sin(a))))
            o += '<polygon points="%s" fill="#e8d9a8" stroke="#5a3a22" stroke-width="3"/><circle cx="120" cy="160" r="6" fill="#5a3a22"/>' % " ".join(pts)
        elif orn == "star":
            o += star(cx, cy, 22, "#ffe066")
        o += star(52, 30, 10, "#ffffff", 0.9) + star(200, 56, 7, "#ffffff", 0.8)
        write("chest_%d" % (i + 1), 240, 210, o, defs=defs)


def clouds():
    # a tall bank of puffs, covering half the width of a section and more; drawn at 0.4 of its size
    rng = random.Random(7)
    for side in ("left", "right"):
        defs = (rad("puff", [(0, "#ffffff"), (0.7, "#f7fbff"), (1, "#dbe6f5")], 0.45, 0.4, 0.6) +
                rad("puffEdge", [(0, "#ffffff"), (0.8, "#f2f7ff"), (1, "#ffffff", 0)]))
        o = '<rect x="%d" y="220" width="640" height="2360" fill="#f2f7ff"/>' % (0 if side == "left" else 160)
        cols = [(60, 140), (200, 150), (360, 160), (520, 150), (690, 130)]
        if side == "right":
            cols = [(800 - x, r) for x, r in cols]
        for x, r in cols:
            y = 40
            while y < 2760:
                rr = r * rng.uniform(0.8, 1.15)
                o += '<circle cx="%s" cy="%s" r="%s" fill="url(#puff)"/>' % (fmt(x + rng.uniform(-30, 30)), fmt(y), fmt(rr))
                y += rr * 1.1
        # the open edge: rounder, softer puffs
        ex = 770 if side == "left" else 30
        y = 60
        while y < 2740:
            rr = rng.uniform(70, 110)
            o += '<circle cx="%s" cy="%s" r="%s" fill="url(#puffEdge)"/>' % (fmt(ex + rng.uniform(-20, 20)), fmt(y), fmt(rr))
            y += rr * 1.2
        write("cloud_" + side, 800, 2800, o, out_w=320, out_h=1120, defs=defs)


def ftux_and_icons():
    # the pointing hand: 180 x 220, finger pointing up
    defs = lin("skin", [(0, "#ffe0c2"), (1, "#f5b98a")], 0, 0, 1, 1)
    o = ('<path d="M72 20 Q72 4 88 4 Q104 4 104 20 V92 Q116 84 128 92 Q140 86 150 98 Q166 96 168 114 V160 Q168 210 118 214 H96 Q58 214 42 176 L18 128 Q12 112 26 106 Q40 102 50 116 L72 146 Z"'
         ' fill="url(#skin)" stroke="#8a4f2a" stroke-width="7" stroke-linejoin="round"/>'
         '<path d="M104 92 V132 M128 92 V134 M150 98 V136" stroke="#c98a5c" stroke-width="5" stroke-linecap="round"/>'
         '<path d="M80 16 Q88 10 96 16" stroke="#fff" stroke-width="5" fill="none" stroke-linecap="round" opacity="0.7"/>')
    write("ftux_hand", 180, 220, o, defs=defs)

    # the spotlight ring over the first node: a round hole in the veil's colour
    defs = rad("spot", [(0, "#000", 0), (0.78, "#000", 0), (0.9, "#000", 0.5), (1, "#000", 0.65)])
    write("ftux_spot", 320, 320, '<rect width="320" height="320" fill="url(#spot)"/>'
          '<circle cx="160" cy="160" r="132" fill="none" stroke="#ffe066" stroke-width="8" stroke-dasharray="24 16" stroke-linecap="round"/>', defs=defs)

    # speech bubble: 640 x 220, sliced in the template
    o = ('<path d="M30 14 H610 Q626 14 626 30 V166 Q626 182 610 182 H360 L320 214 L300 182 H30 Q14 182 14 166 V30 Q14 14 30 14 Z" fill="#5a2d0c" opacity="0.25" transform="translate(0 6)"/>'
         '<path d="M30 10 H610 Q626 10 626 26 V162 Q626 178 610 178 H360 L320 210 L300 178 H30 Q14 178 14 162 V26 Q14 10 30 10 Z" fill="#fffaf0" stroke="#f0a030" stroke-width="6"/>')
    write("ftux_bubble", 640, 220, o)

    base = rad("disc", [(0, "#ffffff"), (1, "#ffe9b8")], 0.4, 0.35, 0.7)
    # locked: a padlock on a disc
    defs = base + lin("gold", [(0, "#ffe27a"), (0.5, "#ffc23a"), (1, "#e08a16")], 0, 0, 1, 1)
    o = ('<circle cx="128" cy="128" r="120" fill="url(#disc)" stroke="#f0a030" stroke-width="8"/>'
         '<path d="M92 124 V94 A36 36 0 0 1 164 94 V124" fill="none" stroke="#8d96a8" stroke-width="20" stroke-linecap="round"/>'
         '<rect x="70" y="116" width="116" height="88" rx="22" fill="url(#gold)" stroke="#a05a10" stroke-width="6"/>'
         '<circle cx="128" cy="152" r="13" fill="#7a3f0c"/><path d="M122 158 h12 l-2 22 h-8 z" fill="#7a3f0c"/>')
    write("icon_locked", 256, 256, o, defs=defs)
    # treasure: a closed chest with sparkles
    defs = base + lin("cb", [(0, "#c98a4c"), (1, "#8a5226")]) + lin("trim", [(0, "#fff"), (0.3, "#ffcf4a"), (1, "#e0a020")], 0, 0, 1, 1)
    o = ('<circle cx="128" cy="128" r="120" fill="url(#disc)" stroke="#f0a030" stroke-width="8"/>'
         '<rect x="50" y="124" width="156" height="76" rx="12" fill="url(#cb)" stroke="#3a2210" stroke-width="5"/>'
         '<path d="M50 124 V108 Q50 66 128 66 Q206 66 206 108 V124 Z" fill="url(#cb)" stroke="#3a2210" stroke-width="5"/>'
         '<rect x="46" y="118" width="164" height="16" rx="6" fill="url(#trim)" stroke="#3a2210" stroke-width="4"/>'
         '<rect x="110" y="112" width="36" height="44" rx="9" fill="url(#trim)" stroke="#3a2210" stroke-width="4"/>' +
         star(60, 62, 14, "#ffe066") + star(200, 70, 10, "#ffe066"))
    write("icon_treasure", 256, 256, o, defs=defs)
    # all complete: a trophy with a star
    defs = base + lin("gold", [(0, "#fff1a8"), (0.5, "#ffc23a"), (1, "#e08a16")], 0, 0, 1, 1)
    o = ('<circle cx="128" cy="128" r="120" fill="url(#disc)" stroke="#f0a030" stroke-width="8"/>'
         '<path d="M78 66 H178 V104 Q178 156 128 160 Q78 156 78 104 Z" fill="url(#gold)" stroke="#a05a10" stroke-width="6"/>'
         '<path d="M78 80 Q44 80 50 108 Q56 128 84 130 M178 80 Q212 80 206 108 Q200 128 172 130" fill="none" stroke="#a05a10" stroke-width="8"/>'
         '<rect x="116" y="158" width="24" height="24" fill="#e08a16" stroke="#a05a10" stroke-width="5"/>'
         '<rect x="88" y="180" width="80" height="22" rx="6" fill="#8a4f2a" stroke="#5a2d0c" stroke-width="5"/>' +
         star(128, 108, 24, "#ffffff"))
    write("icon_complete", 256, 256, o, defs=defs)


def how_it_works():
    # the card's picture: a little map with a path, a token, a door and a chest: 820 x 300
    defs = (lin("hsky", [(0, "#bfe9ff"), (1, "#e9f8ff")]) + lin("hground", [(0, "#8fd85e"), (1, "#5cb545")]) +
            lin("coin", [(0, "#fff1a8"), (0.5, "#ffc23a"), (1, "#e08a16")], 0, 0, 1, 1) + COMMON_DEFS +
            lin("cb", [(0, "#c98a4c"), (1, "#8a5226")]) + lin("trim", [(0, "#fff"), (0.3, "#ffcf4a"), (1, "#e0a020")], 0, 0, 1, 1))
    o = ('<rect x="0" y="0" width="820" height="300" rx="36" fill="url(#hsky)"/>'
         '<path d="M0 190 Q200 150 410 180 T820 170 V264 Q820 300 784 300 H36 Q0 300 0 264 Z" fill="url(#hground)"/>'
         '<path d="M60 270 C200 200 300 280 420 220 S640 170 760 200" fill="none" stroke="#8a5a2b" stroke-width="40" stroke-linecap="round"/>'
         '<path d="M60 270 C200 200 300 280 420 220 S640 170 760 200" fill="none" stroke="#e2b177" stroke-width="28" stroke-linecap="round"/>'
         + puff_cloud(140, 70, 0.6) + puff_cloud(640, 60, 0.5) +
         round_tree(40, 200, 0.55, "#2f8a3a", "#47a844", "#7fd15a") + round_tree(790, 190, 0.5, "#2f8a3a", "#47a844", "#7fd15a") +
         # a token
         '<circle cx="170" cy="200" r="48" fill="url(#coin)" stroke="#a05a10" stroke-width="6"/>'
         '<circle cx="170" cy="200" r="32" fill="none" stroke="#fff3b0" stroke-width="5"/>' + star(170, 200, 18, "#fff3b0") +
         # a ticket
         '<g transform="rotate(-12 420 170)"><rect x="350" y="130" width="140" height="80" rx="12" fill="#ff6b8a" stroke="#a02a4a" stroke-width="5"/>'
         '<path d="M390 130 v80" stroke="#fff" stroke-width="4" stroke-dasharray="8 8"/>' + star(445, 170, 20, "#ffffff") + '</g>'
         # a chest
         '<g transform="translate(600 110) scale(0.6)">' + shadow(120, 196, 116, 16) +
         '<rect x="16" y="96" width="208" height="100" rx="14" fill="url(#cb)" stroke="#3a2210" stroke-width="6"/>'
         '<path d="M16 96 V70 Q16 18 120 18 Q224 18 224 70 V96 Z" fill="url(#cb)" stroke="#3a2210" stroke-width="6"/>'
         '<rect x="12" y="88" width="216" height="20" rx="8" fill="url(#trim)" stroke="#3a2210" stroke-width="4"/>'
         '<rect x="96" y="84" width="48" height="58" rx="12" fill="url(#trim)" stroke="#3a2210" stroke-width="4"/></g>' +
         star(760, 90, 14, "#ffe066") + star(560, 80, 10, "#ffe066"))
    write("howitworks_card", 820, 300, o, defs=defs)
    # the numbered step badges: 96 x 96
    for n, c in [(1, "#ff9a3c"), (2, "#3fa9f5"), (3, "#4fc35a")]:
        write("howitworks_step%d" % n, 96, 96, '<circle cx="48" cy="52" r="42" fill="#000" opacity="0.2"/>'
              '<circle cx="48" cy="46" r="42" fill="%s" stroke="#fff" stroke-width="7"/>' % c)


def sections():
    for i, fn in enumerate(WORLDS):
        n = i + 1
        rng = random.Random(100 + n)
        defs, body = fn(rng)
        defs = COMMON_DEFS + defs
        ground, detail = body.split(GROUND_END, 1)
        # bands of one colour where sections meet: this section's first colour at the bottom, the
        # next one's at the top, so that neighbours join without a seam
        bands = ""
        defs += lin("bandB%d" % n, [(0, FIRST[n], 0), (1, FIRST[n])])
        bands += '<rect y="%d" width="%d" height="160" fill="url(#bandB%d)"/>' % (H - 160, W, n)
        if n < 6:
            defs += lin("bandT%d" % n, [(0, FIRST[n + 1]), (1, FIRST[n + 1], 0)])
            bands += '<rect width="%d" height="160" fill="url(#bandT%d)"/>' % (W, n)
        write("world_%d" % n, W, H, ground + bands + detail, out_w=W * SCALE, out_h=H * SCALE, defs=defs)
        # the edge strips: the ground's outer columns, stretched in the template to the sides of a
        # screen wider than the section
        for side, x in (("left", 0), ("right", W - 6)):
            text = ('<svg xmlns="http://www.w3.org/2000/svg" width="3" height="960" viewBox="%d 0 6 %d">\n<defs>%s</defs>\n%s\n</svg>\n'
                    % (x, H, defs, ground + bands))
            with open(os.path.join(HERE, "world_%d_%s.svg" % (n, side)), "w") as f:
                f.write(text)


FIRST = {1: "#3f9639", 2: "#f3d08e", 3: "#f0b55a", 4: "#c7e4f7", 5: "#e2ae70", 6: "#a3a3f2"}

if __name__ == "__main__":
    sections()
    node_pieces()
    chests()
    clouds()
    ftux_and_icons()
    how_it_works()
