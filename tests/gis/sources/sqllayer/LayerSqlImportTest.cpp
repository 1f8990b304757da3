/*
 * Runs whole layers through an SQL layer over an SQLite file and checks the result from two sides:
 * by reading it back through a layer, and by querying the database file itself. A source, built in
 * memory or opened from a shapefile, is handed to a target layer, which fills the geometry,
 * attribute and R-tree tables and the master row. Shapes that pass the type filter are numbered
 * from 1 in source order, and the UIDs expected below rest on that. An import replaces what the
 * layer held, a merge adds to it, and a stopped or refused import leaves it alone.
 */
#include "tests/gis/sources/sqllayer/SqlImportFixture.h"

#include "tests/support/OgrInfoFixture.h"

#include <QFileInfo>

// Importing and merging whole layers into native SQL layers of an SQLite file, and writing one
// shape by shape (direct write).

namespace {

// The parts of a shape as point lists, for comparing two shapes.
std::vector<std::vector<std::pair<double, double>>> SqlImportParts(TGIS_Shape &shape)
{
  // One list for each part, so two shapes compare equal only with the same number of parts, the
  // same points and the same order. Only X and Y are taken, and they are compared as exact
  // doubles.
  std::vector<std::vector<std::pair<double, double>>> parts;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
    parts.emplace_back();
    for (std::int32_t pos = 0; pos < shape.GetPartSize(part); ++pos) {
      const TGIS_Point point = shape.GetPoint(part, pos);
      parts.back().emplace_back(point.X, point.Y);
    }
  }
  return parts;
}

// The rows of the layer's geometry, attribute and R-tree tables, as one text.
QString SqlImportRowCounts(const QString &database, const QString &table)
{
  // The sqlite3 tool runs as a process of its own, so it counts only committed rows and nothing
  // the layer still holds in memory or in an open transaction.
  QProcess process;
  process.start(QStringLiteral("sqlite3"),
                {database, QStringLiteral("SELECT (SELECT COUNT(*) FROM %1_GEO) || ' ' || (SELECT COUNT(*) FROM %1_FEA) "
                                          "|| ' ' || (SELECT COUNT(*) FROM %1_IDX)")
                               .arg(table)});
  process.waitForFinished(60000);
  // Errors are joined to the output, so a missing table shows its message in the failed comparison
  // instead of an empty text.
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

} // namespace

