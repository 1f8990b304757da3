#include "gis/viewer/GisLayerMembers.h"

#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"

#include <QStringList>

#include <exception>

TGIS_Extent GisMembersProjectedExtent(const TGIS_LayerAbstractList &_members)
{
  TGIS_Extent extent = GisNoExtent();
  for (const auto &member : _members) {
    member->RecalcProjectedExtent();
    const TGIS_Extent projected = member->ProjectedExtent();
    // The no-extent value is a marker and not a real rectangle, so it must not enter the union.
    if (!GisIsNoExtent(projected))
      extent = GisExtentUnion(extent, projected);
  }
  return extent;
}

QString GisMembersCopyrights(const TGIS_LayerAbstractList &_members)
{
  QStringList lines;
  for (const auto &member : _members) {
    if (!member->Active())
      continue;
    const QString copyrights = member->FileCopyrights();
    if (!copyrights.isEmpty())
      lines << member->Caption() + QStringLiteral(": ") + copyrights;
  }
  return lines.join(QStringLiteral("\r\n"));
}

TGIS_Shape *GisLocateOverMembers(const TGIS_LayerAbstractList &_members, const TGIS_MemberLocator &_locate,
                                 double &_dist, int32_t &_part, TGIS_Point &_proj)
{
  TGIS_Shape *result = nullptr;
  // Starts near the largest double, so that the first shape found is accepted at any ordinary
  // distance.
  double best = 1.7e308;
  int32_t bestPart = _part;
  TGIS_Point bestProj = _proj;
  for (auto item = _members.rbegin(); item != _members.rend(); ++item) {
    TGIS_LayerAbstract &member = **item;
    if (!member.Active())
      continue;
    // Each member gets fresh variables, so one that fails halfway cannot spoil the best result so
    // far.
    double dist = 0;
    int32_t part = 0;
    TGIS_Point proj{0, 0};
    TGIS_Shape *found = nullptr;
    try {
      found = _locate(member, dist, part, proj);
    } catch (const Exception &) {
      continue;
    } catch (const std::exception &) {
      continue;
    }
    // With the top member at distance 5, a lower one at 5 replaces it, and one at 6 does not.
    if (found && dist <= best) {
      result = found;
      best = dist;
      bestPart = part;
      bestProj = proj;
    }
  }
  if (result) {
    _dist = best;
    _part = bestPart;
    _proj = bestProj;
  }
  return result;
}
