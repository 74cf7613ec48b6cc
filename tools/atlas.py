#!/usr/bin/env python3
"""Packs PNG frames into one atlas picture with its property list (frames trimmed, never rotated)."""
import os
import sys
from PIL import Image

PAD = 2  # transparent gap so linear filtering never bleeds a neighbour in


def trim(img):
    box = img.getchannel("A").getbbox()
    if box is None:
        box = (0, 0, 1, 1)
    return img.crop(box), box


def pack(frames, max_width=2048):
    """frames: list of (name, Image). Returns (width, height, placements) using shelf packing."""
    items = []
    for name, img in frames:
        cropped, box = trim(img.convert("RGBA"))
        items.append((name, img.size, cropped, box))
    items.sort(key=lambda it: (-it[2].size[1], it[0]))
    total = sum((c.size[0] + PAD) * (c.size[1] + PAD) for _, _, c, _ in items)
    width = 64
    while width * width < total * 1.15 and width < max_width:
        width *= 2
    x = y = shelf = 0
    placed = []
    for name, src, c, box in items:
        w, h = c.size
        if x + w + PAD > width:
            x, y, shelf = 0, y + shelf, 0
        placed.append((name, src, c, box, x, y))
        x += w + PAD
        shelf = max(shelf, h + PAD)
    height = 64
    while height < y + shelf:
        height *= 2
    return width, height, placed


def write_atlas(frames, png_path, max_width=2048):
    width, height, placed = pack(frames, max_width)
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    entries = []
    for name, src, c, box, x, y in placed:
        sheet.paste(c, (x, y))
        w, h = c.size
        sw, sh = src
        # offset is the trimmed rectangle's centre relative to the source centre, y up
        ox = box[0] + w / 2 - sw / 2
        oy = sh / 2 - (box[1] + h / 2)
        entries.append((name, x, y, w, h, ox, oy, box, sw, sh))
    sheet.save(png_path, optimize=True)
    entries.sort()
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '<key>frames</key>', '<dict>']
    for name, x, y, w, h, ox, oy, box, sw, sh in entries:
        out += ['<key>%s</key>' % name, '<dict>',
                '<key>frame</key><string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
                '<key>offset</key><string>{%g,%g}</string>' % (ox, oy),
                '<key>rotated</key><false/>',
                '<key>sourceColorRect</key><string>{{%d,%d},{%d,%d}}</string>' % (box[0], box[1], w, h),
                '<key>sourceSize</key><string>{%d,%d}</string>' % (sw, sh), '</dict>']
    out += ['</dict>', '<key>metadata</key>', '<dict>',
            '<key>format</key><integer>2</integer>',
            '<key>textureFileName</key><string>%s</string>' % os.path.basename(png_path),
            '<key>realTextureFileName</key><string>%s</string>' % os.path.basename(png_path),
            '<key>size</key><string>{%d,%d}</string>' % (width, height), '</dict>', '</dict>', '</plist>']
    with open(os.path.splitext(png_path)[0] + ".plist", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    # atlas.py OUT.png frame1.png frame2.png ... (frame names are the file base names)
    out = sys.argv[1]
    write_atlas([(os.path.basename(p), Image.open(p)) for p in sys.argv[2:]], out)
