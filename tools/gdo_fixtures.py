#!/usr/bin/env python3
"""Writes the GDO geometry blob fixtures of the reader and writer tests into tests/fixtures/gdo.

No other tool reads this format, so the blobs are built here from the byte layouts alone (the type
GUID {0FD2FFCx-8CBC-11CF-ABDE-08003601B769} in the little-endian GUID layout, little-endian int32
counts and member lengths, points as three doubles), and the values each must read as are worked
out here independently of the program: arc centres from the intersection of the two circles of the
radius around the arc's ends, stroked vertex counts from the swept angle in whole degrees.

cases.json lists
- "read": a blob file and what it reads as: "kind" (point, multipoint, arc, polygon, or nil for no
  shape, or error with the message), "parts" as lists of segments ({"points": [[x, y, z], ...]} or
  {"arc": centre, radius, count of stroked vertices, first and last vertex}), and a text point's
  "label" (rotation in radians, position name, text) when it is read in a layer;
- "write": a shape (kind, dimension, parts of [x, y, z, m] vertices as the test adds them), the
  blob file holding the bytes the writer must give for it, and what that blob reads back as.

Run from the repository root: python3 tools/gdo_fixtures.py
"""

import json
import math
import pathlib
import struct

OUT = pathlib.Path("tests/fixtures/gdo")

GUID_TAIL = bytes([0xD2, 0x0F, 0xBC, 0x8C, 0xCF, 0x11, 0xAB, 0xDE, 0x08, 0x00, 0x36, 0x01, 0xB7, 0x69])

POINT, LINE, POLYLINE, POLYGON, UNUSED, BOUNDARY, COLLECTION, RECTANGLE, ORIENTED, TEXT, ARC, \
    COMPOSITE_POLYLINE, COMPOSITE_POLYGON = range(0xFFC0, 0xFFCD)


def guid(word):
    return struct.pack("<H", word) + GUID_TAIL


def xyz(p):
    return struct.pack("<3d", *p)


def point_blob(p, word=POINT):
    return guid(word) + xyz(p)


def line_blob(a, b):
    return guid(LINE) + xyz(a) + xyz(b)


def counted_blob(word, points):
    return guid(word) + struct.pack("<i", len(points)) + b"".join(xyz(p) for p in points)


def members_blob(word, members):
    body = b"".join(struct.pack("<i", len(m)) + m for m in members)
    return guid(word) + struct.pack("<i", len(members)) + body


def boundary_blob(exterior, holes):
    return guid(BOUNDARY) + struct.pack("<i", len(exterior)) + exterior + struct.pack("<i", len(holes)) + holes


def rectangle_blob(origin, width, height):
    return guid(RECTANGLE) + xyz(origin) + struct.pack("<2d", width, height)


def arc_blob(start, end, normal, radius):
    return guid(ARC) + xyz(start) + xyz(end) + xyz(normal) + struct.pack("<d", radius)


def text_point_blob(p, degrees, fmt, alignment, text_bytes):
    return (guid(TEXT) + xyz(p) + struct.pack("<d", degrees) + bytes(26) + bytes([fmt, alignment]) +
            struct.pack("<i", len(text_bytes)) + text_bytes)


def arc_expectation(start, end, normal_up, radius):
    """The circle through both ends: the centre on the left of start->end for an arc turning
    counter-clockwise (normal +Z), on the right otherwise; the sweep the short way round."""
    (sx, sy, sz), (ex, ey, _) = start, end
    d = math.dist((sx, sy), (ex, ey))
    # Circle-circle intersection: a along the chord from start, b off it.
    a = d / 2
    b = math.sqrt(radius * radius - a * a)
    ux, uy = (ex - sx) / d, (ey - sy) / d
    left = (sx + a * ux - b * uy, sy + a * uy + b * ux)
    right = (sx + a * ux + b * uy, sy + a * uy - b * ux)
    cx, cy = left if normal_up else right
    turn = math.degrees(math.atan2(ey - cy, ex - cx) - math.atan2(sy - cy, sx - cx))
    turn = turn % 360 if normal_up else -((-turn) % 360)
    count = max(4, round(abs(turn))) + 1
    return {"arc": {"centre": [cx, cy, sz], "radius": radius, "count": count,
                    "first": [sx, sy], "last": [ex, ey]}}


def pts(points):
    return {"points": [list(p) for p in points]}


def flat(points):
    return [(x, y, 0.0) for x, y, *_ in points]


SQUARE = [(0.0, 0.0, 1.0), (10.0, 0.0, 1.0), (10.0, 10.0, 1.0), (0.0, 10.0, 1.0)]
HOLE_A = [(2.0, 2.0, 1.0), (2.0, 4.0, 1.0), (4.0, 4.0, 1.0)]
HOLE_B = [(6.0, 6.0, 1.0), (6.0, 8.0, 1.0), (8.0, 8.0, 1.0), (8.0, 6.0, 1.0)]


