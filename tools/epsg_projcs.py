#!/usr/bin/env python3
"""Writes the built-in projected coordinate-system table and the ESRI projected-system name map.

    python3 tools/epsg_projcs.py [--proj-db /usr/share/proj/proj.db] [--report tools/epsg_projcs_review.txt]

Inputs
  - proj.db (Debian's proj-data; EPSG v10.076 when the tables were last written): names, base
    geographic systems, axis units, methods, parameters and areas of use of the EPSG projected
    systems; PROJ's ESRI names of them, only to list where the map differs.
  - tools/epsg_projcs_selection.json: the codes the catalogue holds, in registration order, with
    what the catalogue states itself for a row (name, base system, unit, method, area, values; a
    row whose values are stated completely has 0 in every other field); the lengths of the units
    the rows use; the ESRI name map (codes in order, each with its name, or null for the
    catalogue's own name with the words "zone" and "degree" capitalised); the reviewed notes.
  - gis/cs/GisCsGeographicData.inc, GisCsUnitsData.inc, GisCsProjListData.inc: the geographic
    systems, units and methods a row may name.

Outputs (committed; regenerate rather than edit)
  - gis/cs/GisCsProjectedData.inc: the catalogue's EPSG step, one Add row per system in registration
    order: code, name, base system, unit, method, the 19 values of the parameter record (degrees and
    metres, longitudes from the base system's prime meridian, Zone 0), reversed axes, area.
  - gis/cs/GisCsEsriSystemsData.inc: the catalogue's ESRI step, ascending codes: the systems ESRI
    defines (Add rows) and the ESRI codes of EPSG systems (Alias rows).
  - gis/cs/GisCsProjectedAliasData.inc: the catalogue's ESRI-name step: the map's names that are no
    EPSG row's name (letter case aside), in map order, as aliases with automatic codes.
  - gis/cs/GisCsEsriProjcsData.inc: code and ESRI name, ascending codes.
  - the review report (--report): every place where a row or name differs from the dataset, each
    with the reason the selection gives for its code; a difference without one is marked
    UNREVIEWED and makes the tool fail.

Rows
  - Name: the EPSG name with every run of characters other than letters, digits and "+" written as
    one "_", none at either end ("NAD83(HARN) / Arizona East (ft)" -> "NAD83_HARN_Arizona_East_ft").
  - Base system, unit (of the axes), method and area (the extent of the first usage) are the
    dataset's; deprecated systems are kept like the others.
  - Values are computed in exact decimal arithmetic from the shortest text of the dataset's number:
    sexagesimal DMS (unit 9110) and grads (times 0.9) become degrees, lengths are multiplied by the
    unit's length in metres from the selection (the US survey foot as 1200/3937), then every value
    is written with at most 15 significant digits. Longitudes stay counted from the base system's
    prime meridian, as the dataset counts them.
  - The method decides the field each dataset parameter goes to (METHODS below); a parameter the
    method has no field for stops the tool. Lambert 2SP, Mercator 2SP and the spherical web
    Mercator methods pass ScaleFactor 1, Krovak (9819) its axis orientation -1, 1, 90. 810132 is
    the catalogue's own Hotine variant: the variant-B parameters without the rectified-grid angle.
  - Axis order is reversed on the rows of method 9826 and on no other.
  - What the selection states wins; each difference goes to the report.
  - A row whose base system, unit or method the kernel's tables lack stops the tool: the catalogue
    set-up must never fail on its own data.

ESRI-defined systems
  - Rows as the selection gives them; a row with an EPSG twin takes the twin's values, the standard
    parallels of a Lambert 2SP row south first, then the values the row gives itself. The report lists
    the rows the selection mends (with the reason).

ESRI name map
  - Codes in the selection's order (ascending); a null name is the catalogue name of the code with
    every "_"-separated word "zone" written "Zone" and "degree" written "Degree".
  - The report lists the names that differ from PROJ's ESRI alias of the code.
"""
import argparse
import collections
import json
import re
import sys
from decimal import Decimal, ROUND_HALF_EVEN, localcontext
from fractions import Fraction
from pathlib import Path

from epsg_common import ProjDb, cstr

