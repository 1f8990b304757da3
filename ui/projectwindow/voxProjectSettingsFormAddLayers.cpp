// Adding layers the reader chooses (files, web addresses, the SQL store, or the layers of project
// files) to the shown map: placed by the legend's selection, post-processed and stored.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxAppHelper.h"
#include "app/voxFileVersionInfo.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "services/GisViewerHelper.h"
#include "services/GisViewerLockScope.h"
#include "services/voxCoordinateSystemUtils.h"
#include "services/voxLayerKinds.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxLayerOpenNotice.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The window asks for new layers to be named by this prefix and a GUID.
const QString AddedLayerNamePrefix = QStringLiteral("lay");

// The layer's place in the viewer's list, counted from the bottom; -1 when it is not there.
int AddedLayerListIndex(const TGIS_Viewer &AViewer, const TGIS_LayerAbstract *ALayer)
{
  const auto &items = AViewer.Items();
  const auto found = std::find_if(items.begin(), items.end(), [ALayer](const auto &item) { return item.get() == ALayer; });
  return found == items.end() ? -1 : int(found - items.begin());
}

void MoveAddedLayerTo(const TGIS_Viewer &AViewer, TGIS_LayerAbstract *ALayer, int AListIndex)
{
  ALayer->SetZOrder(int(AViewer.Items().size()) - 1 - AListIndex);
}

// New layers arrive at the top of the list in the order they were added. Below a selected
// top-level layer they stand directly under it, the first nearest; without a selection the first
// becomes the topmost; under a selected sub-layer they stay where they arrived.
void ArrangeAddedLayers(const TGIS_Viewer &AViewer, const std::vector<TGIS_LayerAbstract *> &AAdded,
                        TGIS_LayerAbstract *ASelected)
{
  std::vector<TGIS_LayerAbstract *> added;
  for (TGIS_LayerAbstract *layer : AAdded)
    if (layer && AddedLayerListIndex(AViewer, layer) >= 0)
      added.push_back(layer);
  if (!ASelected) {
    const int top = int(AViewer.Items().size()) - 1;
    for (int i = 0; i < int(added.size()); ++i)
      MoveAddedLayerTo(AViewer, added[size_t(i)], top - i);
    return;
  }
  if (AddedLayerListIndex(AViewer, ASelected) < 0)
    return;
  TGIS_LayerAbstract *above = ASelected;
  for (TGIS_LayerAbstract *layer : added) {
    MoveAddedLayerTo(AViewer, layer, AddedLayerListIndex(AViewer, above));
    above = layer;
  }
}

// Web tiles are not carried into a generated database: the reader is told which layers stay out.
void WarnOfWebTileLayers(const std::vector<TGIS_LayerAbstract *> &AAdded)
{
  for (TGIS_LayerAbstract *layer : AAdded) {
    if (!layer || !IsWebTilesConnectorPath(layer->Path()))
      continue;
    const TvoxFileVersionInfo *version = voxAppHelper().FileVersionInfo();
    const QString product = version ? version->FileDescription() : QString();
    voxAppHelper().ShowWarningMessage(QStringLiteral("This version of ") + product +
                                      QStringLiteral(" can't embed this type of layers into the output project!\r'") +
                                      layer->Caption() +
                                      QStringLiteral("' will be left out from the generated database."));
  }
}

// A layer read from a file is captioned with the file's name: its whole path, cut off in the
// legend's column, told the reader less. A caption of its own (a project file's layers bring
// theirs) and the connectors of databases and web services stay as they came.
void CaptionAddedLayersByFileName(const std::vector<TGIS_LayerAbstract *> &AAdded)
{
  for (TGIS_LayerAbstract *layer : AAdded) {
    if (!layer || GisIsNonFilePath(layer->Path()) || layer->Caption() != layer->Path())
      continue;
    const QString file = QFileInfo(layer->Path().section(u'?', 0, 0)).fileName();
    if (!file.isEmpty())
      layer->SetCaption(file);
  }
}

enum class TvoxAddingSource { Layers, ProjectsFiles };

