#!/usr/bin/env python3
"""Brassguard reward pictures: the daily gift's boxes and wheel, the ticket roulette's wheel and pointer, the
slot machine's symbols and window, and the survival panel. Written as SVG on the recipes of art/hud.py and
rendered with rsvg-convert.

Usage: tools/rewards/make_reward_art.py [resources-dir]   (default: resources/ beside tools/)
"""
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))

from hud import ICONS, brass_button, panel, star  # noqa: E402
from sprites import BRASS, COPPER, FIRE, IRON, MOSS, OL, RED, SOOT, STEAM, dot, ell, g, gear, line, poly, rect, svg  # noqa: E402

D = "images/rewards/"


def icon(size, name, ring=True):
    c, r = size / 2, size / 2 - 4
    body = (ell(c, c, r, r, BRASS, 2.5) + ell(c, c, r * 0.82, r * 0.82, "#3d4450", 2)) if ring else ""
    return svg(size, size, body + ICONS[name](c, r * (0.6 if ring else 0.9)))


def seven(size):
    c = size / 2
    return svg(size, size, ell(c, c, c - 4, c - 4, "#5a2622", 2.5) +
               '<text x="%g" y="%g" font-family="DejaVu Sans" font-weight="bold" font-size="%g" text-anchor="middle" '
               'fill="%s" stroke="%s" stroke-width="2">7</text>' % (c, c + size * 0.22, size * 0.62, FIRE, OL))


def gift_box(size, lid=BRASS, body=COPPER):
    c = size / 2
    s = size * 0.34
    pic = rect(c - s, c - s * 0.4, 2 * s, s * 1.4, body, 3) + rect(c - s * 1.1, c - s * 0.8, 2.2 * s, s * 0.5, lid, 3)
    pic += rect(c - s * 0.15, c - s * 0.8, s * 0.3, s * 1.9, lid, 1, 1.5)
    pic += gear(c, c - s * 0.95, s * 0.35, BRASS, 8)
    return svg(size, size, pic)


def wheel(size, sectors, colours):
    c = size / 2
    r = c - 6
    body = ell(c, c, r, r, IRON, 4)
    for i in range(sectors):
        a0 = math.radians(-90 + 360.0 / sectors * (i - 0.5))
        a1 = math.radians(-90 + 360.0 / sectors * (i + 0.5))
        rr = r * 0.92
        body += ('<path d="M%g %g L%g %g A%g %g 0 0 1 %g %g Z" fill="%s" stroke="%s" stroke-width="2"/>'
                 % (c, c, c + rr * math.cos(a0), c + rr * math.sin(a0), rr, rr, c + rr * math.cos(a1),
                    c + rr * math.sin(a1), colours[i % len(colours)], OL))
    for i in range(sectors * 2):  # rivets round the rim
        a = math.radians(360.0 / (sectors * 2) * i)
        body += dot(c + math.cos(a) * r * 0.96, c + math.sin(a) * r * 0.96, 2.2, "#f3dc9a")
    body += gear(c, c, r * 0.16, BRASS, 10) + dot(c, c, r * 0.05, SOOT)
    return svg(size, size, body)


def pointer(w, h):
    return svg(w, h, poly([(w / 2, h - 3), (3, 10), (w / 2, 3), (w - 3, 10)], RED, 2.5) + dot(w / 2, 12, 4, BRASS))


def slot_window(w, h):
    body = rect(3, 3, w - 6, h - 6, "#e9e1cc", 8, 3)
    body += '<rect x="8" y="8" width="%g" height="%g" rx="6" fill="none" stroke="%s" stroke-width="3"/>' % (w - 16, h - 16, BRASS)
    return svg(w, h, body)


def marker(size):
    c = size / 2
    return svg(size, size, ell(c, c, c - 3, c - 3, MOSS, 2) +
               '<polyline points="%g,%g %g,%g %g,%g" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>'
               % (c - c * 0.45, c, c - c * 0.1, c + c * 0.35, c + c * 0.5, c - c * 0.4, STEAM))


def pictures():
    pics = {}
    # Gift pictures by the type code the descriptions receive (0 gold, 1 fuel, 6 tickets, 7.. bonus items).
    pics["gift_0.png"] = icon(72, "gold")
    pics["gift_1.png"] = icon(72, "fuel")
    pics["gift_6.png"] = icon(72, "tickets")
    for code, item in ((7, "bonus_bomb"), (8, "bonus_clock"), (9, "bonus_magnet")):
        pics["gift_%d.png" % code] = icon(72, item)
    for code in (10, 11, 12):
        pics["gift_%d.png" % code] = gift_box(72)
    pics["gift_box.png"] = gift_box(120)
    pics["gift_taken.png"] = marker(32)
    pics["daily_wheel.png"] = wheel(360, 7, (BRASS, COPPER, "#8b5a2b", MOSS, "#3d6f8e", "#6b4a8a", "#a0522d"))
    pics["roulete_wheel.png"] = wheel(400, 8, (BRASS, COPPER))
    pics["pointer.png"] = pointer(40, 56)
    pics["award_gold.png"] = icon(64, "gold")
    pics["award_ticket.png"] = icon(64, "tickets")
    pics["award_towerpoint.png"] = icon(64, "upgrade")
    pics["award_heropoint.png"] = icon(64, "star")
    pics["award_bonus.png"] = icon(64, "bonus_clock")
    # Slot symbols 0..5 in reel order; symbol 5 is the seven.
    for i, name in enumerate(("gears", "gold", "tickets", "star", "fuel")):
        pics["symbol_%d.png" % i] = icon(72, name, ring=False)
    pics["symbol_5.png"] = seven(72)
    pics["slot_window.png"] = slot_window(96, 96)
    pics["survival_panel.png"] = panel(220, 300)
    pics["survival_icon.png"] = svg(96, 96, gear(48, 48, 40, IRON, 12) + ell(48, 48, 22, 22, "#5a2622", 2) +
                                    '<text x="48" y="58" font-family="DejaVu Sans" font-weight="bold" font-size="30" '
                                    'text-anchor="middle" fill="%s">∞</text>' % STEAM)
    return pics


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "resources")
    out = os.path.join(root, D)
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, text in sorted(pictures().items()):
            src = os.path.join(tmp, name[:-4] + ".svg")
            with open(src, "w") as f:
                f.write(text)
            subprocess.run(["rsvg-convert", src, "-o", os.path.join(out, name)], check=True)
    print("wrote %d pictures to %s" % (len(pictures()), out))


if __name__ == "__main__":
    main()
