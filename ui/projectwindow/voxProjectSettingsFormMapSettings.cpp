// The map's and view's live settings: the property setters that apply a value to the window and
// write it back into the document, the reset to defaults, the synchronisations and the commands
// that change the coordinate system and the scale unit.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxAppHelper.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsUnknown.h"
#include "platform/rtl/Exception.h"
#include "project/voxProjectFile.h"
#include "services/GisViewerHelper.h"
#include "services/voxCoordinateSystemUtils.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/GisControlScale.h"
#include "ui/projectwindow/voxExtentRestriction.h"
#include "ui/projectwindow/voxMainFormLink.h"
#include "ui/projectwindow/voxMapCoordinateSystemChange.h"
#include "ui/projectwindow/voxProjectSettingsFormGuards.h"
#include "ui/projectwindow/voxProjectSettingsFormWriteBack.h"
#include "ui/projectwindow/voxProjectWindowTexts.h"
#include "ui/projectwindow/voxScaleUnitBarItem.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// Shown by both extent setters when the text of an extent cannot be parsed. The log line adds the
// exception's message and the rejected text, while the box stays general.
const QString ExtentErrorBox = QStringLiteral("An exception occurred. Please see the event log!");
const QString ExtentErrorLog = QStringLiteral("An exception occurred: ");
// Tolerance for asking whether the map already shows an extent. Within it the extent setters leave
// the view alone, so rounding from the trip through text does not move the map again.
constexpr double ZoomedDelta = 1e-9;

} // namespace

// --- Getters ------------------------------------------------------------------------------------

QString TvoxProjectSettingsForm::MapOrViewCommonSettingsMapCoordinateSystem() const
{
  // Read from the form's own field, not from the viewer, so there is a value even when no map is
  // open.
  return CoordinateSystemToString(FMapCS);
}

// The unit has no field in the form: the scale control holds it, and SetControlScaleUnitsEPSG
// changes what this returns.
int TvoxProjectSettingsForm::MapOrViewCommonSettingsMapUnitEPSG() const { return gcsControlScale->UnitsEPSG(); }

TGIS_ViewerMode TvoxProjectSettingsForm::MapOrViewCommonSettingsMapMode() const { return gvwMap->Mode(); }

bool TvoxProjectSettingsForm::MapOrViewClientSettingsMapShowNorthArrow() const
{
  // The checked state of the action is the setting itself; SetMapShowSwitch keeps it in step with
  // the document.
  return actMapShowNorthArrow->isChecked();
}

bool TvoxProjectSettingsForm::MapOrViewClientSettingsMapShowScale() const { return actMapShowScale->isChecked(); }

bool TvoxProjectSettingsForm::MapOrViewClientSettingsMapShowLegend() const { return actMapShowLegend->isChecked(); }

QString TvoxProjectSettingsForm::TemporaryMapOrViewClientSettingsMapLastVisibleExtent() const
{
  // Taken live from the viewer, so it changes with every pan and zoom and may differ from what the
  // document stores.
  return ExtentToString(gvwMap->VisibleExtent());
}

// --- Setters ------------------------------------------------------------------------------------

