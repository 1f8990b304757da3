// Activating a map or view: the chapter's link names it, the window opens the map's GIS project
// text in its viewer (a view of the map already shown keeps it) and applies the stored settings.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxPaintMessages.h"
#include "project/voxProjectFile.h"
#include "services/GisViewerHelper.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxCollapsibleGroup.h"
#include "ui/projectwindow/voxLayerOpenNotice.h"
#include "ui/projectwindow/voxMapOrViewActivationSettings.h"
#include "ui/projectwindow/voxProjectSettingsFormGuards.h"
#include "ui/projectwindow/voxProjectSettingsFormWriteBack.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTreeWidget>

namespace {

// Shared by both RestoreToFullExtentIfBigger calls in ActivateMapOrView, so the extent is judged
// alike after opening and after post-processing.
constexpr double FullExtentDelta = 1e-9;

// The default cursor while the activation runs, the previous one afterwards.
class TvoxDefaultCursor
{
public:
  // Qt keeps override cursors on a stack: the constructor pushes one and the destructor pops it,
  // which also holds on an early exit or an exception.
  TvoxDefaultCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
  ~TvoxDefaultCursor() { QApplication::restoreOverrideCursor(); }
  // A copy would pop a cursor it never pushed, so copying is ruled out.
  TvoxDefaultCursor(const TvoxDefaultCursor &) = delete;
  TvoxDefaultCursor &operator=(const TvoxDefaultCursor &) = delete;
};

} // namespace

// Selects the named node, then works out the active name from what the tree really has selected,
// and calls ActivateMapOrView only if that name differs from the previous one.
void TvoxProjectSettingsForm::ActivateMapOrViewName(const QString &AValue)
{
  if (FClosed)
    return;
  {
    TvoxAfterChangeLock afterChange(*this);
    // Without this the setCurrentItem call below would emit the tree's selection signals in the
    // middle of the activation.
    const QSignalBlocker selectionSignals(FMapsAndViews);
    const TvoxDefaultCursor cursor;
    TvoxProjectModificationLock modification(*this);
    // Copied before the field is overwritten: ActivateMapOrView needs the old name to find the map
    // to close.
    const QString old = FActiveMapOrViewName;
    QTreeWidgetItem *node = MapOrViewNode(AValue);
    if (node && FMapsAndViews->currentItem() != node) {
      // Chosen alone: the keys still held from the click that got here (Ctrl, Shift) must not
      // extend the selection of this multi-selection tree.
      FMapsAndViews->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
      SetNodeMark(node, nsmNewlySelected);
    }
    const QList<QTreeWidgetItem *> selected = FMapsAndViews->selectedItems();
    const bool single = selected.size() == 1 && node && FMapsAndViews->currentItem() == node && node->isSelected();
    // Anything but exactly one selected node, the named one, gives an empty name. If the node is
    // already current but a second row is selected too, selected.size() is 2, active is empty and
    // a shown map is closed.
    const QString active = single ? AValue : QString();
    if (FActiveMapOrViewName != active)
      FActiveMapOrViewName = active;
    if (FActiveMapOrViewName != old)
      ActivateMapOrView(old, FActiveMapOrViewName);
  }
  // Runs after the block, when its guards are gone, and also when the active name stayed the same.
  DoAfterChange();
}

void TvoxProjectSettingsForm::ResetClientStartupVisibleExtent()
{
  const QString defaultExtent = DefaultMapOrViewClientSettingsOf(*this).MapStartupVisibleExtent;
  if (FMapClientStartupVisibleExtent != defaultExtent)
    FMapClientStartupVisibleExtent = defaultExtent;
}

