/*
 * Sets up and tears down the viewer, closes its project, and keeps its settings and list of
 * subscribers. Destruction runs through ReleaseAll into Close, which also serves to empty a viewer
 * that lives on; the flag uponDestroy tells the two cases apart and skips recalculation and
 * repainting in the first. Setters hold their values in range or keep related fields consistent,
 * so code here that restores a setting mostly goes through them.
 */
#include "gis/viewer/GisViewer.h"

#include "gis/core/GisCodePages.h"
#include "gis/viewer/GisHierarchy.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisPasswordList.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisSubscribe.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisKeptLayersPicture.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisSelectionPattern.h"
#include "gis/viewer/GisViewerNameIndex.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// The clock starts at the first call, so the value has meaning only as a difference between two
// readings.
int64_t MonotonicMilliseconds()
{
  static QElapsedTimer clock = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  return clock.elapsed();
}

} // namespace

TGIS_Viewer::TGIS_Viewer()
    : FExtent(GisNoExtent()), FRestrictedExtent(GisWholeWorldExtent()),
      FSelectionPattern(GisSelectedFillPattern()), FCS(GisCSUnknownCoordinateSystemInstance()),
      FCharset(GisCodePageToCharset(0)), oldGhostExtent(GisNoExtent()), FLabelsReg(std::make_unique<TGIS_LabelsArea>(this)),
      FTickSource(MonotonicMilliseconds)
{
  lastPaint.Extent = GisNoExtent();
  SetGDIType(gisGDI32);
  FHierarchy = std::make_unique<TGIS_HierarchyManager>();
  FHierarchy->SetViewer(this);
  FNameIndex = std::make_unique<TGIS_ViewerNameIndex>();
}

TGIS_Viewer::~TGIS_Viewer()
{
  if (!uponDestroy) {
    uponDestroy = true;
    ReleaseAll();
  }
}

void TGIS_Viewer::ReleaseAll()
{
  // Subscribers are told while the list still exists; event 0 comes with no context.
  NotifySubscribers(0, nullptr);
  lstSubscribers.clear();

  // The handlers are dropped before Close, so that it does not call OnProjectClose on a viewer
  // being torn down.
  OnPaintException = nullptr;
  OnExtentChange = nullptr;
  OnZoomChange = nullptr;
  OnVisibleExtentChange = nullptr;
  OnBeforePaint = nullptr;
  OnAfterPaint = nullptr;
  OnPaint = nullptr;
  OnBusy = nullptr;
  OnLayerAdd = nullptr;
  OnLayerDelete = nullptr;
  OnPassword = nullptr;
  OnProjectOpen = nullptr;
  OnProjectClose = nullptr;
  OnAfterUpdate = nullptr;

  Close();

  FBusyText.clear();
  FDeviceMetafileGDI.reset();
  FDeviceBitmap.reset();
  FCanvas.reset();
  FDeviceGhost.reset();
  FDeviceGhostLabel.reset();
  FDeviceGhostChart.reset();
  FDeviceTransparent.reset();
  FEditor.OnSnapPoint = nullptr;
}

void TGIS_Viewer::Close()
{
  // Called first, while the layers and the project name are still in place for the handler to look
  // at.
  if (OnProjectClose)
    OnProjectClose(this);
  FEditor.EndEdit();
  if (oldColorSet) {
    SetColor(oldColor);
    oldColorSet = false;
  }
  if (!FItems.empty())
    GisPasswordCache().Clear();
  if (!uponDestroy)
    FHierarchy->ClearGroups();
  // Taken from the back, each layer going through its removal steps while still in the list. The
  // loop relies on TakeOutOfList shrinking the list.
  while (!FItems.empty()) {
    LayerRemovalSteps(FItems.back().get());
    TakeOutOfList(FItems.back().get());
  }
  FProjectName.clear();
  FProjectFile.reset();
  FZoom = GIS_VIEWER_INITIAL_ZOOM;
  if (oldProperties.Saved) {
    SetColor(oldProperties.Color);
    SetIncrementalPaint(oldProperties.IncrementalPaint);
    FCodePage = oldProperties.CodePage;
    // Through the setter, because the charset is derived from the output code page and has to
    // follow it.
    SetOutCodePage(oldProperties.OutCodePage);
    oldProperties.Saved = false;
  }
  if (!uponDestroy) {
    RecalcExtent();
    Update();
    SetCS(nullptr);
  }
  // Reset last, so that a modified mark set by a step above does not outlast the close.
  FIsModified = false;
}

