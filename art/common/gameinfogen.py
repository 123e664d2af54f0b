#!/usr/bin/env python3
"""Writes the destination dialog's art into this folder (the world logos, the progress dots, the
ribbon and the token) and the tutorial card of each world into ../tokentoss. The dialog opens
over the map and over the token toss, so its art is in the always-loaded Common bundle; the card
only opens in the token toss and goes into its bundle.

The worlds follow the map's order and colours (art/worldmap/worldgen.py): forest, coast,
desert, snow, copper town, sky. No text is drawn here: the templates set every word. Run it
after changing a shape and commit its output: the build only rasterises the SVGs.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
TOKENTOSS = os.path.join(HERE, "..", "tokentoss")

# sky top, sky bottom, ground, ground dark, accent (cauldron rim glow), motif
WORLDS = [
    ("#bfe9a8", "#7fcf5e", "#4fa83f", "#2f7a2a", "#ffd75e", "tree"),
    ("#aee6fb", "#56c3ee", "#f3d08e", "#c99a52", "#ffd36b", "shell"),
    ("#ffe2a6", "#f6c26a", "#e9ad56", "#b06c2c", "#3fb8c9", "pyramid"),
    ("#f2fbff", "#c7e4f7", "#ffffff", "#9fb8ea", "#8fd0f0", "mountain"),
    ("#f8dcb0", "#e8b97c", "#d49c5e", "#8e4a22", "#f3a65a", "gear"),
    ("#ffd1e6", "#a3a3f2", "#c9b6f5", "#7d63b8", "#ffe066", "rainbow"),
]


def fmt(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


def write(folder, name, width, height, body, defs=""):
    text = ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n'
            '<defs>%s</defs>\n%s\n</svg>\n' % (width, height, width, height, defs, body))
    with open(os.path.join(folder, name + ".svg"), "w") as f:
        f.write(text)


def lin(gid, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (o, c, ' stop-opacity="%s"' % a if a != 1 else "")
                for o, c, a in [(st + (1,))[:3] for st in stops])
    return '<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>' % (gid, x1, y1, x2, y2, s)


def rad(gid, stops, cx=0.5, cy=0.5, r=0.5):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (o, c, ' stop-opacity="%s"' % a if a != 1 else "")
                for o, c, a in [(st + (1,))[:3] for st in stops])
    return '<radialGradient id="%s" cx="%s" cy="%s" r="%s">%s</radialGradient>' % (gid, cx, cy, r, s)


GOLD = (rad("gold", [(0, "#fff3b0"), (0.45, "#f5c542"), (1, "#c98a12")], 0.38, 0.32, 0.75) +
        rad("shadow", [(0, "#000", 0.35), (1, "#000", 0)]) +
        lin("pot", [(0, "#5b5b6e"), (0.5, "#2f2f3d"), (1, "#1b1b24")], 0, 0, 1, 0) +
        rad("brew", [(0, "#d6ff8a"), (0.6, "#7ee05a"), (1, "#3fa83a")]))


def token(cx, cy, r):
    return ('<circle cx="%s" cy="%s" r="%s" fill="url(#gold)" stroke="#8a5a0a" stroke-width="%s"/>'
            '<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#fff6c8" stroke-opacity="0.8" stroke-width="%s"/>'
            '<path d="M%s %s l%s %s l%s %s l%s %s z" fill="#c98a12" opacity="0.85"/>'
            % (fmt(cx), fmt(cy), fmt(r), fmt(r * 0.12), fmt(cx), fmt(cy), fmt(r * 0.68), fmt(r * 0.08),
               fmt(cx), fmt(cy - r * 0.42), fmt(r * 0.36), fmt(r * 0.42), fmt(-r * 0.36), fmt(r * 0.42),
               fmt(-r * 0.36), fmt(-r * 0.42)))


def cauldron(cx, cy, w, accent):
    h = w * 0.7
    o = '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="url(#shadow)"/>' % (fmt(cx), fmt(cy + h * 0.5), fmt(w * 0.62), fmt(h * 0.14))
    for s in (-1, 1):
        o += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#1b1b24"/>' % (
            fmt(cx + s * w * 0.3 - w * 0.06), fmt(cy + h * 0.3), fmt(w * 0.12), fmt(h * 0.22), fmt(w * 0.03))
    o += '<path d="M%s %s Q%s %s %s %s Q%s %s %s %s Z" fill="url(#pot)" stroke="#111" stroke-width="%s"/>' % (
        fmt(cx - w * 0.5), fmt(cy - h * 0.2), fmt(cx - w * 0.56), fmt(cy + h * 0.5), fmt(cx), fmt(cy + h * 0.46),
        fmt(cx + w * 0.56), fmt(cy + h * 0.5), fmt(cx + w * 0.5), fmt(cy - h * 0.2), fmt(w * 0.025))
    o += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="url(#brew)" stroke="#111" stroke-width="%s"/>' % (
        fmt(cx), fmt(cy - h * 0.2), fmt(w * 0.5), fmt(h * 0.17), fmt(w * 0.03))
    o += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="none" stroke="%s" stroke-width="%s" opacity="0.9"/>' % (
        fmt(cx), fmt(cy - h * 0.2), fmt(w * 0.53), fmt(h * 0.2), accent, fmt(w * 0.035))
    for dx, dy, r in ((-0.18, -0.42, 0.05), (0.1, -0.55, 0.035), (0.22, -0.38, 0.04)):
        o += '<circle cx="%s" cy="%s" r="%s" fill="#b8ff8a" opacity="0.8"/>' % (fmt(cx + dx * w), fmt(cy + dy * h), fmt(r * w))
    return o


def motif(kind, cx, base, s, dark):
    """A landmark of the world standing on the ground line at (cx, base), about 200 * s high."""
    if kind == "tree":
        return ('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#7a4a22"/>' % (
            fmt(cx - 14 * s), fmt(base - 90 * s), fmt(28 * s), fmt(90 * s), fmt(6 * s)) +
            "".join('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(cx + dx * s), fmt(base - dy * s), fmt(r * s), c)
                    for dx, dy, r, c in ((-40, 120, 56, "#3f9639"), (40, 125, 52, "#3f9639"), (0, 170, 64, "#4fa83f"),
                                         (-10, 150, 30, "#6cc04a"))))
    if kind == "shell":
        o = '<path d="M%s %s Q%s %s %s %s Q%s %s %s %s Z" fill="#ffb3a1" stroke="#d9735e" stroke-width="%s"/>' % (
            fmt(cx - 90 * s), fmt(base), fmt(cx - 100 * s), fmt(base - 170 * s), fmt(cx), fmt(base - 170 * s),
            fmt(cx + 100 * s), fmt(base - 170 * s), fmt(cx + 90 * s), fmt(base), fmt(6 * s))
        for a in range(-60, 61, 30):
            t = math.radians(a)
            o += '<path d="M%s %s L%s %s" stroke="#d9735e" stroke-width="%s" stroke-linecap="round"/>' % (
                fmt(cx), fmt(base - 4 * s), fmt(cx + math.sin(t) * 88 * s), fmt(base - 150 * s + abs(math.sin(t)) * 40 * s), fmt(6 * s))
        return o
    if kind == "pyramid":
        return ('<path d="M%s %s L%s %s L%s %s Z" fill="#f8d58a"/><path d="M%s %s L%s %s L%s %s Z" fill="#d08a3e"/>' % (
            fmt(cx - 130 * s), fmt(base), fmt(cx), fmt(base - 190 * s), fmt(cx + 10 * s), fmt(base),
            fmt(cx + 10 * s), fmt(base), fmt(cx), fmt(base - 190 * s), fmt(cx + 130 * s), fmt(base)))
    if kind == "mountain":
        return ('<path d="M%s %s L%s %s L%s %s Z" fill="#7d93d6"/><path d="M%s %s L%s %s L%s %s Z" fill="#5566ad"/>'
                '<path d="M%s %s L%s %s L%s %s L%s %s L%s %s Z" fill="#ffffff"/>' % (
                    fmt(cx - 140 * s), fmt(base), fmt(cx), fmt(base - 200 * s), fmt(cx + 10 * s), fmt(base),
                    fmt(cx + 10 * s), fmt(base), fmt(cx), fmt(base - 200 * s), fmt(cx + 140 * s), fmt(base),
                    fmt(cx - 48 * s), fmt(base - 132 * s), fmt(cx), fmt(base - 200 * s), fmt(cx + 48 * s), fmt(base - 132 * s),
                    fmt(cx + 14 * s), fmt(base - 118 * s), fmt(cx - 16 * s), fmt(base - 138 * s)))
    if kind == "gear":
        o = ""
        r = 80 * s
        cy = base - 100 * s
        for i in range(10):
            t = math.radians(i * 36)
            o += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#b8642c" transform="rotate(%s %s %s)"/>' % (
                fmt(cx - 16 * s), fmt(cy - r - 22 * s), fmt(32 * s), fmt(44 * s), fmt(6 * s), i * 36, fmt(cx), fmt(cy))
            del t
        o += '<circle cx="%s" cy="%s" r="%s" fill="#f3a65a" stroke="#8e4a22" stroke-width="%s"/>' % (fmt(cx), fmt(cy), fmt(r), fmt(8 * s))
        o += '<circle cx="%s" cy="%s" r="%s" fill="#8e4a22"/>' % (fmt(cx), fmt(cy), fmt(26 * s))
        return o
    # rainbow
    o = ""
    for i, c in enumerate(("#ff6b6b", "#ffa94d", "#ffe066", "#69db7c", "#4dabf7", "#9775fa")):
        r = (170 - i * 16) * s
        o += '<path d="M%s %s A%s %s 0 0 1 %s %s" fill="none" stroke="%s" stroke-width="%s"/>' % (
            fmt(cx - r), fmt(base), fmt(r), fmt(r), fmt(cx + r), fmt(base), c, fmt(17 * s))
    o += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff"/>' % (fmt(cx - 150 * s), fmt(base - 4 * s), fmt(60 * s), fmt(30 * s))
    o += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff"/>' % (fmt(cx + 150 * s), fmt(base - 4 * s), fmt(60 * s), fmt(30 * s))
    return o


def scene(w, h, world, ground_y, clip_id, rx):
    top, bottom, ground, gdark, accent, kind = world
    defs = lin("sky", [(0, top), (1, bottom)]) + lin("ground", [(0, ground), (1, gdark)])
    defs += '<clipPath id="%s"><rect x="0" y="0" width="%s" height="%s" rx="%s"/></clipPath>' % (clip_id, w, h, rx)
    o = '<g clip-path="url(#%s)">' % clip_id
    o += '<rect width="%s" height="%s" fill="url(#sky)"/>' % (w, h)
    o += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" opacity="0.35"/>' % (fmt(w * 0.2), fmt(h * 0.18), fmt(w * 0.12), fmt(h * 0.05))
    o += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" opacity="0.3"/>' % (fmt(w * 0.78), fmt(h * 0.12), fmt(w * 0.1), fmt(h * 0.04))
    return defs, o, accent, kind, gdark


def logos():
    w, h = 520, 300
    for i, world in enumerate(WORLDS):
        defs, o, accent, kind, gdark = scene(w, h, world, 230, "clip", 40)
        o += motif(kind, 140, 232, 0.8, gdark)
        o += '<path d="M0 226 Q260 196 520 226 V300 H0 Z" fill="url(#ground)"/>'
        # the token's arc into the cauldron
        o += '<path d="M120 200 Q250 20 372 150" fill="none" stroke="#ffffff" stroke-width="7" stroke-dasharray="4 16" stroke-linecap="round" opacity="0.9"/>'
        o += cauldron(380, 206, 170, accent)
        o += token(300, 74, 30)
        o += '</g>'
        o += '<rect x="4" y="4" width="512" height="292" rx="38" fill="none" stroke="#5a2d0c" stroke-width="8"/>'
        o += '<rect x="12" y="12" width="496" height="276" rx="32" fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="4"/>'
        write(HERE, "gameinfo_logo_%d" % (i + 1), w, h, o, GOLD + defs)


def cards():
    w, h = 760, 520
    for i, world in enumerate(WORLDS):
        defs, o, accent, kind, gdark = scene(w, h, world, 400, "clip", 36)
        o += motif(kind, 620, 380, 0.7, gdark)
        o += '<path d="M0 372 Q380 330 760 372 V520 H0 Z" fill="url(#ground)"/>'
        o += cauldron(520, 300, 190, accent)
        # the power meter the token is pulled back along
        o += '<rect x="120" y="330" width="56" height="170" rx="28" fill="#2b1a0e" opacity="0.55"/>'
        o += '<rect x="130" y="400" width="36" height="90" rx="18" fill="#ff9f1c"/><rect x="130" y="440" width="36" height="50" rx="18" fill="#e63946"/>'
        # the previewed flight: dots growing toward the cauldron
        for k in range(9):
            t = (k + 1) / 10
            x = 148 + (520 - 148) * t
            y = 360 - 300 * t * (1 - t) * 1.9 + (250 - 360) * t * 0.2
            o += '<circle cx="%s" cy="%s" r="%s" fill="#ffffff" opacity="%s"/>' % (fmt(x), fmt(y), fmt(5 + 4 * t), fmt(0.55 + 0.4 * t))
        o += token(148, 370, 34)
        # the drag: a hand pulling the token down, with its arrow
        o += '<path d="M230 300 V400" stroke="#ffffff" stroke-width="10" stroke-linecap="round"/>'
        o += '<path d="M212 386 L230 414 L248 386" fill="none" stroke="#ffffff" stroke-width="10" stroke-linecap="round" stroke-linejoin="round"/>'
        o += ('<g transform="translate(188 404) rotate(-18)">'
              '<rect x="0" y="40" width="66" height="80" rx="26" fill="#ffe0c2" stroke="#7a4a22" stroke-width="6"/>'
              '<rect x="8" y="-10" width="26" height="74" rx="13" fill="#ffe0c2" stroke="#7a4a22" stroke-width="6"/></g>')
        o += '</g>'
        o += '<rect x="4" y="4" width="752" height="512" rx="34" fill="none" stroke="#5a2d0c" stroke-width="8"/>'
        write(TOKENTOSS, "ftux_card_%d" % (i + 1), w, h, o, GOLD + defs)


def dots():
    base = GOLD + rad("off", [(0, "#ffffff"), (1, "#d9cbbd")], 0.4, 0.35, 0.7)
    write(HERE, "gameinfo_dot_off", 64, 64,
          '<circle cx="32" cy="32" r="25" fill="url(#off)" stroke="#a58b73" stroke-width="6"/>', base)
    write(HERE, "gameinfo_dot_on", 64, 64, token(32, 32, 27), base)
    chest = ('<rect x="8" y="34" width="72" height="34" rx="6" fill="%s" stroke="%s" stroke-width="5"/>'
             '<path d="M8 36 V26 Q8 8 44 8 Q80 8 80 26 V36 Z" fill="%s" stroke="%s" stroke-width="5"/>'
             '<rect x="36" y="28" width="16" height="20" rx="4" fill="%s" stroke="%s" stroke-width="4"/>')
    write(HERE, "gameinfo_chest_off", 88, 76, chest % ("#e6dccf", "#a58b73", "#efe7dc", "#a58b73", "#d9cbbd", "#a58b73"))
    write(HERE, "gameinfo_chest_on", 88, 76, chest % ("#b5742f", "#5a2d0c", "#d08a3e", "#5a2d0c", "#ffd75e", "#5a2d0c"))
    write(HERE, "gameinfo_check", 48, 48,
          '<circle cx="24" cy="24" r="21" fill="#3fb950" stroke="#ffffff" stroke-width="4"/>'
          '<path d="M14 25 l7 7 l13 -15" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>')
    write(HERE, "gameinfo_token", 160, 160, '<ellipse cx="80" cy="146" rx="56" ry="10" fill="url(#shadow)"/>' + token(80, 76, 64), GOLD)


def ribbon():
    defs = lin("rib", [(0, "#ff8a5c"), (1, "#d9472b")]) + lin("tail", [(0, "#c2391f"), (1, "#8e2412")])
    o = ('<path d="M0 40 H90 V132 H0 L34 86 Z" fill="url(#tail)"/><path d="M760 40 H670 V132 H760 L726 86 Z" fill="url(#tail)"/>'
         '<path d="M60 18 H700 Q720 18 720 38 V112 Q720 132 700 132 H60 Q40 132 40 112 V38 Q40 18 60 18 Z" fill="url(#rib)" stroke="#7a1e0e" stroke-width="6"/>'
         '<path d="M66 32 H694" stroke="#ffffff" stroke-opacity="0.45" stroke-width="6" stroke-linecap="round"/>')
    write(HERE, "gameinfo_ribbon", 760, 150, o, defs)


if __name__ == "__main__":
    logos()
    cards()
    dots()
    ribbon()
