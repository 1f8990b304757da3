#!/usr/bin/env python3
"""Writes the built-in geographic coordinate-system table and the ESRI datum and geographic name maps.

    python3 tools/epsg_geocs.py [--proj-db /usr/share/proj/proj.db] [--report FILE]

Inputs
  - proj.db (Debian's proj-data; EPSG v10.076 when the tables were last written): names, datums, prime
    meridians, axis units and areas of use of the EPSG geographic 2D systems; the ESRI names that PROJ
    records for EPSG datums and systems, used only to settle a choice and to list differences.
  - tools/epsg_geocs_selection.json: which EPSG systems the catalogue holds, the meridians and units the
    catalogue fixes itself, rows whose values are given, the ESRI systems and alias codes, the ESRI-style
    alias names, the rename ("Fix") rows and the well-known short names; and for each name map the codes
    it covers and where each name comes from (the catalogue's own name, one of its alias names, or a
    given name).
  - gis/cs/GisCsDatumData.inc, GisCsPrimeMeridianData.inc, GisCsUnitsData.inc: the codes every row
    must name, and the datum catalogue's names and alias names.

Outputs (committed; regenerate rather than edit)
  - gis/cs/GisCsGeographicData.inc: the catalogue's filling, one step per row in order: a system added
    (code, name, datum, meridian, unit, area), an alias (its code or -1, name, master), or a system fixed.
  - gis/cs/GisCsEsriDatumsData.inc and GisCsEsriGeocsData.inc: code and ESRI name, ascending codes.

Geographic rows
  - Name: the EPSG name normalised (characters other than + - / 0-9 A-Z _ a-z as one "_", none at the
    ends); given names win.
  - Datum: the system's EPSG datum. Prime meridian: the datum's; the given meridians win (for ATF (Paris),
    4901, the dataset's Paris RGS meridian 8914 is not in the meridian table: the catalogue uses Paris,
    8903). Unit: the unit of the ellipsoidal axes; 9108 (degree, supplier to define the representation)
    is written 9122 (degree), the unit table having no 9108; the given grads systems use 9105.
  - Area: the extent of the system's first usage. Deprecated systems are kept like the others.
  - Rows whose values are given are written from the given values; differences are in the report.

Name maps
  - A row of the "own name" group is the prefix ("D_" or "GCS_") and the catalogue's final name of the
    code (after its rename rows); of the "alias" group the prefix and the alias name the catalogue
    registers for the code (as given to AddAlias, before any numbering), the chosen one where the code
    has several different ones, else the one PROJ's ESRI name agrees with; given names are written as
    given. The report lists every name that differs from PROJ's ESRI name of the code.
  - The datum map also names every other datum of the catalogue whose catalogue name PROJ does not
    know for it (neither EPSG's name nor one of its alias names, compared in catalogue form without
    regard to case) and for which PROJ records one ESRI name: ESRI-style text written with such a
    name (South_American_Datum_1969_A, made unique by the catalogue) is text whose datum GDAL does
    not recognise, and so shifts nothing for; with the ESRI name (D_South_American_1969) it applies
    the datum's transformation.
"""
import argparse
import collections
import json
import re
import sys
from pathlib import Path

from epsg_common import ProjDb, cstr, normalize

ROOT = Path(__file__).resolve().parent.parent
CS = ROOT / 'gis' / 'cs'
SELECTION = ROOT / 'tools' / 'epsg_geocs_selection.json'
DATUMS = CS / 'GisCsDatumData.inc'
MERIDIANS = CS / 'GisCsPrimeMeridianData.inc'
UNITS = CS / 'GisCsUnitsData.inc'
GEOCS_OUT = CS / 'GisCsGeographicData.inc'
ESRI_DATUMS_OUT = CS / 'GisCsEsriDatumsData.inc'
ESRI_GEOCS_OUT = CS / 'GisCsEsriGeocsData.inc'

GREENWICH = 8901
DEGREE = 9122
DEGREE_SUPPLIER = 9108
GRAD = 9105
AUTO_BASE = 7000000
MAX_RENUMBERED = 20



