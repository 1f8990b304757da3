/*
 * Measures the members part by part to find the one nearest a map point. Each distance is used in
 * two forms: as measured, for the caller and the precision test, and adjusted in favour of point
 * kinds, for ranking. Hidden members and those without a visible style section drop out before
 * they are measured.
 */
#include "gis/vector/GisShapeComplex.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisLayerVectorRoutines.h"
#include "gis/viewer/GisViewer.h"

#include <cmath>

// Finding the member of a collection nearest to a map point.

namespace {


bool isPointLike(const TGIS_Shape &shape)
{
  return shape.ShapeType() == gisShapeTypePoint || shape.ShapeType() == gisShapeTypeMultiPoint;
}

} // namespace

TGIS_Shape *TGIS_ShapeComplex::Locate(const TGIS_Point &ptg, bool visibleOnly, double &distance, double prec)
{
  double bestDistance = GIS_FAR_AWAY;
  double bestAdjusted = GIS_FAR_AWAY;
  TGIS_Shape *best = nullptr;
  distance = GIS_FAR_AWAY;

  const bool checkStyles = visibleOnly && FLayer;
  if (checkStyles) {
    FLayer->PrepareParamsCache(QString());
    bool anyVisible = false;
    for (TGIS_ParamsSection *section : FLayer->ParamsCache())
      anyVisible = anyVisible || section->Visible();
    if (!anyVisible)
      return nullptr;
  }
  // Points are favoured by three pixels over lines and areas lying nearer.
  TGIS_Viewer *viewer = Viewer();
  // Dividing by the zoom turns pixels into map units: at zoom 0.5 the bias is 6.
  const double bias = viewer && viewer->Zoom() != 0 ? 3 / viewer->Zoom() : 0;

  for (const auto &owned : ComplexList) {
    TGIS_Shape &member = *owned;
    if (visibleOnly && member.IsHidden())
      continue;
    double memberPrec = prec;
    if (member.ShapeType() == gisShapeTypePolygon && !GisIsPointInPolygon(ptg, &member))
      memberPrec = GIS_FAR_AWAY;
    if (checkStyles && !FLayer->HasVisibleSectionFor(&member))
      continue;
    const std::int32_t parts = member.GetNumParts();
    const bool pointLike = isPointLike(member);
    for (std::int32_t part = 0; part < parts; ++part) {
      TGIS_Point nearest{};
      const double d = member.Distance2Part(ptg, memberPrec, part, nearest);
      double adjusted = d;
      // With a bias of 6 a point 10 away ranks as 4, ahead of a line at 5; without a bias it ranks
      // as 9.
      if (pointLike)
        adjusted = bias != 0 ? d - bias : d * 0.9;
      // On a tie the later member wins, which is also the one Draw paints later.
      if (adjusted <= bestAdjusted) {
        bestAdjusted = adjusted;
        bestDistance = d;
        best = &member;
        distance = d;
      }
    }
  }
  // The measured distance is what must fit the precision, whose sign is ignored; distance keeps
  // the best candidate's value even when nil is returned.
  return best && std::fabs(prec) >= bestDistance ? best : nullptr;
}
