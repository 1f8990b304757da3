/*
 * Builds a three-tab page of style controls and carries values between them and one feature of a
 * params section, for lines and markers alike. Make comes first, since the other methods work on
 * the controls it creates. Read, Update and Enable each reach the feature through the member
 * pointer in the bound record: Read fills the controls, Update writes them back, and Enable sets
 * button and enabled states from the section's current values.
 */
#include "ui/legend/voxLegendShapePage.h"

#include "gis/core/GisResource.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "ui/legend/GisFieldButton.h"
#include "ui/legend/GisSpinEdit.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

void TLegendShapePageControls::Make(QTabWidget *_tabs, const char *_page, const char *_size, int _sizeCaption)
{
  QWidget *fill = _tabs->widget(0);
  const QByteArray page(_page);
  // Names are joined from prefix, page and size: "Line" and "Width" give spnLineWidth,
  // chkLineWidth and fbLineWidth. The enabling and field-button tables look controls up by name,
  // so a changed prefix must be changed there too. Each joined string is a temporary, and its
  // pointer is good only until the call returns.
  StyleSize.Size = MakeLegendSizeSpin(fill, ("spn" + page + _size).constData());
  StyleSize.SizeFromRenderer = MakeLegendUseRendererBox(fill, ("chk" + page + _size).constData());
  SizeField = MakeLegendFieldButton(fill, ("fb" + page + _size).constData());
  Feature.Paint.Make(fill, _page);
  Symbol.Make(fill, _page);
  Feature.InLegend = MakeLegendInLegendBox(fill, ("chk" + page + "InLegend").constData());
  // The grid lays out controls that already exist, so the order of the rows sets what is seen,
  // apart from the order of creation above. StyleSize.Style must have been made before this point.
  TLegendStyleGrid fillGrid(fill);
  fillGrid.Row(("lbl" + page + "Style").constData(), GIS_RS_LEGEND_PRM_STYLE, StyleSize.Style);
  fillGrid.Row(("lbl" + page + _size).constData(), _sizeCaption, StyleSize.Size, StyleSize.SizeFromRenderer,
               SizeField);
  Feature.Paint.AddRows(fillGrid, _page);
  Symbol.AddRows(fillGrid, _page);
  fillGrid.Wide(Feature.InLegend);
  fillGrid.Finish();

  Feature.Outline.Build(_tabs->widget(1), _page);
  Feature.SmartSize.Make(_tabs->widget(2), _page);
}

template <class TParams, class TStyle>
void TLegendShapePageControls::Read(TGIS_ParamsSectionVector &_section,
                                    const TLegendShapePageParams<TParams, TStyle> &_bound) const
{
  const TParams &params = *(_section.*_bound.Feature)();
  StyleSize.Read(params, _bound.StyleSize);
  Feature.Read(params);
  Symbol.Read(params, _bound.Symbol);
}

template <class TParams, class TStyle>
void TLegendShapePageControls::Update(TGIS_ParamsSectionVector &_section,
                                      const TLegendShapePageParams<TParams, TStyle> &_bound) const
{
  // A reference into the section itself, so the edits land there directly with no copy to store
  // afterwards. The accessor's result is dereferenced untested and must not be null.
  TParams &params = *(_section.*_bound.Feature)();
  StyleSize.Update(params, _bound.StyleSize);
  Feature.Update(params);
  Symbol.Update(params, _bound.Symbol);
}

template <class TParams, class TStyle>
void TLegendShapePageControls::Enable(TGIS_ParamsSectionVector &_section,
                                      const TLegendShapePageParams<TParams, TStyle> &_bound) const
{
  const TParams &params = *(_section.*_bound.Feature)();
  CheckLegendFieldButtons(Page, *_bound.FieldButtons, _section);
  Feature.SmartSize.EnableSize();
  // The fill's class comes from symbol and bitmap together, while for the outline only the
  // presence of a bitmap counts.
  ApplyLegendEnabling(Page, *_bound.Enabling, LegendStyleClassOf((params.*_bound.Symbol.Symbol)(), params.Bitmap()),
                      params.OutlineBitmap() != nullptr);
}

using TLinePageParams = TLegendShapePageParams<TGIS_ParamsLine, TPenStyle>;
using TMarkerPageParams = TLegendShapePageParams<TGIS_ParamsMarker, TGIS_MarkerStyle>;
// The template bodies are in this source file, so other sources can link only to the
// instantiations listed here. A further feature type needs its own three lines, or its calls fail
// at link time.
template void TLegendShapePageControls::Read(TGIS_ParamsSectionVector &, const TLinePageParams &) const;
template void TLegendShapePageControls::Update(TGIS_ParamsSectionVector &, const TLinePageParams &) const;
template void TLegendShapePageControls::Enable(TGIS_ParamsSectionVector &, const TLinePageParams &) const;
template void TLegendShapePageControls::Read(TGIS_ParamsSectionVector &, const TMarkerPageParams &) const;
template void TLegendShapePageControls::Update(TGIS_ParamsSectionVector &, const TMarkerPageParams &) const;
template void TLegendShapePageControls::Enable(TGIS_ParamsSectionVector &, const TMarkerPageParams &) const;
