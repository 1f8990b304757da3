#!/usr/bin/env python3
"""Records how PROJ converts points of every system and coded alias row of the projected catalogue.

    python3 tools/catalogue_golden.py [--proj-db /usr/share/proj/proj.db]

Writes tests/fixtures/cs/catalogue_golden.tsv, catalogue_golden_exceptions.txt and catalogue_esri_aliases.tsv;
run from anywhere, after tools/epsg_projcs.py, and again by hand whenever PROJ or the catalogue changes. It
calls PROJ's library (libproj25, from libproj-dev) through ctypes: a projinfo and a cct process per system
take too long for 4,300 systems.

Systems: the EPSG step (gis/cs/GisCsProjectedData.inc) and the ESRI-defined systems
(gis/cs/GisCsEsriSystemsData.inc). An EPSG system is PROJ's EPSG code; an ESRI system is the ESRI
system of the same name in proj.db (ESRI codes have moved since: PROJ's 103300 is another system; three
systems have been renamed, ESRI_RENAMED). Alias rows with a code (the ESRI step's and the web Mercator
codes) are PROJ's definition of that code (ESRI, else EPSG), whatever master the catalogue gives them.

The PROJ string is what `projinfo -q -o PROJ --single-line` prints, cleaned: no +type=crs, +towgs84 or
+nadgrids (the test projects from the system's own geographic coordinates, with no datum shift) and
+datum written as its +ellps; the exact transverse Mercator and PROJ's own prime meridians stay. The
methods PROJ 9.1 writes no string for take the equivalent string in exception_string, made from the
row's own values; tests/fixtures/cs/catalogue_golden_exceptions.txt says why for each. Modified Krovak
and the codes PROJ does not know are recorded without a string or points.

Points, in Greenwich degrees (as cct takes them, whatever +pm says), drawn with the code as seed (Points)
in the area of use of the code: its first usage with a bounding box; a deprecated code takes its
replacement's, 103300 that of 31300, an alias PROJ gives none that of its master, and four deprecated
codes without either the box of their area's name (AREAS_BY_NAME). A projection centred on a pole has
more points up to the pole itself. For each, PROJ's projection and PROJ's inverse of that projection
(proj_trans on the string, as cct converts).

The ESRI alias file pairs every EPSG code of the catalogue with each ESRI name proj.db gives it:
  select code, alt_name from alias_name where table_name = 'projected_crs' and auth_name = 'EPSG'
  and source = 'ESRI'
"""
import argparse
import concurrent.futures
import ctypes
import math
import threading
import functools
import re
import sqlite3
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CS = ROOT / 'gis' / 'cs'
FIXTURES = ROOT / 'tests' / 'fixtures' / 'cs'
GOLDEN = FIXTURES / 'catalogue_golden.tsv'
ALIASES = FIXTURES / 'catalogue_esri_aliases.tsv'

ROW = re.compile(r'^\{gisCSProjectedRow(Add|Alias), (-?\d+), u"([^"]*)", (\d+), (\d+), (\d+), \{([^}]*)\}, (\w+), (\d+), (\d+)\},$')
FIELDS = ('CentralMeridian', 'LatitudeOfOrigin', 'FalseEasting', 'FalseNorthing', 'StandardParallel_1',
          'StandardParallel_2', 'PseudoStandardParallel_1', 'Zone', 'ScaleFactor', 'LongitudeOfCenter',
          'LatitudeOfCenter', 'Azimuth', 'LongitudeOfPoint_1', 'LatitudeOfPoint_1', 'LongitudeOfPoint_2',
          'LatitudeOfPoint_2', 'XScale', 'YScale', 'XYPlaneRotation')
DATUM_ELLIPSOIDS = {'WGS84': 'WGS84', 'GGRS87': 'GRS80', 'NAD83': 'GRS80', 'NAD27': 'clrk66', 'potsdam': 'bessel',
                    'carthage': 'clrk80ign', 'hermannskogel': 'bessel', 'ire65': 'mod_airy', 'nzgd49': 'intl',
                    'OSGB36': 'airy'}
# ESRI systems that proj.db knows under another name (their code is the same).
ESRI_RENAMED = {'Alaska_Albers_Equal_Area_Conic': 'NAD_1983_Alaska_Albers', 'S_JTSK_Krovak': 'S-JTSK_Krovak',
                'Observ_Meteorologico_1939_UTM_Zone_25N': 'Observatorio_Meteorologico_1939_UTM_Zone_25N'}
