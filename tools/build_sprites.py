#!/usr/bin/env python3
"""Renders the SVG recipes of art/sprites.py and art/hud.py into PNG frames, atlases and loose pictures."""
import concurrent.futures
import os
import sys
sys.dont_write_bytecode = True  # keep art/ and tools/ free of caches
import subprocess
import tempfile

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "art"))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import atlas  # noqa: E402
import sprites  # noqa: E402

RES = os.path.join(ROOT, "resources")


def render_all(jobs, tmp, workers=None):
    """jobs: {key: svg text}; returns {key: PIL image}."""
    paths = {}
    for i, (key, text) in enumerate(jobs.items()):
        p = os.path.join(tmp, "f%05d.svg" % i)
        with open(p, "w") as f:
            f.write(text)
        paths[key] = p

    def one(item):
        key, p = item
        subprocess.run(["rsvg-convert", p, "-o", p[:-4] + ".png"], check=True)
        return key, p[:-4] + ".png"

    with concurrent.futures.ThreadPoolExecutor(workers or os.cpu_count() or 4) as ex:
        done = dict(ex.map(one, paths.items()))
    return {k: Image.open(v).copy() for k, v in done.items()}


def save_atlas(path, frames):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    atlas.write_atlas(sorted(frames.items()), path)


def save_loose(images):
    for rel, img in images.items():
        out = os.path.join(RES, rel)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        img.save(out, optimize=True)


def main(argv):
    # --only ATLAS [--only ATLAS...]: render just those atlases (resources-relative .png paths), on 4 workers;
    # the other pictures are left as they are.
    only = [argv[i + 1] for i, a in enumerate(argv[:-1]) if a == "--only"]
    groups = {}   # atlas path -> {frame name: svg}
    loose = {}    # resource path -> svg
    for kind in sprites.CREEPS:
        if kind == "juggernaut" or kind in sprites.SKY:
            frames = {}
            size = 128 if kind in sprites.BOSSES else 64
            facings = ["side"] if kind in sprites.SKY else ["side", "front", "back"]
            for facing in facings:
                for p in range(6):
                    body = sprites.unit_body(kind, facing, p)
                    frames["%s_walk%d_%d.png" % (kind, sprites.FACINGS[facing], p + 1)] = sprites.svg(size, size, sprites.g(body, size / 2, size - 8))
                    if facing == "side":
                        frames["%s_walk180_%d.png" % (kind, p + 1)] = sprites.svg(size, size, sprites.g(body, size / 2, size - 8, -1, 1))
            for i in range(5):
                body = sprites.unit_body(kind, "side", 0)
                frames["%s_die_%d.png" % (kind, i + 1)] = sprites.svg(size, size, sprites.g(sprites.death_frame(body, i, 5, kind in sprites.SKY), size / 2, size - 8))
        else:
            frames = sprites.walker_frames(kind)
        groups["images/creeps/%s.png" % kind] = frames
    for hero in ("hero1", "hero2", "hero3"):
        groups["images/heroes/%s.png" % hero] = sprites.walker_frames(hero)
    skills = sprites.walker_frames("soldier")
    skills.update(sprites.misc_frames())
    groups["images/units/skills.png"] = skills
    towers = sprites.tower_frames()
    for fam in sprites.TOWERS:
        groups["images/towers/%s.png" % fam] = {k: v for k, v in towers.items() if k.startswith(fam)}
    groups["images/towers/bullets.png"] = {k: v for k, v in towers.items() if not any(k.startswith(f) for f in sprites.TOWERS)}
    for (atl, name), text in sprites.effect_frames().items():
        groups.setdefault("images/effects/%s.png" % atl, {})[name] = text
    loose.update(sprites.loose_effects())
    import hud
    hud_frames, hud_loose, flashes = hud.build()
    groups["images/gamescene/hud.png"] = hud_frames
    groups["images/gamescene/buttoln_skills.png"] = flashes
    loose.update(hud_loose)
    if only:
        unknown = [o for o in only if o not in groups]
        if unknown:
            sys.exit("build_sprites: no atlas %s" % ", ".join(unknown))
        groups = {k: v for k, v in groups.items() if k in only}
        loose = {}
    jobs = {}
    for path, frames in groups.items():
        for name, text in frames.items():
            jobs[(path, name)] = text
    for rel, text in loose.items():
        jobs[("", rel)] = text
    with tempfile.TemporaryDirectory() as tmp:
        images = render_all(jobs, tmp, 4 if only else None)
    for path, frames in groups.items():
        save_atlas(os.path.join(RES, path), {n: images[(path, n)] for n in frames})
    save_loose({rel: images[("", rel)] for rel in loose})
    if not only:
        Image.new("RGBA", (1, 1), (255, 255, 255, 255)).save(os.path.join(RES, "images/square.png"))
    print("sprites: %d atlases, %d loose pictures" % (len(groups), len(loose) + (0 if only else 1)))


if __name__ == "__main__":
    main(sys.argv[1:])
