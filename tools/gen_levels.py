#!/usr/bin/env python3
"""Writes the campaign and survival levels, their wave lists, levels.xml and the painted map backgrounds."""
import math
import os
import sys
sys.dont_write_bytecode = True  # keep art/ and tools/ free of caches
import random

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xmlw import E, write  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RES = os.path.join(ROOT, "resources")
W, H = 1024, 768
LANE = 15      # left and right lanes beside the main line
ROAD = 46      # painted road width

# Road layouts in map units (y up). Each level: earth roads, sky lines, hero-only spurs.
LAYOUTS = [
    # meadows
    dict(earth=[[(-30, 560), (220, 560), (300, 470), (300, 330), (520, 290), (700, 330), (780, 470), (860, 520), (1060, 520)]]),
    dict(earth=[[(-30, 200), (200, 220), (320, 380), (520, 420), (640, 580), (820, 600), (1060, 640)]],
         sky=[[(-40, 700), (1064, 300)]]),
    dict(earth=[[(-30, 640), (180, 600), (260, 440), (480, 400), (560, 240), (800, 200), (1060, 180)],
                [(300, -30), (340, 160), (480, 400)]],
         hero=[[(560, 240), (700, 420), (860, 460)]]),
    dict(earth=[[(520, 800), (500, 620), (300, 560), (200, 400), (320, 240), (560, 200), (760, 300), (860, 460), (1060, 480)]],
         sky=[[(-40, 120), (1064, 640)]]),
    # canals
    dict(earth=[[(-30, 380), (200, 380), (280, 560), (520, 600), (620, 420), (560, 240), (760, 160), (1060, 200)]],
         canal=[[(-20, 700), (400, 720), (1044, 690)], [(900, -20), (880, 300), (940, 788)]]),
    dict(earth=[[(-30, 600), (240, 620), (360, 480), (300, 300), (460, 180), (700, 220), (820, 400), (1060, 420)],
                [(1060, 700), (860, 660), (760, 520), (820, 400)]],
         canal=[[(-20, 90), (500, 70), (1044, 100)], [(600, -20), (580, 400), (620, 788)]]),
    dict(earth=[[(200, 800), (240, 600), (440, 520), (500, 320), (340, 180), (420, -30)],
                [(1060, 600), (820, 560), (700, 400), (500, 320)]],
         sky=[[(1064, 160), (-40, 560)]], canal=[[(-20, 380), (300, 420), (1044, 330)]]),
    dict(earth=[[(-30, 200), (260, 200), (360, 360), (620, 380), (700, 560), (520, 660), (300, 620), (260, 800)]],
         sky=[[(1064, 720), (-40, 420)], [(1064, 80), (-40, 300)]], canal=[[(-20, 520), (500, 470), (1044, 500)]],
         hero=[[(620, 380), (840, 420), (900, 560)]]),
    # rail yards
    dict(earth=[[(-30, 520), (300, 520), (420, 380), (700, 380), (800, 240), (1060, 240)]], rails=True),
    dict(earth=[[(-30, 660), (240, 640), (300, 460), (180, 300), (320, 140), (640, 160), (760, 340), (700, 520), (900, 600), (1060, 600)]],
         rails=True),
    dict(earth=[[(-30, 300), (220, 320), (380, 200), (640, 220), (760, 400), (600, 560), (780, 680), (1060, 660)],
                [(300, -30), (330, 90), (380, 200)]],
         sky=[[(-40, 740), (1064, 420)]], rails=True),
    dict(earth=[[(-30, 420), (200, 440), (300, 600), (540, 640), (640, 460), (500, 300), (620, 140), (880, 160), (1060, 300)],
                [(1060, 720), (880, 620), (760, 520), (640, 460)]],
         sky=[[(-40, 120), (1064, 700)], [(1064, 40), (-40, 640)]], rails=True,
         hero=[[(200, 440), (140, 220), (300, 120)]]),
    # survival
    dict(earth=[[(-30, 400), (240, 400), (360, 560), (640, 560), (760, 400), (640, 240), (360, 240), (240, 100), (-30, 60)]]),
    dict(earth=[[(-30, 640), (300, 620), (420, 420), (300, 220), (560, 120), (820, 220), (1060, 200)],
                [(1060, 660), (800, 600), (640, 460), (420, 420)]], sky=[[(-40, 300), (1064, 500)]],
         canal=[[(-20, 330), (500, 350), (1044, 320)]]),
    dict(earth=[[(-30, 200), (300, 240), (480, 420), (760, 440), (860, 620), (1060, 640)],
                [(500, -30), (480, 160), (480, 420)]], sky=[[(1064, 80), (-40, 700)]], rails=True),
]
REGION = ["meadow"] * 4 + ["canal"] * 4 + ["rail"] * 4 + ["meadow", "canal", "rail"]


