"""Brassguard sprite sources: every unit, tower, bullet and effect frame written as SVG by recipe."""
import math

OL = "#1b1d22"          # outline on every unit and tower
BRASS, COPPER, IRON, SOOT = "#c8a043", "#b86b3a", "#4a4e57", "#22252b"
STEAM, MOSS, CANAL, RED = "#e9ecef", "#5f7f3a", "#3d6f8e", "#c0392b"
FROST, FIRE, TESLA = "#8fd3ff", "#ff8a1f", "#b58cff"


def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<defs><radialGradient id="hl" cx="0.3" cy="0.25" r="0.8">'
            '<stop offset="0" stop-color="#fff" stop-opacity="0.45"/>'
            '<stop offset="0.5" stop-color="#fff" stop-opacity="0"/>'
            '<stop offset="1" stop-color="#000" stop-opacity="0.35"/></radialGradient></defs>%s</svg>'
            % (w, h, w, h, body))


def shaded(shape, fill, sw=2):
    """A shape drawn with its colour, the shared top-left light and the dark outline."""
    return ('%s fill="%s" stroke="none"/>%s fill="url(#hl)" stroke="%s" stroke-width="%g"/>'
            % (shape, fill, shape, OL, sw))


def rect(x, y, w, h, fill, r=2, sw=2):
    return shaded('<rect x="%g" y="%g" width="%g" height="%g" rx="%g"' % (x, y, w, h, r), fill, sw)


def ell(cx, cy, rx, ry, fill, sw=2):
    return shaded('<ellipse cx="%g" cy="%g" rx="%g" ry="%g"' % (cx, cy, rx, ry), fill, sw)


def poly(pts, fill, sw=2):
    return shaded('<polygon points="%s"' % " ".join("%g,%g" % p for p in pts), fill, sw)


def line(x1, y1, x2, y2, col=OL, w=2, op=1):
    return ('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g" stroke-linecap="round" '
            'opacity="%g"/>' % (x1, y1, x2, y2, col, w, op))


def dot(cx, cy, r, fill, op=1):
    return '<circle cx="%g" cy="%g" r="%g" fill="%s" opacity="%g"/>' % (cx, cy, r, fill, op)


def gear(cx, cy, r, fill=BRASS, teeth=8):
    pts = []
    for i in range(teeth * 2):
        a = math.pi * i / teeth
        rr = r if i % 2 == 0 else r * 0.72
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return poly(pts, fill, 1.5) + dot(cx, cy, r * 0.3, SOOT)


def g(body, tx=0, ty=0, sx=1, sy=1, rot=0, op=1):
    return ('<g transform="translate(%g,%g) rotate(%g) scale(%g,%g)" opacity="%g">%s</g>'
            % (tx, ty, rot, sx, sy, op, body))


# ---------------------------------------------------------------- walkers
# Each kind: body colour, head colour, scale, torso w/h, and the trait accessories.
KINDS = {
    "runner":       dict(body="#7d8a6a", head=BRASS, s=0.8, w=14, h=14, acc=["scarf"]),
    "trooper":      dict(body=IRON, head=BRASS, s=1.0, w=16, h=16, acc=["rifle"]),
    "brute":        dict(body="#5a5f69", head="#8a8f96", s=1.15, w=22, h=18, acc=["plates"]),
    "salamander":   dict(body="#a8432a", head=FIRE, s=1.0, w=16, h=16, acc=["crest"]),
    "icebreaker":   dict(body="#6f8fa8", head=FROST, s=1.0, w=18, h=16, acc=["pick"]),
    "medic":        dict(body=STEAM, head=BRASS, s=1.0, w=16, h=16, acc=["cross"]),
    "shieldbearer": dict(body="#55606e", head=BRASS, s=1.05, w=17, h=16, acc=["shield"]),
    "berserker":    dict(body="#7a2a2a", head=COPPER, s=1.05, w=18, h=16, acc=["spikes"], eye=RED),
    "spawner":      dict(body="#6b5a7a", head=BRASS, s=1.1, w=22, h=18, acc=["pods"]),
    "spawnling":    dict(body="#8a74a0", head=BRASS, s=0.6, w=12, h=10, acc=[]),
    "sharpshooter": dict(body="#3f4a3a", head=BRASS, s=1.0, w=15, h=16, acc=["longgun"]),
    "colossus":     dict(body="#3c3f46", head=COPPER, s=2.0, w=24, h=20, acc=["plates", "chimney"], eye=RED),
    "soldier":      dict(body=MOSS, head="#9aa35a", s=0.95, w=15, h=15, acc=["rifle"]),
    "hero1":        dict(body=BRASS, head=COPPER, s=1.3, w=18, h=18, acc=["hammer", "cape"], eye="#7fe0ff"),
    "hero2":        dict(body=COPPER, head=BRASS, s=1.2, w=16, h=17, acc=["wrench", "pack"], eye="#ffe07a"),
    "hero3":        dict(body="#4d6f8e", head=STEAM, s=1.2, w=15, h=17, acc=["longgun", "cape"], eye=FROST),
}