void TvoxProjectSettingsForm::SetMapOrViewCommonSettingsMapCoordinateSystem(const QString &AValue)
{
  if (FClosed)
    return;
  {
    // The guards live in this inner block so that they are gone before DoAfterChangeOfSetting runs
    // at the end. The same shape recurs in the other setters.
    TvoxAfterChangeLock afterChange(*this);
    // FullExtent and SetCS below move the map. With the extent events detached, their handlers
    // cannot run halfway, while the field, the viewer and the validity extent still disagree.
    TvoxDetachedEvent extentChange(gvwMap->OnExtentChange);
    TvoxDetachedEvent visibleExtentChange(gvwMap->OnAfterVisibleExtentChanged);
    TvoxProjectModificationLock modification(*this);
    // Has to be read before SetCS replaces it, because SaveMapCSIfWasNotSet needs the system the
    // map had. The unknown system stands in for null.
    TGIS_CSCoordinateSystem *const oldCS = gvwMap->CS() ? gvwMap->CS() : GisCSUnknownCoordinateSystemInstance();
    TGIS_CSCoordinateSystem *newCS = nullptr;
    try {
      newCS = StringToCoordinateSystem(AValue);
    } catch (const std::exception &error) {
      voxAppHelper().ShowAndLogErrorMessage(voxCoordinateSystemErrorBox, voxCoordinateSystemErrorLog + ExceptionMessage(error));
      // Leaves the whole method: the field, the viewer and the document keep their old system, and
      // no after-change follows.
      return;
    }
    if (FMapCS != newCS)
      FMapCS = newCS;
    // The viewer gets the instance that the text of FMapCS resolves to, and the comparison below
    // is by pointer against that instance.
    TGIS_CSCoordinateSystem *const applied = StringToCoordinateSystem(CoordinateSystemToString(FMapCS));
    if (TGIS_ViewerHelper::voxActive(*gvwMap)) {
      // Setting the same system again skips the zoom to full extent, so the user's view is kept.
      // The steps after this still run.
      if (gvwMap->CS() != applied) {
        TvoxViewerLockScope viewerLock(*gvwMap);
        gvwMap->FullExtent();
        gvwMap->SetCS(applied);
      }
      // The validity extent must follow the new system before any extent is set, since both extent
      // setters clip against it. ApplyMapCoordinateSystemToSelection can reach the startup one
      // further down.
      RestrictExtent(gvwMap->Extent(), TGIS_Extent{}, false, gvwMap->CS(), FMapCSValidityExtent);
    } else {
      FMapCSValidityExtent = GisNoExtent();
    }
    // Raised on each successful call, even if the system did not change. A caller that wants it
    // lowered must do so afterwards, as ResetMapOrViewSettings does.
    SetTemporaryMapOrViewCommonSettingsMapCSWasSet(true);
    // Still under the modification lock, so this stores nothing here: the stored extents of the
    // selection are converted once, by ApplyMapCoordinateSystemToSelection below. Adding layers of
    // other projects calls it unlocked.
    SaveMapCSIfWasNotSet(oldCS, ActiveMapNode(), false);
    ShowOrHideMapCoordinateSystemDisplayFields();
    SynchronizeMapCoordinateSystem();
    // ApplyMapCoordinateSystemToSelection returns at once while modifications are locked, so this
    // lock goes first. The after-change lock and the detached events stay until the block ends.
    modification.Release();
    ApplyMapCoordinateSystemToSelection();
  }
  DoAfterChangeOfSetting(*this);
}

void TvoxProjectSettingsForm::SetMapOrViewCommonSettingsMapUnitEPSG(int AValue)
{
  if (FClosed)
    return;
  {
    TvoxAfterChangeLock afterChange(*this);
    // The combo box may be touched while the unit changes; without the blocker its signals could
    // start the unit command again.
    const QSignalBlocker comboSignals(beiSetMapScaleUnit);
    {
      // The modification lock covers only the change in the window. It ends with this scope
      // because the write-back below is meant to reach the document.
      TvoxProjectModificationLock modification(*this);
      if (AValue != MapOrViewCommonSettingsMapUnitEPSG()) {
        SetControlScaleUnitsEPSG(AValue);
        if (TGIS_ViewerHelper::voxActive(*gvwMap))
          gvwMap->InvalidateWholeMap();
      }
    }
    // Outside the comparison above on purpose: the selection is written even when the scale
    // control already has the unit, since selected entries may store another one.
    ReportingWriteBackErrors([&] {
      SetSelectedMapsAndViewsSettingsParameter(CommonSettingsSection, QStringLiteral("Map.UnitEPSG"), AValue);
    });
  }
  DoAfterChangeOfSetting(*this);
}

void TvoxProjectSettingsForm::SetMapOrViewCommonSettingsMapMode(TGIS_ViewerMode AValue)
{
  if (FClosed)
    return;
  {
    TvoxAfterChangeLock afterChange(*this);
    // Checking one mode action can uncheck another, and each toggle would come back as a command
    // to change the mode.
    const QSignalBlocker zoomSignals(actZoomMode);
    const QSignalBlocker panSignals(actPanMode);
    const QSignalBlocker selectSignals(actSelectMode);
    {
      TvoxProjectModificationLock modification(*this);
      if (AValue != gvwMap->Mode()) {
        TvoxDetachedEvent modeChange(gvwMap->OnModeChange);
        gvwMap->SetMode(AValue);
      }
      // The actions and the stored value follow the mode the viewer reports after SetMode, not
      // AValue, so they match the map even if it settled on another mode.
      SetMapModeAction(gvwMap->Mode());
    }
    ReportingWriteBackErrors([&] {
      SetSelectedMapsAndViewsSettingsParameter(CommonSettingsSection, QStringLiteral("Map.Mode"), gvwMap->Mode());
    });
  }
  DoAfterChangeOfSetting(*this);
}

