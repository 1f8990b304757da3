// A value row of the legend: how it is made and refilled, which of its cells may be edited, and
// the parts of a chart's legend text that chart rows show.

#include "ui/legend/voxLegendValueItem.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendRowContent.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisMetafile.h"
#include "gis/render/GisParams.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"

#include <algorithm>

namespace {

// Both limits belong to the range, so a scale equal to MinScale or MaxScale still shows the row.
bool WithinRange(double AValue, double AMin, double AMax)
{
  return AValue >= AMin && AValue <= AMax;
}

// An Exception carries its own message text; for other errors what() is read as UTF-8. The layer's
// name goes through LegendReadLayer with an empty string as the fallback.
void LogSampleFailure(TGIS_LayerAbstract &ALayer, const std::exception &AError)
{
  const auto *error = dynamic_cast<const Exception *>(&AError);
  const QString reason = error ? error->Message() : QString::fromUtf8(AError.what());
  const QString name = LegendReadLayer(ALayer, [](TGIS_LayerAbstract &l) { return l.Name(); }, QString());
  voxAppHelper().LogErrorMessage(QStringLiteral("Can't draw a legend sample of layer \"%1\": %2").arg(name, reason));
}

// Gives nullptr for a null section as well as for a non-vector one, since dynamic_cast of a null
// pointer yields null. Callers need only the one check.
TGIS_ParamsChart *ChartOf(TGIS_ParamsSection *ASection)
{
  auto *vector = dynamic_cast<TGIS_ParamsSectionVector *>(ASection);
  return vector ? vector->Chart() : nullptr;
}

} // namespace

// Enters the node in the legend's list of value nodes and fills the row before returning, so the
// caller gets a row with caption, visibility and sample already set. A failure while filling is
// undone here and passed on.
TValueItem::TValueItem(int32_t AParamsIdx, int32_t ARender, int32_t AChart, TLegendValueType ALegendValueType,
                       TvoxLegendNode *ANode)
    : TLegendItem(ANode), FParamsIdx(AParamsIdx), FRender(ARender), FChart(AChart), FLegendValueType(ALegendValueType)
{
  TvoxGISControlLegend *legend = GetControlLegend();
  if (legend)
    legend->FValueItemNodes.push_back(FNode);
  try {
    // The row's sample may want the built-in image list (only while the tree has none).
    if (legend)
      legend->SetImages(legend->Images());
    FillContent();
  } catch (...) {
    // The destructor doesn't run for an object whose constructor throws, so the list entry must be
    // taken back by hand. Otherwise FValueItemNodes would keep the node of a row that was never
    // finished.
    if (legend) {
      auto &nodes = legend->FValueItemNodes;
      nodes.erase(std::remove(nodes.begin(), nodes.end(), FNode), nodes.end());
    }
    // The node must not go on pointing to this object, whose memory is released once the exception
    // leaves the constructor. The comparison leaves data alone that belongs to another item.
    if (FNode && FNode->Data() == this)
      FNode->TakeData();
    throw;
  }
}

TValueItem::~TValueItem()
{
  FGISMetafile.reset();
  if (TvoxGISControlLegend *legend = GetControlLegend()) {
    auto &nodes = legend->FValueItemNodes;
    nodes.erase(std::remove(nodes.begin(), nodes.end(), FNode), nodes.end());
    // Asked only after this row's node is off the list, so that the row being destroyed is no
    // longer counted among the value nodes.
    if (!legend->NeedsBuiltInImages())
      legend->ReleaseBuiltInImages();
  }
}

TGIS_LayerAbstract *TValueItem::LiveLayer() const
{
  // Only a layer still in the viewer is read; one that left it may be gone.
  TLayerItem *parent = GetParentLayerItem();
  return parent ? parent->GetLayer() : nullptr;
}

