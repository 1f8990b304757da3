#!/usr/bin/env python3
"""Records how PROJ projects two points of every system of the projected catalogue (Debian's proj-bin).

    python3 tools/catalogue_golden.py [--proj-db /usr/share/proj/proj.db]

Writes tests/fixtures/cs/catalogue_golden.tsv and tests/fixtures/cs/catalogue_esri_aliases.tsv; run from
anywhere, after tools/epsg_projcs.py.

Systems: the EPSG step (gis/cs/GisCsProjectedData.inc) and the ESRI-defined systems
(gis/cs/GisCsEsriSystemsData.inc). An EPSG system is PROJ's EPSG code; an ESRI system is the ESRI
system of the same name in proj.db (ESRI codes have moved since: PROJ's 103300 is another system; three
systems have been renamed, ESRI_RENAMED).

The PROJ string is `projinfo -q -o PROJ --single-line`, cleaned: no +type=crs, +towgs84 or +nadgrids
(the test projects from the system's own geographic coordinates, with no datum shift), +datum written
as its +ellps, and +approx on tmerc and utm (the series the kernel's transverse Mercator follows). The
methods PROJ 9.1 writes no string for take the equivalent string in EXCEPTIONS, made from the row's
own values; tests/fixtures/cs/catalogue_golden_exceptions.txt says why for each.

Points, in Greenwich degrees: the centre of the area of use of the system (its first usage in proj.db)
and the midpoint between that centre and the area's north-east corner (the first usage with a bounding box), areas across the antimeridian
taken eastwards; a system whose area is the whole world takes 10E 20N and 100W 40S, so does a world method or
an ESRI system whose area has no box; any other system whose area has no box (deprecated EPSG systems) takes its
origin and the point 1 degree north-east of it. 103300, which PROJ no longer knows, takes the area of 31300. `cct -d 9` projects
them (the system's unit; +axis gives the order of the output). A system recorded without a string has
its points without projections: it is checked by its round trip only.

The ESRI alias file pairs every EPSG code of the catalogue with each ESRI name proj.db gives it:
  select code, alt_name from alias_name where table_name = 'projected_crs' and auth_name = 'EPSG'
  and source = 'ESRI'
"""
import argparse
import concurrent.futures
import functools
import re
import sqlite3
import subprocess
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
WORLD_POINTS = ((10.0, 20.0), (-100.0, -40.0))
# Methods of systems that cover the world (an area without a bounding box is the world for them).
WORLD_METHODS = {1024, 9823, 9841}
# ESRI systems that proj.db knows under another name (their code is the same).
ESRI_RENAMED = {'Alaska_Albers_Equal_Area_Conic': 'NAD_1983_Alaska_Albers', 'S_JTSK_Krovak': 'S-JTSK_Krovak',
                'Observ_Meteorologico_1939_UTM_Zone_25N': 'Observatorio_Meteorologico_1939_UTM_Zone_25N'}
UNIT_NAMES = {9001: 'm', 9002: 'ft', 9003: 'us-ft'}
# Geographic systems whose prime meridian the catalogue gives otherwise than EPSG v10: the catalogue's
# meridian replaces PROJ's in the string.
MERIDIANS = {4903: ('-3.68793888888889', 'the Madrid meridian of the catalogue, 3d41\'16.58"W (EPSG v10: 3d41\'14.55"W)'),
             4901: ('paris', 'the Paris meridian of the catalogue\'s ATF (Paris), 2.5969213 grads (EPSG v10: Paris RGS, '
                             '2d20\'13.95"E)')}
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


def projinfo(definition):
    result = subprocess.run(['projinfo', '-q', '-o', 'PROJ', '--single-line', definition], capture_output=True,
                            text=True)
    text = result.stdout.strip()
    return text if result.returncode == 0 and text.startswith('+proj') else None


def clean(definition):
    out = []
    for token in definition.split():
        key = token.split('=')[0]
        if key in ('+type', '+towgs84', '+nadgrids', '+wktext', '+no_defs'):
            continue
        if key == '+datum':
            token = '+ellps=' + DATUM_ELLIPSOIDS[token.split('=')[1]]
        out.append(token)
    if out[0] in ('+proj=tmerc', '+proj=utm') and '+approx' not in out:
        out.insert(1, '+approx')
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
        parallel_y = float(cct(variant_b % '0', [(v['CentralMeridian'], v['StandardParallel_1'])])[0][1])
        return (variant_b % g(units(v['FalseNorthing']) - parallel_y),
                'method 9830 (polar stereographic variant C): PROJ writes no string and takes +variant_c '
                'without effect; variant B with the false northing less the northing of the standard parallel')
    if m in (1042, 1043):
        return None, 'method %d (modified Krovak): PROJ writes no string; checked by its round trip only' % m
    return None, None


def area(db, table_auth, code):
    # the first usage whose extent has a bounding box
    return db.execute("""select e.south_lat, e.north_lat, e.west_lon, e.east_lon from usage u
                         join extent e on e.auth_name = u.extent_auth_name and e.code = u.extent_code
                         where u.object_table_name = 'projected_crs' and u.object_auth_name = ? and u.object_code = ?
                         and e.south_lat is not null order by u.code limit 1""", (table_auth, str(code))).fetchone()


def points(extent):
    south, north, west, east = extent
    width = east - west if east >= west else east + 360 - west
    if width >= 359 and north - south >= 160:
        return WORLD_POINTS
    lon = west + width / 2
    lat = (south + north) / 2
    east_unwrapped = west + width
    mid = ((lon + east_unwrapped) / 2, (lat + north) / 2)
    wrap = lambda x: x - 360 if x > 180 else x
    return (wrap(lon), lat), (wrap(mid[0]), mid[1])


