// The data set's fill: gathering the uids of the layer's matching shapes, at once or in slices
// between event-loop turns, with progress through the busy protocol.

#include "gis/vector/GisDataSet.h"

#include "gis/core/GisLogging.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisResourceIds.h"
#include "gis/vector/GisLayerUidListing.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisViewer.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

// A queued slice gives the event loop back after this long.
constexpr qint64 SliceBudgetMs = 20;
// Progress is reported at uids that are multiples of this.
constexpr std::int32_t ProgressUidStep = 1000;
// The clock is read once per this many records.
constexpr std::size_t ClockCheckEvery = 64;

} // namespace

void TGIS_DataSet::StartFillSource()
{
  const QString query = EnumerationQuery();
  FListedUids.clear();
  FListedAt = 0;
  // A large layer opens at once: its uids come from its index, and a shape is read when its row is shown.
  FUidsListed = GisListUidsWithoutShapes(*dsLayer, dsExtent, query, dsShape, dsSkipDeleted, FListedUids);
  if (!FUidsListed)
    FEnumerator =
        std::make_unique<TGIS_LayerVectorEnumerator>(dsLayer, dsExtent, query, dsShape, dsDe9im, dsSkipDeleted);
}

bool TGIS_DataSet::NextFillUid(std::int32_t &AUid)
{
  if (FUidsListed) {
    if (FListedAt >= FListedUids.size())
      return false;
    AUid = FListedUids[FListedAt++];
    return true;
  }
  if (!FEnumerator->MoveNext())
    return false;
  AUid = FEnumerator->Current()->Uid();
  return true;
}

bool TGIS_DataSet::FillStep(qint64 ABudgetMs, int AMaxRecords)
{
  if (!FEnumerator && !FUidsListed)
    return true;
  const std::uint32_t generation = FGeneration;
  QElapsedTimer clock;
  clock.start();
  std::vector<T_dsRecord> batch;
  bool ended = false;
  try {
    for (;;) {
      if (dsMaxRecords >= 0 && lstRecords.size() + batch.size() >= std::size_t(dsMaxRecords)) {
        ended = true;
        break;
      }
      std::int32_t uid = 0;
      if (!NextFillUid(uid)) {
        ended = true;
        break;
      }
      batch.push_back({uid});
      if (uid % ProgressUidStep == 0) {
        const bool abort = DoBusyShake(50, 100);
        // The report may have run the event loop, and a handler closed or reopened the set.
        if (generation != FGeneration)
          return true;
        if (abort) {
          FFillAborted = true;
          ended = true;
          break;
        }
      }
      if (AMaxRecords > 0 && batch.size() >= std::size_t(AMaxRecords))
        break;
      if (ABudgetMs >= 0 && batch.size() % ClockCheckEvery == 0 && clock.elapsed() >= ABudgetMs)
        break;
    }
  } catch (const std::exception &error) {
    // The records gathered stay; the rest of the layer cannot be read.
    qCWarning(GisLog).noquote() << QStringLiteral("Reading the records of layer \"%1\" stopped: %2")
                                       .arg(dsLayer ? dsLayer->Name() : QString(), QString::fromUtf8(error.what()));
    ended = true;
  }
  if (!batch.empty()) {
    const int first = RecordCount();
    const int last = first + int(batch.size()) - 1;
    for (IGIS_DataSetLink *link : FLinks)
      link->RecordsAppending(first, last);
    lstRecords.insert(lstRecords.end(), batch.begin(), batch.end());
    if (currRecord < 0)
      FEof = lstRecords.empty();
    for (IGIS_DataSetLink *link : FLinks)
      link->RecordsAppended();
  }
  if (ended)
    EndFill();
  return ended;
}

void TGIS_DataSet::FillSlice()
{
  if (!isBusy)
    return;
  if (!FillStep(SliceBudgetMs, -1))
    FSliceTimer->start();
}

void TGIS_DataSet::AbortFill()
{
  if (!isBusy)
    return;
  FFillAborted = true;
  EndFill();
}

void TGIS_DataSet::EndFill()
{
  FSliceTimer->stop();
  // The enumerator closes its layer cursor, so the layer must still be there.
  FEnumerator.reset();
  FUidsListed = false;
  FListedUids = {};
  FListedAt = 0;
  isBusy = false;
  DoBusyEnd();
}

void TGIS_DataSet::DoBusyBegin()
{
  if (FBusyOpen)
    return;
  if (OnBusy) {
    bool abort = false;
    OnBusy(this, 0, 100, abort);
    FBusyOpen = true;
  } else if (dsLayer && dsLayer->Viewer()) {
    FBusyViewer = dsLayer->Viewer();
    FBusyViewer->BusyPrepare(FBusyViewer, GisLocalizedText(GIS_RS_BUSY_DATA_LOAD));
    FBusyOpen = true;
  }
}

void TGIS_DataSet::DoBusyEnd()
{
  if (!FBusyOpen)
    return;
  FBusyOpen = false;
  if (FBusyViewer) {
    TGIS_Viewer *viewer = FBusyViewer;
    FBusyViewer = nullptr;
    viewer->BusyRelease(viewer);
  } else if (OnBusy) {
    bool abort = false;
    OnBusy(this, -1, -1, abort);
  }
}

bool TGIS_DataSet::DoBusyShake(int APos, int AEnd)
{
  if (!isBusy || !FBusyOpen)
    return false;
  bool abort = false;
  if (FBusyViewer) {
    if (FBusyViewer->IsBusy())
      FBusyViewer->BusyShake(FBusyViewer, APos, AEnd, abort);
  } else if (OnBusy) {
    OnBusy(this, APos, AEnd, abort);
  }
  return abort;
}
