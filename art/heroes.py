"""Brassguard hero-room pictures: large portraits, squad-panel icons, skill badges and the small markers."""
from hud import ICONS, brass_button, heart
from sprites import BRASS, COPPER, FROST, IRON, MOSS, OL, RED, SOOT, STEAM, dot, ell, g, gear, line, poly, rect, svg, unit_body

HEROES = ("hero1", "hero2", "hero3")
ROOM = "images/heroroom/"
SQUAD = "images/map/choose/icon_heroes/"


def portrait(hero, size, ring=BRASS, faded=False):
    c = size / 2
    r = c - 4
    body = unit_body(hero, "front", 0)
    pic = ell(c, c, r, r, ring, 3) + ell(c, c, r * 0.84, r * 0.84, "#3d4450", 2)
    pic += gear(c + r * 0.72, c + r * 0.72, r * 0.16, COPPER, 8)
    clip = 'pc%d%s' % (size, hero)
    pic += ('<clipPath id="%s"><circle cx="%g" cy="%g" r="%g"/></clipPath><g clip-path="url(#%s)">%s</g>'
            % (clip, c, c, r * 0.82, clip, g(body, c, c + r * 1.0, size / 72.0, size / 72.0, 0, 0.4 if faded else 1)))
    return svg(size, size, pic)


def empty_slot(size):
    c = size / 2
    r = c - 4
    pic = ell(c, c, r, r, "#7d7a70", 3) + ell(c, c, r * 0.84, r * 0.84, SOOT, 2)
    pic += rect(c - r * 0.1, c - r * 0.5, r * 0.2, r, BRASS, 1, 1.5) + rect(c - r * 0.5, c - r * 0.1, r, r * 0.2, BRASS, 1, 1.5)
    return svg(size, size, pic)


def portrait_frame(size):
    c = size / 2
    r = c - 4
    return svg(size, size, ell(c, c, r, r, BRASS, 3) + ell(c, c, r * 0.84, r * 0.84, "#3d4450", 2)
               + gear(c + r * 0.72, c + r * 0.72, r * 0.16, COPPER, 8))


def change_badge(size):
    c = size / 2
    pic = ell(c, c, c - 2, c - 2, SOOT, 2)
    pic += '<path d="M%g %g A%g %g 0 1 1 %g %g" fill="none" stroke="%s" stroke-width="3"/>' % (c - 6, c - 2, 7, 7, c + 2, c + 7, BRASS)
    pic += poly([(c - 10, c - 4), (c - 2, c - 4), (c - 6, c + 2)], BRASS, 1)
    return svg(size, size, pic)


SKILL_ICONS = {
    "health": lambda c, r: heart(c, c, r * 0.7),
    "armor": lambda c, r: '<path d="M%g %g L%g %g L%g %g Q%g %g %g %g Q%g %g %g %g Z" fill="%s" stroke="%s" stroke-width="2"/>'
    % (c, c - r * 0.8, c + r * 0.7, c - r * 0.5, c + r * 0.6, c + r * 0.1, c + r * 0.4, c + r * 0.7, c, c + r * 0.9,
       c - r * 0.4, c + r * 0.7, c - r * 0.6, c + r * 0.1, IRON, OL) + gear(c, c, r * 0.3, BRASS, 6),
    "damage": lambda c, r: g(rect(-2, -14, 4, 22, STEAM, 1, 1.5) + rect(-7, 6, 14, 3, BRASS, 1, 1.5) + rect(-1.5, 9, 3, 6, "#6b4a2a", 1, 1), c, c, r / 14, r / 14, 35),
    "empty": lambda c, r: gear(c, c, r * 0.5, "#55585f", 8),
}


def skill_badge(name, size=56):
    c, r = size / 2, size / 2 - 4
    inner = ICONS[name](c, r * 0.8) if name in ICONS else SKILL_ICONS[name](c, r * 0.8)
    rim = '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="1.5"/>' % (c, c, r * 0.86, BRASS)
    return svg(size, size, ell(c, c, r, r, SOOT, 2.5) + rim + inner)


def squad_marker(inside, size=36):
    c = size / 2
    fill = MOSS if inside else "#55585f"
    pic = gear(c, c, c - 3, fill, 10)
    if inside:
        pic += '<polyline points="%g,%g %g,%g %g,%g" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % (c - 7, c, c - 2, c + 6, c + 8, c - 6, STEAM)
    return svg(size, size, pic)


def new_marker(size=40):
    c = size / 2
    pts = []
    import math
    for i in range(16):
        a = -math.pi / 2 + i * math.pi / 8
        rr = c - 2 if i % 2 == 0 else c * 0.62
        pts.append((c + rr * math.cos(a), c + rr * math.sin(a)))
    pic = poly(pts, RED)
    pic += '<text x="%g" y="%g" font-family="DejaVu Sans" font-weight="bold" font-size="%g" text-anchor="middle" fill="%s">!</text>' % (c, c + size * 0.2, size * 0.55, STEAM)
    return svg(size, size, pic)


def video_button(size=64):
    btn = brass_button(size)
    c = size / 2
    tri = poly([(c - size * 0.12, c - size * 0.16), (c + size * 0.18, c), (c - size * 0.12, c + size * 0.16)], STEAM)
    return btn.replace("</svg>", tri + "</svg>")


def resurrect_button(size=56):
    btn = brass_button(size, rim=COPPER)
    c = size / 2
    cross = rect(c - size * 0.06, c - size * 0.22, size * 0.12, size * 0.44, STEAM, 1, 1.5) + rect(c - size * 0.2, c - size * 0.1, size * 0.4, size * 0.12, STEAM, 1, 1.5)
    return btn.replace("</svg>", cross + "</svg>")


def selected_ring(size=64):
    c = size / 2
    return svg(size, size, '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="#ffe9a0" stroke-width="4"/>' % (c, c, c - 4)
               + '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="2"/>' % (c, c, c - 1.5, COPPER))


def build():
    """{resource path: svg text}."""
    out = {}
    for h in HEROES:
        out[ROOM + h + ".png"] = portrait(h, 128)
        out[ROOM + h + "_locked.png"] = portrait(h, 128, "#6a6a6a", True)
        out[SQUAD + h + ".png"] = portrait(h, 72)
        out[ROOM + "skill_" + h + ".png"] = skill_badge({"hero1": "hero1_quake", "hero2": "hero2_bots", "hero3": "hero3_volley"}[h])
    out[SQUAD + "add.png"] = empty_slot(72)
    out[ROOM + "preview_frame.png"] = portrait_frame(128)
    out[SQUAD + "change.png"] = change_badge(28)
    for s in ("health", "armor", "damage", "empty"):
        out[ROOM + "skill_" + s + ".png"] = skill_badge(s)
    out[ROOM + "squad_in.png"] = squad_marker(True)
    out[ROOM + "squad_out.png"] = squad_marker(False)
    out[ROOM + "new.png"] = new_marker()
    out[ROOM + "skill_selected.png"] = selected_ring()
    out[ROOM + "button_video.png"] = video_button()
    out["images/gamescene/button_resurrect.png"] = resurrect_button()
    return out
