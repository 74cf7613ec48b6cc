"""Brassguard interface pictures: soot panels with brass borders, round brass buttons and the HUD icons."""
import math

from sprites import (BRASS, COPPER, FIRE, FROST, IRON, MOSS, OL, RED, SOOT, STEAM, TESLA, dot, ell, g, gear, line,
                     poly, rect, svg, tower_body, unit_body)

F = "images/gamescene/"


def heart(cx, cy, s, fill=RED):
    return ('<path d="M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" fill="%s" stroke="%s" stroke-width="2"/>'
            % (cx, cy + s, cx - s * 1.6, cy - s * 0.2, cx - s * 0.6, cy - s * 1.4, cx, cy - s * 0.5,
               cx + s * 0.6, cy - s * 1.4, cx + s * 1.6, cy - s * 0.2, cx, cy + s, fill, OL))


def star(cx, cy, r, fill=BRASS):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return poly(pts, fill)


ICONS = {
    "gears": lambda c, r: gear(c, c, r, BRASS, 10),
    "lives": lambda c, r: heart(c, c, r * 0.75),
    "waves": lambda c, r: poly([(c - r, c + r * 0.6), (c - r * 0.2, c - r), (c + r * 0.1, c - r * 0.3), (c + r, c - r * 0.6), (c + r * 0.2, c + r)], IRON) + dot(c - r * 0.2, c - r * 0.2, r * 0.2, RED),
    "fuel": lambda c, r: rect(c - r * 0.7, c - r * 0.8, r * 1.4, r * 1.7, IRON, 3) + poly([(c - r * 0.4, c + r * 0.6), (c, c - r * 0.5), (c + r * 0.4, c + r * 0.6)], SOOT) + dot(c, c + r * 0.2, r * 0.25, FIRE),
    "gold": lambda c, r: ell(c, c, r, r, "#e8c15a") + ell(c, c, r * 0.7, r * 0.7, BRASS, 1.5) + ('<text x="%g" y="%g" font-family="DejaVu Sans" font-weight="bold" font-size="%g" text-anchor="middle" fill="%s">G</text>' % (c, c + r * 0.35, r, COPPER)),
    "tickets": lambda c, r: rect(c - r, c - r * 0.6, r * 2, r * 1.2, COPPER, 3) + gear(c, c, r * 0.4, BRASS, 6),
    "pause": lambda c, r: rect(c - r * 0.5, c - r * 0.6, r * 0.35, r * 1.2, STEAM, 1) + rect(c + r * 0.15, c - r * 0.6, r * 0.35, r * 1.2, STEAM, 1),
    "speed1": lambda c, r: poly([(c - r * 0.4, c - r * 0.6), (c + r * 0.5, c), (c - r * 0.4, c + r * 0.6)], STEAM),
    "speed2": lambda c, r: poly([(c - r * 0.7, c - r * 0.6), (c, c), (c - r * 0.7, c + r * 0.6)], STEAM) + poly([(c, c - r * 0.6), (c + r * 0.7, c), (c, c + r * 0.6)], STEAM),
    "shop": lambda c, r: rect(c - r * 0.7, c - r * 0.3, r * 1.4, r, COPPER, 2) + '<path d="M%g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="3"/>' % (c - r * 0.4, c - r * 0.3, c, c - r * 1.1, c + r * 0.4, c - r * 0.3, BRASS),
    "desant": lambda c, r: g(unit_body("soldier", "front", 0), c, c + r * 1.2, r / 17, r / 17),
    "airstrike": lambda c, r: g(ell(0, 0, 20, 6, IRON) + poly([(-4, -2), (6, -2), (2, 12), (-8, 12)], "#5a5f69") + dot(14, -1, 2, FROST), c, c - r * 0.1, r / 22, r / 22) + ell(c, c + r * 0.55, r * 0.15, r * 0.25, SOOT, 1),
    "hero1_quake": lambda c, r: g(line(0, 8, 0, -8, "#6b4a2a", 3) + rect(-8, -14, 16, 9, IRON, 2), c, c, r / 14, r / 14, -30) + line(c - r * 0.8, c + r * 0.7, c + r * 0.8, c + r * 0.7, BRASS, 2),
    "hero2_bots": lambda c, r: gear(c - r * 0.3, c, r * 0.45, BRASS, 8) + gear(c + r * 0.4, c - r * 0.2, r * 0.3, COPPER, 6),
    "hero3_volley": lambda c, r: "".join(g(poly([(-8, 0), (4, -3), (8, 0), (4, 3)], FROST, 1.5), c, c + (i - 1) * r * 0.45, r / 12, r / 12, -20) for i in range(3)),
    "x": lambda c, r: line(c - r * 0.6, c - r * 0.6, c + r * 0.6, c + r * 0.6, STEAM, 5) + line(c - r * 0.6, c + r * 0.6, c + r * 0.6, c - r * 0.6, STEAM, 5),
    "lock": lambda c, r: '<path d="M%g %g A%g %g 0 0 1 %g %g" fill="none" stroke="%s" stroke-width="4"/>' % (c - r * 0.4, c - r * 0.1, r * 0.4, r * 0.5, c + r * 0.4, c - r * 0.1, "#9aa0a8") + rect(c - r * 0.6, c - r * 0.1, r * 1.2, r * 0.9, BRASS, 2) + dot(c, c + r * 0.3, r * 0.12, SOOT),
    "wave_ground": lambda c, r: ICONS["waves"](c - r * 0.15, r * 0.8) + poly([(c + r * 0.35, c - r * 0.7), (c + r * 1.05, c), (c + r * 0.35, c + r * 0.7), (c + r * 0.55, c)], STEAM, 1.5),
    "wave_sky": lambda c, r: ell(c - r * 0.1, c - r * 0.35, r * 0.75, r * 0.32, IRON, 1.5) + rect(c - r * 0.3, c - r * 0.08, r * 0.4, r * 0.22, COPPER, 1, 1) + poly([(c + r * 0.35, c + r * 0.2), (c + r * 1.05, c + r * 0.75), (c + r * 0.35, c + r * 1.3), (c + r * 0.55, c + r * 0.75)], STEAM, 1.5),
    "star": lambda c, r: star(c, c, r),
    "star_off": lambda c, r: star(c, c, r, "#55585f"),
    "sell": lambda c, r: gear(c, c, r * 0.6, BRASS, 10) + line(c - r * 0.9, c + r * 0.9, c + r * 0.9, c - r * 0.9, RED, 3),
    "upgrade": lambda c, r: poly([(c, c - r * 0.8), (c + r * 0.7, c), (c + r * 0.3, c), (c + r * 0.3, c + r * 0.7), (c - r * 0.3, c + r * 0.7), (c - r * 0.3, c), (c - r * 0.7, c)], MOSS),
    "dig": lambda c, r: g(line(0, 12, 0, -6, "#6b4a2a", 3) + poly([(-7, -6), (7, -6), (4, -14), (-4, -14)], IRON, 1.5), c, c, r / 14, r / 14, 30),
    "confirm": lambda c, r: '<polyline points="%g,%g %g,%g %g,%g" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % (c - r * 0.6, c, c - r * 0.1, c + r * 0.5, c + r * 0.7, c - r * 0.5, STEAM),
    "info": lambda c, r: '<text x="%g" y="%g" font-family="DejaVu Sans" font-weight="bold" font-size="%g" text-anchor="middle" fill="%s">i</text>' % (c, c + r * 0.5, r * 1.5, STEAM),
    "bonus_bomb": lambda c, r: g(rect(-12, -6, 24, 16, "#8b5a2b", 3) + rect(-8, -12, 6, 8, RED, 2, 1.5) + rect(2, -12, 6, 8, RED, 2, 1.5), c, c, r / 14, r / 14),
    "bonus_clock": lambda c, r: ell(c, c, r * 0.8, r * 0.8, BRASS) + ell(c, c, r * 0.6, r * 0.6, STEAM, 1.5) + line(c, c, c, c - r * 0.45) + line(c, c, c + r * 0.35, c + r * 0.1),
    "box": lambda c, r: rect(c - r * 0.85, c - r * 0.35, r * 1.7, r * 1.1, "#8b5a2b", 3) + rect(c - r * 0.95, c - r * 0.7, r * 1.9, r * 0.45, COPPER, 2) + gear(c, c + r * 0.2, r * 0.32, BRASS, 8),
    "alert": lambda c, r: '<text x="%g" y="%g" font-family="DejaVu Sans" font-weight="bold" font-size="%g" text-anchor="middle" fill="%s" stroke="%s" stroke-width="1.5">!</text>' % (c, c + r * 0.55, r * 1.6, "#ffd24a", OL),
    "bonus_magnet": lambda c, r: '<path d="M%g %g L%g %g A%g %g 0 0 0 %g %g L%g %g" fill="none" stroke="%s" stroke-width="%g"/>' % (c - r * 0.5, c - r * 0.7, c - r * 0.5, c, r * 0.5, r * 0.5, c + r * 0.5, c, c + r * 0.5, c - r * 0.7, RED, r * 0.35),
}


