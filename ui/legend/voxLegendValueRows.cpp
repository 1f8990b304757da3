// Which value rows a layer row gets under its "Legend:" node: per style section a row for each
// look it shows, or one row per thematic range when the look is rendered, and a row per chart
// value.

#include "ui/legend/voxLegendItems.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendGridZones.h"
#include "ui/legend/voxLegendGroupItem.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendRowContent.h"
#include "ui/legend/voxLegendValueItem.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisColors.h"
#include "gis/render/GisParams.h"
#include "gis/core/GisTypesUI.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerAbstract.h"

#include <cstdlib>

namespace {

// Rows one look may have: a rendering of many ranges is cut off here (and logged), so that a
// mistyped range count can't flood the legend.
constexpr int32_t MaxValueRowsPerLook = 1000;

// GIS_RENDER_SIZE is a marker stored in place of a real size: it means that the renderer supplies
// the size, so it must not be taken for a width.
bool IsRenderSize(int32_t AValue)
{
  return AValue == GIS_RENDER_SIZE;
}

// The colour counterpart of IsRenderSize: a colour equal to GIS_RENDER_COLOR is taken from the
// renderer's ranges.
bool IsRenderColor(TColor AValue)
{
  return AValue == GIS_RENDER_COLOR;
}

// Tests the values that marker, line, area and label have in common. Marker and line callers add
// their own size or width, which this base type is not asked for here.
bool FeatureIsRendered(const TGIS_ParamsFeature &AFeature)
{
  return IsRenderSize(AFeature.OutlineWidth()) || IsRenderColor(AFeature.Color()) ||
         IsRenderColor(AFeature.OutlineColor());
}

// The expression and ranges of a rendering that has legend entries.
bool HasRenderRanges(TGIS_ParamsSectionVector &ASection)
{
  // The counts are compared with 0 and not tested for being positive, since a negative count also
  // stands for ranges; RenderRowsOf takes its absolute value.
  TGIS_ParamsRender &render = *ASection.Render();
  return !render.Expression().isEmpty() && (render.Zones() != 0 || render.ZonesEx() != 0);
}

// Row counts after the cut, never negative and together at most MaxValueRowsPerLook. The zero
// defaults mean no range rows, which AddChartValueItems relies on when the chart's size isn't
// rendered.
struct TRenderRows
{
  int32_t ZonesEx = 0;
  int32_t Zones = 0;
};

// Takes the full number of ranges as 64 bits, as two 32-bit counts may add up to more than int32_t
// holds. Without a layer the name is left empty.
void LogTooManyRows(TGIS_LayerAbstract *ALayer, int64_t ARanges)
{
  const QString name = ALayer ? LegendReadLayer(*ALayer, [](TGIS_LayerAbstract &l) { return l.Name(); }, QString())
                              : QString();
  voxAppHelper().LogWarningMessage(QStringLiteral("The legend of layer \"%1\" shows %2 of %3 rendered ranges")
                                       .arg(name)
                                       .arg(MaxValueRowsPerLook)
                                       .arg(ARanges));
}

// The ranges of the rendering as rows (ZonesEx first), cut off at the limit of a look.
TRenderRows RenderRowsOf(TGIS_ParamsSectionVector &ASection, bool AOneMoreZone, TGIS_LayerAbstract *ALayer)
{
  TGIS_ParamsRender &render = *ASection.Render();
  // Widened before the absolute value is taken, because the smallest int32_t has no positive
  // counterpart in 32 bits.
  const int64_t zonesEx = std::llabs(int64_t(render.ZonesEx()));
  // The extra entry is added only where Zones has ranges: 3 or -3 zones give 4, while 0 stays 0
  // even for an area.
  const int64_t zones = std::llabs(int64_t(render.Zones())) + (AOneMoreZone && render.Zones() != 0 ? 1 : 0);
  TRenderRows rows;
  rows.ZonesEx = int32_t(std::min<int64_t>(zonesEx, MaxValueRowsPerLook));
  // Zones get what ZonesEx left over. With 700 and 500 ranges, 700 and 300 rows are made and the
  // log says 1000 of 1200; with 1000 or more ZonesEx there are no Zones rows.
  rows.Zones = int32_t(std::min<int64_t>(zones, MaxValueRowsPerLook - rows.ZonesEx));
  if (zonesEx + zones > MaxValueRowsPerLook)
    LogTooManyRows(ALayer, zonesEx + zones);
  return rows;
}

} // namespace