UNIT_NAMES = {9001: 'm', 9002: 'ft', 9003: 'us-ft'}
# Deprecated systems whose area has no bounding box and no replacement: the box its name describes
# (south, west, north, east degrees).
AREAS_BY_NAME = {21817: (1.5, -82.0, 9.0, -78.0),   # Colombia - offshore west of 78°W
                 23853: (0.0, 132.0, 1.0, 138.0),   # Indonesia - 132°E to 138°E, N hemisphere
                 23886: (-1.5, 94.0, 0.0, 96.0),    # Indonesia - west of 96°E, S hemisphere
                 31461: (47.0, 3.0, 55.0, 4.5)}     # Germany - west of 4.5°E
# Systems that PROJ does not know: the area of their twin.
AREA_TWINS = {103300: ('EPSG', 31300)}


def rows(path):
    out = []
    for line in path.read_text(encoding='utf-8').splitlines():
        m = ROW.match(line)
        if m and m.group(1) == 'Add':
            values = dict(zip(FIELDS, (float(v) for v in m.group(7).split(', '))))
            out.append({'code': int(m.group(2)), 'name': m.group(3), 'geogcs': int(m.group(4)),
                        'unit': int(m.group(5)), 'method': int(m.group(6)), 'v': values})
    return out


class Proj:
    """PROJ's library through ctypes, one context (not shared between threads): a process per system (projinfo,
    cct) takes too long for 4,300 systems. The same calls as `projinfo -o PROJ` and `cct` make."""

    class Coord(ctypes.Structure):
        _fields_ = [('v', ctypes.c_double * 4)]

    def __init__(self):
        lib = ctypes.CDLL('libproj.so.25')
        lib.proj_context_create.restype = ctypes.c_void_p
        lib.proj_create.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        lib.proj_create.restype = ctypes.c_void_p
        lib.proj_as_proj_string.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p]
        lib.proj_as_proj_string.restype = ctypes.c_char_p
        lib.proj_trans.argtypes = [ctypes.c_void_p, ctypes.c_int, Proj.Coord]
        lib.proj_trans.restype = Proj.Coord
        lib.proj_destroy.argtypes = [ctypes.c_void_p]
        lib.proj_log_level.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.lib = lib
        self.ctx = lib.proj_context_create()
        lib.proj_log_level(self.ctx, 0)

    def string(self, reference):
        """The PROJ.4 string of a CRS, as `projinfo -q -o PROJ --single-line` prints it, or None."""
        obj = self.lib.proj_create(self.ctx, reference.encode())
        if not obj:
            return None
        options = (ctypes.c_char_p * 2)(b'MULTILINE=NO', None)
        text = self.lib.proj_as_proj_string(self.ctx, obj, 1, options)  # PJ_PROJ_4
        self.lib.proj_destroy(obj)
        text = text.decode() if text else ''
        return text if text.startswith('+proj') else None

    def convert(self, definition, values, inverse=False):
        """Each (a, b) converted as cct converts it (degrees in and out), or None where PROJ cannot."""
        obj = self.lib.proj_create(self.ctx, definition.encode())
        if not obj:
            raise SystemExit('PROJ cannot read ' + definition)
        out = []
        for a, b in values:
            coord = Proj.Coord()
            coord.v[0], coord.v[1] = (a, b) if inverse else (a * math.pi / 180.0, b * math.pi / 180.0)
            r = self.lib.proj_trans(obj, -1 if inverse else 1, coord)
            x, y = r.v[0], r.v[1]
            if inverse:
                x, y = x * 180.0 / math.pi, y * 180.0 / math.pi
            out.append((x, y) if math.isfinite(x) and math.isfinite(y) and abs(x) < 1e30 and abs(y) < 1e30
                       else None)
        self.lib.proj_destroy(obj)
        return out


_proj = threading.local()


def proj():
    if not hasattr(_proj, 'lib'):
        _proj.lib = Proj()
    return _proj.lib


def projinfo(reference):
    return proj().string(reference)


def clean(definition):
    out = []
    for token in definition.split():
        key = token.split('=')[0]
        if key in ('+type', '+towgs84', '+nadgrids', '+wktext', '+no_defs'):
            continue
        if key == '+datum':
            token = '+ellps=' + DATUM_ELLIPSOIDS[token.split('=')[1]]
        out.append(token)
    return ' '.join(out)


@functools.lru_cache(maxsize=None)
def earth(geogcs):
    """The ellipsoid and prime meridian tokens of a geographic system's PROJ string."""
    text = projinfo('EPSG:%d' % geogcs)
    return ' '.join(t for t in clean(text).split() if t.split('=')[0] in ('+ellps', '+a', '+b', '+rf', '+R', '+pm'))


