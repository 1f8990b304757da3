/*
 * Runs a data set over layers built by the tests and checks it as a table whose records are
 * shapes. Opening walks the layer with an extent, a query and a record limit and gathers the
 * matching shapes; reading, writing, searching and cancelling then work on those records. The
 * first nine tests share a filler of ten points whose uids run from 1 in table order, so expected
 * uids can be read off the table. Record numbers start at 1, record indexes and bookmarks at 0. A
 * set is declared after the layer it reads, so it is destroyed first. The last three tests use a
 * counting layer for large, failing, aborted and sliced fills.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisDataSet.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "tests/support/CapturedMessages.h"
#include "tests/support/DataSetTestLayers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// An in-memory layer that remembers the query each search was started with.
class QueryRecordingLayerForDataSetTests : public TGIS_LayerVector
{
public:
  // Notes the query text before the base class starts the search, so the text is kept exactly as
  // the data set handed it over.
  void CursorFirstInternal(std::int32_t cursor, bool viewerCS, const TGIS_Extent &extent, const QString &query,
                           TGIS_Shape *shape, const QString &de9im, bool skipDeleted) override
  {
    Queries << query;
    TGIS_LayerVector::CursorFirstInternal(cursor, viewerCS, extent, query, shape, de9im, skipDeleted);
  }
  // Grows by one entry for each search and is not cleared, so the tests read the last entry to see
  // what the latest opening asked for.
  QStringList Queries;
};

// The order of the rows below is part of the tests: the row at index i becomes the shape with uid
// i + 1, and the expected uids and counts rest on that.
struct DataSetTestRow
{
  const char *Name;
  double Pop;
  bool Flag;
};

// Ten points with a name, a number and a flag; "abc" is the fourth.
const DataSetTestRow DataSetTestRows[] = {
    {"Norway", 5, true}, {"Brazil", 210, false}, {"Chile", 19, true},  {"abc", 1, false}, {"Bolivia", 12, true},
    {"Peru", 33, false}, {"Japan", 125, true},   {"Abba", 2, false},   {"Mali", 21, true}, {"Oman", 4, false},
};

// Adds the fields first, then one point for each row. Row i stands at (i, i), so a square extent
// picks out a run of rows. A changed row, field or position shifts the expected results of several
// tests.
void FillDataSetTestLayer(TGIS_LayerVector &ALayer)
{
  ALayer.SetName(QStringLiteral("places"));
  ALayer.AddField(QStringLiteral("NAME"), gisFieldTypeString, 20, 0);
  ALayer.AddField(QStringLiteral("POP"), gisFieldTypeNumber, 10, 0);
  ALayer.AddField(QStringLiteral("FLAG"), gisFieldTypeBoolean, 1, 0);
  int i = 0;
  for (const DataSetTestRow &row : DataSetTestRows) {
    TGIS_Shape *shape = ALayer.CreateShape(gisShapeTypePoint);
    shape->AddPoint(TGIS_Point{double(i), double(i)});
    shape->SetField(QStringLiteral("NAME"), Variant(QString::fromUtf8(row.Name)));
    shape->SetField(QStringLiteral("POP"), Variant(row.Pop));
    shape->SetField(QStringLiteral("FLAG"), Variant(row.Flag));
    ++i;
  }
  ALayer.RecalcExtent();
}

// By default the query is true for every shape and the limit of -1 means no limit, so the whole
// layer is gathered.
void OpenWhole(TGIS_DataSet &ASet, TGIS_LayerVector &ALayer, const QString &AQuery = QStringLiteral("1 = 1"),
               int AMaxRecords = -1)
{
  ASet.Open(&ALayer, GisWholeWorldExtent(), AQuery, nullptr, QString(), true, AMaxRecords);
}

// Reads a field of the current record as text. A value that cannot be had becomes "<null>", which
// keeps it apart from an empty string.
QString ValueText(TGIS_DataSet &ASet, const QString &AField)
{
  Variant value;
  if (!ASet.GetFieldData(ASet.FieldIndex(AField), &value))
    return QStringLiteral("<null>");
  return value.AsString();
}

// Goes through the records by index on a const set, so it can be called without regard to where
// the cursor stands.
std::vector<std::int32_t> RecordUids(const TGIS_DataSet &ASet)
{
  std::vector<std::int32_t> uids;
  for (int i = 0; i < ASet.RecordCount(); ++i)
    uids.push_back(ASet.RecordUid(i));
  return uids;
}

} // namespace

TEST(DataSet, OpeningGathersTheMatchingShapesUpToTheLimit)
{
  struct Case
  {
    const char *What;
    TGIS_Extent Extent;
    int MaxRecords;
    std::vector<std::int32_t> Uids;
  };
  // A limit of 0 gathers nothing, while -1 takes everything. The square from -0.5 to 2.5 holds (0,
  // 0), (1, 1) and (2, 2), which are uids 1 to 3.
  const Case cases[] = {
      {"no records wanted", GisWholeWorldExtent(), 0, {}},
      {"the no-extent value", GisNoExtent(), -1, {}},
      {"three of ten", GisWholeWorldExtent(), 3, {1, 2, 3}},
      {"unbounded", GisWholeWorldExtent(), -1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"an extent around the first three points", TGIS_Extent{-0.5, -0.5, 2.5, 2.5}, -1, {1, 2, 3}},
  };
  TGIS_LayerVector layer;
  FillDataSetTestLayer(layer);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    TGIS_DataSet set;
    set.Open(&layer, c.Extent, QStringLiteral("1 = 1"), nullptr, QString(), true, c.MaxRecords);
    // Holds for the cases without records too: an empty result is still an open set.
    EXPECT_TRUE(set.Active());
    EXPECT_EQ(RecordUids(set), c.Uids);
    EXPECT_FALSE(set.IsBusy());
    EXPECT_EQ(set.CurrentRecord(), -1) << "the cursor stands before the first record";
  }
  TGIS_DataSet closed;
  // Opening without a layer leaves the set closed and raises nothing.
  closed.Open(nullptr, GisWholeWorldExtent(), QString(), nullptr, QString(), true, -1);
  EXPECT_FALSE(closed.Active());
}

// The query and the filter are joined into one text before the layer is searched. Each part is put
// in brackets when both are there, so an "or" inside one cannot take in the other; a part that is
// empty or switched off is left out.
TEST(DataSet, TheQueryAndTheFilterTextReachTheEnumerationTogether)
{
  struct Case
  {
    const char *Query;
    bool Filtered;
    const char *Filter;
    const char *Enumerated;
    int Records;
  };
  // Four rows pass POP > 20: Brazil 210, Peru 33, Japan 125 and Mali 21. Chile with 19 just
  // misses.
  const Case cases[] = {
      {"1 = 1", true, "POP > 20", "(1 = 1) and (POP > 20)", 4},
      {"1 = 1", false, "POP > 20", "1 = 1", 10},
      {"", true, "POP > 20", "POP > 20", 4},
      {"", false, "POP > 20", "", 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Enumerated);
    QueryRecordingLayerForDataSetTests layer;
    FillDataSetTestLayer(layer);
    TGIS_DataSet set;
    set.SetFilter(QString::fromUtf8(c.Filter));
    set.SetFiltered(c.Filtered);
    OpenWhole(set, layer, QString::fromUtf8(c.Query));
    ASSERT_FALSE(layer.Queries.isEmpty());
    EXPECT_EQ(layer.Queries.last(), QString::fromUtf8(c.Enumerated));
    EXPECT_EQ(set.RecordCount(), c.Records);
  }

  // Switching the filter on reopens the set over the same layer.
  QueryRecordingLayerForDataSetTests layer;
  FillDataSetTestLayer(layer);
  TGIS_DataSet set;
  set.SetFilter(QStringLiteral("FLAG = True"));
  OpenWhole(set, layer);
  // The filter text is set but not switched on, so it has no effect yet.
  EXPECT_EQ(set.RecordCount(), 10);
  set.SetFiltered(true);
  EXPECT_EQ(layer.Queries.last(), QStringLiteral("(1 = 1) and (FLAG = True)"));
  // The flag is true for Norway, Chile, Bolivia, Japan and Mali.
  EXPECT_EQ(set.RecordCount(), 5);
  // A new text while the filter is on gathers the records again at once. Below 5 are abc (1), Abba
  // (2) and Oman (4), uids 4, 8 and 10; Norway has exactly 5 and stays out.
  set.SetFilter(QStringLiteral("POP < 5"));
  EXPECT_EQ(RecordUids(set), (std::vector<std::int32_t>{4, 8, 10}));
}

TEST(DataSet, FieldsFollowTheLayersVisibleFieldsAfterTheInternalOnes)
{
  TGIS_LayerVector layer;
  FillDataSetTestLayer(layer);
  // The decimals decide the type of a number field: POP with none is expected as a large integer,
  // this one with two as a float.
  layer.AddField(QStringLiteral("AREA_KM"), gisFieldTypeNumber, 10, 2);
  layer.AddField(QStringLiteral("RATE"), gisFieldTypeFloat, 10, 0);
  layer.AddField(QStringLiteral("SINCE"), gisFieldTypeDate, 8, 0);
  layer.AddField(QStringLiteral("SECRET"), gisFieldTypeString, 8, 0);
  layer.AddField(QStringLiteral("FIXED"), gisFieldTypeString, 8, 0);
  layer.FieldInfo(layer.FindField(QStringLiteral("SECRET")))->SetHidden(true);
  layer.FieldInfo(layer.FindField(QStringLiteral("FIXED")))->SetReadOnly(true);

  struct Expected
  {
    const char *Name;
    TGIS_DataSetFieldType Type;
    std::int32_t Size;
    bool Required;
    bool ReadOnly;
  };
  // Five internal fields come first, then seven of the layer's eight: SECRET is hidden and must be
  // missing. Size is filled in for the text fields only and is 0 for the others.
  const Expected expected[] = {
      {"GIS_UID", dsftInteger, 0, false, true},       {"GIS_LENGTH", dsftFloat, 0, true, true},
      {"GIS_AREA", dsftFloat, 0, true, true},         {"GIS_SELECTED", dsftBoolean, 0, true, false},
      {"GIS_HIDDEN", dsftBoolean, 0, true, false},    {"NAME", dsftWideString, 20, true, false},
      {"POP", dsftLargeint, 0, true, false},          {"FLAG", dsftBoolean, 0, true, false},
      {"AREA_KM", dsftFloat, 0, true, false},         {"RATE", dsftFloat, 0, true, false},
      {"SINCE", dsftDateTime, 0, true, false},        {"FIXED", dsftWideString, 8, true, true},
  };
  TGIS_DataSet set;
  OpenWhole(set, layer);
  // Has to stop the test on a wrong count, because the loop reads the definitions by the length of
  // the table.
  ASSERT_EQ(set.FieldDefs().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const TGIS_DataSetFieldDef &def = set.FieldDefs()[i];
    SCOPED_TRACE(expected[i].Name);
    EXPECT_EQ(def.Name, QString::fromLatin1(expected[i].Name));
    EXPECT_EQ(def.DataType, expected[i].Type);
    EXPECT_EQ(def.Size, expected[i].Size);
    EXPECT_EQ(def.Required, expected[i].Required);
    EXPECT_EQ(def.ReadOnly, expected[i].ReadOnly);
  }

  // Without internal fields the layer's come first; a read-only set marks every field.
  set.SetShowInternalFields(false);
  // Both settings are changed on the open set, which is then opened again before its definitions
  // are looked at.
  set.SetReadOnly(true);
  OpenWhole(set, layer);
  ASSERT_EQ(set.FieldDefs().front().Name, QStringLiteral("NAME"));
  for (const TGIS_DataSetFieldDef &def : set.FieldDefs())
    EXPECT_TRUE(def.ReadOnly) << def.Name.toStdString();
  // Field names are found whatever their case, as the next check shows, so -1 here means that the
  // field is gone and not that the spelling differs.
  EXPECT_EQ(set.FieldIndex(QStringLiteral("gis_uid")), -1);
  EXPECT_EQ(set.FieldIndex(QStringLiteral("name")), 0);
}

TEST(DataSet, TheCursorMovesAndClampsItsRecordNumber)
{
  TGIS_LayerVector layer;
  FillDataSetTestLayer(layer);
  TGIS_DataSet set;
  OpenWhole(set, layer);
  struct Case
  {
    int Set;
    int RecNo;
  };
  // Numbers outside 1 to 10 are pulled to the nearer end: 0 and -3 give 1, and 15 gives 10.
  for (const Case &c : {Case{0, 1}, Case{-3, 1}, Case{4, 4}, Case{10, 10}, Case{15, 10}}) {
    set.SetRecNo(c.Set);
    EXPECT_EQ(set.RecNo(), c.RecNo) << c.Set;
    EXPECT_EQ(set.CurrentUid(), c.RecNo) << "uids run with the records here";
  }
  set.First();
  EXPECT_EQ(set.CurrentRecord(), 0);
  // A step back from the first record fails, and only then is Bof looked at. Next and Eof are
  // checked the same way at the other end.
  EXPECT_FALSE(set.Prior());
  EXPECT_TRUE(set.Bof());
  EXPECT_TRUE(set.Next());
  // A bookmark is the record index, so 1 means the second record, whose uid is 2.
  EXPECT_EQ(set.GetBookmark(), 1);
  set.Last();
  EXPECT_EQ(set.CurrentRecord(), 9);
  EXPECT_FALSE(set.Next());
  EXPECT_TRUE(set.Eof());
  set.GotoBookmark(1);
  EXPECT_EQ(set.CurrentUid(), 2);
  EXPECT_TRUE(set.BookmarkValid(0));
  // Ten records have the bookmarks 0 to 9, so 10 is the first one past the end.
  EXPECT_FALSE(set.BookmarkValid(10));
  EXPECT_FALSE(set.BookmarkValid(-1));
  EXPECT_EQ(set.CompareBookmarks(3, 5), -1);
  EXPECT_EQ(set.CompareBookmarks(5, 5), 0);
  EXPECT_EQ(set.CompareBookmarks(6, 5), 1);

  // Setting the record number of an empty set does nothing.
  TGIS_DataSet empty;
  // The limit of 0 gives an open set without records, although the layer has ten shapes.
  OpenWhole(empty, layer, QStringLiteral("1 = 1"), 0);
  empty.SetRecNo(3);
  // Real record numbers and uids start at 1, so 0 tells that there is no current record.
  EXPECT_EQ(empty.RecNo(), 0);
  EXPECT_EQ(empty.CurrentUid(), 0);
  EXPECT_EQ(empty.ActiveShape(), nullptr);
}

TEST(DataSet, ValuesAreReadFromTheShapesAndTheUidIsReadOnly)
{
  TGIS_LayerVector layer;
  FillDataSetTestLayer(layer);
  // If the layer had a GIS_UID field of its own, the reads below could be answered from it and
  // would prove nothing about the internal field.
  ASSERT_LT(layer.FindField(QStringLiteral("GIS_UID")), 0) << "the layer has no field of that name";
  TGIS_DataSet set;
  OpenWhole(set, layer);
  set.SetRecNo(4);
  EXPECT_EQ(ValueText(set, QStringLiteral("NAME")), QStringLiteral("abc"));
  EXPECT_EQ(ValueText(set, QStringLiteral("POP")), QStringLiteral("1"));
  EXPECT_EQ(ValueText(set, QStringLiteral("GIS_UID")), QStringLiteral("4"));
  // With no place to store the value, the call only answers whether there is one.
  EXPECT_TRUE(set.GetFieldData(set.FieldIndex(QStringLiteral("NAME")), nullptr)) << "a value can be present";

  const Variant newUid(99);
  // The write is dropped without an exception; both the field and the shape's own uid are looked
  // at afterwards.
  set.SetFieldData(set.FieldIndex(QStringLiteral("GIS_UID")), &newUid);
  EXPECT_EQ(ValueText(set, QStringLiteral("GIS_UID")), QStringLiteral("4"));
  EXPECT_EQ(set.ActiveShape()->Uid(), 4);

  const Variant name(QStringLiteral("Abc Land"));
  set.SetFieldData(set.FieldIndex(QStringLiteral("NAME")), &name);
  EXPECT_EQ(ValueText(set, QStringLiteral("NAME")), QStringLiteral("Abc Land"));
  // The layer's shape has the new name although neither Edit nor Post was called: a write goes
  // through to the shape at once.
  EXPECT_EQ(layer.GetShape(4)->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("Abc Land"));
  // A value the field cannot take changes nothing.
  const Variant notANumber(QStringLiteral("many"));
  // The text "many" cannot become a number. The write leaves the old 1 in place and raises
  // nothing.
  set.SetFieldData(set.FieldIndex(QStringLiteral("POP")), &notANumber);
  EXPECT_EQ(ValueText(set, QStringLiteral("POP")), QStringLiteral("1"));

  // Without records or layer nothing is read.
  TGIS_DataSet closed;
  Variant value;
  EXPECT_FALSE(closed.GetFieldData(0, &value));
}

// Records cannot be added or removed through the set. The three calls must leave the record count,
// the cursor and the layer as they were.
TEST(DataSet, InsertAndDeleteChangeNothing)
{
  TGIS_LayerVector layer;
  FillDataSetTestLayer(layer);
  TGIS_DataSet set;
  OpenWhole(set, layer);
  set.SetRecNo(2);
  set.Insert();
  set.Append();
  set.Delete();
  EXPECT_EQ(set.RecordCount(), 10);
  EXPECT_EQ(set.CurrentUid(), 2);
  EXPECT_EQ(layer.Items().size(), 10u);
  // Looked at apart from the number of items, since a shape that is only marked as deleted may
  // still be counted there.
  EXPECT_FALSE(layer.GetShape(2)->IsDeleted());
}

// Writes reach the shape before Post, so Cancel cannot just forget them: it has to put back what
// the record held when Edit was called.
TEST(DataSet, CancelPutsBackTheValuesAndTheSelectionOfTheEditedRecord)
{
  TGIS_LayerVector layer;
  FillDataSetTestLayer(layer);
  TGIS_DataSet set;
  OpenWhole(set, layer);
  set.SetRecNo(3);
  set.Edit();
  ASSERT_EQ(set.State(), dsEdit);
  const Variant name(QStringLiteral("Chili")), pop(99.0);
  set.SetFieldData(set.FieldIndex(QStringLiteral("NAME")), &name);
  set.SetFieldData(set.FieldIndex(QStringLiteral("POP")), &pop);
  // The selection is changed on the shape itself, not through a field of the set, and Cancel has
  // to undo it all the same.
  set.ActiveShape()->SetIsSelected(true);
  EXPECT_EQ(ValueText(set, QStringLiteral("NAME")), QStringLiteral("Chili"));
  set.Cancel();
  EXPECT_EQ(set.State(), dsBrowse);
  EXPECT_EQ(ValueText(set, QStringLiteral("NAME")), QStringLiteral("Chile"));
  // The number goes back from 99 to the 19 of the table, so every changed field is restored and
  // not only the first.
  EXPECT_EQ(ValueText(set, QStringLiteral("POP")), QStringLiteral("19"));
  EXPECT_FALSE(layer.GetShape(3)->IsSelected());

  // Post keeps what was written.
  set.Edit();
  set.SetFieldData(set.FieldIndex(QStringLiteral("NAME")), &name);
  set.Post();
  EXPECT_EQ(ValueText(set, QStringLiteral("NAME")), QStringLiteral("Chili"));
}

TEST(DataSet, LocateAndLookupFindTheFirstMatchingRecord)
{
  TGIS_LayerVector layer;
  FillDataSetTestLayer(layer);
  TGIS_DataSet set;
  OpenWhole(set, layer);
  struct Case
  {
    const char *Keys;
    QList<Variant> Values;
    TGIS_LocateOptions Options;
    std::int32_t Uid;  // 0: not found
  };
  // "Ab" shows what the options do. Ignoring case and matching the beginning finds "abc" (uid 4)
  // first; with case respected it is "Abba" (uid 8); as a whole value it matches nothing. Several
  // key fields may be separated by a semicolon or a comma, with a space after it, and all of them
  // must match: uid 5 is Bolivia, so uid 5 together with "Peru" fails.
  const Case cases[] = {
      {"NAME", {Variant("Ab")}, loCaseInsensitive | loPartialKey, 4},
      {"NAME", {Variant("Ab")}, loPartialKey, 8},
      {"NAME", {Variant("Ab")}, 0, 0},
      {"NAME", {Variant("CHILE")}, loCaseInsensitive, 3},
      {"NAME", {Variant("CHILE")}, 0, 0},
      {"NAME;POP", {Variant("Peru"), Variant(33)}, 0, 6},
      {"NAME,POP", {Variant("Peru"), Variant(34)}, 0, 0},
      {"POP", {Variant(125.0)}, 0, 7},
      {"FLAG, NAME", {Variant(true), Variant("m")}, loCaseInsensitive | loPartialKey, 9},
      {"GIS_UID", {Variant(5)}, 0, 5},
      {"GIS_UID;NAME", {Variant(5), Variant("Peru")}, 0, 0},
      {"GIS_UID", {Variant(500)}, 0, 0},
      // Fewer values than key fields: nothing is found, no value past the list is read.
      {"NAME;POP", {Variant("Peru")}, 0, 0},
      {"NAME", {}, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Keys);
    // Each search starts from record 1. No case expects uid 1, so a cursor still there can only
    // mean that nothing was found.
    set.SetRecNo(1);
    EXPECT_EQ(set.Locate(QString::fromLatin1(c.Keys), c.Values, c.Options), c.Uid != 0);
    EXPECT_EQ(set.CurrentUid(), c.Uid != 0 ? c.Uid : 1) << "a failed search leaves the cursor";
  }
  // An unknown key field raises an exception, unlike a value without a match, which returns false.
  EXPECT_THROW(set.Locate(QStringLiteral("NOSUCH"), Variant("x"), 0), EGIS_Exception);

  set.SetRecNo(2);
  // Two result fields give an array in the order they were asked for: Japan's 125, then its flag.
  // A single field gives one value and IsArray false.
  const TGIS_DataSetLookup two =
      set.Lookup(QStringLiteral("NAME"), {Variant("Japan")}, QStringLiteral("POP;FLAG"));
  EXPECT_FALSE(two.IsFalse);
  EXPECT_TRUE(two.IsArray);
  ASSERT_EQ(two.Values.size(), 2);
  EXPECT_EQ(two.Values[0].AsInteger(), 125);
  EXPECT_TRUE(two.Values[1].AsBoolean());
  const TGIS_DataSetLookup one = set.Lookup(QStringLiteral("NAME"), {Variant("Japan")}, QStringLiteral("POP"));
  EXPECT_FALSE(one.IsArray);
  ASSERT_EQ(one.Values.size(), 1);
  // IsFalse marks a lookup without an answer, be it for want of result fields, as here, or of a
  // matching record, as in the next line.
  EXPECT_TRUE(set.Lookup(QStringLiteral("NAME"), {Variant("Japan")}, QString()).IsFalse);
  EXPECT_TRUE(set.Lookup(QStringLiteral("NAME"), {Variant("Atlantis")}, QStringLiteral("POP")).IsFalse);
  EXPECT_EQ(set.CurrentUid(), 2) << "Lookup leaves the cursor";
}

// The query leaves uids 2, 6, 7 and 9, so uid and record index differ and a mix-up of the two
// would show.
TEST(DataSet, GotoShapeFindsTheRecordOfAUid)
{
  TGIS_LayerVector layer;
  FillDataSetTestLayer(layer);
  TGIS_DataSet set;
  set.Open(&layer, GisWholeWorldExtent(), QStringLiteral("POP > 20"), nullptr, QString(), true, -1);
  int scrolls = 0;
  // Set after opening, so only the moves made below are counted.
  set.OnAfterScroll = [&] { ++scrolls; };
  // The order goes forward, back and back again, so a search that only looks ahead of the cursor
  // would fail.
  for (int uid : {2, 9, 6, 2}) {
    ASSERT_TRUE(set.GotoShape(uid)) << uid;
    EXPECT_EQ(set.CurrentUid(), uid);
    // The same answer as a search of the list.
    EXPECT_EQ(set.RecordUid(set.CurrentRecord()), uid);
  }
  EXPECT_EQ(scrolls, 4);
  const int before = set.CurrentRecord();
  // Norway has POP 5 and was not gathered. The shape exists in the layer, but the search covers
  // only the records.
  EXPECT_FALSE(set.GotoShape(1)) << "uid 1 is not among the records";
  EXPECT_EQ(set.CurrentRecord(), before);
}

TEST(DataSet, AGoneShapeReadsAsNullAndAnUnreadableFillKeepsItsRecords)
{
  CountingLayerForDataSetTests layer(3000);
  layer.Gone[5] = true;
  TGIS_DataSet set;
  OpenWhole(set, layer);
  ASSERT_EQ(set.RecordCount(), 3000);
  set.SetRecNo(5);
  EXPECT_EQ(ValueText(set, QStringLiteral("NAME")), QStringLiteral("<null>"));
  // The uid is kept with the record, so it can still be read when the shape behind it is gone.
  EXPECT_EQ(ValueText(set, QStringLiteral("GIS_UID")), QStringLiteral("5"));
  set.SetRecNo(6);
  EXPECT_EQ(ValueText(set, QStringLiteral("NAME")), QStringLiteral("Record 6"));

  // A layer that raises while it is read: the fill stops with what it has, logged once.
  CapturedMessages log("carteva.gis");
  // The exception comes at position 1201, after 1200 records were gathered. Those stay, the set
  // remains open and its busy state ends.
  layer.OnEnumerate = [](std::int32_t position) {
    if (position == 1201)
      throw std::runtime_error("bad record");
  };
  OpenWhole(set, layer);
  EXPECT_TRUE(set.Active());
  EXPECT_EQ(set.RecordCount(), 1200);
  EXPECT_FALSE(set.IsBusy());
  EXPECT_EQ(log.Messages().size(), 1) << log.Messages().join(QLatin1Char('\n')).toStdString();
}

TEST(DataSet, ProgressOfAWholeFillAndItsAbortKeepTheRecordsGathered)
{
  // More shapes than the fill will reach: the abort at 3000 has to show in the record count.
  CountingLayerForDataSetTests layer(5500);
  TGIS_DataSet set;
  std::vector<std::pair<int, int>> steps;
  set.OnBusy = [&](QObject *, int APos, int AEnd, bool &AAbort) {
    // The opening call counts as a step too, so the fourth step is the third progress report.
    steps.emplace_back(APos, AEnd);
    // Stop at the third progress report (uid 3000).
    AAbort = steps.size() == 4;
  };
  OpenWhole(set, layer);
  // The fill starts with 0 of 100, reports a fixed 50 of 100 after every 1000 records and ends
  // with -1, also when it is aborted.
  const std::vector<std::pair<int, int>> expected{{0, 100}, {50, 100}, {50, 100}, {50, 100}, {-1, -1}};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(set.RecordCount(), 3000);
  EXPECT_TRUE(set.Active());
}

TEST(DataSet, AFillInSlicesLetsTheEventLoopRunAndStopsWhenTheSetCloses)
{
  CountingLayerForDataSetTests layer(200000);
  TGIS_DataSet set;
  // Has to be set before opening, since the first slice already runs inside Open.
  set.SetFillInSlices(true);
  std::vector<std::pair<int, int>> steps;
  set.OnBusy = [&](QObject *, int APos, int AEnd, bool &) { steps.emplace_back(APos, AEnd); };
  OpenWhole(set, layer);
  ASSERT_TRUE(set.IsBusy());
  const int firstSlice = set.RecordCount();
  EXPECT_GT(firstSlice, 0);
  EXPECT_LE(firstSlice, 2000);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front(), std::make_pair(0, 100));

  // A zero-time timer gets its turn while the fill goes on.
  bool timerFired = false;
  int recordsWhenFired = 0;
  QTimer::singleShot(0, [&] {
    timerFired = true;
    recordsWhenFired = set.RecordCount();
  });
  QElapsedTimer clock;
  clock.start();
  // The time limit turns a fill that never ends into a failed check instead of a test that hangs.
  while (set.IsBusy() && clock.elapsed() < 60000)
    QCoreApplication::processEvents();
  EXPECT_TRUE(timerFired);
  // The timer ran before the last record was in, so the fill gives way to other events between its
  // slices.
  EXPECT_LT(recordsWhenFired, 200000);
  EXPECT_EQ(set.RecordCount(), 200000);
  EXPECT_EQ(steps.back(), std::make_pair(-1, -1));
  // 200000 records with a report after every 1000 make 200 reports, the same spacing as in an
  // unsliced fill.
  EXPECT_EQ(std::count(steps.begin(), steps.end(), std::make_pair(50, 100)), 200);

  // Closing mid-fill stops it: no further progress, the busy level closed.
  steps.clear();
  OpenWhole(set, layer);
  ASSERT_TRUE(set.IsBusy());
  // Gives the event loop a turn, so that the set is closed with the sliced fill already under way.
  QCoreApplication::processEvents();
  set.Close();
  const std::size_t afterClose = steps.size();
  EXPECT_EQ(steps.back(), std::make_pair(-1, -1));
  // Twenty more turns would let a slice still waiting in the event queue run and add a step.
  for (int i = 0; i < 20; ++i)
    QCoreApplication::processEvents();
  EXPECT_EQ(steps.size(), afterClose);
  EXPECT_FALSE(set.IsBusy());
  EXPECT_EQ(set.RecordCount(), 0);
}
