#!/usr/bin/env python3
"""Records the reference tables of the projection tests with PROJ's cct (Debian's proj-bin).

Each table is one file in tests/fixtures/projections: a forward table holds geographic points and
what PROJ projects them to, an inverse table projected points and what PROJ unprojects them to.
Both have the columns: longitude latitude (degrees) easting northing (metres). The first lines of
a file name the command that made it. Run from the repository root: python3 tools/projection_fixtures.py
"""

import pathlib
import subprocess

CCT = ["cct", "-z", "0", "-t", "0", "-d", "9"]
OUT = pathlib.Path("tests/fixtures/projections")


def grid(xs, ys):
    return [(x, y) for y in ys for x in xs]


# name: (PROJ definition, forward inputs (lon, lat), inverse inputs (easting, northing))
TABLES = {
    "tm_wgs84": (
        "+proj=tmerc +approx +lat_0=0 +lon_0=15 +k=0.9996 +x_0=500000 +y_0=0 +ellps=WGS84",
        grid([11.5, 12.1, 14, 15, 15.5, 17.9, 18.5], [-80, -60, -33.3, -5, 0, 5, 30, 45, 60, 84]),
        grid([250000, 320000, 450000, 500000, 610000, 700000],
             [-8800000, -3500000, -10000, 0, 1000000, 5000000, 9300000]),
    ),
    "tm_airy_origin": (
        "+proj=tmerc +approx +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 +ellps=airy",
        grid([-8, -5.5, -2, 0, 1.75], [49.9, 51.5, 54, 57.25, 60.8]),
        grid([0, 180000, 400000, 530000, 700000], [0, 250000, 600000, 1000000, 1220000]),
    ),
    "tm_sphere": (
        "+proj=tmerc +approx +lat_0=0 +lon_0=10 +k=1 +x_0=0 +y_0=0 +R=6371000",
        grid([-20, 4, 10, 13, 40, 75], [-75, -40, -1, 0, 2, 35, 70]),
        grid([-2000000, -300000, 0, 150000, 3500000], [-7000000, -1000000, 0, 400000, 6500000]),
    ),
    "tm_sphere_origin": (
        # A latitude of origin and a false northing: the inverse must find the hemisphere from the
        # latitude, not from the sign of the northing.
        "+proj=tmerc +approx +lat_0=49 +lon_0=-2 +k=0.9996 +x_0=400000 +y_0=-100000 +R=6371000",
        grid([-9, -2, 0.5, 6], [-35, -1, 0, 30, 45, 48, 49, 52.5, 71]),
        grid([-300000, 250000, 400000, 520000, 1100000],
             [-9500000, -5600000, -544600, -211150, -100000, 0, 300000, 2400000]),
    ),
    "tm_south_oriented": (
        # Westings and southings: FE 1000 and FN 2000 are given negated because PROJ turns the
        # axes after adding the false origin.
        "+proj=tmerc +approx +lat_0=0 +lon_0=29 +k=1 +x_0=-1000 +y_0=-2000 +axis=wsu +ellps=WGS84",
        grid([26, 28.2, 29, 30.5, 32.9], [-34.5, -29, -22.2, 0, 10]),
        grid([-250000, -10000, 1000, 90000, 300000], [-1000000, 2000, 2500000, 3800000]),
    ),
    "tm_south_oriented_sphere": (
        "+proj=tmerc +approx +lat_0=-25 +lon_0=29 +k=1 +x_0=-1000 +y_0=-2000 +axis=wsu +R=6371000",
        grid([24.5, 27, 29, 31.75], [-40, -25, -10, 0, 3, 20]),
        grid([-400000, 1000, 250000, 600000], [-4000000, -2500000, -1000000, 2000, 1500000, 3000000]),
    ),
    "utm33n": (
        "+proj=utm +zone=33 +approx +ellps=WGS84",
        grid([12, 13.4, 15, 16.2, 18], [0, 0.5, 12, 38.7, 52.1, 67, 79.5, 84]),
        # Far north the zone is narrow: the series differs from PROJ's in one coefficient of the
        # inverse, which matters only well outside the zone.
        grid([166000, 300000, 500000, 640000, 833000], [0, 55000, 4200000, 7000000])
        + grid([465000, 500000, 530000], [9300000]),
    ),
    "utm33s": (
        "+proj=utm +zone=33 +south +approx +ellps=WGS84",
        grid([12, 13.4, 15, 16.2, 18], [-80, -67, -41.3, -12, -0.5, 0]),
        grid([166000, 300000, 500000, 640000, 833000], [3000000, 6000000, 9900000, 10000000])
        + grid([440000, 500000, 560000], [1100000]),
    ),
    "utm_zone1_international": (
        "+proj=utm +zone=1 +approx +ellps=intl",
        grid([-179.5, -178.5, -177, -175.25, -174], [3, 20, 45, 71]),
        grid([180000, 400000, 500000, 620000, 800000], [500000, 2600000, 5000000, 7800000]),
    ),
    "mercator_1sp": (
        "+proj=merc +lon_0=10 +k_0=0.9996 +x_0=150000 +y_0=-250000 +ellps=WGS84",
        grid([-165, -100, -20, 10, 11.5, 95, 179], [-86.5, -70, -10, 0, 0.25, 35, 66.6, 86.9]),
        grid([-18000000, -4000000, 150000, 2600000, 19000000], [-30000000, -6000000, -250000, 0, 2000000, 19000000]),
    ),
    "mercator_2sp": (
        "+proj=merc +lon_0=-60 +lat_ts=30 +x_0=0 +y_0=0 +ellps=intl",
        grid([-235, -150, -61, -60, -20, 45, 105], [-85, -55, -3, 0, 18, 47.5, 86]),
        grid([-15000000, -1000000, 0, 700000, 15000000], [-17000000, -5500000, 0, 900000, 16000000]),
    ),
    "web_mercator": (
        "+proj=webmerc +lat_0=0 +lon_0=0 +x_0=0 +y_0=0 +k=1 +ellps=WGS84",
        grid([-179.9, -122.4, -0.1, 0, 2.35, 139.7, 179.9], [-86.9, -33.9, -0.2, 0, 0.2, 48.85, 85.05, 86.9]),
        grid([-20000000, -13600000, 0, 261600, 20000000], [-20000000, -4000000, 0, 6250000, 20000000]),
    ),
    "miller": (
        "+proj=mill +lon_0=0 +x_0=0 +y_0=0 +R=6378137",
        grid([-179.9, -90, -1, 0, 45, 179.9], [-89.99, -60, -0.5, 0, 0.5, 40, 75, 89.99]),
        grid([-20000000, -5000000, 0, 1200000, 20000000], [-14500000, -6000000, 0, 3000000, 14500000]),
    ),
}