QString TGIS_Viewer::Copyright() const
{
  return QStringLiteral("Carteva GIS kernel");
}

QString TGIS_Viewer::GetFileCopyrights() const
{
  QStringList lines;
  for (const auto &layer : FItems)
    if (layer->Active() && !layer->FileCopyrights().isEmpty())
      lines << layer->Caption() + QStringLiteral(": ") + layer->FileCopyrights();
  return lines.join(QStringLiteral("\r\n"));
}

QString TGIS_Viewer::GetBusyText() const
{
  return FBusyText.empty() ? QString() : FBusyText.back().Text;
}

// The top of the same stack GetBusyText reads; 0 stands for an empty one.
int32_t TGIS_Viewer::GetBusyTopObject() const
{
  return FBusyText.empty() ? 0 : FBusyText.back().Marker;
}

void TGIS_Viewer::SetOutCodePage(int32_t _value)
{
  FOutCodePage = _value;
  FCharset = GisCodePageToCharset(_value);
}

// Incremental painting implies full painting: switching it on sets FFullPaint, and
// SetFullPaint(false) switches it off again. Switching it off leaves FFullPaint as it is.
void TGIS_Viewer::SetIncrementalPaint(bool _value)
{
  FIncrementalPaint = _value;
  if (_value)
    FFullPaint = true;
}

void TGIS_Viewer::SetFullPaint(bool _value)
{
  FFullPaint = _value;
  if (!_value)
    FIncrementalPaint = false;
}

void TGIS_Viewer::SetColor(TColor _value)
{
  // An unchanged colour causes no repaint, and during destruction the call does nothing.
  if (uponDestroy || _value == FColor)
    return;
  FColor = _value;
  Update();
}

void TGIS_Viewer::SetParentColor(bool _value)
{
  // Without a window there is no parent whose colour to take: the flag is kept for the window.
  FParentColor = _value;
}

void TGIS_Viewer::SetBigExtentMargin(int32_t _value)
{
  // Out-of-range values are limited, not refused: 80 is stored as 50.
  FBigExtentMargin = std::clamp(_value, -50, 50);
}

void TGIS_Viewer::SetSelectionTransparency(int32_t _value)
{
  FSelectionTransparency = std::clamp(_value, 0, 100);
}

void TGIS_Viewer::SetPrinterTileSize(int32_t _value)
{
  FPrinterTileSize = std::clamp(_value, 128, 8192);
}

void TGIS_Viewer::SetOnEditorSnapPoint(const TGIS_EditorSnapPointEvent &_value)
{
  FEditor.OnSnapPoint = _value;
}

void TGIS_Viewer::SetTickSource(std::function<int64_t()> _source)
{
  // An empty function restores the built-in clock, so FTickSource can be called without a check.
  FTickSource = _source ? std::move(_source) : std::function<int64_t()>(MonotonicMilliseconds);
}

void TGIS_Viewer::Subscribe(IGIS_Subscribe *_subscriber)
{
  // Null is ignored, and a second subscription of the same object adds nothing, so one UnSubscribe
  // is enough.
  if (_subscriber && std::find(lstSubscribers.begin(), lstSubscribers.end(), _subscriber) == lstSubscribers.end())
    lstSubscribers.push_back(_subscriber);
}

void TGIS_Viewer::UnSubscribe(IGIS_Subscribe *_subscriber)
{
  std::erase(lstSubscribers, _subscriber);
}

void TGIS_Viewer::NotifySubscribers(int32_t _event, void *_context)
{
  // A subscriber may unsubscribe while it is told; the copy keeps the walk valid.
  const std::vector<IGIS_Subscribe *> subscribers = lstSubscribers;
  // A subscriber added during the walk is not in the copy and first hears the next event.
  for (IGIS_Subscribe *subscriber : subscribers)
    subscriber->SubscribedEvent(this, _event, _context);
}
