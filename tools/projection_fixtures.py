#!/usr/bin/env python3
"""Records the reference tables of the projection tests with PROJ's cct (Debian's proj-bin).

Each table is one file in tests/fixtures/projections: a forward table holds geographic points and
what PROJ projects them to, an inverse table projected points and what PROJ unprojects them to.
Both have the columns: longitude latitude (degrees) easting northing (metres). The first lines of
a file name the command that made it. A projection without an inverse has no inverse table
(inverse inputs None); ROUND_TRIP as inverse inputs takes the forward table's results, FromGeographic
the projection of a grid of its own. Forms PROJ lacks are made from its output (see DERIVED). Points of
three coordinates (geocentric tables) keep their heights: their rows are longitude latitude height
X Y Z, recorded without "-z 0".
Run from the repository root: python3 tools/projection_fixtures.py [table names]
"""

import pathlib
import subprocess
import sys

CCT = ["cct", "-z", "0", "-t", "0", "-d", "9"]
# Geocentric tables keep their heights.
CCT_3D = ["cct", "-t", "0", "-d", "9"]
OUT = pathlib.Path("tests/fixtures/projections")


# Inverse inputs: the eastings and northings of the forward table, as PROJ wrote them.
ROUND_TRIP = "round trip"


def grid(xs, ys):
    return [(x, y) for y in ys for x in xs]


class FromGeographic:
    """Inverse inputs made by projecting these geographic points with the table's own command and
    rounding the result to the millimetre, so that every input lies where the projection is used."""

    def __init__(self, points):
        self.points = points
# A world grid inside the standard world extent (179.99 and 89.99 degrees about the centre).
def world(lon0=0, lats=(-89, -60, -30, -5, 0, 5, 40.5, 70, 89)):
    return grid([lon0 + d for d in (-179, -120, -45, -1, 0, 0.5, 30, 95, 179)], list(lats))


# Spherical world projections on the sphere of the WGS 84 semi-major axis.
def sphere(definition, inverse=True, lon0=0, **kw):
    return (definition + " +R=6378137", world(lon0, **kw), ROUND_TRIP if inverse else None)


