#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class TGIS_CSCoordinateSystem;

// MapInfo CoordSys clauses, as the .TAB registration files of rasters carry them:
//   CoordSys Earth Projection 8,104,"m",15,0,0.9996,500000,0
// (projection number, datum number, unit name, the projection's parameters). Every number is
// translated through the MapInfo code maps (GisCsMapinfoMaps.h).

// A system taken apart into MapInfo numbers and parameters:
// - _projection: 1 for a geographic system, the projection number of a projected one, 0 otherwise
//   (also for a projection without a MapInfo number);
// - _datum: the datum number, 0 when none is found;
// - _datum_params: 8 values, zeros unless the datum has a geocentric-translation (9603) or
//   position-vector (9606) transformation, whose parameters A to G (as stored) come first;
// - _proj_params: the projection's values in clause order (angles in degrees, longitudes from the
//   prime meridian of the geographic system, the false origin in the unit of _units); empty for a
//   geographic system, 5 zeros for any other;
// - _ellipsoid: the ellipsoid number, 0 when none is found (for a geographic system only when its
//   datum has no number);
// - _units: the unit number; a system whose unit has none is given in metres (7).
void GisCSToMapInfoParams(TGIS_CSCoordinateSystem *_cs, int32_t &_projection, int32_t &_datum,
                          std::vector<double> &_datum_params, std::vector<double> &_proj_params,
                          int32_t &_ellipsoid, int32_t &_units);

// The clause of a system, with one leading blank: " CoordSys Earth Projection 1, 104" for a
// geographic system, " CoordSys Earth Projection 8, 104, "m", 15,0,..." for a projected one (a datum
// without a number is written as WGS 84, 104), and " CoordSys NonEarth Units "m"" for anything else.
// Never fails: any error gives the NonEarth form.
void GisCSToMapInfoCoordSys(TGIS_CSCoordinateSystem *_cs, QString &_coordsys);

// The system of a clause, with or without the leading "CoordSys"; a Bounds or Affine part ends the
// values read. The shared unknown system for an empty clause, a NonEarth one, and unknown projection,
// datum or unit numbers. EGIS_Exception naming the clause for a number that is not an integer, a
// clause that ends before its numbers, or a datum value that is not a number: the caller then takes
// the unknown system.
TGIS_CSCoordinateSystem *GisCSFromMapInfoCoordSys(const QString &_coordsys);

// The system of the numbers: the projection number (from 1000 up with affine or bounds parts), the
// datum number (999 and 9999 and any number the map lacks are custom datums, built on the
// ellipsoid number from _datum_params: three shifts in metres, three rotations in arc-seconds, the
// scale in parts per million, the prime meridian), the unit name or number, and up to 6 projection
// values in clause order. The shared unknown system when the numbers describe none.
TGIS_CSCoordinateSystem *GisCSFromMapInfoNumbers(int32_t _projection, int32_t _datum, int32_t _ellipsoid,
                                                  const QString &_units, const std::vector<double> &_proj_params,
                                                  const std::vector<double> &_datum_params);
