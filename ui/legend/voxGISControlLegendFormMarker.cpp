// The Marker page of the layer-properties dialog: how the section marks points, with their outline
// and smart size.
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/core/GisResource.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "ui/legend/voxLegendStyleControls.h"

#include <QComboBox>
#include <QTabWidget>

namespace {

// In the order of the marker styles.
const char *const MarkerStyleNames[] = {"BOX",        "CIRCLE",       "CROSS",        "DIAGCROSS",
                                        "TRIANGLEUP", "TRIANGLEDOWN", "TRIANGLELEFT", "TRIANGLERIGHT"};

// The size takes the place that the width has for lines. The two nulls stand where the symbol
// gap's getter and setter would be, as markers have no gap.
const TLegendShapePageParams<TGIS_ParamsMarker, TGIS_MarkerStyle> MarkerPageParams = {
    &TGIS_ParamsSectionVector::Marker,
    {&TGIS_ParamsMarker::Style, &TGIS_ParamsMarker::SetStyle, &TGIS_ParamsMarker::Size, &TGIS_ParamsMarker::SetSize},
    {&TGIS_ParamsMarker::Symbol, &TGIS_ParamsMarker::SetSymbol, nullptr, nullptr, &TGIS_ParamsMarker::SymbolRotate,
     &TGIS_ParamsMarker::SetSymbolRotate},
    &LegendMarkerFieldButtons,
    &LegendMarkerEnabling};

} // namespace

QWidget *TvoxGISControlLegendForm::BuildMarkerPage()
{
  auto *page = new QWidget;
  pagMarker = MakeLegendPageTabs(page, "Marker", {"Marker", "Outline", "Smart"});
  // Made empty; actMarkerSetup adds the styles, so it has to run before a style can be shown.
  cmbMarkerStyle = NamedLegendControl(new QComboBox(pagMarker->widget(0)), "cmbMarkerStyle");
  MarkerPage().Make(pagMarker, "Marker", "Size", GIS_RS_LEGEND_PRM_SIZE);
  ConnectStylePage(page, &TvoxGISControlLegendForm::actMarkerUpdate);
  // Passing a lambda and not the pointer itself lets the buttons follow a change of the current
  // section.
  ConnectLegendFieldButtons(page, LegendMarkerFieldButtons, [this] { return pParamsVec; }, [this] { actMarkerUpdate(); });
  return page;
}

void TvoxGISControlLegendForm::actMarkerSetup()
{
  SetLegendTabTexts(pagMarker, {GIS_RS_LEGEND_TAB_MARKER, GIS_RS_LEGEND_TAB_OUTLINE, GIS_RS_LEGEND_TAB_SMART});
  // Clearing the combo and adding its first item both change the current index. Unblocked, those
  // signals could be taken for a style chosen by the user.
  const QSignalBlocker blocker(cmbMarkerStyle);
  // Setup may run again on the same form; without this a second run would list sixteen names
  // instead of eight.
  cmbMarkerStyle->clear();
  for (const char *name : MarkerStyleNames)
    cmbMarkerStyle->addItem(QLatin1String(name));
}

void TvoxGISControlLegendForm::actMarkerRead()
{
  ReadStylePage([this](TGIS_ParamsSectionVector &_section) { MarkerPage().Read(_section, MarkerPageParams); },
                &TvoxGISControlLegendForm::actMarkerUpdate);
}

// Storing and enabling are passed as separate steps, both working from the same table as the read.
void TvoxGISControlLegendForm::actMarkerUpdate()
{
  UpdateStylePage([this](TGIS_ParamsSectionVector &_section) { MarkerPage().Update(_section, MarkerPageParams); },
                  [this](TGIS_ParamsSectionVector &_section) { MarkerPage().Enable(_section, MarkerPageParams); });
}
