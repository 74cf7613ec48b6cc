#!/usr/bin/env python3
"""Writes the unit, tower, skill, hero, bonus-item and progression data files under resources/ini."""
import os
import sys
sys.dont_write_bytecode = True  # keep art/ and tools/ free of caches

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xmlw import E, write  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INI = os.path.join(ROOT, "resources", "ini")
SND = "##sound_dir##%s##sound_ext##"
ANGLES4 = [0, 90, 180, 270]
ISO = 1.25  # config "isometricValue": ranges reach 1/ISO as far up and down as sideways


def frames(prefix, n):
    return ",".join("%s_%d.png" % (prefix, i + 1) for i in range(n))


def anim(duration, prefix, n, forever=True):
    a = "Animate[%g,[frames:%s]]" % (duration, frames(prefix, n))
    return "RepeatForever[%s]" % a if forever else a


def transitions(table):
    """table: list of (state, event, target); one element per transition as the grammar wants."""
    return E("transitions", {}, *[E(s, {e: t}) for s, e, t in table])


def params(readyfire, **durations):
    kids = [E("state_readyfire", readyfire)]
    for state, d in durations.items():
        kids.append(E("state_" + state, {"duration": d}))
    return E("params", {}, *kids)


def events(*lists):
    return E("events", {}, *[E("event", {"name": name}, *evs) for name, evs in lists])


def actions(pairs):
    return E("actions", {}, *[E("action", {"name": n, "value": v}) for n, v in pairs])


def extraprops(**kw):
    # written both as attributes and as name/value children so either reading works
    return E("extraproperties", kw, *[E(k, {"value": v}) for k, v in kw.items()])


def mover(angles, thresold):
    return E("mover", {}, E("params", {}, E("allowangles", {"value": ",".join(map(str, angles))}),
                             E("thresold", {"value": thresold})))


def paramcollection(**kw):
    return E("paramcollection", {}, *[E(k, {"value": v}) for k, v in kw.items()])


# ---------------------------------------------------------------- creeps
# name: layer, health, velocity, armor, lifecost, exp, resist, fight (radius, damage), size, extras
CREEPS = {
    "runner":       dict(hp=60, v=75, armor=0, life=1, exp=3, fight=(30, 4)),
    "trooper":      dict(hp=120, v=45, armor=0, life=1, exp=5, fight=(35, 7)),
    "brute":        dict(hp=240, v=34, armor=4, life=2, exp=10, fight=(35, 12)),
    "salamander":   dict(hp=180, v=45, armor=2, life=1, exp=8, fight=(35, 8), fireResist=5),
    "icebreaker":   dict(hp=200, v=44, armor=2, life=1, exp=8, fight=(35, 8), iceResist=5),
    "medic":        dict(hp=140, v=40, armor=0, life=1, exp=8, fight=(30, 4)),
    "shieldbearer": dict(hp=200, v=38, armor=3, life=2, exp=10, fight=(35, 8)),
    "berserker":    dict(hp=180, v=46, armor=2, life=2, exp=10, fight=(35, 14)),
    "spawner":      dict(hp=300, v=34, armor=2, life=2, exp=12, fight=(35, 8)),
    "spawnling":    dict(hp=45, v=62, armor=0, life=1, exp=1, fight=(25, 3)),
    "juggernaut":   dict(hp=750, v=26, armor=6, life=3, exp=25, fight=(0, 0), fireResist=2, iceResist=2),
    "sharpshooter": dict(hp=130, v=42, armor=1, life=1, exp=10, fight=(170, 22)),
    "balloon":      dict(hp=120, v=30, armor=0, life=1, exp=6, sky=True),
    "gyrocopter":   dict(hp=110, v=60, armor=2, life=1, exp=7, sky=True),
    "colossus":     dict(hp=3200, v=20, armor=5, life=6, exp=120, fight=(45, 40), boss=True),
    "zeppelin":     dict(hp=2600, v=17, armor=4, life=6, exp=120, sky=True, boss=True),
}


