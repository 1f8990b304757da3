#pragma once

#include "gis/core/GisPointsAndExtents.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TGIS_LayerWebTiles;
class TGIS_MemoryStream;
class TBitmap;
class TGIS_LayerPixel;

// The states of a tile.
enum T_webTileState : int32_t {
  webTileWaiting = 0,      // made, or to be tried again
  webTileDownloading = 1,  // its worker runs
  webTileRetry = 2,        // time-out, incomplete body, 503 or 504, or a picture that did not open
  webTileDone = 3,         // the picture is ready, or the server answered without one
  webTileFailed = 4,       // empty or oversized body or picture, not a JPEG or PNG, an unexpected failure
};

// One tile of the cache. The record is shared by the cache and the worker that downloads it: the
// worker writes the stream and the picture, then stores the state last (release); the drawing
// thread reads the state first (acquire) and touches the picture only in state 3, after the
// worker has ended with it.
class T_subLayer
{
public:
  T_subLayer(int32_t _level, int32_t _x, int32_t _y, const QString &_url, const TGIS_Extent &_extent,
             const QSize &_pixels);
  ~T_subLayer();
  T_subLayer(const T_subLayer &) = delete;
  T_subLayer &operator=(const T_subLayer &) = delete;

  int32_t State() const { return iState.load(std::memory_order_acquire); }

  TGIS_Extent oExtent;
  int32_t iLevel;
  int32_t iX;
  int32_t iY;
  QString sUrl;  // as the templates wrote it: password tokens stay unexpanded
  QSize oPixels;  // the picture's size: a larger answer is refused
  QString sRefusal;  // why an answer was refused before it was decoded, empty when it was not
  std::unique_ptr<TGIS_MemoryStream> oStream;
  std::unique_ptr<TGIS_LayerPixel> oLayer;  // a JPEG or PNG picture layer
  std::atomic<int32_t> iState{webTileWaiting};
  bool bDrawn = false;
};

// What a download needs, copied for the worker: it reads nothing else of the layer.
struct T_webTileRequest
{
  QString Url;  // the whole address, proxy prefix and password tokens expanded
  QSize Pixels;  // the largest picture the tile can need
  int32_t TimeOut = 10000;
  QString UserAgent;
};

// The in-memory tile cache of a web-tile layer and its download threads. Used by the drawing
// thread only; a download thread touches only the record of the tile it downloads.
class T_cache
{
public:
  // A tile body larger than this is refused (state 4).
  static constexpr int64_t MaxTileBody = 16 * 1024 * 1024;
  // Tiles kept beyond those still downloading.
  static constexpr int32_t TilesLimit = 100;

  explicit T_cache(TGIS_LayerWebTiles *_layer);
  // Stops the downloads (their fetches poll the stop flag) and waits for every worker.
  ~T_cache();
  T_cache(const T_cache &) = delete;
  T_cache &operator=(const T_cache &) = delete;

  void SetLayer(TGIS_LayerWebTiles *_layer) { oLayer = _layer; }

  // Asks for a tile of _pixels: one already cached moves to the front; else a new one is put
  // there. Then the tail beyond the limit is trimmed.
  void Prepare(int32_t _level, int32_t _x, int32_t _y, const QString &_url, const TGIS_Extent &_extent,
               const QSize &_pixels);
  // Starts waiting tiles of the level, within the budget of 10 downloads a URL template.
  void Run(int32_t _level);
  // Draws the tiles of the level (and the uncovered ones of the level below) that overlap the
  // view; true while any is pending or something was drawn.
  bool Draw(int32_t _level);
  // Like Draw into a bitmap, for the level and every finer one.
  bool GetBitmapInternal(const TGIS_Extent &_extent, TBitmap &_bitmap, int32_t _level);
  // The colour under a point of the map, from the pictures of the level's tiles.
  bool Locate(const TGIS_Point &_ptg, int32_t _level, uint32_t &_color, bool &_transparent);

  void ClearDrawn();
  // Tiles that failed for now (state 2) are tried again.
  void RetryFailed();
  // Waits until a worker ends or _milliseconds pass.
  void WaitForWorkers(int32_t _milliseconds);

  const std::vector<std::shared_ptr<T_subLayer>> &Tiles() const { return oLst; }
  // Downloads running now (tests).
  int32_t RunningCount() const;

private:
  // A tile in state 1 with its request, waiting for a download thread.
  struct T_download
  {
    std::shared_ptr<T_subLayer> Tile;
    T_webTileRequest Request;
  };

  void start(const std::shared_ptr<T_subLayer> &_tile);
  // The body of a download thread: takes the next download until the stop flag is set.
  void serve();
  // Fetches the tile and opens its picture; the state the tile is to take.
  static int32_t download(T_subLayer &_tile, T_webTileRequest _request, const std::atomic<bool> &_stop);
  void finished();
  bool coveredByFiner(std::size_t _index) const;
  TGIS_Extent viewExtent() const;

  std::vector<std::shared_ptr<T_subLayer>> oLst;
  TGIS_LayerWebTiles *oLayer;
  // The download threads, made as downloads need them, never more than the budget of downloads at
  // once; they keep their connections from tile to tile.
  std::vector<std::thread> threads;
  std::atomic<bool> stopFlag{false};
  std::mutex queueLock;
  std::condition_variable queueSignal;
  std::deque<T_download> queue;  // under queueLock
  std::ptrdiff_t freeThreads = 0;  // threads not downloading, under queueLock
  std::mutex signalLock;
  std::condition_variable signal;
  // Counted under signalLock so that no wake-up is lost; atomic because the wait's predicate reads
  // it as the condition variable wakes.
  std::atomic<int64_t> endedCount{0};
  int64_t endedSeen = 0;  // the drawing thread's last look at endedCount
};
