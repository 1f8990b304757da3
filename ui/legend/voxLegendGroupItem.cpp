// The "Legend:" node's switch cells: a summary of the layer's style flags, and the write of a
// changed cell into all of them.

#include "ui/legend/voxLegendGroupItem.h"

#include "ui/legend/voxLegendGridZones.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendRowContent.h"

#include "gis/render/GisParams.h"
#include "gis/core/GisTypesUI.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "services/voxLayerKinds.h"

#include <algorithm>
#include <functional>

namespace {

// Counts flags: 1 when every counted flag is on, 0 when every one is off, Null when they are
// mixed or none was counted.
class TTriStateSummary
{
public:
  void Count(bool AOn)
  {
    if (AOn)
      FNone = false;
    else
      FAll = false;
  }
  QVariant Value() const
  {
    if (FAll && !FNone)
      return QVariant(1);
    if (FNone && !FAll)
      return QVariant(0);
    return QVariant();
  }

private:
  bool FAll = true;
  bool FNone = true;
};

// The looks of a vector section whose ShowLegend the "Legend:" row sums up and writes: the
// marker, line and area as the layer's shapes need them, the chart when it has legend entries,
// the labels always.
std::vector<TGIS_ParamsFeature *> LegendLooksOf(TGIS_ParamsSectionVector &ASection, TGIS_ShapeSet AShapes)
{
  std::vector<TGIS_ParamsFeature *> looks;
  if (AShapes & (GisShapeSetOf(gisShapeTypePoint) | GisShapeSetOf(gisShapeTypeMultiPoint)))
    looks.push_back(ASection.Marker());
  if (AShapes & GisShapeSetOf(gisShapeTypeArc))
    looks.push_back(ASection.Line());
  if (AShapes & GisShapeSetOf(gisShapeTypePolygon))
    looks.push_back(ASection.Area());
  TGIS_ParamsRender &render = *ASection.Render();
  const bool renderedChart = ASection.Chart()->Size() == GIS_RENDER_SIZE && !render.Expression().isEmpty() &&
                             (render.Zones() != 0 || render.ZonesEx() != 0);
  if (!render.Chart().isEmpty() && (renderedChart || render.ChartObj().size() > 1))
    looks.push_back(ASection.Chart());
  looks.push_back(ASection.Labels());
  return looks;
}

// Every section of the layer's style list, in order; nothing when the list can't be read.
void ForEachSection(TGIS_LayerAbstract &ALayer, const std::function<void(TGIS_ParamsSection &)> &AVisit)
{
  TGIS_ParamsList *list =
      LegendReadLayer(ALayer, [](TGIS_LayerAbstract &l) { return l.ParamsList(); }, static_cast<TGIS_ParamsList *>(nullptr));
  if (!list)
    return;
  for (int32_t i = 0; i < list->Count(); ++i)
    AVisit(*list->GetItem(i));
}

} // namespace

TGIS_LayerAbstract *TLegendGroupItem::LiveLayer() const
{
  // Only a layer still in the viewer is read or written; one that left it may be gone.
  TLayerItem *parent = GetParentLayerItem();
  return parent ? parent->GetLayer() : nullptr;
}

TCellTypeEx TLegendGroupItem::SwitchCellType(bool AQuickEdit) const
{
  return PermittedCellType(LiveLayer(), AQuickEdit, cteEnabledBoolean, cteDisabledBoolean);
}

TCellTypeEx TLegendGroupItem::GetIncludeInLegendCellTypeEx() const
{
  TvoxGISControlLegend *legend = GetControlLegend();
  return SwitchCellType(legend && legend->QuickEditIncludeInLegend());
}

TCellTypeEx TLegendGroupItem::GetSectionVisibleCellTypeEx() const
{
  TvoxGISControlLegend *legend = GetControlLegend();
  return SwitchCellType(legend && legend->QuickEditSectionVisible());
}

TCellTypeEx TLegendGroupItem::GetLabelVisibleCellTypeEx() const
{
  TvoxGISControlLegend *legend = GetControlLegend();
  return SwitchCellType(legend && legend->QuickEditLabelVisible());
}

void TLegendGroupItem::WriteSummaryCell(
    int ABuiltInIndex, const std::function<void(TGIS_LayerAbstract &ALayer, const TFlagCount &ACount)> &ACountFlags)
{
  TvoxGISControlLegend *legend = GetControlLegend();
  TGIS_LayerAbstract *layer = LiveLayer();
  if (!legend || !FNode || !layer)
    return;
  TTriStateSummary summary;
  ACountFlags(*layer, [&summary](bool AOn) { summary.Count(AOn); });
  LegendWriteSwitchCell(*legend, FNode, ABuiltInIndex, summary.Value());
}