def creep_file(name, c):
    sky = c.get("sky", False)
    boss = c.get("boss", False)
    size = 128 if boss else 64
    radius, damage = c.get("fight", (0, 0))
    angles = [0, 180] if sky else ANGLES4
    attrs = {"name": name, "unittype": "creep", "unitlayer": "sky" if sky else "earth",
             "health": c["hp"], "velocity": c["v"], "radius": radius,
             "allowtargets": "earth", "maxtargets": 1, "damage": damage,
             "lifecost": c["life"], "exp": c["exp"], "turnonattack": "no",
             "color_fire": "", "color_ice": "", "color_electro": "",
             "effect_on_shoot": "type:bullet" if name == "sharpshooter" else ""}
    if name == "juggernaut":
        attrs["sound_onmove"] = SND % "Clearing"  # the rumble of its treads, looped while it rolls
    pos_y = 0.0625 if boss else 0.125
    body_h = 48 if boss else 22
    kids = []
    skin = E("node", {"type": "sprite", "name": "skin", "image": "%s_walk90_1.png" % name if not sky else "%s_walk0_1.png" % name,
                      "center": "0.5x%g" % pos_y, "cascadecolor": "yes"})
    extra_nodes = [skin]
    if name == "shieldbearer":
        extra_nodes.append(E("node", {"type": "sprite", "name": "shieldglow", "image": "images/effects/ice_block.png",
                                      "pos": "0x14", "scale": "0.8x0.8", "opacity": 140, "visible": "no"}))
    kids.append(E("children", {}, *extra_nodes))
    acts = []
    for a in angles:
        acts.append(("walk%d" % a, anim(0.6 if not boss else 0.9, "%s_walk%d" % (name, a), 6)))
    if not sky and name != "juggernaut":
        acts.append(("attack", anim(0.5, "%s_attack0" % name, 4, False)))
    acts.append(("die", anim(0.6, "%s_die" % name, 5, False)))
    kids.append(actions(acts))
    # machine: creeps walk; they fight only when a soldier or hero stops them (sharpshooters stop to shoot)
    live = ["move", "stop", "readyfire", "charging"]
    table = [("move", "move", "move")]
    if name != "juggernaut":  # nothing stops the juggernaut but the end of its road
        table.append(("move", "stop", "stop"))
    if name == "sharpshooter":
        table.append(("move", "seetarget", "readyfire"))
    table += [("stop", "move", "move"), ("stop", "seetarget", "readyfire"),
              ("readyfire", "charge", "charging"), ("readyfire", "notarget", "move"),
              ("readyfire", "move", "move"), ("readyfire", "stop", "stop"),
              ("charging", "ready", "readyfire"), ("charging", "move", "move"), ("charging", "stop", "stop")]
    table += [(s, "die", "death") for s in live]
    table.append(("death", "stop", "stop"))
    kids.append(E("machine_unit", {"start_state": "move"}, transitions(table),
                  params({"charge_volume": 1, "delay": 0.1, "havetarget": "yes"},
                         charging=2.0 if name == "sharpshooter" else 1.0, death=0.6, waittarget=0.1, cocking=0.1)))
    pos = {"damage": damage, "armor": c["armor"]}
    for r in ("fireResist", "iceResist", "electroResist"):
        if r in c:
            pos[r] = c[r]
    kids.append(E("effects", {}, E("positive", pos), E("negative", {"velocityMoveRate": 1})))
    kids.append(mover(angles, 91 if sky else 46))
    kids.append(extraprops(electro_pos="0x%d" % (body_h // 2 + 4), electro_size="big" if boss or name == "juggernaut" else "",
                           electro_scale=2 if boss else 1, fire_pos="0x2", fire_scale=2 if boss else 1,
                           freezing_pos="0x-2", freezing_scale=1.6 if boss else 0.8))
    kids.append(paramcollection(body="0x%d" % (body_h // 2 + 8), head="0x%d" % (body_h + 8),
                                random_bullet="%dx%d" % ((24, 24) if boss else (12, 12))))
    skills = []
    if name == "medic":
        skills.append(E("medic", {"radius": 90, "frequence": 5, "health": 45, "duration": 1.2, "maxtargets": 4,
                                  "units": "", "effect_description": "type:medic,animation:blue"}))
    if name == "shieldbearer":
        skills.append(E("skillcounter", {"damage": 4, "timeactive": 3, "skilltype": "shield", "skillvalue": 0.35}))
    if name == "berserker":
        skills.append(E("skillcounter", {"damage": 5, "timeactive": 4, "skilltype": "rage", "skillvalue": 2}))
    if name == "sharpshooter":
        skills.append(E("runeventsbytime", {"frequence": 7, "stopunit": "yes", "stopduration": 1.5, "waitexecution": "yes",
                                            "count": -1, "onlystates": "move"},
                        E("eventlist", {}, E("runaction", {"action": "attack", "target": "skin"})),
                        E("eventlistonstop", {})))
    if name == "colossus":
        skills.append(E("runeventsbytime", {"frequence": 9, "stopunit": "yes", "stopduration": 1.5, "count": -1,
                                            "onlystates": "move"},
                        E("eventlist", {}, E("createunit", {"units": "trooper,trooper", "radius": 30, "unittype": "creep"}),
                          E("playsound", {"sound": SND % "howitzer_shoot"})),
                        E("eventlistonstop", {})))
    if name == "zeppelin":
        skills.append(E("runeventsbytime", {"frequence": 10, "count": -1, "onlystates": "move"},
                        E("eventlist", {}, E("createunit", {"units": "balloon,balloon", "radius": 40, "unittype": "creep"})),
                        E("eventlistonstop", {})))
    if skills:
        kids.append(E("skills", {}, *skills))
    ev = [("on_rotate%d" % a, [E("stopallaction", {"target": "skin"}), E("runaction", {"action": "walk%d" % a, "target": "skin"})])
          for a in angles]
    ev.append(("on_stop", [E("stopallaction", {"target": "skin"})]))
    if not sky and name != "juggernaut":
        ev.append(("on_readyfire", [E("runaction", {"action": "attack", "target": "skin"})]))
    die = [E("stopallaction", {"target": "skin"}), E("runaction", {"action": "die", "target": "skin"})]
    if name == "spawner":
        die.append(E("createunit", {"units": "spawnling,spawnling,spawnling", "radius": 24, "unittype": "creep"}))
    if boss:
        die.append(E("playsound", {"sound": SND % "game_win"}))
    ev.append(("on_die", die))
    if name == "medic":
        ev.append(("on_healing", [E("stopallaction", {"target": "skin"}),
                                  E("playsound", {"sound": SND % "Upgrade_01"})]))
    if name == "shieldbearer":
        ev.append(("skill_activated_shield", [E("setproperty", {"property": "visible", "value": "yes", "target": "shieldglow"})]))
        ev.append(("skill_deactivated_shield", [E("setproperty", {"property": "visible", "value": "no", "target": "shieldglow"})]))
    if name == "berserker":
        ev.append(("skill_activated_rage", [E("setproperty", {"property": "velocity", "value": 80}),
                                            E("setproperty", {"property": "color", "value": "FF8080", "target": "skin"})]))
        ev.append(("skill_deactivated_rage", [E("setproperty", {"property": "velocity", "value": c["v"]}),
                                              E("setproperty", {"property": "color", "value": "FFFFFF", "target": "skin"})]))
    kids.append(events(*ev))
    return E("unit", attrs, *kids)


# ---------------------------------------------------------------- towers
TOWER_COST = {"mortar": 90, "gatling": 70, "flamer": 80, "frost": 75, "tesla": 100}
MINLEVEL = {"mortar": 0, "gatling": 0, "flamer": 1, "frost": 3, "tesla": 5}
HEAD_Y = {"gatling": lambda L: 18 + 6 * L, "flamer": lambda L: 16 + 3 * L}


def costs(base):
    out, c = [], float(base)
    for _ in range(5):
        out.append(int(round(c / 5.0)) * 5)
        c *= 1.5
    return out


def tower_stats(fam, L):
    i = L - 1
    if fam == "mortar":
        return dict(radius=170 + 11 * i, damage=[40, 62, 95, 140, 210][i], charge=1, delay=0.1,
                    charging=[2.4, 2.3, 2.2, 2.0, 1.8][i], targets="earth", bullet="ini/units/bullets/mortar_shell.xml",
                    sector=True, angle=360, effect="type:bullet", angles=ANGLES4)
    if fam == "gatling":
        return dict(radius=150 + 10 * i, damage=[9, 12, 16, 22, 30][i], charge=6, delay=0.15,
                    charging=[0.7, 0.65, 0.6, 0.55, 0.5][i], targets="earth,sky", bullet="ini/units/bullets/gatling_tracer.xml",
                    effect="", angles=[0, 45, 90, 135, 180, 225, 270, 315])
    if fam == "flamer":
        return dict(radius=112 + 6 * i, damage=[7, 9, 12, 16, 21][i], charge=4, delay=0.2,
                    charging=0.5, targets="earth", sector=True, angle=50, effect="type:fire",
                    fireRate=[8, 12, 17, 24, 34][i], fireTime=2.5, angles=[0, 45, 90, 135, 180, 225, 270, 315])
    if fam == "frost":
        return dict(radius=130 + 10 * i, damage=[9, 12, 15, 19, 24][i], charge=1, delay=0.1,
                    charging=[1.3, 1.2, 1.1, 1.8, 1.8][i], targets="earth", sector=True, angle=360,
                    effect="type:ice" if L <= 3 else "type:freezing,hideunit:no,z:2",
                    iceRate=[2, 3, 4, 6, 8][i], iceTime=2, velocityRate=[0.6, 0.5, 0.4, 0.25, 0.1][i],
                    velocityTime=[1.6, 1.8, 2.0, 1.6, 1.6][i], angles=ANGLES4)
    return dict(radius=140 + 10 * i, damage=[26, 36, 50, 68, 90][i], charge=1, delay=0.1, maxtargets=L,
                charging=[1.5, 1.4, 1.25, 1.1, 0.95][i], targets="earth,sky",
                effect="type:lighting,offset:0x%d" % (30 + 9 * L + 7), electroRate=[4, 6, 9, 13, 18][i],
                electroTime=1.5, angles=ANGLES4)


def tower_file(fam, L):
    s = tower_stats(fam, L)
    attrs = {"name": fam, "unittype": "tower", "unitlayer": "earth", "maxlevel": 5, "health": 100,
             "radius": s["radius"], "allowtargets": s["targets"], "maxtargets": s.get("maxtargets", 1),
             "damage": s["damage"], "damagebysector": "yes" if s.get("sector") else "no",
             "sectorangle": s.get("angle", 0), "allowmenu": "yes", "turnonattack": "yes",
             "effect_on_shoot": s["effect"], "additionalzorder": 0}
    if "bullet" in s:
        attrs["bullet"] = s["bullet"]
        top = {"mortar": 24 + 6 * L, "gatling": HEAD_Y["gatling"](L)}[fam]
        bp = []
        for a in s["angles"]:
            import math
            dx = int(round(math.cos(math.radians(a)) * (22 if fam == "gatling" else 6)))
            dy = int(round(-math.sin(math.radians(a)) * (10 if fam == "gatling" else 3)))
            bp.append("%d,%d,%dx%d" % (a, -a, dx, top + dy))
        attrs["bullet_params"] = "|".join(bp)
    kids = []
    skin = "mortar_base_%d.png" % L if fam == "mortar" else "%s_%d.png" % (fam, L)
    nodes = [E("node", {"type": "sprite", "name": "skin", "image": skin, "center": "0.5x0.125"})]
    if fam == "mortar":
        # The tube turns toward the target by itself (a "barrel" node); it starts aimed at the viewer's left.
        nodes.append(E("node", {"type": "barrel", "name": "barrel", "image": "mortar_barrel_%d.png" % L,
                                "pos": "0x%d" % (18 + 3 * L), "center": "0.5x0.5", "rotation": 150}))
    if fam in HEAD_Y:
        nodes.append(E("node", {"type": "sprite", "name": "head", "image": "%s_head_%d.png" % (fam, L),
                                "pos": "0x%d" % HEAD_Y[fam](L), "center": "0.5x0.5"}))
    nodes.append(E("node", {"type": "sprite", "name": "range", "image": "images/gamescene/range_circle.png",
                            "visible": "no", "scale": "%gx%g" % (s["radius"] / 128.0, s["radius"] / 128.0 / ISO)}))
    kids.append(E("children", {}, *nodes))
    kick = "Sequence[ScaleTo[0.05,1.06,0.92],ScaleTo[0.12,1,1]]"
    flash = "Sequence[TintTo[0.05,255,230,160],TintTo[0.2,255,255,255]]"
    acts = [("recoil", kick), ("flash", flash)]
    if fam == "mortar":
        acts.append(("kick", "Sequence[ScaleTo[0.05,0.78,1.06],ScaleTo[0.16,1,1]]"))  # along the tube's own axis
    kids.append(actions(acts))
    table = [("sleep", "seetarget", "cocking"), ("cocking", "ready", "readyfire"), ("readyfire", "charge", "charging"),
             ("charging", "ready", "readyfire"), ("readyfire", "notarget", "waittarget"),
             ("waittarget", "relax", "relaxation"), ("waittarget", "seetarget", "readyfire"),
             ("relaxation", "sleep", "sleep"), ("relaxation", "seetarget", "cocking")]
    table += [(st, "die", "death") for st in ("sleep", "cocking", "readyfire", "charging", "waittarget", "relaxation")]
    table.append(("death", "stop", "sleep"))
    kids.append(E("machine_unit", {"start_state": "sleep"}, transitions(table),
                  params({"charge_volume": s["charge"], "delay": s["delay"], "havetarget": "yes"},
                         cocking=0.2, charging=s["charging"], waittarget=0.6, relaxation=0.5, death=0.5)))
    pos = {"damage": s["damage"]}
    for k in ("fireRate", "fireTime", "iceRate", "iceTime", "electroRate", "electroTime", "velocityRate", "velocityTime"):
        if k in s:
            pos[k] = s[k]
    kids.append(E("effects", {}, E("positive", pos), E("negative", {})))
    kids.append(mover(s["angles"], 23 if len(s["angles"]) == 8 else 46))
    shoot_sound = {"mortar": "howitzer_shoot", "gatling": "ackack_shoot", "flamer": "firegun_shoot",
                   "frost": "nitrogen_shoot", "tesla": "tesla_shoot"}[fam]
    shoot = [E("runaction", {"action": "recoil", "target": "head" if fam in HEAD_Y else "skin"})]
    cock = [E("runaction", {"action": "flash", "target": "skin"})]
    if fam == "mortar":
        shoot.append(E("runaction", {"action": "kick", "target": "barrel"}))
        cock.append(E("runaction", {"action": "flash", "target": "barrel"}))
    ev = [("on_shoot", shoot + [E("playsound", {"sound": SND % shoot_sound})]),
          ("on_cocking", cock),
          ("ondeselect", [E("setproperty", {"property": "visible", "value": "no", "target": "range"})]),
          ("onselect", [E("setproperty", {"property": "visible", "value": "yes", "target": "range"})])]
    if fam in HEAD_Y:
        for a in s["angles"]:
            ev.append(("on_rotate%d" % a, [E("setproperty", {"property": "rotation", "value": a, "target": "head"})]))
    if fam == "tesla":
        ev.append(("on_relaxation", [E("playsound", {"sound": SND % "tesla_relax"})]))
    kids.append(events(*ev))
    return E("unit", attrs, *kids)


def bullet_file(name, image, trajectory, velocity, radius, sector=False, height=0, duration=0.8, steering=False):
    attrs = {"name": name, "unittype": "tower", "unitlayer": "earth", "radius": radius, "velocity": velocity,
             "trajectory": trajectory, "steering": "yes" if steering else "no", "stuck": "no", "bodypart": "body",
             "health": 1, "effect_on_shoot": "type:bullet"}  # the hit is dealt by the bullet, so it names the splash
    if trajectory == "parabolic":
        attrs["parabolicheight"] = height
        attrs["parabolic_duration"] = duration
    if sector:
        attrs["damagebysector"] = "yes"
        attrs["sectorangle"] = 360
    kids = [E("children", {}, E("node", {"type": "sprite", "name": "skin", "image": image})),
            E("actions", {}, E("action", {"name": "hit", "value": "Sequence[ScaleTo[0.1,1.6,1.6],FadeOut[0.1]]"})),
            E("machine_unit", {"start_state": "readyfire"},
              transitions([("readyfire", "die", "death"), ("death", "stop", "stop")]),
              params({"charge_volume": 1, "delay": 0, "havetarget": "no"}, death=0.2)),
            events(("on_die", [E("runaction", {"action": "hit", "target": "skin"})] +
                    ([E("playsound", {"sound": SND % "ackack_bullet_hit"})] if sector else [])))]
    return E("unit", attrs, *kids)


TOWER_DESC = {f: "%s_desc" % f for f in TOWER_COST}
LAB = {"mortar": (8, 6, 2), "gatling": (4, 5, 9), "flamer": (5, 3, 7), "frost": (2, 5, 4), "tesla": (7, 5, 4)}


def towers_xml():
    kids = [E("laboratory_upgrade", {"value": "1,1.1,1.2,1.3,1.45"})]
    for fam in ["mortar", "gatling", "flamer", "frost", "tesla"]:
        c = costs(TOWER_COST[fam])
        # A tower that opens later in the campaign can be unlocked early for gold; the first two are free.
        unlock = int(round(TOWER_COST[fam] * (1 + MINLEVEL[fam] / 2.0) / 10.0)) * 10 if MINLEVEL[fam] else 0
        lab = [unlock] + [int(round(TOWER_COST[fam] * m / 10.0)) * 10 for m in (2.0, 3.5, 5.5, 8.0)]
        d, r, sp = LAB[fam]
        kids.append(E("tower", {"name": fam},
                      E("cost", {"value": ",".join(map(str, c))}),
                      E("costlab", {"value": ",".join(map(str, lab))}),
                      E("sell", {"value": 0.6}),
                      E("minlevel", {"value": MINLEVEL[fam]}),
                      E("desc", {"value": TOWER_DESC[fam]}),
                      E("laboratories_params", {"dmg": d, "rng": r, "spd": sp})))
    return E("towers", {"digcost": 50, "default_playable": "mortar,gatling,flamer,frost,tesla"}, *kids)


# ---------------------------------------------------------------- skills, heroes, items
def skills_xml():
    lv = lambda c, cd, lt=0: E("level", {"count": c, "cooldown": cd, "lifetime": lt})
    return E("skills", {"distance_to_road": 60},
             E("desant", {}, lv(3, 25, 20), lv(3, 22, 22), lv(4, 20, 25)),
             E("airplane", {}, lv(1, 40), lv(1, 35), lv(1, 30)),
             E("airplane_earth", {}, lv(1, 40)),
             E("airplane_water", {}, lv(1, 40)),
             E("hero1_quake", {}, lv(1, 30), lv(1, 26), lv(1, 22), lv(1, 18)),
             E("hero2_bots", {}, lv(2, 35, 15), lv(2, 30, 18), lv(3, 28, 20), lv(4, 25, 22)),
             E("hero3_volley", {}, lv(1, 32), lv(1, 28), lv(1, 24), lv(1, 20)))


def walker_unit(name, utype, attrs, image_prefix, angles, death, extra_events=(), size=64, skills=None, hero=False):
    pos_y = {64: 0.125, 80: 0.1}[size]
    a = {"name": name, "unittype": utype, "unitlayer": "earth", "allowtargets": "earth", "maxtargets": 1,
         "turnonattack": "yes", "allowmenu": "no"}
    a.update(attrs)
    dmg = a.pop("damage_fx", {})
    kids = [E("children", {},
              E("node", {"type": "sprite", "name": "ring", "image": "rally_ring.png", "visible": "no", "center": "0.5x0.5"}),
              E("node", {"type": "sprite", "name": "skin", "image": "%s_walk90_1.png" % image_prefix,
                         "center": "0.5x%g" % pos_y, "cascadecolor": "yes"}),
              E("node", {"type": "node", "name": "bullet_node", "pos": "0x20"}))]
    acts = [("walk%d" % an, anim(0.6, "%s_walk%d" % (image_prefix, an), 6)) for an in angles]
    acts += [("attack", anim(0.45, "%s_attack0" % image_prefix, 4, False)),
             ("die", anim(0.6, "%s_die" % image_prefix, 5, False)),
             ("idle", "Animate[0.1,[frames:%s_walk90_1.png]]" % image_prefix)]
    kids.append(actions(acts))
    live = ["stop", "move", "readyfire", "charging"]
    table = [("stop", "move", "move"), ("stop", "seetarget", "readyfire"), ("move", "stop", "stop"), ("move", "move", "move"),
             ("readyfire", "charge", "charging"), ("readyfire", "notarget", "stop"), ("readyfire", "move", "move"),
             ("readyfire", "stop", "stop"), ("charging", "ready", "readyfire"), ("charging", "move", "move"),
             ("charging", "stop", "stop")]
    table += [(s, "die", "death") for s in live]
    table.append(("death", "stop", "stop"))
    if hero:
        table.append(("death", "live", "stop"))
        table.append(("stop", "live", "stop"))
    kids.append(E("machine_unit", {"start_state": "stop"}, transitions(table),
                  params({"charge_volume": 1, "delay": 0.1, "havetarget": "yes"}, charging=a.pop("charging", 0.8),
                         death=death, cocking=0.1, waittarget=0.1)))
    kids.append(E("effects", {}, E("positive", dmg), E("negative", {})))
    kids.append(mover(angles, 46))
    kids.append(extraprops(electro_pos="0x24", electro_size="", electro_scale=1, fire_pos="0x2", fire_scale=1,
                           freezing_pos="0x-2", freezing_scale=0.8))
    kids.append(paramcollection(body="0x22", head="0x36", random_bullet="10x10"))
    if skills:
        kids.append(skills)
    ev = [("on_rotate%d" % an, [E("stopallaction", {"target": "skin"}), E("runaction", {"action": "walk%d" % an, "target": "skin"})])
          for an in angles]
    ev += [("on_stop", [E("stopallaction", {"target": "skin"}), E("runaction", {"action": "idle", "target": "skin"})]),
           ("on_readyfire", [E("runaction", {"action": "attack", "target": "skin"})]),
           ("on_die", [E("stopallaction", {"target": "skin"}), E("runaction", {"action": "die", "target": "skin"})])]
    ev += list(extra_events)
    kids.append(events(*ev))
    return E("unit", a, *kids)


def airbomb_file(name, layer, damage, radius, times, image="airship_bomb.png", fx=None):
    """Three bombs from a passing airship; the bombs fall beside the strike node, which jumps to each bomb point."""
    t1, t2, t3 = times
    end = t3 + 0.8
    a = {"name": name, "unittype": "airbomb", "unitlayer": layer, "radius": radius, "allowtargets": "earth,sea" if layer == "sea" else "earth",
         "maxtargets": 99, "damage": damage, "damagebysector": "yes", "sectorangle": 360, "health": 1,
         "effect_on_shoot": "type:bullet"}
    nodes = [E("node", {"type": "sprite", "name": "plane", "image": "airship_plane.png", "pos": "-700x420", "visible": "no"})]
    acts = [("1_bomb_move", "DelayTime[%g]" % t1), ("2_bomb_move", "DelayTime[%g]" % t2),
            ("3_bomb_move", "DelayTime[%g]" % t3), ("3_place", "DelayTime[%g]" % end),
            ("fly", "Sequence[Show,MoveBy[%g,1400,0],Hide]" % end)]
    for i, t in enumerate(times, 1):
        nodes.append(E("node", {"type": "sprite", "name": "bomb%d" % i, "image": image, "pos": "0x360", "visible": "no"}))
        acts.append(("drop%d" % i, "Sequence[DelayTime[%g],Show,MoveTo[0.5,0,0],Hide,MoveTo[0,0,360]]" % max(t - 0.5, 0)))
    nodes.append(E("node", {"type": "sprite", "name": "blast", "image": "splash1_0001.png", "visible": "no", "scale": "2.5x2.5"}))
    boom = "Sequence[Show,Animate[0.4,[frames:%s]],Hide]" % ",".join("splash1_%04d.png" % i for i in range(1, 12))
    acts.append(("blasts", "Sequence[DelayTime[%g],%s,DelayTime[%g],%s,DelayTime[%g],%s]" % (
        t1, boom, max(t2 - t1 - 0.4, 0), boom, max(t3 - t2 - 0.4, 0), boom)))
    run = [E("runaction", {"action": "fly", "target": "plane"}), E("runaction", {"action": "blasts", "target": "blast"})]
    run += [E("runaction", {"action": "drop%d" % i, "target": "bomb%d" % i}) for i in (1, 2, 3)]
    run.append(E("playsound", {"sound": SND % "flaregun_shoot"}))
    run.append(E("playsound", {"sound": SND % "howitzer_shoot", "predelay": t1}))
    run.append(E("playsound", {"sound": SND % "howitzer_shoot", "predelay": t3}))
    kids = [E("children", {}, *nodes), actions(acts),
            E("effects", {}, E("positive", dict({"damage": damage}, **(fx or {}))), E("negative", {})),
            events(("run", run))]
    return E("unit", a, *kids)


def bonus_file(name, image, eventlist, onstop, freq=1.5, stopduration=0):
    a = {"name": name, "unittype": "other", "unitlayer": "earth", "radius": 150, "health": 1, "damage": 0,
         "allowtargets": "earth", "maxtargets": 1, "damagebysector": "yes", "sectorangle": 360,
         "effect_on_shoot": "type:bullet"}
    sk = {"frequence": freq, "count": 1, "waitexecution": "no"}
    if stopduration:
        sk.update({"stopunit": "yes", "stopduration": stopduration})
    kids = [E("children", {}, E("node", {"type": "sprite", "name": "skin", "image": image, "center": "0.5x0.2"})),
            actions([("pulse", "RepeatForever[Sequence[ScaleTo[0.3,1.1,1.1],ScaleTo[0.3,1,1]]]"),
                     ("die", "Spawn[ScaleTo[0.3,1.8,1.8],FadeOut[0.3]]")]),
            E("machine_unit", {"start_state": "stop"},
              transitions([("stop", "die", "death"), ("death", "stop", "stop")]),
              params({"charge_volume": 1, "delay": 0.1, "havetarget": "yes"}, death=0.35)),
            E("effects", {}, E("positive", {"damage": 260}), E("negative", {})),
            E("skills", {}, E("runeventsbytime", sk, E("eventlist", {}, *eventlist), E("eventlistonstop", {}, *onstop))),
            events(("on_stop", [E("runaction", {"action": "pulse", "target": "skin"})]),
                   ("on_die", [E("stopallaction", {"target": "skin"}), E("runaction", {"action": "die", "target": "skin"})]))]
    return E("unit", a, *kids)


def kill_self():
    return E("setproperty", {"property": "health", "value": 0})


def hero_file(n):
    names = {1: "hero1_quake", 2: "hero2_bots", 3: "hero3_volley"}
    units = {1: "hero1_quake", 2: "hero2_bot", 3: "hero3_volley"}  # hero2_bots only names the aiming layer
    stats = {1: dict(health=520, damage=24, armor=5, velocity=55, radius=70, regeneration=6, charging=0.9),
             2: dict(health=380, damage=16, armor=3, velocity=62, radius=130, regeneration=5, charging=0.7),
             3: dict(health=320, damage=30, armor=2, velocity=58, radius=190, regeneration=4, charging=1.3)}[n]
    a = {"type": "hero", "name": "hero%d" % n, "health": stats["health"], "velocity": stats["velocity"],
         "radius": stats["radius"], "damage": stats["damage"], "regeneration": stats["regeneration"],
         "handradius": 30 if n == 1 else stats["radius"] - 10, "handradiussector": 40 if n == 1 else 180,
         "extraRegenerationValue": 0, "extraRegenerationTime": 0, "charging": stats["charging"],
         "damage_fx": {"damage": stats["damage"], "armor": stats["armor"]}}
    if n == 3:
        a["damage_fx"].update({"velocityRate": 0.7, "velocityTime": 1.0})
    if n in (2, 3):
        a["bullet"] = "ini/units/bullets/hero%d_shot.xml" % n
    passives = []
    for slot, par in ((1, "health"), (2, "armor"), (3, "damage")):
        for lvl, rate in enumerate((1.0, 1.15, 1.3, 1.5)):
            passives.append(E("rateparameter", {"parameter": par, "rate": rate, "unitskill": slot, "unitskilllevel": lvl}))
    if n == 3:
        for lvl in (1, 2, 3):
            passives.append(E("sniper", {"delay": 8 - lvl, "prepare": 1.0, "colling": 0.5, "radius": 260, "unitskill": 4,
                                         "unitskilllevel": lvl},
                              E("aim", {"type": "sprite", "image": "sniper_aim.png"}),
                              E("aim_action", {"value": "RepeatForever[Sequence[ScaleTo[0.25,1.2,1.2],ScaleTo[0.25,1,1]]]"}),
                              E("effects", {}, E("positive", {"damage": 60 + 40 * lvl}))))
    actives = []
    for lvl in range(4):
        actives.append(E("createunits", {"unitskill": 0, "unitskilllevel": lvl, "skillname": names[n], "name": units[n],
                                         "melee": "yes" if n == 1 else "no", "stopunit": "yes", "stopduration": 0.8,
                                         "count": -1},
                         E("eventlist", {}, E("runaction", {"action": "attack", "target": "skin"}),
                           E("playsound", {"sound": SND % "laser_charge"})),
                         E("eventlistonstop", {})))
    ev = [("onselect", [E("setproperty", {"property": "visible", "value": "yes", "target": "ring"})]),
          ("ondeselect", [E("setproperty", {"property": "visible", "value": "no", "target": "ring"})]),
          ("on_die_finish", [E("runaction", {"action": "idle", "target": "skin"}),
                             E("playsound", {"sound": SND % "Tada"})])]
    u = walker_unit("hero%d" % n, "hero", a, "hero%d" % n, ANGLES4, 12, ev, size=80, hero=True,
                    skills=E("skills", {}, *passives))
    u[2].append(E("active_skills", {}, *actives))
    return u


def hero_shot(n):
    img = {2: "bullet_rivet.png", 3: "bullet_bolt.png"}[n]
    return bullet_file("hero%d_shot" % n, img, "line", 700, 14, steering=True)


def herolevels_xml():
    exp = [0, 100, 250, 450, 700, 1000, 1400, 1900, 2500, 3200, 4000, 5000, 6200, 7600, 9200]
    levels = [60, 70, 80, 90, 110, 120, 130, 150, 170, 190, 210, 240, 100, 100, 100]
    up = [150, 200, 260, 330, 410, 500, 600, 710, 830, 960, 1100, 1250, 1410, 1580]
    return E("herolevels", {"resurrectioncost": 30},
             E("exp", {}, *[E("level", {"exp": v}) for v in exp]),
             E("levels", {}, *[E("level", {"exp": v}) for v in levels]),
             E("upgradecost", {}, *[E("level", {"exp": v}) for v in up]),
             E("heroesparams", {},
               E("hero", {"name": "hero1", "availabledafterlevel": 2, "exp": 0}),
               E("hero", {"name": "hero2", "availabledafterlevel": 5, "exp": 0}),
               E("hero", {"name": "hero3", "availabledafterlevel": 8, "exp": 0})),
             E("testdrive", {}, E("hero", {"name": "hero2"}), E("hero", {"name": "hero3"})))


def main():
    for name, c in CREEPS.items():
        write(os.path.join(INI, "units", name + ".xml"), creep_file(name, c), "Creep %s: a wind-up attacker." % name)
    for fam in TOWER_COST:
        for L in range(1, 6):
            write(os.path.join(INI, "units", "%s%d.xml" % (fam, L)), tower_file(fam, L), "Tower %s, level %d." % (fam, L))
    write(os.path.join(INI, "units", "bullets", "mortar_shell.xml"),
          bullet_file("mortar_shell", "bullet_shell.png", "parabolic", 300, 55, sector=True, height=160, duration=0.9, steering=True),
          "Mortar shell: lobbed, bursts over an area.")
    write(os.path.join(INI, "units", "bullets", "gatling_tracer.xml"),
          bullet_file("gatling_tracer", "bullet_tracer.png", "line", 900, 14, steering=True),
          "Gatling round: fast tracer that follows its target.")
    for n in (2, 3):
        write(os.path.join(INI, "units", "bullets", "hero%d_shot.xml" % n), hero_shot(n), "Shot of hero %d." % n)
    write(os.path.join(INI, "towers.xml"), towers_xml(), "Tower catalogue: prices per level, refunds, research and unlocks.")
    write(os.path.join(INI, "skills.xml"), skills_xml(), "Active skills: counts, cooldowns and lifetimes per level.")
    write(os.path.join(INI, "units", "desant.xml"),
          walker_unit("desant", "desant", {"health": 150, "velocity": 60, "radius": 70, "handradius": 26,
                                           "handradiussector": 45, "damage_fx": {"damage": 12, "armor": 2}},
                      "soldier", ANGLES4, 0.6), "Dropped squad soldier: guards the spot it lands on.")
    write(os.path.join(INI, "units", "hero2_bot.xml"),
          walker_unit("hero2_bot", "desant", {"health": 120, "velocity": 60, "radius": 70, "handradius": 26,
                                              "handradiussector": 45, "damage_fx": {"damage": 10, "armor": 3}},
                      "soldier", ANGLES4, 0.6), "Clockwork helper built by the engineer hero.")
    write(os.path.join(INI, "units", "hero2_bots.xml"),
          walker_unit("hero2_bots", "desant", {"health": 120, "velocity": 60, "radius": 70, "handradius": 26,
                                               "handradiussector": 45, "damage_fx": {"damage": 10, "armor": 3}},
                      "soldier", ANGLES4, 0.6), "Aiming stand-in of the engineer's skill: its layer says where the helpers may land.")
    write(os.path.join(INI, "units", "airplane_earth.xml"), airbomb_file("airplane_earth", "earth", 140, 75, (0.9, 1.2, 1.5)),
          "Air strike over land: an airship drops three bombs.")
    write(os.path.join(INI, "units", "airplane_water.xml"), airbomb_file("airplane_water", "sea", 140, 75, (0.9, 1.2, 1.5)),
          "Air strike over water: an airship drops three bombs.")
    write(os.path.join(INI, "units", "hero1_quake.xml"), airbomb_file("hero1_quake", "earth", 90, 90, (0.3, 0.6, 0.9), "bullet_shell.png"),
          "Hammer quake of the first hero: three shock bursts around him.")
    write(os.path.join(INI, "units", "hero3_volley.xml"),
          airbomb_file("hero3_volley", "earth", 70, 70, (0.5, 0.8, 1.1), "bullet_bolt.png", {"velocityRate": 0.4, "velocityTime": 3}),
          "Frost volley of the third hero: three chilling bursts.")
    for n in (1, 2, 3):
        write(os.path.join(INI, "units", "hero", "hero%d.xml" % n), hero_file(n), "Hero %d with its skills by level." % n)
    write(os.path.join(INI, "herolevels.xml"), herolevels_xml(), "Hero experience thresholds, rewards and prices.")
    write(os.path.join(INI, "units", "bonus_bomb.xml"),
          bonus_file("bonus_bomb", "bonus_bomb.png",
                     [E("areadamage", {"radius": 120, "sector": 360, "asunittype": "tower"}),
                      E("createeffect", {"description": "type:bullet"}),
                      E("playsound", {"sound": SND % "howitzer_shoot"}), kill_self()], []),
          "Bonus item: a dynamite crate that bursts after a short fuse.")
    write(os.path.join(INI, "units", "bonus_clock.xml"),
          bonus_file("bonus_clock", "bonus_clock.png",
                     [E("ratetowers", {"property": "rate", "rate": 0.5, "radius": 220,
                                       "action": "Sequence[TintTo[0.2,255,220,120],DelayTime[9.6],TintTo[0.2,255,255,255],RemoveSelf]"}),
                      E("playsound", {"sound": SND % "Upgrade_01"})],
                     [E("ratetowers", {"property": "rate", "rate": 0.5, "radius": 220, "inverted": "yes"}), kill_self()],
                     freq=0.2, stopduration=10),
          "Bonus item: an overwound clock that doubles the fire rate of nearby towers for ten seconds.")
    write(os.path.join(INI, "units", "bonus_magnet.xml"),
          bonus_file("bonus_magnet", "bonus_magnet.png",
                     [E("destroytarget", {"allowunits": "runner,trooper,spawnling,medic,salamander,icebreaker", "count": 6,
                                          "gears": 5, "radius": 140, "action": "Sequence[FadeOut[0.4],RemoveSelf]"}),
                      E("playsound", {"sound": SND % "game_money_add"}), kill_self()], [], freq=1.0),
          "Bonus item: a magnet that pulls apart up to six light creeps and pays for their parts.")
    write(os.path.join(INI, "bonusitems.xml"),
          E("bonusitems", {}, E("items", {},
                                E("bonus_bomb", {"default": 1, "initcount": 2, "cost": 40}),
                                E("bonus_clock", {"default": 2, "initcount": 1, "cost": 60}),
                                E("bonus_magnet", {"default": 3, "initcount": 1, "cost": 50}))),
          "Bonus items the player can drop on a road, with their starting stock.")
    write(os.path.join(INI, "gameparams.xml"),
          E("gameparams", {}, E("param", {"name": "max_score_for_start_wave", "value": 40})),
          "Battle parameters: the largest bonus for calling a wave early.")
    write(os.path.join(INI, "fuel.xml"),
          E("fuel", {}, E("max", {"value": 20}), E("delay", {"value": 600})),
          "Coal gauge: capacity and seconds per refill.")


if __name__ == "__main__":
    main()
