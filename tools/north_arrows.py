#!/usr/bin/env python3
"""Writes the twelve built-in north-arrow pictures of the project window.

Each picture is a drawing of our own on a 612 x 792 view box at the origin, pointing up, its
topmost point the tip of the north arm on the centre column (x = 306). Only elements the SVG
reader of the program knows are used: polygon, polyline, line, path, circle and g with transform.
Letters are outlines (paths), because the reader draws text in a substituted face.

Usage: tools/north_arrows.py OUTPUT_FOLDER
"""

import math
import os
import shutil
import subprocess
import sys

WIDTH, HEIGHT = 612, 792
CX = WIDTH / 2
BLACK, WHITE = "#000000", "#ffffff"


def fmt(value):
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def pts(points):
    return " ".join(f"{fmt(x)},{fmt(y)}" for x, y in points)


def polygon(points, fill=BLACK):
    return f'<polygon points="{pts(points)}" fill="{fill}" stroke="none"/>'


def polyline(points, width):
    return f'<polyline points="{pts(points)}" fill="none" stroke="{BLACK}" stroke-width="{fmt(width)}"/>'


def line(p1, p2, width):
    return (f'<line x1="{fmt(p1[0])}" y1="{fmt(p1[1])}" x2="{fmt(p2[0])}" y2="{fmt(p2[1])}" '
            f'stroke="{BLACK}" stroke-width="{fmt(width)}"/>')


def circle(cx, cy, r, fill=None, stroke_width=0):
    fill_text = fill if fill else "none"
    stroke = f'stroke="{BLACK}" stroke-width="{fmt(stroke_width)}"' if stroke_width else 'stroke="none"'
    return f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fill="{fill_text}" {stroke}/>'


def path(d, fill=BLACK):
    return f'<path d="{d}" fill="{fill}" stroke="none"/>'


def group(transform, elements):
    return f'<g transform="{transform}">' + "".join(elements) + "</g>"


def rotated(points, angle_deg, about=(CX, HEIGHT / 2)):
    a = math.radians(angle_deg)
    c, s = math.cos(a), math.sin(a)
    ox, oy = about
    return [(ox + (x - ox) * c - (y - oy) * s, oy + (x - ox) * s + (y - oy) * c) for x, y in points]


def strip(p1, p2, width, towards):
    """A band of the given width along p1-p2 on the side of the point `towards`: an outline edge
    drawn as a filled shape, so that it never reaches outside the edge itself."""
    dx, dy = p2[0] - p1[0], p2[1] - p1[1]
    length = math.hypot(dx, dy)
    nx, ny = -dy / length, dx / length
    if (towards[0] - p1[0]) * nx + (towards[1] - p1[1]) * ny < 0:
        nx, ny = -nx, -ny
    return polygon([p1, p2, (p2[0] + nx * width, p2[1] + ny * width), (p1[0] + nx * width, p1[1] + ny * width)])