def unit_token(unit):
    return '+units=%s' % UNIT_NAMES[unit] if unit in UNIT_NAMES else '+to_meter=%r' % UNIT_LENGTHS[unit]


UNIT_LENGTHS = {9005: 0.304797265, 9039: 0.2011661949, 9094: 0.3047997101815088, 9098: 0.201168, 9301: 20.116756}


def g(value):
    return repr(value)


def exception_string(row):
    """The PROJ string of a system PROJ 9.1 writes none for, from the row's values: (string, reason)."""
    v, m = row['v'], row['method']
    units = lambda x: x  # PROJ takes the false origin in metres whatever +units says
    base = '%s %s' % (earth(row['geogcs']), unit_token(row['unit']))
    if m == 9826:
        # West-oriented: the false easting is given negated because PROJ turns the axis after adding it.
        return ('+proj=lcc +lat_1=%s +lat_0=%s +lon_0=%s +k_0=%s +x_0=%s +y_0=%s +axis=wnu %s' % (
            g(v['LatitudeOfOrigin']), g(v['LatitudeOfOrigin']), g(v['CentralMeridian']), g(v['ScaleFactor']),
            g(-units(v['FalseEasting'])), g(units(v['FalseNorthing'])), base),
            'method 9826 (Lambert conic conformal, west orientated): PROJ writes no string; lcc with +axis=wnu')
    if m == 9817:
        return ('+proj=lcc +lat_1=%s +lat_0=%s +lon_0=%s +k_0=%s +x_0=%s +y_0=%s %s' % (
            g(v['LatitudeOfOrigin']), g(v['LatitudeOfOrigin']), g(v['CentralMeridian']), g(v['ScaleFactor']),
            g(units(v['FalseEasting'])), g(units(v['FalseNorthing'])), base),
            'method 9817 (Lambert conic near-conformal): registered as Lambert 1SP (9801); PROJ writes no string')
    if m == 9828:
        return ('+proj=bonne +lat_1=%s +lon_0=%s +x_0=%s +y_0=%s +axis=wsu %s' % (
            g(v['StandardParallel_1']), g(v['CentralMeridian']), g(-units(v['FalseEasting'])),
            g(-units(v['FalseNorthing'])), base),
            'method 9828 (Bonne, south orientated): PROJ writes no string; bonne with +axis=wsu')
    if m == 9830:
        # PROJ 9.1 takes +variant_c without effect: variant B, its false northing moved by the pole's distance
        # to the standard parallel (variant C counts the northing from the parallel's crossing of the meridian).
        pole = -90.0 if v['StandardParallel_1'] < 0 else 90.0
        variant_b = '+proj=stere +lat_0=%s +lat_ts=%s +lon_0=%s +x_0=%s +y_0=%%s %s' % (
            g(pole), g(v['StandardParallel_1']), g(v['CentralMeridian']), g(units(v['FalseEasting'])), base)
        parallel_y = proj().convert(variant_b % '0', [(v['CentralMeridian'], v['StandardParallel_1'])])[0][1]
        return (variant_b % g(units(v['FalseNorthing']) - parallel_y),
                'method 9830 (polar stereographic variant C): PROJ writes no string and takes +variant_c '
                'without effect; variant B with the false northing less the northing of the standard parallel')
    if m in (1042, 1043):
        return None, 'method %d (modified Krovak): PROJ writes no string; checked by its round trip only' % m
    return None, None


def area(db, auth, code, depth=0):
    """(south, west, north, east) in micro-degrees: the first usage of the code whose extent has a bounding box,
    else that of its replacement (a deprecated code), else None."""
    found = db.execute("""select e.south_lat, e.west_lon, e.north_lat, e.east_lon from usage u
                          join extent e on e.auth_name = u.extent_auth_name and e.code = u.extent_code
                          where u.object_table_name = 'projected_crs' and u.object_auth_name = ? and u.object_code = ?
                          and e.south_lat is not null order by u.code limit 1""", (auth, str(code))).fetchone()
    if found:
        return tuple(round(v * 1e6) for v in found)
    if depth < 3:
        for table in ('deprecation', 'supersession'):
            if table == 'deprecation':
                query = """select replacement_auth_name, replacement_code from deprecation
                           where table_name = 'projected_crs' and deprecated_auth_name = ? and deprecated_code = ?"""
            else:
                query = """select replacement_auth_name, replacement_code from supersession
                           where superseded_table_name = 'projected_crs' and superseded_auth_name = ?
                           and superseded_code = ?"""
            for replacement in db.execute(query, (auth, str(code))).fetchall():
                extent = area(db, replacement[0], replacement[1], depth + 1)
                if extent:
                    return extent
    return None