def brass_button(size, icon=None, state="normal", rim=BRASS):
    c, r = size / 2, size / 2 - 3
    inner = {"normal": SOOT, "pressed": "#30343b", "disabled": "#3a3c40", "cancel": "#5a2622"}[state]
    body = ell(c, c, r, r, rim if state != "disabled" else "#7d7a70", 2.5) + ell(c, c, r * 0.8, r * 0.8, inner, 2)
    for i in range(12):  # rivets round the rim
        a = i * math.pi / 6
        body += dot(c + math.cos(a) * r * 0.9, c + math.sin(a) * r * 0.9, 1.4, "#f3dc9a" if state != "disabled" else "#9a968a")
    if state == "cancel":
        body += ICONS["x"](c, r * 0.5)
    elif icon:
        body += g(ICONS[icon](c, r * 0.55), 0, 0, 1, 1, 0, 0.45 if state == "disabled" else 1)
    return svg(size, size, body)


def panel(w, h, parchment=False):
    if parchment:
        body = rect(3, 3, w - 6, h - 6, "#e7d7b1", 10, 3) + rect(10, 10, w - 20, h - 20, "#f1e4c4", 6, 1)
    else:
        body = rect(3, 3, w - 6, h - 6, SOOT, 10, 3) + ('<rect x="8" y="8" width="%g" height="%g" rx="7" fill="none" stroke="%s" stroke-width="3"/>' % (w - 16, h - 16, BRASS))
        for x, y in ((14, 14), (w - 14, 14), (14, h - 14), (w - 14, h - 14)):
            body += dot(x, y, 3, BRASS)
    return svg(w, h, body)


