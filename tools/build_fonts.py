#!/usr/bin/env python3
"""Copies the DejaVu fonts we ship and draws the bold bitmap font (BMFont text format) for numbers and titles."""
import os
import shutil

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "fonts")
DEJAVU = "/usr/share/fonts/truetype/dejavu"
SIZE, OUTLINE = 32, 2
# printable ASCII, the German letters and the few signs the interface uses
CHARS = [chr(c) for c in range(32, 127)] + list("ÄÖÜäöüß×·–…€°")


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf"):
        shutil.copy(os.path.join(DEJAVU, name), os.path.join(OUT, name))
    shutil.copy("/usr/share/doc/fonts-dejavu-core/copyright", os.path.join(OUT, "DejaVu-LICENSE.txt"))
    font = ImageFont.truetype(os.path.join(DEJAVU, "DejaVuSans-Bold.ttf"), SIZE)
    ascent, descent = font.getmetrics()
    line_h = ascent + descent + 2 * OUTLINE
    pad = OUTLINE + 1
    glyphs = []
    for ch in CHARS:
        box = font.getbbox(ch)
        w = max(box[2] - box[0], 0) + 2 * pad
        h = max(box[3] - box[1], 0) + 2 * pad
        glyphs.append((ch, box, w, h, int(round(font.getlength(ch)))))
    width, x, y, row = 512, 1, 1, 0
    places = []
    for ch, box, w, h, adv in glyphs:
        if x + w + 1 > width:
            x, y, row = 1, y + row + 1, 0
        places.append((x, y))
        x += w + 1
        row = max(row, h)
    height = 64
    while height < y + row + 1:
        height *= 2
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    lines = []
    for (ch, box, w, h, adv), (px, py) in zip(glyphs, places):
        if ch == " ":
            lines.append((ord(ch), 0, 0, 0, 0, 0, 0, adv))
            continue
        glyph = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(glyph)
        org = (pad - box[0], pad - box[1])
        d.text(org, ch, font=font, fill=(34, 37, 43, 255), stroke_width=OUTLINE, stroke_fill=(34, 37, 43, 255))
        # light face fading to pale brass downwards, so tinting still reads and untinted text looks like metal
        mask = Image.new("L", (w, h), 0)
        ImageDraw.Draw(mask).text(org, ch, font=font, fill=255)
        face = Image.new("RGBA", (w, h))
        for yy in range(h):
            t = yy / max(h - 1, 1)
            c = (255, int(255 - 30 * t), int(250 - 90 * t), 255)
            ImageDraw.Draw(face).line((0, yy, w, yy), fill=c)
        glyph.paste(face, (0, 0), mask)
        sheet.paste(glyph, (px, py))
        xoff = box[0] - pad
        yoff = box[1] - pad + OUTLINE
        lines.append((ord(ch), px, py, w, h, xoff, yoff, adv + 1))
    sheet.save(os.path.join(OUT, "font.png"), optimize=True)
    out = ['info face="DejaVu Sans Bold" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
           'padding=0,0,0,0 spacing=1,1 outline=%d' % (SIZE, OUTLINE),
           "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0" % (line_h, ascent + OUTLINE, width, height),
           'page id=0 file="font.png"', "chars count=%d" % len(lines)]
    for cid, px, py, w, h, xo, yo, adv in lines:
        out.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15"
                   % (cid, px, py, w, h, xo, yo, adv))
    out.append("kernings count=0")
    with open(os.path.join(OUT, "font.fnt"), "w") as f:
        f.write("\n".join(out) + "\n")
    print("fonts: DejaVu Sans, DejaVu Sans Bold, bitmap font of %d glyphs" % len(lines))


if __name__ == "__main__":
    main()