void TvoxProjectSettingsForm::SetTemporaryMapOrViewCommonSettingsMapCSWasSet(bool AValue)
{
  // Records whether a coordinate system was set for the map. The form's field and the selected
  // entries get the same value.
  if (FClosed)
    return;
  {
    TvoxAfterChangeLock afterChange(*this);
    {
      TvoxProjectModificationLock modification(*this);
      if (FMapCSWasSet != AValue)
        FMapCSWasSet = AValue;
    }
    ReportingWriteBackErrors([&] {
      SetSelectedMapsAndViewsSettingsParameter(CommonSettingsSection, QStringLiteral("Map.CSWasSet"), AValue);
    });
  }
  DoAfterChangeOfSetting(*this);
}

void TvoxProjectSettingsForm::SetMapOrViewClientSettingsMapCoordinateDisplayType(TMapCoordinateDisplayType AValue)
{
  if (FClosed)
    return;
  {
    TvoxAfterChangeLock afterChange(*this);
    {
      TvoxProjectModificationLock modification(*this);
      // The requested type is passed by reference and may come back changed to one that suits the
      // viewer's state and its coordinate system. The fitted type is kept and stored, not AValue,
      // so the coordinate system should be in place before this is called.
      TMapCoordinateDisplayType fitted = AValue;
      SwitchMapDisplayCoordinateSystemField(fitted, false);
      if (FMapClientCoordinateDisplayType != fitted)
        FMapClientCoordinateDisplayType = fitted;
    }
    ReportingWriteBackErrors([&] {
      SetSelectedMapsAndViewsSettingsParameter(ClientSettingsSection, QStringLiteral("Map.CoordinateDisplayType"),
                                               FMapClientCoordinateDisplayType);
    });
  }
  DoAfterChangeOfSetting(*this);
}

void TvoxProjectSettingsForm::SetMapShowSwitch(QAction *AAction, void (TvoxProjectSettingsForm::*AShowOrHide)(),
                                               const QString &AKey, bool AValue)
{
  // Common body of the north arrow, scale and legend setters, which differ in their action, their
  // show-or-hide method and their key.
  if (FClosed)
    return;
  {
    TvoxAfterChangeLock afterChange(*this);
    // With the action silent, setChecked triggers nothing, so the show-or-hide method is called
    // directly. It runs even if the state is unchanged, which brings the window back in line with
    // the action.
    const QSignalBlocker actionSignals(AAction);
    {
      TvoxProjectModificationLock modification(*this);
      if (AAction->isChecked() != AValue)
        AAction->setChecked(AValue);
      (this->*AShowOrHide)();
    }
    ReportingWriteBackErrors([&] { SetSelectedMapsAndViewsSettingsParameter(ClientSettingsSection, AKey, AValue); });
  }
  DoAfterChangeOfSetting(*this);
}

void TvoxProjectSettingsForm::SetMapOrViewClientSettingsMapShowNorthArrow(bool AValue)
{
  SetMapShowSwitch(actMapShowNorthArrow, &TvoxProjectSettingsForm::ShowOrHideNorthArrow,
                   QStringLiteral("Map.ShowNorthArrow"), AValue);
}

void TvoxProjectSettingsForm::SetMapOrViewClientSettingsMapShowScale(bool AValue)
{
  SetMapShowSwitch(actMapShowScale, &TvoxProjectSettingsForm::ShowOrHideControlScale, QStringLiteral("Map.ShowScale"),
                   AValue);
}

void TvoxProjectSettingsForm::SetMapOrViewClientSettingsMapShowLegend(bool AValue)
{
  SetMapShowSwitch(actMapShowLegend, &TvoxProjectSettingsForm::ShowOrHideMapLegend, QStringLiteral("Map.ShowLegend"),
                   AValue);
}