// The expected values come from a stored ogrinfo listing and not from the shapefile layer, so a
// mistake the reader and the import share would still be seen.
TEST_F(LayerSqlImport, CountriesImportedIntoANewStoreReadBackAsOgrInfoListsThem)
{
  auto shp = SqlReadOpenShapefile();
  const QString connector = dir.filePath(QStringLiteral("countries.divez"));
  auto layer = TargetLayer(connector, QStringLiteral("countries"));
  layer->SetCS(shp->CS());
  layer->ImportLayer(shp.get(), GisWholeWorldExtent(), gisShapeTypePolygon, QString(), false);
  ASSERT_TRUE(layer->IsOpened());
  // The new store: a database beside the connector file, which names it; the connector names the
  // layer in upper case.
  const QString database = dir.filePath(QStringLiteral("Layers.sqlite"));
  // Checked before any query, because the sqlite3 tool opens a missing file as an empty database
  // and would then complain only of missing tables.
  ASSERT_TRUE(QFileInfo::exists(database));
  EXPECT_EQ(SqlImportRowCounts(database, QStringLiteral("countries")), QStringLiteral("240 240 240"));
  EXPECT_EQ(Sqlite3(database, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

  const OgrInfoLayer expected = ReadOgrInfoLayer(QStringLiteral(CARTEVA_TEST_FIXTURES "/naturalearth/countries.ogrinfo.txt"));
  const std::vector<std::vector<int>> rings =
      OgrInfoPolygonRingSizes(QStringLiteral(CARTEVA_TEST_FIXTURES "/naturalearth/countries.ogrinfo.txt"));
  ASSERT_EQ(expected.featureCount, 240);
  // Both lists are indexed by UID below, so their sizes have to be right before the loop starts.
  ASSERT_EQ(rings.size(), 240u);
  // The master row: the union of the shapes' extents and the polygon code.
  const QStringList master =
      Sqlite3(database, QStringLiteral("SELECT XMIN, YMIN, XMAX, YMAX, SHAPETYPE FROM zazGISLayerSQL WHERE NAME='COUNTRIES'"))
          .split(QLatin1Char('|'));
  // An empty answer splits into a list of one empty text, so a missing master row ends the test
  // here, before the five values are indexed.
  ASSERT_EQ(master.size(), 5) << Sqlite3(database, QStringLiteral("SELECT NAME, SHAPETYPE FROM zazGISLayerSQL")).toStdString();
  // The tolerance is half a unit of the sixth decimal, so bounds rounded to six decimals in the
  // listing still match.
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(master[i].toDouble(), expected.extent[i], 5e-7) << i;
  // The code is 5 because the import was given the polygon type; the same import with an unknown
  // type stores 0, as the test of the disputed borders shows.
  EXPECT_EQ(master[4], QStringLiteral("5"));
  EXPECT_NEAR(layer->Extent().XMin, expected.extent[0], 5e-7);
  EXPECT_NEAR(layer->Extent().YMax, expected.extent[3], 5e-7);

  std::set<QString> names;
  int count = 0;
  for (TGIS_Shape *shape : layer->Loop()) {
    ++count;
    // UID 1 belongs to the listing's feature 0. A UID of 0 would turn into the largest size_t
    // value and fail the next check instead of reading before the list.
    const std::size_t index = std::size_t(shape->Uid() - 1);
    ASSERT_LT(index, rings.size());
    const QString name = shape->GetField(QStringLiteral("NAME")).AsString();
    const QString expectedName = expected.features[index].values.at(QStringLiteral("NAME")).second;
    // The listing writes a null value as the text (null), while the layer gives an empty string
    // for it.
    EXPECT_EQ(name, expectedName == QStringLiteral("(null)") ? QString() : expectedName);
    const QString expectedCode = expected.features[index].values.at(QStringLiteral("ISO_A3")).second;
    EXPECT_EQ(shape->GetField(QStringLiteral("ISO_A3")).AsString(),
              expectedCode == QStringLiteral("(null)") ? QString() : expectedCode);
    std::vector<int> sizes;
    for (std::int32_t part = 0; part < shape->GetNumParts(); ++part)
      sizes.push_back(shape->GetPartSize(part));
    // Sorted, so the sizes of the rings are compared and not the order in which the parts are
    // stored.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, rings[index]) << name.toStdString();
    names.insert(name);
  }
  EXPECT_EQ(count, 240);
  // Names with letters outside ASCII show that the text keeps its encoding on the way from the
  // shapefile through the database.
  EXPECT_TRUE(names.count(QStringLiteral("Côte d'Ivoire")));
  EXPECT_TRUE(names.count(QStringLiteral("Curaçao")));

  // A second import replaces the content rather than adding to it.
  layer->ImportLayer(shp.get(), GisWholeWorldExtent(), gisShapeTypePolygon, QString(), false);
  EXPECT_EQ(SqlImportRowCounts(database, QStringLiteral("countries")), QStringLiteral("240 240 240"));
  // The numbering starts at 1 again. Had the second import gone on from the old rows, the UIDs
  // would run from 241 to 480.
  EXPECT_EQ(Sqlite3(database, QStringLiteral("SELECT MIN(UID), MAX(UID) FROM countries_GEO")), QStringLiteral("1|240"));
  EXPECT_EQ(Sqlite3(database, QStringLiteral("SELECT COUNT(*) FROM zazGISLayerSQL")), QStringLiteral("1"));
}

TEST_F(LayerSqlImport, DisputedBordersImportedEqualTheirShapefileShapeForShape)
{
  TGIS_LayerSHP shp;
  shp.SetPath(QStringLiteral(CARTEVA_SOURCE_DIR "/data/naturalearth/disputed_borders.shp"));
  shp.SetName(QStringLiteral("disputed_borders"));
  shp.Open();
  auto layer = TargetLayer(ImportConnector(QStringLiteral("borders")), QStringLiteral("borders"));
  layer->ImportLayer(&shp, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  ASSERT_TRUE(layer->IsOpened());
  // Without a type filter the master row holds code 0 (plus the dimension's thousands).
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT SHAPETYPE FROM zazGISLayerSQL WHERE NAME='borders'")),
            QStringLiteral("0"));
  int compared = 0;
  for (TGIS_Shape *expected : shp.Loop()) {
    TGIS_Shape *read = layer->GetShape(expected->Uid(), 0);
    ASSERT_NE(read, nullptr) << expected->Uid();
    EXPECT_EQ(read->ShapeType(), expected->ShapeType());
    // No tolerance here: coordinates have to come back from the stored geometry as the very same
    // doubles.
    EXPECT_EQ(SqlImportParts(*read), SqlImportParts(*expected)) << expected->Uid();
    for (const auto &field : shp.Fields()) {
      if (!field->FileFormat()) {
        EXPECT_EQ(layer->GetField(expected->Uid(), field->NewName()).AsString(),
                  expected->GetField(field->NewName()).AsString())
            << field->NewName().toStdString();
      }
    }
    ++compared;
  }
  // Without this check a shapefile read as empty would pass, since the loop would compare nothing.
  EXPECT_GT(compared, 0);
  // The loop walks the source only, so rows the import added beyond it would show up just in these
  // counts.
  EXPECT_EQ(SqlImportRowCounts(Database(), QStringLiteral("borders")),
            QStringLiteral("%1 %1 %1").arg(compared));
}

TEST_F(LayerSqlImport, ATypeFilterTakesOnlyItsShapesAndTheImportIsNotLogged)
{
  auto source = MixedSource();
  const QString connector = ImportConnector(QStringLiteral("lakes"), {QStringLiteral("Logging=TRUE")});
  auto layer = TargetLayer(connector, QStringLiteral("lakes"));
  // The source holds a point, a polygon, an arc, a polygon and a point. The filter takes the
  // second and the fourth, which become UID 1 and UID 2.
  layer->ImportLayer(source.get(), GisWholeWorldExtent(), gisShapeTypePolygon, QString(), false);
  ASSERT_TRUE(layer->IsOpened());
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT GROUP_CONCAT(SHAPETYPE) FROM lakes_GEO")), QStringLiteral("5,5"));
  // The extent is that of the two polygons alone. The whole source reaches from -5 to 14 and from
  // 0 to 20, as the direct write below finds, so the shapes left out do not widen it.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT XMIN, YMIN, XMAX, YMAX, SHAPETYPE FROM zazGISLayerSQL")),
            QStringLiteral("0.0|0.0|14.0|12.0|5"));
  // Every kind of value reads back.
  TGIS_Shape *lake = layer->GetShape(2, 0);
  ASSERT_NE(lake, nullptr);
  EXPECT_EQ(lake->GetField(QStringLiteral("LABEL")).AsString(), QStringLiteral("Żółw lake"));
  EXPECT_EQ(lake->GetField(QStringLiteral("COUNT")).AsInteger(), 30);
  EXPECT_DOUBLE_EQ(lake->GetField(QStringLiteral("RATIO")).AsDouble(), 3.125);
  EXPECT_FALSE(lake->GetField(QStringLiteral("OPEN")).AsBoolean());
  EXPECT_EQ(lake->GetField(QStringLiteral("SEEN")).AsDateTime(), EncodeDate(2024, 3, 4));

  // The import wrote no log entry; a save is logged.
  EXPECT_EQ(layer->GetLogs()->Count(), 1);
  layer->GetShape(1, 0)->MakeEditable()->SetField(QStringLiteral("LABEL"), Variant(QStringLiteral("pond")));
  layer->SaveData();
  const std::unique_ptr<TStringList> logs = layer->GetLogs();
  // The list had one line before the save, so the new entry stands at index 1, and the count is
  // checked before it is read.
  ASSERT_EQ(logs->Count(), 2);
  // The entry begins with the UID of the edited shape. A changed shape has T in the second flag;
  // the merge below finds T in the first for an added one.
  EXPECT_TRUE((*logs)[1].startsWith(QStringLiteral("1;F;T;F;"))) << (*logs)[1].toStdString();
}

TEST_F(LayerSqlImport, AFieldTheTableCannotHoldIsRefusedBeforeTheOldContentGoes)
{
  auto layer = TargetLayer(ImportConnector(QStringLiteral("mixed")), QStringLiteral("mixed"));
  layer->ImportLayer(MixedSource().get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  ASSERT_EQ(SqlImportRowCounts(Database(), QStringLiteral("mixed")), QStringLiteral("5 5 5"));
  // A 2D point is its box (no geometry bytes); other kinds carry their bytes.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT GROUP_CONCAT(SHAPETYPE || ':' || (GEOMETRY IS NULL)) FROM mixed_GEO")),
            QStringLiteral("2:1,5:0,4:0,5:0,2:1"));

  auto odd = MixedSource();
  // The field type is cast from a number so that the layer gets a kind it has no column for, while
  // the shapes and other fields stay those of the first import.
  odd->AddField(QStringLiteral("SHAPE_BLOB"), TGIS_FieldType(9), 10, 0);
  try {
    layer->ImportLayer(odd.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
    // Reached only if the import did not throw. The try block is used instead of a throwing
    // assertion because the message itself is checked.
    ADD_FAILURE() << "a field of no storable kind was imported";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0011"))) << e.Message().toStdString();
  }
  EXPECT_EQ(SqlImportRowCounts(Database(), QStringLiteral("mixed")), QStringLiteral("5 5 5"));
  // The layer still reads after the exception. Without a type filter the lake is UID 4, where the
  // polygon import above made it UID 2.
  EXPECT_EQ(layer->GetShape(4, 0)->GetField(QStringLiteral("LABEL")).AsString(), QStringLiteral("Żółw lake"));
}

TEST_F(LayerSqlImport, AMergeAddsShapesAndNewFieldsAndKeepsTheLayerType)
{
  const QStringList logging{QStringLiteral("Logging=TRUE")};
  auto layer = TargetLayer(ImportConnector(QStringLiteral("lakes"), logging), QStringLiteral("lakes"));
  auto source = MixedSource();
  layer->ImportLayer(source.get(), GisWholeWorldExtent(), gisShapeTypePolygon, QString(), false);

  // The merged layer shares LABEL with the target, brings DEPTH as a new field and lacks COUNT, so
  // one shape covers a matched, an added and a missing column.
  auto more = std::make_unique<TGIS_LayerVector>();
  more->AddField(QStringLiteral("LABEL"), gisFieldTypeString, 20, 0);
  more->AddField(QStringLiteral("DEPTH"), gisFieldTypeFloat, 10, 2);
  TGIS_Shape *shape = more->CreateShape(gisShapeTypePolygon);
  shape->AddPart();
  for (const TGIS_Point &point : {TGIS_Point{-3, -2}, TGIS_Point{-1, -2}, TGIS_Point{-1, -1}, TGIS_Point{-3, -2}})
    shape->AddPoint(point);
  shape->SetField(QStringLiteral("LABEL"), Variant(QStringLiteral("merged")));
  shape->SetField(QStringLiteral("DEPTH"), Variant(7.25));
  // The new box runs from -3 to -1 and from -2 to -1. Joined with 0, 0, 14, 12 it moves only the
  // lower bounds, to -3 and -2.
  more->RecalcExtent();
  layer->MergeLayer(more.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false, false);

  EXPECT_EQ(SqlImportRowCounts(Database(), QStringLiteral("lakes")), QStringLiteral("3 3 3"));
  // The two polygons imported before have UIDs 1 and 2, so the merged one is 3. Its COUNT is null,
  // which sqlite3 prints as nothing after the last bar.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT LABEL, DEPTH, COUNT FROM lakes_FEA WHERE UID=3")),
            QStringLiteral("merged|7.25|"));
  // The union of the old and the merged extents, and still the polygon code.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT XMIN, YMIN, XMAX, YMAX, SHAPETYPE FROM zazGISLayerSQL")),
            QStringLiteral("-3.0|-2.0|14.0|12.0|5"));
  // The open layer knows the added column as a field at once, without being reopened.
  EXPECT_GE(layer->FindField(QStringLiteral("DEPTH")), 0);
  // A merge is logged.
  const std::unique_ptr<TStringList> logs = layer->GetLogs();
  ASSERT_EQ(logs->Count(), 2);
  EXPECT_TRUE((*logs)[1].startsWith(QStringLiteral("3;T;"))) << (*logs)[1].toStdString();
}

