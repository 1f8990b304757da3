#!/usr/bin/env python3
"""Writes the built-in datum and datum-transformation tables from PROJ's proj.db.

    python3 tools/epsg_datums.py [--proj-db /usr/share/proj/proj.db] [--report FILE]

Inputs
  - proj.db (Debian's proj-data; EPSG v10.076 when the tables were last written): names, methods,
    parameters, source datums, ellipsoids and areas of use of the EPSG records.
  - tools/epsg_datums_selection.json: which records the catalogues hold and in which order, and what
    the catalogues fix themselves: rows whose values are given, names and variant numbers that
    differ from the dataset, the kernel's own rows, the rename ("Fix") rows and the alias names.
  - gis/cs/GisCsEllipsoidData.inc: the ellipsoid codes every row must name.

Outputs (committed; regenerate rather than edit)
  - gis/cs/GisCsTransformData.inc: one row per transformation in catalogue order:
    code, name, method, ellipsoid, variant, area, A .. J.
  - gis/cs/GisCsDatumData.inc: the datum catalogue's filling, one step per row in order:
    a datum added, an alias name added, or a datum fixed (renamed or redefined).

Transformation rows
  - Name: the EPSG name with every run of characters other than letters, digits and "+" written
    as one "_", and a closing variant number in parentheses written "_#" and the number
    ("Pulkovo 1942(58) to WGS 84 (18)" -> "Pulkovo_1942_58_to_WGS_84_#18"). Given names win.
  - Variant: the number in the closing parentheses of the EPSG name; given variants win.
  - Ellipsoid: the ellipsoid of the source CRS's datum. Area: the extent of the record's usage.
  - Values are converted by the unit each carries in the dataset: translations and evaluation
    points stay metres; rotations in arc-seconds and centesimal seconds become radians written with
    15 significant digits, microradians become radians exactly (times 10^-6, in decimal), radians
    stay; scale differences in parts per million are written times 10^-6 exactly; geographic
    offsets (method 9619, read from other_transformation) become radians with 15 significant
    digits, latitude in A, longitude in B (the given radians of such a row win). Parameters a
    method does not have are 0.
  - Deprecated records are kept like the others. Rows whose values are given are written from the
    given values; a difference from the dataset is listed in the report.

Datum rows
  - Name: the EPSG datum name normalised (characters other than + - / 0-9 A-Z _ a-z as one "_");
    given names win. A name that is already taken, by an earlier datum or by one of the alias names
    the catalogue adds, gets "_A" appended, so that every name stays unique when the catalogue
    fills itself (for example Garoua for 6197 and Garoua_A for 6234).
  - Ellipsoid: the datum's EPSG ellipsoid; given values win.
  - Default transformation (given values win): among the catalogue's EPSG rows whose source datum
    is the datum, the lowest code of those that lead to WGS 84, else the lowest code of any;
    a datum with no such row whose prime meridian is not Greenwich takes the default of its
    Greenwich twin (the datum whose EPSG name is its own without the closing bracketed meridian,
    "Nouvelle Triangulation Francaise (Paris)" -> "Nouvelle Triangulation Francaise"); else 0.
    The report lists every derived row.
"""
import argparse
import collections
import json
import math
import re
import sys
from decimal import Decimal
from pathlib import Path

from epsg_common import ProjDb, cstr, normalize

ROOT = Path(__file__).resolve().parent.parent
SELECTION = ROOT / 'tools' / 'epsg_datums_selection.json'
ELLIPSOIDS = ROOT / 'gis' / 'cs' / 'GisCsEllipsoidData.inc'
TRANSFORM_OUT = ROOT / 'gis' / 'cs' / 'GisCsTransformData.inc'
DATUM_OUT = ROOT / 'gis' / 'cs' / 'GisCsDatumData.inc'

WGS84_DATUM = 6326
GREENWICH = 8901

UOM_ARC_SECOND = 9104
UOM_MICRORADIAN = 9109
UOM_RADIAN = 9101
UOM_CENTESIMAL_SECOND = 9113
UOM_PPM = 9202
UOM_UNITY = 9201
UOM_METRE = 9001



