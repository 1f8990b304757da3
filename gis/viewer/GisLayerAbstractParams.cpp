// The layer's style sections: the selected one, and the ones in force at the viewer's scale.

#include "gis/viewer/GisLayerAbstract.h"

#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "gis/core/GisSqlQuery.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

// The zoom range of a section: a negative bound is a zoom (pixels per map unit), a non-negative
// one a ZoomEx.
bool InZoomRange(const TGIS_ParamsSection &_section, const TGIS_Viewer &_viewer)
{
  // In screen pixels also while a pass draws in device pixels.
  const double zoom = _viewer.Zoom() / _viewer.PixelScale();
  const double zoomEx = _viewer.ZoomEx();
  const double minZoom = _section.MinZoom();
  const double maxZoom = _section.MaxZoom();
  const bool aboveMin = minZoom < 0 ? std::abs(minZoom) <= zoom : zoomEx >= minZoom;
  const bool belowMax = maxZoom < 0 ? std::abs(maxZoom) >= zoom : zoomEx <= maxZoom;
  return aboveMin && belowMax;
}

bool InForce(const TGIS_ParamsSection &_section, const TGIS_Viewer &_viewer)
{
  if (_section.MinScale() != 0 || _section.MaxScale() <= GIS_PARAMS_RANGE_IN_FORCE) {
    const double scale = _viewer.ScaleAsFloat();
    return scale >= _section.MinScale() && scale <= _section.MaxScale();
  }
  return InZoomRange(_section, _viewer);
}

// Field bindings may have changed since the queries were compiled.
void RePrepareQueries(TGIS_ParamsSection &_section)
{
  auto *vector = dynamic_cast<TGIS_ParamsSectionVector *>(&_section);
  if (!vector)
    return;
  if (TGIS_SqlQuery *query = vector->QueryObj())
    query->RePrepare();
  const auto *render = dynamic_cast<TGIS_ParamsRender *>(vector->OwnParams(TGIS_ParamsVectorKind::Render));
  if (!render)
    return;
  if (TGIS_SqlQuery *expression = render->ExpressionObj())
    expression->RePrepare();
  for (const auto &chart : render->ChartObj())
    if (chart)
      chart->RePrepare();
}

} // namespace

TGIS_ParamsSection *TGIS_LayerAbstract::Params() const
{
  if (!FParamsList || FParamsList->Count() == 0)
    return nullptr;
  return FParamsList->GetItem(FParamsList->Selected());
}

void TGIS_LayerAbstract::SetParams(const TGIS_ParamsSection *value)
{
  if (TGIS_ParamsSection *selected = Params())
    selected->Assign(value);
}

void TGIS_LayerAbstract::PrepareParamsCache(const QString &_style)
{
  if (!FViewer || !FParamsList)
    return;
  paramsCache.clear();
  for (int32_t i = 0; i < FParamsList->Count(); ++i) {
    TGIS_ParamsSection *section = FParamsList->GetItem(i);
    if (!SameText(section->Style(), _style) || !InForce(*section, *FViewer))
      continue;
    RePrepareQueries(*section);
    section->InternalIndex = i;
    paramsCache.push_back(section);
  }
  FParamsList->SetSelected(0);
}

void TGIS_LayerAbstract::SelectCachedParamsEx(int32_t _index, bool _moveToEnd)
{
  if (_index < 0 || _index >= int32_t(paramsCache.size()) || !FParamsList)
    return;
  TGIS_ParamsSection *section = paramsCache[size_t(_index)];
  if (section == FParams)
    return;
  if (_moveToEnd && _index > 0) {
    paramsCache.erase(paramsCache.begin() + _index);
    paramsCache.push_back(section);
  }
  FParamsList->SetSelected(section->InternalIndex);
}
