#!/usr/bin/env python3
"""Writes the treasure chest popup's SVG art into this folder (Common atlas): per world a chest
base, its closed lid and its open lid in the world's colours (the map's chests, drawn twice the
size and split at the lid), and the shared pieces: the glow and rays behind the chest, a sparkle,
the burst of light when the lid opens, the treasure inside, the coin and ticket particles, the
info bar and the counter panel. Run it after changing a shape and commit its output.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# body top, body bottom, trim, ornament: the world map's chests
CHESTS = [
    ("#c98a4c", "#8a5226", "#ffcf4a", "leaf"),
    ("#4fb0d9", "#2a75a8", "#ffd36b", "shell"),
    ("#e6b35a", "#b57a2a", "#3fb8c9", "scarab"),
    ("#bfe6fb", "#7fb4e0", "#ffffff", "flake"),
    ("#d97f3f", "#8e4a22", "#e8d9a8", "gear"),
    ("#9b7cf0", "#5d45b8", "#ffe066", "star"),
]
INK = "#3a2210"


def fmt(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


def write(name, width, height, body, defs=""):
    text = ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n'
            '<defs>%s</defs>\n%s\n</svg>\n' % (width, height, width, height, defs, body))
    with open(os.path.join(HERE, name + ".svg"), "w") as f:
        f.write(text)


def stops(items):
    return "".join('<stop offset="%s" stop-color="%s"%s/>' % (o, c, ' stop-opacity="%s"' % a if a != 1 else "")
                   for o, c, a in [(st + (1,))[:3] for st in items])


def lin(gid, items, x1=0, y1=0, x2=0, y2=1):
    return '<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>' % (gid, x1, y1, x2, y2, stops(items))


def rad(gid, items, cx=0.5, cy=0.5, r=0.5):
    return '<radialGradient id="%s" cx="%s" cy="%s" r="%s">%s</radialGradient>' % (gid, cx, cy, r, stops(items))


def star(x, y, r, color, op=1.0):
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.45
        pts.append("%s,%s" % (fmt(x + rr * math.cos(a)), fmt(y + rr * math.sin(a))))
    return '<polygon points="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" opacity="%s"/>' % (
        " ".join(pts), color, color, fmt(r * 0.25), op)


def ornament(kind, cx, cy, s=2.0):
    if kind == "leaf":
        return ('<path d="M%s %s Q%s %s %s %s Q%s %s %s %s z" fill="#6fcf4f" stroke="#2f7a34" stroke-width="8"/>'
                % (fmt(cx - 20 * s), fmt(cy + 8 * s), fmt(cx), fmt(cy - 30 * s), fmt(cx + 20 * s), fmt(cy - 10 * s),
                   fmt(cx + 4 * s), fmt(cy + 16 * s), fmt(cx - 20 * s), fmt(cy + 8 * s)))
    if kind == "shell":
        return ('<path d="M%s %s Q%s %s %s %s z" fill="#ffc3d6" stroke="#c9577a" stroke-width="8"/>'
                % (fmt(cx - 22 * s), fmt(cy + 12 * s), fmt(cx), fmt(cy - 30 * s), fmt(cx + 22 * s), fmt(cy + 12 * s)) +
                '<path d="M%s %s v%s M%s %s l%s %s M%s %s l%s %s" stroke="#c9577a" stroke-width="6"/>'
                % (fmt(cx), fmt(cy - 20 * s), fmt(32 * s), fmt(cx - 10 * s), fmt(cy - 14 * s), fmt(-6 * s), fmt(24 * s),
                   fmt(cx + 10 * s), fmt(cy - 14 * s), fmt(6 * s), fmt(24 * s)))
    if kind == "scarab":
        return ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#3fb8c9" stroke="#1d6e7a" stroke-width="8"/>'
                '<path d="M%s %s v%s" stroke="#1d6e7a" stroke-width="8"/>'
                % (fmt(cx), fmt(cy), fmt(16 * s), fmt(20 * s), fmt(cx), fmt(cy - 20 * s), fmt(40 * s)))
    if kind == "flake":
        o = ""
        for a in range(0, 180, 60):
            dx, dy = 20 * s * math.cos(math.radians(a)), 20 * s * math.sin(math.radians(a))
            o += '<path d="M%s %s L%s %s" stroke="#ffffff" stroke-width="12" stroke-linecap="round"/>' % (
                fmt(cx - dx), fmt(cy - dy), fmt(cx + dx), fmt(cy + dy))
        return o
    if kind == "gear":
        pts = []
        for k in range(32):
            a = k * math.pi / 16
            rr = (22 if k % 4 in (1, 2) else 16) * s
            pts.append("%s,%s" % (fmt(cx + rr * math.cos(a)), fmt(cy + rr * math.sin(a))))
        return ('<polygon points="%s" fill="#e8d9a8" stroke="#5a3a22" stroke-width="6"/>'
                '<circle cx="%s" cy="%s" r="%s" fill="#5a3a22"/>' % (" ".join(pts), fmt(cx), fmt(cy), fmt(6 * s)))
    return star(cx, cy, 22 * s, "#ffe066")


def chest_defs(top, bottom, trim):
    return (lin("cb", [(0, top), (1, bottom)]) + lin("trim", [(0, "#ffffff"), (0.25, trim), (1, trim)], 0, 0, 1, 1) +
            lin("inside", [(0, "#1c0e06"), (1, "#4a2a14")]) + rad("shadow", [(0, "#000", 0.4), (1, "#000", 0)]))


def chests():
    # The base is 480 x 260 (its top edge is the lid's hinge line); the lids are 480 x 200.
    for i, (top, bottom, trim, orn) in enumerate(CHESTS):
        n = i + 1
        defs = chest_defs(top, bottom, trim)
        o = '<ellipse cx="240" cy="236" rx="232" ry="22" fill="url(#shadow)"/>'
        o += '<rect x="32" y="16" width="416" height="204" rx="26" fill="url(#cb)" stroke="%s" stroke-width="10"/>' % INK
        for x in (80, 360):
            o += '<rect x="%d" y="16" width="44" height="204" rx="10" fill="url(#trim)" stroke="%s" stroke-width="8"/>' % (x, INK)
        o += '<rect x="24" y="6" width="432" height="36" rx="14" fill="url(#trim)" stroke="%s" stroke-width="8"/>' % INK
        o += '<rect x="192" y="0" width="96" height="104" rx="22" fill="url(#trim)" stroke="%s" stroke-width="8"/>' % INK
        o += '<circle cx="240" cy="42" r="15" fill="%s"/><rect x="232" y="46" width="16" height="34" rx="6" fill="%s"/>' % (INK, INK)
        o += ornament(orn, 240, 160)
        write("chest_w%d_base" % n, 480, 260, o, defs=defs)

        o = '<path d="M32 196 V140 Q32 20 240 20 Q448 20 448 140 V196 Z" fill="url(#cb)" stroke="%s" stroke-width="10"/>' % INK
        o += '<path d="M60 140 Q68 56 240 52 Q412 56 420 140" fill="none" stroke="#fff" stroke-opacity="0.35" stroke-width="16" stroke-linecap="round"/>'
        for x in (80, 360):
            o += '<rect x="%d" y="24" width="44" height="172" rx="10" fill="url(#trim)" stroke="%s" stroke-width="8"/>' % (x, INK)
        o += star(104, 52, 18, "#ffffff", 0.9) + star(400, 96, 13, "#ffffff", 0.8)
        write("chest_w%d_lid" % n, 480, 200, o, defs=defs)

        # Thrown back: the lid's inside shows, dark, with its trim along the rim.
        o = '<path d="M32 20 V80 Q32 186 240 186 Q448 186 448 80 V20 Z" fill="url(#cb)" stroke="%s" stroke-width="10"/>' % INK
        o += '<path d="M62 24 V72 Q66 150 240 152 Q414 150 418 72 V24 Z" fill="url(#inside)"/>'
        o += '<rect x="24" y="4" width="432" height="32" rx="14" fill="url(#trim)" stroke="%s" stroke-width="8"/>' % INK
        write("chest_w%d_lid_open" % n, 480, 200, o, defs=defs)


def pieces():
    glow = rad("g", [(0, "#fff6c0", 0.95), (0.35, "#ffd75e", 0.55), (1, "#ffb020", 0)])
    write("chestpopup_glow", 640, 640, '<circle cx="320" cy="320" r="320" fill="url(#g)"/>', defs=glow)

    rays = rad("r", [(0, "#fff3b0", 0.85), (0.6, "#ffd75e", 0.35), (1, "#ffd75e", 0)])
    o = ""
    for k in range(12):
        a0, a1 = math.radians(k * 30 - 6), math.radians(k * 30 + 6)
        o += '<path d="M360 360 L%s %s L%s %s Z" fill="url(#r)"/>' % (
            fmt(360 + 360 * math.cos(a0)), fmt(360 + 360 * math.sin(a0)), fmt(360 + 360 * math.cos(a1)), fmt(360 + 360 * math.sin(a1)))
    write("chestpopup_rays", 720, 720, o, defs=rays)

    write("chestpopup_sparkle", 64, 64, '<circle cx="32" cy="32" r="22" fill="url(#g)"/>'
          '<path d="M32 2 Q36 28 62 32 Q36 36 32 62 Q28 36 2 32 Q28 28 32 2 z" fill="#fffbe6"/>', defs=glow)

    burst = rad("b", [(0, "#ffffff", 1), (0.3, "#fff3b0", 0.9), (0.7, "#ffd75e", 0.4), (1, "#ffb020", 0)])
    o = '<circle cx="240" cy="240" r="240" fill="url(#b)"/>'
    for k in range(8):
        a = math.radians(k * 45)
        o += star(240 + 170 * math.cos(a), 240 + 170 * math.sin(a), 22, "#ffffff", 0.9)
    write("chestpopup_burst", 480, 480, o, defs=burst)

    # The treasure seen in the open chest: a heap of coins and a ticket's corner.
    defs = lin("gold", [(0, "#fff2a0"), (0.5, "#ffc93c"), (1, "#d98a12")]) + lin("tk", [(0, "#ff8aa8"), (1, "#e0375f")])
    o = '<path d="M20 120 Q240 -10 460 120 Z" fill="url(#gold)" stroke="#a8620c" stroke-width="6"/>'
    o += '<rect x="300" y="40" width="110" height="64" rx="10" fill="url(#tk)" stroke="#8e1f3a" stroke-width="6" transform="rotate(-14 355 72)"/>'
    for x, y in ((110, 78), (180, 52), (250, 40), (320, 62), (380, 92), (150, 100), (290, 96)):
        o += '<ellipse cx="%d" cy="%d" rx="26" ry="14" fill="url(#gold)" stroke="#a8620c" stroke-width="4"/>' % (x, y)
    o += star(200, 30, 12, "#ffffff", 0.95) + star(340, 40, 9, "#ffffff", 0.9)
    write("chestpopup_treasure", 480, 130, o, defs=defs)

    # Coin (token particle and the token counter's icon): 96 x 96.
    defs = lin("coin", [(0, "#fff2a0"), (0.45, "#ffc93c"), (1, "#d98a12")], 0, 0, 1, 1)
    o = ('<circle cx="48" cy="48" r="44" fill="url(#coin)" stroke="#a8620c" stroke-width="6"/>'
         '<circle cx="48" cy="48" r="30" fill="none" stroke="#fff3b0" stroke-width="5" stroke-opacity="0.8"/>'
         '<text x="48" y="63" text-anchor="middle" font-family="sans-serif" font-weight="bold" font-size="42" fill="#a8620c">Q</text>'
         '<ellipse cx="34" cy="26" rx="14" ry="7" fill="#fff" opacity="0.6"/>')
    write("chestpopup_coin", 96, 96, o, defs=defs)

    # Ticket (entry particle and the entries counter's icon): 120 x 80.
    defs = lin("tk", [(0, "#ff8aa8"), (1, "#e0375f")])
    o = ('<path d="M8 10 H112 V30 A10 10 0 0 0 112 50 V70 H8 V50 A10 10 0 0 0 8 30 Z" fill="url(#tk)" stroke="#8e1f3a" stroke-width="5"/>'
         '<path d="M84 14 V66" stroke="#fff" stroke-width="4" stroke-dasharray="6 6" opacity="0.8"/>'
         + star(46, 40, 18, "#fff6c0"))
    write("chestpopup_ticket", 120, 80, o, defs=defs)

    # The info bar: 980 x 240; a counter panel: 560 x 160.
    defs = lin("bar", [(0, "#5a3a8c"), (1, "#321e58")]) + lin("rim", [(0, "#ffe27a"), (1, "#d9961c")])
    write("chestpopup_infobar", 980, 240,
          '<rect x="6" y="6" width="968" height="228" rx="46" fill="url(#rim)"/>'
          '<rect x="18" y="18" width="944" height="204" rx="36" fill="url(#bar)"/>'
          '<rect x="40" y="28" width="900" height="40" rx="20" fill="#fff" opacity="0.12"/>', defs=defs)
    write("chestpopup_counter", 560, 160,
          '<rect x="6" y="6" width="548" height="148" rx="74" fill="url(#rim)"/>'
          '<rect x="16" y="16" width="528" height="128" rx="64" fill="url(#bar)"/>'
          '<rect x="150" y="30" width="370" height="100" rx="50" fill="#1c1030" opacity="0.55"/>', defs=defs)


if __name__ == "__main__":
    chests()
    pieces()