def transform_name(epsg_name):
    m = re.match(r'^(.*?)\s*\((\d+)\)$', epsg_name)
    base, variant = (m[1], m[2]) if m else (epsg_name, None)
    name = re.sub(r'[^A-Za-z0-9+]+', '_', base).strip('_')
    return (name + '_#' + variant if variant else name), (int(variant) if variant else None)


def g15(value):
    text = '%.15g' % value
    return '0' if float(text) == 0 else text


def exact(value, factor):
    d = (Decimal(repr(float(value))) * Decimal(factor)).normalize()
    if d == 0:
        return '0'
    return format(d, 'f') if -12 < d.adjusted() < 15 else str(d)


def plain(value):
    if value is None or float(value) == 0:
        return '0'
    return exact(value, 1)


def angle(value, uom):
    if value is None or float(value) == 0:
        return '0'
    if uom == UOM_ARC_SECOND:
        return g15(value * math.pi / 648000)
    if uom == UOM_CENTESIMAL_SECOND:
        return g15(value * math.pi / 2000000)
    if uom == UOM_MICRORADIAN:
        return exact(value, '1e-6')
    if uom == UOM_RADIAN:
        return plain(value)
    raise SystemExit('unexpected rotation unit %s' % uom)


def scale(value, uom):
    if value is None or float(value) == 0:
        return '0'
    if uom == UOM_PPM:
        return exact(value, '1e-6')
    if uom == UOM_UNITY:
        return plain(value)
    raise SystemExit('unexpected scale unit %s' % uom)


def close(a, b):
    fa, fb = float(a), float(b)
    return abs(fa - fb) <= 1e-12 * max(1.0, abs(fa), abs(fb))


class Reader(ProjDb):
    def helmert(self):
        rows = self.query(
            """select cast(t.code as int), t.name, cast(t.method_code as int), t.source_crs_code,
                      t.target_crs_code, t.tx, t.ty, t.tz, t.translation_uom_code, t.rx, t.ry, t.rz,
                      t.rotation_uom_code, t.scale_difference, t.scale_difference_uom_code,
                      t.px, t.py, t.pz, t.pivot_uom_code
               from helmert_transformation_table t where t.auth_name = 'EPSG'""")
        return {r[0]: r for r in rows}

    def offsets(self):
        rows = self.query(
            """select cast(code as int), name, cast(method_code as int), source_crs_code, target_crs_code,
                      param1_code, param1_value, param1_uom_code, param2_code, param2_value, param2_uom_code
               from other_transformation where auth_name = 'EPSG'""")
        return {r[0]: r for r in rows}

    def crs_datum(self):
        return {int(r[0]): int(r[1]) for r in self.query(
            "select code, datum_code from geodetic_crs where auth_name = 'EPSG' and datum_auth_name = 'EPSG'")}

    def datums(self):
        return {int(r[0]): (r[1], int(r[2]), int(r[3])) for r in self.query(
            "select code, name, ellipsoid_code, prime_meridian_code from geodetic_datum where auth_name = 'EPSG'")}

    def areas(self):
        result = collections.defaultdict(list)
        for code, extent in self.query(
                """select cast(object_code as int), cast(extent_code as int) from usage
                   where object_auth_name = 'EPSG' and extent_auth_name = 'EPSG'
                     and object_table_name in ('helmert_transformation', 'other_transformation')
                   order by object_code, code"""):
            result[code].append(extent)
        return result


