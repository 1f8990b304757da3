// The data set over a vector layer: opening and closing, fields, the cursor, values and editing.
// The fill lives in GisDataSetFill.cpp, the key searches in GisDataSetFind.cpp.

#include "gis/vector/GisDataSet.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"

#include <QTimer>

#include <algorithm>

namespace {

struct TInternalFieldSpec
{
  const char *Name;
  TGIS_DataSetFieldType DataType;
  bool Required;
};

// The computed fields a record shows first, in this order, when ShowInternalFields is set.
constexpr TInternalFieldSpec InternalFieldSpecs[] = {
    {"GIS_UID", dsftInteger, false},   {"GIS_LENGTH", dsftFloat, true},  {"GIS_AREA", dsftFloat, true},
    {"GIS_SELECTED", dsftBoolean, true}, {"GIS_HIDDEN", dsftBoolean, true},
};

// Fields never written through the set.
bool IsAlwaysReadOnlyField(const QString &AName)
{
  return AName == u"GIS_UID" || AName == u"GIS_LENGTH" || AName == u"GIS_AREA";
}

TGIS_DataSetFieldType DataSetTypeOf(const TGIS_FieldInfo &AField)
{
  // Only a Number with decimals becomes a float, other Numbers keep 64-bit whole values; a type
  // without a case of its own ends as text.
  switch (AField.FieldType()) {
  case gisFieldTypeNumber: return AField.Decimal() > 0 ? dsftFloat : dsftLargeint;
  case gisFieldTypeFloat: return dsftFloat;
  case gisFieldTypeBoolean: return dsftBoolean;
  case gisFieldTypeDate: return dsftDateTime;
  case gisFieldTypeString: break;
  }
  return dsftWideString;
}

// A shape's value in the form the field's type gives it; a value that does not convert is Null.
Variant ValueAsFieldType(const Variant &AValue, TGIS_DataSetFieldType AType)
{
  switch (AType) {
  case dsftInteger: return Variant(AValue.AsInteger());
  case dsftLargeint: return Variant(AValue.AsInt64());
  case dsftFloat: return Variant(AValue.AsDouble());
  case dsftBoolean: return Variant(AValue.AsBoolean());
  case dsftDateTime: return Variant::FromDate(AValue.AsDateTime());
  case dsftWideString: return Variant(AValue.AsString());
  }
  return AValue;
}

// The layer's field of a data-set field name, letter case ignored; nil when it has none.
TGIS_FieldInfo *LayerFieldNamed(TGIS_LayerVector &ALayer, const QString &AName)
{
  const std::int32_t index = ALayer.FindField(AName);
  return index < 0 ? nullptr : ALayer.FieldInfo(index);
}

} // namespace

TGIS_DataSet::TGIS_DataSet(QObject *AOwner) : QObject(AOwner)
{
  FSliceTimer = new QTimer(this);
  FSliceTimer->setSingleShot(true);
  // With a zero interval the slice runs once the event loop gets control; being single-shot, the
  // timer has to be started again for each further slice.
  FSliceTimer->setInterval(0);
  QObject::connect(FSliceTimer, &QTimer::timeout, this, [this] { FillSlice(); });
}

TGIS_DataSet::~TGIS_DataSet()
{
  // Cleared first so that Close cannot call the handler during destruction. Links are still told,
  // so a link that dies earlier has to call RemoveLink.
  OnBusy = nullptr;
  Close();
}

void TGIS_DataSet::AddLink(IGIS_DataSetLink *ALink)
{
  if (ALink && std::find(FLinks.begin(), FLinks.end(), ALink) == FLinks.end())
    FLinks.push_back(ALink);
}

void TGIS_DataSet::RemoveLink(IGIS_DataSetLink *ALink) { std::erase(FLinks, ALink); }

void TGIS_DataSet::NotifyChanging()
{
  // The loop walks FLinks itself, so a link must not add or remove links from inside its callback.
  for (IGIS_DataSetLink *link : FLinks)
    link->DataSetChanging();
}

void TGIS_DataSet::NotifyChanged()
{
  for (IGIS_DataSetLink *link : FLinks)
    link->DataSetChanged();
}

// --- Opening and closing -----------------------------------------------------------------------

void TGIS_DataSet::Open(TGIS_LayerVector *ALayer, const TGIS_Extent &AExtent, const QString &AQuery,
                        TGIS_Shape *AShape, const QString &ADe9im, bool ASkipDeleted, int AMaxRecords)
{
  Close();
  dsLayer = ALayer;
  dsExtent = AExtent;
  dsQuery = AQuery;
  dsShape = AShape;
  dsDe9im = ADe9im;
  dsSkipDeleted = ASkipDeleted;
  dsMaxRecords = AMaxRecords;
  if (dsLayer)
    InternalOpen();
}

