#!/usr/bin/env python3
"""Checks the asset tools on small cases: atlas geometry and offsets, sound levelling, XML writing."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from PIL import Image  # noqa: E402

import atlas  # noqa: E402
import xmlw  # noqa: E402


def frame_table(plist_text):
    rows = {}
    for name, body in re.findall(r"<key>([^<]+\.png)</key>\s*<dict>(.*?)</dict>", plist_text, re.S):
        nums = lambda key: [int(float(v)) for v in re.findall(r"-?[\d.]+", re.search(r"<key>%s</key><string>([^<]*)" % key, body).group(1))]
        rows[name] = {k: nums(k) for k in ("frame", "offset", "sourceColorRect", "sourceSize")}
    return rows


class AtlasTest(unittest.TestCase):
    def test_trimmed_frames_keep_their_place(self):
        # (source size, opaque box) -> expected offset of the trimmed rect's centre, y up
        cases = [((64, 64), (0, 0, 64, 64), (0, 0)),
                 ((64, 64), (0, 0, 32, 32), (-16, 16)),
                 ((40, 20), (30, 10, 40, 20), (15, -5)),
                 ((8, 8), None, None)]  # fully transparent: kept as a 1x1 frame
        frames = []
        for i, (size, box, _) in enumerate(cases):
            img = Image.new("RGBA", size, (0, 0, 0, 0))
            if box:
                img.paste((255, 0, 0, 255), box)
            frames.append(("f%d.png" % i, img))
        with tempfile.TemporaryDirectory() as tmp:
            atlas.write_atlas(frames, os.path.join(tmp, "a.png"))
            with open(os.path.join(tmp, "a.plist")) as f:
                rows = frame_table(f.read())
            sheet = Image.open(os.path.join(tmp, "a.png"))
        rects = []
        for i, (size, box, offset) in enumerate(cases):
            r = rows["f%d.png" % i]
            self.assertEqual(r["sourceSize"], list(size), "f%d source size" % i)
            x, y, w, h = r["frame"]
            self.assertTrue(x + w <= sheet.size[0] and y + h <= sheet.size[1], "f%d inside the sheet" % i)
            if offset:
                self.assertEqual(r["offset"], list(offset), "f%d offset" % i)
                self.assertEqual((w, h), (box[2] - box[0], box[3] - box[1]), "f%d trimmed size" % i)
            rects.append((x, y, w, h))
        for a in range(len(rects)):
            for b in range(a):
                ax, ay, aw, ah = rects[a]
                bx, by, bw, bh = rects[b]
                self.assertFalse(ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah, "frames %d and %d overlap" % (a, b))


class XmlTest(unittest.TestCase):
    def test_values_are_written_as_the_game_reads_them(self):
        for value, text in ((True, "yes"), (False, "no"), (0.5, "0.5"), (2.0, "2"), (3, "3"), ("a&b", "a&amp;b")):
            self.assertIn('v="%s"' % text, xmlw.render(xmlw.E("e", {"v": value})), value)


class SoundTest(unittest.TestCase):
    def test_levelled_effects_share_a_loudness(self):
        import build_sounds
        with tempfile.TemporaryDirectory() as tmp:
            levels = []
            for i, gen in enumerate(("sine 440 vol 0.05", "whitenoise vol 0.9")):
                raw, out = os.path.join(tmp, "r%d.wav" % i), os.path.join(tmp, "o%d.wav" % i)
                subprocess.run(["sox", "-V1", "-n", "-r", "44100", "-c", "1", raw, "synth", "0.3"] + gen.split(), check=True)
                build_sounds.level(raw, out)
                stats = subprocess.run(["sox", out, "-n", "stats"], capture_output=True, text=True).stderr
                levels.append(float(re.search(r"RMS lev dB\s+(-?[\d.]+)", stats).group(1)))
        self.assertLess(abs(levels[0] - levels[1]), 1.5, levels)


if __name__ == "__main__":
    unittest.main()