// Both names are reduced to their maps and only these are compared. Going from a map to one of its
// own views leaves changed false, so nothing is closed or reopened, but the settings are still
// read and applied.
void TvoxProjectSettingsForm::ActivateMapOrView(const QString &AOldName, const QString &ANewName)
{
  const QString oldMap = MapName(MapOrViewNode(AOldName));
  QTreeWidgetItem *newNode = MapOrViewNode(ANewName);
  const QString newMap = MapName(newNode);
  if (!newMap.isEmpty()) {
    logMapOrViewAllSettings->show();
    logMapOrViewAllSettings->setEnabled(true);
    lsiChaptersAndMap->setVisible(logChaptersTreeList->Expanded());
  }
  ProcessPaintMessages();
  ResetClientStartupVisibleExtent();
  const bool changed = newMap != oldMap;
  if (changed && !oldMap.isEmpty()) {
    MapCloseWithoutActualizingProjectFile();
    ProcessPaintMessages();
  }
  {
    const TvoxDetachedEvent extentChange(gvwMap->OnExtentChange);
    const TvoxViewerLockScope viewerLock(*gvwMap);
    QString projectText;
    std::vector<TvoxLayerOpenProblem> openProblems;
    if (changed) {
      if (!newMap.isEmpty()) {
        // Without a project file the text is empty; the same text goes to the opening here and to
        // MapPostProcessing below.
        projectText = FProjectFile ? FProjectFile->GetMapProjectString(newMap, false, false) : QString();
        bool extentChanged = false;
        TGIS_ViewerHelper::voxOpenProjectFromString(*gvwMap, projectText, extentChanged, false, true);
        openProblems = voxLayerOpenProblems(*gvwMap);
        TGIS_ViewerHelper::RestoreToFullExtentIfBigger(*gvwMap, FullExtentDelta);
      } else if (!oldMap.isEmpty()) {
        MapCloseWithoutActualizingProjectFile();
        ShowLayerOpenProblems(FindLayerOpenNotice(*this), {}, QString());
      }
    }
    if (TGIS_ViewerHelper::voxActive(*gvwMap)) {
      if (changed)
        MapPostProcessing(projectText);
      else if (!FActiveMapOrViewName.isEmpty())
        LayersPostProcessing(nullptr);
      // Repeated because the post-processing just done may have altered the layers and with them
      // the extent.
      TGIS_ViewerHelper::RestoreToFullExtentIfBigger(*gvwMap, FullExtentDelta);
      const TvoxMapOrViewActivationSettings defaults = ActivationSettingsFromDefaults(
          DefaultTemporaryMapOrViewCommonSettingsOf(*this), DefaultMapOrViewCommonSettingsOf(*this),
          DefaultMapOrViewClientSettingsOf(*this));
      // The defaults are handed to the reader along with the names, and stand as a whole when no
      // node was found.
      const TvoxMapOrViewActivationSettings settings =
          newNode ? ReadActivationSettings(FProjectFile.get(), newMap, ViewName(newNode), defaults) : defaults;
      SetTemporaryMapOrViewCommonSettingsMapCSWasSet(settings.MapCSWasSet);
      SetMapOrViewCommonSettingsMapCoordinateSystem(settings.MapCoordinateSystem);
      SetMapOrViewCommonSettingsMapUnitEPSG(settings.MapUnitEPSG);
      SetMapOrViewCommonSettingsMapMode(settings.MapMode);
      SetMapOrViewClientSettingsMapStartupVisibleExtent(settings.MapStartupVisibleExtent);
      SetMapOrViewClientSettingsMapShowNorthArrow(settings.MapShowNorthArrow);
      SetMapOrViewClientSettingsMapShowScale(settings.MapShowScale);
      SetMapOrViewClientSettingsMapShowLegend(settings.MapShowLegend);
      SetMapOrViewClientSettingsMapCoordinateDisplayType(settings.MapCoordinateDisplayType);
      // Comes after the setters so that the controls are updated from the new map's settings.
      UpdateMapControlsAfterOpen();
    } else if (!oldMap.isEmpty()) {
      UpdateMapControlsAfterClose();
    }
    // Told once the layers carry the captions the legend shows.
    if (changed && !newMap.isEmpty()) {
      voxNameProblemsAsShown(openProblems, *gvwMap);
      // Called with an empty list too, so that a notice left by the previous map does not stay
      // above this one.
      ShowLayerOpenProblems(FindLayerOpenNotice(*this), openProblems, voxLayerPlaceText(newMap, ViewName(newNode)));
    }
  }
  // Called by hand once the block has ended, so the handler sees the final extent rather than each
  // step on the way.
  if (gvwMap->OnExtentChange)
    gvwMap->OnExtentChange(gvwMap);
}