def build_transforms(sel, db, ellipsoid_codes, notes):
    helmert = db.helmert()
    offsets = db.offsets()
    crs_datum = db.crs_datum()
    datums = db.datums()
    areas = db.areas()
    given = {r['code']: r for r in sel['transform_rows_given']}
    names_given = {int(k): v for k, v in sel['transform_names_given'].items()}
    variants_given = {int(k): v for k, v in sel['transform_variants_given'].items()}
    offsets_given = sel['transform_offsets_given']

    rows = []
    sources = {}
    for code in sel['transform_codes']:
        if code in helmert:
            h = helmert[code]
            (_, epsg_name, method, src, tgt, tx, ty, tz, tuom, rx, ry, rz, ruom, ds, suom, px, py, pz, puom) = h
            if tuom != UOM_METRE or (puom not in (None, UOM_METRE)):
                raise SystemExit('unexpected length unit in %d' % code)
            values = [plain(tx), plain(ty), plain(tz)]
            if method in (9606, 9607, 9636):
                values += [angle(rx, ruom), angle(ry, ruom), angle(rz, ruom), scale(ds, suom)]
            else:
                values += ['0'] * 4
            values += [plain(px), plain(py), plain(pz)] if method == 9636 else ['0'] * 3
        elif code in offsets:
            o = offsets[code]
            (_, epsg_name, method, src, tgt, p1, v1, u1, p2, v2, u2) = o
            if method != 9619 or p1 != 8601 or p2 != 8602 or u1 != UOM_ARC_SECOND or u2 != UOM_ARC_SECOND:
                raise SystemExit('unexpected offsets record %d' % code)
            values = [angle(v1, u1), angle(v2, u2)] + ['0'] * 8
        else:
            raise SystemExit('no EPSG record %d' % code)
        src_datum = crs_datum[int(src)]
        tgt_datum = crs_datum[int(tgt)]
        ellipsoid = datums[src_datum][1]
        name, variant = transform_name(epsg_name)
        area = areas[code][0] if areas[code] else 0
        if len(areas[code]) > 1:
            notes.append('transformation %d has %d areas of use; the first, %d, is kept' % (code, len(areas[code]), area))
        if code in names_given and names_given[code] != name:
            notes.append('transformation %d: name %s kept (dataset: %s)' % (code, names_given[code], name))
            name = names_given[code]
        if code in variants_given and variants_given[code] != variant:
            notes.append('transformation %d: variant %d kept (dataset: %s)' % (code, variants_given[code], variant))
            variant = variants_given[code]
        if code in given:
            g = given[code]
            unit = UOM_RADIAN if g['rotation_unit'] == 'radian' else UOM_ARC_SECOND
            gv = [plain(v) for v in g['translations']]
            gv += [angle(v, unit) for v in g['rotations']] if g['method'] != 9603 else ['0'] * 3
            gv += [scale(g['scale_ppm'], UOM_PPM) if g['method'] != 9603 else '0']
            gv += [plain(v) for v in g['pivot']]
            for label, ours, theirs in (('name', g['name'], name), ('method', g['method'], method),
                                        ('ellipsoid', g['ellipsoid'], ellipsoid), ('variant', g['variant'], variant),
                                        ('area', g['area'], area)):
                if ours != theirs:
                    notes.append('transformation %d: %s %s kept (dataset: %s)' % (code, label, ours, theirs))
            if not all(close(a, b) for a, b in zip(gv, values)):
                notes.append('transformation %d: given values %s kept (dataset: %s)' % (code, gv, values))
            name, method, ellipsoid, variant, area, values = g['name'], g['method'], g['ellipsoid'], g['variant'], g['area'], gv
        if code == offsets_given['code']:
            og = offsets_given
            gv = [og['latitude_radians'], og['longitude_radians']] + ['0'] * 8
            if gv != values or og['name'] != name or og['ellipsoid'] != ellipsoid or og['area'] != area:
                notes.append('transformation %d: given offsets row kept (dataset: %s %s)' % (code, name, values))
            name, ellipsoid, variant, area, values = og['name'], og['ellipsoid'], og['variant'], og['area'], gv
        if variant is None:
            raise SystemExit('no variant number for %d' % code)
        rows.append((code, name, method, ellipsoid, variant, area, values))
        sources[code] = (src_datum, tgt_datum)

    for r in sel['transform_own_rows']:
        arcsec = r['rotations_arcsec'] if r['method'] != 9603 else [0, 0, 0]
        if r['method'] == 9619:
            values = ['0'] * 10  # latitude and longitude offsets of 0
        else:
            values = [plain(v) for v in r['translations']] + [angle(v, UOM_ARC_SECOND) for v in arcsec]
            values += [scale(r['scale_ppm'], UOM_PPM)] + ['0'] * 3
        rows.append((r['code'], r['name'], r['method'], r['ellipsoid'], r['variant'], r['area'], values))

    # Every row must be addable: codes and normalised names unique, ellipsoids known.
    codes, names = set(), set()
    for code, name, method, ellipsoid, *_ in rows:
        key = normalize(name).upper()
        if code in codes or key in names:
            raise SystemExit('duplicate transformation %d %s' % (code, name))
        if ellipsoid not in ellipsoid_codes:
            raise SystemExit('transformation %d names ellipsoid %d outside the ellipsoid table' % (code, ellipsoid))
        codes.add(code)
        names.add(key)

    first = len(sel['transform_codes'])
    for method, (want_first, want_own, _) in sel['transform_method_counts'].items():
        have_first = sum(1 for r in rows[:first] if r[2] == int(method))
        have_own = sum(1 for r in rows[first:] if r[2] == int(method))
        if (have_first, have_own) != (want_first, want_own):
            notes.append('method %s: %d EPSG rows and %d own rows (listed: %d and %d)'
                         % (method, have_first, have_own, want_first, want_own))
    return rows, sources


