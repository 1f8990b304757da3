/*
 * Runs points through cct and measures how far a projection class lands from its answers.
 * CctWorstForwardMiss gets the expected points from CctForward first, then sets up the class from
 * the same definition and compares the two by index. CctPointsAround makes grids of input points.
 */
#include "ProjCct.h"

#include "tests/support/CctReference.h"

#include <cmath>
#include <limits>

std::vector<TGIS_Point> CctForward(const QString &_definition, const std::vector<TGIS_Point> &_lonlat,
                                   std::string &_error)
{
  std::vector<TCctPoint> points;
  for (const TGIS_Point &p : _lonlat)
    points.push_back({p.X, p.Y});
  const std::vector<TCctPoint> results = CctRun(_definition, points);
  // Results belong to points by position alone, so a differing count discards the whole batch.
  if (results.size() != _lonlat.size()) {
    _error = "cct gave " + std::to_string(results.size()) + " points for " + std::to_string(_lonlat.size());
    return {};
  }
  std::vector<TGIS_Point> result;
  for (const TCctPoint &p : results)
    result.push_back({p.X, p.Y});
  return result;
}

double CctWorstForwardMiss(const QString &_definition, const std::vector<TGIS_Point> &_lonlat, std::string &_worst)
{
  const std::vector<TGIS_Point> expected = CctForward(_definition, _lonlat, _worst);
  // An empty list of points ends here too, as infinity and not as a perfect match.
  if (expected.empty())
    return std::numeric_limits<double>::infinity();
  std::string why;
  const std::unique_ptr<TGIS_CSProjAbstract> proj = GieProjection({0, _definition, false, {}}, why);
  if (!proj) {
    _worst = "no class set up: " + why;
    return std::numeric_limits<double>::infinity();
  }
  // Below any distance, so a first point with a miss of 0 already fills _worst.
  double worst = -1;
  for (size_t i = 0; i < _lonlat.size(); ++i) {
    const TGIS_Point got = ProjForward(*proj, _lonlat[i].X, _lonlat[i].Y);
    const bool classFails = proj->Error() != 0;
    const bool cctFails = std::isnan(expected[i].X);
    // A point that both sides reject counts as agreement, 0.
    const double miss = classFails || cctFails ? (classFails == cctFails ? 0 : std::numeric_limits<double>::infinity())
                                               : std::hypot(got.X - expected[i].X, got.Y - expected[i].Y);
    if (miss > worst) {
      worst = miss;
      _worst = "(" + std::to_string(_lonlat[i].X) + ", " + std::to_string(_lonlat[i].Y) + "): class " +
               (classFails ? "fails" : std::to_string(got.X) + " " + std::to_string(got.Y)) + ", cct " +
               (cctFails ? "fails" : std::to_string(expected[i].X) + " " + std::to_string(expected[i].Y));
    }
  }
  return worst;
}

std::vector<TGIS_Point> CctPointsAround(const TGIS_Point &_centre, const std::vector<double> &_offsets)
{
  std::vector<TGIS_Point> points;
  // Three offsets give nine points, latitude changing fastest.
  for (const double dlon : _offsets)
    for (const double dlat : _offsets)
      points.push_back({_centre.X + dlon, _centre.Y + dlat});
  return points;
}
