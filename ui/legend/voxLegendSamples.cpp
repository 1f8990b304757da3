// The symbol samples of value rows: the legend's sample viewer with its four one-shape layers,
// and how a row's style is put on the sample layer and drawn into the row's picture.

#include "ui/legend/voxLegendValueItem.h"

#include "gis/viewer/GisViewerWMF.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendGridZones.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendRowContent.h"

#include "gis/core/GisMetafile.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/render/GisParams.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisPaintException.h"
#include "services/voxLayerKinds.h"

#include <QPalette>

#include <array>

namespace {

struct TSampleLayerSpec
{
  const char *Name;
  TGIS_ShapeType ShapeType;
  // The outline drawn into the layer's shape before every sample; none for the point.
  std::vector<TGIS_Point> Points;
};

// Index by index: the point (markers, charts, labels), the line, the area and the grid zone.
const std::array<TSampleLayerSpec, 4> &SampleLayerSpecs()
{
  static const std::array<TSampleLayerSpec, 4> specs = {{
      {"ENUM_gisShapeTypePoint", gisShapeTypePoint, {}},
      {"ENUM_gisShapeTypeArc", gisShapeTypeArc, {{-16, -16}, {16, 16}}},
      {"ENUM_gisShapeTypePolygon", gisShapeTypePolygon, {{-16, -16}, {16, 16}, {16, -16}, {-16, -16}}},
      {"ENUM_gisShapeTypePixel", gisShapeTypePolygon, {{-16, -16}, {-16, 16}, {16, 16}, {16, -16}, {-16, -16}}},
  }};
  return specs;
}

constexpr int SamplePointLayer = 0;
constexpr int SampleLineLayer = 1;
constexpr int SampleAreaLayer = 2;
constexpr int SampleGridLayer = 3;
constexpr int SampleSize = 16;
// The shapes reach far beyond the picture, which shows only their middle.
constexpr double SampleZoomFactor = 20000;

int SampleLayerIndexOf(TLegendValueType AKind)
{
  switch (AKind) {
  case lvtPixel: return SampleGridLayer;
  case lvtLine: return SampleLineLayer;
  case lvtArea: return SampleAreaLayer;
  default: return SamplePointLayer;
  }
}

TGIS_LayerVector *SampleLayer(TGIS_ViewerWMF &AViewer, int AIndex)
{
  return static_cast<TGIS_LayerVector *>(AViewer.Items()[std::size_t(AIndex)].get());
}

TColor TColorOf(const QColor &AColor)
{
  return TColor(uint32_t(AColor.red()) | uint32_t(AColor.green()) << 8 | uint32_t(AColor.blue()) << 16);
}

// The chart text of a sample that shows the value at position AChart alone: eleven fields
// (positions 0 to 10), all empty but a 2 at AChart, and for pies a 1 at position 10.
QString SampleChartText(int32_t AChart, bool APie)
{
  QString text = QStringLiteral("::");
  for (int32_t i = 1; i <= 8; ++i) {
    if (i == AChart - 1)
      text += QLatin1Char('2');
    text += QLatin1Char(':');
  }
  if (APie)
    text += QLatin1Char('1');
  return text;
}

} // namespace

void TvoxGISControlLegend::RecreateViewerWMF(int32_t AWidth, int32_t AHeight)
{
  FSampleViewerPlaced = false;
  FViewerWMF.reset();
  auto viewer = std::make_unique<TGIS_ViewerWMF>(AWidth, AHeight);
  viewer->SetIncrementalPaint(false);
  viewer->SetGDIType(FGDIType);
  // A sample that can't be drawn is no sample: the row keeps an empty one instead of a part.
  viewer->OnPaintException = [](TGIS_Object *, const EGIS_PaintException &AError) { throw AError; };
  for (const TSampleLayerSpec &spec : SampleLayerSpecs()) {
    auto layer = std::make_unique<TGIS_LayerVector>();
    layer->SetName(QString::fromLatin1(spec.Name));
    TGIS_LayerVector *added = static_cast<TGIS_LayerVector *>(viewer->Add(std::move(layer)));
    // Opening allowed every kind; the sample layer holds its one.
    added->SetSupportedShapes(GisShapeSetOf(spec.ShapeType));
    TGIS_Shape *shape = added->CreateShape(spec.ShapeType);
    shape->Lock(gisLockExtent);
    shape->AddPart();
    shape->AddPoint(TGIS_Point{0, 0});
    shape->Unlock();
  }
  FViewerWMF = std::move(viewer);
}

