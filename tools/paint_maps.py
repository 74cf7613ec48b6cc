#!/usr/bin/env python3
"""Paints every map background (images/maps/mapN.jpg) from its level file: ground, canals, roads, pads, scenery."""
import math
import os
import sys
sys.dont_write_bytecode = True  # keep art/ and tools/ free of caches
import random
import xml.etree.ElementTree as ET

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_levels as GL  # noqa: E402

RES = GL.RES
W, H, ROAD = GL.W, GL.H, GL.ROAD
PALETTE = {
    "meadow": dict(ground=(104, 134, 66), ground2=(88, 118, 56), road=(206, 186, 140), edge=(150, 128, 88)),
    "canal": dict(ground=(96, 124, 72), ground2=(82, 108, 64), road=(214, 198, 160), edge=(140, 126, 98)),
    "rail": dict(ground=(112, 100, 84), ground2=(96, 86, 72), road=(200, 190, 170), edge=(120, 112, 100)),
}
SCENERY = {"meadow": ["tree", "tree", "bush"], "canal": ["tree", "crate", "bush"], "rail": ["crate", "chimney", "barrel"]}


def fy(p):
    return (p[0], H - p[1])


def thick(d, pts, color, width):
    d.line(pts, fill=color, width=width, joint="curve")
    for p in (pts[0], pts[-1]):
        d.ellipse((p[0] - width / 2, p[1] - width / 2, p[0] + width / 2, p[1] + width / 2), fill=color)


def scenery(d, kind, q):
    x, y = q
    if kind == "tree":
        d.ellipse((x - 14, y + 4, x + 14, y + 12), fill=(50, 70, 36))
        d.rectangle((x - 3, y - 6, x + 3, y + 8), fill=(92, 64, 40))
        for ox, oy, r in ((0, -20, 15), (-9, -12, 11), (9, -12, 11)):
            d.ellipse((x + ox - r, y + oy - r, x + ox + r, y + oy + r), fill=(52, 92, 42), outline=(30, 50, 26))
    elif kind == "bush":
        for ox, r in ((-7, 8), (5, 9), (0, 7)):
            d.ellipse((x + ox - r, y - r, x + ox + r, y + r), fill=(70, 104, 50), outline=(36, 56, 28))
    elif kind == "crate":
        d.rectangle((x - 12, y - 18, x + 12, y + 4), fill=(150, 104, 56), outline=(60, 40, 24), width=2)
        d.line((x - 12, y - 18, x + 12, y + 4), fill=(100, 70, 40), width=2)
    elif kind == "barrel":
        d.ellipse((x - 9, y - 20, x + 9, y + 4), fill=(110, 72, 44), outline=(50, 30, 20), width=2)
        d.line((x - 9, y - 8, x + 9, y - 8), fill=(200, 160, 67), width=2)
    elif kind == "chimney":
        d.rectangle((x - 16, y - 14, x + 16, y + 8), fill=(120, 64, 48), outline=(40, 24, 20), width=2)
        d.rectangle((x + 2, y - 40, x + 10, y - 14), fill=(74, 78, 87), outline=(30, 30, 34), width=2)