TEST_F(LayerSqlImport, ADirectWriteClosesTheLayerAndReopensWithEveryShape)
{
  auto source = MixedSource();
  auto layer = TargetLayer(ImportConnector(QStringLiteral("direct")), QStringLiteral("direct"));
  // The fields are declared before the direct write begins, and then each shape is written between
  // the initializing and the finalizing call. Only two of the source's fields are declared here.
  layer->AddField(QStringLiteral("LABEL"), gisFieldTypeString, 20, 0);
  layer->AddField(QStringLiteral("COUNT"), gisFieldTypeNumber, 6, 0);
  // No extent is passed in, so the one read after reopening has to come from the shapes written.
  layer->InitializeDirectWrite(layer->Path(), GisNoExtent(), gisShapeTypeUnknown, gisDimensionXY);
  for (TGIS_Shape *shape : source->Loop())
    layer->WriteShapeDirect(shape);
  layer->FinalizeDirectWrite();
  // The layer is closed and emptied at the end, so everything checked after the next Open comes
  // from the database and not from shapes left in memory.
  EXPECT_FALSE(layer->IsOpened());
  EXPECT_TRUE(layer->Fields().empty());
  EXPECT_TRUE(layer->Items().empty());

  layer->Open();
  ASSERT_TRUE(layer->IsOpened());
  EXPECT_EQ(SqlReadUids(*layer, GisWholeWorldExtent(), QString()), (std::set<int32_t>{1, 2, 3, 4, 5}));
  const TGIS_Extent extent = layer->Extent();
  EXPECT_EQ(extent.XMin, -5);
  EXPECT_EQ(extent.YMin, 0);
  EXPECT_EQ(extent.XMax, 14);
  EXPECT_EQ(extent.YMax, 20);
  EXPECT_EQ(layer->GetShape(3, 0)->ShapeType(), gisShapeTypeArc);
  EXPECT_EQ(layer->GetField(5, QStringLiteral("LABEL")).AsString(), QStringLiteral("second point"));
  EXPECT_EQ(layer->GetField(5, QStringLiteral("COUNT")).AsInteger(), 40);
}