# Robinson near the equator and the poles only: PROJ 9.1's table differs from ours (0.4958 in the
# 40-degree row, and cubics fitted anew in the rows between), by up to 15 m at 20 degrees, 800 m at
# 35 and 8.6 km at 40 degrees (measured with cct against the same cubics).
ROBINSON_LATS = (-89, -80, -70.5, -8, -3, 0, 3, 8, 70.5, 80, 89)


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
    # ----- Bonne -----
    "bonne_ellipsoid": (
        "+proj=bonne +lat_1=45 +lon_0=10 +x_0=500000 +y_0=200000 +ellps=WGS84",
        grid([-150, -60, 0, 9.5, 10, 25, 120, 179], [-85, -40, 0, 30, 45, 60, 89.9]),
        ROUND_TRIP,
    ),
    "bonne_sphere": (
        "+proj=bonne +lat_1=30 +lon_0=-20 +x_0=0 +y_0=0 +R=6371000",
        grid([-175, -90, -20, -19, 0, 60, 155], [-80, -30, -1, 0, 30, 55, 89.5]),
        ROUND_TRIP,
    ),
    "bonne_southern_parallel": (
        # PROJ 9.1 cannot invert a southern standard parallel: forward table only.
        "+proj=bonne +lat_1=-35 +lon_0=25 +x_0=1000000 +y_0=0 +ellps=intl",
        grid([-100, 0, 20, 25, 40, 170], [-85, -50, -35, -10, 0, 20, 70]),
        None,
    ),
    "bonne_southern_parallel_sphere": (
        "+proj=bonne +lat_1=-20 +lon_0=-60 +x_0=0 +y_0=0 +R=6371000",
        grid([-170, -90, -61, -60, -30, 100], [-80, -45, -20, 0, 15, 60]),
        None,
    ),
    "bonne_south_oriented": (
        # Bonne with both axes turned, then the false origin added (PROJ 9.1 has no such method).
        "+proj=pipeline +step +proj=bonne +lat_1=25 +lon_0=30 +x_0=0 +y_0=0 +ellps=WGS84"
        " +step +proj=axisswap +order=-1,-2 +step +proj=affine +xoff=70000 +yoff=-30000",
        grid([-100, 0, 29, 30, 31.5, 90, 175], [-70, -20, 0, 25, 40, 80]),
        ROUND_TRIP,
    ),
    "werner_ellipsoid": (
        "+proj=bonne +lat_1=90 +lon_0=-5 +x_0=0 +y_0=0 +ellps=intl",
        grid([-170, -95, -5, 0, 45, 174], [-89, -45, 0, 10, 60, 89]),
        ROUND_TRIP,
    ),
    "werner_sphere": (
        "+proj=bonne +lat_1=90 +lon_0=0 +x_0=100 +y_0=200 +R=6371000",
        grid([-179, -120, -3, 0, 2, 77, 179], [-89.5, -60, -15, 0, 45, 85]),
        ROUND_TRIP,
    ),
    # ----- modified stereographic and the New Zealand map grid -----
    "miller_oblated": (
        "+proj=mil_os +lon_0=20 +lat_0=18 +x_0=0 +y_0=0 +R=6370997",
        grid([-20, -5, 10, 20, 30, 45, 60], [-35, -10, 0, 18, 20, 45, 70]),
        ROUND_TRIP,
    ),
    "lee_oblated": (
        "+proj=lee_os +lon_0=-165 +lat_0=-10 +x_0=0 +y_0=0 +R=6378137",
        grid([-225, -200, -165, -150, -120], [-55, -30, -10, 0, 20, 35]),
        ROUND_TRIP,
    ),
    "gs48": (
        "+proj=gs48 +lon_0=-96 +lat_0=39 +x_0=0 +y_0=0 +R=6370997",
        grid([-125, -110, -96, -85, -68], [25, 32, 39, 44, 49]),
        ROUND_TRIP,
    ),
    "gs50_ellipsoid": (
        "+proj=gs50 +lon_0=-120 +lat_0=45 +x_0=0 +y_0=0 +ellps=clrk66",
        grid([-152, -140, -120, -100, -88], [18, 30, 45, 60, 72]),
        ROUND_TRIP,
    ),
    "gs50_sphere": (
        "+proj=gs50 +lon_0=-120 +lat_0=45 +x_0=0 +y_0=0 +R=6370997",
        grid([-152, -140, -120, -100, -88], [18, 30, 45, 60, 72]),
        ROUND_TRIP,
    ),
    "alaska_ellipsoid": (
        "+proj=alsk +lon_0=-152 +lat_0=64 +x_0=0 +y_0=0 +ellps=clrk66",
        grid([-170, -160, -152, -141, -133], [52, 58, 64, 70, 78]),
        ROUND_TRIP,
    ),
    "alaska_sphere": (
        "+proj=alsk +lon_0=-152 +lat_0=64 +x_0=0 +y_0=0 +R=6370997",
        grid([-170, -160, -152, -141, -133], [52, 58, 64, 70, 78]),
        ROUND_TRIP,
    ),
    "nzmg": (
        "+proj=nzmg +lon_0=173 +lat_0=-41 +x_0=2510000 +y_0=6023150 +ellps=intl",
        grid([166.5, 169, 172.9, 173, 175.5, 178.5], [-47.2, -45, -41.1, -41, -38.5, -34.5]),
        ROUND_TRIP,
    ),
    # ----- simple conics (spheres of the semi-major axis) -----
    "euler": (
        "+proj=euler +lat_1=30 +lat_2=60 +lat_0=40 +lon_0=10 +x_0=100000 +y_0=-50000 +R=6378137",
        grid([-165, -60, 9, 10, 11, 85, 175], [-85, -30, 0, 40, 45, 70, 89]),
        ROUND_TRIP,
    ),
    "tissot": (
        "+proj=tissot +lat_1=29.5 +lat_2=45.5 +lat_0=30 +lon_0=0 +x_0=0 +y_0=0 +R=6378137",
        grid([-170, -70, -1, 0, 40, 160], [-60, -20, 0, 30, 50, 80]),
        ROUND_TRIP,
    ),
    "murdoch_1": (
        "+proj=murd1 +lat_1=29.5 +lat_2=45.5 +lat_0=20 +lon_0=-100 +x_0=0 +y_0=0 +R=6378137",
        grid([-260, -160, -101, -100, -70, 40], [-75, -20, 0, 20, 37.5, 85]),
        ROUND_TRIP,
    ),
    "murdoch_2": (
        "+proj=murd2 +lat_1=29.5 +lat_2=45.5 +lat_0=35 +lon_0=40 +x_0=5000 +y_0=5000 +R=6378137",
        grid([-130, -40, 39.5, 40, 100, 210], [-30, 0, 15, 35, 60, 89]),
        ROUND_TRIP,
    ),
    "murdoch_3": (
        "+proj=murd3 +lat_1=-20 +lat_2=-50 +lat_0=-30 +lon_0=130 +x_0=0 +y_0=0 +R=6378137",
        grid([-60, 60, 129, 130, 160, 300], [-85, -50, -30, -10, 20, 70]),
        ROUND_TRIP,
    ),
    "vitkovsky_1": (
        "+proj=vitk1 +lat_1=60 +lat_2=30 +lat_0=45 +lon_0=0 +x_0=0 +y_0=0 +R=6378137",
        grid([-175, -90, -2, 0, 45, 179], [-80, -10, 0, 45, 62, 89]),
        ROUND_TRIP,
    ),
    "perspective_conic": (
        "+proj=pconic +lat_1=29.5 +lat_2=45.5 +lat_0=40 +lon_0=-96 +x_0=0 +y_0=0 +R=6378137",
        grid([-270, -170, -97, -96, -60, 70], [-30, 0, 20, 40, 70, 89]),
        ROUND_TRIP,
    ),
    # ----- American polyconic -----
    "polyconic_ellipsoid": (
        "+proj=poly +lat_0=30 +lon_0=-96 +x_0=500000 +y_0=100000 +ellps=clrk66",
        grid([-155, -120, -97, -96, -95.5, -60, -37], [-80, -35, -1e-6, 0, 0.5, 30, 45, 70, 85]),
        ROUND_TRIP,
    ),
    "polyconic_sphere": (
        "+proj=poly +lat_0=-10 +lon_0=20 +x_0=0 +y_0=0 +R=6371000",
        grid([-39, -10, 19, 20, 22, 50, 79], [-89, -50, -10, 0, 5, 40, 80]),
        ROUND_TRIP,
    ),
    # ----- orthographic (PROJ 9 is ellipsoidal unless given a sphere) -----
    "orthographic_north": (
        "+proj=ortho +lat_0=90 +lon_0=30 +x_0=0 +y_0=0 +R=6378137",
        grid([-149, -60, 0, 30, 31, 120, 209], [0.5, 10, 45, 75, 89.9]),
        ROUND_TRIP,
    ),
    "orthographic_south": (
        "+proj=ortho +lat_0=-90 +lon_0=-45 +x_0=0 +y_0=0 +R=6378137",
        grid([-224, -135, -46, -45, 0, 90, 134], [-89.9, -60, -20, -0.5]),
        ROUND_TRIP,
    ),
    "orthographic_equatorial": (
        "+proj=ortho +lat_0=0 +lon_0=100 +x_0=1000 +y_0=2000 +R=6378137",
        grid([11, 50, 99, 100, 101, 160, 189], [-89, -45, -1, 0, 1, 45, 89]),
        ROUND_TRIP,
    ),
    "orthographic_oblique": (
        "+proj=ortho +lat_0=40 +lon_0=-100 +x_0=0 +y_0=0 +R=6378137",
        grid([-170, -140, -101, -100, -60, -30], [-20, 0, 25, 40, 70, 89]),
        ROUND_TRIP,
    ),
    # ----- two-point equidistant -----
    "two_point_equidistant": (
        "+proj=tpeqd +lon_1=-73.8 +lat_1=40.6 +lon_2=2.5 +lat_2=49 +x_0=0 +y_0=0 +R=6378137",
        grid([-175, -120, -73.8, -35.65, 2.5, 60, 140], [0.5, 20, 40.6, 49, 70, 89]),
        ROUND_TRIP,
    ),
    "two_point_equidistant_south": (
        "+proj=tpeqd +lon_1=150 +lat_1=-34 +lon_2=-70 +lat_2=-33 +x_0=1000 +y_0=-2000 +R=6371000",
        grid([-100, -70, -20, 40, 150, 175, 185], [-89, -60, -34, -15, -0.5]),
        ROUND_TRIP,
    ),
    # ----- Laborde, IMW polyconic, Chamberlin -----
    "laborde": (
        "+proj=labrd +lon_0=46.43722917 +lat_0=-18.9 +azi=18.9 +k_0=1 +x_0=400000 +y_0=800000 +ellps=intl",
        grid([43.2, 44.5, 46.43722917, 47.5, 50.4], [-25.5, -22, -18.9, -15, -12]),
        ROUND_TRIP,
    ),
    "imw_polyconic": (
        "+proj=imw_p +lat_1=30 +lat_2=45 +lon_0=10 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-20, -5, 0, 9.9, 10, 10.1, 25, 40], [15, 24, 30, 37.5, 45, 55, 63]),
        ROUND_TRIP,
    ),
    "imw_polyconic_north": (
        # A mean latitude of 65 degrees: meridians true to scale at 4 degrees from the centre.
        "+proj=imw_p +lat_1=60 +lat_2=70 +lon_0=-40 +x_0=200000 +y_0=-100000 +ellps=intl",
        grid([-70, -52, -44, -40, -36, -10], [40, 56, 60, 65, 70, 85]),
        ROUND_TRIP,
    ),
    "imw_polyconic_far_north": (
        "+proj=imw_p +lat_1=76 +lat_2=84 +lon_0=0 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-20, -8, 0, 8, 20], [70, 76, 80, 84, 86]),
        ROUND_TRIP,
    ),
    "chamberlin": (
        "+proj=chamb +lat_1=55 +lon_1=150 +lat_2=55 +lon_2=35 +lat_3=10 +lon_3=92.5 +x_0=0 +y_0=0 +R=6378137",
        grid([-170, -60, 0, 35, 92.5, 100, 150, 179], [-80, -30, 0, 10, 40, 55, 85]),
        None,
    ),
    "chamberlin_shifted": (
        "+proj=chamb +lat_1=55 +lon_1=150 +lat_2=55 +lon_2=35 +lat_3=10 +lon_3=92.5 +lon_0=90"
        " +x_0=500 +y_0=700 +R=6378137",
        grid([-89, 0, 35, 92.5, 150, 269], [-60, 10, 55, 88]),
        None,
    ),
    # Equal-area and equidistant cones.
    "albers_grs80": (
        "+proj=aea +lat_1=29.5 +lat_2=45.5 +lat_0=23 +lon_0=-96 +x_0=0 +y_0=0 +ellps=GRS80",
        grid([-170, -125, -96, -80.5, -30, 60], [-70, -20, 0, 23, 37.5, 60, 85]),
        FromGeographic(grid([-140, -110, -96, -70, -20], [-50, 0, 30, 55, 89])),
    ),
    "albers_sphere": (
        "+proj=aea +lat_1=20 +lat_2=50 +lat_0=10 +lon_0=10 +x_0=1000000 +y_0=-500000 +R=6371000",
        grid([-150, -40, 10, 25, 100, 185], [-85, -33, 0, 20, 45, 80]),
        FromGeographic(grid([-100, -20, 10, 60, 130], [-60, -10, 15, 50, 89.9])),
    ),
    "albers_alaska": (
        # The central meridian far from Greenwich: longitudes across the antimeridian.
        "+proj=aea +lat_1=55 +lat_2=65 +lat_0=50 +lon_0=-154 +x_0=0 +y_0=0 +ellps=GRS80",
        grid([172, 179.5, -179.5, -172, -154, -130], [51, 55.5, 60, 71.5]),
        FromGeographic(grid([170, 178, -176, -154, -140], [52, 58, 63, 70])),
    ),
    "lambert_equal_area_conic": (
        "+proj=leac +lat_1=29.5 +lat_0=35 +lon_0=20 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-120, -20, 20, 33, 90], [-80, -10, 0, 35, 60, 89]),
        FromGeographic(grid([-60, 0, 20, 55, 110], [-40, 10, 40, 70, 89])),
    ),
    "lambert_equal_area_conic_south": (
        "+proj=leac +lat_1=-40 +south +lat_0=-50 +lon_0=-60 +x_0=0 +y_0=0 +ellps=intl",
        grid([-170, -90, -60, -45, 30], [-89, -62, -40, 0, 20, 75]),
        FromGeographic(grid([-140, -75, -60, -30, 20], [-89, -70, -45, -5, 30])),
    ),
    "equidistant_conic_clarke1866": (
        "+proj=eqdc +lat_1=20 +lat_2=60 +lat_0=40 +lon_0=-100 +x_0=0 +y_0=0 +a=6378206.4 +rf=294.9786982",
        grid([-175, -130, -100, -85, -20, 70], [-80, -25, 0, 20, 40, 60, 88]),
        FromGeographic(grid([-150, -110, -100, -70, -30], [-60, 0, 20, 45, 89.9])),
    ),
    "equidistant_conic_sphere": (
        "+proj=eqdc +lat_1=15 +lat_2=45 +lat_0=0 +lon_0=30 +x_0=0 +y_0=0 +R=6371000",
        grid([-140, -30, 30, 41, 120], [-70, -15, 0, 30, 55, 85]),
        FromGeographic(grid([-90, 0, 30, 70, 150], [-50, 0, 25, 60, 89.9])),
    ),
    "albers_tangent": (
        # Both standard parallels at 40 degrees: the tangent cone.
        "+proj=aea +lat_1=40 +lat_2=40 +lat_0=30 +lon_0=10 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-100, -20, 10, 12, 60], [-60, 0, 30, 40, 41, 80]),
        FromGeographic(grid([-60, 0, 10, 30, 80], [-40, 20, 40, 60, 85])),
    ),
    "equidistant_conic_tangent": (
        "+proj=eqdc +lat_1=-30 +lat_2=-30 +lat_0=-20 +lon_0=-50 +x_0=0 +y_0=0 +ellps=GRS80",
        grid([-150, -70, -50, -45, 20], [-85, -45, -30, -20, 0, 50]),
        FromGeographic(grid([-120, -80, -50, -20, 10], [-80, -40, -25, 0, 40])),
    ),
    # Lambert conformal cones.
    "lcc_2sp_lambert93": (
        "+proj=lcc +lat_1=49 +lat_2=44 +lat_0=46.5 +lon_0=3 +x_0=700000 +y_0=6600000 +ellps=GRS80",
        grid([-140, -5, 0, 3, 7.75, 10, 90], [-40, 0, 41.3, 44, 46.5, 49, 51.1, 75, 89]),
        FromGeographic(grid([-70, -5, 3, 9.5, 60], [-40, 10, 42, 46.5, 51, 80, 89.9])),
    ),
    "lcc_2sp_south": (
        # Both parallels south of the equator: a negative cone constant.
        "+proj=lcc +lat_1=-20 +lat_2=-40 +lat_0=-32 +lon_0=135 +x_0=1000000 +y_0=2000000 +ellps=intl",
        grid([20, 113, 135, 150.5, 250], [-89, -60, -32, -10, 0, 30]),
        FromGeographic(grid([60, 120, 135, 155, 210], [-89.9, -50, -30, -15, 20])),
    ),
    "lcc_2sp_alaska": (
        # The central meridian far from Greenwich: longitudes across the antimeridian.
        "+proj=lcc +lat_1=55 +lat_2=65 +lat_0=50 +lon_0=-154 +x_0=0 +y_0=0 +ellps=GRS80",
        grid([172, 179.5, -179.5, -172, -154, -130], [51, 55.5, 60, 71.5]),
        FromGeographic(grid([170, 178, -176, -154, -140], [52, 58, 63, 70])),
    ),
    "lcc_2sp_sphere": (
        "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +x_0=0 +y_0=0 +R=6371000",
        grid([-170, -120, -96, -75, 0, 60], [-50, 0, 23, 39, 60, 89]),
        FromGeographic(grid([-150, -110, -96, -60, 0], [-40, 10, 35, 60, 89.9])),
    ),
    "lcc_2sp_tangent": (
        "+proj=lcc +lat_1=40 +lat_2=40 +lat_0=30 +lon_0=10 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-100, -20, 10, 12, 60], [-45, 0, 30, 40, 41, 80]),
        FromGeographic(grid([-60, 0, 10, 30, 80], [-40, 20, 40, 60, 85])),
    ),
    "lcc_2sp_polar_origin": (
        # The origin at the pole: the apex of the cone, rho0 = 0.
        "+proj=lcc +lat_1=60 +lat_2=75 +lat_0=90 +lon_0=-40 +x_0=100000 +y_0=200000 +ellps=WGS84",
        grid([-170, -90, -40, -30, 60, 139], [-20, 20, 60, 75, 89, 89.98]),
        FromGeographic(grid([-160, -80, -40, 20, 120], [-10, 40, 67.5, 80, 89.99])),
    ),
    "lcc_1sp_ntf": (
        "+proj=lcc +lat_1=46.8 +lat_0=46.8 +lon_0=2.337229166667 +k_0=0.99987742 +x_0=600000 +y_0=2200000"
        " +a=6378249.2 +rf=293.46602",
        grid([-150, -4.5, 2.337229166667, 8.2, 100], [-38, 0, 42.5, 46.8, 50.9, 80, 89]),
        FromGeographic(grid([-60, -4, 2.4, 8, 70], [-30, 20, 43, 46.8, 51, 85])),
    ),
    "lcc_1sp_sphere": (
        "+proj=lcc +lat_1=-35 +lat_0=-35 +lon_0=150 +k_0=0.9996 +x_0=500000 +y_0=10000000 +R=6371000",
        grid([20, 120, 150, 151.2, 260], [-89, -60, -35, -10, 0, 49]),
        FromGeographic(grid([60, 130, 150, 170, 240], [-89.9, -50, -30, -5, 40])),
    ),
    # Cylinders.
    "cassini_clarke1866": (
        "+proj=cass +lat_0=10.441666666667 +lon_0=-61.333333333333 +x_0=86501.46392 +y_0=65379.0134"
        " +a=6378206.4 +rf=294.9786982",
        grid([-140, -90, -62, -61.333333333333, -60.5, -30, 18], [-80, -20, 0, 10.4, 11.2, 45, 89]),
        # The inverse series holds to 1e-9 rad within about 2.5 degrees of the central meridian.
        FromGeographic(grid([-63.3, -62.3, -61.3, -60.4, -59.4], [-70, -15, 10.5, 40, 85])),
    ),
    "cassini_sphere": (
        "+proj=cass +lat_0=40 +lon_0=10 +x_0=0 +y_0=0 +R=6371000",
        grid([-69, -20, 10, 11.5, 60, 89], [-85, -40, 0, 40, 41, 70]),
        FromGeographic(grid([-60, -10, 10, 40, 80], [-70, -10, 40, 60, 85])),
    ),
    "central_cylindrical": (
        "+proj=cc +lon_0=20 +x_0=0 +y_0=0 +R=6378137",
        grid([-159, -100, 0, 20, 21.5, 199], [-79.5, -45, -1, 0, 30, 60, 79.5]),
        FromGeographic(grid([-150, -30, 20, 80, 190], [-79, -40, 0, 25, 70])),
    ),
    "cea_wgs84": (
        "+proj=cea +lat_ts=30 +lon_0=-60 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-239, -150, -60, -58, 0, 119], [-89.9, -60, -20, 0, 0.5, 30, 70, 89.9]),
        FromGeographic(grid([-200, -100, -60, 0, 100], [-89.99, -45, 0, 45, 89.99])),
    ),
    "cea_sphere": (
        "+proj=cea +lon_0=0 +x_0=0 +y_0=0 +R=6371000",
        grid([-179.9, -90, 0, 1, 90, 179.9], [-89.9, -50, 0, 10, 45, 89.9]),
        FromGeographic(grid([-170, -60, 0, 60, 170], [-89.99, -30, 0, 30, 89.99])),
    ),
    "behrmann_sphere": (
        "+proj=cea +lat_ts=30 +lon_0=0 +x_0=0 +y_0=0 +R=6371000",
        grid([-179.9, -90, 0, 1, 90, 179.9], [-89.9, -50, 0, 10, 45, 89.9]),
        FromGeographic(grid([-170, -60, 0, 60, 170], [-89.99, -30, 0, 30, 89.99])),
    ),
    "gall_orthographic_wgs84": (
        "+proj=cea +lat_ts=45 +lon_0=0 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-179.9, -90, 0, 1, 90, 179.9], [-89.9, -50, 0, 10, 45, 89.9]),
        FromGeographic(grid([-170, -60, 0, 60, 170], [-89.99, -30, 0, 30, 89.99])),
    ),
    "plate_carree": (
        "+proj=eqc +lat_ts=60 +lon_0=-30 +x_0=500 +y_0=-700 +ellps=WGS84",
        grid([-209, -120, -30, -29, 40, 149], [-89.9, -45, 0, 12, 60, 89.9]),
        FromGeographic(grid([-200, -80, -30, 50, 140], [-89.9, -30, 0, 30, 89.9])),
    ),
    # Stereographic projections.
    "stere_north_wgs84": (
        "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-179.5, -120, -45, 0, 60, 134, 179], [-59, -10, 0, 45, 70, 89, 89.98]),
        FromGeographic(grid([-170, -90, -45, 30, 120], [-50, 10, 60, 80, 89.9])),
    ),
    "stere_south_wgs84": (
        "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=0 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-179.5, -100, 0, 20, 90, 170], [-89.98, -89, -71, -40, 0, 59]),
        FromGeographic(grid([-150, -60, 0, 45, 160], [-89.9, -75, -50, 0, 50])),
    ),
    "stere_equatorial_wgs84": (
        "+proj=stere +lat_0=0 +lon_0=30 +k_0=0.9999 +x_0=100000 +y_0=200000 +ellps=WGS84",
        grid([-120, -30, 30, 31, 90, 180], [-89, -45, 0, 0.5, 30, 89]),
        FromGeographic(grid([-100, 0, 30, 60, 150], [-80, -30, 0, 30, 80])),
    ),
    "stere_oblique_clarke1866": (
        "+proj=stere +lat_0=40 +lon_0=-100 +k_0=0.9995 +x_0=0 +y_0=0 +a=6378206.4 +rf=294.9786982",
        grid([-255, -160, -100, -98, -40, 50], [-45, -10, 0, 40, 65, 89]),
        FromGeographic(grid([-200, -140, -100, -60, 0], [-30, 10, 40, 70, 89.9])),
    ),
    "stere_north_sphere": (
        "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=10 +x_0=0 +y_0=0 +R=6371000",
        grid([-169, -80, 10, 100, 189], [-59, 0, 45, 60, 89, 89.98]),
        FromGeographic(grid([-120, -30, 10, 60, 150], [10, 40, 70, 85, 89.9])),
    ),
    "stere_south_sphere": (
        "+proj=stere +lat_0=-90 +lon_0=0 +k_0=0.97 +x_0=0 +y_0=0 +R=6371000",
        grid([-179.5, -90, 0, 45, 135], [-89.98, -80, -45, 0, 59]),
        FromGeographic(grid([-150, -60, 0, 60, 150], [-89.9, -70, -40, -10, -1])),
    ),
    "stere_equatorial_sphere": (
        "+proj=stere +lat_0=0 +lon_0=-20 +k_0=1 +x_0=0 +y_0=0 +R=6371000",
        grid([-179, -100, -20, -10, 60, 139], [-89, -45, 0, 20, 60, 89]),
        FromGeographic(grid([-100, -60, -20, 20, 60], [-80, -30, 0, 30, 80])),
    ),
    "stere_oblique_sphere": (
        "+proj=stere +lat_0=-35 +lon_0=140 +k_0=0.9999 +x_0=300000 +y_0=400000 +R=6371000",
        grid([-10, 30, 140, 150, 250, 290], [-89, -60, -35, 0, 30, 54]),
        FromGeographic(grid([80, 110, 140, 170, 200], [-89.9, -65, -35, -10, 15])),
    ),
    "polar_a_north": (
        "+proj=stere +lat_0=90 +lon_0=-40 +k_0=0.994 +x_0=2000000 +y_0=2000000 +ellps=intl",
        grid([-179.5, -100, -40, 0, 90, 179], [-59, 0, 50, 80, 89.5, 89.98]),
        FromGeographic(grid([-160, -80, -40, 20, 120], [-40, 30, 64, 80, 89.9])),
    ),
    "polar_a_south": (
        "+proj=stere +lat_0=-90 +lon_0=100 +k_0=0.97276901289 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-179.5, 0, 100, 120, 179], [-89.98, -89.5, -75, -30, 0, 59]),
        FromGeographic(grid([-150, 30, 100, 140, 170], [-89.9, -80, -60, -10, 40])),
    ),
    "polar_b_south": (
        "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=70 +x_0=6000000 +y_0=6000000 +ellps=WGS84",
        grid([-179.5, -40, 70, 120, 179], [-89.98, -89, -75, -50, 0, 59]),
        FromGeographic(grid([-150, 0, 70, 120, 170], [-89.9, -80, -60, -20, 40])),
    ),
    "polar_b_north": (
        "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +x_0=0 +y_0=0 +a=6378206.4 +rf=294.9786982",
        grid([-179.5, -100, -45, 0, 179], [-59, 0, 50, 70, 89, 89.98]),
        FromGeographic(grid([-160, -80, -45, 20, 120], [-40, 30, 64, 80, 89.9])),
    ),
    "ups_north": (
        "+proj=ups +ellps=WGS84",
        grid([-179.5, -90, 0, 44, 135], [-59, 60, 73, 84, 89.9, 89.98]),
        FromGeographic(grid([-160, -45, 0, 44, 120], [-40, 30, 70, 84, 89.9])),
    ),
    "ups_south": (
        "+proj=ups +south +ellps=WGS84",
        grid([-179.5, -90, 0, 44, 135], [-89.98, -89.9, -80, -60, 0, 59]),
        FromGeographic(grid([-160, -45, 0, 44, 120], [-89.9, -85, -70, -30, 40])),
    ),
    "oblique_stereographic_bessel": (
        "+proj=sterea +lat_0=52.156160555556 +lon_0=5.387638888889 +k=0.9999079 +x_0=155000 +y_0=463000"
        " +ellps=bessel",
        grid([-84, -30, 3.3, 5.387638888889, 7.2, 60, 95], [-37, 0, 50.75, 52.156160555556, 53.5, 80, 89.9]),
        FromGeographic(grid([-60, 0, 5.4, 20, 80], [-30, 20, 52, 60, 89])),
    ),
    # ----- Eckert and sinusoidal -----
    "eckert_1": sphere("+proj=eck1 +lon_0=0 +x_0=0 +y_0=0"),
    "eckert_2": sphere("+proj=eck2 +lon_0=30 +x_0=1000 +y_0=-2000", lon0=30),
    "eckert_3": sphere("+proj=eck3 +lon_0=0 +x_0=0 +y_0=0"),
    "putnins_p1": sphere("+proj=putp1 +lon_0=-60 +x_0=0 +y_0=0", lon0=-60),
    "wagner_6": sphere("+proj=wag6 +lon_0=0 +x_0=0 +y_0=0"),
    "kavraisky_7": sphere("+proj=kav7 +lon_0=100 +x_0=0 +y_0=0", lon0=100),
    "eckert_4": sphere("+proj=eck4 +lon_0=0 +x_0=0 +y_0=0"),
    "eckert_5": sphere("+proj=eck5 +lon_0=0 +x_0=0 +y_0=0"),
    "sinusoidal_ellipsoid": (
        "+proj=sinu +lon_0=-20 +x_0=500000 +y_0=0 +ellps=WGS84",
        world(-20, lats=(-88, -60, -30, -5, 0, 5, 40.5, 70, 88)),
        ROUND_TRIP,
    ),
    "sinusoidal_sphere": (
        "+proj=sinu +lon_0=0 +x_0=0 +y_0=0 +R=6371000",
        world(),
        ROUND_TRIP,
    ),
    "eckert_6": sphere("+proj=eck6 +lon_0=0 +x_0=0 +y_0=0"),
    "flat_polar_sinusoidal": sphere("+proj=mbtfps +lon_0=0 +x_0=0 +y_0=0"),
    # ----- forward-only world projections -----
    "aitoff": sphere("+proj=aitoff +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    "winkel_tripel": sphere("+proj=wintri +lat_1=40 +lon_0=15 +x_0=0 +y_0=0", inverse=False, lon0=15),
    "august": sphere("+proj=august +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    "larrivee": sphere("+proj=larr +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    # ----- Mollweide, Wagner IV and V, Robinson, loximuthal, van der Grinten -----
    "mollweide": sphere("+proj=moll +lon_0=0 +x_0=0 +y_0=0"),
    "wagner_4": sphere("+proj=wag4 +lon_0=-45 +x_0=0 +y_0=0", lon0=-45),
    "wagner_5": sphere("+proj=wag5 +lon_0=0 +x_0=0 +y_0=0"),
    "robinson": sphere("+proj=robin +lon_0=0 +x_0=0 +y_0=0", lats=ROBINSON_LATS),
    "loximuthal": sphere("+proj=loxim +lat_1=40 +lon_0=0 +x_0=0 +y_0=0"),
    "van_der_grinten_1": sphere("+proj=vandg +lon_0=0 +x_0=0 +y_0=0"),
    "van_der_grinten_2": sphere("+proj=vandg2 +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    "van_der_grinten_3": sphere("+proj=vandg3 +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    "van_der_grinten_4": sphere("+proj=vandg4 +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    # ----- oblique, transverse and composite -----
    "oblique_cylindrical_two_point": (
        "+proj=ocea +lon_1=60 +lat_1=60 +lon_2=0 +lat_2=0 +x_0=0 +y_0=0 +R=6378137",
        world(),
        ROUND_TRIP,
    ),
    "oblique_cylindrical_azimuth": (
        # The cylinder's reference meridian (pole + 90 degrees) is at 141.68 degrees.
        "+proj=ocea +alpha=30 +lonc=-20 +lat_0=35 +x_0=0 +y_0=0 +R=6378137",
        grid([-30, -20, 0, 60, 141, 200, 300], [-89, -45, 0, 35, 60, 89]),
        ROUND_TRIP,
    ),
    "oblated_equal_area": (
        "+proj=oea +m=1.33 +n=2.27 +theta=13.95 +lon_0=-95 +lat_0=48 +x_0=0 +y_0=0 +R=6378137",
        grid([-184, -140, -96, -95, -60, -6], [4, 20, 47.5, 48, 70, 89]),
        ROUND_TRIP,
    ),
    "transverse_central_cylindrical": (
        "+proj=tcc +lon_0=0 +x_0=0 +y_0=0 +R=6378137",
        grid([-179, -120, -60, -1, 0, 0.5, 30, 89, 150], [-89, -45, -5, 5, 20, 60, 89]),
        None,
    ),
    "transverse_cylindrical_equal_area": (
        "+proj=tcea +k_0=1.5 +lon_0=20 +lat_0=10 +x_0=0 +y_0=0 +R=6378137",
        grid([-69, -40, 19, 20, 21, 80, 109], [-89, -45, -5, 0, 10, 60, 89]),
        ROUND_TRIP,
    ),
    "goode_homolosine": sphere("+proj=goode +lon_0=10 +x_0=0 +y_0=0", lon0=10,
                               lats=(-89, -60, -40.7, -30, 0, 5, 40.7, 40.8, 70, 89)),
    "bipolar_conic": (
        "+proj=bipc +ns +lon_0=-90 +lat_0=15 +x_0=0 +y_0=0 +R=6378137",
        grid([-109, -100, -91, -90, -80, -71], [-4, 0, 10, 15, 25, 34]),
        ROUND_TRIP,
    ),
    "rectangular_polyconic": (
        "+proj=rpoly +lat_ts=45 +lon_0=0 +lat_0=10 +x_0=0 +y_0=0 +R=6378137",
        world(),
        None,
    ),
    # ----- Putnins, Kavraisky V and Urmaev families -----
    "putnins_p2": sphere("+proj=putp2 +lon_0=0 +x_0=0 +y_0=0"),
    "putnins_p3": sphere("+proj=putp3 +lon_0=0 +x_0=0 +y_0=0"),
    "putnins_p3p": sphere("+proj=putp3p +lon_0=0 +x_0=0 +y_0=0"),
    "putnins_p4p": sphere("+proj=putp4p +lon_0=0 +x_0=0 +y_0=0"),
    "werenskiold_1": sphere("+proj=weren +lon_0=0 +x_0=0 +y_0=0"),
    "putnins_p5": sphere("+proj=putp5 +lon_0=0 +x_0=0 +y_0=0"),
    "putnins_p5p": sphere("+proj=putp5p +lon_0=0 +x_0=0 +y_0=0"),
    "putnins_p6": sphere("+proj=putp6 +lon_0=0 +x_0=0 +y_0=0"),
    "putnins_p6p": sphere("+proj=putp6p +lon_0=0 +x_0=0 +y_0=0"),
    "kavraisky_5": sphere("+proj=kav5 +lon_0=0 +x_0=0 +y_0=0"),
    "quartic_authalic": sphere("+proj=qua_aut +lon_0=0 +x_0=0 +y_0=0"),
    "flat_polar_sine_1": sphere("+proj=mbt_s +lon_0=0 +x_0=0 +y_0=0"),
    "foucaut": sphere("+proj=fouc +lon_0=0 +x_0=0 +y_0=0"),
    "urmaev_flat_polar_sinusoidal": sphere("+proj=urmfps +n=0.6 +lon_0=0 +x_0=0 +y_0=0"),
    "wagner_1": sphere("+proj=wag1 +lon_0=0 +x_0=0 +y_0=0"),
    "urmaev_5": sphere("+proj=urm5 +n=0.8 +q=1 +alpha=28.64788975654116 +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    # ----- further pseudocylindrical and cylindrical -----
    "wagner_2": sphere("+proj=wag2 +lon_0=0 +x_0=0 +y_0=0"),
    "wagner_3": sphere("+proj=wag3 +lat_ts=30 +lon_0=0 +x_0=0 +y_0=0"),
    "winkel_1": sphere("+proj=wink1 +lat_ts=50 +lon_0=0 +x_0=0 +y_0=0"),
    "winkel_2": sphere("+proj=wink2 +lat_1=40 +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    "craster_parabolic": sphere("+proj=crast +lon_0=0 +x_0=0 +y_0=0"),
    "fahey": sphere("+proj=fahey +lon_0=0 +x_0=0 +y_0=0"),
    "foucaut_sinusoidal": sphere("+proj=fouc_s +n=0.75 +lon_0=0 +x_0=0 +y_0=0"),
    "flat_polar_quartic": sphere("+proj=mbtfpq +lon_0=0 +x_0=0 +y_0=0"),
    "flat_polar_parabolic": sphere("+proj=mbtfpp +lon_0=0 +x_0=0 +y_0=0"),
    "flat_polar_sine_2": sphere("+proj=mbt_fps +lon_0=0 +x_0=0 +y_0=0"),
    "boggs_eumorphic": sphere("+proj=boggs +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    "collignon": sphere("+proj=collg +lon_0=0 +x_0=0 +y_0=0"),
    "nell": sphere("+proj=nell +lon_0=0 +x_0=0 +y_0=0"),
    "nell_hammer": sphere("+proj=nell_h +lon_0=0 +x_0=0 +y_0=0", lats=(-69.5, -60, -30, -5, 0, 5, 40.5, 60, 69.5)),
    "hatano": sphere("+proj=hatano +lon_0=0 +x_0=0 +y_0=0"),
    "gall_stereographic": sphere("+proj=gall +lon_0=0 +x_0=0 +y_0=0"),
    # ----- globular and other forward-only -----
    "bacon_globular": sphere("+proj=bacon +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    "apian_globular_1": sphere("+proj=apian +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    "ortelius_oval": sphere("+proj=ortel +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    "nicolosi_globular": sphere("+proj=nicol +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    "lagrange": sphere("+proj=lagrng +W=1 +lat_1=28.64788975654116 +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    "hammer": sphere("+proj=hammer +W=0.5 +M=1 +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    "ginsburg_8": sphere("+proj=gins8 +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    "laskowski": sphere("+proj=lask +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    "wagner_7": sphere("+proj=wag7 +lon_0=0 +x_0=0 +y_0=0", inverse=False),
    # ----- geocentric -----
    "geocentric_wgs84": (
        "+proj=cart +ellps=WGS84",
        [(lon, lat, h) for lon in (-180, -100.5, -1, 0, 45, 179.9) for lat in (-90, -60, -0.5, 0, 33.3, 89.99, 90)
         for h in (-1000, 0, 2500)],
        ROUND_TRIP,
    ),
    "geocentric_international": (
        "+proj=cart +ellps=intl",
        [(lon, lat, h) for lon in (-170, -20, 0, 12.5, 150) for lat in (-85, -45, 0, 10, 60, 88) for h in (-500, 10000)],
        ROUND_TRIP,
    ),
}

# ----- oblique Mercator forms and Krovak -----
EVEREST_1967 = "+a=6377298.556 +rf=300.8017"
TABLES.update({
    "omerc_variant_b_everest": (
        # The worked example of the EPSG guidance (Timbalai 1948 / RSO Borneo).
        "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.315820472222 +gamma=53.130102361111 +k_0=0.99984"
        " +x_0=590476.87 +y_0=442857.65 " + EVEREST_1967,
        grid([108, 111.5, 115, 115.805505, 118, 121], [-1, 2.5, 4, 5.387254, 7, 10]),
        FromGeographic(grid([109, 113, 115, 117.5, 120], [0, 3, 4.5, 6, 9])),
    ),
    "omerc_variant_a_grs80": (
        "+proj=omerc +no_uoff +lat_0=-15 +lonc=130 +alpha=-30 +gamma=-28 +k_0=0.9996 +x_0=100000 +y_0=200000"
        " +ellps=GRS80",
        grid([118, 124, 130, 131.5, 137, 142], [-28, -21, -15, -13.2, -8, -2]),
        FromGeographic(grid([120, 126, 130, 134, 140], [-26, -20, -15, -9, -4])),
    ),
    "omerc_variant_b_sphere": (
        "+proj=omerc +lat_0=40 +lonc=-100 +alpha=20 +gamma=20 +k_0=1 +x_0=0 +y_0=0 +R=6371000",
        grid([-125, -112, -100, -98.5, -88, -76], [22, 31, 40, 41.7, 50, 60]),
        FromGeographic(grid([-120, -108, -100, -92, -80], [25, 33, 40, 48, 57])),
    ),
    "omerc_azimuth_center": (
        # An azimuth other than 90 degrees by centre: variant B with the grid turned by the azimuth.
        "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.3158 +k_0=0.99984 +x_0=590476.87 +y_0=442857.65 " + EVEREST_1967,
        grid([108, 111.5, 115, 115.805505, 118, 121], [-1, 2.5, 4, 5.387254, 7, 10]),
        FromGeographic(grid([109, 113, 115, 117.5, 120], [0, 3, 4.5, 6, 9])),
    ),
    "omerc_two_point": (
        # The grid rectified by the central line's azimuth, as PROJ does without +no_rot.
        "+proj=omerc +lat_0=45 +lat_1=30 +lon_1=-110 +lat_2=55 +lon_2=-75 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-112, -101, -94, -90, -84, -72], [28, 36, 45, 47.5, 53, 60]),
        FromGeographic(grid([-108, -98, -93, -86, -78], [31, 40, 46, 52, 58])),
    ),
    "omerc_two_point_antimeridian": (
        "+proj=omerc +lat_0=50 +lat_1=45 +lon_1=170 +lat_2=58 +lon_2=-170 +x_0=0 +y_0=0 +R=6371000",
        grid([160, 168, 176, -179, -171, -162], [38, 45, 50, 53.5, 58, 64]),
        FromGeographic(grid([163, 171, 179, -174, -166], [40, 47, 52, 57, 62])),
    ),
    "swiss_oblique_mercator": (
        # The centre of the projection class's defaults.
        "+proj=somerc +lat_0=46.952191667 +lon_0=7.439537500000 +k_0=1 +x_0=600000 +y_0=200000 +ellps=bessel",
        grid([-10, 0, 6, 7.4395375, 8.5, 15, 30], [20, 38, 45.8, 46.952191667, 47.6, 55, 72]),
        FromGeographic(grid([-5, 3, 7.44, 12, 25], [28, 42, 46.95, 51, 65])),
    ),
    "krovak": (
        # The defaults: the east-north plane of negative eastings and northings.
        "+proj=krovak +lat_0=49.5 +lon_0=24.8333333333333 +alpha=30.2881397527778 +k=0.9999 +ellps=bessel",
        grid([8, 12.1, 14.42, 16.849772, 19.5, 22.7, 26], [40, 46, 48.6, 50.08, 50.209012, 51.9, 58]),
        FromGeographic(grid([9, 13, 16, 19, 24], [42, 48, 49.7, 51, 57])),
    ),
    "krovak_south_west": (
        "+proj=krovak +axis=swu +lat_0=49.5 +lon_0=24.8333333333333 +alpha=30.2881397527778 +k=0.9999"
        " +ellps=bessel",
        grid([8, 12.1, 14.42, 16.849772, 19.5, 22.7, 26], [40, 46, 48.6, 50.08, 50.209012, 51.9, 58]),
        FromGeographic(grid([9, 13, 16, 19, 24], [42, 48, 49.7, 51, 57])),
    ),
    # ----- azimuthal projections -----
    "laea_etrs89": (
        "+proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000 +ellps=GRS80",
        grid([-150, -30, 0, 10, 11.5, 40, 170], [-37, -10, 0, 35, 52, 53, 70, 89.9]),
        FromGeographic(grid([-60, -10, 10, 30, 80], [-20, 30, 52, 65, 89.9])),
    ),
    "laea_equatorial_wgs84": (
        "+proj=laea +lat_0=0 +lon_0=20 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-149, -70, 0, 20, 21, 90, 189], [-89.9, -45, -1, 0, 1, 45, 89.9]),
        FromGeographic(grid([-100, -20, 20, 60, 140], [-85, -30, 0, 30, 85])),
    ),
    "laea_north_wgs84": (
        "+proj=laea +lat_0=90 +lon_0=-40 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-179.5, -100, -40, 0, 60, 139], [0.02, 20, 45, 70, 89, 89.98]),
        FromGeographic(grid([-170, -90, -40, 30, 120], [1, 30, 60, 80, 89.9])),
    ),
    "laea_south_intl": (
        # Not nearer the pole: qp + q cancels there, and rounding alone moves the result by 1e-5 m.
        "+proj=laea +lat_0=-90 +lon_0=0 +x_0=0 +y_0=0 +ellps=intl",
        grid([-179.5, -100, 0, 30, 90, 179], [-89.9, -89, -60, -30, -0.02]),
        FromGeographic(grid([-170, -90, 0, 45, 120], [-89.9, -80, -50, -20, -1])),
    ),
    "laea_oblique_sphere": (
        "+proj=laea +lat_0=-30 +lon_0=140 +x_0=0 +y_0=0 +R=6371000",
        grid([-60, 40, 140, 142, 220, 309], [-89.9, -60, -30, -29, 20, 59]),
        FromGeographic(grid([0, 90, 140, 190, 280], [-85, -50, -30, 0, 50])),
    ),
    "laea_equatorial_sphere": (
        "+proj=laea +lat_0=0 +lon_0=0 +x_0=0 +y_0=0 +R=6371000",
        grid([-169, -60, 0, 1, 90, 169], [-89.9, -45, 0, 10, 60, 89.9]),
        FromGeographic(grid([-150, -45, 0, 45, 150], [-80, -30, 0, 30, 80])),
    ),
    "laea_north_sphere": (
        "+proj=laea +lat_0=90 +lon_0=10 +x_0=0 +y_0=0 +R=6371000",
        grid([-169, -80, 10, 100, 189], [0.02, 30, 60, 89, 89.98]),
        FromGeographic(grid([-150, -60, 10, 60, 150], [1, 30, 60, 80, 89.9])),
    ),
    "laea_south_sphere": (
        "+proj=laea +lat_0=-90 +lon_0=0 +x_0=0 +y_0=0 +R=6371000",
        grid([-179.5, -100, 0, 30, 90, 179], [-89.98, -89, -60, -30, -0.02]),
        FromGeographic(grid([-170, -90, 0, 45, 120], [-89.9, -80, -50, -20, -1])),
    ),
    "gnomonic_oblique": (
        "+proj=gnom +lat_0=40 +lon_0=-100 +x_0=0 +y_0=0 +R=6378137",
        grid([-150, -130, -100, -98, -70, -55], [5, 20, 40, 41, 60, 80, 86]),
        FromGeographic(grid([-145, -120, -100, -80, -60], [10, 25, 40, 55, 75])),
    ),
    "gnomonic_equatorial": (
        "+proj=gnom +lat_0=0 +lon_0=20 +x_0=0 +y_0=0 +R=6378137",
        grid([-35, -10, 20, 21, 50, 75], [-55, -30, 0, 1, 30, 55]),
        FromGeographic(grid([-30, 0, 20, 40, 70], [-50, -20, 0, 20, 50])),
    ),
    "gnomonic_north": (
        "+proj=gnom +lat_0=90 +lon_0=0 +x_0=0 +y_0=0 +R=6378137",
        grid([-59, -30, 0, 1, 30, 59], [31, 45, 60, 75, 89.9]),
        FromGeographic(grid([-55, -25, 0, 25, 55], [35, 50, 65, 80, 89.9])),
    ),
    "gnomonic_south": (
        "+proj=gnom +lat_0=-90 +lon_0=0 +x_0=0 +y_0=0 +R=6378137",
        grid([-59, -30, 0, 1, 30, 59], [-89.9, -75, -60, -45, -31]),
        FromGeographic(grid([-55, -25, 0, 25, 55], [-89.9, -80, -65, -50, -35])),
    ),
    "aeqd_north_wgs84": (
        "+proj=aeqd +lat_0=90 +lon_0=-40 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-179.5, -100, -40, 0, 60, 139], [-59, -20, 0, 45, 89, 89.98]),
        FromGeographic(grid([-170, -90, -40, 30, 120], [-50, 0, 45, 80, 89.9])),
    ),
    "aeqd_south_intl": (
        "+proj=aeqd +lat_0=-90 +lon_0=0 +x_0=0 +y_0=0 +ellps=intl",
        grid([-179.5, -100, 0, 30, 90, 179], [-89.98, -89, -60, -30, 0, 59]),
        FromGeographic(grid([-170, -90, 0, 45, 120], [-89.9, -80, -50, -20, 40])),
    ),
    "aeqd_oblique_wgs84": (
        # PROJ takes the geodesic here; the series differs from it growing with the distance.
        "+proj=aeqd +lat_0=50 +lon_0=10 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([0, 7, 9.3, 10, 10.8, 13, 18, 26], [36, 44, 48.5, 49.9, 50, 50.7, 52.3, 56, 62]),
        FromGeographic(grid([2, 8, 9.6, 10, 10.9, 12.5, 17], [43, 48, 49.6, 50, 50.4, 52.5, 57])),
    ),
    "aeqd_equatorial_wgs84": (
        "+proj=aeqd +lat_0=0 +lon_0=-60 +x_0=0 +y_0=0 +ellps=WGS84",
        grid([-72, -64, -61, -60, -59.5, -57, -52, -45], [-12, -5, -1.5, 0, 0.6, 2, 4.5, 11]),
        FromGeographic(grid([-69, -63, -60.6, -60, -59.3, -56, -51], [-8, -2.5, -0.9, 0, 1, 3, 7])),
    ),
    "aeqd_oblique_sphere": (
        "+proj=aeqd +lat_0=-35 +lon_0=150 +x_0=100000 +y_0=200000 +R=6371000",
        grid([85, 120, 150, 151, 190, 219], [-89, -60, -35, -34, 0, 34]),
        FromGeographic(grid([90, 125, 150, 180, 210], [-85, -55, -35, -10, 30])),
    ),
    "aeqd_equatorial_sphere": (
        "+proj=aeqd +lat_0=0 +lon_0=20 +x_0=0 +y_0=0 +R=6371000",
        grid([-69, -30, 20, 21, 70, 109], [-89, -45, 0, 1, 45, 89]),
        FromGeographic(grid([-60, -20, 20, 60, 100], [-80, -30, 0, 30, 80])),
    ),
    "aeqd_north_sphere": (
        "+proj=aeqd +lat_0=90 +lon_0=10 +x_0=0 +y_0=0 +R=6371000",
        grid([-169, -80, 10, 100, 189], [-59, 0, 45, 89, 89.98]),
        FromGeographic(grid([-150, -60, 10, 60, 150], [-50, 0, 40, 80, 89.9])),
    ),
    "aeqd_south_sphere": (
        "+proj=aeqd +lat_0=-90 +lon_0=0 +x_0=0 +y_0=0 +R=6371000",
        grid([-179.5, -100, 0, 30, 90, 179], [-89.98, -89, -60, -30, 0, 59]),
        FromGeographic(grid([-170, -90, 0, 45, 120], [-89.9, -80, -50, -20, 40])),
    ),
    "airy_oblique": (
        "+proj=airy +lat_0=45 +lon_0=10 +lat_b=30 +x_0=0 +y_0=0 +R=6378137",
        grid([-60, -20, 10, 11, 40, 80], [-5, 0, 30, 45, 46, 70, 89]),
        None,
    ),
    "airy_equatorial": (
        "+proj=airy +lat_0=0 +lon_0=-30 +lat_b=0 +x_0=0 +y_0=0 +R=6378137",
        grid([-115, -60, -30, -29, 0, 55], [-85, -40, 0, 1, 40, 85]),
        None,
    ),
    "airy_north": (
        "+proj=airy +lat_0=90 +lon_0=0 +lat_b=60 +x_0=0 +y_0=0 +R=6378137",
        grid([-179.5, -90, 0, 45, 135, 179], [0.5, 30, 60, 89, 89.98]),
        None,
    ),
    "airy_south": (
        "+proj=airy +lat_0=-90 +lon_0=20 +lat_b=-20 +x_0=0 +y_0=0 +R=6378137",
        grid([-159, -70, 20, 65, 199], [-89.98, -89, -60, -30, -0.5]),
        None,
    ),
    "airy_small_limiting_latitude": (
        # A limiting latitude between 0 and 45 degrees takes the same formula.
        "+proj=airy +lat_0=30 +lon_0=0 +lat_b=20 +x_0=0 +y_0=0 +R=6378137",
        grid([-80, -30, 0, 1, 40, 80], [-5, 0, 29, 30, 60, 89]),
        None,
    ),
})

# West-oriented Lambert conformal conic (PROJ 9.1 lacks it): the one-parallel cone without false
# origin, its easting negated, then the false origin added.
TABLES["lcc_west_oriented"] = (
    "+proj=pipeline +step +proj=lcc +lat_1=35 +lat_0=35 +lon_0=-100 +k_0=0.9999 +x_0=0 +y_0=0 +ellps=WGS84"
    " +step +proj=axisswap +order=-1,2 +step +proj=affine +xoff=500000 +yoff=300000",
    grid([-175, -130, -100, -97.5, -40, 5], [-50, 0, 30, 35, 47, 80, 89]),
    FromGeographic(grid([-160, -120, -100, -80, -20], [-40, 10, 35, 60, 89.9])),
)


def polar_c(variant_b, longitude, parallel, false_northing, points, inverse_points):
    """Polar stereographic variant C (PROJ 9.1 lacks it) from variant B: the same easting; the
    northing of variant B (without false northing) less that of the point where the standard
    parallel meets the longitude of origin, plus the false northing."""

    def make(inverse):
        origin_command, origin = run(variant_b, [(longitude, parallel)], False)
        origin_northing = float(origin[0][3])
        if not inverse:
            command, rows = run(variant_b, points, False)
            rows = [(lon, lat, e, repr(float(n) - origin_northing + false_northing)) for lon, lat, e, n in rows]
        else:
            _, forward = run(variant_b, inverse_points, False)
            inputs = [(round(float(e), 3), round(float(n) - origin_northing + false_northing, 3))
                      for _, _, e, n in forward]
            shifted = [(e, n - false_northing + origin_northing) for e, n in inputs]
            command, rows = run(variant_b, shifted, True)
            rows = [(lon, lat, e, n) for (lon, lat, _, _), (e, n) in zip(rows, inputs)]
        return [
            f"{origin_command} (northing of the origin {longitude} {parallel}: {origin_northing!r})",
            command,
            f"variant C northing = variant B northing - {origin_northing!r} + {false_northing}",
        ], rows

    return make


# Forms made from PROJ output by more than one call.
DERIVED = {
    "polar_c_south": polar_c(
        "+proj=stere +lat_0=-90 +lat_ts=-67 +lon_0=140 +x_0=300000 +y_0=0 +ellps=intl", 140, -67, 200000,
        grid([-179.5, 0, 140, 140.0714, 179], [-89.98, -89, -67, -66.6052, -30, 59]),
        grid([-150, 20, 140, 140.0714, 170], [-89.9, -80, -66.6052, -30, 40])),
    "polar_c_north": polar_c(
        "+proj=stere +lat_0=90 +lat_ts=67 +lon_0=140 +x_0=300000 +y_0=0 +ellps=intl", 140, 67, 200000,
        grid([-179.5, 0, 140, 140.0714, 179], [89.98, 89, 67, 66.6052, 30, -59]),
        grid([-150, 20, 140, 140.0714, 170], [89.9, 80, 66.6052, 30, -40])),
}



def run(definition, points, inverse):
    three = len(points[0]) == 3
    cct = CCT_3D if three else CCT
    command = cct + (["-I"] if inverse else []) + definition.split()
    text = "".join(" ".join(repr(v) for v in point) + "\n" for point in points)
    output = subprocess.run(command, input=text, capture_output=True, text=True, check=True).stdout
    if "#" in output or "nan" in output:
        raise SystemExit(f"{definition}: PROJ refuses a point:\n{output}")
    rows = []
    for point, line in zip(points, output.splitlines()):
        result = tuple(line.split()[:len(point)])
        rows.append(tuple(point) + result if not inverse else result + tuple(point))
    return " ".join(command), rows


def write(name, commands, rows, inverse):
    version = subprocess.run(["cct", "--version"], capture_output=True, text=True).stdout.strip()
    lines = [f"# Recorded by tools/projection_fixtures.py ({version}) with:"]
    lines += [f"# {command}" for command in commands]
    lines += [
        "# " + ("inverse: easting northing in, longitude latitude out" if inverse
                else "forward: longitude latitude in, easting northing out"),
        "# longitude latitude (degrees) height X Y Z (metres)" if len(rows[0]) == 6
        else "# longitude latitude (degrees) easting northing (metres)",
    ]
    lines += [" ".join(str(v) for v in row) for row in rows]
    (OUT / f"{name}_{'inverse' if inverse else 'forward'}.txt").write_text("\n".join(lines) + "\n")


def projected_inputs(definition, points):
    _, rows = run(definition, points, False)
    return [(round(float(e), 3), round(float(n), 3)) for _, _, e, n in rows]


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    wanted = set(sys.argv[1:])
    for name, (definition, forward, inverse) in TABLES.items():
        if wanted and name not in wanted:
            continue
        command, rows = run(definition, forward, False)
        write(name, [command], rows, False)
        if inverse is None:
            continue
        note = []
        if inverse == ROUND_TRIP:
            inverse = [(float(e), float(n)) for _, _, e, n in rows]
        elif isinstance(inverse, FromGeographic):
            inverse = projected_inputs(definition, inverse.points)
            note = ["(inputs: the forward results of a geographic grid by the same command, rounded to 1 mm)"]
            half = len(rows[0]) // 2
            inverse = [tuple(float(v) for v in row[half:]) for row in rows]
        command, rows = run(definition, inverse, True)
        write(name, [command] + note, rows, True)
    for name, make in DERIVED.items():
        if wanted and name not in wanted:
            continue
        for is_inverse in (False, True):
            commands, rows = make(is_inverse)
            write(name, commands, rows, is_inverse)


if __name__ == "__main__":
    main()
