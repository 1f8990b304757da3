// The project layer in the viewer's pass: its members drawn with the viewer's rules (range by draw
// mode, visibility, transparency, caches, dormant rule, interruption, per-member error reports),
// their labels, charts and editing points, and location over them.

#include "gis/viewer/GisLayerProject.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerDrawRules.h"
#include "gis/viewer/GisLayerMembers.h"
#include "gis/viewer/GisViewer.h"

#include <algorithm>
#include <exception>

namespace {

// A missing viewer and a zoom of zero or less are treated alike. The painting entry points of this
// layer ask this first, so the code after it may use the viewer without a null check.
bool ViewerCanDraw(const TGIS_Viewer *_viewer)
{
  return _viewer && _viewer->Zoom() > 0;
}

} // namespace

// A handler in OnPaintLayer takes the place of Draw, so with one set the members are drawn only if
// the handler does it. The result of Draw is dropped here.
void TGIS_LayerProject::Paint()
{
  if (!ViewerCanDraw(Viewer()))
    return;
  if (OnPaintLayer)
    OnPaintLayer(Viewer(), this);
  else
    Draw();
}

void TGIS_LayerProject::PaintLabel()
{
  if (!ViewerCanDraw(Viewer()))
    return;
  for (const auto &member : FItems)
    member->PaintLabel();
}

void TGIS_LayerProject::PaintChart()
{
  if (!ViewerCanDraw(Viewer()))
    return;
  for (const auto &member : FItems)
    member->PaintChart();
}

// The whole member loop runs inside one step, so the first member that fails ends it and later
// members are not reached. The error carries this layer's name, not the member's, and the
// reference code tells the step: 1 editing points, 2 labels, 3 charts.
template <typename Step> void TGIS_LayerProject::RunMemberStep(int32_t _refCode, Step _step)
{
  const auto wrapped = [&](const QString &_message) {
    return EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERBADFORMAT) + QStringLiteral("; ") + _message, Name(),
                          _refCode);
  };
  try {
    // Caught ahead of Exception so that an abort leaves unchanged instead of being reported as a
    // bad layer.
    _step();
  } catch (const EAbort &) {
    throw;
  } catch (const Exception &e) {
    throw wrapped(e.Message());
  } catch (const std::exception &e) {
    throw wrapped(QString::fromLocal8Bit(e.what()));
  }
}

void TGIS_LayerProject::DrawEditingPoints()
{
  if (!ViewerCanDraw(Viewer()))
    return;
  RunMemberStep(1, [&] {
    for (const auto &member : FItems)
      member->DrawEditingPoints();
  });
}

bool TGIS_LayerProject::DrawLabel()
{
  if (!ViewerCanDraw(Viewer()))
    return false;
  bool result = false;
  RunMemberStep(2, [&] {
    for (const auto &member : FItems)
      result = member->DrawLabel();
  });
  return result;
}

bool TGIS_LayerProject::DrawChart()
{
  if (!ViewerCanDraw(Viewer()))
    return false;
  bool result = false;
  RunMemberStep(3, [&] {
    for (const auto &member : FItems)
      result = member->DrawChart();
  });
  return result;
}

void TGIS_LayerProject::DrawMember(TGIS_LayerAbstract &_member)
{
  TGIS_Viewer &viewer = *Viewer();
  // During an incremental paint only members that ask for it are painted; the dormant rule below
  // is applied either way.
  if (!viewer.InIncrementalPaint() || _member.IncrementalPaint()) {
    const int32_t handle = viewer.LockTransparent(_member.Transparency(), _member.Addition());
    // Paint, charts and labels form one step, so when Paint throws, this member's charts and
    // labels are skipped too. Charts go first so that labels lie over them.
    GisRunLayerPaintStep(viewer, _member.Name(), [&] {
      _member.Paint();
      if (!_member.LabelsOnTop()) {
        _member.PaintChart();
        _member.PaintLabel();
      }
    });
    viewer.UnlockTransparent(handle);
  }
  GisApplyDormantRule(FItems, _member);
}