ROOT = Path(__file__).resolve().parent.parent
CS = ROOT / 'gis' / 'cs'
SELECTION = ROOT / 'tools' / 'epsg_projcs_selection.json'
GEOGRAPHIC = CS / 'GisCsGeographicData.inc'
UNITS = CS / 'GisCsUnitsData.inc'
METHODS_REGISTERED = CS / 'GisCsProjListData.inc'
PROJECTED_OUT = CS / 'GisCsProjectedData.inc'
ESRI_PROJCS_OUT = CS / 'GisCsEsriProjcsData.inc'
ESRI_SYSTEMS_OUT = CS / 'GisCsEsriSystemsData.inc'
ALIASES_OUT = CS / 'GisCsProjectedAliasData.inc'

FIELDS = ('CentralMeridian', 'LatitudeOfOrigin', 'FalseEasting', 'FalseNorthing', 'StandardParallel_1',
          'StandardParallel_2', 'PseudoStandardParallel_1', 'ScaleFactor', 'LongitudeOfCenter',
          'LatitudeOfCenter', 'Azimuth', 'LongitudeOfPoint_1', 'LatitudeOfPoint_1', 'LongitudeOfPoint_2',
          'LatitudeOfPoint_2', 'XScale', 'YScale', 'XYPlaneRotation')
LENGTHS = {'FalseEasting', 'FalseNorthing'}
# Zone, the record's one integer field, stands between PseudoStandardParallel_1 and ScaleFactor.
ZONE_INDEX = 7
SCALES = {'ScaleFactor', 'XScale', 'YScale'}

# Dataset parameter -> record field, by method; what a method family passes itself; parameters
# that carry nothing the kernel's projection takes.
NATURAL = {8801: 'LatitudeOfOrigin', 8802: 'CentralMeridian', 8805: 'ScaleFactor', 8806: 'FalseEasting',
           8807: 'FalseNorthing'}
NATURAL_NO_SCALE = {k: v for k, v in NATURAL.items() if k != 8805}
FALSE_ORIGIN = {8821: 'LatitudeOfOrigin', 8822: 'CentralMeridian', 8823: 'StandardParallel_1',
                8824: 'StandardParallel_2', 8826: 'FalseEasting', 8827: 'FalseNorthing'}
HOTINE_A = {8811: 'LatitudeOfCenter', 8812: 'LongitudeOfCenter', 8813: 'Azimuth', 8814: 'XYPlaneRotation',
            8815: 'ScaleFactor', 8806: 'FalseEasting', 8807: 'FalseNorthing'}
HOTINE_B = {8811: 'LatitudeOfCenter', 8812: 'LongitudeOfCenter', 8813: 'Azimuth', 8814: 'XYPlaneRotation',
            8815: 'ScaleFactor', 8816: 'FalseEasting', 8817: 'FalseNorthing'}
KROVAK = {8811: 'LatitudeOfCenter', 8833: 'LongitudeOfCenter', 1036: 'Azimuth', 8818: 'PseudoStandardParallel_1',
          8819: 'ScaleFactor', 8806: 'FalseEasting', 8807: 'FalseNorthing'}
# Modified Krovak's evaluation point and polynomial coefficients are constants of the method.
KROVAK_MODIFIED_CONSTANTS = {8617, 8618} | set(range(1026, 1036))
POLAR_B = {8832: 'StandardParallel_1', 8833: 'CentralMeridian', 8806: 'FalseEasting', 8807: 'FalseNorthing'}
POLAR_C = {8832: 'StandardParallel_1', 8833: 'CentralMeridian', 8826: 'FalseEasting', 8827: 'FalseNorthing'}
SCALE_ONE = {'ScaleFactor': Decimal(1)}