def walker(kind, facing, phase, attack=False):
    """One frame of a two-legged wind-up walker; feet at the local origin, y down."""
    k = KINDS[kind]
    w, h = k["w"], k["h"]
    eye = k.get("eye", "#ffd85a")
    swing = math.sin(2 * math.pi * phase / 6) * 3.5
    bob = abs(math.cos(2 * math.pi * phase / 6)) * 1.5
    acc = k["acc"]
    out = [ell(0, 0, w * 0.75, 4, "#000", 0).replace('opacity="1"', '') .replace('fill="#000"', 'fill="#000" fill-opacity="0.3"')]
    top = -10 - h - bob
    back, front_parts = [], []
    if "cape" in acc and facing != "front":
        back.append(poly([(-w / 2, top + 2), (w / 2, top + 2), (w / 2 + 3, -6), (-w / 2 - 3, -6)], RED, 1.5))
    if facing == "side":
        legs = [rect(-5 + swing, -12, 5, 12, IRON, 1), rect(1 - swing, -12, 5, 12, "#3a3d44", 1)]
    else:
        lift = swing * 0.6
        legs = [rect(-w / 2 + 1, -12 - max(lift, 0), 5, 12, IRON, 1),
                rect(w / 2 - 6, -12 - max(-lift, 0), 5, 12, IRON, 1)]
    out += back + legs
    # wind-up key behind the body (its bow turns with the walk)
    kw = 4 * abs(math.cos(math.pi * phase / 3)) + 1
    key = line(0, 0, -6, 0, BRASS, 3) + ell(-8, 0, 2, kw, BRASS, 1.5)
    if facing == "side":
        out.append(g(key, -w / 2, top + h / 2))
    if "pack" in acc and facing != "front":
        out.append(rect(-w / 2 - 5 if facing == "side" else -w / 2 + 2, top + 2, 8 if facing == "side" else w - 4, h - 4, COPPER, 2))
    if "pods" in acc:
        for i, px in enumerate((-w / 2 - 2, w / 2 + 2)):
            out.append(ell(px, top + h * 0.6, 4, 5, "#b58cff", 1.5))
    out.append(rect(-w / 2, top, w, h, k["body"], 4))
    if "plates" in acc:
        out.append(rect(-w / 2 + 2, top + 3, w - 4, 5, "#8a8f96", 1, 1.5))
        out.append(rect(-w / 2 + 2, top + 10, w - 4, 4, "#8a8f96", 1, 1.5))
    if "cross" in acc and facing != "back":
        out.append(rect(-2, top + 3, 4, 10, RED, 0, 1) + rect(-5, top + 6, 10, 4, RED, 0, 1))
    if "spikes" in acc:
        for sx in (-w / 2, 0, w / 2):
            out.append(poly([(sx - 3, top + 1), (sx, top - 6), (sx + 3, top + 1)], "#d0d4da", 1.5))
    if "scarf" in acc:
        tail = -w / 2 - 8 - swing if facing == "side" else -w / 2
        out.append(poly([(-w / 2, top + 1), (w / 2, top + 1), (w / 2, top + 4), (tail, top + 6 + bob)], RED, 1.5))
    if facing == "back":
        out.append(g(key, 0, top + h / 2, 1, 1, 90))
    # head
    hr = 6.5 if kind != "colossus" else 8
    hy = top - hr + 2
    out.append(ell(0, hy, hr, hr, k["head"]))
    if "crest" in acc:
        out.append(poly([(-4, hy - hr + 1), (0, hy - hr - 8 - bob), (4, hy - hr + 1)], FIRE, 1.5))
    if "chimney" in acc:
        out.append(rect(-3, hy - hr - 8, 6, 8, IRON, 1, 1.5))
    if facing == "front":
        for ex in (-2.6, 2.6):
            out.append(dot(ex, hy, 1.8, eye))
    elif facing == "side":
        out.append(dot(hr * 0.55, hy, 1.9, eye))
    # weapons in front
    arm_y = top + h * 0.45 + (2 if attack else 0)
    if facing == "side":
        if "rifle" in acc:
            front_parts.append(rect(0, arm_y, 16, 3, SOOT, 1, 1.5))
        if "longgun" in acc:
            front_parts.append(rect(-2, arm_y, 24, 3, SOOT, 1, 1.5) + dot(8, arm_y - 2, 2, FROST))
        if "pick" in acc:
            front_parts.append(line(2, arm_y + 6, 10, arm_y - 10, "#6b4a2a", 3) + poly([(4, arm_y - 12), (16, arm_y - 8), (10, arm_y - 10)], FROST, 1.5))
        if "shield" in acc:
            front_parts.append(rect(w / 2 - 2, top - 2, 6, h + 8, BRASS, 3))
        if "hammer" in acc:
            ang = -40 if attack else 10
            front_parts.append(g(line(0, 0, 0, -16, "#6b4a2a", 3) + rect(-6, -22, 12, 8, IRON, 2), w / 2, arm_y + 4, 1, 1, ang))
        if "wrench" in acc:
            front_parts.append(g(line(0, 0, 0, -12, IRON, 3) + ell(0, -14, 4, 3, IRON, 1.5), w / 2, arm_y + 4, 1, 1, 30 if attack else 60))
    elif facing == "front":
        if "shield" in acc:
            front_parts.append(rect(-w / 2 - 2, top + 2, w + 4, h + 2, BRASS, 4) + gear(0, top + h / 2 + 3, 4, COPPER))
        if "rifle" in acc or "longgun" in acc:
            front_parts.append(rect(w / 2 - 1, arm_y - 6, 3, 14, SOOT, 1, 1.5))
        if "pick" in acc:
            front_parts.append(line(w / 2, arm_y + 6, w / 2 + 4, arm_y - 10, "#6b4a2a", 3))
        if "hammer" in acc:
            front_parts.append(line(w / 2 + 2, arm_y + 4, w / 2 + 2, arm_y - 14, "#6b4a2a", 3) + rect(w / 2 - 4, arm_y - 20, 12, 8, IRON, 2))
        if "wrench" in acc:
            front_parts.append(line(w / 2 + 2, arm_y + 4, w / 2 + 2, arm_y - 10, IRON, 3))
    else:
        if "shield" in acc:
            front_parts.append(rect(w / 2 - 1, top, 4, h + 4, BRASS, 2))
    out += front_parts
    if attack:
        out.append(dot(w / 2 + 14, arm_y, 3, "#fff3b0", 0.9))
    return "".join(out)


