// The picture of the layers kept under the selection: a window pass keeps the cache as it is just
// before the selection is filled, and a repaint after a change of the selection alone lays it back
// and has the layers gather their selection again without drawing, where none of them draws
// anything that depends on the selection. Any other invalidation, a change of the view, the canvas
// or the layers, or a layer that looked at the selection drops it: the full pass then draws.

#include "gis/viewer/GisViewer.h"

#include "gis/render/GisGdi.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisKeptLayersPicture.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerDrawRules.h"
#include "platform/vcl/Bitmap.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cstring>

namespace {

// The rows of one picture onto another of the same size and format.
void CopyKeptPictureRows(const QImage &_from, QImage &_to)
{
  const std::size_t rowBytes = std::size_t(std::min(_from.bytesPerLine(), _to.bytesPerLine()));
  for (int row = 0; row < std::min(_from.height(), _to.height()); ++row)
    std::memcpy(_to.scanLine(row), _from.constScanLine(row), rowBytes);
}

} // namespace

void TGIS_Viewer::BeginSelectionChange() { ++FSelectionChangeLevel; }

void TGIS_Viewer::EndSelectionChange()
{
  if (FSelectionChangeLevel > 0)
    --FSelectionChangeLevel;
}

TGIS_LayersPictureView TGIS_Viewer::LayersPictureView() const
{
  TGIS_LayersPictureView view;
  view.Extent = fullDrawExtent;
  view.Zoom = FZoom;
  view.PixelScale = FPixelScale;
  view.Width = GetClientWidth();
  view.Height = GetClientHeight();
  view.Gdi = FGdiType;
  view.Background = FColor;
  view.TilePicture = FTilePicture.cacheKey();
  view.Layers.reserve(FItems.size());
  for (const auto &layer : FItems)
    view.Layers.push_back({layer.get(), IsLayerDrawable(*layer), layer->Transparency(), layer->Addition(),
                           layer->LabelsOnTop(), layer->CachedPaint()});
  return view;
}

bool TGIS_Viewer::MayKeepLayersPicture() const
{
  // Only the window's cache of a whole pass, drawn by the viewer itself.
  return FDevice == gisDeviceGhost && FDeviceOld == gisDeviceWindow && FDrawMode == gisDrawAllExceptTop &&
         FInPaint == 1 && !FInIncrementalPaint && !OnPaint && FDeviceGhost && FDeviceGhost->GetBitmap();
}

bool TGIS_Viewer::LayersIgnoreSelection(const TGIS_LayerDrawRange &_range)
{
  for (int i = _range.First; i <= _range.Last; ++i) {
    TGIS_LayerAbstract &layer = *FItems[std::size_t(i)];
    if (IsLayerDrawable(layer) && !layer.PictureIgnoresSelection())
      return false;
  }
  return true;
}

std::vector<std::uint64_t> TGIS_Viewer::SelectedFlagReadsOfLayers() const
{
  std::vector<std::uint64_t> reads;
  reads.reserve(FItems.size());
  for (const auto &layer : FItems)
    reads.push_back(layer->SelectedFlagReads());
  return reads;
}

std::vector<std::vector<std::int32_t>> TGIS_Viewer::LeftOutOfLayers() const
{
  std::vector<std::vector<std::int32_t>> leftOut;
  leftOut.reserve(FItems.size());
  for (const auto &layer : FItems) {
    const std::vector<std::int32_t> *uids = layer->LeftOutBelowSmartSize();
    leftOut.push_back(uids ? *uids : std::vector<std::int32_t>());
  }
  return leftOut;
}

void TGIS_Viewer::KeepLayersPicture(const TGIS_LayerDrawRange &_range, const std::vector<std::uint64_t> &_readsBefore,
                                    int32_t _failuresBefore)
{
  const bool sound = paintFailures == _failuresBefore && SelectedFlagReadsOfLayers() == _readsBefore;
  if (repaintingSelection) {
    // The picture laid back holds where the same shapes were left out below their smart size: a
    // shape of changed selection among them is drawn (or not) by the full pass only.
    selectionRepaintSound = sound && LeftOutOfLayers() == keptLayers->LeftOut;
    return;
  }
  if (!keptLayers)
    keptLayers = std::make_unique<TGIS_KeptLayersPicture>();
  keptLayers->Valid = false;
  if (!sound || !LayersIgnoreSelection(_range))
    return;
  const QImage &ghost = FDeviceGhost->GetBitmap()->Image();
  if (keptLayers->Pixels.size() != ghost.size() || keptLayers->Pixels.format() != ghost.format())
    keptLayers->Pixels = QImage(ghost.size(), ghost.format());
  CopyKeptPictureRows(ghost, keptLayers->Pixels);
  keptLayers->View = LayersPictureView();
  keptLayers->LeftOut = LeftOutOfLayers();
  keptLayers->Valid = true;
}

bool TGIS_Viewer::RepaintSelectionOverKeptLayers()
{
  if (!keptLayers || !keptLayers->Valid || !MayKeepLayersPicture())
    return false;
  if (!(keptLayers->View == LayersPictureView()))
    return false;
  TBitmap &bitmap = *FDeviceGhost->GetBitmap();
  if (bitmap.Image().size() != keptLayers->Pixels.size() || bitmap.Image().format() != keptLayers->Pixels.format())
    return false;
  if (!LayersIgnoreSelection(GisLayerDrawRange(FItems, FDrawMode)))
    return false;

  CopyKeptPictureRows(keptLayers->Pixels, bitmap.ImageForWriting());
  bitmap.SetModified(true);

  selectionRepaintSound = true;
  {
    const QScopedValueRollback<bool> repainting(repaintingSelection, true);
    Draw();
  }
  if (selectionRepaintSound) {
    ++selectionRepaints;
    return true;
  }
  // A shape of changed selection is below its smart size, or a layer read the selected flag: the
  // full pass draws.
  keptLayers->Valid = false;
  if (FFullPaint)
    FLabelsReg->Reset();
  return false;
}
