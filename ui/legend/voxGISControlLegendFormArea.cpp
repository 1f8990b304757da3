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
  pagArea = new QTabWidget(page);
  pagArea->setObjectName(QStringLiteral("pagArea"));
  auto *fill = new QWidget;
  auto *outline = new QWidget;
  auto *smart = new QWidget;
  fill->setObjectName(QStringLiteral("tabAreaArea"));
  outline->setObjectName(QStringLiteral("tabAreaOutline"));
  smart->setObjectName(QStringLiteral("tabAreaSmart"));
  pagArea->addTab(fill, QString());
  pagArea->addTab(outline, QString());
  pagArea->addTab(smart, QString());
  (new QVBoxLayout(page))->addWidget(pagArea);

  btnAreaColor = MakeLegendStyleButton(fill, "btnAreaColor");
  chkAreaColor = MakeLegendUseRendererBox(fill, "chkAreaColor");
  fbAreaColor = MakeLegendFieldButton(fill, "fbAreaColor");
  btnAreaBitmap = MakeLegendStyleButton(fill, "btnAreaBitmap");
  cmbAreaPattern = MakeLegendPatternCombo(fill, "cmbAreaPattern");
  btnAreaSymbol = MakeLegendStyleButton(fill, "btnAreaSymbol");
  spnAreaSymbolGap = MakeLegendSizeSpin(fill, "spnAreaSymbolGap");
  spnAreaSymbolRotate = MakeLegendAngleSpin(fill, "spnAreaSymbolRotate");
  fbAreaSymbolRotate = MakeLegendFieldButton(fill, "fbAreaSymbolRotate");
  spnAreaSymbolSize = MakeLegendSizeSpin(fill, "spnAreaSymbolSize");
  chkAreaInLegend = MakeLegendInLegendBox(fill, "chkAreaInLegend");
  TLegendStyleGrid fillGrid(fill);
  fillGrid.Row("lblAreaColor", GIS_RS_LEGEND_PRM_COLOR, btnAreaColor, chkAreaColor, fbAreaColor);
  fillGrid.Row("lblAreaBitmap", GIS_RS_LEGEND_PRM_BITMAP, btnAreaBitmap);
  fillGrid.Row("lblAreaPattern", GIS_RS_LEGEND_PRM_PATTERN, cmbAreaPattern);
  fillGrid.Row("lblAreaSymbol", GIS_RS_LEGEND_PRM_SYMBOL, btnAreaSymbol);
  fillGrid.Row("lblAreaSymbolGap", GIS_RS_LEGEND_PRM_SYMBOLGAP, spnAreaSymbolGap);
  fillGrid.Row("lblAreaSymbolRotate", GIS_RS_LEGEND_PRM_SYMBOLROTATE, spnAreaSymbolRotate, nullptr, fbAreaSymbolRotate);
  fillGrid.Row("lblAreaSymbolSize", GIS_RS_LEGEND_PRM_SYMBOLSIZE, spnAreaSymbolSize);
  fillGrid.Wide(chkAreaInLegend);
  fillGrid.Finish();

  cmbAreaOutlineStyle = MakeLegendPenStyleCombo(outline, "cmbAreaOutlineStyle");
  spnAreaOutlineWidth = MakeLegendSizeSpin(outline, "spnAreaOutlineWidth");
  chkAreaOutlineWidth = MakeLegendUseRendererBox(outline, "chkAreaOutlineWidth");
  fbAreaOutlineWidth = MakeLegendFieldButton(outline, "fbAreaOutlineWidth");
  btnAreaOutlineColor = MakeLegendStyleButton(outline, "btnAreaOutlineColor");
  chkAreaOutlineColor = MakeLegendUseRendererBox(outline, "chkAreaOutlineColor");
  fbAreaOutlineColor = MakeLegendFieldButton(outline, "fbAreaOutlineColor");
  btnAreaOutlineBitmap = MakeLegendStyleButton(outline, "btnAreaOutlineBitmap");
  cmbAreaOutlinePattern = MakeLegendPatternCombo(outline, "cmbAreaOutlinePattern");
  btnAreaOutlineSymbol = MakeLegendStyleButton(outline, "btnAreaOutlineSymbol");
  spnAreaOutlineSymbolGap = MakeLegendSizeSpin(outline, "spnAreaOutlineSymbolGap");
  spnAreaOutlineSymbolRotate = MakeLegendAngleSpin(outline, "spnAreaOutlineSymbolRotate");
  TLegendStyleGrid outlineGrid(outline);
  outlineGrid.Row("lblAreaOutlineStyle", GIS_RS_LEGEND_PRM_STYLE, cmbAreaOutlineStyle);
  outlineGrid.Row("lblAreaOutlineWidth", GIS_RS_LEGEND_PRM_WIDTH, spnAreaOutlineWidth, chkAreaOutlineWidth, fbAreaOutlineWidth);
  outlineGrid.Row("lblAreaOutlineColor", GIS_RS_LEGEND_PRM_COLOR, btnAreaOutlineColor, chkAreaOutlineColor, fbAreaOutlineColor);
  outlineGrid.Row("lblAreaOutlineBitmap", GIS_RS_LEGEND_PRM_BITMAP, btnAreaOutlineBitmap);
  outlineGrid.Row("lblAreaOutlinePattern", GIS_RS_LEGEND_PRM_PATTERN, cmbAreaOutlinePattern);
  outlineGrid.Row("lblAreaOutlineSymbol", GIS_RS_LEGEND_PRM_SYMBOL, btnAreaOutlineSymbol);
  outlineGrid.Row("lblAreaOutlineSymbolGap", GIS_RS_LEGEND_PRM_SYMBOLGAP, spnAreaOutlineSymbolGap);
  outlineGrid.Row("lblAreaOutlineSymbolRotate", GIS_RS_LEGEND_PRM_SYMBOLROTATE, spnAreaOutlineSymbolRotate);
  outlineGrid.Finish();

  spnAreaSmartSize = MakeLegendSizeSpin(smart, "spnAreaSmartSize");
  cmbAreaSmartField = MakeLegendFieldCombo(smart, "cmbAreaSmartField");
  TLegendStyleGrid smartGrid(smart);
  smartGrid.Row("lblAreaSmartSize", GIS_RS_LEGEND_PRM_SIZE, spnAreaSmartSize);
  smartGrid.Row("lblAreaSmartField", GIS_RS_LEGEND_PRM_FIELD, cmbAreaSmartField);
  smartGrid.Finish();

  ConnectStylePage(page, &TvoxGISControlLegendForm::actAreaUpdate);
  ConnectLegendFieldButtons(page, LegendAreaFieldButtons, [this] { return pParamsVec; }, [this] { actAreaUpdate(); });
  return page;
}