METHODS = {
    # method: (parameter -> field, fixed values, parameters dropped when zero, parameters dropped always)
    9807: (NATURAL, {}, set(), set()),
    9808: (NATURAL, {}, set(), set()),
    9801: (NATURAL, {}, set(), set()),
    9817: (NATURAL, {}, set(), set()),
    9826: (NATURAL, {}, set(), set()),
    9809: (NATURAL, {}, set(), set()),
    9810: (NATURAL, {}, set(), set()),
    9802: (FALSE_ORIGIN, SCALE_ONE, set(), set()),
    9803: (FALSE_ORIGIN, SCALE_ONE, set(), set()),
    9822: (FALSE_ORIGIN, {}, set(), set()),
    9805: ({8823: 'StandardParallel_1', 8802: 'CentralMeridian', 8806: 'FalseEasting', 8807: 'FalseNorthing'},
           SCALE_ONE, set(), set()),
    # Mercator 1SP has its origin on the equator; a latitude given anyway is the latitude of true scale.
    9804: ({8801: 'StandardParallel_1', 8802: 'CentralMeridian', 8805: 'ScaleFactor', 8806: 'FalseEasting',
            8807: 'FalseNorthing'}, {}, set(), set()),
    9841: ({8805: 'ScaleFactor'}, SCALE_ONE, {8801, 8802, 8806, 8807}, set()),
    1024: ({}, SCALE_ONE, {8801, 8802, 8806, 8807}, set()),
    9806: (NATURAL_NO_SCALE, {}, set(), set()),
    9818: (NATURAL_NO_SCALE, {}, set(), set()),
    9811: (NATURAL_NO_SCALE, {}, set(), set()),
    9820: (NATURAL_NO_SCALE, {}, set(), set()),
    1027: (NATURAL_NO_SCALE, {}, set(), set()),
    9829: (POLAR_B, {}, set(), set()),
    9830: (POLAR_C, {}, set(), set()),
    9828: ({8801: 'StandardParallel_1', 8802: 'CentralMeridian', 8806: 'FalseEasting', 8807: 'FalseNorthing'},
           {}, set(), set()),
    9823: ({}, {}, {8801, 8802, 8806, 8807, 8823}, set()),
    1028: ({}, {}, {8801, 8802, 8806, 8807, 8823}, set()),
    1029: ({}, {}, {8801, 8802, 8806, 8807, 8823}, set()),
    9812: (HOTINE_A, {}, set(), set()),
    9815: (HOTINE_B, {}, set(), set()),
    810132: ({k: v for k, v in HOTINE_B.items() if k != 8814}, {}, set(), {8814}),
    # The south-west grid (southing, westing), as ESRI writes these systems and PROJ projects them.
    9819: (KROVAK, {'XScale': Decimal(1), 'YScale': Decimal(1)}, set(), set()),
    1041: (KROVAK, {}, set(), set()),
    1042: (KROVAK, {}, set(), KROVAK_MODIFIED_CONSTANTS),
    1043: (KROVAK, {}, set(), KROVAK_MODIFIED_CONSTANTS),
}
REVERSED_METHOD = 9826

DEGREE_UNITS = {9102, 9122}
DMS = 9110
GRAD = 9105
ARC_SECOND = 9104
UNITY = 9201
COEFFICIENT = 9203
METRE = 9001
PPM = 9202


def sig15(value):
    """value (Decimal or Fraction) with at most 15 significant digits, as a Decimal."""
    if isinstance(value, Fraction):
        with localcontext() as ctx:
            ctx.prec = 60
            value = Decimal(value.numerator) / Decimal(value.denominator)
    if value == 0:
        return Decimal(0)
    with localcontext() as ctx:
        ctx.prec = 15
        ctx.rounding = ROUND_HALF_EVEN
        return (+value).normalize()


def text(value):
    """A Decimal as plain decimal text without exponent or trailing zeros."""
    if value == 0:
        return '0'
    s = format(value.normalize(), 'f')
    return s


def exact(number):
    """The dataset's number as the decimal of its shortest text."""
    return Decimal(repr(float(number)))


def dms_degrees(value):
    """Packed sexagesimal DDD.MMSSsss -> degrees, exactly."""
    sign = -1 if value < 0 else 1
    digits = abs(value)
    degrees = int(digits)
    rest = (digits - degrees) * 100
    minutes = int(rest)
    seconds = (rest - minutes) * 100
    return sign * (Fraction(degrees) + Fraction(minutes) / 60 + Fraction(seconds) / 3600)


def catalogue_name(epsg_name):
    return re.sub(r'[^A-Za-z0-9+]+', '_', epsg_name).strip('_')


def capitalised(name):
    words = name.split('_')
    return '_'.join({'zone': 'Zone', 'degree': 'Degree'}.get(w, w) for w in words)