void TvoxProjectSettingsForm::SetMapOrViewClientSettingsMapStartupVisibleExtent(const QString &AValue)
{
  if (FClosed)
    return;
  {
    TvoxAfterChangeLock afterChange(*this);
    TvoxDetachedEvent visibleExtentChange(gvwMap->OnAfterVisibleExtentChanged);
    // Held until the view and the field are settled, then released by hand so that the text can be
    // written. A parse error returns before that and changes nothing.
    TvoxProjectModificationLock modification(*this);
    TGIS_Extent extent;
    try {
      StringToExtent(AValue, extent);
    } catch (const std::exception &error) {
      voxAppHelper().ShowAndLogErrorMessage(ExtentErrorBox, ExtentErrorLog + ExceptionMessage(error) + u' ' + AValue);
      return;
    }
    const QString defaultExtent = DefaultMapOrViewClientSettingsOf(*this).MapStartupVisibleExtent;
    TGIS_Extent clipped;
    RestrictExtent(extent, FMapCSValidityExtent, true, nullptr, clipped);
    // An extent with nothing left after clipping to the validity extent is replaced by the default
    // text; otherwise the clipped extent is stored, not the one asked for.
    const QString text = GisIsEmptyExtent(clipped) ? defaultExtent : ExtentToString(clipped);
    if (text != defaultExtent) {
      if (!TGIS_ViewerHelper::IsZoomedToExtent(*gvwMap, clipped, ZoomedDelta))
        gvwMap->SetVisibleExtent(clipped);
    } else {
      // The default startup extent is shown as the full map, so this branch zooms out instead of
      // using the clipped extent.
      gvwMap->FullExtent();
    }
    if (FMapClientStartupVisibleExtent != text)
      FMapClientStartupVisibleExtent = text;
    modification.Release();
    // Unlike the settings above, which go to the whole selection, an extent is written through the
    // call for the active map or view.
    ReportingWriteBackErrors([&] {
      SetActiveMapOrViewSettingsParameter(ClientSettingsSection, QStringLiteral("Map.StartupVisibleExtent"), text);
    });
  }
  DoAfterChangeOfSetting(*this);
}

void TvoxProjectSettingsForm::SetTemporaryMapOrViewClientSettingsMapLastVisibleExtent(const QString &AValue)
{
  // Needs an open map, because the value stored at the end is read from the viewer.
  if (FClosed || !TGIS_ViewerHelper::voxActive(*gvwMap))
    return;
  {
    TvoxAfterChangeLock afterChange(*this);
    TvoxDetachedEvent visibleExtentChange(gvwMap->OnAfterVisibleExtentChanged);
    TvoxProjectModificationLock modification(*this);
    TGIS_Extent extent;
    try {
      StringToExtent(AValue, extent);
    } catch (const std::exception &error) {
      voxAppHelper().ShowAndLogErrorMessage(ExtentErrorBox, ExtentErrorLog + ExceptionMessage(error) + u' ' + AValue);
      return;
    }
    const QString defaultExtent = DefaultTemporaryMapOrViewClientSettingsOf(*this).MapLastVisibleExtent;
    TGIS_Extent clipped;
    RestrictExtent(extent, FMapCSValidityExtent, true, nullptr, clipped);
    const QString text = GisIsEmptyExtent(clipped) ? defaultExtent : ExtentToString(clipped);
    // The default text leaves the view where it is; the startup setter would go to the full extent
    // here.
    if (text != defaultExtent && !TGIS_ViewerHelper::IsZoomedToExtent(*gvwMap, clipped, ZoomedDelta))
      gvwMap->SetVisibleExtent(clipped);
    modification.Release();
    ReportingWriteBackErrors([&] {
      // Stores what the viewer shows now, which need not equal the clipped extent that was asked
      // for.
      SetActiveMapOrViewSettingsParameter(ClientSettingsSection, QStringLiteral("Map.LastVisibleExtent"),
                                          ExtentToString(gvwMap->VisibleExtent()));
    });
  }
  DoAfterChangeOfSetting(*this);
}

// --- Reset and synchronisation ------------------------------------------------------------------

