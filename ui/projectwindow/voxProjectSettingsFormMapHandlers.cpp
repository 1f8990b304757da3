// The window's reactions to its map control, the enabling of its map and chapter areas, the
// pointer read-out and the reset of layer formatting to what the document stores (which then
// writes the reset layer back).
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxAppHelper.h"
#include "app/voxTreeListHelpers.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerProject.h"
#include "platform/rtl/Exception.h"
#include "project/voxProjectFile.h"
#include "services/GisLayerAbstractHelper.h"
#include "services/GisLayerProjectHelper.h"
#include "services/GisViewerHelper.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxCollapsibleGroup.h"
#include "ui/projectwindow/voxInfoForm.h"
#include "ui/projectwindow/voxLayerOpenNotice.h"
#include "ui/projectwindow/voxMainFormLink.h"
#include "ui/projectwindow/voxPointerCoordinateDisplay.h"
#include "ui/projectwindow/voxProjectSettingsFormGuards.h"
#include "ui/projectwindow/voxProjectSettingsFormWriteBack.h"

#include <QAction>
#include <QComboBox>
#include <QLocale>
#include <QMouseEvent>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTimer>
#include <QTreeWidget>

namespace {

} // namespace

// --- Enabling the map and chapter areas -------------------------------------------------------

void TvoxProjectSettingsForm::EnableOrDisableChapterControls()
{
  if (FClosed)
    return;
  const QList<QTreeWidgetItem *> selected = trlChapters->selectedItems();
  lsiChaptersAndMap->setVisible(selected.size() == 1 && selected.first() == trlChapters->currentItem());
}

void TvoxProjectSettingsForm::EnableOrDisableMapControls()
{
  if (FClosed)
    return;
  const bool active = !FActiveMapOrViewName.isEmpty();
  logMapOrViewAllSettings->setVisible(active);
  logMapOrViewAllSettings->setEnabled(active);
  lsiChaptersAndMap->setVisible(active && logChaptersTreeList->Expanded());
  UpdateActions();
}

void TvoxProjectSettingsForm::UpdateMapControlsAfterOpen()
{
  SychronizeMapSettings();
  EnableOrDisableMapControls();
  ShowOrHideMapCoordinateSystemDisplayFields();
  FMapCSValidityExtent = gvwMap->CS() ? gvwMap->CS()->ValidityExtent() : GisNoExtent();
}

void TvoxProjectSettingsForm::UpdateMapControlsAfterClose()
{
  {
    TvoxProjectModificationLock modification(*this);
    ResetMapOrViewSettings();
  }
  SychronizeMapSettings();
  EnableOrDisableMapControls();
  ShowOrHideMapCoordinateSystemDisplayFields();
  FMapCSValidityExtent = GisNoExtent();
}

// --- Map handlers -------------------------------------------------------------------------------

void TvoxProjectSettingsForm::gvwMapBusy(TGIS_Object *_sender, int _pos, int _end, bool &_abort)
{
  QString text;
  if (const auto *viewer = dynamic_cast<const TGIS_Viewer *>(_sender))
    text = viewer->BusyText();
  else if (const auto *layer = dynamic_cast<const TGIS_LayerAbstract *>(_sender))
    text = layer->Caption();
  DoBusy(gvwMap, _pos, _end, text, _abort);
}

void TvoxProjectSettingsForm::gvwMapExtentChange()
{
  // The setters this runs hold their after-change back; it fires once at the end.
  CallEventWithAfterChange(gvwMap, [this](QObject *) { MapExtentChanged(); });
}

void TvoxProjectSettingsForm::gvwMapLayerAdd(TGIS_LayerAbstract *_layer)
{
  if (!_layer)
    return;
  _layer->OnBusy = [this, _layer](TGIS_Object *, int32_t APos, int32_t AEnd, bool &AAbort) {
    DoBusy(this, APos, AEnd, _layer->Caption(), AAbort);
  };
  // The layer's own password event knows the layer asking. The viewer's event stays unset: the
  // viewer would hand it to the layer after this and replace this one.
  _layer->OnPassword = [this, _layer](TGIS_Object *, const QString &AKey) { return OnPasswordEvent(_layer, AKey); };
  // Every way a layer comes (the map's opening, "Add layers", a reset, a reconciliation) passes here.
  QueueDamagedLayersCheck();
}