def sky_unit(kind, phase):
    """Balloon, gyrocopter and the zeppelin boss, seen from the side facing right."""
    out = []
    bob = math.sin(2 * math.pi * phase / 6) * 2
    if kind == "balloon":
        out.append(ell(0, -38 + bob, 15, 17, "#c0392b"))
        out.append('<path d="M-15 %g Q0 %g 15 %g" fill="none" stroke="%s" stroke-width="3"/>' % (-38 + bob, -30 + bob, -38 + bob, BRASS))
        out.append(line(-8, -24 + bob, -5, -12 + bob, OL, 1.5) + line(8, -24 + bob, 5, -12 + bob, OL, 1.5))
        out.append(rect(-7, -13 + bob, 14, 9, "#7a5230", 2))
        out.append(gear(0, -44 + bob, 5))
    elif kind == "gyrocopter":
        out.append(ell(0, -20 + bob, 16, 8, COPPER))
        out.append(dot(9, -22 + bob, 3.5, FROST))
        out.append(rect(-26, -22 + bob, 12, 4, IRON, 1, 1.5))
        out.append(line(0, -28 + bob, 0, -33 + bob, OL, 3))
        span = 24 * abs(math.cos(math.pi * phase / 3)) + 4
        out.append('<ellipse cx="0" cy="%g" rx="%g" ry="2.5" fill="%s" stroke="%s" stroke-width="1.5" opacity="0.85"/>' % (-34 + bob, span, "#d0d4da", OL))
        out.append(line(-26, -24 + bob, -26, -16 + bob, "#d0d4da", 2, 0.8))
    else:  # zeppelin boss
        out.append(ell(0, -48 + bob, 48, 20, "#8a8f96"))
        for x in (-30, -12, 6, 24):
            out.append(line(x, -66 + bob, x, -30 + bob, "#5a5f69", 2))
        out.append(poly([(-46, -52 + bob), (-60, -66 + bob), (-56, -48 + bob), (-60, -32 + bob)], RED, 2))
        out.append(rect(-16, -30 + bob, 32, 12, BRASS, 3))
        for x in (-10, 0, 10):
            out.append(dot(x, -24 + bob, 2.5, "#ffd85a"))
        out.append(gear(50, -48 + bob, 7 + (phase % 2), IRON))
    return "".join(out)