def derive_default(code, rows_by_source, datums, memo):
    if code in memo:
        return memo[code]
    to_wgs = sorted(c for c, tgt in rows_by_source.get(code, []) if tgt == WGS84_DATUM)
    any_target = sorted(c for c, _ in rows_by_source.get(code, []))
    result = 0
    if to_wgs:
        result = to_wgs[0]
    elif any_target:
        result = any_target[0]
    elif code in datums and datums[code][2] != GREENWICH:
        base = re.sub(r'\s*\([^()]*\)$', '', datums[code][0])
        twin = next((c for c, d in datums.items() if d[0] == base and d[2] == GREENWICH), None)
        if twin:
            result = derive_default(twin, rows_by_source, datums, memo)
    memo[code] = result
    return result


def build_datums(sel, db, ellipsoid_codes, transform_rows, sources, notes, guessed):
    datums = db.datums()
    given = {r['code']: r for r in sel['datum_rows_given']}
    transform_codes = {r[0] for r in transform_rows}
    rows_by_source = collections.defaultdict(list)
    for code in sel['transform_codes']:
        src, tgt = sources[code]
        rows_by_source[src].append((code, tgt))
    memo = {}

    alias_names = {normalize(n).upper() for key in ('datum_aliases_after_entry', 'datum_aliases_after_epsg',
                                                    'datum_aliases_last') for n, _ in sel[key]}
    after_entry = collections.defaultdict(list)
    for name, code in sel['datum_aliases_after_entry']:
        after_entry[code].append(name)

    codes = sel['datum_codes']
    if codes != sorted(codes):
        raise SystemExit('datum codes out of order')
    steps = []
    taken = set()
    for code in codes:
        if code not in datums:
            raise SystemExit('no EPSG datum %d' % code)
        epsg_name, ellipsoid, _ = datums[code]
        name = normalize(epsg_name)
        transform = derive_default(code, rows_by_source, datums, memo)
        if code in given:
            g = given[code]
            if (g['ellipsoid'], g['transform']) != (ellipsoid, transform) or g['name'] != name:
                notes.append('datum %d: %s %d %d kept (dataset or derived: %s %d %d)'
                             % (code, g['name'], g['ellipsoid'], g['transform'], name, ellipsoid, transform))
            name, ellipsoid, transform = g['name'], g['ellipsoid'], g['transform']
        else:
            guessed.append((code, transform))
        key = normalize(name).upper()
        if key in taken or key in alias_names:
            notes.append('datum %d: name %s taken, written %s_A' % (code, name, name))
            name += '_A'
        taken.add(normalize(name).upper())
        if transform and transform not in transform_codes:
            raise SystemExit('datum %d names transformation %d outside the catalogue' % (code, transform))
        steps.append(('DatumAdd', code, name, ellipsoid, transform))
        steps += [('DatumAlias', code, alias, 0, 0) for alias in after_entry.pop(code, [])]
    if after_entry:
        raise SystemExit('alias names for datums outside the list: %s' % dict(after_entry))
    steps += [('DatumAlias', code, alias, 0, 0) for alias, code in sel['datum_aliases_after_epsg']]
    steps += [('DatumAdd', r['code'], r['name'], r['ellipsoid'], r['transform']) for r in sel['datum_own_rows']]
    steps += [('DatumFix', r['code'], r['name'], r['ellipsoid'], r['transform']) for r in sel['datum_fix_rows']]
    steps += [('DatumAlias', code, alias, 0, 0) for alias, code in sel['datum_aliases_last']]

    # Filling must succeed: simulate the name and code indexes as the catalogue keeps them.
    index, ids = {}, set()
    for kind, code, name, ellipsoid, transform in steps:
        key = normalize(name).upper()
        if kind == 'DatumFix':
            if code not in ids:
                raise SystemExit('fix of unknown datum %d' % code)
            index[key] = code
            continue
        if key in index:
            raise SystemExit('%s %d %s: name taken by %d' % (kind, code, name, index[key]))
        if kind == 'DatumAdd':
            if code in ids or ellipsoid not in ellipsoid_codes:
                raise SystemExit('datum %d cannot be added' % code)
            ids.add(code)
        elif code not in ids:
            raise SystemExit('alias %s for unknown datum %d' % (name, code))
        index[key] = code
    return steps