class Reader(ProjDb):
    def projected(self, code):
        rows = self.query(
            """select p.name, cast(p.geodetic_crs_code as int), cast(p.coordinate_system_code as int), p.deprecated,
                      cast(t.method_code as int),
                      t.param1_code, t.param1_value, t.param1_uom_code, t.param2_code, t.param2_value, t.param2_uom_code,
                      t.param3_code, t.param3_value, t.param3_uom_code, t.param4_code, t.param4_value, t.param4_uom_code,
                      t.param5_code, t.param5_value, t.param5_uom_code, t.param6_code, t.param6_value, t.param6_uom_code,
                      t.param7_code, t.param7_value, t.param7_uom_code
               from projected_crs p join conversion_table t
                 on t.auth_name = p.conversion_auth_name and t.code = p.conversion_code
               where p.auth_name = 'EPSG' and p.code = ?""", str(code))
        if not rows:
            raise SystemExit('no EPSG projected system %d' % code)
        name, geogcs, cs, deprecated, method, *flat = rows[0]
        params = [(int(flat[i]), flat[i + 1], int(flat[i + 2]) if flat[i + 2] is not None else None)
                  for i in range(0, 21, 3) if flat[i] is not None]
        units = {int(r[0]) for r in self.query(
            "select uom_code from axis where coordinate_system_auth_name = 'EPSG' and coordinate_system_code = ?",
            str(cs))}
        if len(units) != 1:
            raise SystemExit('EPSG %d has axes of units %s' % (code, sorted(units)))
        areas = [int(r[0]) for r in self.query(
            """select extent_code from usage where object_table_name = 'projected_crs' and object_auth_name = 'EPSG'
               and object_code = ? and extent_auth_name = 'EPSG' order by code""", str(code))]
        return {'name': name, 'geogcs': geogcs, 'unit': units.pop(), 'method': method, 'params': params,
                'area': areas[0] if areas else 0, 'deprecated': bool(deprecated)}

    def esri_names(self):
        result = collections.defaultdict(list)
        for code, name in self.query(
                "select cast(code as int), alt_name from alias_name where table_name = 'projected_crs' "
                "and auth_name = 'EPSG' and source = 'ESRI'"):
            result[code].append(name)
        return result


def read_codes(path, pattern):
    return {int(c) for c in re.findall(pattern, path.read_text(encoding='utf-8'), re.M)}


class Review:
    """The report's differences, each under its key ("row:<code>", "esri:<code>") with the reason the
    selection gives for it; a key without a reason is unreviewed."""

    def __init__(self, reviewed):
        self.reasons = {}
        for entry in reviewed:
            for key in entry['keys']:
                if key in self.reasons:
                    raise SystemExit('reviewed twice: %s' % key)
                self.reasons[key] = entry['reason']
        self.lines = collections.defaultdict(list)

    def note(self, key, line):
        self.lines[key].append(line)

    def render(self):
        """Lines grouped by reason, the unreviewed ones first; the count of unreviewed keys; the reviewed
        keys that show no difference."""
        by_reason = collections.defaultdict(list)
        for key in self.lines:
            by_reason[self.reasons.get(key)].append(key)
        def order(key):
            kind, code = key.split(':')
            return kind, int(code)
        out = []
        for reason in sorted(by_reason, key=lambda r: (r is not None, r or '')):
            out.append('UNREVIEWED' if reason is None else reason)
            for key in sorted(by_reason[reason], key=order):
                out += ['    %s %s' % (key, line) for line in self.lines[key]]
            out.append('')
        unused = sorted(set(self.reasons) - set(self.lines), key=order)
        return out, len(by_reason.get(None, [])), unused


def code_ranges(codes):
    """1, 2, 3, 5 -> '1-3, 5'."""
    out, codes = [], sorted(codes)
    i = 0
    while i < len(codes):
        j = i
        while j + 1 < len(codes) and codes[j + 1] == codes[j] + 1:
            j += 1
        out.append(str(codes[i]) if i == j else '%d-%d' % (codes[i], codes[j]))
        i = j + 1
    return ', '.join(out)


