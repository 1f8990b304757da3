// The Line page of the layer-properties dialog: how the section draws arcs, with their outline and
// smart size.
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/core/GisResource.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "ui/legend/voxLegendStyleControls.h"

#include <QTabWidget>

namespace {

// Ties the shared style-page code to the line parameters of a vector section. The table names the
// getters and setters, and read, update and enable all use it, so a value goes back to the place
// it came from. Edits arrive at actLineUpdate, which hands UpdateStylePage one step that stores
// the controls and one that sets which of them are enabled.
const TLegendShapePageParams<TGIS_ParamsLine, TPenStyle> LinePageParams = {
    &TGIS_ParamsSectionVector::Line,
    {&TGIS_ParamsLine::Style, &TGIS_ParamsLine::SetStyle, &TGIS_ParamsLine::Width, &TGIS_ParamsLine::SetWidth},
    {&TGIS_ParamsLine::Symbol, &TGIS_ParamsLine::SetSymbol, &TGIS_ParamsLine::SymbolGap, &TGIS_ParamsLine::SetSymbolGap,
     &TGIS_ParamsLine::SymbolRotate, &TGIS_ParamsLine::SetSymbolRotate},
    &LegendLineFieldButtons,
    &LegendLineEnabling};

} // namespace

QWidget *TvoxGISControlLegendForm::BuildLinePage()
{
  auto *page = new QWidget;
  // The tabs come first, since the style combo is placed on the first one and Make works on the
  // whole set.
  pagLine = MakeLegendPageTabs(page, "Line", {"Line", "Outline", "Smart"});
  cmbLineStyle = MakeLegendPenStyleCombo(pagLine->widget(0), "cmbLineStyle");
  LinePage().Make(pagLine, "Line", "Width", GIS_RS_LEGEND_PRM_WIDTH);
  ConnectStylePage(page, &TvoxGISControlLegendForm::actLineUpdate);
  // The section is fetched through a lambda, so the buttons use the one that is current when they
  // ask for it.
  ConnectLegendFieldButtons(page, LegendLineFieldButtons, [this] { return pParamsVec; }, [this] { actLineUpdate(); });
  return page;
}

void TvoxGISControlLegendForm::actLineSetup()
{
  SetLegendTabTexts(pagLine, {GIS_RS_LEGEND_TAB_LINE, GIS_RS_LEGEND_TAB_OUTLINE, GIS_RS_LEGEND_TAB_SMART});
}

void TvoxGISControlLegendForm::actLineRead()
{
  ReadStylePage([this](TGIS_ParamsSectionVector &_section) { LinePage().Read(_section, LinePageParams); },
                &TvoxGISControlLegendForm::actLineUpdate);
}

void TvoxGISControlLegendForm::actLineUpdate()
{
  UpdateStylePage([this](TGIS_ParamsSectionVector &_section) { LinePage().Update(_section, LinePageParams); },
                  [this](TGIS_ParamsSectionVector &_section) { LinePage().Enable(_section, LinePageParams); });
}
