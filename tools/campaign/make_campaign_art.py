#!/usr/bin/env python3
"""Brassguard campaign art: title screen, loading bar and campaign map pictures, written as SVG and
rendered with rsvg-convert (ImageMagick turns the large backgrounds into JPEG).

Usage: tools/campaign/make_campaign_art.py [resources-dir]   (default: resources/ beside tools/)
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
        '<stop offset="0.12" stop-color="#c9ccd2" stop-opacity="0.85"/>'
        '<stop offset="1" stop-color="#9aa0a8" stop-opacity="0.92"/></linearGradient>'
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
    rnd = random.Random(11)
    b = '<rect width="%d" height="%d" fill="%s"/>' % (MAP_W, MAP_H, MOSS)
    # three regions: meadows, canals, rail yards
    b += '<rect x="800" y="0" width="800" height="%d" fill="#56744a"/>' % MAP_H
    b += '<rect x="1600" y="0" width="800" height="%d" fill="#6d6452"/>' % MAP_H
    for _ in range(260):
        x, y = rnd.uniform(0, MAP_W), rnd.uniform(0, MAP_H)
        b += '<circle cx="%g" cy="%g" r="%g" fill="%s" opacity="0.25"/>' % (x, y, rnd.uniform(8, 30),
                                                                          rnd.choice(("#4d6a2e", "#7a9a4a", "#3f5a26")))
    # canals across the middle region
    b += ('<path d="M 800 80 C 1000 200, 1100 40, 1300 160 S 1500 300, 1600 220" fill="none" stroke="%s" '
          'stroke-width="46" stroke-linecap="round"/>' % CANAL)
    b += ('<path d="M 900 760 C 1000 600, 1200 700, 1350 560 S 1550 520, 1600 600" fill="none" stroke="%s" '
          'stroke-width="34" stroke-linecap="round"/>' % CANAL)
    # rails in the last region
    for y in (120, 700):
        b += '<line x1="1600" y1="%d" x2="2400" y2="%d" stroke="%s" stroke-width="14"/>' % (y, y - 40, IRON)
        for x in range(1610, 2400, 26):
            b += '<line x1="%d" y1="%g" x2="%d" y2="%g" stroke="#5a4630" stroke-width="6"/>' % (
                x, y - 14 - (x - 1600) * 0.05, x, y + 14 - (x - 1600) * 0.05)
    # trees and chimneys, away from the flags
    def clear(x, y):
        return all((x - lx) ** 2 + (MAP_H - ly - y) ** 2 > 90 ** 2 for lx, ly in LOCATIONS + SURVIVAL)
    for _ in range(140):
        x, y = rnd.uniform(20, MAP_W - 20), rnd.uniform(20, MAP_H - 20)
        if not clear(x, y):
            continue
        if x < 1600:
            b += circle(x, y, rnd.uniform(14, 24), rnd.choice(("#3f6a2a", "#4d7a33")), 2)
        else:
            b += rect(x - 9, y - 36, 18, 44, COPPER, 2, 2)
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

def render(svg_text, out_path, jpeg=False):
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.svg")
        png = os.path.join(tmp, "out.png")
        with open(src, "w", encoding="utf-8") as f:
            f.write(svg_text)
        subprocess.run(["rsvg-convert", "-o", png, src], check=True)
        if jpeg:
            subprocess.run(["convert", png, "-quality", "86", out_path], check=True)
        else:
            subprocess.run(["convert", png, "-strip", out_path], check=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources")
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
