#pragma once

#include "gis/core/GisTypes.h"
#include "platform/rtl/Variant.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TGIS_LayerVector;
class TGIS_LayerVectorEnumerator;
class TGIS_Shape;
class TGIS_Viewer;
class QTimer;

// The type a record field of the data set carries.
enum TGIS_DataSetFieldType {
  dsftInteger,    // 32-bit integer (the uid)
  dsftLargeint,   // 64-bit integer (whole numbers)
  dsftFloat,      // 64-bit float
  dsftBoolean,
  dsftDateTime,
  dsftWideString, // text; Size is the declared width, texts are kept whole
};

// One field of the data set, rebuilt at each open.
struct TGIS_DataSetFieldDef
{
  QString Name;
  TGIS_DataSetFieldType DataType = dsftWideString;
  std::int32_t Size = 0;
  bool Required = false;
  bool ReadOnly = false;
};

// One record: the uid of its shape and nothing else; values are read from the shape on demand.
struct T_dsRecord
{
  std::int32_t Uid = 0;
};

// Options of Locate and FindShapeByKeys.
enum TGIS_LocateOption : int { loCaseInsensitive = 1, loPartialKey = 2 };
using TGIS_LocateOptions = int;

enum TGIS_DataSetState { dsInactive, dsBrowse, dsEdit };

// What Lookup answers: False (nothing found or no result field), one value, or an array of values
// (two result fields or more).
struct TGIS_DataSetLookup
{
  bool IsFalse = true;
  bool IsArray = false;
  QList<Variant> Values;
};

// Progress of a fill: the same protocol as the kernel's busy events (0 of 100 opens, -1 of -1 closes).
using TGIS_DataSetBusyEvent = std::function<void(QObject *Sender, int APos, int AEnd, bool &AAbort)>;

// What a view bound to the set is told: the set changes as a whole (open, close, filter), records
// arrive during a fill, a field of a record changed through the set.
class IGIS_DataSetLink
{
public:
  virtual ~IGIS_DataSetLink() = default;
  virtual void DataSetChanging() = 0;
  virtual void DataSetChanged() = 0;
  virtual void RecordsAppending(int AFirst, int ALast) = 0;
  virtual void RecordsAppended() = 0;
  virtual void RecordFieldChanged(int ARecord, int AField) = 0;
};

// The shapes of one vector layer as the records of a data set: a record holds its shape's uid, every
// value is read from the shape when asked for and written back into it when edited. Records are
// browsed, located, looked up and edited; inserting and deleting them is refused.
//
// A fill runs to its end inside Open, unless FillInSlices is set: then Open gathers a first slice and
// the rest arrives from queued slices while the event loop runs (views are told of the new rows).
// The fill keeps a cursor of the layer open across event-loop turns, so whoever frees the layer
// closes the set first.
class TGIS_DataSet : public QObject
{
public:
  explicit TGIS_DataSet(QObject *AOwner = nullptr);
  ~TGIS_DataSet() override;

  // --- Opening and closing -------------------------------------------------------------------

  // Closes the set, keeps the arguments and opens it over ALayer (a nil layer leaves it closed).
  // AMaxRecords: negative unbounded, 0 none.
  void Open(TGIS_LayerVector *ALayer, const TGIS_Extent &AExtent, const QString &AQuery, TGIS_Shape *AShape,
            const QString &ADe9im, bool ASkipDeleted, int AMaxRecords);
  void Close();
  bool Active() const { return FActive; }
  TGIS_LayerVector *Layer() const { return dsLayer; }

  bool ShowInternalFields() const { return bShowInternalFields; }
  void SetShowInternalFields(bool AValue) { bShowInternalFields = AValue; }
  bool ReadOnly() const { return bReadOnly; }
  void SetReadOnly(bool AValue) { bReadOnly = AValue; }
  bool FillInSlices() const { return bFillInSlices; }
  void SetFillInSlices(bool AValue) { bFillInSlices = AValue; }
  // Whether a fill is running (slices still to come).
  bool IsBusy() const { return isBusy; }
  // Stops a running fill, keeping the records gathered.
  void AbortFill();

  // Setting Filtered to a new value, or another filter text while filtered, reopens the set.
  bool Filtered() const { return bFiltered; }
  void SetFiltered(bool AValue);
  const QString &Filter() const { return FFilter; }
  void SetFilter(const QString &AValue);

  // --- Fields --------------------------------------------------------------------------------

  const std::vector<TGIS_DataSetFieldDef> &FieldDefs() const { return FFieldDefs; }
  // The field of that name, letter case ignored (the first of equal names); -1 when none.
  int FieldIndex(const QString &AName) const;

  // --- Cursor and bookmarks ------------------------------------------------------------------

  int RecordCount() const { return int(lstRecords.size()); }
  // Record number: the cursor + 1 (0 before the first record). Setting it on an empty set does
  // nothing; otherwise it is clamped to 1 .. count.
  int RecNo() const { return currRecord + 1; }
  void SetRecNo(int AValue);
  // The cursor as an index into the records, -1 before the first.
  int CurrentRecord() const { return currRecord; }
  void First();
  void Last();
  // Moves on; false at the end (or when the reader stopped a running fill).
  bool Next();
  bool Prior();
  bool Eof() const { return FEof; }
  bool Bof() const { return FBof; }
  // A bookmark is the record index.
  int GetBookmark() const { return currRecord; }
  void GotoBookmark(int ABookmark);
  bool BookmarkValid(int ABookmark) const;
  int CompareBookmarks(int ABookmark1, int ABookmark2) const;
  // The uid of a record (0 outside the list) and of the current record (0 without a layer or at
  // the end).
  std::int32_t RecordUid(int ARecord) const;
  std::int32_t CurrentUid() const;
  // The shape of the current record, nil without one.
  TGIS_Shape *ActiveShape();

