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

namespace {

// Builds the page for a polygon section's fill, outline and smart size, and carries the values
// both ways. The work is done by shared control groups; the tables of member pointers here tell
// the symbol groups which properties to read and write, so one kind of group serves fill and
// outline. actAreaRead loads the section through ReadStylePage, and edits reach actAreaUpdate,
// which hands UpdateStylePage one function that writes the section and one that refreshes buttons
// and enabling.
const TLegendSymbolParams<TGIS_ParamsArea> AreaSymbolParams = {&TGIS_ParamsArea::Symbol, &TGIS_ParamsArea::SetSymbol,
                                                &TGIS_ParamsArea::SymbolGap, &TGIS_ParamsArea::SetSymbolGap,
                                                &TGIS_ParamsArea::SymbolRotate, &TGIS_ParamsArea::SetSymbolRotate};
const TLegendSymbolParams<TGIS_ParamsArea> AreaOutlineSymbolParams = {&TGIS_ParamsArea::OutlineSymbol, &TGIS_ParamsArea::SetOutlineSymbol,
                                                &TGIS_ParamsArea::OutlineSymbolGap, &TGIS_ParamsArea::SetOutlineSymbolGap,
                                                &TGIS_ParamsArea::OutlineSymbolRotate, &TGIS_ParamsArea::SetOutlineSymbolRotate};

} // namespace

QWidget *TvoxGISControlLegendForm::BuildAreaPage()
{
  auto *page = new QWidget;
  // The tab order is relied on by index, 0 to 2, in this method, and the texts in actAreaSetup
  // follow the same order.
  pagArea = MakeLegendPageTabs(page, "Area", {"Area", "Outline", "Smart"});
  QWidget *fill = pagArea->widget(0);
  QWidget *outline = pagArea->widget(1);

  AreaControls().Paint.Make(fill, "Area");
  AreaSymbol().Make(fill, "Area");
  spnAreaSymbolSize = MakeLegendSizeSpin(fill, "spnAreaSymbolSize");
  chkAreaInLegend = MakeLegendInLegendBox(fill, "chkAreaInLegend");
  TLegendStyleGrid fillGrid(fill);
  AreaControls().Paint.AddRows(fillGrid, "Area");
  AreaSymbol().AddRows(fillGrid, "Area");
  fillGrid.Row("lblAreaSymbolSize", GIS_RS_LEGEND_PRM_SYMBOLSIZE, spnAreaSymbolSize);
  fillGrid.Wide(chkAreaInLegend);
  fillGrid.Finish();

  // The area's outline may be drawn with a symbol too.
  AreaControls().Outline.Make(outline, "Area");
  // The longer prefix sets this group's names apart from those of the fill symbol, made with
  // "Area".
  AreaOutlineSymbol().Make(outline, "AreaOutline");
  TLegendStyleGrid outlineGrid(outline);
  AreaControls().Outline.AddRows(outlineGrid, "Area");
  AreaOutlineSymbol().AddRows(outlineGrid, "AreaOutline");
  outlineGrid.Finish();

  AreaControls().SmartSize.Make(pagArea->widget(2), "Area");

  // ConnectStylePage searches the page for existing children, so it has to come after the controls
  // are made; one created later would not be wired by it.
  ConnectStylePage(page, &TvoxGISControlLegendForm::actAreaUpdate);
  // ConnectStylePage passes over field buttons, so they are wired here. pParamsVec is fetched by a
  // function when it is called, not stored now, so a later change of section is followed.
  ConnectLegendFieldButtons(page, LegendAreaFieldButtons, [this] { return pParamsVec; }, [this] { actAreaUpdate(); });
  return page;
}

void TvoxGISControlLegendForm::actAreaSetup()
{
  SetLegendTabTexts(pagArea, {GIS_RS_LEGEND_TAB_AREA, GIS_RS_LEGEND_TAB_OUTLINE, GIS_RS_LEGEND_TAB_SMART});
}

void TvoxGISControlLegendForm::actAreaRead()
{
  ReadStylePage(
      [this](TGIS_ParamsSectionVector &_section) {
        const TGIS_ParamsArea &area = *_section.Area();
        AreaControls().Read(area);
        AreaSymbol().Read(area, AreaSymbolParams);
        ShowLegendSize(spnAreaSymbolSize, area.SymbolSize());
        AreaOutlineSymbol().Read(area, AreaOutlineSymbolParams);
      },
      &TvoxGISControlLegendForm::actAreaUpdate);
}

void TvoxGISControlLegendForm::actAreaUpdate()
{
  UpdateStylePage(
      [this](TGIS_ParamsSectionVector &_section) {
        TGIS_ParamsArea &area = *_section.Area();
        AreaControls().Update(area);
        AreaSymbol().Update(area, AreaSymbolParams);
        // Without a size from the control the stored symbol size is left as it is.
        if (const auto size = LegendSizeOf(spnAreaSymbolSize))
          area.SetSymbolSize(*size);
        AreaOutlineSymbol().Update(area, AreaOutlineSymbolParams);
      },
      [this](TGIS_ParamsSectionVector &_section) {
        const TGIS_ParamsArea &area = *_section.Area();
        CheckLegendFieldButtons(tabArea, LegendAreaFieldButtons, _section);
        AreaControls().SmartSize.EnableSize();
        // Fill and outline are classed separately, each by its own symbol and bitmap, so a symbol
        // on the outline does not decide which fill controls are enabled.
        ApplyLegendEnabling(tabArea, LegendAreaFillEnabling, LegendStyleClassOf(area.Symbol(), area.Bitmap()), false);
        ApplyLegendEnabling(tabArea, LegendAreaOutlineEnabling,
                            LegendStyleClassOf(area.OutlineSymbol(), area.OutlineBitmap()), false);
      });
}