def smooth(ctrl, step=28):
    """Rounds the corners of a control polyline and resamples it evenly."""
    pts = []
    n = len(ctrl)
    for i in range(n - 1):
        p0 = ctrl[max(i - 1, 0)]
        p1, p2 = ctrl[i], ctrl[i + 1]
        p3 = ctrl[min(i + 2, n - 1)]
        seg = math.hypot(p2[0] - p1[0], p2[1] - p1[1])
        k = max(int(seg / step), 1)
        for j in range(k):
            t = j / k
            t2, t3 = t * t, t * t * t
            x = 0.5 * ((2 * p1[0]) + (-p0[0] + p2[0]) * t + (2 * p0[0] - 5 * p1[0] + 4 * p2[0] - p3[0]) * t2 + (-p0[0] + 3 * p1[0] - 3 * p2[0] + p3[0]) * t3)
            y = 0.5 * ((2 * p1[1]) + (-p0[1] + p2[1]) * t + (2 * p0[1] - 5 * p1[1] + 4 * p2[1] - p3[1]) * t2 + (-p0[1] + 3 * p1[1] - 3 * p2[1] + p3[1]) * t3)
            pts.append((x, y))
    pts.append(ctrl[-1])
    return pts


def offset(pts, d):
    out = []
    for i, p in enumerate(pts):
        a = pts[max(i - 1, 0)]
        b = pts[min(i + 1, len(pts) - 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        ln = math.hypot(dx, dy) or 1
        out.append((p[0] - dy / ln * d, p[1] + dx / ln * d))
    return out


def seg_dist(p, a, b):
    ax, ay, bx, by = a[0], a[1], b[0], b[1]
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0 if l2 == 0 else max(0, min(1, ((p[0] - ax) * dx + (p[1] - ay) * dy) / l2))
    return math.hypot(p[0] - ax - t * dx, p[1] - ay - t * dy)


def road_dist(p, roads):
    return min(seg_dist(p, r[i], r[i + 1]) for r in roads for i in range(len(r) - 1))


def tower_places(roads, rng, want, avoid=()):
    """Flat spots beside the bends first, then along the straights; never on a road, never crowded."""
    cands = []
    for r in roads:
        for i in range(1, len(r) - 1):
            a, b, c = r[i - 1], r[i], r[i + 1]
            h1 = math.atan2(b[1] - a[1], b[0] - a[0])
            h2 = math.atan2(c[1] - b[1], c[0] - b[0])
            turn = abs((h2 - h1 + math.pi) % (2 * math.pi) - math.pi)
            for side in (-1, 1):
                for dist in (62, 78):
                    q = offset([a, b, c], side * dist)[1]
                    cands.append((turn + rng.random() * 0.05, q))
    cands.sort(key=lambda c: -c[0])
    places = []
    for _, q in cands:
        if not (50 < q[0] < W - 50 and 50 < q[1] < H - 60):
            continue
        if road_dist(q, roads) < 52:
            continue
        if avoid and road_dist(q, avoid) < 62:
            continue
        if any(math.hypot(q[0] - p[0], (q[1] - p[1]) * 1.5) < 95 for p in places):
            continue
        places.append((round(q[0]), round(q[1])))
        if len(places) >= want:
            break
    return places


# ---------------------------------------------------------------- waves
TIERS = [
    ["runner", "trooper"],
    ["runner", "trooper", "balloon"],
    ["runner", "trooper", "brute"],
    ["trooper", "brute", "medic", "balloon"],
    ["trooper", "brute", "salamander", "medic"],
    ["trooper", "salamander", "spawner", "icebreaker"],
    ["brute", "icebreaker", "shieldbearer", "gyrocopter", "spawner"],
    ["brute", "berserker", "shieldbearer", "gyrocopter", "balloon", "medic"],
    ["trooper", "brute", "juggernaut", "berserker", "salamander"],
    ["runner", "brute", "sharpshooter", "juggernaut", "medic", "shieldbearer"],
    ["icebreaker", "berserker", "sharpshooter", "spawner", "juggernaut", "gyrocopter"],
    ["brute", "berserker", "juggernaut", "sharpshooter", "gyrocopter", "balloon", "shieldbearer", "spawner"],
]
SCORE = {"runner": 5, "trooper": 7, "brute": 14, "salamander": 11, "icebreaker": 11, "medic": 12, "shieldbearer": 14,
         "berserker": 14, "spawner": 12, "spawnling": 2, "juggernaut": 30, "sharpshooter": 12, "balloon": 10,
         "gyrocopter": 10, "colossus": 150, "zeppelin": 150}
GAP = {"runner": 0.9, "trooper": 1.3, "brute": 2.0, "juggernaut": 3.5, "colossus": 6, "zeppelin": 6}
SKY = {"balloon", "gyrocopter", "zeppelin"}
WAVES = [8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20]
BOSS = {3: ["colossus"], 7: ["zeppelin"], 11: ["colossus", "zeppelin"]}


def make_waves(level, hard, earth_n, sky_idx, rng, survival=False):
    tier = TIERS[min(level, 11)]
    n_waves = 6 if survival else WAVES[level]
    waves = []
    # the first region is played with level-one towers only (no research yet), so it stays gentle
    base_hp = [0.75, 0.8, 0.85, 0.62, 0.9, 0.72, 0.7, 0.65, 2.7, 2.4, 2.5, 1.05][min(level, 11)]
    # hard is played with the research of the finished campaign: the middle levels need the most extra
    hp = base_hp * ({4: 1.1, 5: 1.35, 6: 1.6, 9: 0.85, 10: 1.0}.get(level, 1.12 if level < 4 else 1.0 if level < 8 else 0.65) if hard else 1.0)
    for w in range(n_waves):
        if w == 0:
            kinds = [tier[0]]          # a calm first wave
        elif w < 3 or level < 2:
            kinds = tier[: 2 + w // 3]
        else:
            kinds = rng.sample(tier, min(len(tier), 2 + (w % 3)))
        count = int((5 + w * (1.0 if level < 8 else 0.85) + level * (0.25 if w == 0 else 0.5)) * ((1.2 if level < 6 else 1.1) if hard else 1.0))
        entries = []
        for i in range(count):
            k = kinds[i % len(kinds)]
            if k in SKY and (not sky_idx or i % (4 if level < 6 else 3) != 0):
                k = tier[0]  # flyers stay a minority until every region has its anti-air
            if k == "juggernaut" and (i // len(kinds)) % 3 != 0:
                k = tier[0]  # a third of its slots: three lives a leak, so a crowd of them is a defeat
            ri = (rng.choice(sky_idx) if k in SKY else (i % earth_n))
            entries.append((k, ri))
        if level in BOSS and w == n_waves - 1 and not survival:
            for b in BOSS[level]:
                entries.append((b, sky_idx[0] if b in SKY else 0))
        if hard and w >= (4 if level < 4 else 2):
            extra = tier[-1]
            entries.append((extra, rng.choice(sky_idx) if extra in SKY and sky_idx else 0))
        elems = []
        for k, ri in entries:
            if k in SKY and not sky_idx:
                continue
            # bosses carry their own weight; the first one meets only level-one towers
            rate = {3: 0.45, 7: 0.25, 11: 0.85}.get(level, 1.0) * ((1.0 if level == 7 else 1.15) if hard else 1.0) if k in ("colossus", "zeppelin") else hp
            # hard mode sends more creeps but pays less for each, so it never buys its way out
            score = max(1, int(SCORE[k] * (0.7 if hard else 1.0)))
            a = {"name": k, "healthrate": round(rate, 2), "score": score, "delay": GAP.get(k, 1.5)}
            if ri:
                a["routeindex"] = ri
            elems.append(E("creep", a))
        sky_only = all(k in SKY for k, _ in entries)
        # early levels leave more time between waves: the player is still learning to build
        gap = 40 if level < 4 else 30
        waves.append(E("wave", {"routetype": "sky" if sky_only else "earth", "delayonewave": 0 if w == 0 else gap,
                                "defaulthealthrate": 1, "defaultscore": 5, "defaultdelay": 1.5,
                                "defaultroutesubtype": "random", "defaultrouteindex": 0}, *elems))
    return waves


# ---------------------------------------------------------------- decorations
def decor_positions(roads, places, water, region, rng, n=26):
    kinds = {"meadow": ["tree"], "canal": ["tree", "crate"], "rail": ["chimney", "crate"]}[region]
    spots = []
    tries = 0
    while len(spots) < n and tries < 3000:
        tries += 1
        p = (rng.uniform(20, W - 20), rng.uniform(20, H - 40))
        if road_dist(p, roads) < ROAD / 2 + 34:   # decorations never cover a road
            continue
        if any(math.hypot(p[0] - q[0], p[1] - q[1]) < 60 for q in places):
            continue
        if any(x0 - 20 < p[0] < x1 + 20 and y0 - 20 < p[1] < y1 + 40 for (x0, y0, x1, y1) in water):
            continue
        if any(math.hypot(p[0] - q[0], p[1] - q[1]) < 36 for _, q in spots):
            continue
        spots.append((rng.choice(kinds), p))
    return spots


def pts_elem(tag, pts):
    return E(tag, {}, *[E("point", {"x": round(x, 1), "y": round(y, 1)}) for x, y in pts])


def route_elem(name, layer, pts, hero=False):
    return E("route", {"name": name, "type": layer, "onlyforhero": "yes" if hero else "no"},
             pts_elem("main", pts), pts_elem("left", offset(pts, LANE)), pts_elem("right", offset(pts, -LANE)))


def level(index):
    rng = random.Random(1000 + index)
    lay = LAYOUTS[index]
    region = REGION[index]
    survival = index >= 12
    li = min(index, 11) if not survival else [4, 7, 10][index - 12]
    # a branch joins the first road and follows it to the exit: creeps must never stop at the junction
    first = lay["earth"][0]
    ctrl = [first]
    for r in lay["earth"][1:]:
        j = min(range(len(first)), key=lambda k: math.hypot(first[k][0] - r[-1][0], first[k][1] - r[-1][1]))
        ctrl.append(list(r) + list(first[j + 1:]))
    earth = [smooth(r) for r in ctrl]
    sky = [[(x, y) for x, y in r] for r in lay.get("sky", [])]
    sky = [smooth([r[0], ((r[0][0] + r[1][0]) / 2, (r[0][1] + r[1][1]) / 2 + 40), r[1]], 60) for r in sky]
    hero = [smooth(r) for r in lay.get("hero", [])]
    routes, n = [], 0
    for r in earth:
        routes.append(route_elem(n, "earth", r)); n += 1
    sky_idx = []
    for r in sky:
        routes.append(route_elem(n, "sky", r)); sky_idx.append(n); n += 1
    for r in hero:
        routes.append(route_elem(n, "earth", r, hero=True)); n += 1
    want = [9, 10, 12, 13, 12, 13, 14, 14, 14, 14, 15, 15][li]
    canals = [smooth(c, 40) for c in lay.get("canal", [])]
    places = tower_places(earth, rng, want, hero + canals)  # only beside roads that creeps walk
    closed = 0 if li < 2 else min(2 + li // 4, len(places) // 3)
    place_elems = [E("place", {"x": x, "y": y, "active": "no" if i >= len(places) - closed else "yes"})
                   for i, (x, y) in enumerate(places)]
    # hero base: beside the last stretch of the first road, where creeps arrive
    base_src = earth[0][int(len(earth[0]) * 0.7)]
    base = offset(earth[0], 30)[int(len(earth[0]) * 0.7)]
    decor = decor_positions(earth + hero + canals, places, [], region, rng)
    decorations = [E("base_point", {"x": round(base[0]), "y": round(base[1]), "z": 0})]
    smoke = [p for k, p in decor if k == "chimney"][:3]
    for p in smoke:
        decorations.append(E("smoke", {"x": round(p[0] + 6), "y": round(p[1] + 42), "z": 0}))
    for c in canals:  # glints on the canal water, away from the bridges
        for q in c[3::6]:
            if road_dist(q, earth + hero) > 70 and 30 < q[0] < W - 30 and 30 < q[1] < H - 30:
                decorations.append(E("ripple", {"x": round(q[0]), "y": round(q[1]), "z": -9000}))
    earth_n = len(earth)
    kids = [E("routes", {}, *routes), E("towerplaces", {}, *place_elems)]
    lives = 20
    start = 300 + 50 * li
    excl = {0: "flamer,frost,tesla", 1: "frost,tesla", 2: "frost,tesla", 3: "tesla", 4: "tesla"}.get(li, "")
    mode = lambda tag, gears, hp, exclude, cd: E(tag, {"startscore": gears, "healths": hp, "star1": 1, "star2": hp - 8,
                                                     "star3": hp - 2, "exclude": exclude, "wave_cooldown": cd})
    kids.append(mode("normal", start, lives, excl, 30))
    kids.append(mode("hard", int(start * 0.8), 15, excl, 25))
    kids.append(mode("survival", start + 100, 20, "", 20))
    ev = []
    if index == 0:
        ev.append(E("event", {"name": "startwave1"}, E("playsound", {"sound": "##sound_dir##game_start##sound_ext##"})))
    if index in (3, 7, 11):
        ev.append(E("event", {"name": "startwave%d" % WAVES[li]}, E("playsound", {"sound": "##sound_dir##laser_charge##sound_ext##"})))
    if index >= 2:
        ev.append(E("event", {"name": "oncreateheroes"}, E("heromove", {"hero": "hero1", "to": "%dx%d" % (round(base[0]), round(base[1]))})))
    kids.append(E("events", {}, *ev))
    nw = make_waves(li, False, earth_n, sky_idx, rng, survival)
    hw = make_waves(li, True, earth_n, sky_idx, rng, survival)
    sw = make_waves(max(li, 3), False, earth_n, sky_idx, rng, True)
    # health grows slowly while only level-one towers exist (first region), faster once research pays off
    inc = 0.02 if li < 4 else 0.035
    kids.append(E("waves", {"defaultdelayonewave": 28, "rate": 1, "rateinc": inc, "infinitymodewavestrech": 1.5}, *nw))
    kids.append(E("waves_hard", {"defaultdelayonewave": 25, "rate": 1, "rateinc": inc + 0.015, "infinitymodewavestrech": 1.5}, *hw))
    # the first survival map is met with the least research: its endless waves grow fastest
    sinc = {12: 0.14, 13: 0.08, 14: 0.07}.get(index, 0.08)
    kids.append(E("waves_survival", {"defaultdelayonewave": 20, "rate": 1, "rateinc": sinc, "infinitymodewavestrech": 1.4}, *sw))
    kids.append(E("decorations", {}, *decorations))
    kind = "Survival level" if survival else "Campaign level"
    write(os.path.join(RES, "ini", "maps", "map%d.xml" % index), E("level", {}, *kids),
          "%s %d (%s): routes, tower places, waves per mode and decorations." % (kind, index + 1, region))
    return len(nw), len(hw)


def animations():
    """Node files of the decorations the levels name."""
    A = os.path.join(RES, "ini", "maps", "animations")
    write(os.path.join(A, "base_point.xml"),
          E("node", {}, E("children", {},
            E("node", {"type": "sprite", "name": "flag", "image": "base_flag.png", "center": "0.3x0.05",
                       "animation": "RepeatForever[Sequence[SkewTo[0.8,3,0],SkewTo[0.8,-3,0]]]"}))),
          "Hero base marker: a brass banner beside the road. The map applies this file to its decoration\n     node, so the picture is a child of it.")
    write(os.path.join(A, "smoke.xml"),
          E("node", {"type": "node"}, E("children", {},
            E("node", {"type": "sprite", "image": "images/maps/decor/smoke.png", "opacity": 0,
                       "animation": "RepeatForever[Sequence[Spawn[FadeTo[0.6,180],MoveBy[2,6,40],ScaleTo[2,1.8,1.8]],FadeOut[0.4],MoveBy[0,-6,-40],ScaleTo[0,1,1]]]"}))),
          "Chimney smoke drifting up from a rail-yard shed.")
    write(os.path.join(A, "ripple.xml"),
          E("node", {}, E("children", {},
            E("node", {"type": "sprite", "name": "ripple", "image": "images/maps/decor/ripple.png", "opacity": 140,
                       "animation": "RepeatForever[Sequence[FadeTo[1.5,60],FadeTo[1.5,160]]]"}))),
          "Light on canal water. The map applies this file to its decoration node, so the picture is a child.")


def levels_xml(counts):
    kids = []
    for i in range(15):
        survival = i >= 12
        # research is what carries a player through the later regions: a level won well pays for about
        # one laboratory step of the coming towers
        a = {"star1": 60 + 20 * i, "star2": 90 + 30 * i, "star3": 120 + 40 * i, "tickets": 1 + i // 4,
             "starhard": 160 + 40 * i, "starshard": 1, "ticketshard": 2 + i // 4,
             "excludetext": {0: "flamer,frost,tesla", 1: "frost,tesla", 2: "frost,tesla", 3: "tesla", 4: "tesla"}.get(i, "") if not survival else "",
             "fuel": 1 if i < 6 else 2, "fuelhard": 2 if i < 6 else 3, "gold": 0}
        if survival:
            a.update({"star1": 10, "star2": 10, "star3": 10, "fuel": 2, "fuelhard": 2})
        kids.append(E("level_%d" % (i + 1), a))
    write(os.path.join(RES, "ini", "levels.xml"), E("levels", {}, *kids),
          "Level prices and rewards: gold per star, tickets, fuel; entries 13-15 are the survival maps.")
    write(os.path.join(RES, "ini", "realgold.xml"), E("realgold", {}, E("default", {"value": 300})),
          "Starting gold of a new player.")


def main():
    counts = [level(i) for i in range(15)]
    animations()
    levels_xml(counts)
    print("levels:", counts)


if __name__ == "__main__":
    main()