// The shared steps of both adding commands; AChoose runs the reader's choice and gives its result.
int RunLayerAdding(TvoxProjectSettingsForm &AForm, TvoxAddingSource ASource,
                          const std::function<int(std::vector<TGIS_LayerAbstract *> &AAdded)> &AChoose)
{
  TGIS_Viewer &viewer = *AForm.gvwMap;
  if (!TGIS_ViewerHelper::voxActive(viewer))
    return mrNo;
  std::vector<TGIS_LayerAbstract *> added;
  const size_t countBefore = viewer.Items().size();
  TGIS_CSCoordinateSystem *const oldCS = viewer.CS() ? viewer.CS() : GisCSUnknownCoordinateSystemInstance();
  // The legend's selection is taken before the new layers come, which the legend may show at once.
  TGIS_LayerAbstract *selected = AForm.gclControlLegend ? AForm.gclControlLegend->GIS_Layer() : nullptr;
  const bool selectedIsSubLayer = selected && selected->ParentLayer();
  int result = mrNo;
  try {
    TvoxViewerLockScope lock(viewer);
    if (AChoose(added) != mrYes)
      return mrNo;
    if (!added.empty()) {
      WarnOfWebTileLayers(added);
      CaptionAddedLayersByFileName(added);
      if (!selectedIsSubLayer)
        ArrangeAddedLayers(viewer, added, selected);
      if (ASource == TvoxAddingSource::Layers)
        viewer.RecalcExtent();
      for (TGIS_LayerAbstract *layer : added)
        if (layer)
          AForm.LayerPostProcessing(layer);
      if (ASource == TvoxAddingSource::ProjectsFiles)
        viewer.RecalcExtent();
      if (countBefore == 0 && !viewer.Items().empty())
        viewer.FullExtent();
      else
        viewer.InvalidateWholeMap();
      AForm.SaveActiveMapProject(false);
      result = mrOk;
    }
    // A confirmed choice stores the map's system even when nothing came.
    if (ASource == TvoxAddingSource::Layers) {
      AForm.SetMapOrViewCommonSettingsMapCoordinateSystem(CoordinateSystemToString(viewer.CS()));
    } else {
      TGIS_CSCoordinateSystem *const newCS = viewer.CS() ? viewer.CS() : GisCSUnknownCoordinateSystemInstance();
      if (!newCS->IsSame(oldCS)) {
        AForm.SynchronizeMapCoordinateSystem();
        // The stored extents are converted before the marker is set: setting it writes the marker
        // into the shown map, which would then count as converted already.
        AForm.SaveMapCSIfWasNotSet(oldCS, AForm.ActiveMapNode(), false);
        AForm.SetTemporaryMapOrViewCommonSettingsMapCSWasSet(true);
      }
    }
  } catch (const std::exception &error) {
    // A layer's connector in the message may carry a password.
    const QString message = GisPathForDisplay(ExceptionMessage(error));
    voxAppHelper().ShowAndLogErrorMessage(message, message);
    result = mrNo;
  }
  return result;
}

} // namespace

int TvoxProjectSettingsForm::AddLayers(bool AUseSQLServer)
{
  const decltype(AddLayersFunction) choose =
      AddLayersFunction ? AddLayersFunction : decltype(AddLayersFunction)(&TGIS_ViewerHelper::voxAddLayers);
  const TTargets targets = AUseSQLServer ? TTargets(taFile) | taSQLServer | taWebService : TTargets(taFile) | taWebService;
  return RunLayerAdding(*this, TvoxAddingSource::Layers, [&](std::vector<TGIS_LayerAbstract *> &AAdded) {
    bool changed = false;
    return choose(*gvwMap, nullptr, changed, true, targets, &AAdded, false, false, true, AddedLayerNamePrefix, true);
  });
}

int TvoxProjectSettingsForm::AddLayersFromProjectsFiles()
{
  const decltype(AddLayersFromProjectsFilesFunction) choose =
      AddLayersFromProjectsFilesFunction
          ? AddLayersFromProjectsFilesFunction
          : decltype(AddLayersFromProjectsFilesFunction)(&TGIS_ViewerHelper::voxAddLayersFromProjectsFiles);
  std::vector<TvoxLayerOpenProblem> unopened;
  const int result =
      RunLayerAdding(*this, TvoxAddingSource::ProjectsFiles, [&](std::vector<TGIS_LayerAbstract *> &AAdded) {
        bool changed = false;
        return choose(*gvwMap, changed, true, &AAdded, false, false, true, AddedLayerNamePrefix, true, &unopened);
      });
  // The layers of the chosen projects that could not be opened are named above the map, as those
  // of the map's own project are.
  AddLayerOpenProblems(FindLayerOpenNotice(*this), unopened, ActiveLayerPlace());
  return result;
}