class RowBuilder:
    def __init__(self, sel, db, review):
        self.lengths = {int(k): Fraction(v) for k, v in sel['unit_lengths'].items()}
        self.db = db
        self.review = review

    def length_factor(self, uom):
        if uom not in self.lengths:
            raise SystemExit('no length for unit %d' % uom)
        return self.lengths[uom]

    def value(self, code, field, number, uom):
        v = exact(number)
        if field in LENGTHS:
            return sig15(Fraction(v) * self.length_factor(uom))
        if field in SCALES:
            if uom == PPM:
                return sig15(1 + v / Decimal(1000000))
            if uom == METRE:
                # the dataset records a few scale factors with the metre as unit; the number is the factor
                self.review.note('row:%d' % code, '%s recorded in unit %d in the dataset' % (field, uom))
            elif uom not in (UNITY, COEFFICIENT):
                raise SystemExit('EPSG %d: scale in unit %d' % (code, uom))
            return sig15(v)
        if uom in DEGREE_UNITS:
            return sig15(v)
        if uom == DMS:
            return sig15(dms_degrees(Fraction(v)))
        if uom == GRAD:
            return sig15(v * Decimal('0.9'))
        if uom == ARC_SECOND:
            return sig15(Fraction(v) / 3600)
        raise SystemExit('EPSG %d: angle in unit %d' % (code, uom))

    def dataset_values(self, code, method, params):
        if method not in METHODS:
            raise SystemExit('EPSG %d: no field placement for method %d' % (code, method))
        placement, fixed, zero_only, dropped = METHODS[method]
        values = {f: Decimal(0) for f in FIELDS}
        for param, number, uom in params:
            if param in dropped:
                continue
            if param in zero_only:
                if number != 0:
                    raise SystemExit('EPSG %d: method %d has no field for %d = %r' % (code, method, param, number))
                continue
            if param not in placement:
                raise SystemExit('EPSG %d: method %d has no field for parameter %d' % (code, method, param))
            values[placement[param]] = self.value(code, placement[param], number, uom)
        values.update(fixed)
        return values

    def build(self, given):
        code = given['code']
        ds = self.db.projected(code)
        key = 'row:%d' % code
        row = {'code': code, 'name': catalogue_name(ds['name']), 'geogcs': ds['geogcs'], 'unit': ds['unit'],
               'method': ds['method'], 'area': ds['area'], 'deprecated': ds['deprecated']}
        for field in ('name', 'geogcs', 'unit', 'method', 'area'):
            if field in given and given[field] != row[field]:
                self.review.note(key, '%s %s (dataset: %s)' % (field, given[field], row[field]))
                row[field] = given[field]
        method = row['method']
        dataset_method = ds['method']
        if method != dataset_method and method not in (810132,):
            # a method the catalogue states for another definition of the same parameters
            pass
        values = self.dataset_values(code, method, ds['params'])
        stated = {f: Decimal(v) for f, v in given.get('params', {}).items()}
        for f, v in stated.items():
            if f not in FIELDS:
                raise SystemExit('EPSG %d: no field %s' % (code, f))
            if sig15(v) != v:
                raise SystemExit('EPSG %d: %s %s has more than 15 digits' % (code, f, v))
            if values[f] != v:
                self.review.note(key, '%s %s (dataset: %s)' % (f, text(v), text(values[f])))
            values[f] = v
        if given.get('complete'):
            for f in FIELDS:
                if f not in stated and values[f] != 0:
                    self.review.note(key, '%s 0 (dataset: %s)' % (f, text(values[f])))
                    values[f] = Decimal(0)
        if 'mend' in given:
            self.review.note(key, given['mend'])
        row['values'] = values
        row['reversed'] = method == REVERSED_METHOD
        if 'reversed' in given and bool(given['reversed']) != row['reversed']:
            raise SystemExit('EPSG %d: reversed axes given %s, method %d' % (code, given['reversed'], method))
        return row


def row_line(step, code, name, geogcs=0, unit=0, method=0, values=None, reversed_axes=False, area=0, master=0):
    """One TGIS_CSProjectedRow initialiser."""
    texts = [text(values[f]) if values else '0' for f in FIELDS]
    texts.insert(ZONE_INDEX, '0')
    return '{%s, %d, %s, %d, %d, %d, {%s}, %s, %d, %d},\n' % (
        step, code, cstr(name), geogcs, unit, method, ', '.join(texts), 'true' if reversed_axes else 'false', area,
        master)


LATITUDE_ORDERED_METHODS = (9802,)