void TvoxGISControlLegendForm::actAreaSetup()
{
  pagArea->setTabText(0, GisLocalizedText(GIS_RS_LEGEND_TAB_AREA));
  pagArea->setTabText(1, GisLocalizedText(GIS_RS_LEGEND_TAB_OUTLINE));
  pagArea->setTabText(2, GisLocalizedText(GIS_RS_LEGEND_TAB_SMART));
}

void TvoxGISControlLegendForm::actAreaRead()
{
  if (!pParamsVec)
    return;
  BeginUpdateBlock();
  TGIS_ParamsArea &area = *pParamsVec->Area();
  ShowLegendColor(btnAreaColor, chkAreaColor, area.Color());
  SetBitmapButton(btnAreaBitmap, area.Bitmap());
  ShowLegendComboIndex(cmbAreaPattern, area.Pattern());
  SetSymbolButton(btnAreaSymbol, area.Symbol());
  ShowLegendSize(spnAreaSymbolGap, area.SymbolGap());
  ShowLegendAngle(spnAreaSymbolRotate, area.SymbolRotate());
  ShowLegendSize(spnAreaSymbolSize, area.SymbolSize());
  ShowLegendComboIndex(cmbAreaOutlineStyle, area.OutlineStyle());
  ShowLegendSize(spnAreaOutlineWidth, chkAreaOutlineWidth, area.OutlineWidth());
  ShowLegendColor(btnAreaOutlineColor, chkAreaOutlineColor, area.OutlineColor());
  SetBitmapButton(btnAreaOutlineBitmap, area.OutlineBitmap());
  ShowLegendComboIndex(cmbAreaOutlinePattern, area.OutlinePattern());
  SetSymbolButton(btnAreaOutlineSymbol, area.OutlineSymbol());
  ShowLegendSize(spnAreaOutlineSymbolGap, area.OutlineSymbolGap());
  ShowLegendAngle(spnAreaOutlineSymbolRotate, area.OutlineSymbolRotate());
  ShowLegendSize(spnAreaSmartSize, area.SmartSize());
  cmbAreaSmartField->setEditText(area.SmartSizeField());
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
    area.SetColor(LegendColorOf(btnAreaColor, chkAreaColor));
    UpdateLegendBitmap(btnAreaBitmap, [&](const TGIS_Bitmap *_new) {
      area.SetBitmap(_new);
      return area.Bitmap();
    });
    if (const auto pattern = LegendComboIndex(cmbAreaPattern))
      area.SetPattern(TBrushStyle(*pattern));
    area.SetSymbol(LegendSymbolOf(btnAreaSymbol, area.Symbol()));
    if (const auto gap = LegendSizeOf(spnAreaSymbolGap))
      area.SetSymbolGap(*gap);
    if (const auto rotate = LegendAngleOf(spnAreaSymbolRotate))
      area.SetSymbolRotate(*rotate);
    if (const auto size = LegendSizeOf(spnAreaSymbolSize))
      area.SetSymbolSize(*size);
    if (const auto style = LegendComboIndex(cmbAreaOutlineStyle))
      area.SetOutlineStyle(TPenStyle(*style));
    if (const auto width = LegendSizeOf(spnAreaOutlineWidth, chkAreaOutlineWidth))
      area.SetOutlineWidth(*width);
    area.SetOutlineColor(LegendColorOf(btnAreaOutlineColor, chkAreaOutlineColor));
    UpdateLegendBitmap(btnAreaOutlineBitmap, [&](const TGIS_Bitmap *_new) {
      area.SetOutlineBitmap(_new);
      return area.OutlineBitmap();
    });
    if (const auto pattern = LegendComboIndex(cmbAreaOutlinePattern))
      area.SetOutlinePattern(TBrushStyle(*pattern));
    area.SetOutlineSymbol(LegendSymbolOf(btnAreaOutlineSymbol, area.OutlineSymbol()));
    if (const auto gap = LegendSizeOf(spnAreaOutlineSymbolGap))
      area.SetOutlineSymbolGap(*gap);
    if (const auto rotate = LegendAngleOf(spnAreaOutlineSymbolRotate))
      area.SetOutlineSymbolRotate(*rotate);
    if (const auto size = LegendSizeOf(spnAreaSmartSize))
      area.SetSmartSize(*size);
    area.SetSmartSizeField(cmbAreaSmartField->currentText());
    area.SetShowLegend(chkAreaInLegend->isChecked());
  }
  CheckLegendFieldButtons(tabArea, LegendAreaFieldButtons, *pParamsVec);
  spnAreaSmartSize->setEnabled(cmbAreaSmartField->currentText().isEmpty());
  ApplyLegendEnabling(tabArea, LegendAreaFillEnabling, LegendStyleClassOf(area.Symbol(), area.Bitmap()), false);
  ApplyLegendEnabling(tabArea, LegendAreaOutlineEnabling, LegendStyleClassOf(area.OutlineSymbol(), area.OutlineBitmap()), false);
  actPreviewUpdate();
  actLayerIgnoreShapeParamsUpdate();
}