void TLegendGroupItem::WriteCellToLayer(int ABuiltInIndex,
                                        const std::function<void(TGIS_LayerAbstract &ALayer, bool AOn)> &AWrite)
{
  TvoxGISControlLegend *legend = GetControlLegend();
  TGIS_LayerAbstract *layer = LiveLayer();
  if (!legend || !FNode || !layer)
    return;
  const QVariant value = LegendSwitchCellValueOf(*legend, FNode, ABuiltInIndex);
  if (value.isValid())
    AWrite(*layer, value.toInt() != 0);
}

// --- Styles to cells ----------------------------------------------------------------------------

void TLegendGroupItem::ActualizeSectionVisible()
{
  WriteSummaryCell(bicSectionVisible, [](TGIS_LayerAbstract &ALayer, const TFlagCount &ACount) {
    ForEachSection(ALayer, [&](TGIS_ParamsSection &ASection) { ACount(ASection.Visible()); });
  });
}

void TLegendGroupItem::ActualizeLabelVisible()
{
  WriteSummaryCell(bicLabelVisible, [](TGIS_LayerAbstract &ALayer, const TFlagCount &ACount) {
    ForEachSection(ALayer, [&](TGIS_ParamsSection &ASection) {
      if (auto *vector = dynamic_cast<TGIS_ParamsSectionVector *>(&ASection))
        ACount(vector->Labels()->Visible());
    });
  });
}

void TLegendGroupItem::ActualizeIncludeInLegend()
{
  WriteSummaryCell(bicIncludeInLegend, [](TGIS_LayerAbstract &ALayer, const TFlagCount &ACount) {
    // A grid layer with zones that carry legend texts counts as in the legend; any other layer that
    // is not a vector one counts nothing.
    if (TGIS_LayerAbstractHelper::voxIsPixelLayer(ALayer)) {
      const QStringList zones = LegendReadLayer(ALayer, &LegendGridZoneLines, QStringList());
      if (std::any_of(zones.begin(), zones.end(), &LegendGridZoneHasText))
        ACount(true);
    } else if (auto *vector = dynamic_cast<TGIS_LayerVector *>(&ALayer)) {
      const TGIS_ShapeSet shapes = vector->SupportedShapes();
      ForEachSection(ALayer, [&](TGIS_ParamsSection &ASection) {
        auto *section = dynamic_cast<TGIS_ParamsSectionVector *>(&ASection);
        if (!section) {
          // A section of another kind is always in the legend.
          ACount(true);
          return;
        }
        for (TGIS_ParamsFeature *look : LegendLooksOf(*section, shapes))
          ACount(look->ShowLegend());
      });
    }
  });
}

// --- Cells to styles ----------------------------------------------------------------------------

void TLegendGroupItem::ActualizeValueItemsSectionVisible()
{
  WriteCellToLayer(bicSectionVisible, [](TGIS_LayerAbstract &ALayer, bool AOn) {
    ForEachSection(ALayer, [&](TGIS_ParamsSection &ASection) { ASection.SetVisible(AOn); });
  });
}

void TLegendGroupItem::ActualizeValueItemsLabelVisible()
{
  WriteCellToLayer(bicLabelVisible, [](TGIS_LayerAbstract &ALayer, bool AOn) {
    ForEachSection(ALayer, [&](TGIS_ParamsSection &ASection) {
      if (auto *vector = dynamic_cast<TGIS_ParamsSectionVector *>(&ASection))
        vector->Labels()->SetVisible(AOn);
    });
  });
}

void TLegendGroupItem::ActualizeValueItemsIncludeInLegend()
{
  // Only the looks of a vector layer's sections are written.
  WriteCellToLayer(bicIncludeInLegend, [](TGIS_LayerAbstract &ALayer, bool AOn) {
    auto *vector = dynamic_cast<TGIS_LayerVector *>(&ALayer);
    if (!vector)
      return;
    const TGIS_ShapeSet shapes = vector->SupportedShapes();
    ForEachSection(ALayer, [&](TGIS_ParamsSection &ASection) {
      if (auto *section = dynamic_cast<TGIS_ParamsSectionVector *>(&ASection))
        for (TGIS_ParamsFeature *look : LegendLooksOf(*section, shapes))
          look->SetShowLegend(AOn);
    });
  });
}
