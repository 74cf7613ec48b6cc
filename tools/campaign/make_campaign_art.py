#!/usr/bin/env python3
"""Brassguard campaign art: title screen, loading bar and campaign map pictures, written as SVG and
rendered with rsvg-convert (Pillow writes the files; the large backgrounds as JPEG).

Usage: tools/campaign/make_campaign_art.py [resources-dir] [picture...]   (default: resources/ beside
tools/, every picture; name pictures as written, e.g. map/map.jpg, to redraw only those)
"""
import math
import os
import random
import subprocess
import sys
import tempfile

OL = "#1b1d22"
BRASS, COPPER, IRON, SOOT = "#c8a043", "#b86b3a", "#4a4e57", "#22252b"
STEAM, MOSS, CANAL, RED = "#e9ecef", "#5f7f3a", "#3d6f8e", "#c0392b"
FIRE = "#ff8a1f"

DEFS = ('<defs>'
        '<radialGradient id="hl" cx="0.3" cy="0.25" r="0.8">'
        '<stop offset="0" stop-color="#fff" stop-opacity="0.45"/>'
        '<stop offset="0.5" stop-color="#fff" stop-opacity="0"/>'
        '<stop offset="1" stop-color="#000" stop-opacity="0.35"/></radialGradient>'
        '<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#2b2f38"/><stop offset="0.6" stop-color="#6b4a32"/>'
        '<stop offset="1" stop-color="#c8a043"/></linearGradient>'
        '<linearGradient id="brassv" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#f0d488"/><stop offset="0.5" stop-color="#c8a043"/>'
        '<stop offset="1" stop-color="#7a5a1c"/></linearGradient>'
        '<linearGradient id="fog" x1="0" y1="0" x2="1" y2="0">'
        '<stop offset="0" stop-color="#e9ecef" stop-opacity="0"/>'
        '<stop offset="0.12" stop-color="#c9ccd2" stop-opacity="0.72"/>'
        # ends as the cover beyond it in ini/map/fog_of_war.xml (9aa0a8 at opacity 200 of 255)
        '<stop offset="1" stop-color="#9aa0a8" stop-opacity="0.784"/></linearGradient>'
        '</defs>')


def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s%s</svg>'
            % (w, h, w, h, DEFS, body))


def shaded(shape, fill, sw=2):
    return '%s fill="%s"/>%s fill="url(#hl)" stroke="%s" stroke-width="%g"/>' % (shape, fill, shape, OL, sw)


def circle(cx, cy, r, fill, sw=2):
    return shaded('<circle cx="%g" cy="%g" r="%g"' % (cx, cy, r), fill, sw)


def rect(x, y, w, h, fill, r=4, sw=2):
    return shaded('<rect x="%g" y="%g" width="%g" height="%g" rx="%g"' % (x, y, w, h, r), fill, sw)


def poly(pts, fill, sw=2, extra=""):
    return shaded('<polygon %s points="%s"' % (extra, " ".join("%g,%g" % p for p in pts)), fill, sw)


def gear(cx, cy, r, teeth, fill, sw=2, hole=0.35, rot=0.0):
    pts = []
    for i in range(teeth * 2):
        a = rot + math.pi * i / teeth
        rr = r if i % 2 == 0 else r * 0.8
        for da in (-0.35, 0.35):
            aa = a + da * math.pi / teeth
            pts.append((cx + rr * math.cos(aa), cy + rr * math.sin(aa)))
    body = poly(pts, fill, sw)
    if hole > 0:
        body += '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="%g"/>' % (
            cx, cy, r * hole, SOOT, OL, sw)
    return body


def text(x, y, s, size, fill=STEAM, anchor="middle", weight="bold"):
    return ('<text x="%g" y="%g" font-family="DejaVu Sans" font-weight="%s" font-size="%g" fill="%s" '
            'stroke="%s" stroke-width="%g" paint-order="stroke" text-anchor="%s">%s</text>'
            % (x, y, weight, size, fill, OL, max(2, size / 12), anchor, s))


