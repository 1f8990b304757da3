// The Line page of the layer-properties dialog: how the section draws arcs, with their outline and
// smart size.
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

QWidget *TvoxGISControlLegendForm::BuildLinePage()
{
  auto *page = new QWidget;
  pagLine = new QTabWidget(page);
  pagLine->setObjectName(QStringLiteral("pagLine"));
  auto *fill = new QWidget;
  auto *outline = new QWidget;
  auto *smart = new QWidget;
  fill->setObjectName(QStringLiteral("tabLineLine"));
  outline->setObjectName(QStringLiteral("tabLineOutline"));
  smart->setObjectName(QStringLiteral("tabLineSmart"));
  pagLine->addTab(fill, QString());
  pagLine->addTab(outline, QString());
  pagLine->addTab(smart, QString());
  (new QVBoxLayout(page))->addWidget(pagLine);

  cmbLineStyle = MakeLegendPenStyleCombo(fill, "cmbLineStyle");
  spnLineWidth = MakeLegendSizeSpin(fill, "spnLineWidth");
  chkLineWidth = MakeLegendUseRendererBox(fill, "chkLineWidth");
  fbLineWidth = MakeLegendFieldButton(fill, "fbLineWidth");
  btnLineColor = MakeLegendStyleButton(fill, "btnLineColor");
  chkLineColor = MakeLegendUseRendererBox(fill, "chkLineColor");
  fbLineColor = MakeLegendFieldButton(fill, "fbLineColor");
  btnLineBitmap = MakeLegendStyleButton(fill, "btnLineBitmap");
  cmbLinePattern = MakeLegendPatternCombo(fill, "cmbLinePattern");
  btnLineSymbol = MakeLegendStyleButton(fill, "btnLineSymbol");
  spnLineSymbolGap = MakeLegendSizeSpin(fill, "spnLineSymbolGap");
  spnLineSymbolRotate = MakeLegendAngleSpin(fill, "spnLineSymbolRotate");
  fbLineSymbolRotate = MakeLegendFieldButton(fill, "fbLineSymbolRotate");
  chkLineInLegend = MakeLegendInLegendBox(fill, "chkLineInLegend");
  TLegendStyleGrid fillGrid(fill);
  fillGrid.Row("lblLineStyle", GIS_RS_LEGEND_PRM_STYLE, cmbLineStyle);
  fillGrid.Row("lblLineWidth", GIS_RS_LEGEND_PRM_WIDTH, spnLineWidth, chkLineWidth, fbLineWidth);
  fillGrid.Row("lblLineColor", GIS_RS_LEGEND_PRM_COLOR, btnLineColor, chkLineColor, fbLineColor);
  fillGrid.Row("lblLineBitmap", GIS_RS_LEGEND_PRM_BITMAP, btnLineBitmap);
  fillGrid.Row("lblLinePattern", GIS_RS_LEGEND_PRM_PATTERN, cmbLinePattern);
  fillGrid.Row("lblLineSymbol", GIS_RS_LEGEND_PRM_SYMBOL, btnLineSymbol);
  fillGrid.Row("lblLineSymbolGap", GIS_RS_LEGEND_PRM_SYMBOLGAP, spnLineSymbolGap);
  fillGrid.Row("lblLineSymbolRotate", GIS_RS_LEGEND_PRM_SYMBOLROTATE, spnLineSymbolRotate, nullptr, fbLineSymbolRotate);
  fillGrid.Wide(chkLineInLegend);
  fillGrid.Finish();

  cmbLineOutlineStyle = MakeLegendPenStyleCombo(outline, "cmbLineOutlineStyle");
  spnLineOutlineWidth = MakeLegendSizeSpin(outline, "spnLineOutlineWidth");
  chkLineOutlineWidth = MakeLegendUseRendererBox(outline, "chkLineOutlineWidth");
  fbLineOutlineWidth = MakeLegendFieldButton(outline, "fbLineOutlineWidth");
  btnLineOutlineColor = MakeLegendStyleButton(outline, "btnLineOutlineColor");
  chkLineOutlineColor = MakeLegendUseRendererBox(outline, "chkLineOutlineColor");
  fbLineOutlineColor = MakeLegendFieldButton(outline, "fbLineOutlineColor");
  btnLineOutlineBitmap = MakeLegendStyleButton(outline, "btnLineOutlineBitmap");
  cmbLineOutlinePattern = MakeLegendPatternCombo(outline, "cmbLineOutlinePattern");
  TLegendStyleGrid outlineGrid(outline);
  outlineGrid.Row("lblLineOutlineStyle", GIS_RS_LEGEND_PRM_STYLE, cmbLineOutlineStyle);
  outlineGrid.Row("lblLineOutlineWidth", GIS_RS_LEGEND_PRM_WIDTH, spnLineOutlineWidth, chkLineOutlineWidth, fbLineOutlineWidth);
  outlineGrid.Row("lblLineOutlineColor", GIS_RS_LEGEND_PRM_COLOR, btnLineOutlineColor, chkLineOutlineColor, fbLineOutlineColor);
  outlineGrid.Row("lblLineOutlineBitmap", GIS_RS_LEGEND_PRM_BITMAP, btnLineOutlineBitmap);
  outlineGrid.Row("lblLineOutlinePattern", GIS_RS_LEGEND_PRM_PATTERN, cmbLineOutlinePattern);
  outlineGrid.Finish();

  spnLineSmartSize = MakeLegendSizeSpin(smart, "spnLineSmartSize");
  cmbLineSmartField = MakeLegendFieldCombo(smart, "cmbLineSmartField");
  TLegendStyleGrid smartGrid(smart);
  smartGrid.Row("lblLineSmartSize", GIS_RS_LEGEND_PRM_SIZE, spnLineSmartSize);
  smartGrid.Row("lblLineSmartField", GIS_RS_LEGEND_PRM_FIELD, cmbLineSmartField);
  smartGrid.Finish();

  ConnectStylePage(page, &TvoxGISControlLegendForm::actLineUpdate);
  ConnectLegendFieldButtons(page, LegendLineFieldButtons, [this] { return pParamsVec; }, [this] { actLineUpdate(); });
  return page;
}