bool TvoxGISControlLegend::NoteSampleFailure(const TGIS_LayerAbstract *ALayer)
{
  return ALayer && FSampleFailures.insert(ALayer->Serial()).second;
}

TGIS_ViewerWMF &TvoxGISControlLegend::PlacedSampleViewer(int32_t AWidth, int32_t AHeight, bool AFresh)
{
  const bool usable = FViewerWMF && FSampleViewerPlaced && FViewerWMF->Metafile() &&
                      FViewerWMF->Metafile()->Width() == AWidth && FViewerWMF->Metafile()->Height() == AHeight &&
                      FViewerWMF->GDIType() == FGDIType;
  if (usable && !AFresh)
    return *FViewerWMF;
  RecreateViewerWMF(AWidth, AHeight);
  TGIS_ViewerWMF &viewer = *FViewerWMF;
  // Every surface draws at 96 pixels per inch (logical pixels), the legend's font included.
  const auto &specs = SampleLayerSpecs();
  for (int i = SampleLineLayer; i <= SampleGridLayer; ++i) {
    TGIS_Shape *shape = SampleLayer(viewer, i)->GetShape(1);
    if (!shape)
      continue;
    shape->Reset();
    shape->Lock(gisLockExtent);
    shape->AddPart();
    for (const TGIS_Point &point : specs[std::size_t(i)].Points)
      shape->AddPoint(point);
    shape->Unlock();
  }
  viewer.RecalcExtent();
  viewer.FullExtent();
  viewer.SetCenter(TGIS_Point{0, 0});
  viewer.SetZoom(SampleZoomFactor * viewer.Zoom());
  FSampleViewerPlaced = true;
  return viewer;
}

void TValueItem::PrepareSampleViewer()
{
  // The viewer and its placed shapes serve every row: each sample puts its whole style on the
  // sample layer before it is drawn.
  if (TvoxGISControlLegend *legend = GetControlLegend())
    legend->PlacedSampleViewer(SampleSize, SampleSize, false);
}

void TValueItem::WriteSwitchCells()
{
  TvoxGISControlLegend *legend = GetControlLegend();
  if (!legend || !FNode)
    return;
  auto *vector = dynamic_cast<TGIS_ParamsSectionVector *>(FParamsSection);
  QVariant includeInLegend;
  if (vector) {
    switch (FLegendValueType) {
    case lvtPixel: break;
    case lvtMarker: includeInLegend = LegendSwitchValue(vector->Marker()->ShowLegend()); break;
    case lvtLine: includeInLegend = LegendSwitchValue(vector->Line()->ShowLegend()); break;
    case lvtArea: includeInLegend = LegendSwitchValue(vector->Area()->ShowLegend()); break;
    case lvtChart: includeInLegend = LegendSwitchValue(vector->Chart()->ShowLegend()); break;
    case lvtLabel:
    case lvtUnknown: includeInLegend = LegendSwitchValue(vector->Labels()->ShowLegend()); break;
    }
  }
  const QVariant sectionVisible = FParamsSection ? LegendSwitchValue(FParamsSection->Visible()) : QVariant();
  const QVariant labelVisible = vector ? LegendSwitchValue(vector->Labels()->Visible()) : QVariant();
  LegendWriteSwitchCell(*legend, FNode, bicIncludeInLegend, includeInLegend);
  LegendWriteSwitchCell(*legend, FNode, bicSectionVisible, sectionVisible);
  LegendWriteSwitchCell(*legend, FNode, bicLabelVisible, labelVisible);
  LegendWriteSwitchCell(*legend, FNode, bicAllowToSetLayerPropertiesPerLayer, QVariant());
}