# ---- title ---------------------------------------------------------------------------------------

def title_background():
    w, h = 1136, 768
    rnd = random.Random(7)
    b = '<rect width="%d" height="%d" fill="url(#sky)"/>' % (w, h)
    for i in range(9):  # big slow gears in the haze
        b += '<g opacity="0.18">%s</g>' % gear(rnd.uniform(0, w), rnd.uniform(80, 420), rnd.uniform(60, 160),
                                               rnd.randint(8, 14), BRASS, 3, 0.4, rnd.random())
    for k, (col, base) in enumerate(((IRON, 520), ("#3a3128", 600), (SOOT, 690))):
        pts = [(0, h)]
        for x in range(0, w + 80, 80):
            pts.append((x, base - 40 * math.sin(x / (170 + 60 * k) + k) - rnd.uniform(0, 25)))
        pts.append((w, h))
        b += '<polygon points="%s" fill="%s"/>' % (" ".join("%g,%g" % p for p in pts), col)
    for x in (140, 230, 880, 990):  # chimneys with steam
        b += rect(x, 430, 34, 200, COPPER, 2, 3)
        for j in range(4):
            b += '<circle cx="%g" cy="%g" r="%g" fill="%s" opacity="%g"/>' % (
                x + 17 + j * 14, 410 - j * 38, 18 + j * 9, STEAM, 0.35 - j * 0.07)
    b += '<rect x="0" y="%d" width="%d" height="%d" fill="%s" opacity="0.55"/>' % (h - 120, w, 120, SOOT)
    return svg(w, h, b)


def logo():
    w, h = 720, 220
    b = gear(110, 110, 92, 12, BRASS, 4, 0.42, 0.1)
    b += gear(110, 110, 40, 8, COPPER, 3, 0.3)
    b += text(455, 138, "BRASSGUARD", 64, "url(#brassv)")
    b += ('<rect x="210" y="160" width="440" height="10" rx="5" fill="%s" stroke="%s" stroke-width="2"/>'
          % (COPPER, OL))
    return svg(w, h, b)


def round_button(icon, fill=BRASS, size=132):
    c = size / 2
    b = circle(c, c, c - 6, IRON, 4) + circle(c, c, c - 16, fill, 3)
    for i in range(12):  # rivets
        a = math.pi * i / 6
        b += '<circle cx="%g" cy="%g" r="3" fill="%s"/>' % (c + (c - 11) * math.cos(a), c + (c - 11) * math.sin(a),
                                                          BRASS)
    return svg(size, size, b + icon(c))


def icon_play(c):
    return poly([(c - 18, c - 28), (c - 18, c + 28), (c + 30, c)], STEAM, 3)


def icon_gear(c):
    return gear(c, c, 34, 8, STEAM, 3, 0.35)


def icon_exit(c):
    return ('<path d="M %g %g L %g %g M %g %g L %g %g" stroke="%s" stroke-width="16" stroke-linecap="round"/>'
            '<path d="M %g %g L %g %g M %g %g L %g %g" stroke="%s" stroke-width="9" stroke-linecap="round"/>'
            % (c - 24, c - 24, c + 24, c + 24, c + 24, c - 24, c - 24, c + 24, OL,
               c - 24, c - 24, c + 24, c + 24, c + 24, c - 24, c - 24, c + 24, STEAM))


def icon_back(c):
    return poly([(c + 22, c - 28), (c + 22, c + 28), (c - 28, c)], STEAM, 3)


def icon_flask(c):
    return poly([(c - 10, c - 32), (c + 10, c - 32), (c + 10, c - 8), (c + 28, c + 28), (c - 28, c + 28),
                 (c - 10, c - 8)], "#8fd3ff", 3)