def build_esri_systems(sel, by_code, review):
    """The ESRI step: definitions (their own values, or an EPSG twin's with the standard parallels south
    first and the stated overrides) and aliases with explicit codes, ascending codes."""
    out, last = [], 0
    mends = {int(k): v for k, v in sel['esri_mends'].items()}
    for given in sel['esri_rows']:
        code = given['code']
        if code <= last:
            raise SystemExit('ESRI rows: %d out of order' % code)
        last = code
        if code in by_code:
            raise SystemExit('ESRI rows: %d is an EPSG code' % code)
        if 'alias_of' in given:
            if given['alias_of'] not in by_code:
                raise SystemExit('ESRI alias %d: master %d is no EPSG row' % (code, given['alias_of']))
            out.append({'code': code, 'name': given['name'], 'master': given['alias_of']})
            continue
        if 'twin' in given:
            twin = by_code[given['twin']]
            if (twin['method'], twin['geogcs']) != (given['method'], given['geogcs']):
                raise SystemExit('ESRI %d: twin %d has method %d on %d' % (code, twin['code'], twin['method'],
                                                                          twin['geogcs']))
            values = dict(twin['values'])
            if given['method'] in LATITUDE_ORDERED_METHODS and values['StandardParallel_1'] > values['StandardParallel_2']:
                values['StandardParallel_1'], values['StandardParallel_2'] = (values['StandardParallel_2'],
                                                                            values['StandardParallel_1'])
        else:
            values = {f: Decimal(0) for f in FIELDS}
        for f, v in given.get('params', {}).items():
            values[f] = Decimal(v)
        for f, v in given.get('stated', {}).items():
            if values[f] != Decimal(v):
                raise SystemExit('ESRI %d: %s %s, twin gives %s' % (code, f, v, text(values[f])))
        if code in mends:
            review.note('esri-row:%d' % code, mends[code])
        out.append({'code': code, 'name': given['name'], 'geogcs': given['geogcs'], 'unit': given['unit'],
                    'method': given['method'], 'values': values})
    return out


def esri_aliases(esri_map, names):
    """The map rows whose name is, letter case aside, no EPSG row's name: aliases with automatic codes."""
    catalogue = {n.upper() for n in names.values()}
    return [(code, name) for code, name in esri_map if name.upper() not in catalogue]


def check_references(rows, geographic, units, methods):
    for row in rows:
        for what, code, known in (('base system', row['geogcs'], geographic), ('unit', row['unit'], units),
                                  ('method', row['method'], methods)):
            if code not in known:
                raise SystemExit('EPSG %d: %s %d is not in the kernel\'s tables' % (row['code'], what, code))