class NameIndex:
    """The catalogue's name index as it fills: names repeat, the first entry keeps a name, and an alias
    with an automatic code whose name is taken is stored numbered ("Name_1", or on from "Name_3")."""

    def __init__(self):
        self.index = {}

    def unique(self, automatic, name):
        if not automatic or name.upper() not in self.index:
            return name
        # A trailing "_<digits>" of a small number goes on from that number (other characters between
        # the underscore and the end are passed over); the scan stops short of the first two characters.
        base, start, digits = name, 1, ''
        i = len(name) - 1
        while i >= 2 and name[i] != '_':
            if name[i].isdigit():
                digits = name[i] + digits
            i -= 1
        if i >= 2 and digits:
            number = MAX_RENUMBERED + 1 if len(digits) > 10 else int(digits)
            if number <= MAX_RENUMBERED:
                base, start = name[:i], number
        n = start
        while ('%s_%d' % (base, n)).upper() in self.index:
            n += 1
        return '%s_%d' % (base, n)

    def register(self, name, code):
        self.index.setdefault(name.upper(), code)

    def rename(self, name, code):
        # A fixed entry takes its new name over from any earlier holder (the old name still finds it).
        self.index[name.upper()] = code


class Reader(ProjDb):
    def geographic(self, code):
        rows = self.query(
            """select g.name, g.type, cast(g.datum_code as int), cast(d.prime_meridian_code as int),
                      cast(g.coordinate_system_code as int)
               from geodetic_crs g join geodetic_datum d on d.auth_name = g.datum_auth_name and d.code = g.datum_code
               where g.auth_name = 'EPSG' and g.code = ?""", str(code))
        if not rows:
            raise SystemExit('no EPSG geographic system %d' % code)
        name, kind, datum, meridian, cs = rows[0]
        if kind != 'geographic 2D':
            raise SystemExit('EPSG %d is %s' % (code, kind))
        units = {int(r[0]) for r in self.query(
            "select uom_code from axis where coordinate_system_auth_name = 'EPSG' and coordinate_system_code = ?",
            str(cs))}
        if len(units) != 1:
            raise SystemExit('EPSG %d has axes of units %s' % (code, sorted(units)))
        areas = [int(r[0]) for r in self.query(
            """select extent_code from usage where object_table_name = 'geodetic_crs' and object_auth_name = 'EPSG'
               and object_code = ? and extent_auth_name = 'EPSG' order by code""", str(code))]
        return name, datum, meridian, units.pop(), areas

    def datum_names(self, code):
        """EPSG's name of the datum and every alias name PROJ records for it."""
        names = [r[0] for r in self.query(
            "select name from geodetic_datum where auth_name = 'EPSG' and code = ?", str(code))]
        return names + [r[0] for r in self.query(
            "select alt_name from alias_name where table_name = 'geodetic_datum' and auth_name = 'EPSG' "
            "and code = ?", str(code))]

    def esri_names(self, table):
        result = collections.defaultdict(list)
        for code, name in self.query(
                "select cast(code as int), alt_name from alias_name where table_name = ? and auth_name = 'EPSG' "
                "and source = 'ESRI'", table):
            result[code].append(name)
        return result


def read_codes(path, pattern):
    return {int(c) for c in re.findall(pattern, path.read_text(encoding='utf-8'), re.M)}


def datum_catalogue():
    """Final names and registered alias names of the datum catalogue, as its table fills it."""
    names, aliases = {}, collections.defaultdict(list)
    for kind, code, name in re.findall(r'^\{(Datum\w+), (\d+), u"([^"]*)"', DATUMS.read_text(encoding='utf-8'), re.M):
        code = int(code)
        if kind == 'DatumAlias':
            aliases[code].append(name)
        else:
            names[code] = name
    return names, aliases