def icon_cart(c):
    return (rect(c - 30, c - 20, 60, 34, COPPER, 4, 3) + circle(c - 16, c + 22, 8, IRON, 2)
            + circle(c + 16, c + 22, 8, IRON, 2))


def icon_helmet(c):
    return ('<path d="M %g %g A 30 30 0 0 1 %g %g Z" fill="%s" stroke="%s" stroke-width="3"/>'
            % (c - 30, c + 10, c + 30, c + 10, IRON, OL)) + rect(c - 36, c + 6, 72, 12, COPPER, 3, 3)


def icon_gift(c):
    return rect(c - 28, c - 14, 56, 42, RED, 3, 3) + rect(c - 6, c - 14, 12, 42, BRASS, 1, 2) + rect(
        c - 32, c - 24, 64, 14, RED, 3, 3)


def icon_wheel(c):
    b = circle(c, c, 32, STEAM, 3)
    for i in range(8):
        a = math.pi * i / 4
        b += '<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="3"/>' % (
            c, c, c + 30 * math.cos(a), c + 30 * math.sin(a), COPPER)
    return b + circle(c, c, 7, BRASS, 2)


def icon_slot(c):
    b = rect(c - 32, c - 24, 64, 48, IRON, 6, 3)
    for i in range(3):
        b += rect(c - 28 + i * 19, c - 16, 16, 32, STEAM, 3, 2)
    return b


def icon_skull(c):
    return circle(c, c - 4, 26, STEAM, 3) + circle(c - 10, c - 6, 6, SOOT, 2) + circle(c + 10, c - 6, 6, SOOT, 2) + \
        rect(c - 12, c + 16, 24, 12, STEAM, 2, 2)


# ---- loading bar ---------------------------------------------------------------------------------

def progbar(fill):
    w, h = 520, 44
    if fill:
        return svg(w, h, '<rect x="10" y="10" width="%d" height="%d" rx="10" fill="url(#brassv)"/>' % (w - 20, h - 20))
    return svg(w, h, rect(2, 2, w - 4, h - 4, SOOT, 18, 4) + '<rect x="8" y="8" width="%d" height="%d" rx="12" '
               'fill="none" stroke="%s" stroke-width="3"/>' % (w - 16, h - 16, BRASS))


# ---- campaign map --------------------------------------------------------------------------------

MAP_W, MAP_H = 2400, 768
# Flag positions on the map picture (y up, as the game places nodes); shared with maplayer.xml.
LOCATIONS = [(170, 230), (360, 380), (560, 250), (760, 450), (960, 300), (1150, 500), (1340, 330),
             (1540, 520), (1730, 300), (1920, 470), (2100, 280), (2280, 460)]
SURVIVAL = [(480, 620), (1240, 640), (2010, 650)]