def juggernaut(facing, phase, scale=1.0):
    """Tracked steam engine on treads; the treads roll with the phase."""
    out = [ell(0, 0, 26, 6, "#000").replace('fill="#000"', 'fill="#000" fill-opacity="0.3"')]
    roll = phase % 3
    if facing == "side":
        out.append(rect(-24, -12, 48, 12, SOOT, 5))
        for i in range(5):
            out.append(dot(-18 + i * 9 + roll * 3 - 3, -6, 3, IRON))
        out.append(rect(-20, -30, 34, 19, "#6e4a2f", 4))
        out.append(rect(-16, -28, 26, 4, BRASS, 1, 1.5))
        out.append(rect(6, -44, 8, 15, IRON, 2))
        out.append(rect(14, -24, 10, 8, "#8a8f96", 2))
        out.append(dot(10, -46 - roll, 4, "#cfd3d8", 0.6))
    else:
        out.append(rect(-24, -14, 10, 14, SOOT, 3) + rect(14, -14, 10, 14, SOOT, 3))
        for yy in range(3):
            out.append(line(-23, -12 + yy * 4 + roll, -15, -12 + yy * 4 + roll, IRON, 1.5))
            out.append(line(15, -12 + yy * 4 + roll, 23, -12 + yy * 4 + roll, IRON, 1.5))
        out.append(rect(-16, -32, 32, 22, "#6e4a2f", 4))
        out.append(rect(-14, -28, 28, 4, BRASS, 1, 1.5))
        out.append(rect(-4, -46, 8, 15, IRON, 2))
        if facing == "front":
            out.append(dot(-7, -20, 2.5, "#ffd85a") + dot(7, -20, 2.5, "#ffd85a"))
    return g("".join(out), 0, 0, scale, scale)


def death_frame(body, i, n=5, fall=False):
    """Frame i of a collapse: the body tips over, sheds gears and fades."""
    t = i / (n - 1)
    if fall:
        inner = g(body, 0, 30 * t, 1, 1, 35 * t, 1 - 0.7 * t)
    else:
        inner = g(body, 0, 0, 1, 1 - 0.35 * t, 75 * t, 1 - 0.6 * t)
    bits = ""
    for j in range(4):
        a = j * 1.7 + 0.6
        d = 6 + 16 * t
        bits += gear(math.cos(a) * d, -8 - math.sin(a) * d * 0.6, 3, BRASS if j % 2 else COPPER, 6)
    smoke = dot(0, -14 - 10 * t, 6 + 8 * t, "#cfd3d8", 0.5 * (1 - t) + 0.1)
    return inner + (bits if i > 0 else "") + smoke


CREEPS = ["runner", "trooper", "brute", "salamander", "icebreaker", "medic", "shieldbearer", "berserker",
          "spawner", "spawnling", "juggernaut", "sharpshooter", "balloon", "gyrocopter", "colossus", "zeppelin"]
SKY = {"balloon", "gyrocopter", "zeppelin"}
BOSSES = {"colossus", "zeppelin"}
FACINGS = {"side": 0, "front": 90, "back": 270}


def unit_body(kind, facing, phase, attack=False):
    if kind in SKY:
        return sky_unit(kind, phase)
    if kind == "juggernaut":
        return juggernaut(facing, phase, 1.0)
    k = KINDS[kind]
    return g(walker(kind, facing, phase, attack), 0, 0, k["s"], k["s"])