def read_cases():
    cases = []

    def case(name, blob, kind, parts=None, **extra):
        (OUT / f"{name}.gdo").write_bytes(blob)
        entry = {"file": f"{name}.gdo", "kind": kind}
        if parts is not None:
            entry["parts"] = parts
        entry.update(extra)
        cases.append(entry)

    p = (10.5, -20.25, 3.0)
    case("point", point_blob(p), "point", [[pts([p])]])
    case("oriented_point", point_blob(p, ORIENTED) + xyz((1.0, 0.0, 0.0)), "point", [[pts([p])]])
    oslo = "Oslo  ".encode("utf-16-le")
    case("text_point_utf16", text_point_blob(p, 30.0, 1, 5, oslo), "point", [[pts([p])]],
         label={"rotate": -math.radians(30.0), "position": "UpLeft", "text": "Oslo"})
    zurich = " Z\u00fcrich".encode("cp1252")
    case("text_point_ansi", text_point_blob(p, -90.0, 2, 10, zurich), "point", [[pts([p])]],
         label={"rotate": math.radians(90.0), "position": "DownRight", "text": "Z\u00fcrich"})

    a, b = (1.0, 2.0, 3.0), (4.0, 6.0, 3.5)
    case("line", line_blob(a, b), "arc", [[pts([a, b])]])
    chain = [(0.0, 0.0, 0.0), (1.0, 1.0, 1.0), (2.0, 0.0, 2.0)]
    case("polyline", counted_blob(POLYLINE, chain), "arc", [[pts(chain)]])
    case("polygon", counted_blob(POLYGON, SQUARE), "polygon", [[pts(SQUARE)]])
    case("rectangle", rectangle_blob((1.0, 2.0, 5.0), 3.0, 4.0), "polygon",
         [[pts(flat([(1, 2), (4, 2), (4, 6), (1, 6)]))]])

    s, e = (1.0, 0.0, 0.0), (0.0, 1.0, 0.0)
    case("arc_counterclockwise", arc_blob(s, e, (0.0, 0.0, 1.0), 1.0), "arc",
         [[arc_expectation(s, e, True, 1.0)]])
    s, e = (7.0, 3.0, 2.0), (3.0, 7.0, 2.0)
    case("arc_clockwise", arc_blob(s, e, (0.0, 0.0, -1.0), -5.0), "arc",
         [[arc_expectation(s, e, False, 5.0)]])

    ring2 = [(20.0, 0.0, 0.0), (30.0, 0.0, 0.0), (25.0, 5.0, 0.0)]
    case("collection_two_polygons",
         members_blob(COLLECTION, [counted_blob(POLYGON, SQUARE), counted_blob(POLYGON, ring2)]),
         "polygon", [[pts(SQUARE)], [pts(ring2)]])
    case("collection_one_polyline", members_blob(COLLECTION, [counted_blob(POLYLINE, chain)]), "arc",
         [[pts(chain)]])
    dots = [(1.0, 1.0, 0.0), (2.0, 2.0, 1.0), (3.0, 3.0, 2.0)]
    case("collection_points", members_blob(COLLECTION, [point_blob(d) for d in dots]), "multipoint",
         [[pts(dots)]])
    holes = members_blob(COLLECTION, [counted_blob(POLYGON, HOLE_A), counted_blob(POLYGON, HOLE_B)])
    case("boundary", boundary_blob(counted_blob(POLYGON, SQUARE), holes), "polygon",
         [[pts(SQUARE)], [pts(HOLE_A)], [pts(HOLE_B)]])
    case("composite_polyline",
         members_blob(COMPOSITE_POLYLINE, [counted_blob(POLYLINE, chain), line_blob(a, b)]), "arc",
         [[pts(chain)], [pts([a, b])]])
    side = [(0.0, 0.0, 0.0), (4.0, 0.0, 0.0), (4.0, 2.0, 0.0)]
    top_s, top_e = (4.0, 2.0, 0.0), (0.0, 2.0, 0.0)
    case("composite_polygon",
         members_blob(COMPOSITE_POLYGON,
                      [counted_blob(POLYLINE, side), arc_blob(top_s, top_e, (0.0, 0.0, 1.0), 2.0)]),
         "polygon", [[pts(side), arc_expectation(top_s, top_e, True, 2.0)]])
    unknown = struct.pack("<H", 0xFFD0) + GUID_TAIL + b"\x01\x02\x03"
    case("collection_unknown_member",
         members_blob(COLLECTION, [counted_blob(POLYGON, SQUARE), unknown, counted_blob(POLYGON, ring2)]),
         "polygon", [[pts(SQUARE)], [pts(ring2)]])

    case("collection_of_collection", members_blob(COLLECTION, [members_blob(COLLECTION, [point_blob(p)])]),
         "nil")
    case("collection_unused_type", members_blob(COLLECTION, [guid(UNUSED)]), "nil")
    case("collection_empty", members_blob(COLLECTION, []), "nil")
    case("unsupported_type", point_blob(p, 0xFFCD), "error", message="0142 Unsupported GDO type 65485")
    return cases


