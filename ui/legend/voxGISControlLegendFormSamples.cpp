// The samples of the Line, Marker, Area, Label and Chart pages: a line, a point, a diamond, a
// labelled point and a charted point in a layer of the preview, drawn with the section being
// edited. Values the renderer, fields or chart expressions would give per shape are replaced by
// fixed ones, as a single sample has no values of its own.
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/core/GisColors.h"
#include "gis/core/GisTypesUI.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisViewer.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QCheckBox>
#include <QPalette>

#include <initializer_list>
#include <numbers>

namespace {

// The colours that stand in for what the renderer would give.
const TColor SampleRenderColor = 0x808080;
const TColor SampleRenderOutlineColor = 0x000000;
// Sizes in pixels (negative style sizes).
const int32_t SampleLineRenderWidth = -3;
const int32_t SampleMarkerRenderSize = -5;
const int32_t SampleRenderOutlineWidth = 1;
// The two-line text a label sample shows for any field or value.
const char *const SampleLabelText = "1234<BR>456790";
// A label that follows lines is shown turned by a quarter of a right angle (as single precision).
const double SampleFollowRotate = double(float(std::numbers::pi / 4));

TGIS_Shape *AddSampleShape(TGIS_LayerVector &_layer, TGIS_ShapeType _type, std::initializer_list<TGIS_Point> _points)
{
  TGIS_Shape *shape = _layer.CreateShape(_type);
  if (!shape)
    return nullptr;
  shape->Lock(gisLockExtent);
  shape->AddPart();
  for (const TGIS_Point &point : _points)
    shape->AddPoint(point);
  shape->Unlock();
  return shape;
}

// A layer in the preview with the sample shape and the hidden frame that fixes the extent, zoomed
// to it at the map's scale, so that scale-dependent sizes look as in the map.
bool BuildStyleSample(TvoxGISControlLegendForm &_form, TGIS_ViewerWnd &_preview, TGIS_ShapeType _type,
                      std::initializer_list<TGIS_Point> _points)
{
  const QColor face = _preview.palette().color(QPalette::Button);
  _preview.SetColor(TColor(uint32_t(face.red()) | uint32_t(face.green()) << 8 | uint32_t(face.blue()) << 16));
  auto *layer = static_cast<TGIS_LayerVector *>(_preview.Add(std::make_unique<TGIS_LayerVector>()));
  if (!layer)
    return false;
  AddSampleShape(*layer, _type, _points);
  if (TGIS_Shape *frame = AddSampleShape(*layer, gisShapeTypePolygon, {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}, {-3, -3}}))
    frame->SetIsHidden(true);
  layer->SetExtent(TGIS_Extent{-3, -3, 3, 3});
  _preview.RecalcExtent();
  _preview.FullExtent();
  if (TGIS_Viewer *viewer = _form.Layer() ? _form.Layer()->Viewer() : nullptr)
    _preview.SetTemporaryScaleInternal(viewer->ScaleAsFloat());
  return true;
}

// What every style sample drops: its labels and charts.
void ClearSampleTexts(TGIS_ParamsSectionVector &_sample)
{
  _sample.Labels()->SetValue(QString());
  _sample.Labels()->SetField(QString());
  _sample.Render()->SetChart(QString());
  _sample.Chart()->SetValues(QString());
}

// A feature's paint that uses the renderer shows _color; its outline that does is drawn black and 1
// pixel wide.
void FixSampleFeature(TGIS_ParamsFeature &_feature, const TLegendFeatureControls &_controls, TColor _color)
{
  if (_controls.Paint.ColorFromRenderer->isChecked())
    _feature.SetColor(_color);
  if (_controls.Outline.Paint.ColorFromRenderer->isChecked())
    _feature.SetOutlineColor(SampleRenderOutlineColor);
  if (_controls.Outline.WidthFromRenderer->isChecked())
    _feature.SetOutlineWidth(SampleRenderOutlineWidth);
}

// The adjuster of a Line, Marker or Area sample: a vector sample drops its labels and charts, then
// _adjust shows in it what the renderer would give.
TvoxGISControlLegendForm::TSampleAdjuster FeatureSampleAdjuster(
    void (*_adjust)(TvoxGISControlLegendForm &_form, TGIS_ParamsSectionVector &_sample))
{
  return [_adjust](TvoxGISControlLegendForm &_form, TGIS_ParamsSection &_section) {
    if (auto *sample = dynamic_cast<TGIS_ParamsSectionVector *>(&_section)) {
      ClearSampleTexts(*sample);
      _adjust(_form, *sample);
    }
  };
}

} // namespace