def walker_frames(kind, walk=6, attack=True):
    """Frames of a creep, soldier or hero: {frame name: svg}."""
    size = 128 if kind in BOSSES else (80 if kind.startswith("hero") else 64)
    cx, cy = size / 2, size - 8
    frames = {}
    facings = ["side"] if kind in SKY else ["side", "front", "back"]
    for facing in facings:
        for p in range(walk):
            body = unit_body(kind, facing, p)
            name = "%s_walk%d_%d.png" % (kind, FACINGS[facing], p + 1)
            frames[name] = svg(size, size, g(body, cx, cy))
            if facing == "side":
                frames["%s_walk180_%d.png" % (kind, p + 1)] = svg(size, size, g(body, cx, cy, -1, 1))
    if attack and kind not in SKY:
        for p in range(4):
            body = unit_body(kind, "side", 0, attack=(p in (1, 2)))
            frames["%s_attack0_%d.png" % (kind, p + 1)] = svg(size, size, g(body, cx, cy))
            frames["%s_attack180_%d.png" % (kind, p + 1)] = svg(size, size, g(body, cx, cy, -1, 1))
    for i in range(5):
        body = unit_body(kind, "side", 0)
        frames["%s_die_%d.png" % (kind, i + 1)] = svg(size, size, g(death_frame(body, i, 5, kind in SKY), cx, cy))
    return frames


# ---------------------------------------------------------------- towers
def plate(level):
    out = ell(0, 0, 36, 14, "#7c8087") + ell(0, -3, 32, 11, "#9a9ea5", 1.5)
    if level >= 3:
        out += '<ellipse cx="0" cy="-3" rx="26" ry="8" fill="none" stroke="%s" stroke-width="2"/>' % BRASS
    if level >= 5:
        for a in range(0, 360, 60):
            out += dot(29 * math.cos(math.radians(a)), -3 + 10 * math.sin(math.radians(a)), 2, BRASS)
    return out


def rings(x, y, w, n, step):
    return "".join(rect(x - 1, y - i * step, w + 2, 3, BRASS, 1, 1.5) for i in range(n))


MORTAR_PIVOT = {L: 18 + 3 * L for L in range(1, 6)}  # height of the barrel's pivot over the plate centre


def tower_body(family, L, barrel=True):
    """Static part of a tower of level L (1..5); origin at the plate centre, y down. Without `barrel` the
    mortar's tube is left off: the battle draws it as a part of its own that turns toward the target."""
    out = plate(L)
    if family == "mortar":
        w, hgt = 34 + 3 * L, 16 + 3 * L
        out += rect(-w / 2, -hgt - 4, w, hgt, IRON, 5)
        out += rings(-w / 2, -8, w, min(L, 3), 5)
        if barrel:
            barrels = 2 if L == 5 else 1
            for b in range(barrels):
                off = (b - (barrels - 1) / 2) * 16
                bw, bl = 11 + 2 * L, 20 + 3 * L
                out += g(rect(-bw / 2, -bl, bw, bl, SOOT, 3) + rect(-bw / 2 - 2, -bl, bw + 4, 5, BRASS, 2), off, -hgt - 2, 1, 1, 20)
        else:
            out += ell(0, -MORTAR_PIVOT[L], 12 + L, 5 + L * 0.5, "#8a8f96")  # the turntable under the tube
        if L >= 4:
            out += gear(-w / 2 + 2, -hgt + 2, 6)
    elif family == "gatling":
        hgt = 18 + 6 * L
        out += rect(-12 - L, -hgt, 24 + 2 * L, hgt - 2, IRON, 4) + rings(-12 - L, -8, 24 + 2 * L, L, 5)
        out += ell(0, -hgt, 15 + L, 6, "#8a8f96")
    elif family == "flamer":
        hgt = 16 + 3 * L
        out += rect(-16 - L, -hgt, 32 + 2 * L, hgt - 2, "#5a3a2a", 5)
        for i in range(L):
            x = -20 - L + i * (40 + 2 * L) / max(L, 1) + 2
            out += rect(x, -hgt - 14, 8, 20, RED if i % 2 == 0 else COPPER, 4)
        out += ell(0, -hgt, 12 + L, 5, "#8a8f96")
    elif family == "frost":
        hgt = 24 + 7 * L
        out += poly([(-14, -4), (14, -4), (10 - L * 0.5, -hgt), (-10 + L * 0.5, -hgt)], "#b9c6d2")
        for i in range(L):
            y = -10 - i * (hgt - 14) / L
            out += poly([(-16 - i % 2 * 2, y), (-24 - L, y - 6), (-14, y - 10)], FROST, 1.5)
            out += poly([(16 + i % 2 * 2, y), (24 + L, y - 6), (14, y - 10)], FROST, 1.5)
        c = 9 + L * 1.5
        out += poly([(0, -hgt - c * 2.2), (c, -hgt - c), (0, -hgt + 2), (-c, -hgt - c)], FROST)
        out += dot(-c * 0.3, -hgt - c * 1.3, c * 0.25, "#ffffff", 0.8)
    elif family == "tesla":
        hgt = 30 + 9 * L
        out += rect(-12, -10, 24, 8, IRON, 2)
        out += rect(-8, -hgt, 16, hgt - 8, COPPER, 3)
        for i in range(2 + L):
            y = -14 - i * (hgt - 20) / (2 + L)
            out += '<ellipse cx="0" cy="%g" rx="11" ry="3" fill="none" stroke="%s" stroke-width="2.5"/>' % (y, "#e0a060")
        if L >= 4:
            out += rect(-22, -hgt * 0.6, 4, hgt * 0.6 - 6, IRON, 1, 1.5) + rect(18, -hgt * 0.6, 4, hgt * 0.6 - 6, IRON, 1, 1.5)
            out += ell(-20, -hgt * 0.6, 4, 4, BRASS, 1.5) + ell(20, -hgt * 0.6, 4, 4, BRASS, 1.5)
        out += ell(0, -hgt - 7, 9 + L, 9 + L, BRASS)
        if L == 5:
            for a in range(0, 360, 45):
                x, y = math.cos(math.radians(a)) * 18, math.sin(math.radians(a)) * 18
                out += line(0, -hgt - 7, x, -hgt - 7 + y, TESLA, 1.5, 0.9)
    return out


