#!/usr/bin/env python3
"""Checks the shipped battle content for broken references: units, frames, pictures, sounds, routes and places."""
import math
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RES = os.path.join(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "resources"))
ISO = 1.25
problems = []


def bad(path, where, msg):
    problems.append("%s: %s: %s" % (os.path.relpath(path, RES), where, msg))


def parse(path):
    try:
        return ET.parse(path).getroot()
    except (ET.ParseError, OSError) as e:
        bad(path, "/", "does not parse (%s)" % e)
        return None


def atlas_frames():
    frames = {}
    for d, _, files in os.walk(os.path.join(RES, "images")):
        for f in files:
            if f.endswith(".plist"):
                text = open(os.path.join(d, f)).read()
                png = os.path.join(d, f[:-6] + ".png")
                if not os.path.exists(png):
                    bad(os.path.join(d, f), "metadata", "texture %s missing" % os.path.basename(png))
                for name in re.findall(r"<key>([^<]+\.png)</key>\s*<dict>", text):
                    if name in frames:
                        bad(os.path.join(d, f), "frames/" + name, "frame also in %s" % frames[name])
                    frames[name] = f
    return frames


FRAMES = atlas_frames()
MACROS = {"sound_dir": "audio/sound/", "sound_ext": ".mp3", "music_dir": "audio/music/", "music_ext": ".mp3"}


def picture_ok(name):
    return name in FRAMES or os.path.exists(os.path.join(RES, name))


def sound_ok(value):
    v = re.sub(r"##(\w+)##", lambda m: MACROS.get(m.group(1), m.group(0)), value)
    return "##" not in v and os.path.exists(os.path.join(RES, v))


STATES = {"enter", "sleep", "cocking", "relaxation", "readyfire", "charging", "waittarget", "move", "stop", "death"}
EVENTS = {"seetarget", "ready", "charge", "notarget", "relax", "sleep", "move", "stop", "die", "live"}


def unit_exists(name):
    return os.path.exists(os.path.join(RES, "ini", "units", name + ".xml"))


def check_unit(path, kind):
    root = parse(path)
    if root is None:
        return None
    for attr in ("unittype", "unitlayer", "health"):
        if root.get(attr) in (None, ""):
            bad(path, "/", "attribute %s missing" % attr)
    for el in root.iter():
        img = el.get("image")
        if img and not picture_ok(img):
            bad(path, el.tag, "picture %s not found" % img)
        for key in ("value", "animation", "action"):
            for fl in re.findall(r"frames:([^\]]+)\]", el.get(key, "")):
                for fr in fl.split(","):
                    if not picture_ok(fr):
                        bad(path, el.tag, "frame %s not found" % fr)
        if el.tag == "playsound" and not sound_ok(el.get("sound", "")):
            bad(path, "playsound", "sound %s not found" % el.get("sound"))
        if el.tag in ("createunit", "createunit_reverseroute"):
            for u in el.get("units", "").split(","):
                if not unit_exists(u):
                    bad(path, el.tag, "unit %s has no file" % u)
        if el.tag == "createunits":
            for key in ("name", "skillname"):
                if not unit_exists(el.get(key, "")):
                    bad(path, "active_skills/createunits", "%s %s has no unit file" % (key, el.get(key)))
    if root.get("bullet") and not os.path.exists(os.path.join(RES, root.get("bullet"))):
        bad(path, "/", "bullet %s missing" % root.get("bullet"))
    m = root.find("machine_unit")
    if m is None and kind == "airbomb":
        return root  # an air strike runs on its actions, not on the unit machine
    if m is None:
        bad(path, "/", "no machine_unit")
        return root
    table = {}
    for t in list(m.find("transitions") or []):
        if len(t.attrib) != 1:
            bad(path, "machine_unit/transitions/" + t.tag, "expected exactly one attribute")
            continue
        ev, to = list(t.attrib.items())[0]
        if t.tag not in STATES or ev not in EVENTS or to not in STATES:
            bad(path, "machine_unit/transitions/" + t.tag, "unknown state or event")
        if ev in ("seetarget", "notarget") and to == t.tag:
            bad(path, "machine_unit/transitions/" + t.tag, "self-mapped %s" % ev)
        table.setdefault((t.tag, ev), to)
    used = {s for s, _ in table} | set(table.values())
    if kind == "bullet":
        used = {s for s, _ in table}  # a bullet's state after death is only its way out
    for s in used - {"death"}:
        if (s, "die") not in table:
            bad(path, "machine_unit/transitions", "state %s has no die transition" % s)
    if ("death", "stop") not in table:
        bad(path, "machine_unit/transitions", "death has no stop transition")
    if ("death", "notarget") in table:
        bad(path, "machine_unit/transitions", "death must not leave on notarget")
    rf = m.find("params/state_readyfire")
    if kind in ("tower", "creep", "hero") and (rf is None or int(rf.get("charge_volume", "0")) < 1):
        bad(path, "machine_unit/params/state_readyfire", "charge_volume must be at least 1")
    angles = root.find("mover/params/allowangles")
    if angles is not None:
        angs = [int(a) for a in angles.get("value").split(",")]
        th = root.find("mover/params/thresold")
        if th is None or float(th.get("value", "0")) < 1:
            bad(path, "mover/params/thresold", "needed (>= 1) with allowed angles")
        names = {e.get("name") for e in root.iter("event")}
        if kind in ("creep", "hero", "desant"):
            for a in angs:
                if "on_rotate%d" % a not in names:
                    bad(path, "events", "on_rotate%d missing" % a)
        if root.get("damagebysector") == "yes" and len(angs) > 1:
            step = 360 / len(angs)
            if float(root.get("sectorangle", 0)) < step / 2:
                bad(path, "/", "sectorangle below half the facing step")
    if kind == "creep":
        if root.get("start_state", m.get("start_state")) != "move" or table.get(("move", "move")) != "move":
            bad(path, "machine_unit", "creeps start in move with move->move")
        for r in ("fireResist", "iceResist", "electroResist"):
            pos = root.find("effects/positive")
            if pos is not None and pos.get(r) is not None and float(pos.get(r)) <= 0:
                bad(path, "effects/positive", "%s must be above 0" % r)
    return root