  // --- Values --------------------------------------------------------------------------------

  // The current record's value of a field. False without a layer or records, or for a Null value;
  // a nil AValue only asks whether a value can be present.
  bool GetFieldData(int AField, Variant *AValue);
  // The same for any record, leaving the cursor where it is.
  bool GetRecordFieldData(int ARecord, int AField, Variant *AValue);
  // Writes into the current record's shape (made editable); a nil AValue writes Null. A refusal
  // of the shape (read-only field, rule, conversion) leaves the value as it was.
  void SetFieldData(int AField, const Variant *AValue);

  TGIS_DataSetState State() const { return FState; }
  // Edit keeps the current values and selection flag; Cancel puts them back; Post keeps the
  // values already written.
  void Edit();
  void Post();
  void Cancel();
  // Refused without a message: the records stay as they are.
  void Insert() {}
  void Append() {}
  void Delete() {}
  // Forgets the cached shape.
  void Refresh();

  // --- Finding -------------------------------------------------------------------------------

  // The first shape, in record order, whose key fields (";" or "," separated) hold the values.
  TGIS_Shape *FindShapeByKeys(const QString &AKeyFields, const QList<Variant> &AKeyValues,
                              TGIS_LocateOptions AOptions);
  bool Locate(const QString &AKeyFields, const QList<Variant> &AKeyValues, TGIS_LocateOptions AOptions);
  bool Locate(const QString &AKeyFields, const Variant &AKeyValue, TGIS_LocateOptions AOptions)
  {
    return Locate(AKeyFields, QList<Variant>{AKeyValue}, AOptions);
  }
  // The result fields' values of the first matching shape; the cursor stays.
  TGIS_DataSetLookup Lookup(const QString &AKeyFields, const QList<Variant> &AKeyValues,
                            const QString &AResultFields);
  bool GotoShape(std::int32_t AUid);

  // --- Events --------------------------------------------------------------------------------

  TGIS_DataSetBusyEvent OnBusy;
  std::function<void()> OnBeforeScroll;
  std::function<void()> OnAfterScroll;
  void AddLink(IGIS_DataSetLink *ALink);
  void RemoveLink(IGIS_DataSetLink *ALink);

private:
  void InternalOpen();
  void InternalClose();
  void BuildFieldDefs();
  QString EnumerationQuery() const;
  // Starts the fill's source: the uids listed at once where the layer can tell them without reading
  // the shapes, else an enumerator of the layer.
  void StartFillSource();
  // The fill source's next uid; false at its end.
  bool NextFillUid(std::int32_t &AUid);
  // Gathers records until the end, the record limit, an abort or (with a budget) the time is up;
  // true when the fill has ended.
  bool FillStep(qint64 ABudgetMs, int AMaxRecords);
  void FillSlice();
  void EndFill();
  void DoBusyBegin();
  void DoBusyEnd();
  bool DoBusyShake(int APos, int AEnd);
  TGIS_Shape *ShapeOfUid(std::int32_t AUid);
  bool ReadValue(std::int32_t AUid, int AField, Variant *AValue);
  void NotifyChanging();
  void NotifyChanged();
  void Reopen();

  std::vector<T_dsRecord> lstRecords;
  int currRecord = -1;
  TGIS_Shape *currShape = nullptr;
  std::int32_t currShapeUid = 0;
  std::unique_ptr<TGIS_LayerVector> oldLayer;
  TGIS_Shape *oldShape = nullptr;
  bool oldSelected = false;
  TGIS_LayerVector *dsLayer = nullptr;
  TGIS_Extent dsExtent{};
  QString dsQuery;
  TGIS_Shape *dsShape = nullptr;
  QString dsDe9im;
  bool dsSkipDeleted = true;
  int dsMaxRecords = -1;
  bool isBusy = false;
  bool bShowInternalFields = true;
  int currCursor = -1;
  bool bReadOnly = false;

  bool FActive = false;
  bool FBof = true;
  bool FEof = true;
  bool bFiltered = false;
  bool bFillInSlices = false;
  bool FBusyOpen = false;
  // The viewer whose busy state the fill opened (nil when OnBusy took the progress).
  TGIS_Viewer *FBusyViewer = nullptr;
  // Counts opens and closes, so a fill step notices that a progress report closed the set.
  std::uint32_t FGeneration = 0;
  // The records GotoShape's uid map covers.
  std::size_t FIndexedCount = 0;
  bool FFillAborted = false;
  QString FFilter;
  TGIS_DataSetState FState = dsInactive;
  std::vector<TGIS_DataSetFieldDef> FFieldDefs;
  std::unique_ptr<TGIS_LayerVectorEnumerator> FEnumerator;
  // The fill's uids when the layer listed them without reading its shapes (no enumerator then), and
  // the next one to gather.
  std::vector<std::int32_t> FListedUids;
  std::size_t FListedAt = 0;
  bool FUidsListed = false;
  // The layer cursor the values are read on, so that no other reader moves the cached shape.
  std::int32_t FReadCursor = -1;
  // Record index by uid, made on first use by GotoShape.
  std::unordered_map<std::int32_t, int> FIndexByUid;
  QTimer *FSliceTimer = nullptr;
  std::vector<IGIS_DataSetLink *> FLinks;
};