TGIS_ParamsSection *TValueItem::ParamsSection() const
{
  // The section counts only while the layer still holds it where the row found it: after the
  // styles changed, and until the rebuild that follows, the row has no section.
  TGIS_LayerAbstract *layer = LiveLayer();
  // FParamsSection may point to a section that has been deleted. Below it is only compared with
  // the pointers the layer holds now, and it is handed out only after a match.
  if (!layer || !FParamsSection)
    return nullptr;
  return LegendReadLayer(
      *layer,
      [this](TGIS_LayerAbstract &l) -> TGIS_ParamsSection * {
        // A pixel row took its section from Params() and not from the list, so that is checked
        // first. Its FParamsIdx can be a grid zone's number, which says nothing about a place in
        // the style list.
        if (FLegendValueType == lvtPixel && l.Params() == FParamsSection)
          return FParamsSection;
        TGIS_ParamsList *list = l.ParamsList();
        if (list && FParamsIdx >= 0 && FParamsIdx < list->Count() && list->GetItem(FParamsIdx) == FParamsSection)
          return FParamsSection;
        return nullptr;
      },
      static_cast<TGIS_ParamsSection *>(nullptr));
}

// Finds the section anew, tests it against the map's scale and, for list sections, the zoom, then
// either draws the sample or hides the row. Without a live layer the row keeps the state it had.
void TValueItem::FillContent()
{
  TvoxGISControlLegend *legend = GetControlLegend();
  if (!legend || !FNode)
    return;
  // Each way out below must reach one EndUpdate, which is why the catch block calls it too before
  // passing the exception on.
  legend->BeginUpdate();
  try {
    TGIS_LayerAbstract *layer = LiveLayer();
    if (layer) {
      // Shown first and hidden again below if out of range, so a row hidden by an earlier fill
      // comes back when the map returns to its range.
      legend->SetNodeHidden(FNode, false);
      const double scale = legend->Scale();
      bool shown = false;
      // Pixel rows share the layer's own Params() and are tested by scale alone. Their caption
      // isn't set here: it comes with the sample, in ApplyGridSampleParams.
      if (FLegendValueType == lvtPixel) {
        FParamsSection = LegendReadLayer(*layer, [](TGIS_LayerAbstract &l) { return l.Params(); },
                                         static_cast<TGIS_ParamsSection *>(nullptr));
        shown = FParamsSection && WithinRange(scale, FParamsSection->MinScale(), FParamsSection->MaxScale());
      } else {
        // Cleared before the lookup, so that if the read throws, the row isn't left with the
        // section of an earlier fill.
        FParamsSection = nullptr;
        FParamsSection = LegendReadLayer(
            *layer,
            [this](TGIS_LayerAbstract &l) -> TGIS_ParamsSection * {
              TGIS_ParamsList *list = l.ParamsList();
              return list && FParamsIdx >= 0 && FParamsIdx < list->Count() ? list->GetItem(FParamsIdx) : nullptr;
            },
            static_cast<TGIS_ParamsSection *>(nullptr));
        // The layer's own viewer goes before the legend's. With neither there is no zoom to
        // compare, and the zoom test below is passed over instead of being made with 0.
        TGIS_Viewer *viewer = layer->Viewer() ? layer->Viewer() : legend->GIS_Viewer();
        const double zoom = viewer ? viewer->ZoomEx() : 0;
        if (FParamsSection && (!viewer || WithinRange(zoom, FParamsSection->MinZoom(), FParamsSection->MaxZoom())) &&
            WithinRange(scale, FParamsSection->MinScale(), FParamsSection->MaxScale())) {
          SetItemCaption(FParamsSection->Legend());
          shown = true;
        }
      }
      if (shown) {
        if (!FGISMetafile)
          FGISMetafile = std::make_unique<TGIS_Metafile>();
        DrawSampleSafely(*layer);
        // The charset held so far is also the fallback, so a failed read leaves it unchanged.
        FFontCharset = LegendReadLayer(*layer, [](TGIS_LayerAbstract &l) { return l.Charset(); }, FFontCharset);
      } else {
        legend->SetNodeHidden(FNode, true);
      }
    }
  } catch (...) {
    legend->EndUpdate();
    throw;
  }
  legend->EndUpdate();
}

void TValueItem::DrawSampleSafely(TGIS_LayerAbstract &ALayer)
{
  // The fill runs from the viewer's paint notification: a style that can't be drawn leaves the
  // row without a sample instead of ending the legend's refresh.
  try {
    PrepareSampleViewer();
    DrawSample();
  } catch (const std::exception &error) {
    // Replaces whatever was drawn before the failure, so no half-finished picture is left for the
    // painter. Only std::exception is handled here; anything else goes on to FillContent, which
    // ends the update and rethrows.
    FGISMetafile = std::make_unique<TGIS_Metafile>();
    TvoxGISControlLegend *legend = GetControlLegend();
    if (legend && legend->NoteSampleFailure(&ALayer))
      LogSampleFailure(ALayer, error);
  }
}