void TValueItem::DrawSample()
{
  TvoxGISControlLegend *legend = GetControlLegend();
  if (!legend || !legend->ViewerWMF())
    return;
  WriteSwitchCells();
  TGIS_LayerAbstract *layer = LiveLayer();
  const bool vectorRow = layer && TGIS_LayerAbstractHelper::voxIsVectorLayer(*layer);
  const bool gridRow = !vectorRow && layer && TGIS_LayerAbstractHelper::voxIsPixelLayer(*layer) &&
                       !LegendGridZoneLines(*layer).isEmpty();
  // A row that puts no style on the sample layer draws it as a new viewer has it.
  TGIS_ViewerWMF &viewer = vectorRow || gridRow ? *legend->ViewerWMF()
                                                : legend->PlacedSampleViewer(SampleSize, SampleSize, true);
  for (int i = 0; i < int(viewer.Items().size()); ++i)
    SampleLayer(viewer, i)->SetActive(false);
  TGIS_LayerVector *sampleLayer = SampleLayer(viewer, SampleLayerIndexOf(FLegendValueType));
  sampleLayer->SetActive(true);
  if (vectorRow)
    ApplyVectorSampleParams(*sampleLayer);
  else if (gridRow)
    ApplyGridSampleParams(*sampleLayer);
  viewer.SetColor(TColorOf(legend->palette().color(QPalette::Base)));
  viewer.Draw();
  if (!FGISMetafile)
    FGISMetafile = std::make_unique<TGIS_Metafile>();
  FGISMetafile->Assign(viewer.Metafile());
}

// The sample layer's section as the row's style, shown at every scale, for every shape and without
// labels.
TGIS_ParamsSectionVector *TValueItem::SampleSectionOf(TGIS_LayerVector &ASampleLayer)
{
  TGIS_ParamsSectionVector *params = ASampleLayer.Params();
  params->SetShape(nullptr);
  params->Assign(FParamsSection);
  params->SetQuery(QString());
  params->SetMinZoom(0);
  params->SetMinScale(0);
  params->SetMaxZoom(GIS_PARAMS_MAX_RANGE);
  params->SetMaxScale(GIS_PARAMS_MAX_RANGE);
  params->Labels()->SetField(QString());
  params->Labels()->SetValue(QString());
  params->Labels()->SetAllocator(false);
  return params;
}

void TValueItem::ApplyGridSampleParams(TGIS_LayerVector &ASampleLayer)
{
  TGIS_ParamsSectionVector *params = SampleSectionOf(ASampleLayer);

  TGIS_LayerAbstract *layer = LiveLayer();
  const QStringList zones = layer ? LegendGridZoneLines(*layer) : QStringList();
  const QStringList tokens =
      FParamsIdx >= 0 && FParamsIdx < zones.size() ? LegendGridZoneTokens(zones[FParamsIdx]) : QStringList();
  if (tokens.size() > 2)
    params->Area()->SetColor(ParseParamColor(tokens[2], TColor(0xFFFFFF)));
  SetItemCaption(tokens.size() >= 4 ? tokens[3] : QString());
}

void TValueItem::ApplyVectorSampleParams(TGIS_LayerVector &ASampleLayer)
{
  TGIS_ParamsSectionVector *params = SampleSectionOf(ASampleLayer);
  params->SetVisible(true);

  if (FRender != 0) {
    TGIS_ParamsSectionVector entry;
    entry.Assign(params);
    ASampleLayer.LegendInfo(FRender, entry);
    params->Assign(&entry);
    params->SetVisible(true);
    SetItemCaption(params->Legend());
  }

  if (FChart != 0) {
    if (FRender == 0)
      SetItemCaption(GetChartLegendPart(params, FChart));
    params->Render()->SetChart(SampleChartText(FChart, params->Chart()->Style() == gisChartStylePie));
    params->Marker()->SetSize(0);
  } else {
    params->Chart()->SetSize(0);
  }

  if (FLegendValueType == lvtLabel) {
    params->Line()->SetWidth(0);
    params->Line()->SetOutlineWidth(0);
    params->Area()->SetPattern(bsClear);
    params->Area()->SetOutlineWidth(0);
    params->Marker()->SetSize(0);
    params->Marker()->SetOutlineWidth(0);
    params->Chart()->SetSize(0);
    TGIS_ParamsLabel &labels = *params->Labels();
    labels.SetPosition(TGIS_LabelPositions(gisLabelPositionMiddleCenter));
    labels.SetVisible(true);
    if (labels.Alignment() == gisLabelAlignmentFollow) {
      labels.SetAlignment(gisLabelAlignmentSingle);
      labels.SetPattern(bsClear);
      labels.SetOutlineWidth(0);
    }
    labels.SetValue(QStringLiteral("T"));
  }
}
