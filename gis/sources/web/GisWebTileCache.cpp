#include "gis/sources/web/GisWebTileCache.h"

#include "gis/core/GisFileFetch.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/core/GisUtilsUrl.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/sources/web/GisLayerWebTiles.h"
#include "gis/sources/web/GisWmsPicture.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {

// The body of one tile: refuses to grow beyond the tile limit, and says so, so that an oversized
// answer ends the fetch early and is told apart from other failures.
class T_webTileBodyStream : public TGIS_MemoryStream
{
public:
  int32_t Write(const void *_buffer, int32_t _count) override
  {
    if (Position() + _count > T_cache::MaxTileBody) {
      TooLarge = true;
      return 0;
    }
    return TGIS_MemoryStream::Write(_buffer, _count);
  }
  bool TooLarge = false;
};

// Whether _ptg lies strictly inside _extent.
bool WebTileStrictlyInside(const TGIS_Point &_ptg, const TGIS_Extent &_extent)
{
  return _ptg.X > _extent.XMin && _ptg.X < _extent.XMax && _ptg.Y > _extent.YMin && _ptg.Y < _extent.YMax;
}

// Whether a tile shows in the view: more than its edge lies in it.
bool WebTileShows(const TGIS_Extent &_tile, const TGIS_Extent &_view)
{
  return _tile.XMin < _view.XMax && _tile.XMax > _view.XMin && _tile.YMin < _view.YMax && _tile.YMax > _view.YMin;
}

// The picture takes what the drawing thread alone may give: viewer, style, system, flags.
void DressWebTilePicture(TGIS_LayerPixel &_picture, TGIS_LayerWebTiles &_layer)
{
  _picture.SetViewer(_layer.Viewer());
  _picture.SetParams(_layer.Params());
  _picture.SetIncrementalPaint(_layer.IncrementalPaint());
  _picture.SetCS(_layer.CS());
  _picture.SetAntialias(_layer.Antialias());
  _picture.RecalcProjectedExtent();
}

} // namespace

T_subLayer::T_subLayer(int32_t _level, int32_t _x, int32_t _y, const QString &_url, const TGIS_Extent &_extent,
                       const QSize &_pixels)
    : oExtent(_extent), iLevel(_level), iX(_x), iY(_y), sUrl(_url), oPixels(_pixels)
{
}

T_subLayer::~T_subLayer() = default;

T_cache::T_cache(TGIS_LayerWebTiles *_layer) : oLayer(_layer) {}

T_cache::~T_cache()
{
  // Each fetch polls the flag at least once a second; nothing is detached or killed.
  {
    std::lock_guard<std::mutex> lock(queueLock);
    stopFlag.store(true);
  }
  queueSignal.notify_all();
  for (std::thread &thread : threads)
    thread.join();
  threads.clear();
  queue.clear();
  oLst.clear();
}

void T_cache::Prepare(int32_t _level, int32_t _x, int32_t _y, const QString &_url, const TGIS_Extent &_extent,
                      const QSize &_pixels)
{
  auto found = oLst.end();
  if (_level >= 0)
    found = std::find_if(oLst.begin(), oLst.end(), [&](const std::shared_ptr<T_subLayer> &_tile) {
      return _tile->iLevel == _level && _tile->iX == _x && _tile->iY == _y;
    });
  if (found != oLst.end()) {
    std::shared_ptr<T_subLayer> tile = *found;
    oLst.erase(found);
    tile->bDrawn = false;
    oLst.insert(oLst.begin(), std::move(tile));
  } else {
    oLst.insert(oLst.begin(), std::make_shared<T_subLayer>(_level, _x, _y, _url, _extent, _pixels));
  }

  const std::size_t limit = _level == -1 ? 1 : std::size_t(TilesLimit);
  for (std::size_t i = oLst.size(); i-- > limit;) {
    const T_subLayer &tile = *oLst[i];
    const int32_t state = tile.State();
    const bool drop = state == webTileDone || state == webTileFailed ||
                      ((state == webTileWaiting || state == webTileRetry) && tile.iLevel != _level);
    if (drop)
      oLst.erase(oLst.begin() + std::ptrdiff_t(i));
  }
}

int32_t T_cache::RunningCount() const
{
  return int32_t(std::count_if(oLst.begin(), oLst.end(), [](const std::shared_ptr<T_subLayer> &_tile) {
    return _tile->State() == webTileDownloading;
  }));
}

void T_cache::Run(int32_t _level)
{
  int32_t budget = 10 * int32_t(std::max<qsizetype>(oLayer->UrlTemplates().size(), 1)) - RunningCount();
  // A level's range reaches a column and a row beyond the view, and the newest tiles, which lead
  // the list, are those of its last column: the tiles the view shows go first, and the others
  // only once none of them waits or downloads, so that they take neither a download place nor
  // the processor from a tile the draw waits for.
  const TGIS_Extent view = viewExtent();
  bool shownPending = false;
  for (const std::shared_ptr<T_subLayer> &tile : oLst) {
    if (tile->iLevel != _level || !WebTileShows(tile->oExtent, view))
      continue;
    const int32_t state = tile->State();
    shownPending = shownPending || state == webTileWaiting || state == webTileDownloading;
    if (budget > 0 && state == webTileWaiting) {
      start(tile);
      --budget;
    }
  }
  if (shownPending)
    return;
  for (const std::shared_ptr<T_subLayer> &tile : oLst) {
    if (budget <= 0)
      break;
    if (tile->iLevel == _level && tile->State() == webTileWaiting && !WebTileShows(tile->oExtent, view)) {
      start(tile);
      --budget;
    }
  }
}

