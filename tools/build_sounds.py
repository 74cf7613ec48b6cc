#!/usr/bin/env python3
"""Synthesises the effects (art/sound/*.txt recipes) and the two music loops with sox, encoded as .mp3."""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART = os.path.join(ROOT, "art", "sound")
OUT = os.path.join(ROOT, "resources", "audio")
RATE = "44100"


def sox(*args):
    subprocess.run(["sox", "-V1", "-R"] + [str(a) for a in args], check=True)  # -R: same noise every build


def level(src, dst, target_rms=-18.0, peak=-1.0):
    """Brings a sound to a common loudness (RMS) without letting its peak pass the limit."""
    res = subprocess.run(["sox", src, "-n", "stats"], capture_output=True, text=True).stderr
    vals = dict((l[:14].strip(), l[14:].split()) for l in res.splitlines() if len(l) > 14)
    rms = float(vals["RMS lev dB"][0])
    pk = float(vals["Pk lev dB"][0])
    gain = min(target_rms - rms, peak - pk)
    sox(src, dst, "gain", "%.2f" % gain)


def table(name):
    rows = []
    for line in open(os.path.join(ART, name)):
        line = line.strip()
        if line and not line.startswith("#"):
            rows.append([c.strip() for c in line.split("|")])
    return rows


def encode(wav, mp3, kbps=96):
    os.makedirs(os.path.dirname(mp3), exist_ok=True)
    subprocess.run(["lame", "--quiet", "-m", "m", "-b", str(kbps), wav, mp3 + ".tmp"], check=True)
    os.replace(mp3 + ".tmp", mp3)


def effect(tmp, recipe, wav):
    synth, fx = recipe[1], (recipe[2] if len(recipe) > 2 else "")
    parts = []
    for i, seg in enumerate(synth.split(" : ")):
        p = os.path.join(tmp, "seg%d.wav" % i)
        sox("-n", "-r", RATE, "-c", "1", "-b", "16", p, *seg.split())
        parts.append(p)
    joined = os.path.join(tmp, "joined.wav")
    if len(parts) > 1:
        sox(*parts, joined)
    else:
        os.replace(parts[0], joined)
    # same peak level for every effect; trim keeps each under one second
    shaped = os.path.join(tmp, "shaped.wav")
    sox(joined, shaped, *fx.split(), "trim", "0", "0.95")
    level(shaped, wav)


def referenced_sound_files():
    """Effect and music files named by ini/sounds.xml, once it exists (values use the sound macros)."""
    path = os.path.join(ROOT, "resources", "ini", "sounds.xml")
    if not os.path.exists(path):
        return [], []
    import xml.etree.ElementTree as ET
    macros = {"sound_dir": "audio/sound/", "sound_ext": ".mp3", "music_dir": "audio/music/", "music_ext": ".mp3"}
    root = ET.parse(path).getroot()
    effects, music = [], []
    for child in root.iter():
        if child is root:
            continue
        value = child.get("value") or (child.text or "").strip()
        value = re.sub(r"##(\w+)##", lambda m: macros.get(m.group(1), m.group(0)), value)
        if value.startswith("audio/sound/") and value.endswith(".mp3"):
            effects.append(value[len("audio/sound/"):-4])
        elif value.startswith("audio/music/") and value.endswith(".mp3"):
            music.append(value[len("audio/music/"):-4])
    return effects, music


# ---------------------------------------------------------------- music
NOTE = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def freq(n):
    name, octave = n[:-1], int(n[-1])
    semi = NOTE[name[0]] + (1 if "#" in name else 0) + (octave - 4) * 12
    return 440.0 * 2 ** (semi / 12.0)


def tone(tmp, idx, kind, f, dur, gain, fx=()):
    p = os.path.join(tmp, "n%05d.wav" % idx)
    d = max(dur, 0.02)
    sox("-n", "-r", RATE, "-c", "1", "-b", "16", p, "synth", "%.4f" % d, kind, "%.2f" % f,
        "fade", "q", "0.01", "%.4f" % d, "%.4f" % min(d * 0.5, 0.25), "vol", gain, *fx)
    return p