MASK = (1 << 64) - 1


class Points:
    """The points of a system, drawn from its code: RANDOM_POINTS in its area and, for a system centred on a pole,
    POLAR_POINTS within 10^(k mod 7) micro-degrees of the pole (the pole itself twice). The test draws the same
    points the same way (splitmix64 on integers, micro-degrees divided by 1e6)."""

    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)


RANDOM_POINTS = 50
POLAR_POINTS = 14


def draw(code, extent, pole):
    south, west, north, east = extent
    width = east - west if east >= west else east + 360000000 - west
    gen = Points(code)
    out = []
    for _ in range(RANDOM_POINTS):
        lon = west + gen.next() % (width + 1)
        lat = south + gen.next() % (north - south + 1)
        out.append((lon - 360000000 if lon > 180000000 else lon, lat))
    for k in range(POLAR_POINTS if pole else 0):
        lon = gen.next() % 360000001 - 180000000
        distance = gen.next() % (10 ** (k % 7))
        out.append((lon, pole * (90000000 - distance)))
    return [(lon / 1e6, lat / 1e6) for lon, lat in out]


def pole_of(definition):
    """1 or -1 for a projection centred on a pole (azimuthal about it), else 0."""
    if not definition:
        return 0
    tokens = dict(t.split('=', 1) if '=' in t else (t, '') for t in definition.split())
    if tokens.get('+proj') == 'ups':
        return -1 if '+south' in tokens else 1
    if tokens.get('+proj') in ('stere', 'aeqd', 'laea', 'ortho', 'gnom', 'airy') and \
            abs(abs(float(tokens.get('+lat_0', '0'))) - 90) < 1e-9:
        return 1 if float(tokens['+lat_0']) > 0 else -1
    return 0


def point_lines(definition, pts):
    """x y of each point as PROJ projects it (0.1 mm), and PROJ's inverse of that x y where it is not the point
    itself within 2e-9 degrees; '-' where PROJ cannot project the point (or invert it)."""
    forward = [('%.4f' % f[0], '%.4f' % f[1]) if f else None for f in proj().convert(definition, pts)]
    inverse = proj().convert(definition, [(float(f[0]), float(f[1])) if f else (0.0, 0.0) for f in forward], True)
    lines = []
    for (lon, lat), f, i in zip(pts, forward, inverse):
        if f is None:
            lines.append('-')
            continue
        cells = [f[0], f[1]]
        if i is None:
            cells.append('-')
        else:
            dlon = (i[0] - lon + 180) % 360 - 180
            if abs(dlon) > 2e-9 or abs(i[1] - lat) > 2e-9:
                cells += ['%.10f' % i[0], '%.10f' % i[1]]
        lines.append('\t'.join(cells))
    return lines


def coded_aliases(path):
    out = []
    for line in path.read_text(encoding='utf-8').splitlines():
        m = ROW.match(line)
        if m and m.group(1) == 'Alias' and int(m.group(2)) > 0:
            out.append({'code': int(m.group(2)), 'name': m.group(3), 'master': int(m.group(10))})
    return out