void TvoxProjectSettingsForm::QueueDamagedLayersCheck()
{
  if (FDamagedLayersCheckQueued)
    return;
  FDamagedLayersCheckQueued = true;
  QTimer::singleShot(0, this, [this] { TellDamagedLayers(); });
}

void TvoxProjectSettingsForm::TellDamagedLayers()
{
  FDamagedLayersCheckQueued = false;
  if (FActiveMapOrViewName.isEmpty())
    return;
  AddLayerOpenProblems(FindLayerOpenNotice(*this), voxDamagedLayers(*gvwMap), ActiveLayerPlace());
}

void TvoxProjectSettingsForm::gvwMapLayerDelete(TGIS_LayerAbstract *_layer)
{
  if (!_layer)
    return;
  // A fill of the grid holds a cursor of the layer: it ends before the layer goes.
  CloseGridDataOfLayer(_layer);
  // The information window must not keep a shape of a layer that goes.
  if (FInfoForm)
    FInfoForm->LayerLeaving(_layer);
  _layer->OnBusy = nullptr;
  DeleteActiveMapViewsLayer(_layer, false);
  DeleteActiveMapLayer(_layer, false);
}

void TvoxProjectSettingsForm::gvwMapModeChange()
{
  const QSignalBlocker zoomSignals(actZoomMode);
  const QSignalBlocker panSignals(actPanMode);
  if (gvwMap->Mode() == gisDrag && !actPanMode->isChecked())
    actPanMode->setChecked(true);
  else if (gvwMap->Mode() == gisZoom && !actZoomMode->isChecked())
    actZoomMode->setChecked(true);
}

void TvoxProjectSettingsForm::OnValidateCaption(QObject *, QVariant &DisplayValue, QString &ErrorText, bool &Error)
{
  if (DisplayValue.toString().isEmpty()) {
    ErrorText = QStringLiteral("Caption cannot be empty!");
    Error = true;
  }
}

// --- The pointer read-out -----------------------------------------------------------------------

void TvoxProjectSettingsForm::MapPointerEvent(QEvent *AEvent)
{
  if (AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseMove) {
    const auto *mouse = static_cast<QMouseEvent *>(AEvent);
    // The handlers take the pointer as the map's own handlers do: the pixel under its hot spot,
    // counted from the map's client area inside the frame. Over the frame there is no map point.
    const TPoint at = gvwMap->ClientPoint(mouse->position());
    if (!gvwMap->ClientRect().contains(gvwMap->WidgetPoint(at))) {
      if (AEvent->type() == QEvent::MouseMove)
        ClearMapCoordinateSystemDisplayFields();
      return;
    }
    if (AEvent->type() == QEvent::MouseButtonPress)
      gvwMapMouseDown(mouse->button(), mouse->modifiers(), at.X, at.Y);
    else
      gvwMapMouseMove(mouse->modifiers(), at.X, at.Y);
  } else if (AEvent->type() == QEvent::Leave) {
    ClearMapCoordinateSystemDisplayFields();
  }
}

void TvoxProjectSettingsForm::gvwMapMouseMove(Qt::KeyboardModifiers, int X, int Y)
{
  if (!TGIS_ViewerHelper::voxActive(*gvwMap))
    return;
  TvoxPointerCoordinateSource source;
  source.MapCS = gvwMap->CS();
  source.FullExtent = gvwMap->Extent();
  source.ValidityExtent = FMapCSValidityExtent;
  source.DisplayType = FMapClientCoordinateDisplayType;
  source.PixelSize = gvwMap->Zoom() > 0 ? 1 / gvwMap->Zoom() : 0;
  // The map draws a point in the pixel that holds it, so the pixel's centre is the place the
  // reader points at; its top-left corner lies up to a pixel west and north of it.
  const TGIS_Point centre = gvwMap->ScreenToMapEx(TGIS_Point{X + 0.5, Y + 0.5});
  const TvoxPointerCoordinateTexts texts =
      MapPointerCoordinateTexts(source, centre, FWGS84CoordinateSystem, QLocale().decimalPoint().front());
  if (FMainFormLink)
    FMainFormLink->SetMapCoordinateSystemDisplayFields(texts.First, texts.Second);
}

