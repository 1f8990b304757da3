#pragma once

#include "tests/gis/cs/e2e/CatalogueGolden.h"

#include "gis/cs/GisCsProjected.h"

#include <map>
#include <utility>
#include <string>
#include <vector>

// Where the catalogue keeps a convention of its own and differs from PROJ by more than 1 mm: each
// exception names what differs and why it stays, its bounds and the size the fixture shows.

struct TCataloguePointCase
{
  const TGoldenBlock &Block;
  const TGIS_CSProjectedCoordinateSystem &System;
  const TGoldenPoint &Point;
};

struct TCatalogueException
{
  const char *Name;  // what differs and why it is kept
  double Forward;    // bound of the projection, metres; 0: the exception says nothing of it
  double Inverse;    // bound of the inverse, metres on the ground; 0: likewise
  bool (*Applies)(const TCataloguePointCase &);
};

// The first exception that applies to the point in that direction, or nil.
const TCatalogueException *CatalogueExceptionFor(const TCataloguePointCase &_case, bool _forward);

// The codes recorded without PROJ's answers, in the fixture's order, and why (CatalogueExceptions.cpp).
std::vector<int32_t> CatalogueCodesProjCannotConvert();

// The largest difference over 1 mm each exception allowed; Report names the exceptions no point needs
// and those whose bound is more than twice the largest difference they allow.
class TCatalogueExceptionUse
{
public:
  void Note(const TCatalogueException &_exception, bool _forward, double _size);
  std::string Report() const;

private:
  std::map<std::pair<const TCatalogueException *, bool>, double> FLargest;
};