def outlined_triangle(a, b, c, width):
    centre = ((a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3)
    return [polygon([a, b, c], WHITE), strip(a, b, width, centre), strip(b, c, width, centre),
            strip(c, a, width, centre)]


def half_shaded_arm(tip, base_left, base_right, centre, width=10):
    """An arm of a rose: the left half black, the right half white with a black edge."""
    return [polygon([tip, base_left, centre])] + outlined_triangle(tip, centre, base_right, width)


# Letters as outlines in a 100 x 120 box, placed by their top-left corner and a size factor.
LETTERS = {
    # Pieces never overlap: the painter fills overlapping pieces of one path as holes.
    "N": ["M0,0 L24,0 L78,88 L78,0 L100,0 L100,120 L76,120 L22,32 L22,120 L0,120 Z"],
    "E": ["M0,0 L22,0 L22,120 L0,120 Z", "M22,0 L95,0 L95,20 L22,20 Z", "M22,50 L80,50 L80,70 L22,70 Z",
          "M22,100 L95,100 L95,120 L22,120 Z"],
    "S": ["M0,0 L100,0 L100,20 L0,20 Z", "M0,20 L22,20 L22,50 L0,50 Z", "M0,50 L100,50 L100,70 L0,70 Z",
          "M78,70 L100,70 L100,100 L78,100 Z", "M0,100 L100,100 L100,120 L0,120 Z"],
    "W": ["M0,0 L20,0 L32,90 L42,30 L58,30 L68,90 L80,0 L100,0 L84,120 L62,120 L50,60 L38,120 L16,120 Z"],
}


def letter(name, left, top, size, fill=BLACK):
    scale = size / 120.0
    parts = []
    for outline in LETTERS[name]:
        numbers = outline.replace("M", " M ").replace("L", " L ").replace("Z", " Z ").split()
        out = []
        for token in numbers:
            if token in ("M", "L", "Z"):
                out.append(token)
            else:
                x, y = (float(v) for v in token.split(","))
                out.append(f"{fmt(left + x * scale)},{fmt(top + y * scale)}")
        parts.append(" ".join(out))
    return path(" ".join(parts), fill)


def cardinal_letters(centre_y, reach, size, with_north_inside=None):
    elements = []
    half = size * 100 / 120 / 2
    elements.append(letter("E", CX + reach, centre_y - size / 2, size))
    elements.append(letter("W", CX - reach - 2 * half, centre_y - size / 2, size))
    elements.append(letter("S", CX - half, HEIGHT - size, size))
    if with_north_inside is not None:
        elements.append(letter("N", CX - half, with_north_inside, size, WHITE))
    return elements


# --- The pictures --------------------------------------------------------------------------------

def arrow_half_filled():
    tip, left, right, notch = (CX, 0), (CX - 180, HEIGHT), (CX + 180, HEIGHT), (CX, 612)
    centre = ((tip[0] + right[0] + notch[0]) / 3, (tip[1] + right[1] + notch[1]) / 3)
    return [polygon([tip, left, notch]), strip(tip, right, 14, centre), strip(right, notch, 14, centre),
            strip(notch, tip, 14, centre)]


def arrow_slim():
    return [polygon([(CX, 0), (CX - 120, 300), (CX, 250), (CX + 120, 300)]),
            polygon([(CX - 20, 250), (CX + 20, 250), (CX + 20, HEIGHT), (CX - 20, HEIGHT)]),
            line((CX - 90, 560), (CX + 90, 560), 24),
            polyline([(CX - 90, 700), (CX, 640), (CX + 90, 700)], 20)]


def arrow_needle():
    waist = HEIGHT / 2
    return [path(f"M{fmt(CX)},0 L{fmt(CX + 100)},{fmt(waist)} L{fmt(CX - 100)},{fmt(waist)} Z")] + \
        outlined_triangle((CX - 100, waist), (CX + 100, waist), (CX, HEIGHT), 14)


def star_with_letters():
    cy = 430
    elements = []
    arms = [((CX, 0), (CX - 90, cy - 90), (CX + 90, cy - 90)),
            ((CX + 190, cy), (CX + 70, cy - 70), (CX + 70, cy + 70)),
            ((CX, 650), (CX + 70, cy + 70), (CX - 70, cy + 70)),
            ((CX - 190, cy), (CX - 70, cy + 70), (CX - 70, cy - 70))]
    for tip, base_left, base_right in arms:
        elements += half_shaded_arm(tip, base_left, base_right, (CX, cy))
    elements += cardinal_letters(cy, 205, 110, with_north_inside=200)
    return elements


def ring_with_letters():
    cy = 430
    elements = [circle(CX, cy, 200, stroke_width=16), circle(CX, cy, 22, fill=BLACK)]
    elements += [polygon([(CX, 0), (CX - 110, 340), (CX + 110, 340)]),
                 polygon([(CX - 30, 340), (CX + 30, 340), (CX, 640)])]
    elements += cardinal_letters(cy, 215, 110, with_north_inside=200)
    return elements


def arrow_with_ball():
    return [polygon([(CX, 0), (CX - 150, 420), (CX, 360), (CX + 150, 420)]),
            polygon([(CX - 26, 380), (CX + 26, 380), (CX + 26, 620), (CX - 26, 620)]),
            circle(CX, HEIGHT - 92, 92, fill=BLACK), circle(CX, HEIGHT - 92, 50, fill=WHITE)]


def rose_four():
    elements = []
    cy = HEIGHT / 2
    for angle in (0, 90, 180, 270):
        tip, base_left, base_right = rotated([(CX, 0), (CX - 60, cy - 60), (CX + 60, cy - 60)], angle, (CX, cy))
        if angle in (90, 270):
            # The side arms reach to the edges of the view box, not beyond.
            tip = (CX + (290 if angle == 90 else -290), cy)
        elements += half_shaded_arm(tip, base_left, base_right, (CX, cy))
    return elements


def rose_eight():
    cy = HEIGHT / 2
    elements = []
    for angle in (45, 135, 225, 315):
        elements.append(group(f"rotate({angle} {fmt(CX)} {fmt(cy)})",
                              half_shaded_arm((CX, cy - 230), (CX - 40, cy - 40), (CX + 40, cy - 40), (CX, cy), 8)))
    for angle in (0, 90, 180, 270):
        tip, base_left, base_right = rotated([(CX, 0), (CX - 56, cy - 56), (CX + 56, cy - 56)], angle, (CX, cy))
        if angle in (90, 270):
            tip = (CX + (300 if angle == 90 else -300), cy)
        elements += half_shaded_arm(tip, base_left, base_right, (CX, cy))
    return elements


def arrow_over_ring():
    cy = 520
    return [circle(CX, cy, 180, stroke_width=24),
            polygon([(CX, 0), (CX - 130, 330), (CX, 280), (CX + 130, 330)]),
            polygon([(CX - 18, 300), (CX + 18, 300), (CX + 18, cy), (CX - 18, cy)]),
            polygon([(CX - 60, HEIGHT), (CX, cy + 150), (CX + 60, HEIGHT)])]


def rose_detailed():
    cy = HEIGHT / 2
    elements = [circle(CX, cy, 250, stroke_width=10), circle(CX, cy, 210, stroke_width=4)]
    for tick in range(72):
        a = math.radians(tick * 5)
        inner = 232 if tick % 2 else 218
        elements.append(line((CX + inner * math.sin(a), cy - inner * math.cos(a)),
                             (CX + 246 * math.sin(a), cy - 246 * math.cos(a)), 3 if tick % 2 else 5))
    for angle in (22.5, 67.5, 112.5, 157.5, 202.5, 247.5, 292.5, 337.5):
        elements.append(group(f"rotate({angle} {fmt(CX)} {fmt(cy)})",
                              half_shaded_arm((CX, cy - 200), (CX - 22, cy - 22), (CX + 22, cy - 22), (CX, cy), 6)))
    for angle in (45, 135, 225, 315):
        elements.append(group(f"rotate({angle} {fmt(CX)} {fmt(cy)})",
                              half_shaded_arm((CX, cy - 270), (CX - 36, cy - 36), (CX + 36, cy - 36), (CX, cy), 8)))
    for angle in (0, 90, 180, 270):
        tip, base_left, base_right = rotated([(CX, 0), (CX - 50, cy - 50), (CX + 50, cy - 50)], angle, (CX, cy))
        if angle in (90, 270):
            tip = (CX + (300 if angle == 90 else -300), cy)
        elements += half_shaded_arm(tip, base_left, base_right, (CX, cy), 10)
    elements.append(circle(CX, cy, 26, fill=WHITE, stroke_width=8))
    elements.append(circle(CX, cy, 8, fill=BLACK))
    return elements


def arrow_curved():
    return [path(f"M{fmt(CX)},0 C{fmt(CX + 40)},180 {fmt(CX + 200)},420 {fmt(CX + 200)},{HEIGHT} "
                 f"Q{fmt(CX + 80)},600 {fmt(CX)},600 Q{fmt(CX - 80)},600 {fmt(CX - 200)},{HEIGHT} "
                 f"C{fmt(CX - 200)},420 {fmt(CX - 40)},180 {fmt(CX)},0 Z"),
            path(f"M{fmt(CX)},180 C{fmt(CX + 20)},300 {fmt(CX + 110)},460 {fmt(CX + 120)},640 "
                 f"Q{fmt(CX + 60)},560 {fmt(CX)},560 Z", WHITE)]


def arrow_banner():
    return [polygon([(CX, 0), (CX - 170, 330), (CX + 170, 330)]),
            path(f"M{fmt(CX - 110)},372 h220 v56 h-220 Z"),
            path(f"M{fmt(CX - 40)},470 h80 v{HEIGHT - 470} h-80 Z"),
            polygon([(CX - 40, 470), (CX - 150, 560), (CX - 40, 560)], BLACK),
            polygon([(CX + 40, 470), (CX + 150, 560), (CX + 40, 560)], BLACK)]


PICTURES = {
    "NORTHARROW_00": arrow_half_filled,
    "NORTHARROW_01": arrow_slim,
    "NORTHARROW_02": arrow_needle,
    "NORTHARROW_10": star_with_letters,
    "NORTHARROW_11": ring_with_letters,
    "NORTHARROW_12": arrow_with_ball,
    "NORTHARROW_20": rose_four,
    "NORTHARROW_21": rose_eight,
    "NORTHARROW_22": arrow_over_ring,
    "NORTHARROW_30": rose_detailed,
    "NORTHARROW_31": arrow_curved,
    "NORTHARROW_32": arrow_banner,
}


def document(elements):
    body = "\n  ".join(elements)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="{WIDTH}" height="{HEIGHT}" '
            f'viewBox="0 0 {WIDTH} {HEIGHT}">\n  {body}\n</svg>\n')


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, build in PICTURES.items():
        target = os.path.join(folder, name + ".svg")
        with open(target, "w", encoding="utf-8") as out:
            out.write(document(build()))
        if shutil.which("xmllint"):
            subprocess.run(["xmllint", "--noout", target], check=True)


if __name__ == "__main__":
    main()
