#!/usr/bin/env python3
"""Records the WKT fixtures of the coordinate-system reader tests with PROJ (Debian's proj-bin).

For every system below it writes the two WKT 1 texts PROJ gives it into tests/fixtures/cs:
<code>_esri.prj (projinfo -q -o WKT1_ESRI EPSG:<code>) and <code>_gdal.prj (projinfo -q -o WKT1_GDAL
EPSG:<code>), exactly as projinfo prints them. For a projected system it also projects one point of the
system's area with cct over the system's PROJ definition and writes the pair into wkt_points.txt.

The definition is projinfo -q -o PROJ --single-line EPSG:<code> without "+type=crs", "+towgs84" and
"+nadgrids" (the tests project from the system's own geographic coordinates, so no datum shift may
take part), with "+datum" written as its "+ellps", and with "+approx" on "tmerc" and "utm": the
transverse Mercator of the kernel follows that series. Points are degrees from Greenwich, as cct takes
them. A system whose method PROJ cannot express as a PROJ string keeps its texts and gets no point.

Run from the repository root: python3 tools/wkt_fixtures.py
"""

import pathlib
import re
import subprocess

OUT = pathlib.Path("tests/fixtures/cs")
CCT = ["cct", "-z", "0", "-t", "0", "-d", "9"]

GEOGRAPHIC = [4326, 4258, 4807]

# code: a point (longitude, latitude in degrees) inside the system's area
PROJECTED = {
    32633: (15.5, 48.2),
    32733: (16.3, -22.5),
    2154: (2.35, 48.85),
    27572: (2.35, 48.85),
    3857: (13.4, 52.5),
    5514: (14.42, 50.08),
    2065: (14.42, 50.08),
    2056: (7.44, 46.95),
    21781: (7.44, 46.95),
    29873: (116.07, 5.98),
    3078: (-84.55, 42.73),
    3035: (15.0, 48.0),
    5070: (-90.0, 40.0),
    3413: (-40.0, 75.0),
    3031: (45.0, -75.0),
    32661: (10.0, 85.0),
    28992: (5.39, 52.16),
    27700: (-1.5, 52.5),
    31300: (4.35, 50.85),
    22700: (36.3, 33.5),
    2227: (-121.9, 37.3),
    2222: (-109.9, 34.2),
}

DATUM_ELLIPSOIDS = {"WGS84": "WGS84", "NAD83": "GRS80", "NAD27": "clrk66", "OSGB36": "airy"}


def run(args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def projinfo(code, form):
    return run(["projinfo", "-q", "-o", form, f"EPSG:{code}"])


def version():
    return subprocess.run(["cct", "--version"], capture_output=True, text=True).stdout.strip()


def definition(code):
    """The cleaned PROJ definition, or None when PROJ has no PROJ string for the system."""
    try:
        text = run(["projinfo", "-q", "-o", "PROJ", "--single-line", f"EPSG:{code}"]).strip()
    except subprocess.CalledProcessError:
        return None
    if not text.startswith("+proj="):
        return None
    kept = []
    for token in text.split():
        key = token.split("=")[0]
        if key in ("+type", "+towgs84", "+nadgrids", "+wktext"):
            continue
        if key == "+datum":
            token = "+ellps=" + DATUM_ELLIPSOIDS[token.split("=")[1]]
        kept.append(token)
    if kept[0] in ("+proj=tmerc", "+proj=utm"):
        kept.insert(1, "+approx")
    return " ".join(kept)


def project(proj, lon, lat):
    out = subprocess.run(CCT + proj.split(), input=f"{lon} {lat}\n", check=True, capture_output=True,
                         text=True).stdout.split()
    return out[0], out[1]


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for code in GEOGRAPHIC + list(PROJECTED):
        for form, suffix in (("WKT1_ESRI", "esri"), ("WKT1_GDAL", "gdal")):
            (OUT / f"{code}_{suffix}.prj").write_text(projinfo(code, form))

    lines = [
        f"# Recorded by tools/wkt_fixtures.py (PROJ {version()}) with:",
        "# " + " ".join(CCT) + " <definition>, the definition from projinfo -q -o PROJ --single-line EPSG:<code>",
        "# without +type=crs, +towgs84 and +nadgrids, +datum as its +ellps, +approx on tmerc and utm.",
        "# code longitude latitude (degrees from Greenwich) easting northing (the system's unit) definition",
    ]
    for code, (lon, lat) in PROJECTED.items():
        proj = definition(code)
        if proj is None:
            continue
        x, y = project(proj, lon, lat)
        lines.append(f"{code} {lon} {lat} {x} {y} {proj}")
    (OUT / "wkt_points.txt").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