def mortar_barrel(L):
    """The mortar's tube (two at level 5) pointing right (rotation 0) from its pivot at the canvas centre.
    Seen from above and raised toward the sky, it widens to the muzzle; it is the same on both sides of its
    axis, so it reads right at any turn."""
    out = ""
    barrels = 2 if L == 5 else 1
    bw, bl = 11 + 2 * L, 20 + 3 * L
    for b in range(barrels):
        off = (b - (barrels - 1) / 2) * 16
        near, far = bw * 0.42, bw * 0.58
        out += poly([(-6, off - near), (bl, off - far), (bl, off + far), (-6, off + near)], SOOT)
        out += rect(bl - 8, off - far - 2, 6, 2 * far + 4, BRASS, 2)
        out += ell(bl, off, 3.5, far * 0.9, "#0d0e10", 1.5)
    for b in range(barrels):
        off = (b - (barrels - 1) / 2) * 16
        out += ell(0, off, 6, 6, IRON, 2) + dot(0, off, 2.2, BRASS)
    return out


def tower_head(family, L):
    """Turning head of a gatling or flamer, pointing right (rotation 0), pivot at the canvas centre."""
    out = ""
    if family == "gatling":
        n = L + 1
        out += rect(-10, -8 - L, 20, 16 + 2 * L, BRASS, 4)
        for i in range(n):
            y = -2.5 * (n - 1) + i * 5
            out += rect(8, y - 1.5, 14 + 2 * L, 3, SOOT, 1, 1.2)
        out += rect(18 + 2 * L, -2.5 * (n - 1) - 3, 4, 5 * (n - 1) + 6, IRON, 1, 1.5)
    else:
        out += rect(-9, -7, 18, 14, COPPER, 4)
        out += rect(6, -3 - L * 0.4, 14 + 3 * L, 6 + L * 0.8, IRON, 2)
        out += dot(22 + 3 * L, 0, 3, FIRE)
    return out


TOWERS = ["mortar", "gatling", "flamer", "frost", "tesla"]