def cct(definition, pts):
    """Each point projected, or ('', '') where cct reports it cannot project it."""
    text = ''.join('%r %r 0 0\n' % p for p in pts)
    out = subprocess.run(['cct', '-d', '9'] + definition.split(), input=text, capture_output=True, text=True,
                         check=True).stdout.split('\n')
    result = []
    for line in out[:len(pts)]:
        cells = line.split()
        ok = len(cells) >= 2 and all(re.fullmatch(r'-?[0-9.]+', c) for c in cells[:2])
        result.append(tuple(cells[:2]) if ok else ('', ''))
    return result


def origin_points(row):
    """Points of a system whose area has no bounding box: its origin and 1 degree north-east of it (a cone
    whose origin is a pole takes its first standard parallel)."""
    v = row['v']
    lon = v['CentralMeridian'] or v['LongitudeOfCenter']
    lat = v['LatitudeOfOrigin'] or v['LatitudeOfCenter']
    if abs(lat) == 90:
        lat = v['StandardParallel_1']
    return (lon, lat), (lon + 1, lat + 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--proj-db', default='/usr/share/proj/proj.db')
    args = parser.parse_args()
    db = sqlite3.connect(args.proj_db)
    version = dict(db.execute("select key, value from metadata where key in ('EPSG.VERSION', 'PROJ.VERSION')"))
    epsg = rows(CS / 'GisCsProjectedData.inc')
    esri = rows(CS / 'GisCsEsriSystemsData.inc')
    by_code = {r['code']: r for r in epsg}

    def record(row):
        """The golden line of a row, and the reason when it is recorded otherwise."""
        code = row['code']
        if code in by_code:
            authority, proj_code = 'EPSG', code
        else:
            found = sqlite3.connect(args.proj_db).execute(
                "select code from projected_crs where auth_name = 'ESRI' and name = ?",
                (ESRI_RENAMED.get(row['name'], row['name']),)).fetchone()
            authority, proj_code = 'ESRI', int(found[0]) if found else None
        definition, reason = None, None
        if code == 3752:
            definition = clean(projinfo('EPSG:3994'))
            reason = 'EPSG 3752 (Mercator 1SP with a latitude of origin): PROJ writes no string; that of 3994, ' \
                     'the same values under Mercator 2SP'
        elif proj_code is None:
            if row['method'] != 9802:
                raise SystemExit('no ESRI system named %s in proj.db' % row['name'])
            definition = '+proj=lcc +lat_1=%s +lat_2=%s +lat_0=%s +lon_0=%s +x_0=%s +y_0=%s %s +units=m' % (
                g(row['v']['StandardParallel_1']), g(row['v']['StandardParallel_2']), g(row['v']['LatitudeOfOrigin']),
                g(row['v']['CentralMeridian']), g(row['v']['FalseEasting']), g(row['v']['FalseNorthing']),
                earth(row['geogcs']))
            reason = '%s: no ESRI system of this name in proj.db; a string made from the row' % row['name']
        else:
            text = projinfo('%s:%d' % (authority, proj_code))
            if text:
                definition = clean(text)
                if row['geogcs'] in MERIDIANS:
                    meridian, why = MERIDIANS[row['geogcs']]
                    definition = re.sub(r'\+pm=\S+', '+pm=' + meridian, definition)
                    reason = 'PROJ\'s string with %s' % why
            else:
                definition, reason = exception_string(row)
                if reason is None:
                    raise SystemExit('no PROJ string for %s:%d' % (authority, proj_code))
        area_of = AREA_TWINS.get(code, (authority, proj_code))
        extent = area(sqlite3.connect(args.proj_db), *area_of) if area_of[1] else None
        if extent:
            pts = points(extent)
        elif row['method'] in WORLD_METHODS or authority == 'ESRI':
            pts = WORLD_POINTS
        else:
            pts = origin_points(row)
        projected = cct(definition, pts) if definition else [('', '')] * len(pts)
        cells = [str(code), '%s:%s' % (authority, proj_code), definition or '']
        for (lon, lat), (x, y) in zip(pts, projected):
            cells += [repr(lon), repr(lat), x, y]
        return '\t'.join(cells), reason

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(record, epsg + esri))
    lines = [line for line, _ in results]
    exceptions = ['%s\t%s' % (line.split('\t')[0], reason) for line, reason in results if reason]

    cct_version = subprocess.run(['cct', '--version'], capture_output=True, text=True).stdout.strip()
    header = ['# Recorded by tools/catalogue_golden.py: PROJ %s (%s), EPSG %s.' % (
        version['PROJ.VERSION'], cct_version, version['EPSG.VERSION']),
        '# string: projinfo -q -o PROJ --single-line <authority>:<code>, cleaned (see the tool); points: cct -d 9 <string>',
        '# code\tauthority\tstring\tlon1\tlat1\tx1\ty1\tlon2\tlat2\tx2\ty2']
    GOLDEN.write_text('\n'.join(header + lines) + '\n', encoding='utf-8')
    (FIXTURES / 'catalogue_golden_exceptions.txt').write_text(
        '# Systems of catalogue_golden.tsv recorded otherwise than by their PROJ string, and why.\n' +
        '\n'.join(exceptions) + '\n', encoding='utf-8')

    pairs = db.execute("""select cast(code as int), alt_name from alias_name where table_name = 'projected_crs'
                          and auth_name = 'EPSG' and source = 'ESRI' order by cast(code as int), alt_name""").fetchall()
    ALIASES.write_text('# ' + __doc__.split('The ESRI alias file')[1].strip().replace('\n', '\n# ') + '\n' +
                       '\n'.join('%d\t%s' % (c, n) for c, n in pairs if c in by_code) + '\n', encoding='utf-8')


if __name__ == '__main__':
    main()
