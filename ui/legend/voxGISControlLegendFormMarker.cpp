// The Marker page of the layer-properties dialog: how the section marks points, with their outline
// and smart size.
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

// In the order of the marker styles.
const char *const MarkerStyleNames[] = {"BOX",        "CIRCLE",       "CROSS",        "DIAGCROSS",
                                        "TRIANGLEUP", "TRIANGLEDOWN", "TRIANGLELEFT", "TRIANGLERIGHT"};

} // namespace

QWidget *TvoxGISControlLegendForm::BuildMarkerPage()
{
  auto *page = new QWidget;
  pagMarker = new QTabWidget(page);
  pagMarker->setObjectName(QStringLiteral("pagMarker"));
  auto *fill = new QWidget;
  auto *outline = new QWidget;
  auto *smart = new QWidget;
  fill->setObjectName(QStringLiteral("tabMarkerMarker"));
  outline->setObjectName(QStringLiteral("tabMarkerOutline"));
  smart->setObjectName(QStringLiteral("tabMarkerSmart"));
  pagMarker->addTab(fill, QString());
  pagMarker->addTab(outline, QString());
  pagMarker->addTab(smart, QString());
  (new QVBoxLayout(page))->addWidget(pagMarker);

  cmbMarkerStyle = new QComboBox(fill);
  cmbMarkerStyle->setObjectName(QStringLiteral("cmbMarkerStyle"));
  spnMarkerSize = MakeLegendSizeSpin(fill, "spnMarkerSize");
  chkMarkerSize = MakeLegendUseRendererBox(fill, "chkMarkerSize");
  fbMarkerSize = MakeLegendFieldButton(fill, "fbMarkerSize");
  btnMarkerColor = MakeLegendStyleButton(fill, "btnMarkerColor");
  chkMarkerColor = MakeLegendUseRendererBox(fill, "chkMarkerColor");
  fbMarkerColor = MakeLegendFieldButton(fill, "fbMarkerColor");
  btnMarkerBitmap = MakeLegendStyleButton(fill, "btnMarkerBitmap");
  cmbMarkerPattern = MakeLegendPatternCombo(fill, "cmbMarkerPattern");
  btnMarkerSymbol = MakeLegendStyleButton(fill, "btnMarkerSymbol");
  spnMarkerSymbolRotate = MakeLegendAngleSpin(fill, "spnMarkerSymbolRotate");
  fbMarkerSymbolRotate = MakeLegendFieldButton(fill, "fbMarkerSymbolRotate");
  chkMarkerInLegend = MakeLegendInLegendBox(fill, "chkMarkerInLegend");
  TLegendStyleGrid fillGrid(fill);
  fillGrid.Row("lblMarkerStyle", GIS_RS_LEGEND_PRM_STYLE, cmbMarkerStyle);
  fillGrid.Row("lblMarkerSize", GIS_RS_LEGEND_PRM_SIZE, spnMarkerSize, chkMarkerSize, fbMarkerSize);
  fillGrid.Row("lblMarkerColor", GIS_RS_LEGEND_PRM_COLOR, btnMarkerColor, chkMarkerColor, fbMarkerColor);
  fillGrid.Row("lblMarkerBitmap", GIS_RS_LEGEND_PRM_BITMAP, btnMarkerBitmap);
  fillGrid.Row("lblMarkerPattern", GIS_RS_LEGEND_PRM_PATTERN, cmbMarkerPattern);
  fillGrid.Row("lblMarkerSymbol", GIS_RS_LEGEND_PRM_SYMBOL, btnMarkerSymbol);
  fillGrid.Row("lblMarkerSymbolRotate", GIS_RS_LEGEND_PRM_SYMBOLROTATE, spnMarkerSymbolRotate, nullptr, fbMarkerSymbolRotate);
  fillGrid.Wide(chkMarkerInLegend);
  fillGrid.Finish();

  cmbMarkerOutlineStyle = MakeLegendPenStyleCombo(outline, "cmbMarkerOutlineStyle");
  spnMarkerOutlineWidth = MakeLegendSizeSpin(outline, "spnMarkerOutlineWidth");
  chkMarkerOutlineWidth = MakeLegendUseRendererBox(outline, "chkMarkerOutlineWidth");
  fbMarkerOutlineWidth = MakeLegendFieldButton(outline, "fbMarkerOutlineWidth");
  btnMarkerOutlineColor = MakeLegendStyleButton(outline, "btnMarkerOutlineColor");
  chkMarkerOutlineColor = MakeLegendUseRendererBox(outline, "chkMarkerOutlineColor");
  fbMarkerOutlineColor = MakeLegendFieldButton(outline, "fbMarkerOutlineColor");
  btnMarkerOutlineBitmap = MakeLegendStyleButton(outline, "btnMarkerOutlineBitmap");
  cmbMarkerOutlinePattern = MakeLegendPatternCombo(outline, "cmbMarkerOutlinePattern");
  TLegendStyleGrid outlineGrid(outline);
  outlineGrid.Row("lblMarkerOutlineStyle", GIS_RS_LEGEND_PRM_STYLE, cmbMarkerOutlineStyle);
  outlineGrid.Row("lblMarkerOutlineWidth", GIS_RS_LEGEND_PRM_WIDTH, spnMarkerOutlineWidth, chkMarkerOutlineWidth,
                  fbMarkerOutlineWidth);
  outlineGrid.Row("lblMarkerOutlineColor", GIS_RS_LEGEND_PRM_COLOR, btnMarkerOutlineColor, chkMarkerOutlineColor,
                  fbMarkerOutlineColor);
  outlineGrid.Row("lblMarkerOutlineBitmap", GIS_RS_LEGEND_PRM_BITMAP, btnMarkerOutlineBitmap);
  outlineGrid.Row("lblMarkerOutlinePattern", GIS_RS_LEGEND_PRM_PATTERN, cmbMarkerOutlinePattern);
  outlineGrid.Finish();

  spnMarkerSmartSize = MakeLegendSizeSpin(smart, "spnMarkerSmartSize");
  cmbMarkerSmartField = MakeLegendFieldCombo(smart, "cmbMarkerSmartField");
  TLegendStyleGrid smartGrid(smart);
  smartGrid.Row("lblMarkerSmartSize", GIS_RS_LEGEND_PRM_SIZE, spnMarkerSmartSize);
  smartGrid.Row("lblMarkerSmartField", GIS_RS_LEGEND_PRM_FIELD, cmbMarkerSmartField);
  smartGrid.Finish();

  ConnectStylePage(page, &TvoxGISControlLegendForm::actMarkerUpdate);
  ConnectLegendFieldButtons(page, LegendMarkerFieldButtons, [this] { return pParamsVec; }, [this] { actMarkerUpdate(); });
  return page;
}