void TvoxGISControlLegendForm::actLineSetup()
{
  pagLine->setTabText(0, GisLocalizedText(GIS_RS_LEGEND_TAB_LINE));
  pagLine->setTabText(1, GisLocalizedText(GIS_RS_LEGEND_TAB_OUTLINE));
  pagLine->setTabText(2, GisLocalizedText(GIS_RS_LEGEND_TAB_SMART));
}

void TvoxGISControlLegendForm::actLineRead()
{
  if (!pParamsVec)
    return;
  BeginUpdateBlock();
  TGIS_ParamsLine &line = *pParamsVec->Line();
  ShowLegendComboIndex(cmbLineStyle, line.Style());
  ShowLegendSize(spnLineWidth, chkLineWidth, line.Width());
  ShowLegendColor(btnLineColor, chkLineColor, line.Color());
  SetBitmapButton(btnLineBitmap, line.Bitmap());
  ShowLegendComboIndex(cmbLinePattern, line.Pattern());
  SetSymbolButton(btnLineSymbol, line.Symbol());
  ShowLegendSize(spnLineSymbolGap, line.SymbolGap());
  ShowLegendAngle(spnLineSymbolRotate, line.SymbolRotate());
  ShowLegendComboIndex(cmbLineOutlineStyle, line.OutlineStyle());
  ShowLegendSize(spnLineOutlineWidth, chkLineOutlineWidth, line.OutlineWidth());
  ShowLegendColor(btnLineOutlineColor, chkLineOutlineColor, line.OutlineColor());
  SetBitmapButton(btnLineOutlineBitmap, line.OutlineBitmap());
  ShowLegendComboIndex(cmbLineOutlinePattern, line.OutlinePattern());
  ShowLegendSize(spnLineSmartSize, line.SmartSize());
  cmbLineSmartField->setEditText(line.SmartSizeField());
  chkLineInLegend->setChecked(line.ShowLegend());
  actLineUpdate();
  EndUpdateBlock();
}

void TvoxGISControlLegendForm::actLineUpdate()
{
  if (!pParamsVec)
    return;
  TGIS_ParamsLine &line = *pParamsVec->Line();
  if (!IsUpdateBlocked()) {
    if (const auto style = LegendComboIndex(cmbLineStyle))
      line.SetStyle(TPenStyle(*style));
    if (const auto width = LegendSizeOf(spnLineWidth, chkLineWidth))
      line.SetWidth(*width);
    line.SetColor(LegendColorOf(btnLineColor, chkLineColor));
    UpdateLegendBitmap(btnLineBitmap, [&](const TGIS_Bitmap *_new) {
      line.SetBitmap(_new);
      return line.Bitmap();
    });
    if (const auto pattern = LegendComboIndex(cmbLinePattern))
      line.SetPattern(TBrushStyle(*pattern));
    line.SetSymbol(LegendSymbolOf(btnLineSymbol, line.Symbol()));
    if (const auto gap = LegendSizeOf(spnLineSymbolGap))
      line.SetSymbolGap(*gap);
    if (const auto rotate = LegendAngleOf(spnLineSymbolRotate))
      line.SetSymbolRotate(*rotate);
    if (const auto style = LegendComboIndex(cmbLineOutlineStyle))
      line.SetOutlineStyle(TPenStyle(*style));
    if (const auto width = LegendSizeOf(spnLineOutlineWidth, chkLineOutlineWidth))
      line.SetOutlineWidth(*width);
    line.SetOutlineColor(LegendColorOf(btnLineOutlineColor, chkLineOutlineColor));
    UpdateLegendBitmap(btnLineOutlineBitmap, [&](const TGIS_Bitmap *_new) {
      line.SetOutlineBitmap(_new);
      return line.OutlineBitmap();
    });
    if (const auto pattern = LegendComboIndex(cmbLineOutlinePattern))
      line.SetOutlinePattern(TBrushStyle(*pattern));
    if (const auto size = LegendSizeOf(spnLineSmartSize))
      line.SetSmartSize(*size);
    line.SetSmartSizeField(cmbLineSmartField->currentText());
    line.SetShowLegend(chkLineInLegend->isChecked());
  }
  CheckLegendFieldButtons(tabLine, LegendLineFieldButtons, *pParamsVec);
  spnLineSmartSize->setEnabled(cmbLineSmartField->currentText().isEmpty());
  ApplyLegendEnabling(tabLine, LegendLineEnabling, LegendStyleClassOf(line.Symbol(), line.Bitmap()), line.OutlineBitmap() != nullptr);
  actPreviewUpdate();
  actLayerIgnoreShapeParamsUpdate();
}