def campaign_map():
    """Hill country in three regions from left to right: meadows and farms, canals, rail yards. The
    flags and the dotted way between them are the game's; nothing here may sit under a flag."""
    rnd = random.Random(11)
    flags = [(lx, MAP_H - ly) for lx, ly in LOCATIONS + SURVIVAL]

    built = []  # (x, y, radius) of buildings, which trees keep away from

    def clear(x, y, margin=90):
        return all((x - fx) ** 2 + (y - fy) ** 2 > margin ** 2 for fx, fy in flags)

    def unbuilt(x, y):
        return all((x - bx) ** 2 + (y - by) ** 2 > r ** 2 for bx, by, r in built)

    b = ('<defs><linearGradient id="land" x1="0" y1="0" x2="1" y2="0">'
         '<stop offset="0" stop-color="#658a3e"/><stop offset="0.3" stop-color="#5f7f3a"/>'
         '<stop offset="0.37" stop-color="#587a45"/><stop offset="0.63" stop-color="#55744a"/>'
         '<stop offset="0.71" stop-color="#6d6a52"/><stop offset="1" stop-color="#6d6452"/>'
         '</linearGradient>'
         '<radialGradient id="hill" cx="0.4" cy="0.35" r="0.7">'
         '<stop offset="0" stop-color="#fff" stop-opacity="0.16"/>'
         '<stop offset="0.7" stop-color="#fff" stop-opacity="0"/>'
         '<stop offset="1" stop-color="#000" stop-opacity="0.12"/></radialGradient></defs>')
    b += '<rect width="%d" height="%d" fill="url(#land)"/>' % (MAP_W, MAP_H)
    # grass texture and the rolling hills, lit from the top left
    for _ in range(420):
        x, y = rnd.uniform(0, MAP_W), rnd.uniform(0, MAP_H)
        b += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" opacity="0.18"/>' % (
            x, y, rnd.uniform(6, 26), rnd.choice(("#4d6a2e", "#7a9a4a", "#3f5a26", "#8a9a52")))
    for _ in range(16):
        x, y = rnd.uniform(0, MAP_W), rnd.uniform(0, MAP_H)
        rx, ry = rnd.uniform(120, 260), rnd.uniform(70, 140)
        b += '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="url(#hill)"/>' % (x, y, rx, ry)
        b += ('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="none" stroke="#2f4420" '
              'stroke-opacity="0.18" stroke-width="2"/>' % (x + 6, y + 6, rx * 0.7, ry * 0.7))
    # farm fields in the meadows: a patchwork with hedges
    field_colours = ("#8fa24c", "#a3a552", "#79913f", "#b3a35a", "#6f8c3c")
    for _ in range(60):
        x, y = rnd.uniform(10, 760), rnd.uniform(10, MAP_H - 10)
        w, h = rnd.uniform(70, 130), rnd.uniform(40, 80)
        if not all(clear(x + dx, y + dy, 80) for dx in (0, w) for dy in (0, h)):
            continue
        a = rnd.uniform(-12, 12)
        b += ('<g transform="rotate(%.1f %.1f %.1f)"><rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" '
              'fill="%s" opacity="0.75" stroke="#3f5a26" stroke-width="3"/>' % (a, x, y, x, y, w, h,
                                                                              rnd.choice(field_colours)))
        for k in range(1, int(h // 10)):
            b += ('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#4d6a2e" stroke-opacity="0.35" '
                  'stroke-width="2"/>' % (x + 4, y + k * 10, x + w - 4, y + k * 10))
        b += '</g>'
    # canals: a stone bank under the water, a lighter line where the light catches it
    for d, width in (("M 800 80 C 1000 200, 1100 40, 1300 160 S 1500 300, 1600 220", 46),
                     ("M 900 780 C 1000 600, 1200 700, 1350 560 S 1550 520, 1600 600", 34)):
        b += ('<path d="%s" fill="none" stroke="#8a8674" stroke-width="%d" stroke-linecap="round"/>'
              % (d, width + 14))
        b += '<path d="%s" fill="none" stroke="%s" stroke-width="%d" stroke-linecap="round"/>' % (d, CANAL, width)
        b += ('<path d="%s" fill="none" stroke="#7fb0cc" stroke-opacity="0.55" stroke-width="4" '
              'stroke-dasharray="26 18" transform="translate(-6 -6)"/>' % d)
    # the canals run on through the rail yards to a harbour basin at the map's end
    b += ('<path d="M 1600 220 C 1700 180, 1800 230, 1900 200" fill="none" stroke="#8a8674" stroke-width="60" '
          'stroke-linecap="round"/><path d="M 1600 220 C 1700 180, 1800 230, 1900 200" fill="none" '
          'stroke="%s" stroke-width="46" stroke-linecap="round"/>' % CANAL)
    # lock gates on the canals
    for x, y, a in ((1150, 118, 30), (1452, 270, -10)):
        b += ('<g transform="rotate(%d %d %d)">' % (a, x, y) + rect(x - 6, y - 30, 12, 60, "#6b4a32", 2, 2) +
              rect(x + 10, y - 30, 12, 60, "#6b4a32", 2, 2) + '</g>')
    # rails through the yards, on sleepers, with a siding
    for y0, slope in ((120, -0.05), (700, -0.05), (420, 0.0)):
        x_from = 1600 if y0 != 420 else 1880
        for x in range(x_from + 10, MAP_W, 24):
            yy = y0 + (x - 1600) * slope
            b += '<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="#5a4630" stroke-width="7"/>' % (
                x, yy - 15, x, yy + 15)
        for off in (-8, 8):
            b += '<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="%s" stroke-width="4"/>' % (
                x_from, y0 + (x_from - 1600) * slope + off, MAP_W, y0 + (MAP_W - 1600) * slope + off, IRON)
        b += rect(x_from - 8, y0 + (x_from - 1600) * slope - 14, 12, 28, RED, 2, 2)  # the buffer stop
    # wagons standing on the rails
    for x, y0 in ((1700, 700), (1760, 700), (2200, 120), (2262, 120)):
        yy = y0 + (x - 1600) * -0.05
        b += rect(x - 26, yy - 16, 52, 26, rnd.choice((COPPER, IRON, "#7a3b2a")), 3, 2)
        b += circle(x - 14, yy + 12, 6, SOOT, 2) + circle(x + 14, yy + 12, 6, SOOT, 2)

    def house(x, y, scale=1.0):
        w, h = 34 * scale, 24 * scale
        wall = rnd.choice(("#d8c8a0", "#c9b48a", "#b9a582"))
        roof = rnd.choice((COPPER, "#8a4a2e", IRON))
        out = '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#000" opacity="0.22"/>' % (
            x + 6, y + h * 0.55, w * 0.65, h * 0.35)
        out += rect(x - w / 2, y - h / 2, w, h, wall, 2, 2)
        out += poly([(x - w / 2 - 4, y - h / 2), (x, y - h / 2 - 18 * scale), (x + w / 2 + 4, y - h / 2)], roof, 2)
        out += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>' % (
            x - 4 * scale, y + h / 2 - 12 * scale, 8 * scale, 12 * scale, SOOT)
        return out

    def tree(x, y, r):
        out = '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#000" opacity="0.22"/>' % (
            x + r * 0.45, y + r * 0.7, r * 0.95, r * 0.5)
        out += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="#5a3d22"/>' % (x - 3, y, 6, r * 0.8)
        return out + circle(x, y - r * 0.2, r, rnd.choice(("#3f6a2a", "#4d7a33", "#5a8a3a")), 2)

    def chimney(x, y):
        out = rect(x - 10, y - 60, 20, 66, "#7a3b2a", 2, 2)
        out += '<rect x="%.1f" y="%.1f" width="24" height="8" fill="%s"/>' % (x - 12, y - 64, IRON)
        for k in range(4):
            out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" opacity="%.2f"/>' % (
                x + 10 + k * 14, y - 74 - k * 16, 9 + k * 4, STEAM, 0.55 - k * 0.1)
        return out

    # villages in the meadows and by the canals
    villages = [(300, 130), (650, 640), (80, 520), (1020, 520), (1420, 700), (1260, 250)]
    for vx, vy in villages:
        for _ in range(7):
            x, y = vx + rnd.uniform(-70, 70), vy + rnd.uniform(-45, 45)
            if clear(x, y, 75) and unbuilt(x, y) and 10 < y < MAP_H - 20:
                b += house(x, y, rnd.uniform(0.8, 1.15))
                built.append((x, y, 30))
    # a windmill on a meadow hill
    wx, wy = 470, 330
    if clear(wx, wy, 70):
        built.append((wx, wy - 20, 60))
        b += poly([(wx - 20, wy + 30), (wx - 12, wy - 34), (wx + 12, wy - 34), (wx + 20, wy + 30)], "#d8c8a0", 2)
        for a in (20, 110, 200, 290):
            t = math.radians(a)
            b += '<line x1="%g" y1="%g" x2="%.1f" y2="%.1f" stroke="#6b4a32" stroke-width="7"/>' % (
                wx, wy - 34, wx + 48 * math.cos(t), wy - 34 + 48 * math.sin(t))
        b += circle(wx, wy - 34, 6, BRASS, 2)
    # the rail yards: sheds, a water tower, chimneys with steam
    for x, y in ((1680, 520), (2140, 600), (2330, 300), (1800, 330), (2060, 380)):
        if clear(x, y, 80):
            built.append((x, y - 20, 75))
            b += '<ellipse cx="%g" cy="%g" rx="60" ry="18" fill="#000" opacity="0.2"/>' % (x + 10, y + 26)
            b += rect(x - 50, y - 24, 100, 48, "#8a7a62", 3, 2)
            b += poly([(x - 56, y - 24), (x, y - 52), (x + 56, y - 24)], IRON, 2)
            b += chimney(x + 30, y - 30)
    tx, ty = 1990, 120
    if clear(tx, ty, 70):
        built.append((tx, ty, 45))
        b += ('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="5"/>' % (tx - 18, ty + 40, tx - 10, ty, IRON) +
              '<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="5"/>' % (tx + 18, ty + 40, tx + 10, ty, IRON))
        b += rect(tx - 22, ty - 30, 44, 34, COPPER, 8, 2)
    # woods: clumps of trees, away from the flags, the water and the rails
    def on_water_or_rails(x, y):
        if 1600 <= x and (abs(y - (120 - (x - 1600) * 0.05)) < 40 or abs(y - (700 - (x - 1600) * 0.05)) < 40):
            return True
        return False
    for _ in range(70):
        cx, cy = rnd.uniform(20, MAP_W - 20), rnd.uniform(30, MAP_H - 30)
        for _ in range(rnd.randint(2, 6)):
            x, y = cx + rnd.uniform(-40, 40), cy + rnd.uniform(-30, 30)
            if clear(x, y, 80) and unbuilt(x, y) and not on_water_or_rails(x, y) and 20 < y < MAP_H - 10:
                b += tree(x, y, rnd.uniform(10, 18) if x < 1600 else rnd.uniform(8, 13))
    return svg(MAP_W, MAP_H, b)