def check_units():
    units = {}
    d = os.path.join(RES, "ini", "units")
    for f in sorted(os.listdir(d)):
        if f.endswith(".xml"):
            root = ET.parse(os.path.join(d, f)).getroot() if os.path.exists(os.path.join(d, f)) else None
            kind = root.get("unittype") if root is not None else ""
            units[f[:-4]] = check_unit(os.path.join(d, f), kind)
            if kind != "tower" and root is not None and root.get("name") != f[:-4]:
                bad(os.path.join(d, f), "/", "root name should be %s" % f[:-4])
    for f in sorted(os.listdir(os.path.join(d, "bullets"))):
        p = os.path.join(d, "bullets", f)
        root = check_unit(p, "bullet")
        if root is not None:
            if float(root.get("radius", 0)) <= 0 or float(root.get("velocity", 0)) <= 0:
                bad(p, "/", "bullets need radius and velocity above 0")
            if root.get("trajectory") == "parabolic" and float(root.get("parabolic_duration", 0)) <= 0.2:
                bad(p, "/", "parabolic_duration must be above 0.2")
    for n in (1, 2, 3):
        p = os.path.join(d, "hero", "hero%d.xml" % n)
        root = check_unit(p, "hero")
        if root is not None and (root.get("type") != "hero" or root.get("name") != "hero%d" % n):
            bad(p, "/", 'root needs type="hero" and name="hero%d"' % n)
    return units


def check_towers(units):
    p = os.path.join(RES, "ini", "towers.xml")
    root = parse(p)
    if root is None:
        return
    for t in root:
        if t.tag == "laboratory_upgrade":
            continue
        name = t.get("name")
        cost = [int(c) for c in t.find("cost").get("value").split(",")]
        maxlevel = int(units.get(name + "1").get("maxlevel", "1")) if units.get(name + "1") is not None else 0
        if len(cost) < maxlevel:
            bad(p, name + "/cost", "fewer prices than levels")
        for L in range(1, maxlevel + 1):
            u = units.get("%s%d" % (name, L))
            if u is None:
                bad(p, name, "level file %s%d.xml missing" % (name, L))
            elif u.get("name") != name:
                bad(p, name, "%s%d.xml names itself %s" % (name, L, u.get("name")))