// --- Cell kinds ---------------------------------------------------------------------------------

TCellTypeEx TValueItem::SwitchCellType(bool AQuickEdit, bool AEmpty) const
{
  TvoxGISControlLegend *legend = GetControlLegend();
  if (!legend || AEmpty)
    return cteDisabledEmpty;
  TGIS_LayerAbstract *layer = LiveLayer();
  if (!layer)
    return cteDisabledBoolean;
  // With quick edit off the && stops early, and the host isn't asked about the layer at all.
  return AQuickEdit && legend->DoGetAllowToSetLayerPropertiesForLayer(layer, true) ? cteEnabledBoolean
                                                                                   : cteDisabledBoolean;
}

// Tells whether a switch cell stays empty. A row without a current vector section counts as having
// no source, marker, line, area and chart rows always have one, and a label row needs a field or a
// fixed value.
bool TValueItem::HasNoLabelSource() const
{
  auto *section = dynamic_cast<TGIS_ParamsSectionVector *>(ParamsSection());
  if (!section)
    return true;
  if (FLegendValueType != lvtLabel)
    return false;
  TGIS_ParamsLabel *labels = section->Labels();
  return (labels->Field() + labels->Value()).isEmpty();
}

TCellTypeEx TValueItem::GetCaptionCellTypeEx() const
{
  TvoxGISControlLegend *legend = GetControlLegend();
  return PermittedCellType(LiveLayer(), legend && legend->QuickEditCaption(), cteEnabledText, cteDisabledText);
}

TCellTypeEx TValueItem::GetIncludeInLegendCellTypeEx() const
{
  TvoxGISControlLegend *legend = GetControlLegend();
  return SwitchCellType(legend && legend->QuickEditIncludeInLegend(), HasNoLabelSource());
}

// Passes false for AEmpty, so unlike the two cells that ask HasNoLabelSource this one shows a box
// on pixel rows and on labels without a source too.
TCellTypeEx TValueItem::GetSectionVisibleCellTypeEx() const
{
  TvoxGISControlLegend *legend = GetControlLegend();
  return SwitchCellType(legend && legend->QuickEditSectionVisible(), false);
}

TCellTypeEx TValueItem::GetLabelVisibleCellTypeEx() const
{
  TvoxGISControlLegend *legend = GetControlLegend();
  return SwitchCellType(legend && legend->QuickEditLabelVisible(), HasNoLabelSource());
}

// --- Chart legend parts -------------------------------------------------------------------------

QString GetChartLegendPart(TGIS_ParamsSection *ASection, int32_t AIndex)
{
  TGIS_ParamsChart *chart = AIndex == 0 ? nullptr : ChartOf(ASection);
  if (!chart)
    return QString();
  // For "a:b:c", position 1 gives "b": the first colon drops "a" and moves to position 1, the
  // second one ends the loop. Position 5 runs to the end of the text and gives "c".
  const QString &text = chart->Legend();
  QString part;
  int32_t position = 0;
  for (const QChar c : text) {
    if (c != QLatin1Char(':')) {
      part += c;
      continue;
    }
    // Tested before the part is cleared, so the text gathered for the wanted position survives the
    // break.
    if (position == AIndex)
      break;
    part.clear();
    ++position;
  }
  return part;
}

void SetChartLegendPart(TGIS_ParamsSection *ASection, int32_t AIndex, const QString &AText)
{
  TGIS_ParamsChart *chart = AIndex == 0 ? nullptr : ChartOf(ASection);
  if (!chart)
    return;
  const QString &text = chart->Legend();
  QString result;
  result.reserve(text.size() + AText.size());
  int32_t position = 0;
  for (const QChar c : text) {
    // Separators are always copied, so the number of parts the old text had is kept. For "a:b:c"
    // with position 1 and "X", the new text goes in right after the first colon, "b" is skipped,
    // and the result is "a:X:c".
    if (c == QLatin1Char(':')) {
      result += c;
      ++position;
      if (position == AIndex)
        result += AText;
    } else if (position != AIndex) {
      result += c;
    }
  }
  // Set only once the new text is complete, because the loop reads the chart's old legend through
  // a reference. If the position was never reached, the same text is written back.
  chart->SetLegend(result);
}
