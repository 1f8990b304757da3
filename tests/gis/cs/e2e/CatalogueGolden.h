#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// PROJ's answers for the projected catalogue (tests/fixtures/cs/catalogue_golden.tsv, recorded by
// tools/catalogue_golden.py): a block per system and per alias row with a code, and for each the points
// drawn from its code with PROJ's projection and PROJ's inverse of that projection.

// A point in Greenwich degrees.
struct TGoldenPoint
{
  double Lon = 0;
  double Lat = 0;
  bool Projected = false;  // false: PROJ cannot project the point
  double X = 0, Y = 0;     // PROJ's projection, in the system's unit
  bool Inverted = false;   // false: PROJ cannot invert X, Y
  double InverseLon = 0, InverseLat = 0;  // PROJ's inverse of X, Y
};

struct TGoldenBlock
{
  bool Alias = false;  // an alias row with a code: ByEPSG (Code) compared with PROJ's definition of the code
  int32_t Code = 0;
  QString Reference;   // "EPSG:2000", "ESRI:102067"; "-" when PROJ does not know the code
  QString Definition;  // the PROJ string; empty when PROJ converts nothing of it
  int Pole = 0;        // +1 or -1 for a projection centred on a pole
  std::vector<TGoldenPoint> Points;
};

// Every block of the fixture; empty (and the reason in _error) when it cannot be read or its points
// are not the points the code draws.
std::vector<TGoldenBlock> ReadCatalogueGolden(QString &_error);

// The points of a code: CatalogueRandomPoints in the area (micro-degrees, south west north east;
// east below west crosses the antimeridian) and, for a projection centred on a pole, CataloguePolarPoints
// within 10^(k mod 7) micro-degrees of it (the pole itself twice). splitmix64 on integers, as the tool draws.
inline constexpr int CatalogueRandomPoints = 50;
inline constexpr int CataloguePolarPoints = 14;
std::vector<TGoldenPoint> DrawCataloguePoints(int32_t _code, const int64_t (&_area)[4], int _pole);
