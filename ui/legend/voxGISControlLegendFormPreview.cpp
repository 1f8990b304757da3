// The sample beside the pages of the layer-properties dialog: rebuilt when the page changes,
// restyled after every edit, and redrawn once the edits pause.
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QTabWidget>
#include <QTimer>

namespace {

const double PreviewNoLimit = 1.7e308;

} // namespace

void TvoxGISControlLegendForm::SetSampleBuilder(QWidget *_tab, TSampleBuilder _builder, TSampleAdjuster _adjuster)
{
  FSamples[_tab] = TSample{std::move(_builder), std::move(_adjuster)};
}

int TvoxGISControlLegendForm::PreviewInterval() const
{
  return tmrUpdate->interval();
}

void TvoxGISControlLegendForm::SetPreviewInterval(int _msec)
{
  tmrUpdate->setInterval(_msec);
}

bool TvoxGISControlLegendForm::PreviewPending() const
{
  return tmrUpdate->isActive() || iBusy != 0;
}

void TvoxGISControlLegendForm::pagMainChange()
{
  gisPreview->SetFullPaint(true);
  gisPreview->Close();
  gisPreview->hide();
  const auto sample = FSamples.find(pagMain->currentWidget());
  if (objLayer && sample != FSamples.end() && sample->second.Build)
    sample->second.Build(*this, *gisPreview);
  actPreviewUpdate();
}

void TvoxGISControlLegendForm::actPreviewUpdate()
{
  tmrUpdate->stop();
  SetSectionListArea();
  if (gisPreview->Items().empty())
    return;
  tmrUpdate->start();
  TGIS_LayerAbstract *sampleLayer = gisPreview->Items().front().get();
  TGIS_ParamsSection *sample = sampleLayer->Params();
  TGIS_ParamsSection *current =
      objParamsList->Selected() >= 0 && objParamsList->Selected() < objParamsList->Count() ? objParamsList->GetItem(objParamsList->Selected()) : nullptr;
  if (!sample || !current)
    return;
  // A section still stamped with a shape (the last one made or drawn) would take the copy and the
  // adjustments into that shape's own parameters; the sample's section itself must hold them.
  sample->SetShape(nullptr);
  sample->Assign(current);
  const auto entry = FSamples.find(pagMain->currentWidget());
  if (entry != FSamples.end() && entry->second.Adjust)
    entry->second.Adjust(*this, *sample);
  if (auto *vector = dynamic_cast<TGIS_ParamsSectionVector *>(sample))
    vector->SetQuery(QString());
  // The sample shows whatever the section's limits.
  sample->SetMinZoom(0);
  sample->SetMaxZoom(PreviewNoLimit);
  sample->SetMinScale(0);
  sample->SetMaxScale(PreviewNoLimit);
}

void TvoxGISControlLegendForm::PreviewTimerFired()
{
  ++iBusy;
  tmrUpdate->stop();
  gisPreview->show();
  gisPreview->LabelsReg().Reset();
  gisPreview->Update();
  ++FPreviewRedraws;
  --iBusy;
}