void T_cache::start(const std::shared_ptr<T_subLayer> &_tile)
{
  _tile->iState.store(webTileDownloading, std::memory_order_release);
  T_webTileRequest request{oLayer->RequestUrl(_tile->sUrl), _tile->oPixels, oLayer->TimeOut(), oLayer->UserAgent()};
  std::unique_lock<std::mutex> lock(queueLock);
  queue.push_back({_tile, std::move(request)});
  // A thread is made only for a download no free thread takes: as the downloads in state 1 stay
  // within the budget, so do the threads.
  if (std::ptrdiff_t(queue.size()) > freeThreads) {
    try {
      threads.emplace_back([this] { serve(); });
      ++freeThreads;
    } catch (const std::system_error &) {
      if (threads.empty()) {
        // No thread to be had: the tile is given up while it stays in the cache.
        queue.pop_back();
        _tile->iState.store(webTileFailed, std::memory_order_release);
        return;
      }
      // The threads there are take it in turn.
    }
  }
  lock.unlock();
  queueSignal.notify_one();
}

void T_cache::serve()
{
  std::unique_lock<std::mutex> lock(queueLock);
  for (;;) {
    queueSignal.wait(lock, [this] { return stopFlag.load() || !queue.empty(); });
    if (stopFlag.load())
      return;
    T_download next = std::move(queue.front());
    queue.pop_front();
    --freeThreads;
    lock.unlock();
    T_subLayer &tile = *next.Tile;
    const int32_t state = download(tile, std::move(next.Request), stopFlag);
    // The cache keeps a tile in state 1, so the record outlives this reference, and the drawing
    // thread, which alone drops records, frees it.
    next.Tile.reset();
    lock.lock();
    // Free before the drawing thread may see the state and ask for the next download.
    ++freeThreads;
    lock.unlock();
    tile.iState.store(state, std::memory_order_release);
    finished();
    lock.lock();
  }
}

void T_cache::finished()
{
  {
    std::lock_guard<std::mutex> lock(signalLock);
    ++endedCount;
  }
  signal.notify_all();
}

void T_cache::WaitForWorkers(int32_t _milliseconds)
{
  std::unique_lock<std::mutex> lock(signalLock);
  const int64_t seen = endedSeen;
  signal.wait_for(lock, std::chrono::milliseconds(_milliseconds), [&] { return endedCount != seen; });
  endedSeen = endedCount;
}

int32_t T_cache::download(T_subLayer &_tile, T_webTileRequest _request, const std::atomic<bool> &_stop)
{
  int32_t state = webTileFailed;
  try {
    auto body = std::make_unique<T_webTileBodyStream>();
    T_webTileBodyStream *stream = body.get();
    _tile.oStream = std::move(body);
    const TGIS_BusyEvent poll = [&_stop](TGIS_Object *, int32_t, int32_t, bool &_abort) {
      if (_stop.load(std::memory_order_relaxed))
        _abort = true;
    };
    // Tile templates come from the layer's connector: a local file is the user's own choice.
    const TGIS_HttpResponse response = GisFetchGivenAddress(_request.Url, stream, true, poll, _request.TimeOut,
                                                            _request.UserAgent, QString(), QString());
    const int32_t status = response.Status;
    if (_stop.load(std::memory_order_relaxed)) {
      // The cache is going: neither the answer nor its picture is wanted any more.
      state = webTileRetry;
    } else if (stream->TooLarge || response.ContentLength > MaxTileBody) {
      state = webTileFailed;
    } else if (status == 2 || status == 3 || status == 503 || status == 504) {
      state = webTileRetry;
    } else if (status == 200) {
      const int kind = GisImageKindFromMime(response.ContentType, true);
      if (stream->Size() >= 2 && (kind == 2 || kind == 3))
        _tile.sRefusal = GisAnswerPictureRefusal(*stream, _request.Pixels);
      if (stream->Size() < 2 || (kind != 2 && kind != 3) || !_tile.sRefusal.isEmpty()) {
        // Nothing to decode, or more pixels than the tile can need: not asked for again.
        state = webTileFailed;
      } else {
        std::unique_ptr<TGIS_LayerPixel> picture = GisNewAnswerPicture(kind);
        // A tile has no side files of its own, and its worker reads no configuration.
        picture->SetUseConfig(false);
        try {
          stream->SetPosition(0);
          picture->SetStream(stream);
          picture->Open();
          picture->SetExtent(_tile.oExtent);
          _tile.oLayer = std::move(picture);
          state = webTileDone;
        } catch (const Exception &) {
          state = webTileRetry;
        }
      }
    } else {
      // 404 and other answers: done, without a picture, not asked again.
      state = webTileDone;
    }
  } catch (...) {
    state = webTileFailed;
  }
  return state;
}