def flag(body_fill, label, locked=False, survival=False):
    w, h = 96, 120
    b = '<ellipse cx="48" cy="110" rx="30" ry="8" fill="%s" opacity="0.5"/>' % SOOT
    b += rect(44, 20, 8, 90, IRON, 2, 2)
    b += poly([(52, 22), (92, 34), (52, 50)], body_fill, 2)
    b += circle(48, 58, 26, SOOT if locked else BRASS, 3)
    if locked:
        b += rect(36, 54, 24, 20, IRON, 3, 2) + ('<path d="M 40 54 V 46 A 8 8 0 0 1 56 46 V 54" fill="none" '
                                                  'stroke="%s" stroke-width="4"/>' % STEAM)
    elif survival:
        b += icon_skull(48)[0:0] + circle(48, 56, 14, STEAM, 2) + circle(43, 54, 3, SOOT, 1) + circle(53, 54, 3, SOOT, 1)
    elif label:
        b += text(48, 68, label, 26, STEAM)
    return svg(w, h, b)


def star(on):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + math.pi * i / 5
        r = 20 if i % 2 == 0 else 8.5
        pts.append((24 + r * math.cos(a), 24 + r * math.sin(a)))
    return svg(48, 48, poly(pts, "#f2c94c" if on else IRON, 2))