def paint(index):
    lay = GL.LAYOUTS[index]
    region = GL.REGION[index]
    pal = PALETTE[region]
    root = ET.parse(os.path.join(RES, "ini", "maps", "map%d.xml" % index)).getroot()
    roads = [[(float(q.get("x")), float(q.get("y"))) for q in r.find("main")]
             for r in root.find("routes") if r.get("type") == "earth"]
    places = [(float(q.get("x")), float(q.get("y"))) for q in root.find("towerplaces")]
    smoke = [(float(e.get("x")) - 6, float(e.get("y")) - 42) for e in root.find("decorations") if e.tag == "smoke"]
    canals = [GL.smooth(c, 40) for c in lay.get("canal", [])]
    rails = lay.get("rails", False)
    rng = random.Random(500 + index)
    img = Image.new("RGB", (W, H), pal["ground"])
    d = ImageDraw.Draw(img)
    for _ in range(2600):  # ground texture: tufts and pebbles
        x, y = rng.randrange(W), rng.randrange(H)
        r = rng.randrange(2, 7)
        c = pal["ground2"] if rng.random() < 0.7 else tuple(min(255, v + 18) for v in pal["ground"])
        d.ellipse((x - r, y - r * 0.6, x + r, y + r * 0.6), fill=c)
    img = img.filter(ImageFilter.GaussianBlur(1.2))
    d = ImageDraw.Draw(img)
    for c in canals:
        pts = [fy(p) for p in c]
        thick(d, pts, (90, 84, 74), 62)      # stone banks
        thick(d, pts, (61, 111, 142), 50)    # water
        for i in range(2, len(pts) - 1, 3):
            p = pts[i]
            d.line((p[0] - 8, p[1], p[0] + 8, p[1]), fill=(120, 170, 200), width=2)
    for r in roads:
        thick(d, [fy(p) for p in r], pal["edge"], ROAD + 8)
    for r in roads:
        thick(d, [fy(p) for p in r], pal["road"], ROAD)
    for r in roads:
        for i, p in enumerate(r):
            q = fy(p)
            over_water = canals and GL.road_dist(p, canals) < 30
            if over_water:  # bridge planks and rails where a road crosses a canal
                a, b = r[min(i + 1, len(r) - 1)], r[max(i - 1, 0)]
                ang = math.atan2(-(a[1] - b[1]), a[0] - b[0]) + math.pi / 2
                dx, dy = math.cos(ang) * (ROAD / 2 + 2), math.sin(ang) * (ROAD / 2 + 2)
                d.line((q[0] - dx, q[1] - dy, q[0] + dx, q[1] + dy), fill=(140, 100, 60), width=10)
                d.ellipse((q[0] - dx - 4, q[1] - dy - 4, q[0] - dx + 4, q[1] - dy + 4), fill=(80, 56, 36))
                d.ellipse((q[0] + dx - 4, q[1] + dy - 4, q[0] + dx + 4, q[1] + dy + 4), fill=(80, 56, 36))
            elif rails:
                a, b = r[min(i + 1, len(r) - 1)], r[max(i - 1, 0)]
                ang = math.atan2(-(a[1] - b[1]), a[0] - b[0]) + math.pi / 2
                dx, dy = math.cos(ang) * 16, math.sin(ang) * 16
                d.line((q[0] - dx, q[1] - dy, q[0] + dx, q[1] + dy), fill=(120, 92, 64), width=5)
            else:
                for _ in range(3):
                    ox, oy = rng.uniform(-14, 14), rng.uniform(-14, 14)
                    d.ellipse((q[0] + ox - 3, q[1] + oy - 2, q[0] + ox + 3, q[1] + oy + 2), fill=tuple(v - 16 for v in pal["road"]))
        if rails:
            for side in (-7, 7):
                d.line([fy(p) for p in GL.offset(r, side)], fill=(90, 90, 96), width=3, joint="curve")
    for (x, y) in places:  # flat stone pads for the tower places
        q = fy((x, y))
        d.ellipse((q[0] - 40, q[1] - 18, q[0] + 40, q[1] + 22), fill=(78, 82, 70))
        d.ellipse((q[0] - 36, q[1] - 16, q[0] + 36, q[1] + 16), fill=(150, 146, 128))
    spots = [("chimney", p) for p in smoke]
    tries = 0
    while len(spots) < 30 and tries < 4000:
        tries += 1
        p = (rng.uniform(20, W - 20), rng.uniform(20, H - 40))
        if GL.road_dist(p, roads) < ROAD / 2 + 34:   # scenery never covers a road
            continue
        if canals and GL.road_dist(p, canals) < 50:
            continue
        if any(math.hypot(p[0] - q[0], p[1] - q[1]) < 62 for q in places):
            continue
        if any(math.hypot(p[0] - q[0], p[1] - q[1]) < 36 for _, q in spots):
            continue
        spots.append((rng.choice(SCENERY[region]), p))
    for kind, p in sorted(spots, key=lambda s: -s[1][1]):
        scenery(d, kind, fy(p))
    out = os.path.join(RES, "images", "maps", "map%d.jpg" % (index + 1))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    img.save(out + ".tmp.jpg", quality=85, optimize=True)
    os.replace(out + ".tmp.jpg", out)


def decor_pictures():
    out = os.path.join(RES, "images", "maps", "decor")
    os.makedirs(out, exist_ok=True)
    im = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    for r, a in ((18, 60), (13, 110), (8, 160)):
        d.ellipse((20 - r, 20 - r, 20 + r, 20 + r), fill=(225, 228, 232, a))
    im.save(os.path.join(out, "smoke.png"))
    im = Image.new("RGBA", (60, 16), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    for i in range(3):
        d.line((6 + i * 18, 8 + (i % 2) * 3, 18 + i * 18, 8 + (i % 2) * 3), fill=(200, 230, 250, 200), width=2)
    im.save(os.path.join(out, "ripple.png"))


def main():
    for i in range(len(GL.LAYOUTS)):
        paint(i)
    decor_pictures()
    print("maps: %d backgrounds" % len(GL.LAYOUTS))


if __name__ == "__main__":
    main()