def icon_pic(size, name):
    return svg(size, size, ICONS[name](size / 2, size / 2 - 4))


def slot(i=None):
    """Tower place: a stone ring; the active one pulses a brass glow over fifteen frames."""
    body = ell(40, 30, 34, 16, "#6b6f67", 2) + ell(40, 28, 28, 12, "#9a9686", 1.5)
    if i is None:
        body += line(28, 26, 52, 30, "#55585f", 2) + line(36, 22, 44, 34, "#55585f", 2) + dot(40, 28, 5, "#55585f")
    else:
        glow = 0.35 + 0.35 * math.sin(2 * math.pi * i / 15)
        body += '<ellipse cx="40" cy="28" rx="30" ry="13" fill="none" stroke="%s" stroke-width="4" opacity="%.2f"/>' % (BRASS, glow)
        body += gear(40, 28, 6, BRASS, 8)
    return svg(80, 48, body)


def portrait(hero, state):
    body = unit_body(hero, "front", 0)
    ring = {"1": BRASS, "2": "#ffe9a0", "3": "#6a6a6a"}[state]
    pic = ell(40, 40, 36, 36, ring, 3) + ell(40, 40, 30, 30, "#3d4450", 2)
    pic += '<clipPath id="cp"><circle cx="40" cy="40" r="29"/></clipPath><g clip-path="url(#cp)">%s</g>' % g(body, 40, 78, 1.1, 1.1, 0, 0.4 if state == "3" else 1)
    return svg(80, 80, pic)


