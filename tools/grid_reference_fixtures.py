#!/usr/bin/env python3
"""Records the reference tables of the grid reference tests with GeographicLib (Debian's
geographiclib-tools for GeoConvert, libgeographiclib-dev for the GEOREF harness).

Tables in tests/fixtures/gridref, whitespace-separated, the first lines naming the commands:
- mgrs_forward.txt: longitude latitude (degrees) precision reference utm-zone easting northing,
  from "GeoConvert -m -p <precision - 5>" and "GeoConvert -u -p 3". GeoConvert applies the Norway
  and Svalbard zones, so the points keep out of 56-64N 3-12E and 72-84N 0-42E; it truncates the
  metres where ours rounds, so only points whose metre fractions are below 0.5 are kept.
- mgrs_inverse.txt: reference longitude latitude (degrees) of the cell's south-west corner, from
  "GeoConvert -g -n -p 6".
- georef_forward.txt: longitude latitude precision reference; georef_inverse.txt: reference
  longitude latitude, from GeographicLib's Georef class (Reverse with centerp false) through
  tools/georef_harness.cpp. The points lie on whole 0.00001 degrees whose thousandths of a minute
  end in .2 or .4, away from the digits' boundaries (GeographicLib truncates, ours rounds to
  0.00001 degree first).
Run from the repository root: python3 tools/grid_reference_fixtures.py
"""

import pathlib
import random
import subprocess
import tempfile

OUT = pathlib.Path("tests/fixtures/gridref")


def geoconvert(args, lines):
    command = ["GeoConvert"] + args
    out = subprocess.run(command, input="".join(line + "\n" for line in lines), capture_output=True, text=True,
                         check=True).stdout.splitlines()
    return " ".join(command), out


def special_zone(lon, lat):
    return (56 <= lat < 64 and 3 <= lon < 12) or (72 <= lat <= 84 and 0 <= lon < 42)


def header(commands, columns):
    version = subprocess.run(["GeoConvert", "--version"], capture_output=True, text=True).stdout.strip()
    return [f"# Recorded by tools/grid_reference_fixtures.py ({version}) with:"] + \
        [f"# {c}" for c in commands] + [f"# {columns}"]


def mgrs_points():
    rnd = random.Random(54)
    points = []
    while len(points) < 200:
        lon = round(rnd.uniform(-180, 180), 6)
        lat = round(rnd.uniform(-80, 84), 6)
        if not special_zone(lon, lat):
            points.append((lon, lat))
    # Polar grids, zone and band edges, the equator, the antimeridian.
    points += [(rnd.uniform(-180, 180), lat) for lat in (84.5, 86, 89.5, -80.5, -83, -89.5) for _ in range(10)]
    points += [(-180, 0.5), (179.9, -0.5), (0, 0.25), (6, 10), (-174, -8), (100, 83.9), (-60, -79.9)]
    # Nearer the poles than the polar grid's window (89.99 degrees) reaches.
    points += [(lon, lat) for lat in (89.995, 89.9993, -89.995, -89.9996) for lon in (-150, -37, 0, 37, 121, 178)]
    return points


def record_mgrs():
    points = mgrs_points()
    latlon = [f"{lat!r} {lon!r}" for lon, lat in points]
    utm_command, utm = geoconvert(["-u", "-p", "3"], latlon)
    kept = []
    for (lon, lat), u in zip(points, utm):
        zone, easting, northing = u.split()
        if all(float(v) % 1 < 0.5 for v in (easting, northing)):
            kept.append((lon, lat, zone, easting, northing))
    rows = []
    commands = [utm_command]
    for precision in range(6):
        command, texts = geoconvert(["-m", "-p", str(precision - 5)], [f"{lat!r} {lon!r}" for lon, lat, *_ in kept])
        commands.append(command)
        rows += [f"{lon!r} {lat!r} {precision} {text} {z} {e} {n}" for (lon, lat, z, e, n), text in zip(kept, texts)]
    (OUT / "mgrs_forward.txt").write_text(
        "\n".join(header(commands, "longitude latitude precision reference utm-zone easting northing") + rows) + "\n")

    references = sorted({row.split()[3] for row in rows})
    command, corners = geoconvert(["-g", "-n", "-p", "6"], references)
    lines = [f"{ref} {c.split()[1]} {c.split()[0]}" for ref, c in zip(references, corners)]
    (OUT / "mgrs_inverse.txt").write_text(
        "\n".join(header([command], "reference longitude latitude (south-west corner, degrees)") + lines) + "\n")


def georef_points():
    rnd = random.Random(5454)
    points = []
    while len(points) < 80:
        # Whole 0.00001 degrees of the shifted coordinates whose count ends in 2, 4, 7 or 9 (0.6' steps:
        # thousandths ending in .2 or .4).
        lon_steps = rnd.randrange(0, 36000000)
        lat_steps = rnd.randrange(0, 18000000)
        if lon_steps % 5 in (2, 4) and lat_steps % 5 in (2, 4):
            points.append((lon_steps / 100000 - 180, lat_steps / 100000 - 90))
    return points


def record_georef():
    with tempfile.TemporaryDirectory() as tmp:
        harness = pathlib.Path(tmp) / "georef_harness"
        subprocess.run(["g++", "-std=c++17", "-O2", "-o", str(harness), "tools/georef_harness.cpp", "-lGeographicLib"],
                       check=True)
        points = georef_points()
        requests = [f"F {lat!r} {lon!r} {p}" for lon, lat in points for p in (0, 2, 3, 4, 5)]
        texts = subprocess.run([str(harness)], input="\n".join(requests) + "\n", capture_output=True, text=True,
                               check=True).stdout.splitlines()
        rows = []
        for request, text in zip(requests, texts):
            _, lat, lon, p = request.split()
            rows.append(f"{lon} {lat} {p} {text}")
        references = sorted({row.split()[3] for row in rows})
        corners = subprocess.run([str(harness)], input="".join(f"R {r}\n" for r in references), capture_output=True,
                                 text=True, check=True).stdout.splitlines()
    command = "tools/georef_harness.cpp over GeographicLib::Georef"
    (OUT / "georef_forward.txt").write_text("\n".join(
        header([command + " Forward(lat, lon, prec)"], "longitude latitude precision reference") + rows) + "\n")
    lines = [f"{ref} {c.split()[1]} {c.split()[0]}" for ref, c in zip(references, corners)]
    (OUT / "georef_inverse.txt").write_text("\n".join(
        header([command + " Reverse(text, lat, lon, prec, centerp = false)"],
               "reference longitude latitude (south-west corner, degrees)") + lines) + "\n")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    record_mgrs()
    record_georef()


if __name__ == "__main__":
    main()