def run(definition, points, inverse):
    command = CCT + (["-I"] if inverse else []) + definition.split()
    text = "".join(f"{x!r} {y!r}\n" for x, y in points)
    output = subprocess.run(command, input=text, capture_output=True, text=True, check=True).stdout
    rows = []
    for (x, y), line in zip(points, output.splitlines()):
        a, b = line.split()[:2]
        rows.append((x, y, a, b) if not inverse else (a, b, x, y))
    return " ".join(command), rows


def write(name, command, rows, inverse):
    version = subprocess.run(["cct", "--version"], capture_output=True, text=True).stdout.strip()
    lines = [
        f"# Recorded by tools/projection_fixtures.py ({version}) with:",
        f"# {command}",
        "# " + ("inverse: easting northing in, longitude latitude out" if inverse
                else "forward: longitude latitude in, easting northing out"),
        "# longitude latitude (degrees) easting northing (metres)",
    ]
    lines += [" ".join(str(v) for v in row) for row in rows]
    (OUT / f"{name}_{'inverse' if inverse else 'forward'}.txt").write_text("\n".join(lines) + "\n")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, (definition, forward, inverse) in TABLES.items():
        for points, is_inverse in ((forward, False), (inverse, True)):
            command, rows = run(definition, points, is_inverse)
            write(name, command, rows, is_inverse)


if __name__ == "__main__":
    main()