def flash(i, n=7):
    t = i / (n - 1)
    return svg(96, 96, '<circle cx="48" cy="48" r="%g" fill="none" stroke="#fff3b0" stroke-width="%g" opacity="%g"/>'
               % (30 + 16 * t, 8 - 6 * t, 1 - t))


def build():
    frames, loose = {}, {}

    def hud(name, text):
        frames[F + name] = text
        loose[F + name] = text

    hud("button_shop.png", brass_button(72, "shop"))
    hud("icon_pause.png", brass_button(64, "pause"))
    for n, icon in ((2, "desant"), (1, "airstrike")):
        hud("button_desant_%d.png" % n, brass_button(88, icon))
        hud("button_desant_%d_1.png" % n, brass_button(88, icon, "disabled"))
        hud("button_desant_%d_3.png" % n, brass_button(88, icon, "cancel"))
    hud("speed_button_x1.png", brass_button(64, "speed1"))
    hud("speed_button_x2.png", brass_button(64, "speed2", rim=COPPER))
    for skill in ("hero1_quake", "hero2_bots", "hero3_volley"):
        hud("button_%s_1.png" % skill, brass_button(80, skill))
        hud("button_%s_2.png" % skill, brass_button(80, skill, "disabled"))
        hud("button_%s_3.png" % skill, brass_button(80, skill, "cancel"))
    for h in ("hero1", "hero2", "hero3"):
        for s in "123":
            hud("%s_%s.png" % (h, s), portrait(h, s))
    for name, icon in (("icon_lifes.png", "lives"), ("icon_gold1.png", "gears"), ("icon_wave1.png", "waves"),
                       ("icon_fuel.png", "fuel"), ("icon_gold.png", "gold"), ("icon_ticket.png", "tickets"),
                       ("icon_star.png", "star"), ("icon_star_off.png", "star_off")):
        hud(name, icon_pic(48, icon))
    hud("icon_wave_inf.png", svg(48, 48, ICONS["waves"](24, 20) + '<text x="34" y="44" font-family="DejaVu Sans" font-weight="bold" font-size="18" text-anchor="middle" fill="%s" stroke="%s" stroke-width="1">∞</text>' % (STEAM, OL)))
    # The wave call: a brass button with the wave pennant and a "go" chevron (a sky wave adds an airship),
    # the arrow that points at the entry, and the ring that fills with the countdown.
    hud("wave_direction0.png", brass_button(64, "wave_sky", rim=COPPER))
    hud("wave_direction1.png", brass_button(64, "wave_ground", rim=RED))
    hud("wave_direction2.png", svg(48, 48, poly([(8, 14), (30, 14), (30, 6), (46, 24), (30, 42), (30, 34), (8, 34)], BRASS)))
    hud("wave_direction3.png", svg(80, 80, '<circle cx="40" cy="40" r="36" fill="none" stroke="%s" stroke-width="7"/>'
                                   '<circle cx="40" cy="40" r="36" fill="none" stroke="#e8f5c8" stroke-width="2" opacity="0.7"/>' % MOSS))
    hud("hero_progressbar1.png", svg(64, 12, rect(1, 1, 62, 10, SOOT, 4, 2)))
    hud("hero_progressbar2.png", svg(64, 12, rect(1, 1, 62, 10, MOSS, 4, 2)))
    hud("empty_touch.png", svg(64, 32, '<ellipse cx="32" cy="16" rx="28" ry="12" fill="none" stroke="%s" stroke-width="3" opacity="0.8"/>' % STEAM))
    hud("icon_x.png", brass_button(48, "x", rim=RED))
    hud("menucreatetower/menu_lock2.png", brass_button(72, "lock", "disabled"))
    hud("unactive_slot.png", slot())
    for i in range(15):
        hud("active_slot/active_slot_%02d.png" % (i + 1), slot(i))
    hud("range_circle.png", svg(256, 256, '<circle cx="128" cy="128" r="124" fill="%s" fill-opacity="0.12" stroke="%s" stroke-width="3" stroke-opacity="0.8"/>' % (BRASS, BRASS)))
    for name, w, h, parch in (("panel_soot.png", 256, 160, False), ("panel_parchment.png", 256, 160, True),
                              ("panel_small.png", 128, 64, False)):
        hud(name, panel(w, h, parch))
    for name, icon in (("button_round.png", None), ("button_sell.png", "sell"), ("button_upgrade.png", "upgrade"),
                       ("button_dig.png", "dig"), ("button_confirm.png", "confirm"), ("button_info.png", "info"),
                       ("button_close.png", "x")):
        hud(name, brass_button(72, icon))
        hud(name.replace(".png", "_d.png"), brass_button(72, icon, "disabled"))
    for fam in ("mortar", "gatling", "flamer", "frost", "tesla"):
        for suffix, op, rim in (("", 1, BRASS), ("_un", 0.4, "#7d7a70")):
            icon = svg(72, 72, ell(36, 36, 33, 33, rim, 2.5) + ell(36, 36, 28, 28, "#3d4450", 2)
                       + g(tower_body(fam, 2), 36, 62, 0.6, 0.6, 0, op))
            hud("menucreatetower/icon_%s%s.png" % (fam, suffix), icon)
    for item in ("bonus_bomb", "bonus_clock", "bonus_magnet"):
        hud("boxmenu/%s.png" % item, brass_button(72, item))
    from sprites import CREEPS
    for kind in CREEPS:
        big = kind in ("colossus", "zeppelin")
        loose["images/gamescene/units/%s.png" % kind] = svg(72, 72, ell(36, 36, 33, 33, BRASS, 2.5) + ell(36, 36, 28, 28, "#56606b", 2)
                                                              + g(unit_body(kind, "side", 0), 36, 62, 0.5 if big else 1, 0.5 if big else 1))
    # full-charge flashes of the skill buttons (atlas "buttoln_skills")
    flashes = {}
    for anim in ("button_airstike_animation1", "button_airstike_animation2", "button_hero1_quake", "button_hero2_bots", "button_hero3_volley"):
        for i in range(7):
            flashes["%s_%04d.png" % (anim, i + 1)] = flash(i)
    # the bonus-item box, the new-enemy icon and the hints' pointer
    loose[F + "boxmenu/button_box.png"] = brass_button(88, "box")
    loose[F + "boxmenu/button_box_open.png"] = brass_button(88, "box", rim=COPPER)
    loose[F + "boxmenu/button_item_d.png"] = brass_button(72, None, "disabled")
    loose[F + "tutorial/unitinfo_icon.png"] = brass_button(72, "alert", rim=RED)
    loose[F + "tutorial/arrow.png"] = svg(64, 80, poly([(32, 78), (4, 44), (20, 44), (20, 2), (44, 2), (44, 44), (60, 44)], BRASS))
    loose["images/loading.png"] = svg(64, 64, gear(32, 32, 26, BRASS, 12))
    loose["images/maings/progbar1.png"] = svg(400, 28, rect(2, 2, 396, 24, SOOT, 10, 3))
    loose["images/maings/progbar2.png"] = svg(400, 28, rect(5, 5, 390, 18, BRASS, 8, 1.5))
    return frames, loose, flashes
