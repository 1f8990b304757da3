#include "gis/viewer/GisCompoundLayerAbstract.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerDrawRules.h"
#include "gis/viewer/GisLayerMembers.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/SysUtils.h"

namespace {

bool ViewerCanDrawCompound(const TGIS_Viewer *_viewer)
{
  return _viewer && _viewer->Zoom() > 0;
}

} // namespace

TGIS_CompoundLayerAbstract::TGIS_CompoundLayerAbstract()
{
  ParamsList()->SetUp(std::make_unique<TGIS_ParamsSection>());
  SetSubLayers(std::make_unique<TGIS_LayerAbstractList>());
  IsModified = false;
}

TGIS_LayerAbstract *TGIS_CompoundLayerAbstract::Add(std::unique_ptr<TGIS_LayerAbstract> _layer)
{
  TGIS_LayerAbstract *const layer = _layer.get();
  if (!layer)
    return nullptr;
  if (!SubLayers())
    SetSubLayers(std::make_unique<TGIS_LayerAbstractList>());
  layer->SetViewer(Viewer());
  layer->SetParentLayer(this);
  if (!layer->IsOpened())
    layer->Open();
  if (layer->Caption().isEmpty())
    layer->SetCaption(layer->Name());
  if (Get(layer->Name()))
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYEREXIST), layer->Name(), 0);
  SubLayers()->push_back(std::move(_layer));
  RecalcExtent();
  layer->ReadConfig();
  if (layer->IsPersistent())
    IsModified = true;
  return layer;
}

TGIS_LayerAbstract *TGIS_CompoundLayerAbstract::Get(const QString &_name) const
{
  if (!SubLayers())
    return nullptr;
  for (const auto &member : Members())
    if (SameText(member->Name(), _name))
      return member.get();
  return nullptr;
}

TGIS_LayerAbstract *TGIS_CompoundLayerAbstract::GetLayer(int32_t _index) const
{
  if (_index < 0 || _index >= LayersCount())
    return nullptr;
  return Members()[std::size_t(_index)].get();
}

int32_t TGIS_CompoundLayerAbstract::LayersCount() const
{
  return SubLayers() ? int32_t(SubLayers()->size()) : 0;
}

QString TGIS_CompoundLayerAbstract::FileCopyrights() const
{
  return SubLayers() ? GisMembersCopyrights(Members()) : QString();
}

void TGIS_CompoundLayerAbstract::SetViewer(TGIS_Viewer *value)
{
  TGIS_LayerAbstract::SetViewer(value);
  if (SubLayers())
    for (const auto &member : Members())
      member->SetViewer(value);
}

void TGIS_CompoundLayerAbstract::StampAndReadConfig()
{
  TGIS_LayerAbstract::StampAndReadConfig();
  FFileInfo = QStringLiteral("Generic Compound Layer");
}

void TGIS_CompoundLayerAbstract::ApplyConfigParams()
{
  TGIS_LayerAbstract::ApplyConfigParams();
  View3D.Mode = gis3DLayerTypeOff;
}

void TGIS_CompoundLayerAbstract::Paint()
{
  if (OnPaintLayer)
    OnPaintLayer(Viewer(), this);
  else
    Draw();
}

bool TGIS_CompoundLayerAbstract::Draw()
{
  TGIS_Viewer *viewer = Viewer();
  if (!ViewerCanDrawCompound(viewer) || viewer->IsEmpty() || !SubLayers())
    return false;
  for (const auto &item : Members()) {
    TGIS_LayerAbstract &member = *item;
    if (GisIsLayerInView(*viewer, member)) {
      if (!viewer->InIncrementalPaint() || member.IncrementalPaint()) {
        const int32_t handle = viewer->LockTransparent(member.Transparency(), member.Addition());
        GisRunLayerPaintStep(*viewer, member.Name(), [&] {
          member.Paint();
          if (!member.LabelsOnTop()) {
            member.PaintChart();
            member.PaintLabel();
          }
        });
        viewer->UnlockTransparent(handle);
      }
    } else if (member.DormantMode() != gisLayerDormantOff) {
      member.Dormant();
    }
    if (ViewerHourglassShake())
      break;
  }
  return true;
}

void TGIS_CompoundLayerAbstract::DrawEditingPoints()
{
  if (SubLayers())
    for (const auto &member : Members())
      member->DrawEditingPoints();
}

void TGIS_CompoundLayerAbstract::PaintLabel()
{
  if (SubLayers())
    for (const auto &member : Members())
      member->PaintLabel();
}

void TGIS_CompoundLayerAbstract::PaintChart()
{
  if (SubLayers())
    for (const auto &member : Members())
      member->PaintChart();
}

bool TGIS_CompoundLayerAbstract::DrawLabel()
{
  bool result = false;
  if (SubLayers())
    for (const auto &member : Members())
      result = member->DrawLabel();
  return result;
}

bool TGIS_CompoundLayerAbstract::DrawChart()
{
  bool result = false;
  if (SubLayers())
    for (const auto &member : Members())
      result = member->DrawChart();
  return result;
}

void TGIS_CompoundLayerAbstract::RevertAll()
{
  if (SubLayers())
    for (const auto &member : Members())
      member->RevertAll();
}

void TGIS_CompoundLayerAbstract::RecalcExtent()
{
  if (SubLayers())
    FExtent = GisMembersProjectedExtent(Members());
}

void TGIS_CompoundLayerAbstract::RecalcProjectedExtent()
{
  if (SubLayers())
    FProjectedExtent = GisMembersProjectedExtent(Members());
}

TGIS_Shape *TGIS_CompoundLayerVector::LocateEx(const TGIS_Point &_ptg, double _prec, int32_t, double &_dist,
                                               int32_t &_part, TGIS_Point &_proj, bool _visibleOnly)
{
  if (!SubLayers())
    return nullptr;
  const auto locate = [&](TGIS_LayerAbstract &_member, double &_d, int32_t &_p, TGIS_Point &_pr) -> TGIS_Shape * {
    if (auto *vector = dynamic_cast<TGIS_LayerVector *>(&_member))
      return vector->LocateEx(_ptg, _prec, -1, _d, _p, _pr, _visibleOnly);
    if (auto *compound = dynamic_cast<TGIS_CompoundLayerVector *>(&_member))
      return compound->LocateEx(_ptg, _prec, -1, _d, _p, _pr, _visibleOnly);
    return nullptr;
  };
  return GisLocateOverMembers(Members(), locate, _dist, _part, _proj);
}
