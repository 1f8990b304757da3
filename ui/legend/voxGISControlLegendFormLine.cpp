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

namespace {

const TLegendSymbolParams<TGIS_ParamsLine> LineSymbolParams = {&TGIS_ParamsLine::Symbol, &TGIS_ParamsLine::SetSymbol,
                                                &TGIS_ParamsLine::SymbolGap, &TGIS_ParamsLine::SetSymbolGap,
                                                &TGIS_ParamsLine::SymbolRotate, &TGIS_ParamsLine::SetSymbolRotate};

} // namespace

QWidget *TvoxGISControlLegendForm::BuildLinePage()
{
  auto *page = new QWidget;
  pagLine = MakeLegendPageTabs(page, "Line", {"Line", "Outline", "Smart"});
  QWidget *fill = pagLine->widget(0);

  cmbLineStyle = MakeLegendPenStyleCombo(fill, "cmbLineStyle");
  spnLineWidth = MakeLegendSizeSpin(fill, "spnLineWidth");
  chkLineWidth = MakeLegendUseRendererBox(fill, "chkLineWidth");
  fbLineWidth = MakeLegendFieldButton(fill, "fbLineWidth");
  LineControls().Paint.Make(fill, "Line");
  LineSymbol().Make(fill, "Line");
  chkLineInLegend = MakeLegendInLegendBox(fill, "chkLineInLegend");
  TLegendStyleGrid fillGrid(fill);
  fillGrid.Row("lblLineStyle", GIS_RS_LEGEND_PRM_STYLE, cmbLineStyle);
  fillGrid.Row("lblLineWidth", GIS_RS_LEGEND_PRM_WIDTH, spnLineWidth, chkLineWidth, fbLineWidth);
  LineControls().Paint.AddRows(fillGrid, "Line");
  LineSymbol().AddRows(fillGrid, "Line");
  fillGrid.Wide(chkLineInLegend);
  fillGrid.Finish();

  LineControls().Outline.Build(pagLine->widget(1), "Line");
  LineControls().SmartSize.Make(pagLine->widget(2), "Line");

  ConnectStylePage(page, &TvoxGISControlLegendForm::actLineUpdate);
  ConnectLegendFieldButtons(page, LegendLineFieldButtons, [this] { return pParamsVec; }, [this] { actLineUpdate(); });
  return page;
}

void TvoxGISControlLegendForm::actLineSetup()
{
  SetLegendTabTexts(pagLine, {GIS_RS_LEGEND_TAB_LINE, GIS_RS_LEGEND_TAB_OUTLINE, GIS_RS_LEGEND_TAB_SMART});
}

void TvoxGISControlLegendForm::actLineRead()
{
  if (!pParamsVec)
    return;
  BeginUpdateBlock();
  TGIS_ParamsLine &line = *pParamsVec->Line();
  ShowLegendComboIndex(cmbLineStyle, line.Style());
  ShowLegendSize(spnLineWidth, chkLineWidth, line.Width());
  LineControls().Read(line);
  LineSymbol().Read(line, LineSymbolParams);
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
    LineControls().Update(line);
    LineSymbol().Update(line, LineSymbolParams);
  }
  CheckLegendFieldButtons(tabLine, LegendLineFieldButtons, *pParamsVec);
  LineControls().SmartSize.EnableSize();
  ApplyLegendEnabling(tabLine, LegendLineEnabling, LegendStyleClassOf(line.Symbol(), line.Bitmap()), line.OutlineBitmap() != nullptr);
  actPreviewUpdate();
  actLayerIgnoreShapeParamsUpdate();
}