# The codes of the web Mercator step (gis/cs/GisCsProjectedSteps.cpp), aliases of 3785.
WEB_MERCATOR_ALIASES = (900013, 900913, 102100, 102113)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--proj-db', default='/usr/share/proj/proj.db')
    args = parser.parse_args()
    db = sqlite3.connect(args.proj_db)
    version = dict(db.execute("select key, value from metadata where key in ('EPSG.VERSION', 'PROJ.VERSION')"))
    epsg = rows(CS / 'GisCsProjectedData.inc')
    esri = rows(CS / 'GisCsEsriSystemsData.inc')
    aliases = coded_aliases(CS / 'GisCsEsriSystemsData.inc') + [
        {'code': c, 'name': '', 'master': 3785} for c in WEB_MERCATOR_ALIASES]
    by_code = {r['code']: r for r in epsg}

    def proj_code(auth, code):
        return sqlite3.connect(args.proj_db).execute(
            'select code from projected_crs where auth_name = ? and code = ?', (auth, str(code))).fetchone()

    def record(entry):
        """The fixture block of a system or alias row, and the reason when it is recorded otherwise."""
        conn = sqlite3.connect(args.proj_db)
        code = entry['code']
        kind = 'alias' if 'master' in entry else 'system'
        definition, reason = None, None
        if kind == 'alias':
            authority = next((a for a in ('ESRI', 'EPSG') if proj_code(a, code)), None)
            reference = (authority, code) if authority else None
            if reference:
                definition = clean(projinfo('%s:%d' % reference))
            else:
                reason = 'alias %d: PROJ does not know the code' % code
        elif code in by_code:
            reference = ('EPSG', code)
        else:
            found = conn.execute("select code from projected_crs where auth_name = 'ESRI' and name = ?",
                                 (ESRI_RENAMED.get(entry['name'], entry['name']),)).fetchone()
            reference = ('ESRI', int(found[0])) if found else None
        if kind == 'system':
            if code == 3752:
                definition = clean(projinfo('EPSG:3994'))
                reason = 'EPSG 3752 (Mercator 1SP with a latitude of origin): PROJ writes no string; that of 3994, ' \
                         'the same values under Mercator 2SP'
            elif reference is None:
                if entry['method'] != 9802:
                    raise SystemExit('no ESRI system named %s in proj.db' % entry['name'])
                v = entry['v']
                definition = '+proj=lcc +lat_1=%s +lat_2=%s +lat_0=%s +lon_0=%s +x_0=%s +y_0=%s %s +units=m' % (
                    g(v['StandardParallel_1']), g(v['StandardParallel_2']), g(v['LatitudeOfOrigin']),
                    g(v['CentralMeridian']), g(v['FalseEasting']), g(v['FalseNorthing']), earth(entry['geogcs']))
                reason = '%s: no ESRI system of this name in proj.db; a string made from the row' % entry['name']
            else:
                text = projinfo('%s:%d' % reference)
                if text:
                    definition = clean(text)
                else:
                    definition, reason = exception_string(entry)
                    if definition is None and reason is None:
                        raise SystemExit('no PROJ string for %s:%d' % reference)
        area_of = AREA_TWINS.get(code, reference)
        extent = area(conn, *area_of) if area_of else None
        if extent is None and kind == 'alias':
            extent = area(conn, 'EPSG', entry['master'])
        if extent is None and code in AREAS_BY_NAME:
            extent = tuple(round(v * 1e6) for v in AREAS_BY_NAME[code])
        if extent is None:
            raise SystemExit('no area of use for %d' % code)
        pole = pole_of(definition)
        header = [kind, str(code), '%s:%s' % reference if reference else '-', definition or '-',
                  '%d\t%d\t%d\t%d' % extent, {1: 'N', -1: 'S', 0: '-'}[pole]]
        lines = point_lines(definition, draw(code, extent, pole)) if definition else []
        return '\n'.join(['\t'.join(header)] + lines), reason

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(record, epsg + esri + aliases))
    blocks = [block for block, _ in results]
    exceptions = ['%s\t%s' % (block.split('\t')[1], reason) for block, reason in results if reason]

    header = [
        '# Recorded by tools/catalogue_golden.py: PROJ %s (libproj.so.25), EPSG %s.' % (
            version['PROJ.VERSION'], version['EPSG.VERSION']),
        '# A block per system and per alias row with a code:',
        '#   system|alias  code  authority:code  string  south west north east (micro-degrees)  pole (N, S or -)',
        '# then a line per point the test draws from the code (%d in the area, %d near the pole of a polar system):'
        % (RANDOM_POINTS, POLAR_POINTS),
        '#   x y as PROJ projects it (proj_trans of the string, as cct), then PROJ\'s inverse of that x y where it is',
        '#   not the point within 2e-9 degrees ("-" where PROJ cannot invert it); "-" alone where PROJ cannot project',
        '# string: projinfo -q -o PROJ --single-line <authority>:<code>, cleaned (see the tool); "-": none.']
    GOLDEN.write_text('\n'.join(header + blocks) + '\n', encoding='utf-8')
    (FIXTURES / 'catalogue_golden_exceptions.txt').write_text(
        '# Systems of catalogue_golden.tsv recorded otherwise than by their PROJ string, and why.\n' +
        '\n'.join(exceptions) + '\n', encoding='utf-8')

    pairs = db.execute("""select cast(code as int), alt_name from alias_name where table_name = 'projected_crs'
                          and auth_name = 'EPSG' and source = 'ESRI' order by cast(code as int), alt_name""").fetchall()
    ALIASES.write_text('# ' + __doc__.split('The ESRI alias file')[1].strip().replace('\n', '\n# ') + '\n' +
                       '\n'.join('%d\t%s' % (c, n) for c, n in pairs if c in by_code) + '\n', encoding='utf-8')


if __name__ == '__main__':
    main()
