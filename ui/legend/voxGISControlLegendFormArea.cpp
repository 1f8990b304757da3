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

QWidget *TvoxGISControlLegendForm::BuildAreaPage()
{
  auto *page = new QWidget;
  pagArea = MakeLegendPageTabs(page, "Area", {"Area", "Outline", "Smart"});
  QWidget *fill = pagArea->widget(0);
  QWidget *outline = pagArea->widget(1);

  AreaPaint().Make(fill, "Area");
  btnAreaSymbol = MakeLegendStyleButton(fill, "btnAreaSymbol");
  spnAreaSymbolGap = MakeLegendSizeSpin(fill, "spnAreaSymbolGap");
  spnAreaSymbolRotate = MakeLegendAngleSpin(fill, "spnAreaSymbolRotate");
  fbAreaSymbolRotate = MakeLegendFieldButton(fill, "fbAreaSymbolRotate");
  spnAreaSymbolSize = MakeLegendSizeSpin(fill, "spnAreaSymbolSize");
  chkAreaInLegend = MakeLegendInLegendBox(fill, "chkAreaInLegend");
  TLegendStyleGrid fillGrid(fill);
  AreaPaint().AddRows(fillGrid, "Area");
  fillGrid.Row("lblAreaSymbol", GIS_RS_LEGEND_PRM_SYMBOL, btnAreaSymbol);
  fillGrid.Row("lblAreaSymbolGap", GIS_RS_LEGEND_PRM_SYMBOLGAP, spnAreaSymbolGap);
  fillGrid.Row("lblAreaSymbolRotate", GIS_RS_LEGEND_PRM_SYMBOLROTATE, spnAreaSymbolRotate, nullptr, fbAreaSymbolRotate);
  fillGrid.Row("lblAreaSymbolSize", GIS_RS_LEGEND_PRM_SYMBOLSIZE, spnAreaSymbolSize);
  fillGrid.Wide(chkAreaInLegend);
  fillGrid.Finish();

  // The area's outline may be drawn with a symbol too.
  AreaOutline().Make(outline, "Area");
  btnAreaOutlineSymbol = MakeLegendStyleButton(outline, "btnAreaOutlineSymbol");
  spnAreaOutlineSymbolGap = MakeLegendSizeSpin(outline, "spnAreaOutlineSymbolGap");
  spnAreaOutlineSymbolRotate = MakeLegendAngleSpin(outline, "spnAreaOutlineSymbolRotate");
  TLegendStyleGrid outlineGrid(outline);
  AreaOutline().AddRows(outlineGrid, "Area");
  outlineGrid.Row("lblAreaOutlineSymbol", GIS_RS_LEGEND_PRM_SYMBOL, btnAreaOutlineSymbol);
  outlineGrid.Row("lblAreaOutlineSymbolGap", GIS_RS_LEGEND_PRM_SYMBOLGAP, spnAreaOutlineSymbolGap);
  outlineGrid.Row("lblAreaOutlineSymbolRotate", GIS_RS_LEGEND_PRM_SYMBOLROTATE, spnAreaOutlineSymbolRotate);
  outlineGrid.Finish();

  AreaSmartSize().Make(pagArea->widget(2), "Area");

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
  AreaPaint().Read(area, LegendFillPaint);
  SetSymbolButton(btnAreaSymbol, area.Symbol());
  ShowLegendSize(spnAreaSymbolGap, area.SymbolGap());
  ShowLegendAngle(spnAreaSymbolRotate, area.SymbolRotate());
  ShowLegendSize(spnAreaSymbolSize, area.SymbolSize());
  AreaOutline().Read(area);
  SetSymbolButton(btnAreaOutlineSymbol, area.OutlineSymbol());
  ShowLegendSize(spnAreaOutlineSymbolGap, area.OutlineSymbolGap());
  ShowLegendAngle(spnAreaOutlineSymbolRotate, area.OutlineSymbolRotate());
  AreaSmartSize().Read(area);
  chkAreaInLegend->setChecked(area.ShowLegend());
  actAreaUpdate();
  EndUpdateBlock();
}

void TvoxGISControlLegendForm::actAreaUpdate()
{
  if (!pParamsVec)
    return;
  TGIS_ParamsArea &area = *pParamsVec->Area();
  if (!IsUpdateBlocked()) {
    AreaPaint().Update(area, LegendFillPaint);
    area.SetSymbol(LegendSymbolOf(btnAreaSymbol, area.Symbol()));
    if (const auto gap = LegendSizeOf(spnAreaSymbolGap))
      area.SetSymbolGap(*gap);
    if (const auto rotate = LegendAngleOf(spnAreaSymbolRotate))
      area.SetSymbolRotate(*rotate);
    if (const auto size = LegendSizeOf(spnAreaSymbolSize))
      area.SetSymbolSize(*size);
    AreaOutline().Update(area);
    area.SetOutlineSymbol(LegendSymbolOf(btnAreaOutlineSymbol, area.OutlineSymbol()));
    if (const auto gap = LegendSizeOf(spnAreaOutlineSymbolGap))
      area.SetOutlineSymbolGap(*gap);
    if (const auto rotate = LegendAngleOf(spnAreaOutlineSymbolRotate))
      area.SetOutlineSymbolRotate(*rotate);
    AreaSmartSize().Update(area);
    area.SetShowLegend(chkAreaInLegend->isChecked());
  }
  CheckLegendFieldButtons(tabArea, LegendAreaFieldButtons, *pParamsVec);
  spnAreaSmartSize->setEnabled(AreaSmartSize().SizeApplies());
  ApplyLegendEnabling(tabArea, LegendAreaFillEnabling, LegendStyleClassOf(area.Symbol(), area.Bitmap()), false);
  ApplyLegendEnabling(tabArea, LegendAreaOutlineEnabling, LegendStyleClassOf(area.OutlineSymbol(), area.OutlineBitmap()), false);
  actPreviewUpdate();
  actLayerIgnoreShapeParamsUpdate();
}