void TvoxProjectSettingsForm::ClearMapCoordinateSystemDisplayFields()
{
  if (FMainFormLink)
    FMainFormLink->SetMapCoordinateSystemDisplayFields(QString(), QString());
}

bool TvoxProjectSettingsForm::SwitchMapDisplayCoordinateSystemField(TMapCoordinateDisplayType &AMapCoordinateDisplayType,
                                                                    TGIS_CSCoordinateSystem *ACS, bool ANextPossible)
{
  return SwitchMapDisplayCoordinateSystemFieldForCS(AMapCoordinateDisplayType, ACS, gvwMap->CS(),
                                                    FWGS84CoordinateSystem, ANextPossible);
}

bool TvoxProjectSettingsForm::SwitchMapDisplayCoordinateSystemField(TMapCoordinateDisplayType &AMapCoordinateDisplayType,
                                                                    bool ANextPossible)
{
  return SwitchMapDisplayCoordinateSystemFieldForViewer(
      AMapCoordinateDisplayType, !FMapsAndViews->selectedItems().isEmpty(), TGIS_ViewerHelper::voxActive(*gvwMap),
      gvwMap->CS(), FWGS84CoordinateSystem, ANextPossible);
}

bool TvoxProjectSettingsForm::SwitchMapClientDisplayCoordinateSystemField(bool ANextPossible)
{
  TMapCoordinateDisplayType type = MapOrViewClientSettingsMapCoordinateDisplayType();
  SwitchMapDisplayCoordinateSystemField(type, FMapCS, ANextPossible);
  SetMapOrViewClientSettingsMapCoordinateDisplayType(type);
  return MapOrViewClientSettingsMapCoordinateDisplayType() != type;
}

// --- Layer formatting ---------------------------------------------------------------------------

void TvoxProjectSettingsForm::ClearSelectedLayersFormatting()
{
  if (FClosed)
    return;
  QTreeWidgetItem *focused = FMapsAndViews->currentItem();
  if (!focused || NodeLevel(focused) > 1)
    return;
  const QList<TGIS_LayerAbstract *> layers = OnSelectedLegendLayers ? OnSelectedLegendLayers() : QList<TGIS_LayerAbstract *>();
  const int count = int(layers.size());
  const bool several = count > 1;
  bool abort = false;
  TvoxViewerLockScope viewerLock(*gvwMap);
  if (several)
    DoBusy(this, 0, -1, QStringLiteral("Clearing..."), abort);
  for (int i = 0; i < count && !abort; ++i) {
    if (several) {
      DoBusy(this, i + 1, count, QStringLiteral("Clearing..."), abort);
      if (abort)
        break;
    }
    ClearLayerFormatting(layers[i]);
  }
  if (several) {
    bool closing = false;
    DoBusy(this, -1, -1, QString(), closing);
  }
}

void TvoxProjectSettingsForm::ClearLayerFormatting(TGIS_LayerAbstract *ALayer)
{
  if (FClosed || !ALayer)
    return;
  QTreeWidgetItem *focused = FMapsAndViews->currentItem();
  if (!focused || NodeLevel(focused) > 1)
    return;
  TGIS_Viewer *viewer = ALayer->Viewer();
  if (!viewer || viewer != static_cast<TGIS_Viewer *>(gvwMap) || !TGIS_ViewerHelper::voxActive(*viewer))
    return;
  {
    TvoxViewerLockScope viewerLock(*gvwMap);
    ApplyStoredLayerConfiguration(ALayer);
  }
  gvwMap->InvalidateWholeMap();
}

void TvoxProjectSettingsForm::ApplyStoredLayerConfiguration(TGIS_LayerAbstract *ALayer)
{
  // Clearing formatting reads the stored configuration without its styles and writes it back; the
  // layer keeps its coordinate system, so that it stays where it is drawn.
  ApplyStoredLayerSettings(ALayer, false, true, [this, ALayer](QTreeWidgetItem *AFocused, const QString &AConfiguration) {
    TGIS_LayerAbstractHelper::voxReadConfigKeepingCS(*ALayer, SimplifyLayerConfig(AConfiguration));
    if (ViewName(AFocused).isEmpty())
      SaveMapLayerConfiguration(AFocused, ALayer, false);
    else
      SaveMapViewLayerConfiguration(AFocused, ALayer, false);
    SetProjectModified(true);
  });
}
