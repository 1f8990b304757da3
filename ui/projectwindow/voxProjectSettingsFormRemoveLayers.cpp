// Removing the legend's selected layers: only those added in the window may go, never a layer of
// the project as the program database stores it.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/viewer/GisLayerProject.h"
#include "project/voxProjectFile.h"
#include "services/GisLayerProjectHelper.h"
#include "services/GisViewerHelper.h"
#include "services/GisViewerLockScope.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxKeptVisibleExtent.h"

#include <QTreeWidget>

#include <type_traits>

// Removes the legend's selected layers while the viewer is locked and brings the document in line
// with what is left. The stored project is read first, and each selected layer found in it becomes
// an exception for the legend's removal. The legend fills a list of the owners whose layer lists
// changed, and each viewer or project layer in it is then written back.
void TvoxProjectSettingsForm::SaveChangedLayerLists(const TvoxLayerListOwners &AChanged)
{
  for (const TvoxLayerListOwner &owner : AChanged)
    std::visit(
        [this](auto *AObject) {
          if constexpr (std::is_same_v<std::remove_pointer_t<decltype(AObject)>, TGIS_Viewer>) {
            SaveActiveMapProject(false);
          } else if (auto *projectLayer = dynamic_cast<TGIS_LayerProject *>(AObject)) {
            SaveActiveMapLayerProject(projectLayer, TGIS_LayerProjectHelper::voxProjectAsString(*projectLayer, false),
                                      false);
          }
        },
        owner);
}

int TvoxProjectSettingsForm::RemoveSelectedLayers()
{
  if (!gclControlLegend)
    return mrNo;
  int result = mrNo;
  TvoxViewerLockScope lock(*gvwMap);
  const TGIS_Extent shownBefore = gvwMap->VisibleExtent();
  TvoxLayerListOwners changed;
  const QString map = MapName(FMapsAndViews->currentItem());
  try {
    std::vector<TGIS_LayerAbstract *> stored;
    {
      TvoxProjectFile storedProject{QString()};
      // Without the stored project nothing could tell stored layers from added ones, so a failed
      // read removes nothing.
      if (!ReadProjectFileFromDatabase(FGISProjectID, &storedProject))
        return mrNo;
      for (int i = 0; i < gclControlLegend->SelectedLayerCount(); ++i) {
        TGIS_LayerAbstract *layer = gclControlLegend->GetSelectedLayer(i);
        if (!layer)
          continue;
        QStringList parents;
        SetLayerParentsStringArray(layer, parents);
        // Name and parents must both match: "Roads" inside group "Base" is looked up with parents
        // {"Base"}, so a stored top-level "Roads" is a different address.
        if (storedProject.GetMapLayerValue(map, parents, layer->Name(), false, false))
          stored.push_back(layer);
      }
    }
    TvoxLegendRemoveOptions options;
    options.Exceptions = stored;
    result = gclControlLegend->voxRemoveSelectedLayers(&changed, options);
    SaveChangedLayerLists(changed);
  } catch (const std::exception &error) {
    const QString message = GisPathForDisplay(ExceptionMessage(error));
    voxAppHelper().ShowAndLogErrorMessage(message, message);
    result = mrNo;
  }
  if (result == mrOk || result == mrYes) {
    SychronizeMapSettings();
    gvwMap->RecalcExtent();
    // The extent was taken before the removal, because removing layers and recalculating can
    // change what the map shows.
    ShowKeptPartOfMap(*gvwMap, shownBefore);
    // Saved again although the changed lists were written above, so that the project text is taken
    // after the recalculation.
    SaveActiveMapProject(false);
    AlignStartupVisibleExtentToMap();
    gvwMap->InvalidateWholeMap();
  }
  return result;
}
