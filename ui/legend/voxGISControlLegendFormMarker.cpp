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

namespace {

// In the order of the marker styles.
const char *const MarkerStyleNames[] = {"BOX",        "CIRCLE",       "CROSS",        "DIAGCROSS",
                                        "TRIANGLEUP", "TRIANGLEDOWN", "TRIANGLELEFT", "TRIANGLERIGHT"};


const TLegendSymbolParams<TGIS_ParamsMarker> MarkerSymbolParams = {&TGIS_ParamsMarker::Symbol, &TGIS_ParamsMarker::SetSymbol,
                                                nullptr, nullptr,
                                                &TGIS_ParamsMarker::SymbolRotate, &TGIS_ParamsMarker::SetSymbolRotate};

} // namespace

QWidget *TvoxGISControlLegendForm::BuildMarkerPage()
{
  auto *page = new QWidget;
  pagMarker = MakeLegendPageTabs(page, "Marker", {"Marker", "Outline", "Smart"});
  QWidget *fill = pagMarker->widget(0);

  cmbMarkerStyle = new QComboBox(fill);
  cmbMarkerStyle->setObjectName(QStringLiteral("cmbMarkerStyle"));
  spnMarkerSize = MakeLegendSizeSpin(fill, "spnMarkerSize");
  chkMarkerSize = MakeLegendUseRendererBox(fill, "chkMarkerSize");
  fbMarkerSize = MakeLegendFieldButton(fill, "fbMarkerSize");
  MarkerControls().Paint.Make(fill, "Marker");
  MarkerSymbol().Make(fill, "Marker");
  chkMarkerInLegend = MakeLegendInLegendBox(fill, "chkMarkerInLegend");
  TLegendStyleGrid fillGrid(fill);
  fillGrid.Row("lblMarkerStyle", GIS_RS_LEGEND_PRM_STYLE, cmbMarkerStyle);
  fillGrid.Row("lblMarkerSize", GIS_RS_LEGEND_PRM_SIZE, spnMarkerSize, chkMarkerSize, fbMarkerSize);
  MarkerControls().Paint.AddRows(fillGrid, "Marker");
  MarkerSymbol().AddRows(fillGrid, "Marker");
  fillGrid.Wide(chkMarkerInLegend);
  fillGrid.Finish();

  MarkerControls().Outline.Build(pagMarker->widget(1), "Marker");
  MarkerControls().SmartSize.Make(pagMarker->widget(2), "Marker");

  ConnectStylePage(page, &TvoxGISControlLegendForm::actMarkerUpdate);
  ConnectLegendFieldButtons(page, LegendMarkerFieldButtons, [this] { return pParamsVec; }, [this] { actMarkerUpdate(); });
  return page;
}

void TvoxGISControlLegendForm::actMarkerSetup()
{
  SetLegendTabTexts(pagMarker, {GIS_RS_LEGEND_TAB_MARKER, GIS_RS_LEGEND_TAB_OUTLINE, GIS_RS_LEGEND_TAB_SMART});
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
  MarkerControls().Read(marker);
  MarkerSymbol().Read(marker, MarkerSymbolParams);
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
    MarkerControls().Update(marker);
    MarkerSymbol().Update(marker, MarkerSymbolParams);
  }
  CheckLegendFieldButtons(tabMarker, LegendMarkerFieldButtons, *pParamsVec);
  MarkerControls().SmartSize.EnableSize();
  ApplyLegendEnabling(tabMarker, LegendMarkerEnabling, LegendStyleClassOf(marker.Symbol(), marker.Bitmap()),
                      marker.OutlineBitmap() != nullptr);
  actPreviewUpdate();
  actLayerIgnoreShapeParamsUpdate();
}
