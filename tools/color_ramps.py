#!/usr/bin/env python3
"""Writes ui/legend/resources/COLORRAMPS.xml, the grid wizard's named colour ramps.

The names, their order and their step counts are fixed; BlueRed1, GrayScale and Rainbow carry fixed
steps. Every other ramp runs through a few anchor colours of our own, its steps spread evenly over
0..100 percent and coloured by linear interpolation between the anchors. Run once from the source
root (python3 tools/color_ramps.py); the XML it writes is committed.
"""
import os

# name, step count, anchor colours as "#rrggbb" (first to last)
RAMPS = [
    ("Accents", 7, ["#7fc97f", "#beaed4", "#fdc086", "#ffff99", "#386cb0", "#f0027f", "#bf5b17"]),
    ("Bathymetry", 4, ["#08306b", "#2171b5", "#6baed6", "#c6dbef"]),
    ("BlueRed1", 2, None),
    ("BlueRed2", 9, ["#2c7bb6", "#abd9e9", "#ffffbf", "#fdae61", "#d7191c"]),
    ("BlueSteel", 5, ["#1c2a3a", "#46607a", "#7d97b0", "#b9c9d8", "#eef3f8"]),
    ("Blues", 9, ["#f7fbff", "#08306b"]),
    ("Blues1", 9, ["#deebf7", "#3182bd", "#08519c"]),
    ("Blues3", 6, ["#c6dbef", "#084594"]),
    ("BrBG", 5, ["#a6611a", "#dfc27d", "#f5f5f5", "#80cdc1", "#018571"]),
    ("BrownBlue", 7, ["#8c510a", "#d8b365", "#f6e8c3", "#c7eae5", "#5ab4ac", "#01665e", "#053061"]),
    ("BrownGreen", 9, ["#543005", "#bf812d", "#f6e8c3", "#80cdc1", "#003c30"]),
    ("BrownYellow", 7, ["#662506", "#cc4c02", "#fe9929", "#fee391", "#ffffe5"]),
    ("BuGn", 5, ["#edf8fb", "#b2e2e2", "#66c2a4", "#2ca25f", "#006d2c"]),
    ("BuPu", 5, ["#edf8fb", "#b3cde3", "#8c96c6", "#8856a7", "#810f7c"]),
    ("ChromaDepth", 14, ["#ff0000", "#ffff00", "#00ff00", "#00ffff", "#0000ff", "#ff00ff"]),
    ("Construction", 7, ["#2b2b2b", "#ffcc00", "#ff6600", "#b3b3b3", "#ffffff"]),
    ("CoolWarm", 65, ["#3b4cc0", "#dddddd", "#b40426"]),
    ("Desert", 9, ["#f4e3c1", "#e0c08b", "#c99a5b", "#a86f3c", "#7a4a23"]),
    ("Dirt", 2, ["#d2b48c", "#5c4033"]),
    ("Exploration", 5, ["#000080", "#00c0ff", "#00ff00", "#ffff00", "#ff0000"]),
    ("Exploration2", 21, ["#0000a0", "#0080ff", "#00ffff", "#00ff40", "#ffff00", "#ff8000", "#ff0000", "#ff80ff"]),
    ("Forecast", 5, ["#ffffff", "#a6d96a", "#1a9641", "#fdae61", "#d7191c"]),
    ("Forest2", 9, ["#f7fcb9", "#addd8e", "#41ab5d", "#006837", "#00331b"]),
    ("Geology", 9, ["#ffffcc", "#c2e699", "#78c679", "#c49a6c", "#8c6d31", "#6b3e26"]),
    ("Geology2", 9, ["#e5d8bd", "#fddaec", "#decbe4", "#b3cde3", "#ccebc5", "#fed9a6", "#ffffcc", "#e5c494"]),
    ("GnBu", 5, ["#f0f9e8", "#bae4bc", "#7bccc4", "#43a2ca", "#0868ac"]),
    ("Gravity", 7, ["#0000ff", "#00ffff", "#00ff00", "#ffff00", "#ff0000", "#ff00ff", "#ffffff"]),
    ("Gravity2", 14, ["#2d004b", "#542788", "#8073ac", "#b2abd2", "#fee0b6", "#e08214", "#b35806", "#7f3b08"]),
    ("GrayScale", 2, None),
    ("Greens", 9, ["#f7fcf5", "#00441b"]),
    ("Greys", 2, ["#f0f0f0", "#252525"]),
    ("Heat", 9, ["#000000", "#800000", "#ff0000", "#ff8000", "#ffff00", "#ffffff"]),
    ("HighPoints", 23, ["#006400", "#7cfc00", "#ffff00", "#ffa500", "#8b4513", "#a0a0a0", "#ffffff"]),
    ("HighPoints2", 6, ["#1a9850", "#91cf60", "#d9ef8b", "#fee08b", "#fc8d59", "#ffffff"]),
    ("Ice", 18, ["#ffffff", "#d0f0ff", "#80c8f0", "#3090d0", "#0050a0", "#002050"]),
    ("Ice2", 13, ["#f7fcfd", "#bfd3e6", "#8c96c6", "#88419d", "#4d004b"]),
    ("Land", 6, ["#1a9850", "#a6d96a", "#ffffbf", "#fdae61", "#a0522d", "#ffffff"]),
    ("Land2", 4, ["#2e8b57", "#f0e68c", "#8b4513", "#ffffff"]),
    ("LandArid", 6, ["#c2b280", "#d8c690", "#e6c88a", "#c08040", "#8b5a2b", "#f5f5f5"]),
    ("LandSea", 5, ["#08519c", "#6baed6", "#c7e9c0", "#41ab5d", "#8c510a"]),
    ("OrRd", 5, ["#fef0d9", "#fdcc8a", "#fc8d59", "#e34a33", "#b30000"]),
    ("Oranges", 9, ["#fff5eb", "#7f2704"]),
    ("PRGn", 5, ["#7b3294", "#c2a5cf", "#f7f7f7", "#a6dba0", "#008837"]),
    ("PiYG", 5, ["#d01c8b", "#f1b6da", "#f7f7f7", "#b8e186", "#4dac26"]),
    ("PuBu", 5, ["#f1eef6", "#bdc9e1", "#74a9cf", "#2b8cbe", "#045a8d"]),
    ("PuBuGn", 5, ["#f6eff7", "#bdc9e1", "#67a9cf", "#1c9099", "#016c59"]),
    ("PuOr", 5, ["#e66101", "#fdb863", "#f7f7f7", "#b2abd2", "#5e3c99"]),
    ("PuRd", 5, ["#f1eef6", "#d7b5d8", "#df65b0", "#dd1c77", "#980043"]),
    ("PurpleOrange2", 9, ["#2d004b", "#8073ac", "#f7f7f7", "#fdb863", "#b35806"]),
    ("Purples", 9, ["#fcfbfd", "#3f007d"]),
    ("Rainbow", 6, None),
    ("Rainbow2", 8, ["#ff0000", "#ff8000", "#ffff00", "#00ff00", "#00ffff", "#0000ff", "#8000ff", "#ff00ff"]),
    ("RainbowLight", 9, ["#ff9999", "#ffcc99", "#ffff99", "#99ff99", "#99ffff", "#9999ff", "#cc99ff"]),
    ("RainbowPastel", 8, ["#ffb3ba", "#ffdfba", "#ffffba", "#baffc9", "#bae1ff", "#d5baff"]),
    ("RdBu", 5, ["#ca0020", "#f4a582", "#f7f7f7", "#92c5de", "#0571b0"]),
    ("RdGy", 5, ["#ca0020", "#f4a582", "#ffffff", "#bababa", "#404040"]),
    ("RdPu", 5, ["#feebe2", "#fbb4b9", "#f768a1", "#c51b8a", "#7a0177"]),
    ("RdYlBu", 5, ["#d7191c", "#fdae61", "#ffffbf", "#abd9e9", "#2c7bb6"]),
    ("RdYlGn", 5, ["#d7191c", "#fdae61", "#ffffbf", "#a6d96a", "#1a9641"]),
    ("RedHot2", 2, ["#400000", "#ff2000"]),
    ("Reds", 9, ["#fff5f0", "#67000d"]),
    ("Sea2", 9, ["#e0f3f8", "#abd9e9", "#74add1", "#4575b4", "#313695", "#081d58"]),
    ("Soil", 6, ["#f5deb3", "#deb887", "#cd853f", "#a0522d", "#8b4513", "#4a2511"]),
    ("Spectral", 5, ["#d7191c", "#fdae61", "#ffffbf", "#abdda4", "#2b83ba"]),
    ("Spice2", 9, ["#fff7bc", "#fec44f", "#ec7014", "#993404", "#662506", "#3b1a08"]),
    ("Terrain", 21, ["#1f6f3f", "#3c9a4a", "#8cc05a", "#e6df86", "#c8a45c", "#96673a", "#8a7c72", "#ffffff"]),
    ("YellowJacket", 3, ["#ffd700", "#1a1a1a", "#ffd700"]),
    ("YlGn", 5, ["#ffffcc", "#c2e699", "#78c679", "#31a354", "#006837"]),
    ("YlGnBu", 5, ["#ffffcc", "#a1dab4", "#41b6c4", "#2c7fb8", "#253494"]),
    ("YlOrBr", 5, ["#ffffd4", "#fed98e", "#fe9929", "#d95f0e", "#993404"]),
    ("YlOrRd", 5, ["#ffffb2", "#fecc5c", "#fd8d3c", "#f03b20", "#bd0026"]),
]