void TvoxProjectSettingsForm::ResetMapOrViewSettings()
{
  // The setters run in a fixed order, and each writes back unless the caller holds a modification
  // lock, as UpdateMapControlsAfterClose does. The last visible extent is not reset here.
  const TMapOrViewCommonSettings common = DefaultMapOrViewCommonSettingsOf(*this);
  const TMapOrViewClientSettings client = DefaultMapOrViewClientSettingsOf(*this);
  // Comes first: it renews the validity extent that clips the startup extent, and the system on
  // which the display type depends.
  SetMapOrViewCommonSettingsMapCoordinateSystem(common.MapCoordinateSystem);
  SetMapOrViewCommonSettingsMapUnitEPSG(common.MapUnitEPSG);
  SetMapOrViewCommonSettingsMapMode(common.MapMode);
  SetMapOrViewClientSettingsMapStartupVisibleExtent(client.MapStartupVisibleExtent);
  SetMapOrViewClientSettingsMapShowNorthArrow(client.MapShowNorthArrow);
  SetMapOrViewClientSettingsMapShowScale(client.MapShowScale);
  SetMapOrViewClientSettingsMapShowLegend(client.MapShowLegend);
  SetMapOrViewClientSettingsMapCoordinateDisplayType(client.MapCoordinateDisplayType);
  // Has to follow the coordinate system's setter, which raises this flag itself.
  SetTemporaryMapOrViewCommonSettingsMapCSWasSet(DefaultTemporaryMapOrViewCommonSettingsOf(*this).MapCSWasSet);
  SetMapOrViewClientSettingsMapCoordinateDisplayType(client.MapCoordinateDisplayType);
}

void TvoxProjectSettingsForm::SynchronizeMapCoordinateSystem()
{
  if (FClosed)
    return;
  ShowOrHideNorthArrowsAndControlScale();
  QString text = QStringLiteral("Coordinate system: ");
  // Without a system the label keeps just its prefix.
  if (FMapCS)
    text += FMapCS->FriendlyName();
  if (lblCoordinateSystem->text() != text)
    lblCoordinateSystem->setText(text);
}

void TvoxProjectSettingsForm::SynchronizeMapUnit()
{
  if (FClosed)
    return;
  // A unit missing from the list gives -1. The combo box then keeps its old entry, while the bar
  // item is still told to follow.
  const int index = beiSetMapScaleUnit->findData(MapOrViewCommonSettingsMapUnitEPSG());
  if (index >= 0) {
    // This only mirrors the unit already in force, so the selection must not be taken for a choice
    // by the user.
    const QSignalBlocker comboSignals(beiSetMapScaleUnit);
    beiSetMapScaleUnit->setCurrentIndex(index);
  }
  if (beiSetMapScaleUnitBarItem)
    beiSetMapScaleUnitBarItem->FollowUnitCombo();
}

void TvoxProjectSettingsForm::SychronizeMapSettings()
{
  if (FClosed)
    return;
  SynchronizeMapUnit();
  SynchronizeMapCoordinateSystem();
}

// --- Commands -----------------------------------------------------------------------------------

int TvoxProjectSettingsForm::ChangeMapCoordinateSystem()
{
  TGIS_CSCoordinateSystem *cs = gvwMap->CS() ? gvwMap->CS() : GisCSUnknownCoordinateSystemInstance();
  // ChooseCoordinateSystem can replace cs through its reference, so the old system is kept apart
  // for FPreviousMapCS.
  TGIS_CSCoordinateSystem *const before = cs;
  int result = 0;
  {
    // The scope ends with the choice, before FPreviousMapCS is given its new value below.
    const TvoxPreviousCoordinateSystemScope previous(FPreviousMapCS);
    result = ChooseCoordinateSystem(cs, QString());
  }
  // Only 1 applies the chosen system. Any other result goes to the caller with the map unchanged.
  if (result == 1) {
    FPreviousMapCS = before;
    SetMapOrViewCommonSettingsMapCoordinateSystem(CoordinateSystemToString(cs));
  }
  return result;
}