void TvoxGISControlLegendForm::RegisterStyleSamples()
{
  SetSampleBuilder(
      tabLine,
      [](TvoxGISControlLegendForm &_form, TGIS_ViewerWnd &_preview) {
        return BuildStyleSample(_form, _preview, gisShapeTypeArc, {{-2, -2}, {2, 2}});
      },
      FeatureSampleAdjuster([](TvoxGISControlLegendForm &_form, TGIS_ParamsSectionVector &_sample) {
        TGIS_ParamsLine &line = *_sample.Line();
        FixSampleFeature(line, _form.LineControls(), SampleRenderColor);
        if (_form.chkLineWidth->isChecked())
          line.SetWidth(SampleLineRenderWidth);
      }));
  SetSampleBuilder(
      tabMarker,
      [](TvoxGISControlLegendForm &_form, TGIS_ViewerWnd &_preview) {
        return BuildStyleSample(_form, _preview, gisShapeTypePoint, {{0, 0}});
      },
      FeatureSampleAdjuster([](TvoxGISControlLegendForm &_form, TGIS_ParamsSectionVector &_sample) {
        TGIS_ParamsMarker &marker = *_sample.Marker();
        // A symbol takes the renderer's colour as its own colouring; a plain marker shows gray.
        FixSampleFeature(marker, _form.MarkerControls(), marker.Symbol() ? GIS_RENDER_COLOR : SampleRenderColor);
        if (_form.chkMarkerSize->isChecked())
          marker.SetSize(SampleMarkerRenderSize);
      }));
  SetSampleBuilder(
      tabArea,
      [](TvoxGISControlLegendForm &_form, TGIS_ViewerWnd &_preview) {
        return BuildStyleSample(_form, _preview, gisShapeTypePolygon, {{-2, 0}, {0, 2}, {2, 0}, {0, -2}, {-2, 0}});
      },
      FeatureSampleAdjuster([](TvoxGISControlLegendForm &_form, TGIS_ParamsSectionVector &_sample) {
        FixSampleFeature(*_sample.Area(), _form.AreaControls(), SampleRenderColor);
      }));
  const TSampleBuilder pointSample = [](TvoxGISControlLegendForm &_form, TGIS_ViewerWnd &_preview) {
    return BuildStyleSample(_form, _preview, gisShapeTypePoint, {{0, 0}});
  };
  SetSampleBuilder(tabLabel, pointSample, [](TvoxGISControlLegendForm &_form, TGIS_ParamsSection &_section) {
    auto *sample = dynamic_cast<TGIS_ParamsSectionVector *>(&_section);
    if (!sample)
      return;
    sample->Marker()->SetSize(0);
    TGIS_ParamsLabel &labels = *sample->Labels();
    labels.SetPosition(gisLabelPositionMiddleCenter);
    if (!labels.Value().isEmpty() || !labels.Field().isEmpty())
      labels.SetValue(QLatin1String(SampleLabelText));
    if (labels.Alignment() == gisLabelAlignmentFollow) {
      if (labels.Pattern() != bsSolid)
        labels.SetPattern(bsClear);
      labels.SetOutlineWidth(0);
      labels.SetRotate(SampleFollowRotate);
    }
    FixSampleFeature(labels, _form.LabelControls(), SampleRenderColor);
    sample->Render()->SetChart(QString());
    sample->Chart()->SetValues(QString());
  });
  SetSampleBuilder(tabChart, pointSample, [](TvoxGISControlLegendForm &_form, TGIS_ParamsSection &_section) {
    auto *sample = dynamic_cast<TGIS_ParamsSectionVector *>(&_section);
    TGIS_ParamsSectionVector *edited = _form.CurrentVectorSection();
    if (!sample || !edited)
      return;
    sample->Marker()->SetSize(0);
    // Equal slices or bars for the values the section defines, none for the empty ones.
    QString values = QStringLiteral("0:0");
    const auto &expressions = edited->Render()->ChartObj();
    for (size_t slot = 2; slot < expressions.size(); ++slot)
      values += expressions[slot] ? QStringLiteral(":1") : QStringLiteral(":");
    sample->Render()->SetChart(QString());
    sample->Chart()->SetValues(values);
    if (sample->Chart()->Size() == GIS_RENDER_SIZE)
      sample->Chart()->SetSize(-(_form.gisPreview->width() / 2));
  });
}