void TGIS_DataSet::Reopen()
{
  if (!FActive)
    return;
  TGIS_LayerVector *layer = dsLayer;
  // These arguments are references to the set's own members, which works because InternalClose
  // resets dsLayer but leaves them as they are. dsShape is not owned and has to live as long as
  // the set may be reopened.
  Open(layer, dsExtent, dsQuery, dsShape, dsDe9im, dsSkipDeleted, dsMaxRecords);
}

void TGIS_DataSet::InternalOpen()
{
  NotifyChanging();
  FActive = true;
  FState = dsBrowse;
  // Opening and closing both count FGeneration up, so this copy tells whether this open still owns
  // the set. If it holds 5 and a busy handler closes the set, the field becomes 6 and the rest of
  // this method leaves the state alone.
  const std::uint32_t generation = ++FGeneration;
  try {
    BuildFieldDefs();
    lstRecords.clear();
    FIndexByUid.clear();
    FIndexedCount = 0;
    currRecord = -1;
    FBof = FEof = true;
    FReadCursor = dsLayer->CursorOpen();
    // The scratch layer keeps the values of a record being edited.
    oldLayer = std::make_unique<TGIS_LayerVector>();
    oldLayer->Open();
    // The scratch shape needs the layer's fields for CopyFields. Edit and Cancel exchange only
    // field values with it, so a point is enough.
    oldLayer->ImportStructure(dsLayer);
    oldShape = oldLayer->CreateShape(gisShapeTypePoint);
    DoBusyBegin();
    if (dsMaxRecords != 0 && !GisIsNoExtent(dsExtent)) {
      StartFillSource();
      isBusy = true;
      FFillAborted = false;
      // In slices the first one makes the first screen of rows; the rest comes while the window runs.
      const bool ended = bFillInSlices ? FillStep(30, 2000) : FillStep(-1, -1);
      // A progress report ran the event loop and the set was closed or opened again meanwhile.
      if (generation != FGeneration) {
        NotifyChanged();
        return;
      }
      if (!ended)
        FSliceTimer->start();
    }
  } catch (...) {
    // When the set was opened again meanwhile, the running fill belongs to that open and must not
    // be ended here.
    if (generation == FGeneration)
      EndFill();
    NotifyChanged();
    throw;
  }
  // With slices still to come isBusy is set and the progress stays open; an open that gathers no
  // records closes here what DoBusyBegin started.
  if (!isBusy)
    DoBusyEnd();
  NotifyChanged();
}

void TGIS_DataSet::Close()
{
  if (!FActive && !dsLayer)
    return;
  NotifyChanging();
  InternalClose();
  NotifyChanged();
}

void TGIS_DataSet::InternalClose()
{
  // The order matters: the count goes up first, so that a fill step still on the stack notices;
  // the timer stops, so that no queued slice starts; and the read cursor is closed while dsLayer
  // still points to its layer.
  ++FGeneration;
  FSliceTimer->stop();
  EndFill();
  if (FReadCursor >= 0 && dsLayer)
    dsLayer->CursorClose(FReadCursor);
  FReadCursor = -1;
  FFieldDefs.clear();
  dsLayer = nullptr;
  currShape = nullptr;
  currShapeUid = 0;
  currRecord = -1;
  lstRecords.clear();
  FIndexByUid.clear();
  oldShape = nullptr;
  oldLayer.reset();
  FActive = false;
  FState = dsInactive;
  FBof = FEof = true;
}

void TGIS_DataSet::SetFiltered(bool AValue)
{
  if (bFiltered == AValue)
    return;
  bFiltered = AValue;
  Reopen();
}

void TGIS_DataSet::SetFilter(const QString &AValue)
{
  if (FFilter == AValue)
    return;
  FFilter = AValue;
  if (bFiltered)
    Reopen();
}

QString TGIS_DataSet::EnumerationQuery() const
{
  if (dsQuery.isEmpty())
    return bFiltered ? FFilter : QString();
  // The parentheses keep an "or" in either text from reaching across: A=1 or A=2 with the filter
  // B=3 gives (A=1 or A=2) and (B=3). The two-argument arg fills both places in one pass, so a %2
  // inside the query text stays as it is.
  if (bFiltered)
    return QStringLiteral("(%1) and (%2)").arg(dsQuery, FFilter);
  return dsQuery;
}

// --- Fields --------------------------------------------------------------------------------------