TEST_F(LayerSqlImport, FieldsNamedOrderAndMixedCaseAreCreatedWrittenAndReadBack)
{
  auto source = std::make_unique<TGIS_LayerVector>();
  // ORDER is an SQL keyword, and a statement that names such a column without quoting it is a
  // syntax error. The name therefore tests the creating, inserting, updating and reading
  // statements alike.
  source->AddField(QStringLiteral("ORDER"), gisFieldTypeNumber, 5, 0);
  source->AddField(QStringLiteral("MixedCase"), gisFieldTypeString, 12, 0);
  TGIS_Shape *shape = source->CreateShape(gisShapeTypePoint);
  shape->AddPart();
  shape->AddPoint(TGIS_Point{3, 4});
  shape->SetField(QStringLiteral("ORDER"), Variant(17));
  shape->SetField(QStringLiteral("MixedCase"), Variant(QStringLiteral("Upper lower")));
  source->RecalcExtent();
  auto layer = TargetLayer(ImportConnector(QStringLiteral("names")), QStringLiteral("names"));
  layer->ImportLayer(source.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  ASSERT_TRUE(layer->IsOpened());
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT \"ORDER\", MixedCase FROM names_FEA")),
            QStringLiteral("17|Upper lower"));
  // Updated through the layer's own statements, and read back through them.
  TGIS_Shape *edited = layer->GetShape(1, 0)->MakeEditable();
  edited->SetField(QStringLiteral("ORDER"), Variant(18));
  edited->SetField(QStringLiteral("MixedCase"), Variant(QStringLiteral("Changed")));
  layer->SaveData();
  // A second layer over the same store reads the values, because the first one could answer from
  // the edited shape it still holds.
  auto reopened = OpenSqlite(ImportConnector(QStringLiteral("names")));
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetField(1, QStringLiteral("ORDER")).AsInteger(), 18);
  EXPECT_EQ(reopened->GetField(1, QStringLiteral("MixedCase")).AsString(), QStringLiteral("Changed"));
}

