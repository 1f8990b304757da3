// Every system and coded alias row of the projected catalogue against PROJ (see CatalogueGolden.h):
// forward against PROJ's projection from the system's geographic coordinates, inverse against PROJ's
// inverse, within 1 mm, but for the named exceptions of CatalogueExceptions.h.

#include "tests/gis/cs/e2e/CatalogueExceptions.h"
#include "tests/gis/cs/e2e/CatalogueGoldenSuite.h"

#include "gis/cs/GisCsProjectedList.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsUnits.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

constexpr double CatalogueBound = 0.001;  // metres
// Metres of a degree of latitude, near enough for bounds of a millimetre.
constexpr double MetresPerDegree = 6378137 * Deg;

// The largest difference of a system, where it is and how far the exceptions allow.
struct TCatalogueWorst
{
  double Size = 0;
  double Bound = CatalogueBound;
  std::string Where;
};

std::string CataloguePointText(const TGoldenPoint &_point)
{
  char text[64];
  std::snprintf(text, sizeof text, "(%.6f, %.6f)", _point.Lon, _point.Lat);
  return text;
}

class CatalogueAgainstProj : public TCatalogueGoldenSuite
{
protected:
  std::set<int32_t> NotCompared;

  // Records where a difference exceeds its bound, one line per system and direction (the worst point).
  void Compare(const TGoldenBlock &_block, const char *_direction, const TCataloguePointCase &_case, double _size,
               TCatalogueExceptionUse &_uses, std::map<std::string, TCatalogueWorst> &_worst)
  {
    const bool forward = _direction[0] == 'f';
    const TCatalogueException *exception = CatalogueExceptionFor(_case, forward);
    const double bound = exception ? (forward ? exception->Forward : exception->Inverse) : CatalogueBound;
    if (std::isinf(bound)) {
      NotCompared.insert(_block.Code);  // the exception says why
      return;
    }
    if (exception && _size > CatalogueBound)
      _uses.Note(*exception, forward, _size);
    if (_size <= bound)
      return;
    TCatalogueWorst &worst = _worst[std::to_string(_block.Code) + " " + _direction];
    if (_size > worst.Size || std::isnan(_size))
      worst = {_size, bound, CataloguePointText(_case.Point) + " [" + _block.Definition.toStdString() + "]"};
  }
};


} // namespace

TEST_F(CatalogueAgainstProj, EveryCodedEntryHasItsAnswers)
{
  ASSERT_TRUE(ReadError.empty()) << ReadError;
  std::set<int32_t> recorded;
  std::vector<int32_t> unconverted;
  for (const TGoldenBlock &block : Blocks) {
    EXPECT_TRUE(recorded.insert(block.Code).second) << block.Code << " twice";
    if (block.Definition.isEmpty())
      unconverted.push_back(block.Code);
  }
  // Every code the catalogue answers to (automatic codes of ESRI names aside) has its block, and back.
  const TGIS_CSAbstractList &catalogue = *GisCSProjectedCoordinateSystemListInstance();
  std::set<int32_t> codes;
  for (int32_t i = 0; i < catalogue.Count(); ++i)
    if (catalogue.GetItem(i)->EPSG() < 7000000)
      codes.insert(catalogue.GetItem(i)->EPSG());
  EXPECT_EQ(recorded, codes);
  EXPECT_EQ(unconverted, CatalogueCodesProjCannotConvert());
}

TEST_F(CatalogueAgainstProj, EverySystemAndAliasConvertsAsProjDoes)
{
  ASSERT_TRUE(ReadError.empty()) << ReadError;
  ASSERT_FALSE(Blocks.empty());
  std::map<std::string, TCatalogueWorst> worst;
  std::vector<std::string> missing;
  TCatalogueExceptionUse uses;
  int compared = 0;
  for (const TGoldenBlock &block : Blocks) {
    if (block.Definition.isEmpty())
      continue;
    TGIS_CSProjectedCoordinateSystem *cs = GisCSProjectedCoordinateSystemListInstance()->ByEPSG(block.Code);
    if (!cs) {
      missing.push_back(std::to_string(block.Code));
      continue;
    }
    TGIS_CSProjAbstract *projection = cs->Projection();
    const double unit = cs->Units()->Factor();
    for (const TGoldenPoint &point : block.Points) {
      if (!point.Projected)
        continue;
      ++compared;
      const TCataloguePointCase pointCase{block, *cs, point};
      TGIS_Point3D p{point.Lon * Deg, point.Lat * Deg, 0, 0};
      projection->Project3D_Ref(p);
      const double forward = projection->Error() != 0
                                 ? NaN
                                 : std::hypot(p.X / unit - point.X, p.Y / unit - point.Y) * unit;
      Compare(block, "forward", pointCase, forward, uses, worst);
      if (!point.Inverted)
        continue;
      TGIS_Point3D q{point.X * unit, point.Y * unit, 0, 0};
      projection->Unproject3D_Ref(q);
      double inverse = NaN;
      if (projection->Error() == 0) {
        const double dlon = std::remainder(q.X / Deg - point.InverseLon, 360);
        const double dlat = q.Y / Deg - point.InverseLat;
        inverse = std::hypot(dlat, dlon * std::cos(point.InverseLat * Deg)) * MetresPerDegree;
      }
      Compare(block, "inverse", pointCase, inverse, uses, worst);
    }
  }
  EXPECT_GT(compared, 200000);
  EXPECT_TRUE(missing.empty()) << "not in the catalogue: " << testing::PrintToString(missing);
  std::string text;
  for (const auto &[what, w] : worst)
    text += what + " off by " + std::to_string(w.Size) + " m (bound " + std::to_string(w.Bound) + ") at " + w.Where + "\n";
  EXPECT_TRUE(worst.empty()) << worst.size() << " differences:\n" << text;
  // An exception that no point needs has outlived its reason; one far above its need hides faults.
  EXPECT_EQ(uses.Report(), "");
  // Points are left uncompared only in world systems, where a method's reach ends before the world's.
  for (const int32_t code : NotCompared)
    EXPECT_TRUE(code >= 53000 && code < 55000) << code << " has points not compared";
}