void TGIS_DataSet::BuildFieldDefs()
{
  FFieldDefs.clear();
  if (bShowInternalFields)
    for (const TInternalFieldSpec &spec : InternalFieldSpecs)
      FFieldDefs.push_back({QString::fromLatin1(spec.Name), spec.DataType, 0, spec.Required, false});
  for (const auto &field : dsLayer->Fields()) {
    // Visible: not deleted, not hidden, not a field of the file format.
    if (!field->Flags().Contains(8))
      continue;
    const TGIS_DataSetFieldType type = DataSetTypeOf(*field);
    FFieldDefs.push_back({field->NewName(), type, type == dsftWideString ? field->NewWidth() : 0, true, false});
  }
  // ReadOnly is settled here, at open, so a later SetReadOnly does not reach these definitions
  // until the set is opened again. Where the layer has no field of the name, bReadOnly alone
  // decides.
  for (TGIS_DataSetFieldDef &def : FFieldDefs) {
    if (IsAlwaysReadOnlyField(def.Name)) {
      def.ReadOnly = true;
      continue;
    }
    const TGIS_FieldInfo *field = LayerFieldNamed(*dsLayer, def.Name);
    def.ReadOnly = bReadOnly || (field && field->ReadOnly());
  }
}

int TGIS_DataSet::FieldIndex(const QString &AName) const
{
  for (std::size_t i = 0; i < FFieldDefs.size(); ++i)
    if (FFieldDefs[i].Name.compare(AName, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

// --- Cursor --------------------------------------------------------------------------------------

void TGIS_DataSet::First()
{
  currRecord = -1;
  FBof = true;
  FEof = lstRecords.empty();
  if (!lstRecords.empty())
    currRecord = 0;
}

void TGIS_DataSet::Last()
{
  FEof = true;
  FBof = lstRecords.empty();
  currRecord = lstRecords.empty() ? -1 : int(lstRecords.size()) - 1;
}

bool TGIS_DataSet::Next()
{
  if (!dsLayer)
    return false;
  // While a fill runs, a reader looping over the records reports at cursor 0, 500, 1000 and so on;
  // a stop request looks like the end to it, with the cursor unmoved.
  if (isBusy && currRecord >= 0 && currRecord % 500 == 0 && DoBusyShake(currRecord, RecordCount() - 1)) {
    FEof = true;
    return false;
  }
  FBof = false;
  if (currRecord < RecordCount() - 1) {
    ++currRecord;
    FEof = false;
    return true;
  }
  // The cursor stays on the last record: with three records it goes 0, 1, 2, and the next call
  // only sets FEof. During a sliced fill a later call can succeed again once more records have
  // arrived.
  FEof = true;
  return false;
}

bool TGIS_DataSet::Prior()
{
  if (!dsLayer)
    return false;
  FEof = false;
  if (currRecord > 0) {
    --currRecord;
    FBof = false;
    return true;
  }
  FBof = true;
  return false;
}

void TGIS_DataSet::SetRecNo(int AValue)
{
  // std::clamp requires a lower bound not above the upper one, so an empty set has to leave first.
  // With 10 records a request for 25 lands on number 10, index 9.
  if (lstRecords.empty())
    return;
  AValue = std::clamp(AValue, 1, RecordCount());
  if (OnBeforeScroll)
    OnBeforeScroll();
  currRecord = AValue - 1;
  FBof = FEof = false;
  if (OnAfterScroll)
    OnAfterScroll();
}

void TGIS_DataSet::GotoBookmark(int ABookmark)
{
  if (!BookmarkValid(ABookmark))
    return;
  // Unlike SetRecNo, this raises no scroll events.
  currRecord = ABookmark;
  FBof = FEof = false;
}

bool TGIS_DataSet::BookmarkValid(int ABookmark) const { return ABookmark >= 0 && ABookmark < RecordCount(); }

int TGIS_DataSet::CompareBookmarks(int ABookmark1, int ABookmark2) const
{
  return ABookmark1 < ABookmark2 ? -1 : ABookmark1 > ABookmark2 ? 1 : 0;
}

std::int32_t TGIS_DataSet::RecordUid(int ARecord) const
{
  if (ARecord < 0 || ARecord >= RecordCount())
    return 0;
  return lstRecords[std::size_t(ARecord)].Uid;
}

std::int32_t TGIS_DataSet::CurrentUid() const
{
  // Before the first record and past the last there is no current uid.
  return dsLayer ? RecordUid(currRecord) : 0;
}

TGIS_Shape *TGIS_DataSet::ShapeOfUid(std::int32_t AUid)
{
  if (!dsLayer || AUid == 0)
    return nullptr;
  if (currShape && currShapeUid == AUid)
    return currShape;
  // A single shape is cached: another uid replaces it, and a miss stores uid 0, so the next
  // request asks the layer again.
  currShape = dsLayer->GetShape(AUid, FReadCursor);
  currShapeUid = currShape ? AUid : 0;
  return currShape;
}

TGIS_Shape *TGIS_DataSet::ActiveShape() { return ShapeOfUid(CurrentUid()); }

void TGIS_DataSet::Refresh()
{
  currShape = nullptr;
  currShapeUid = 0;
}

// --- Values --------------------------------------------------------------------------------------

bool TGIS_DataSet::ReadValue(std::int32_t AUid, int AField, Variant *AValue)
{
  if (!dsLayer || lstRecords.empty() || AField < 0 || AField >= int(FFieldDefs.size()))
    return false;
  // Answers before the shape is looked at, so true here does not promise that a real read will
  // find a value.
  if (!AValue)
    return true;
  const TGIS_DataSetFieldDef &def = FFieldDefs[std::size_t(AField)];
  // The uid comes from the record itself without loading the shape, so it can be read even when
  // the shape is gone.
  if (def.Name.compare(u"GIS_UID", Qt::CaseInsensitive) == 0) {
    *AValue = Variant(AUid);
    return true;
  }
  TGIS_Shape *shape = ShapeOfUid(AUid);
  // A record whose shape is gone reads as Null.
  if (!shape)
    return false;
  const Variant value = shape->GetFieldEx(def.Name, true);
  if (value.IsNull() || value.IsEmpty())
    return false;
  // A failed conversion is turned into the same answer as a Null value, so callers need no handler
  // for EVariantError.
  try {
    *AValue = ValueAsFieldType(value, def.DataType);
  } catch (const EVariantError &) {
    return false;
  }
  return true;
}

bool TGIS_DataSet::GetFieldData(int AField, Variant *AValue) { return ReadValue(CurrentUid(), AField, AValue); }

bool TGIS_DataSet::GetRecordFieldData(int ARecord, int AField, Variant *AValue)
{
  if (ARecord < 0 || ARecord >= RecordCount())
    return false;
  return ReadValue(RecordUid(ARecord), AField, AValue);
}

void TGIS_DataSet::SetFieldData(int AField, const Variant *AValue)
{
  // The state is not checked: a write in dsBrowse also goes straight into the shape, and Cancel
  // acts only in dsEdit.
  if (lstRecords.empty() || !dsLayer || AField < 0 || AField >= int(FFieldDefs.size()))
    return;
  const TGIS_DataSetFieldDef &def = FFieldDefs[std::size_t(AField)];
  // A read-only field is never written, as a bound control would not offer it.
  if (def.ReadOnly)
    return;
  try {
    TGIS_Shape *shape = ActiveShape();
    if (!shape)
      return;
    shape = shape->MakeEditable();
    // The cache follows whatever MakeEditable returned, so later reads of this uid see the written
    // value.
    currShape = shape;
    currShapeUid = shape ? shape->Uid() : 0;
    if (!shape)
      return;
    shape->SetField(def.Name, AValue ? *AValue : Variant::Null());
  } catch (const std::exception &) {
    // The shape refused the value (a field it lacks, read-only, a rule, a conversion): it stays.
    return;
  }
  for (IGIS_DataSetLink *link : FLinks)
    link->RecordFieldChanged(currRecord, AField);
}

void TGIS_DataSet::Edit()
{
  if (FState != dsBrowse || lstRecords.empty())
    return;
  TGIS_Shape *shape = ActiveShape();
  if (shape && oldShape) {
    // Taken only on the way from dsBrowse to dsEdit, so a second Edit cannot overwrite the kept
    // values with changed ones.
    oldShape->CopyFields(shape);
    oldSelected = shape->IsSelected();
  }
  FState = dsEdit;
}

void TGIS_DataSet::Post()
{
  if (FState == dsEdit)
    FState = dsBrowse;
}

void TGIS_DataSet::Cancel()
{
  if (FState != dsEdit)
    return;
  FState = dsBrowse;
  // The kept values belong to the record Edit found at the cursor, so the cursor has to stay there
  // between the two calls.
  TGIS_Shape *shape = ActiveShape();
  if (!shape || !oldShape)
    return;
  shape = shape->MakeEditable();
  currShape = shape;
  currShapeUid = shape ? shape->Uid() : 0;
  if (!shape)
    return;
  shape->CopyFields(oldShape);
  shape->SetIsSelected(oldSelected);
  // Which fields were changed is not recorded, so the links are told of each field of the record.
  for (IGIS_DataSetLink *link : FLinks)
    for (int field = 0; field < int(FFieldDefs.size()); ++field)
      link->RecordFieldChanged(currRecord, field);
}