def seg_dist(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    l2 = dx * dx + dy * dy
    t = 0 if l2 == 0 else max(0, min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


def check_levels():
    skills = parse(os.path.join(RES, "ini", "skills.xml"))
    for i in range(15):
        p = os.path.join(RES, "ini", "maps", "map%d.xml" % i)
        root = parse(p)
        if root is None:
            continue
        if not os.path.exists(os.path.join(RES, "images", "maps", "map%d.jpg" % (i + 1))):
            bad(p, "/", "background images/maps/map%d.jpg missing" % (i + 1))
        routes = sorted(root.find("routes"), key=lambda r: int(r.get("name")))
        layers = [r.get("type") for r in routes]
        mains = []
        for r in routes:
            for part in ("main", "left", "right"):
                if len(r.find(part)) < 2:
                    bad(p, "routes/%s/%s" % (r.get("name"), part), "needs at least two points")
            mains.append([(float(q.get("x")), float(q.get("y"))) for q in r.find("main")])
        earth = [m for m, r in zip(mains, routes) if r.get("type") == "earth"]
        places = [(float(q.get("x")), float(q.get("y"))) for q in root.find("towerplaces")]
        for a in range(len(places)):
            for b in range(a):
                if math.hypot(places[a][0] - places[b][0], (places[a][1] - places[b][1]) * ISO) <= 50:
                    bad(p, "towerplaces", "places %d and %d closer than 50" % (b, a))
            if min(seg_dist(places[a], m[k], m[k + 1]) for m in earth for k in range(len(m) - 1)) < 40:
                bad(p, "towerplaces", "place %d stands on a road" % a)
        for sec in ("waves", "waves_hard", "waves_survival"):
            s = root.find(sec)
            if s is None:
                bad(p, sec, "missing")
                continue
            for wi, w in enumerate(s.findall("wave")):
                for e in w:
                    name = e.get("name") or w.get("defaultname")
                    ri = int(e.get("routeindex", "0") or 0) or int(w.get("defaultrouteindex", "0"))
                    if not unit_exists(name):
                        bad(p, "%s/wave[%d]" % (sec, wi), "creep %s has no file" % name)
                        continue
                    layer = ET.parse(os.path.join(RES, "ini", "units", name + ".xml")).getroot().get("unitlayer")
                    if ri >= len(routes) or layers[ri] != layer or routes[ri].get("onlyforhero") == "yes":
                        bad(p, "%s/wave[%d]" % (sec, wi), "%s on route %d of another layer" % (name, ri))
            if sec == "waves_survival" and len(s.findall("wave")) < 3:
                bad(p, sec, "survival needs at least three waves")
        for mode in ("normal", "hard", "survival"):
            m = root.find(mode)
            s1, s2, s3, hp = (int(m.get(k)) for k in ("star1", "star2", "star3", "healths"))
            if not (1 <= s1 <= s2 <= s3 <= hp):
                bad(p, mode, "stars must rise from 1 to at most the lives")
        for dec in root.find("decorations"):
            if not os.path.exists(os.path.join(RES, "ini", "maps", "animations", dec.tag + ".xml")):
                bad(p, "decorations/" + dec.tag, "no animation file")
            if dec.tag == "base_point":
                q = (float(dec.get("x")), float(dec.get("y")))
                if min(seg_dist(q, m[k], m[k + 1]) for m in earth for k in range(len(m) - 1)) > 50:
                    bad(p, "decorations/base_point", "further than 50 from an earth road")
    if skills is not None and float(skills.get("distance_to_road", 0)) <= 0:
        bad(os.path.join(RES, "ini", "skills.xml"), "/", "distance_to_road must be above 0")


def check_sounds():
    p = os.path.join(RES, "ini", "sounds.xml")
    if not os.path.exists(p):
        return
    for el in parse(p):
        v = el.get("value") or (el.text or "").strip()
        if v and not sound_ok(v):
            bad(p, el.tag, "file %s not found" % v)


def check_animations():
    d = os.path.join(RES, "ini", "maps", "animations")
    for f in os.listdir(d):
        root = parse(os.path.join(d, f))
        for el in (root.iter() if root is not None else []):
            if el.get("image") and not picture_ok(el.get("image")):
                bad(os.path.join(d, f), el.tag, "picture %s not found" % el.get("image"))


def main():
    units = check_units()
    check_towers(units)
    check_levels()
    check_sounds()
    check_animations()
    for req in ["images/square.png", "images/effects/ice_block.png", "fonts/font.fnt", "fonts/font.png",
                "images/gamescene/unactive_slot.png"] + ["images/effects/%s.plist" % a for a in
                                                         ("splash", "lighting", "electro", "fire2", "healing.blue", "healing.red")]:
        if not os.path.exists(os.path.join(RES, req)):
            problems.append("%s: missing" % req)
    for p in problems:
        print(p)
    print("%d problems" % len(problems), file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