void TvoxGISControlLegendForm::actMarkerSetup()
{
  pagMarker->setTabText(0, GisLocalizedText(GIS_RS_LEGEND_TAB_MARKER));
  pagMarker->setTabText(1, GisLocalizedText(GIS_RS_LEGEND_TAB_OUTLINE));
  pagMarker->setTabText(2, GisLocalizedText(GIS_RS_LEGEND_TAB_SMART));
  const QSignalBlocker blocker(cmbMarkerStyle);
  cmbMarkerStyle->clear();
  for (const char *name : MarkerStyleNames)
    cmbMarkerStyle->addItem(QLatin1String(name));
}

void TvoxGISControlLegendForm::actMarkerRead()
{
  if (!pParamsVec)
    return;
  BeginUpdateBlock();
  TGIS_ParamsMarker &marker = *pParamsVec->Marker();
  ShowLegendComboIndex(cmbMarkerStyle, marker.Style());
  ShowLegendSize(spnMarkerSize, chkMarkerSize, marker.Size());
  ShowLegendColor(btnMarkerColor, chkMarkerColor, marker.Color());
  SetBitmapButton(btnMarkerBitmap, marker.Bitmap());
  ShowLegendComboIndex(cmbMarkerPattern, marker.Pattern());
  SetSymbolButton(btnMarkerSymbol, marker.Symbol());
  ShowLegendAngle(spnMarkerSymbolRotate, marker.SymbolRotate());
  ShowLegendComboIndex(cmbMarkerOutlineStyle, marker.OutlineStyle());
  ShowLegendSize(spnMarkerOutlineWidth, chkMarkerOutlineWidth, marker.OutlineWidth());
  ShowLegendColor(btnMarkerOutlineColor, chkMarkerOutlineColor, marker.OutlineColor());
  SetBitmapButton(btnMarkerOutlineBitmap, marker.OutlineBitmap());
  ShowLegendComboIndex(cmbMarkerOutlinePattern, marker.OutlinePattern());
  ShowLegendSize(spnMarkerSmartSize, marker.SmartSize());
  cmbMarkerSmartField->setEditText(marker.SmartSizeField());
  chkMarkerInLegend->setChecked(marker.ShowLegend());
  actMarkerUpdate();
  EndUpdateBlock();
}