def build_geographic(sel, db, datum_codes, meridian_codes, unit_codes, notes):
    given = {r['code']: r for r in sel['geographic_rows_given']}
    meridians_given = {int(k): v for k, v in sel['geographic_meridians'].items()}
    grads = set(sel['geographic_grads'])
    codes = sel['geographic_codes']
    if codes != sorted(codes) or len(set(codes)) != len(codes):
        raise SystemExit('geographic codes out of order')

    steps = []
    for code in codes:
        epsg_name, datum, meridian, unit, areas = db.geographic(code)
        name = normalize(epsg_name)
        area = areas[0] if areas else 0
        if len(areas) > 1:
            notes.append('system %d has %d areas of use; the first, %d, is kept' % (code, len(areas), area))
        if unit == DEGREE_SUPPLIER:
            notes.append('system %d: unit %d written %d' % (code, unit, DEGREE))
            unit = DEGREE
        want_unit = GRAD if code in grads else DEGREE
        if unit != want_unit:
            notes.append('system %d: unit %d kept (dataset: %d)' % (code, want_unit, unit))
            unit = want_unit
        want_meridian = meridians_given.get(code, GREENWICH)
        if meridian != want_meridian:
            notes.append('system %d: meridian %d kept (dataset: %d)' % (code, want_meridian, meridian))
            meridian = want_meridian
        if code in given:
            g = given[code]
            for label, key, ours in (('name', 'name', name), ('datum', 'datum', datum), ('area', 'area', area),
                                     ('meridian', 'meridian', meridian), ('unit', 'units', unit)):
                if key in g and g[key] != ours:
                    notes.append('system %d: %s %s kept (dataset: %s)' % (code, label, g[key], ours))
            name = g.get('name', name)
            datum = g.get('datum', datum)
            area = g.get('area', area)
        steps.append(('GeocsAdd', code, name, datum, meridian, unit, area, 0))

    for r in sel['esri_rows']:
        if 'datum' in r:
            steps.append(('GeocsAdd', r['code'], r['name'], r['datum'], GREENWICH, DEGREE, 0, 0))
        else:
            steps.append(('GeocsAlias', r['code'], r['name'], 0, 0, 0, 0, r['alias_of']))
    steps += [('GeocsAlias', -1, name, 0, 0, 0, 0, master) for name, master in sel['esri_aliases']]
    steps += [('GeocsFix', r['code'], r['name'], r['datum'], GREENWICH, DEGREE, r['area'], 0) for r in sel['fix_rows']]
    steps += [('GeocsAlias', -1, name, 0, 0, 0, 0, master) for name, master in sel['wellknown_aliases']]

    # Filling must succeed: codes unique, components known, aliases and fixes naming present systems.
    ids, systems = set(), set()
    for kind, code, name, datum, meridian, unit, area, master in steps:
        if normalize(name) != name:
            raise SystemExit('%s %d: name %s is not in catalogue form' % (kind, code, name))
        if kind != 'GeocsAlias':
            if datum not in datum_codes or meridian not in meridian_codes or unit not in unit_codes:
                raise SystemExit('%s %d names a component outside its table' % (kind, code))
        if kind == 'GeocsFix':
            if code not in systems:
                raise SystemExit('fix of unknown system %d' % code)
            continue
        if code > 0:
            if code in ids:
                raise SystemExit('code %d twice' % code)
            ids.add(code)
        if kind == 'GeocsAdd':
            systems.add(code)
        elif master not in systems:
            raise SystemExit('alias %s of unknown system %d' % (name, master))
    return steps


def catalogue_names(steps):
    """Final names and registered alias names of the geographic catalogue."""
    names, aliases = {}, collections.defaultdict(list)
    for kind, code, name, *_, master in steps:
        if kind == 'GeocsAlias':
            aliases[master].append(name)
        else:
            names[code] = name
    return names, aliases


def stored_alias_names(steps):
    """The names under which the aliases with automatic codes end up stored, for the report."""
    index, renamed = NameIndex(), []
    for kind, code, name, *_ in steps:
        if kind == 'GeocsFix':
            index.rename(name, code)
            continue
        stored = index.unique(code < 0, name)
        if stored != name:
            renamed.append('%s stored as %s' % (name, stored))
        index.register(stored, code)
    return renamed


def build_names(table, prefix, own_names, alias_names, esri, notes, label):
    rows = []
    groups = {}
    for key in ('own_name', 'alias_name'):
        for code in table[key]:
            groups[code] = key
    given = {int(k): v for k, v in table['names_given'].items()}
    chosen = {int(k): v for k, v in table['alias_chosen'].items()}
    for code, name in given.items():
        if groups.get(code) == 'own_name' and own_names.get(code) and prefix + own_names[code] != name:
            notes.append('%s map: %d %s given (catalogue name: %s)' % (label, code, name, own_names[code]))
        groups[code] = 'given'
    if sorted(groups) != table['codes']:
        raise SystemExit('%s map: groups do not cover the codes' % label)
    for code in table['codes']:
        group = groups[code]
        if group == 'given':
            name = given[code]
        elif group == 'own_name':
            if code not in own_names:
                raise SystemExit('%s map: no catalogue entry %d' % (label, code))
            name = prefix + own_names[code]
        else:
            candidates = list(dict.fromkeys(alias_names.get(code, [])))
            if code in chosen:
                if chosen[code][len(prefix):] not in candidates:
                    raise SystemExit('%s map: chosen %s is no alias of %d' % (label, chosen[code], code))
                name = chosen[code]
            elif len(candidates) == 1:
                name = prefix + candidates[0]
            else:
                agreeing = [c for c in candidates if prefix + c in esri.get(code, [])]
                if len(agreeing) != 1:
                    raise SystemExit('%s map: %d has aliases %s and no choice' % (label, code, candidates))
                name = prefix + agreeing[0]
                notes.append('%s map: %d takes %s of %s (as PROJ)' % (label, code, name, candidates))
        if normalize(name) != name:
            raise SystemExit('%s map: %s is not in catalogue form' % (label, name))
        if esri.get(code) and name not in esri[code]:
            notes.append('%s map: %d %s (PROJ: %s)' % (label, code, name, ', '.join(esri[code])))
        rows.append((code, name))
    return rows