// Adds one child under the "Legend:" node and puts a value row on it. Does nothing while that node
// or the legend is absent.
void TLayerItem::AddValueItem(int32_t AParamsIdx, int32_t ARender, int32_t AChart, TLegendValueType AKind)
{
  TvoxGISControlLegend *legend = GetControlLegend();
  if (!legend || !FLegendNode)
    return;
  TvoxLegendNode *node = legend->AddChildKeepChecked(FLegendNode);
  node->SetCheckGroupType(ncgNone);
  // The pointer isn't kept here, as the row is reached through its node. The constructor fills the
  // row at once, so the handler called next sees a finished caption and sample.
  new TValueItem(AParamsIdx, ARender, AChart, AKind, node);
  legend->DoAfterAddNode(node);
}

// Shared by marker, line, area and label. A look that isn't rendered, or whose renderer has no
// expression or no ranges, gets a single plain row with ARender 0.
void TLayerItem::AddLookValueItems(int32_t AParamsIdx, TGIS_ParamsSectionVector *ASection, TLegendValueType AKind,
                                   bool ARendered, bool AOneMoreZone)
{
  if (!FLegendNode || !ASection)
    return;
  if (!ARendered || !HasRenderRanges(*ASection)) {
    AddValueItem(AParamsIdx, 0, 0, AKind);
    return;
  }
  // Everything is read before the first row: the rows' handlers may change the styles.
  const TRenderRows rows = RenderRowsOf(*ASection, AOneMoreZone, ContentLayer());
  // The sign of ARender tells the two kinds of range apart, and numbering starts at 1 because 0
  // means the section itself. ZonesEx 2 and Zones 3 give -1, -2, 1, 2, 3, with a further 4 for an
  // area.
  for (int32_t i = 1; i <= rows.ZonesEx; ++i)
    AddValueItem(AParamsIdx, -i, 0, AKind);
  for (int32_t i = 1; i <= rows.Zones; ++i)
    AddValueItem(AParamsIdx, i, 0, AKind);
}

void TLayerItem::AddMarkerValueItems(int32_t AParamsIdx, TGIS_ParamsSectionVector *ASection)
{
  if (!ASection)
    return;
  TGIS_ParamsMarker &marker = *ASection->Marker();
  const bool rendered = FeatureIsRendered(marker) || IsRenderSize(marker.Size());
  AddLookValueItems(AParamsIdx, ASection, lvtMarker, rendered, false);
}

void TLayerItem::AddLineValueItems(int32_t AParamsIdx, TGIS_ParamsSectionVector *ASection)
{
  if (!ASection)
    return;
  TGIS_ParamsLine &line = *ASection->Line();
  const bool rendered = FeatureIsRendered(line) || IsRenderSize(line.Width());
  AddLookValueItems(AParamsIdx, ASection, lvtLine, rendered, false);
}

void TLayerItem::AddAreaValueItems(int32_t AParamsIdx, TGIS_ParamsSectionVector *ASection)
{
  if (!ASection)
    return;
  // The area answers one legend entry more than its Zones ranges.
  AddLookValueItems(AParamsIdx, ASection, lvtArea, FeatureIsRendered(*ASection->Area()), true);
}

void TLayerItem::AddLabelValueItems(int32_t AParamsIdx, TGIS_ParamsSectionVector *ASection)
{
  if (!ASection)
    return;
  TGIS_ParamsLabel &labels = *ASection->Labels();
  // The same test as TValueItem::HasNoLabelSource, so no label row is made without a source. The
  // row tests again later, as the source can be emptied while it exists.
  if ((labels.Field() + labels.Value()).isEmpty())
    return;
  AddLookValueItems(AParamsIdx, ASection, lvtLabel, FeatureIsRendered(labels), false);
}

// Makes rows for the rendered sizes first, then one per chart value. With Zones 3, a rendered size
// and values at positions 2 and 4, the pairs of ARender and AChart are 1/2, 2/2, 3/2, 0/2 and 0/4.
void TLayerItem::AddChartValueItems(int32_t AParamsIdx, TGIS_ParamsSectionVector *ASection)
{
  if (!FLegendNode || !ASection)
    return;
  TGIS_ParamsRender &render = *ASection->Render();
  if (render.Chart().isEmpty())
    return;
  TRenderRows rows;
  if (IsRenderSize(ASection->Chart()->Size()) && HasRenderRanges(*ASection))
    rows = RenderRowsOf(*ASection, false, ContentLayer());
  // The positions are copied out before any row is added, since a handler run by AddValueItem may
  // change the renderer and with it the list being walked.
  std::vector<int32_t> positions;
  const auto &values = render.ChartObj();
  // Chart values start at position 2, and empty slots are skipped without renumbering. AChart
  // therefore stays the value's true position, which also counts the parts of the chart's legend
  // text.
  for (std::size_t k = 2; k < values.size(); ++k)
    if (values[k])
      positions.push_back(int32_t(k));
  for (int32_t i = 1; i <= rows.ZonesEx; ++i)
    AddValueItem(AParamsIdx, -i, 2, lvtChart);
  for (int32_t i = 1; i <= rows.Zones; ++i)
    AddValueItem(AParamsIdx, i, 2, lvtChart);
  for (int32_t position : positions)
    AddValueItem(AParamsIdx, 0, position, lvtChart);
}