// Both bounds are inclusive, and a last index below the first draws nothing. Charts of the whole
// range come before its labels: for members 2 and 3 the order is chart 2, chart 3, label 2, label
// 3.
void TGIS_LayerProject::DrawMembersOnTop(int _first, int _last)
{
  TGIS_Viewer &viewer = *Viewer();
  for (const bool charts : {true, false})
    for (int i = _first; i <= _last; ++i) {
      TGIS_LayerAbstract &member = *FItems[std::size_t(i)];
      if (!member.LabelsOnTop() || !GisIsLayerInView(viewer, member))
        continue;
      GisRunLayerPaintStep(viewer, member.Name(), [&] { charts ? member.PaintChart() : member.PaintLabel(); });
      // Applied only in the label pass, when the member's chart and label are both done.
      if (!charts)
        GisApplyDormantRule(FItems, member);
      if (ViewerHourglassShake())
        return;
    }
}

bool TGIS_LayerProject::Draw()
{
  TGIS_Viewer *viewer = Viewer();
  if (!ViewerCanDraw(viewer) || viewer->IsEmpty())
    return false;
  PrepareParamsCache(QString());
  const auto &sections = ParamsCache();
  // Also true for an empty list of sections, so a layer without sections draws nothing.
  if (std::none_of(sections.begin(), sections.end(), [](const TGIS_ParamsSection *s) { return s->Visible(); }))
    return false;

  const TGIS_DrawMode mode = viewer->DrawMode();
  const TGIS_LayerDrawRange range = GisLayerDrawRange(FItems, mode);
  const bool printing = viewer->Device() == gisDeviceDC || viewer->DeviceOld() == gisDeviceDC;
  // This runs ahead of the member loop and starts at member 0, whatever range.First is.
  if (mode == gisDrawTop && printing)
    DrawMembersOnTop(0, range.TopCached);

  // Inside the viewer's pass the members' labels and charts go into its caches when they are in
  // force; otherwise those kept on top are drawn after all members, below.
  const bool cacheInForce = viewer->ChartLabelCache() != 0;

  for (int i = range.First; i <= range.Last; ++i) {
    TGIS_LayerAbstract &member = *FItems[std::size_t(i)];
    // A member out of view is not painted, but it is still put to rest unless its dormant mode is
    // off.
    if (GisIsLayerInView(*viewer, member))
      DrawMember(member);
    else if (member.DormantMode() != gisLayerDormantOff)
      member.Dormant();
    // An interrupted pass still answers true; the remaining members and the on-top drawing are
    // left out.
    if (ViewerHourglassShake())
      return true;
  }

  if (cacheInForce && mode != gisDrawTop)
    return true;
  // The editor never edits in this program, so there are no editing points to add here.
  if (!viewer->InIncrementalPaint() && !cacheInForce)
    DrawMembersOnTop(range.First, range.Last);
  return true;
}

// The short form looks only at what is visible.
TGIS_Shape *TGIS_LayerProject::LocateEx(const TGIS_Point &_ptg, double _prec, int32_t, double &_dist,
                                        int32_t &_part, TGIS_Point &_proj)
{
  return LocateEx(_ptg, _prec, -1, _dist, _part, _proj, true);
}

TGIS_Shape *TGIS_LayerProject::LocateEx(const TGIS_Point &_ptg, double _prec, int32_t, double &_dist,
                                        int32_t &_part, TGIS_Point &_proj, bool _visibleOnly)
{
  // The uid names a shape of one layer; it means nothing to the members.
  const auto locate = [&](TGIS_LayerAbstract &_member, double &_d, int32_t &_p, TGIS_Point &_pr) -> TGIS_Shape * {
    if (auto *vector = dynamic_cast<TGIS_LayerVector *>(&_member))
      return vector->LocateEx(_ptg, _prec, -1, _d, _p, _pr, _visibleOnly);
    // A nested project searches its own members the same way and hands back its nearest shape as
    // one candidate. Kinds that are neither vector nor project yield nil.
    if (auto *project = dynamic_cast<TGIS_LayerProject *>(&_member))
      return project->LocateEx(_ptg, _prec, -1, _d, _p, _pr, _visibleOnly);
    return nullptr;
  };
  return GisLocateOverMembers(FItems, locate, _dist, _part, _proj);
}