# The fixed steps: offset, colour value with red in the low byte.
FIXED = {
    "BlueRed1": [(0, 0xFF0000), (100, 0x0000FF)],
    "GrayScale": [(0, 0x000000), (100, 0xFFFFFF)],
    "Rainbow": [(0, 0xFF6699), (20, 0xFF0000), (40, 0x00FF00), (60, 0x00FFFF), (80, 0x0066FF), (100, 0x0000FF)],
}


def rgb_of(text):
    return int(text[1:3], 16), int(text[3:5], 16), int(text[5:7], 16)


def spread(anchors, count):
    """count colours (red in the low byte) along the anchors, evenly spaced."""
    colours = [rgb_of(a) for a in anchors]
    result = []
    for i in range(count):
        t = i / (count - 1) * (len(colours) - 1)
        k = min(int(t), len(colours) - 2)
        f = t - k
        r, g, b = (round(colours[k][c] + (colours[k + 1][c] - colours[k][c]) * f) for c in range(3))
        result.append(r | g << 8 | b << 16)
    return result


def offset_text(value):
    text = ("%.4f" % value).rstrip("0").rstrip(".")
    return text or "0"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    lines = ["<ColorRamps>"]
    total = 0
    for name, count, anchors in RAMPS:
        steps = FIXED[name] if anchors is None else [
            (100 * i / (count - 1), colour) for i, colour in enumerate(spread(anchors, count))]
        assert len(steps) == count, name
        total += count
        lines.append('  <ColorRamp name="%s">' % name)
        for offset, colour in steps:
            lines.append('    <step offset="%s" rgb="%d"/>' % (offset_text(offset), colour))
        lines.append("  </ColorRamp>")
    lines.append("</ColorRamps>")
    assert len(RAMPS) == 71
    path = os.path.join(root, "ui", "legend", "resources", "COLORRAMPS.xml")
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")
    print("%d ramps, %d steps -> %s" % (len(RAMPS), total, path))


if __name__ == "__main__":
    main()