int TvoxProjectSettingsForm::ChangeMapScaleUnit()
{
  const int index = beiSetMapScaleUnit->currentIndex();
  // With nothing selected, index is -1 and code 0; the test below then fails on the index, so the
  // 0 is never applied and the method returns 2.
  const int code = index >= 0 ? beiSetMapScaleUnit->itemData(index).toInt() : 0;
  if (TGIS_ViewerHelper::voxActive(*gvwMap) && index >= 0 && code != MapOrViewCommonSettingsMapUnitEPSG()) {
    {
      TvoxViewerLockScope viewerLock(*gvwMap);
      // Sets the control directly instead of through the unit's setter, so no after-change is
      // raised here. The write to the selection follows separately.
      SetControlScaleUnitsEPSG(code);
      gvwMap->InvalidateWholeMap();
    }
    ReportingWriteBackErrors([&] {
      SetSelectedMapsAndViewsSettingsParameter(CommonSettingsSection, QStringLiteral("Map.UnitEPSG"), code);
    });
    // The client settings are saved on both paths. Each write has its own error report, so a
    // failure of the first does not keep the second from being tried.
    ReportingWriteBackErrors([this] { SaveActiveMapOrMapViewSettingsClient(false); });
    return 1;
  }
  ReportingWriteBackErrors([this] { SaveActiveMapOrMapViewSettingsClient(false); });
  return 2;
}

// --- Coordinate system of the selection ---------------------------------------------------------

void TvoxProjectSettingsForm::ApplyMapCoordinateSystemToSelection()
{
  // Under a modification lock the stored entries must stay as they are, and without a project file
  // there are none to convert.
  if (ProjectModificationLocked() || !FProjectFile)
    return;
  if (FMapsAndViews->selectedItems().isEmpty()) {
    // With no selection there is nothing to convert, and just the display type goes back to its
    // default.
    SetMapOrViewClientSettingsMapCoordinateDisplayType(DefaultMapOrViewClientSettingsOf(*this).MapCoordinateDisplayType);
    return;
  }
  const std::vector<TvoxCoordinateSystemChangeItem> items = CollectCoordinateSystemChangeItems(
      *FProjectFile, MapsAndViewsTreeEntries(*this), DefaultMapOrViewCommonSettingsOf(*this).MapCoordinateSystem);

  TvoxCoordinateSystemChangeTarget target;
  target.NewCS = FMapCS;
  target.WGS84 = FWGS84CoordinateSystem;
  target.DefaultStartupExtent = DefaultMapOrViewClientSettingsOf(*this).MapStartupVisibleExtent;
  target.ActiveMapName = ActiveMapName();
  target.ActiveViewName = ActiveViewName();
  target.ViewerProjectOpen = TGIS_ViewerHelper::voxActive(*gvwMap);
  target.ViewerExtent = gvwMap->Extent();
  target.ViewerCS = gvwMap->CS();
  // Values for the active map or view come back through the form's setters, so the window changes
  // together with the document. The setter of the coordinate system must have renewed the validity
  // extent by then.
  target.OnActiveStartupExtent = [this](const QString &AExtent) {
    SetMapOrViewClientSettingsMapStartupVisibleExtent(AExtent);
  };
  target.OnActiveCoordinateDisplayType = [this](TMapCoordinateDisplayType AType) {
    SetMapOrViewClientSettingsMapCoordinateDisplayType(AType);
  };
  const bool several = items.size() > 1;
  target.OnProgress = [this](int APos, int AEnd, bool &AAbort) { DoBusy(this, APos, AEnd, QString(), AAbort); };
  bool abort = false;
  // Progress is framed only for two or more items: 0 and -1 open it, -1 and -1 close it. With one
  // item both calls are left out.
  if (several)
    DoBusy(this, 0, -1, QStringLiteral("Changing..."), abort);
  const bool modified = ApplyCoordinateSystemToItems(*FProjectFile, items, target);
  if (several)
    DoBusy(this, -1, -1, QString(), abort);
  // The project is marked as changed only if the conversion reports a change, so choosing a system
  // that alters no entry does not ask for a save.
  if (modified)
    SetProjectModified(true);
}

// --- The map's extent ---------------------------------------------------------------------------

void TvoxProjectSettingsForm::MapExtentChanged()
{
  // The validity extent is renewed first because the startup setter below clips against it.
  if (TGIS_ViewerHelper::voxActive(*gvwMap))
    RestrictExtent(gvwMap->Extent(), TGIS_Extent{}, false, FMapCS, FMapCSValidityExtent);
  else
    FMapCSValidityExtent = GisNoExtent();
  // Passing the field's own value back clips it to the new limits, moves the view to it and stores
  // the result for the active map or view.
  SetMapOrViewClientSettingsMapStartupVisibleExtent(FMapClientStartupVisibleExtent);
  ShowOrHideMapCoordinateSystemDisplayFields();
  ShowOrHideNorthArrowsAndControlScale();
}