TEST_F(LayerSqlImport, AStoppedImportOrSaveKeepsWhatItDidNotWrite)
{
  auto shp = SqlReadOpenShapefile();
  std::vector<std::pair<int32_t, int32_t>> asked;
  shp->OnBusy = [&](TGIS_Object *, int32_t pos, int32_t end, bool &abort) {
    asked.emplace_back(pos, end);
    // Calls with position -1 mark the start and the end and are let through. The first call with a
    // real position stops the import.
    abort = pos >= 0;
  };
  auto layer = TargetLayer(ImportConnector(QStringLiteral("countries")), QStringLiteral("countries"));
  layer->ImportLayer(shp.get(), GisWholeWorldExtent(), gisShapeTypePolygon, QString(), false);
  // Asked first after the second shape: the import takes nothing back with it, and the database
  // holds no layer of the name, as before.
  EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{-1, -1}, {2, 240}, {-1, -1}}));
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'countries%'")),
            QStringLiteral("0"));
  EXPECT_FALSE(layer->IsOpened());

  // A save stopped after its first shape keeps the other edits in memory, the layer modified.
  shp->OnBusy = nullptr;
  // The layer whose import was stopped is used again, so the stop must not leave it unable to
  // import.
  layer->ImportLayer(shp.get(), GisWholeWorldExtent(), gisShapeTypePolygon, QString(), false);
  for (int32_t uid : {5, 6, 7})
    layer->GetShape(uid, 0)->MakeEditable()->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("edited %1").arg(uid)));
  bool stop = true;
  // The handler reads the flag by reference, so clearing it later lets the second save run through
  // without setting a new handler.
  layer->OnBusy = [&](TGIS_Object *, int32_t pos, int32_t, bool &abort) { abort = stop && pos >= 0; };
  layer->SaveData();
  EXPECT_TRUE(layer->IsModified);
  // Unlike the stopped import, a stopped save does not take back what it wrote: one of the three
  // edits is in the table.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM countries_FEA WHERE NAME LIKE 'edited %'")),
            QStringLiteral("1"));
  // UID 7 was not yet written, so its new name can come only from the edit kept in memory.
  EXPECT_EQ(layer->GetShape(7, 0)->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("edited 7"));
  stop = false;
  // The second save writes the two edits left over, and only then is the layer no longer modified.
  layer->SaveData();
  EXPECT_FALSE(layer->IsModified);
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT GROUP_CONCAT(NAME) FROM countries_FEA WHERE NAME LIKE 'edited %'")),
            QStringLiteral("edited 5,edited 6,edited 7"));
}