def track(tmp, name, bars, beat, voices, out_wav):
    """voices: functions (bar, chord) -> list of (start beat, length beats, kind, freq, gain, fx)."""
    bar_len = 4 * beat
    total = bars * bar_len
    events = []
    for b in range(bars):
        for v in voices:
            for ev in v(b):
                events.append((b * bar_len + ev[0] * beat,) + ev[1:])
    layers = []
    idx = 0
    for start, length, kind, f, gain, fx in events:
        p = tone(tmp, idx, kind, f, length * beat, gain, fx)
        padded = os.path.join(tmp, "p%05d.wav" % idx)
        # place the note on the time line; notes never cross the loop end, so the loop is seamless
        end_pad = max(total - start - length * beat, 0)
        sox(p, padded, "pad", "%.4f" % start, "%.4f" % end_pad)
        layers.append(padded)
        idx += 1
    # mix in groups to keep the command lines short
    while len(layers) > 1:
        nxt = []
        for i in range(0, len(layers), 24):
            grp = layers[i:i + 24]
            if len(grp) == 1:
                nxt.append(grp[0])
                continue
            m = os.path.join(tmp, "m%05d.wav" % idx)
            idx += 1
            sox("-m", *grp, m)
            nxt.append(m)
        layers = nxt
    mixed = os.path.join(tmp, "mixed_%s.wav" % name)
    sox(layers[0], mixed, "trim", "0", "%.4f" % total)
    level(mixed, out_wav, -20.0, -1.0)


def calm(tmp, out):
    chords = [["C3", "E3", "G3"], ["A2", "C3", "E3"], ["F2", "A2", "C3"], ["G2", "B2", "D3"]]
    melody = ["E5", "G5", "C5", "G5", "A5", "E5", "C5", "E5", "F5", "A5", "C5", "A5", "G5", "D5", "B4", "D5"]
    beat = 0.75  # 80 bpm; 16 bars of 3 s = 48 s

    def pad(b):
        return [(0, 4, "sine", freq(n), 0.18, ()) for n in chords[b % 4]]

    def bass(b):
        root = chords[b % 4][0]
        return [(0, 2, "triangle", freq(root) / 2, 0.35, ()), (2, 2, "triangle", freq(root) / 2, 0.3, ())]

    def pluck(b):
        if b % 8 >= 6:
            return []
        seg = melody[(b % 4) * 4:(b % 4) * 4 + 4]
        return [(i, 0.9, "pluck", freq(n), 0.3, ()) for i, n in enumerate(seg)]

    track(tmp, "calm", 16, beat, [pad, bass, pluck], out)


def battle(tmp, out):
    chords = [["A2", "C3", "E3"], ["F2", "A2", "C3"], ["C3", "E3", "G3"], ["G2", "B2", "D3"]]
    beat = 0.5  # 120 bpm; 16 bars of 2 s = 32 s

    def bass(b):
        root = freq(chords[b % 4][0]) / 2
        return [(i * 0.5, 0.45, "square", root * (2 if i % 4 == 3 else 1), 0.16, ("lowpass", "600")) for i in range(8)]

    def drums(b):
        ev = []
        for i in (0, 2):
            ev.append((i, 0.3, "sine", 55, 0.8, ()))
        for i in (1, 3):
            ev.append((i, 0.15, "whitenoise", 1, 0.25, ("highpass", "1500")))
        for i in range(8):
            ev.append((i * 0.5, 0.05, "whitenoise", 1, 0.08, ("highpass", "6000")))
        return ev

    def brass(b):
        if b % 2:
            return [(0, 0.5, "sawtooth", freq(n), 0.1, ("lowpass", "1800")) for n in chords[b % 4]] + \
                   [(2.5, 1.5, "sawtooth", freq(n) * 2, 0.07, ("lowpass", "1800")) for n in chords[b % 4][:2]]
        return [(0, 2, "sawtooth", freq(n), 0.08, ("lowpass", "1200")) for n in chords[b % 4]]

    track(tmp, "battle", 16, beat, [bass, drums, brass], out)


def main():
    recipes = {r[0]: r for r in table("effects.txt")}
    files = dict((r[0], r[1]) for r in table("files.txt"))
    extra_effects, extra_music = referenced_sound_files()
    for stem in extra_effects:
        files.setdefault(stem, "click")  # an alias we do not know yet still gets a sound
    with tempfile.TemporaryDirectory() as tmp:
        built = {}
        for stem, rec in sorted(files.items()):
            if rec not in built:
                wav = os.path.join(tmp, "fx_%s.wav" % rec)
                effect(tmp, recipes[rec], wav)
                built[rec] = wav
            encode(built[rec], os.path.join(OUT, "sound", stem + ".mp3"))
        calm_wav, battle_wav = os.path.join(tmp, "calm.wav"), os.path.join(tmp, "battle.wav")
        calm(tmp, calm_wav)
        battle(tmp, battle_wav)
        # the calm loop plays on maps and menus, the battle loop while waves run
        music = {} if extra_music else {"map": calm_wav, "battle": battle_wav}
        for stem in extra_music:
            music.setdefault(stem, battle_wav if any(k in stem for k in ("battle", "defeat")) else calm_wav)
        for stem, wav in music.items():
            encode(wav, os.path.join(OUT, "music", stem + ".mp3"), 96)
    print("sounds: %d effects, %d music files" % (len(files), len(music)))


if __name__ == "__main__":
    main()