def build_esri_map(sel, names, esri, review):
    rows, last = [], 0
    for code, given in sel['esri_projcs_map']:
        if code <= last:
            raise SystemExit('ESRI map: code %d out of order' % code)
        last = code
        if code not in names:
            raise SystemExit('ESRI map: %d is no catalogue code' % code)
        name = given if given is not None else capitalised(names[code])
        if not re.fullmatch(r'[A-Za-z0-9-]+(_[A-Za-z0-9-]+)*', name):
            raise SystemExit('ESRI map: %d %r is not in catalogue form' % (code, name))
        if esri.get(code) and name not in esri[code]:
            review.note('esri:%d' % code, '%s (PROJ: %s)' % (name, ', '.join(esri[code])))
        rows.append((code, name))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--proj-db', default='/usr/share/proj/proj.db')
    parser.add_argument('--report', help='write the review report here')
    args = parser.parse_args()

    sel = json.loads(SELECTION.read_text(encoding='utf-8'))
    db = Reader(args.proj_db)
    version = db.versions()
    review = Review(sel['reviewed'])
    builder = RowBuilder(sel, db, review)

    rows = [builder.build(given) for given in sel['epsg_rows']]
    codes = [r['code'] for r in rows]
    if codes != sorted(codes) or len(set(codes)) != len(codes):
        raise SystemExit('EPSG rows out of order or repeated')
    references = (read_codes(GEOGRAPHIC, r'^\{Geocs(?:Add|Fix), (\d+),'), read_codes(UNITS, r'^\{(\d+),'),
                  read_codes(METHODS_REGISTERED, r'^\{u"\w+", (\d+),'))
    check_references(rows, *references)
    inherited = {int(k): v for k, v in sel['inherited_errors'].items()}
    by_code = {r['code']: r for r in rows}
    for code in inherited:
        if code not in by_code:
            raise SystemExit('inherited error of %d: no such row' % code)

    names = {r['code']: r['name'] for r in rows}
    esri_map = build_esri_map(sel, names, db.esri_names(), review)
    esri_systems = build_esri_systems(sel, by_code, review)
    check_references([r for r in esri_systems if 'master' not in r], *references)
    aliases = esri_aliases(esri_map, names)

    origin = 'EPSG %s (proj.db of PROJ %s)' % (version.get('EPSG.VERSION'), version.get('PROJ.VERSION'))
    header = '// Generated by tools/epsg_projcs.py from %s; do not edit by hand.\n' % origin
    with PROJECTED_OUT.open('w', encoding='utf-8') as out:
        out.write(header)
        out.write('// The EPSG step of the projected catalogue, in registration order (TGIS_CSProjectedRow): step, code,\n'
                  '// name, base system, unit, method, {the 19 values of TGIS_CSProjParameters: degrees, longitudes from\n'
                  '// the base system\'s prime meridian, false origin in metres, Zone 0}, reversed axes, area, master.\n')
        for r in rows:
            values = [text(r['values'][f]) for f in FIELDS]
            values.insert(ZONE_INDEX, '0')
            out.write('{gisCSProjectedRowAdd, %d, %s, %d, %d, %d, {%s}, %s, %d, 0},\n' % (
                r['code'], cstr(r['name']), r['geogcs'], r['unit'], r['method'], ', '.join(values),
                'true' if r['reversed'] else 'false', r['area']))
    with ESRI_SYSTEMS_OUT.open('w', encoding='utf-8') as out:
        out.write(header)
        out.write('// The ESRI step of the projected catalogue, ascending codes (TGIS_CSProjectedRow): systems that ESRI\n'
                  '// defines (values as in the EPSG step, no area) and ESRI codes of EPSG systems (aliases).\n')
        for r in esri_systems:
            if 'master' in r:
                out.write(row_line('gisCSProjectedRowAlias', r['code'], r['name'], master=r['master']))
            else:
                out.write(row_line('gisCSProjectedRowAdd', r['code'], r['name'], r['geogcs'], r['unit'], r['method'],
                                   r['values']))
    with ALIASES_OUT.open('w', encoding='utf-8') as out:
        out.write(header)
        out.write('// The ESRI-name step of the projected catalogue (TGIS_CSProjectedRow): the ESRI names that are no EPSG\n'
                  '// row\'s name, in the order of the name map, each an alias with an automatic code of its system.\n')
        for code, name in aliases:
            out.write(row_line('gisCSProjectedRowAlias', -1, name, master=code))
    with ESRI_PROJCS_OUT.open('w', encoding='utf-8') as out:
        out.write(header)
        out.write('// code, ESRI name\n')
        for code, name in esri_map:
            out.write('{%d, %s},\n' % (code, cstr(name)))

    lines, unreviewed, unused = review.render()
    deprecated = [r['code'] for r in rows if r['deprecated']]
    lines += ['Errors of the dataset kept as the dataset has them (stored projects name these codes, and PROJ '
              'carries the same definitions):']
    lines += ['    row:%d %s%s' % (code, text, '' if by_code[code]['deprecated'] else ' (not deprecated in the dataset)')
              for code, text in sorted(inherited.items())]
    lines += ['', 'Deprecated in the dataset, kept like the others (%d): %s' % (len(deprecated), code_ranges(deprecated))]
    methods = collections.Counter(r['method'] for r in rows)
    units = collections.Counter(r['unit'] for r in rows)
    report = ['%d EPSG rows (%d reversed), %d ESRI-defined systems and %d ESRI codes of EPSG systems, %d ESRI names '
              '(%d of them aliases); %s' % (len(rows), sum(r['reversed'] for r in rows),
                                             sum('master' not in r for r in esri_systems),
                                             sum('master' in r for r in esri_systems), len(esri_map), len(aliases),
                                             origin),
        'methods: ' + ', '.join('%d %d' % (m, n) for m, n in sorted(methods.items())),
        'units: ' + ', '.join('%d %d' % (u, n) for u, n in sorted(units.items())), ''] + lines
    if unused:
        raise SystemExit('reviewed keys without a difference: ' + ', '.join(unused))
    text_out = '\n'.join(report) + '\n'
    if args.report:
        Path(args.report).write_text(text_out, encoding='utf-8')
    else:
        sys.stdout.write(text_out)
    if unreviewed:
        raise SystemExit('%d unreviewed differences' % unreviewed)


if __name__ == '__main__':
    main()