void TvoxGISControlLegendForm::actMarkerUpdate()
{
  if (!pParamsVec)
    return;
  TGIS_ParamsMarker &marker = *pParamsVec->Marker();
  if (!IsUpdateBlocked()) {
    if (const auto style = LegendComboIndex(cmbMarkerStyle))
      marker.SetStyle(TGIS_MarkerStyle(*style));
    if (const auto size = LegendSizeOf(spnMarkerSize, chkMarkerSize))
      marker.SetSize(*size);
    marker.SetColor(LegendColorOf(btnMarkerColor, chkMarkerColor));
    UpdateLegendBitmap(btnMarkerBitmap, [&](const TGIS_Bitmap *_new) {
      marker.SetBitmap(_new);
      return marker.Bitmap();
    });
    if (const auto pattern = LegendComboIndex(cmbMarkerPattern))
      marker.SetPattern(TBrushStyle(*pattern));
    marker.SetSymbol(LegendSymbolOf(btnMarkerSymbol, marker.Symbol()));
    if (const auto rotate = LegendAngleOf(spnMarkerSymbolRotate))
      marker.SetSymbolRotate(*rotate);
    if (const auto style = LegendComboIndex(cmbMarkerOutlineStyle))
      marker.SetOutlineStyle(TPenStyle(*style));
    if (const auto width = LegendSizeOf(spnMarkerOutlineWidth, chkMarkerOutlineWidth))
      marker.SetOutlineWidth(*width);
    marker.SetOutlineColor(LegendColorOf(btnMarkerOutlineColor, chkMarkerOutlineColor));
    UpdateLegendBitmap(btnMarkerOutlineBitmap, [&](const TGIS_Bitmap *_new) {
      marker.SetOutlineBitmap(_new);
      return marker.OutlineBitmap();
    });
    if (const auto pattern = LegendComboIndex(cmbMarkerOutlinePattern))
      marker.SetOutlinePattern(TBrushStyle(*pattern));
    if (const auto size = LegendSizeOf(spnMarkerSmartSize))
      marker.SetSmartSize(*size);
    marker.SetSmartSizeField(cmbMarkerSmartField->currentText());
    marker.SetShowLegend(chkMarkerInLegend->isChecked());
  }
  CheckLegendFieldButtons(tabMarker, LegendMarkerFieldButtons, *pParamsVec);
  spnMarkerSmartSize->setEnabled(cmbMarkerSmartField->currentText().isEmpty());
  ApplyLegendEnabling(tabMarker, LegendMarkerEnabling, LegendStyleClassOf(marker.Symbol(), marker.Bitmap()),
                      marker.OutlineBitmap() != nullptr);
  actPreviewUpdate();
  actLayerIgnoreShapeParamsUpdate();
}
