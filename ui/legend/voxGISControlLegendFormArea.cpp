// The Area page of the layer-properties dialog: how the section fills and outlines polygons, and
// their smart size.
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/core/GisResource.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "ui/legend/GisFieldButton.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxLegendStyleControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const TLegendSymbolParams<TGIS_ParamsArea> AreaFillSymbol = {&TGIS_ParamsArea::Symbol, &TGIS_ParamsArea::SetSymbol,
                                                &TGIS_ParamsArea::SymbolGap, &TGIS_ParamsArea::SetSymbolGap,
                                                &TGIS_ParamsArea::SymbolRotate, &TGIS_ParamsArea::SetSymbolRotate};
const TLegendSymbolParams<TGIS_ParamsArea> AreaOutlineSymbol = {&TGIS_ParamsArea::OutlineSymbol, &TGIS_ParamsArea::SetOutlineSymbol,
                                                &TGIS_ParamsArea::OutlineSymbolGap, &TGIS_ParamsArea::SetOutlineSymbolGap,
                                                &TGIS_ParamsArea::OutlineSymbolRotate, &TGIS_ParamsArea::SetOutlineSymbolRotate};

} // namespace

QWidget *TvoxGISControlLegendForm::BuildAreaPage()
{
  auto *page = new QWidget;
  pagArea = MakeLegendPageTabs(page, "Area", {"Area", "Outline", "Smart"});
  QWidget *fill = pagArea->widget(0);
  QWidget *outline = pagArea->widget(1);

  AreaControls().Paint.Make(fill, "Area");
  btnAreaSymbol = MakeLegendStyleButton(fill, "btnAreaSymbol");
  spnAreaSymbolGap = MakeLegendSizeSpin(fill, "spnAreaSymbolGap");
  spnAreaSymbolRotate = MakeLegendAngleSpin(fill, "spnAreaSymbolRotate");
  fbAreaSymbolRotate = MakeLegendFieldButton(fill, "fbAreaSymbolRotate");
  spnAreaSymbolSize = MakeLegendSizeSpin(fill, "spnAreaSymbolSize");
  chkAreaInLegend = MakeLegendInLegendBox(fill, "chkAreaInLegend");
  TLegendStyleGrid fillGrid(fill);
  AreaControls().Paint.AddRows(fillGrid, "Area");
  fillGrid.Row("lblAreaSymbol", GIS_RS_LEGEND_PRM_SYMBOL, btnAreaSymbol);
  fillGrid.Row("lblAreaSymbolGap", GIS_RS_LEGEND_PRM_SYMBOLGAP, spnAreaSymbolGap);
  fillGrid.Row("lblAreaSymbolRotate", GIS_RS_LEGEND_PRM_SYMBOLROTATE, spnAreaSymbolRotate, nullptr, fbAreaSymbolRotate);
  fillGrid.Row("lblAreaSymbolSize", GIS_RS_LEGEND_PRM_SYMBOLSIZE, spnAreaSymbolSize);
  fillGrid.Wide(chkAreaInLegend);
  fillGrid.Finish();

  // The area's outline may be drawn with a symbol too.
  AreaControls().Outline.Make(outline, "Area");
  btnAreaOutlineSymbol = MakeLegendStyleButton(outline, "btnAreaOutlineSymbol");
  spnAreaOutlineSymbolGap = MakeLegendSizeSpin(outline, "spnAreaOutlineSymbolGap");
  spnAreaOutlineSymbolRotate = MakeLegendAngleSpin(outline, "spnAreaOutlineSymbolRotate");
  TLegendStyleGrid outlineGrid(outline);
  AreaControls().Outline.AddRows(outlineGrid, "Area");
  outlineGrid.Row("lblAreaOutlineSymbol", GIS_RS_LEGEND_PRM_SYMBOL, btnAreaOutlineSymbol);
  outlineGrid.Row("lblAreaOutlineSymbolGap", GIS_RS_LEGEND_PRM_SYMBOLGAP, spnAreaOutlineSymbolGap);
  outlineGrid.Row("lblAreaOutlineSymbolRotate", GIS_RS_LEGEND_PRM_SYMBOLROTATE, spnAreaOutlineSymbolRotate);
  outlineGrid.Finish();

  AreaControls().SmartSize.Make(pagArea->widget(2), "Area");

  ConnectStylePage(page, &TvoxGISControlLegendForm::actAreaUpdate);
  ConnectLegendFieldButtons(page, LegendAreaFieldButtons, [this] { return pParamsVec; }, [this] { actAreaUpdate(); });
  return page;
}

void TvoxGISControlLegendForm::actAreaSetup()
{
  SetLegendTabTexts(pagArea, {GIS_RS_LEGEND_TAB_AREA, GIS_RS_LEGEND_TAB_OUTLINE, GIS_RS_LEGEND_TAB_SMART});
}

void TvoxGISControlLegendForm::actAreaRead()
{
  if (!pParamsVec)
    return;
  BeginUpdateBlock();
  TGIS_ParamsArea &area = *pParamsVec->Area();
  AreaControls().Read(area);
  TLegendSymbolControls{btnAreaSymbol, spnAreaSymbolGap, spnAreaSymbolRotate}.Read(area, AreaFillSymbol);
  ShowLegendSize(spnAreaSymbolSize, area.SymbolSize());
  TLegendSymbolControls{btnAreaOutlineSymbol, spnAreaOutlineSymbolGap, spnAreaOutlineSymbolRotate}.Read(area, AreaOutlineSymbol);
  actAreaUpdate();
  EndUpdateBlock();
}

void TvoxGISControlLegendForm::actAreaUpdate()
{
  if (!pParamsVec)
    return;
  TGIS_ParamsArea &area = *pParamsVec->Area();
  if (!IsUpdateBlocked()) {
    AreaControls().Update(area);
    TLegendSymbolControls{btnAreaSymbol, spnAreaSymbolGap, spnAreaSymbolRotate}.Update(area, AreaFillSymbol);
    if (const auto size = LegendSizeOf(spnAreaSymbolSize))
      area.SetSymbolSize(*size);
    TLegendSymbolControls{btnAreaOutlineSymbol, spnAreaOutlineSymbolGap, spnAreaOutlineSymbolRotate}.Update(
        area, AreaOutlineSymbol);
  }
  CheckLegendFieldButtons(tabArea, LegendAreaFieldButtons, *pParamsVec);
  AreaControls().SmartSize.EnableSize();
  ApplyLegendEnabling(tabArea, LegendAreaFillEnabling, LegendStyleClassOf(area.Symbol(), area.Bitmap()), false);
  ApplyLegendEnabling(tabArea, LegendAreaOutlineEnabling, LegendStyleClassOf(area.OutlineSymbol(), area.OutlineBitmap()), false);
  actPreviewUpdate();
  actLayerIgnoreShapeParamsUpdate();
}