def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--proj-db', default='/usr/share/proj/proj.db')
    parser.add_argument('--report', help='write the notes and the derived default transformations here')
    args = parser.parse_args()

    sel = json.loads(SELECTION.read_text(encoding='utf-8'))
    db = Reader(args.proj_db)
    version = db.versions()
    ellipsoid_codes = {int(c) for c in re.findall(r'^\{(\d+),', ELLIPSOIDS.read_text(encoding='utf-8'), re.M)}

    notes, guessed = [], []
    transforms, sources = build_transforms(sel, db, ellipsoid_codes, notes)
    steps = build_datums(sel, db, ellipsoid_codes, transforms, sources, notes, guessed)

    origin = 'EPSG %s (proj.db of PROJ %s)' % (version.get('EPSG.VERSION'), version.get('PROJ.VERSION'))
    with TRANSFORM_OUT.open('w', encoding='utf-8') as out:
        out.write('// Generated by tools/epsg_datums.py from %s; do not edit by hand.\n' % origin)
        out.write('// code, name, method, ellipsoid, variant, area, A .. J (metres, radians, scale difference)\n')
        for code, name, method, ellipsoid, variant, area, values in transforms:
            out.write('{%d, %s, %d, %d, %d, %d, %s},\n'
                      % (code, cstr(name), method, ellipsoid, variant, area, ', '.join(values)))
    with DATUM_OUT.open('w', encoding='utf-8') as out:
        out.write('// Generated by tools/epsg_datums.py from %s; do not edit by hand.\n' % origin)
        out.write('// step, code, name, ellipsoid, transformation; an alias names the code it leads to\n')
        for kind, code, name, ellipsoid, transform in steps:
            out.write('{%s, %d, %s, %d, %d},\n' % (kind, code, cstr(name), ellipsoid, transform))

    report = ['%d transformations, %d datum steps' % (len(transforms), len(steps))] + notes
    report.append('derived default transformations (datum -> transformation):')
    report += ['  %d -> %d' % g for g in guessed]
    if args.report:
        Path(args.report).write_text('\n'.join(report) + '\n', encoding='utf-8')
    else:
        print('\n'.join(report[:len(notes) + 1]), file=sys.stderr)


if __name__ == '__main__':
    main()