def esri_names_of_other_datums(codes, own_names, db, esri, notes):
    """The ESRI name PROJ records for each datum code whose catalogue name PROJ does not know, where
    it records exactly one."""
    rows = []
    for code in sorted(codes):
        known = {normalize(n).lower() for n in db.datum_names(code)}
        if code not in own_names or own_names[code].lower() in known:
            continue
        names = list(dict.fromkeys(esri.get(code, [])))
        if len(names) != 1:
            if names:
                notes.append('datum map: %d has ESRI names %s, none taken' % (code, ', '.join(names)))
            continue
        if normalize(names[0]) != names[0]:
            notes.append('datum map: %d ESRI name %s is not in catalogue form, not taken' % (code, names[0]))
            continue
        rows.append((code, names[0]))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--proj-db', default='/usr/share/proj/proj.db')
    parser.add_argument('--report', help='write the notes here')
    args = parser.parse_args()

    sel = json.loads(SELECTION.read_text(encoding='utf-8'))
    db = Reader(args.proj_db)
    version = db.versions()
    datum_codes = read_codes(DATUMS, r'^\{DatumAdd, (\d+),')
    meridian_codes = read_codes(MERIDIANS, r'^\{(\d+),')
    unit_codes = read_codes(UNITS, r'^\{(\d+),')

    notes = []
    steps = build_geographic(sel, db, datum_codes, meridian_codes, unit_codes, notes)
    notes += stored_alias_names(steps)
    datum_names, datum_aliases = datum_catalogue()
    geocs_names, geocs_aliases = catalogue_names(steps)
    esri_datums = build_names(sel['esri_datum_names'], 'D_', datum_names, datum_aliases,
                              db.esri_names('geodetic_datum'), notes, 'datum')
    esri_datums = sorted(esri_datums + esri_names_of_other_datums(
        datum_codes - {code for code, _ in esri_datums}, datum_names, db, db.esri_names('geodetic_datum'), notes))
    esri_geocs = build_names(sel['esri_geocs_names'], 'GCS_', geocs_names, geocs_aliases,
                             db.esri_names('geodetic_crs'), notes, 'geographic')

    origin = 'EPSG %s (proj.db of PROJ %s)' % (version.get('EPSG.VERSION'), version.get('PROJ.VERSION'))
    header = '// Generated by tools/epsg_geocs.py from %s; do not edit by hand.\n' % origin
    with GEOCS_OUT.open('w', encoding='utf-8') as out:
        out.write(header)
        out.write('// step, code, name, datum, prime meridian, unit, area of use, master (of an alias)\n')
        for kind, code, name, datum, meridian, unit, area, master in steps:
            out.write('{%s, %d, %s, %d, %d, %d, %d, %d},\n'
                      % (kind, code, cstr(name), datum, meridian, unit, area, master))
    for path, rows in ((ESRI_DATUMS_OUT, esri_datums), (ESRI_GEOCS_OUT, esri_geocs)):
        with path.open('w', encoding='utf-8') as out:
            out.write(header)
            out.write('// code, ESRI name\n')
            for code, name in rows:
                out.write('{%d, %s},\n' % (code, cstr(name)))

    systems = sum(1 for s in steps if s[0] == 'GeocsAdd')
    aliases = sum(1 for s in steps if s[0] == 'GeocsAlias')
    report = ['%d systems, %d aliases, %d datum names, %d geographic names'
              % (systems, aliases, len(esri_datums), len(esri_geocs))] + notes
    if args.report:
        Path(args.report).write_text('\n'.join(report) + '\n', encoding='utf-8')
    else:
        print('\n'.join(report), file=sys.stderr)


if __name__ == '__main__':
    main()
