#!/usr/bin/env python3
"""Records how GDAL writes and reads MapInfo CoordSys clauses (Debian's gdal-bin), for the clause tests.

Two tables in tests/fixtures/cs, each opening with comment lines that name the commands and GDAL's version:

  mapinfo_gdal_write.txt  one line per system: "<authority:code> | <CoordSys clause GDAL writes>", from
                          ogr2ogr -f "MapInfo File" -dsco FORMAT=MIF out.mif point.geojson -a_srs <authority:code>
  mapinfo_gdal_read.txt   one line per clause: "<clause> | <WKT1 GDAL reads from it>", from a .mif file whose
                          header carries the clause, read with ogrinfo -so -wkt_format WKT1

The program never links GDAL; the tests read these tables. Run from the repository root:
python3 tools/mapinfo_coordsys_fixtures.py
"""

import pathlib
import re
import subprocess
import tempfile

OUT = pathlib.Path("tests/fixtures/cs")

# Systems whose clauses the writer tests compare: geographic, transverse Mercator (metres and US survey
# feet), Mercator (equator and another true-scale parallel), the two-parallel conics (metres and US
# survey feet), Albers, Lambert azimuthal (oblique and polar), stereographic (polar, through the ESRI
# definition that uses the general stereographic method), Swiss, New Zealand, Cassini, polyconic,
# Krovak (Greenwich and Ferro), Hotine, double stereographic, the world projections and systems whose
# methods have no MapInfo number.
SYSTEMS = [
    "EPSG:4326", "EPSG:4258", "EPSG:32633", "EPSG:32733", "EPSG:27700", "EPSG:2236", "EPSG:3395", "EPSG:3388",
    "EPSG:2154", "EPSG:2227", "EPSG:3034", "EPSG:5070", "EPSG:3035", "EPSG:3575", "ESRI:102018", "EPSG:3413",
    "EPSG:32661", "EPSG:21781", "EPSG:27200", "EPSG:3068", "EPSG:29101", "EPSG:5513", "EPSG:2065", "EPSG:5514",
    "EPSG:3078", "EPSG:27572", "EPSG:3857", "EPSG:28992", "EPSG:32662", "ESRI:54003", "ESRI:54008", "ESRI:54009",
    "ESRI:54010", "ESRI:54012", "ESRI:54016", "ESRI:54030", "ESRI:54034", "ESRI:102016", "ESRI:102026",
]

# Clauses of our writer (for 32633, 2236, 2154, ESRI:102018, 3078 and 5513) and of the reading cases, as
# GDAL reads them back.
CLAUSES = [
    'CoordSys Earth Projection 8, 104, "m", 15,0,0.9996,500000,0',
    'CoordSys Earth Projection 8, 74, "survey foot", -81,24.3333333333333,0.999941177,656166.666999999,0',
    'CoordSys Earth Projection 3, 33, "m", 3,46.5,44,49,700000,6600000',
    'CoordSys Earth Projection 20, 104, "m", 0,90,1,0,0',
    'CoordSys Earth Projection 7, 74, "m", -86,45.3091666666667,337.25556,0.9996,2546731.496,-4354009.816',
    'CoordSys Earth Projection 32, 1020, "m", 24.8333333333333,49.5,78.5,30.2881397222222,0,0',
    'CoordSys Earth Projection 1, 9999, 28, 1, 2, 3, 0, 0, 0, 0, 0',
]

POINT = '{"type":"FeatureCollection","features":[{"type":"Feature","properties":{"id":1},' \
        '"geometry":{"type":"Point","coordinates":[0,0]}}]}'


def run(args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def gdal_version():
    return run(["ogrinfo", "--version"]).strip()


def written_clause(folder, srs):
    point = folder / "point.geojson"
    point.write_text(POINT)
    mif = folder / "out.mif"
    for leftover in folder.glob("out.*"):
        leftover.unlink()
    run(["ogr2ogr", "-f", "MapInfo File", "-dsco", "FORMAT=MIF", str(mif), str(point), "-a_srs", srs])
    for line in mif.read_text().splitlines():
        if line.startswith("CoordSys"):
            return line.strip()
    raise RuntimeError(f"no CoordSys line for {srs}")


def read_wkt(folder, clause):
    mif = folder / "in.mif"
    mif.write_text(f'Version 300\nCharset "Neutral"\nDelimiter ","\n{clause}\nColumns 1\n  id Integer\nData\n\n'
                   "Point 0 0\n")
    (folder / "in.mid").write_text("1\n")
    text = run(["ogrinfo", "-so", "-wkt_format", "WKT1", str(mif), "in"])
    match = re.search(r"Layer SRS WKT:\n(.*?)\n(?:Data axis|Geometry Column|id:)", text, re.S)
    if not match:
        raise RuntimeError(f"no WKT read from {clause}")
    return " ".join(part.strip() for part in match.group(1).splitlines())


def main():
    version = gdal_version()
    with tempfile.TemporaryDirectory() as tmp:
        folder = pathlib.Path(tmp)
        lines = [
            f"# {version}: the CoordSys clause of",
            '#   ogr2ogr -f "MapInfo File" -dsco FORMAT=MIF out.mif point.geojson -a_srs <system>',
            "# <system> | <clause>",
        ]
        lines += [f"{srs} | {written_clause(folder, srs)}" for srs in SYSTEMS]
        (OUT / "mapinfo_gdal_write.txt").write_text("\n".join(lines) + "\n")

        lines = [
            f"# {version}: the WKT of a .mif file whose header carries the clause, as",
            "#   ogrinfo -so -wkt_format WKT1 in.mif in",
            "# <clause> | <WKT>",
        ]
        lines += [f"{clause} | {read_wkt(folder, clause)}" for clause in CLAUSES]
        (OUT / "mapinfo_gdal_read.txt").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