def tower_frames():
    frames = {}
    for fam in TOWERS:
        for L in range(1, 6):
            frames["%s_%d.png" % (fam, L)] = svg(96, 128, g(tower_body(fam, L), 48, 112))
            if fam == "mortar":
                # The full picture stays for the menus; the battle puts the base and the turning tube together.
                frames["mortar_base_%d.png" % L] = svg(96, 128, g(tower_body(fam, L, barrel=False), 48, 112))
                frames["mortar_barrel_%d.png" % L] = svg(96, 96, g(mortar_barrel(L), 48, 48))
            if fam in ("gatling", "flamer"):
                frames["%s_head_%d.png" % (fam, L)] = svg(64, 64, g(tower_head(fam, L), 32, 32))
    frames["bullet_shell.png"] = svg(20, 20, ell(10, 10, 6, 6, SOOT) + dot(14, 6, 2.5, FIRE))
    frames["bullet_tracer.png"] = svg(20, 8, rect(2, 2, 16, 4, BRASS, 2, 1))
    frames["bullet_bolt.png"] = svg(24, 10, poly([(2, 5), (16, 1), (22, 5), (16, 9)], FROST, 1.5))
    frames["bullet_rivet.png"] = svg(16, 16, gear(8, 8, 6, COPPER, 6))
    frames["muzzle_flash.png"] = svg(32, 32, poly([(4, 16), (14, 8), (30, 16), (14, 24)], "#fff0a0", 1))
    return frames


# ---------------------------------------------------------------- effects with names the battle screen fixes
def effect_frames():
    fx = {}
    for i in range(11):
        t = i / 10
        r = 8 + 20 * t
        body = dot(32, 32, r, "#ffb347", 0.9 * (1 - t)) + dot(32, 32, r * 0.6, "#fff3b0", 0.9 * (1 - t) ** 2)
        for j in range(6):
            a = j * math.pi / 3 + 0.3
            body += dot(32 + math.cos(a) * r, 32 + math.sin(a) * r * 0.6, 3 + 4 * t, "#6b6f77", 0.7 * (1 - t))
        fx[("splash", "splash1_%04d.png" % (i + 1))] = svg(64, 64, body)
    for i in range(6):
        pts, x = [], 0
        rnd = [(7 * (i + 1) * (j + 3)) % 11 - 5 for j in range(9)]
        for j in range(9):
            pts.append("%g,%g" % (j * 16, 12 + rnd[j] * (1.6 if j not in (0, 8) else 0)))
        d = " ".join(pts)
        body = ('<polyline points="%s" fill="none" stroke="%s" stroke-width="6" opacity="0.5" stroke-linejoin="round"/>'
                '<polyline points="%s" fill="none" stroke="#ffffff" stroke-width="2" stroke-linejoin="round"/>' % (d, TESLA, d))
        fx[("lighting", "lighting%04d.png" % (i + 1))] = svg(128, 24, body)
    for size, w in (("tank", 48), ("man", 32)):
        for i in range(4):
            body = ""
            for j in range(3):
                a = (i * 47 + j * 120) % 360
                x1, y1 = w / 2 + math.cos(math.radians(a)) * w * 0.4, w / 2 + math.sin(math.radians(a)) * w * 0.4
                x2, y2 = w / 2 + math.cos(math.radians(a + 50)) * w * 0.2, w / 2 + math.sin(math.radians(a + 50)) * w * 0.2
                body += line(x1, y1, x2, y2, TESLA, 3, 0.7) + line(x1, y1, x2, y2, "#ffffff", 1.2)
            fx[("electro", "electro_%s_%04d.png" % (size, i + 1))] = svg(w, w, body)
    for i in range(10):
        ph = 2 * math.pi * i / 10
        body = ""
        for j, (col, sc) in enumerate(((RED, 1.0), (FIRE, 0.75), ("#ffe07a", 0.45))):
            hgt = (34 + 6 * math.sin(ph + j)) * sc
            wid = 12 * sc
            sway = 3 * math.sin(ph * 2 + j)
            body += '<path d="M%g 46 Q%g %g %g %g Q%g %g %g 46 Z" fill="%s" opacity="0.9"/>' % (
                16 - wid, 16 - wid, 46 - hgt * 0.5, 16 + sway, 46 - hgt, 16 + wid, 46 - hgt * 0.5, 16 + wid, col)
        fx[("fire2", "fire2_%04d.png" % (i + 1))] = svg(32, 48, body)
    for atlas, prefix, col in (("healing.blue", "hill_blue_", "#7fd8ff"), ("healing.red", "hill_red", "#ff7f7f")):
        for i in range(19):
            t = i / 18
            body = ""
            for j in range(5):
                x = 8 + j * 8 + 3 * math.sin(t * 6 + j)
                y = 60 - ((t * 50 + j * 11) % 50)
                op = math.sin(math.pi * t) * 0.9
                body += poly([(x, y - 4), (x + 1.5, y - 1.5), (x + 4, y), (x + 1.5, y + 1.5), (x, y + 4),
                              (x - 1.5, y + 1.5), (x - 4, y), (x - 1.5, y - 1.5)], col, 0.8).replace('<polygon', '<polygon opacity="%g"' % op)
            body += rect(20, 52 - t * 10, 8, 3, col, 1, 0) + rect(22.5, 49.5 - t * 10, 3, 8, col, 1, 0)
            fx[(atlas, "%s%04d.png" % (prefix, i + 1))] = svg(48, 64, body)
    return fx


