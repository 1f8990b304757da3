#pragma once

// PROJ's cct as the reference of sweeps beyond PROJ's own test vectors: the points of a PROJ
// definition are sent through cct when the test runs (proj-bin, scripts/deps.sh), and the class
// that stands for the definition's method (set up as the gie cases set one up) must agree.

#include "ProjGie.h"

#include <QString>

#include <string>
#include <vector>

// cct's forward results of the points (longitude, latitude in degrees), one per point; NaN where
// cct fails the point. Empty, with the reason in _error, when cct did not run.
std::vector<TGIS_Point> CctForward(const QString &_definition, const std::vector<TGIS_Point> &_lonlat,
                                   std::string &_error);

// The largest distance (metres) between the class and cct at the points, forward; a point that one
// of them fails and the other does not counts as infinitely far. _worst tells which point it was,
// or why nothing was compared.
double CctWorstForwardMiss(const QString &_definition, const std::vector<TGIS_Point> &_lonlat, std::string &_worst);

// Points at the offsets (degrees) in longitude and latitude from a centre, every pair of them.
std::vector<TGIS_Point> CctPointsAround(const TGIS_Point &_centre, const std::vector<double> &_offsets);