TGIS_Extent T_cache::viewExtent() const { return oLayer->ViewInLayerUnits(); }

void T_cache::ClearDrawn()
{
  for (const std::shared_ptr<T_subLayer> &tile : oLst)
    tile->bDrawn = false;
}

void T_cache::RetryFailed()
{
  for (const std::shared_ptr<T_subLayer> &tile : oLst) {
    int32_t expected = webTileRetry;
    tile->iState.compare_exchange_strong(expected, webTileWaiting, std::memory_order_acq_rel);
  }
}

bool T_cache::coveredByFiner(std::size_t _index) const
{
  const T_subLayer &coarse = *oLst[_index];
  const double shrink = (coarse.oExtent.XMax - coarse.oExtent.XMin) / 1000;
  const TGIS_Extent e{coarse.oExtent.XMin + shrink, coarse.oExtent.YMin + shrink, coarse.oExtent.XMax - shrink,
                      coarse.oExtent.YMax - shrink};
  const TGIS_Point corners[4] = {{e.XMin, e.YMax}, {e.XMax, e.YMax}, {e.XMin, e.YMin}, {e.XMax, e.YMin}};
  int32_t count = 0;
  for (std::size_t j = _index + 1; j < oLst.size() && count < 4; ++j) {
    const T_subLayer &fine = *oLst[j];
    if (fine.iLevel != coarse.iLevel + 1 || fine.State() != webTileDone || !fine.oLayer)
      continue;
    for (const TGIS_Point &corner : corners)
      if (WebTileStrictlyInside(corner, fine.oExtent)) {
        ++count;
        break;
      }
  }
  return count >= 4;
}

bool T_cache::Draw(int32_t _level)
{
  std::stable_sort(oLst.begin(), oLst.end(), [](const std::shared_ptr<T_subLayer> &_a,
                                                const std::shared_ptr<T_subLayer> &_b) {
    return _a->iLevel < _b->iLevel;
  });
  const TGIS_Extent view = viewExtent();
  const TGIS_Viewer *viewer = oLayer->Viewer();
  const bool extraFill = viewer && oLayer->CS() && viewer->CS() && oLayer->CS()->EPSG() != viewer->CS()->EPSG();
  bool result = false;
  for (std::size_t i = 0; i < oLst.size(); ++i) {
    T_subLayer &tile = *oLst[i];
    if (!GisExtentsOverlap(tile.oExtent, view) || tile.bDrawn)
      continue;
    const int32_t state = tile.State();
    if (tile.iLevel != _level &&
        (tile.iLevel != _level - 1 || state == webTileWaiting || coveredByFiner(i)))
      continue;
    if (state == webTileRetry || state == webTileFailed)
      continue;
    result = true;
    if (state != webTileDone)
      continue;
    if (tile.oLayer) {
      TGIS_LayerPixel &picture = *tile.oLayer;
      DressWebTilePicture(picture, *oLayer);
      CopyPixelBasicHistogram(oLayer, &picture);
      picture.SetExtraFill(extraFill);
      picture.Draw();
    }
    tile.bDrawn = true;
  }
  Run(_level);
  return result;
}

bool T_cache::GetBitmapInternal(const TGIS_Extent &_extent, TBitmap &_bitmap, int32_t _level)
{
  const TGIS_Extent view = viewExtent();
  bool result = false;
  for (const std::shared_ptr<T_subLayer> &entry : oLst) {
    T_subLayer &tile = *entry;
    if (tile.iLevel < _level || !GisExtentsOverlap(tile.oExtent, view) || tile.bDrawn)
      continue;
    const int32_t state = tile.State();
    if (state == webTileRetry || state == webTileFailed)
      continue;
    result = true;
    if (state != webTileDone)
      continue;
    if (tile.oLayer) {
      TGIS_LayerPixel &picture = *tile.oLayer;
      DressWebTilePicture(picture, *oLayer);
      if (GisExtentsOverlap(picture.ProjectedExtent(), _extent))
        picture.DrawExtentToBitmap(_extent, _bitmap);
    }
    tile.bDrawn = true;
  }
  Run(_level);
  return result;
}

bool T_cache::Locate(const TGIS_Point &_ptg, int32_t _level, uint32_t &_color, bool &_transparent)
{
  for (const std::shared_ptr<T_subLayer> &entry : oLst) {
    const T_subLayer &tile = *entry;
    if (tile.iLevel != _level || tile.State() != webTileDone || !tile.oLayer)
      continue;
    TGIS_LayerPixel &picture = *tile.oLayer;
    DressWebTilePicture(picture, *oLayer);
    TGIS_PixelBGR pixel;
    TGIS_DoubleArray natives;
    if (picture.Locate(_ptg, pixel, natives, _transparent)) {
      _color = uint32_t(pixel.Blue) | (uint32_t(pixel.Green) << 8) | (uint32_t(pixel.Red) << 16);
      return true;
    }
  }
  return false;
}