// Goes through the style list and adds the rows of each section in a fixed order: marker, line,
// area, chart, label. Marker, line and area also need a shape type the layer supports; chart and
// label don't.
void TLayerItem::AddVectorValueItems(TGIS_LayerAbstract &ALayer)
{
  TvoxGISControlLegend *legend = GetControlLegend();
  auto *vector = dynamic_cast<TGIS_LayerVector *>(&ALayer);
  TGIS_ParamsList *list =
      LegendReadLayer(ALayer, [](TGIS_LayerAbstract &l) { return l.ParamsList(); }, static_cast<TGIS_ParamsList *>(nullptr));
  if (!legend || !vector || !list || !FLegendNode)
    return;
  const TGIS_ShapeSet shapes = vector->SupportedShapes();
  const bool points = shapes & (GisShapeSetOf(gisShapeTypePoint) | GisShapeSetOf(gisShapeTypeMultiPoint));
  const bool arcs = shapes & GisShapeSetOf(gisShapeTypeArc);
  const bool polygons = shapes & GisShapeSetOf(gisShapeTypePolygon);
  const bool showHiddenItems = legend->ShowHiddenLegendItems();
  const auto shown = [&](TGIS_ParamsFeature &AFeature) { return showHiddenItems || AFeature.ShowLegend(); };
  // The section is looked up again before every look: a handler of the rows made so far may
  // have changed the styles, and the rows of a section that is gone are not made.
  const auto sectionAt = [list](int32_t AIndex) -> TGIS_ParamsSection * {
    return AIndex < list->Count() ? list->GetItem(AIndex) : nullptr;
  };
  const auto vectorSectionAt = [&](int32_t AIndex) {
    return dynamic_cast<TGIS_ParamsSectionVector *>(sectionAt(AIndex));
  };
  // Count() is read again on each pass, so a list shortened by a handler ends the loop in time.
  for (int32_t i = 0; i < list->Count(); ++i) {
    TGIS_ParamsSection *section = sectionAt(i);
    auto *vectorSection = dynamic_cast<TGIS_ParamsSectionVector *>(section);
    // Also taken when the section is null. Such an entry gets one pixel row, without regard to
    // ShowHiddenSections.
    if (!vectorSection) {
      AddValueItem(i, 0, 0, lvtPixel);
      continue;
    }
    if (!legend->ShowHiddenSections() && !vectorSection->Visible())
      continue;
    if (points && shown(*vectorSection->Marker()))
      AddMarkerValueItems(i, vectorSection);
    // The order of the conditions matters: the lookup may give null, and only the && after it
    // keeps shown() from reading through that pointer. The same holds for the three looks below.
    if (arcs && (vectorSection = vectorSectionAt(i)) && shown(*vectorSection->Line()))
      AddLineValueItems(i, vectorSection);
    if (polygons && (vectorSection = vectorSectionAt(i)) && shown(*vectorSection->Area()))
      AddAreaValueItems(i, vectorSection);
    if ((vectorSection = vectorSectionAt(i)) && shown(*vectorSection->Chart()))
      AddChartValueItems(i, vectorSection);
    if ((vectorSection = vectorSectionAt(i)) && shown(*vectorSection->Labels()) &&
        (legend->ShowHiddenLabels() || vectorSection->Labels()->Visible()))
      AddLabelValueItems(i, vectorSection);
  }
}

void TLayerItem::AddGridValueItems(TGIS_LayerAbstract &ALayer)
{
  const QStringList zones = LegendReadLayer(ALayer, &LegendGridZoneLines, QStringList());
  // The row keeps the zone's number in the full list, not a running count of rows: if the second
  // of three zones has no text, the rows get 0 and 2.
  for (qsizetype i = 0; i < zones.size(); ++i)
    if (LegendGridZoneHasText(zones[i]))
      AddValueItem(int32_t(i), 0, 0, lvtPixel);
}

// Brings the three switch cells of the "Legend:" row up to date through its group item. Does
// nothing if the node is absent or carries another kind of item.
void TLayerItem::SummarizeLegendGroup()
{
  auto *group = FLegendNode ? dynamic_cast<TLegendGroupItem *>(FLegendNode->Data()) : nullptr;
  if (!group)
    return;
  group->ActualizeIncludeInLegend();
  group->ActualizeSectionVisible();
  group->ActualizeLabelVisible();
}