def loose_effects():
    """Pictures loaded by file name rather than from an atlas."""
    pics = {}
    pics["images/effects/ice_block.png"] = svg(48, 56, poly([(6, 14), (24, 4), (42, 14), (42, 44), (24, 54), (6, 44)],
                                                            FROST, 2).replace('<polygon', '<polygon fill-opacity="0.7"', 1)
                                                 + line(12, 18, 20, 40, "#ffffff", 2, 0.8) + line(30, 14, 36, 30, "#ffffff", 1.5, 0.7))
    for k in range(1, 4):
        pts = [(20 + math.cos(a) * (16 + (k * a * 7) % 4), 10 + math.sin(a) * (7 + (k * 3 + a) % 2))
               for a in [i * math.pi / 5 for i in range(10)]]
        pics["images/effects/ice%d.png" % k] = svg(40, 20, poly(pts, FROST, 1).replace('<polygon', '<polygon fill-opacity="0.6"', 1))
    return pics


# ---------------------------------------------------------------- skill and bonus units
def misc_frames():
    f = {}
    plane = (ell(0, 0, 34, 8, IRON) + poly([(-6, -2), (10, -2), (4, 20), (-10, 20)], "#5a5f69") + poly([(-30, -2), (-36, -16), (-26, -2)], RED)
             + dot(22, -2, 3, FROST) + rect(30, -10, 3, 20, BRASS, 1, 1))
    f["airship_plane.png"] = svg(96, 64, g(plane, 46, 26))
    f["airship_bomb.png"] = svg(16, 24, ell(8, 13, 5, 8, SOOT) + poly([(4, 4), (12, 4), (8, 8)], BRASS, 1))
    f["bonus_bomb.png"] = svg(40, 40, rect(6, 14, 28, 20, "#8b5a2b", 3) + rect(10, 8, 6, 10, RED, 2, 1.5) + rect(18, 8, 6, 10, RED, 2, 1.5)
                              + line(22, 8, 28, 2, OL, 1.5) + dot(28, 2, 2.5, FIRE))
    f["bonus_clock.png"] = svg(40, 40, ell(20, 22, 15, 15, BRASS) + ell(20, 22, 11, 11, STEAM, 1.5) + line(20, 22, 20, 14) + line(20, 22, 26, 24) + rect(17, 3, 6, 5, BRASS, 1, 1.5))
    f["bonus_magnet.png"] = svg(40, 40, '<path d="M8 8 L8 24 A12 12 0 0 0 32 24 L32 8 L24 8 L24 24 A4 4 0 0 1 16 24 L16 8 Z" fill="%s" stroke="%s" stroke-width="2"/>' % (RED, OL)
                                + rect(8, 4, 8, 6, STEAM, 1, 1.5) + rect(24, 4, 8, 6, STEAM, 1, 1.5))
    f["base_flag.png"] = svg(40, 56, line(10, 54, 10, 6, IRON, 3) + poly([(11, 6), (34, 12), (11, 20)], BRASS, 1.5) + gear(20, 13, 3, COPPER, 6) + ell(10, 52, 8, 3, "#7c8087", 1.5))
    f["sniper_aim.png"] = svg(40, 40, '<circle cx="20" cy="20" r="14" fill="none" stroke="%s" stroke-width="2.5"/>' % RED + line(20, 2, 20, 12, RED, 2) + line(20, 28, 20, 38, RED, 2) + line(2, 20, 12, 20, RED, 2) + line(28, 20, 38, 20, RED, 2))
    f["rally_ring.png"] = svg(64, 32, '<ellipse cx="32" cy="16" rx="28" ry="12" fill="none" stroke="%s" stroke-width="3" stroke-dasharray="6 4"/>' % BRASS)
    return f