def dot():
    return svg(16, 16, circle(8, 8, 5, BRASS, 2))


def panel(w, h):
    b = rect(4, 4, w - 8, h - 8, SOOT, 18, 4)
    b += '<rect x="14" y="14" width="%d" height="%d" rx="12" fill="none" stroke="%s" stroke-width="4"/>' % (
        w - 28, h - 28, BRASS)
    for x, y in ((26, 26), (w - 26, 26), (26, h - 26), (w - 26, h - 26)):
        b += circle(x, y, 7, BRASS, 2)
    return svg(w, h, b)


def pill(fill, w=220, h=74):
    return svg(w, h, rect(3, 3, w - 6, h - 6, IRON, 34, 3) + rect(10, 10, w - 20, h - 20, fill, 28, 3))


def fog():
    return svg(256, 768, '<rect width="256" height="768" fill="url(#fog)"/>')


# ---- output --------------------------------------------------------------------------------------

IMAGES = ""
ONLY = set()  # pictures named on the command line, relative to images/; empty: all of them


def render(svg_text, out_path, jpeg=False):
    if ONLY and os.path.relpath(out_path, IMAGES) not in ONLY:
        return
    from PIL import Image  # python3-pil, installed by scripts/install-deps.sh --assets
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.svg")
        png = os.path.join(tmp, "out.png")
        with open(src, "w", encoding="utf-8") as f:
            f.write(svg_text)
        subprocess.run(["rsvg-convert", "-o", png, src], check=True)
        with Image.open(png) as picture:
            if jpeg:
                picture.convert("RGB").save(out_path, "JPEG", quality=86)
            else:
                picture.save(out_path, "PNG", optimize=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    global IMAGES
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources")
    IMAGES = os.path.join(res, "images")
    ONLY.update(sys.argv[2:])
    mg = os.path.join(res, "images", "maings")
    mp = os.path.join(res, "images", "map")
    render(title_background(), os.path.join(mg, "title.jpg"), jpeg=True)
    render(logo(), os.path.join(mg, "logo.png"))
    render(progbar(False), os.path.join(mg, "progbar1.png"))
    render(progbar(True), os.path.join(mg, "progbar2.png"))
    for name, icon in (("play", icon_play), ("settings", icon_gear), ("exit", icon_exit)):
        render(round_button(icon), os.path.join(mg, "button_%s.png" % name))
    render(campaign_map(), os.path.join(mp, "map.jpg"), jpeg=True)
    for name, icon in (("back", icon_back), ("laboratory", icon_flask), ("shop", icon_cart),
                       ("heroes", icon_helmet), ("daily", icon_gift), ("roulete", icon_wheel),
                       ("slotmachine", icon_slot), ("survival", icon_skull), ("settings", icon_gear)):
        render(round_button(icon, size=96), os.path.join(mp, "button_%s.png" % name))
    # The disc stays empty: the flag descriptions write the level number on it; the pennant tells the stars.
    for k in range(4):
        render(flag((IRON, COPPER, BRASS, "#f2c94c")[k], ""), os.path.join(mp, "flag_%d.png" % k))
    render(flag(RED, ""), os.path.join(mp, "flag_hard.png"))
    render(flag(IRON, "", locked=True), os.path.join(mp, "flag_locked.png"))
    render(flag(SOOT, "", survival=True), os.path.join(mp, "flag_survival.png"))
    render(star(True), os.path.join(mp, "star_on.png"))
    render(star(False), os.path.join(mp, "star_off.png"))
    render(dot(), os.path.join(mp, "point.png"))
    render(panel(560, 400), os.path.join(mp, "window.png"))
    render(pill(MOSS), os.path.join(mp, "button_normal.png"))
    render(pill(RED), os.path.join(mp, "button_hard.png"))
    render(pill(BRASS), os.path.join(mp, "button_start.png"))
    render(pill(IRON), os.path.join(mp, "button_gray.png"))
    render(round_button(icon_exit, fill=COPPER, size=72), os.path.join(mp, "button_close.png"))
    render(fog(), os.path.join(mp, "fog.png"))


if __name__ == "__main__":
    main()