def vertex_bytes(v, dim):
    x, y, z, m = v
    third = z if "Z" in dim else m if dim == "XYM" else 0.0
    return xyz((x, y, third))


def read_back(v, dim):
    x, y, z, m = v
    return [x, y, z if "Z" in dim else m if dim == "XYM" else 0.0]


def write_cases():
    cases = []

    def case(name, kind, dim, parts, blob, reads_kind, reads_parts):
        (OUT / f"{name}.gdo").write_bytes(blob)
        cases.append({"file": f"{name}.gdo", "kind": kind, "dimension": dim, "parts": parts,
                      "reads": {"kind": reads_kind,
                                "parts": [[{"points": [read_back(v, dim) for v in part]}]
                                          for part in reads_parts]}})

    def part_blob(word, part, dim):
        return guid(word) + struct.pack("<i", len(part)) + b"".join(vertex_bytes(v, dim) for v in part)

    v = [1.5, 2.5, 3.5, 4.5]
    for dim in ("XY", "XYZ", "XYM", "XYZM"):
        blob = guid(POINT) + vertex_bytes(v, dim)
        assert len(blob) == 40
        case(f"write_point_{dim.lower()}", "point", dim, [[v]], blob, "point", [[v]])

    dots = [[1.0, 2.0, 3.0, 0.0], [4.0, 5.0, 6.0, 0.0], [7.0, 8.0, 9.0, 0.0]]
    blob = members_blob(COLLECTION, [guid(POINT) + vertex_bytes(d, "XYZ") for d in dots])
    assert len(blob) == 20 + 44 * len(dots)
    case("write_multipoint", "multipoint", "XYZ", [dots], blob, "multipoint", [dots])

    line = [[0.0, 0.0, 1.0, 10.0], [5.0, 0.0, 2.0, 20.0], [5.0, 5.0, 3.0, 30.0]]
    for dim in ("XYZ", "XYM"):
        blob = part_blob(POLYLINE, line, dim)
        assert len(blob) == 20 + 24 * len(line)
        case(f"write_arc_{dim.lower()}", "arc", dim, [line], blob, "arc", [line])
    second = [[10.0, 10.0, 0.0, 0.0], [12.0, 14.0, 0.0, 0.0]]
    blob = members_blob(COMPOSITE_POLYLINE, [part_blob(POLYLINE, line, "XY"), part_blob(POLYLINE, second, "XY")])
    case("write_arc_two_parts", "arc", "XY", [line, second], blob, "arc", [line, second])

    def ring(points, z=0.0, m=0.0):
        closed = list(points) + [points[0]]
        return [[x, y, z, m] for x, y in closed]

    # Outer rings clockwise and holes counter-clockwise, as the polygon repair keeps valid polygons.
    outer = ring([(0, 0), (0, 10), (10, 10), (10, 0)], 5.0)
    hole = ring([(2, 2), (4, 2), (4, 4), (2, 4)], 6.0)
    island = ring([(20, 0), (20, 4), (24, 4), (24, 0)], 7.0)
    case("write_polygon", "polygon", "XYZ", [outer], part_blob(POLYGON, outer, "XYZ"), "polygon", [outer])
    blob = members_blob(COLLECTION, [boundary_blob(part_blob(POLYGON, outer, "XYZ"),
                                                   members_blob(COLLECTION, [part_blob(POLYGON, hole, "XYZ")]))])
    case("write_polygon_with_hole", "polygon", "XYZ", [outer, hole], blob, "polygon", [outer, hole])
    blob = members_blob(COLLECTION, [part_blob(POLYGON, outer, "XY"), part_blob(POLYGON, island, "XY")])
    case("write_two_polygons", "polygon", "XY", [outer, island], blob, "polygon", [outer, island])
    case("write_multipatch", "multipatch", "XYZ", [outer], part_blob(POLYGON, outer, "XYZ"), "polygon", [outer])
    return cases


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for old in OUT.glob("*.gdo"):
        old.unlink()
    cases = {"read": read_cases(), "write": write_cases()}
    # One case a line, for readable differences.
    lines = ["{"]
    for n, (group, entries) in enumerate(cases.items()):
        lines.append(f' "{group}": [')
        lines += ["  " + json.dumps(entry) + ("," if i + 1 < len(entries) else "") for i, entry in enumerate(entries)]
        lines.append(" ]" + ("," if n + 1 < len(cases) else ""))
    lines.append("}")
    (OUT / "cases.json").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
