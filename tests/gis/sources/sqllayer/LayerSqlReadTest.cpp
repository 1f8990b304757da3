/*
 * Checks how an SQL layer stored in SQLite is read, using the shapefile it was copied from as the
 * reference. Tests that need shapes fill a database with CopyCountries, open it through a
 * connector text and compare uids, field values or pixels with the shapefile layer. Where the SQL
 * itself matters, a list handed to OpenSqlite collects the statements and is cleared after
 * opening, so that it holds those of the step under test. Some tests alter the tables directly
 * through Sqlite3 and then open a new layer to see how damaged or missing data is met.
 */
#include "tests/gis/sources/sqllayer/SqlCountriesFixture.h"

#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"

#include <QImage>

TEST_F(LayerSqlRead, ConnectorFileAndEmbeddedTextOpenAsSqliteLayers)
{
  CopyCountries(QStringLiteral("countries"));
  auto shp = SqlReadOpenShapefile();
  // Relative to the connector file's folder.
  const QString file = WriteConnectorFile(Connector(QStringLiteral("layers.sqlite"), QStringLiteral("countries")));
  // The whole connector also works as the path itself. Its line ends are then written as the two
  // characters backslash and n, and the text ends in .divez like a connector file's name. The
  // database path is absolute here, because there is no connector file whose folder it could be
  // relative to.
  const QString embedded = Connector(Database(), QStringLiteral("countries")).replace(QStringLiteral("\r\n"),
                                                                                         QStringLiteral("\\n")) +
                           QStringLiteral("\\n.divez");
  for (const QString &path : {file, embedded}) {
    SCOPED_TRACE(path.toStdString());
    auto layer = OpenSqlite(path);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->FileInfo(), QStringLiteral("VarovEDE SQL Vector Coverage (DIVEZ)"));
    EXPECT_EQ(layer->DefaultShapeType(), gisShapeTypePolygon);
    const TGIS_Extent a = layer->Extent(), b = shp->Extent();
    EXPECT_DOUBLE_EQ(a.XMin, b.XMin);
    EXPECT_DOUBLE_EQ(a.YMax, b.YMax);
    // The uid column is listed among the fields but hidden and marked as the uid, so code that
    // walks the fields has to expect it beside real attributes such as NAME.
    const int32_t uidField = layer->FindField(QStringLiteral("UID"));
    ASSERT_GE(uidField, 0);
    EXPECT_TRUE(layer->FieldInfo(uidField)->Hidden());
    EXPECT_TRUE(layer->FieldInfo(uidField)->IsUID());
    EXPECT_GE(layer->FindField(QStringLiteral("NAME")), 0);
    EXPECT_EQ(SqlReadUids(*layer, GisWholeWorldExtent(), QString()).size(), 240u);
  }
}

TEST_F(LayerSqlRead, OtherConnectionKindsAndMissingRowsAreNotTakenOrOpenEmpty)
{
  CopyCountries(QStringLiteral("countries"));
  // PreRecognize is asked on a layer without a path: it judges the connector text alone. The
  // second text names another storage and dialect and an ADO provider, so the SQLite kind must
  // leave it to others.
  TGIS_LayerSqlSqlite probe;
  QString unused;
  EXPECT_TRUE(probe.PreRecognize(Connector(Database(), QStringLiteral("countries")), unused));
  EXPECT_FALSE(probe.PreRecognize(QStringLiteral("Storage=Native\r\nLayer=x\r\nDialect=MSSQL\r\nADO=Provider=x"),
                                  unused));

  // Only countries was copied, so the database exists but holds no lakes. That is not an error:
  // the layer counts as opened and its searches find nothing.
  auto empty = OpenSqlite(WriteConnectorFile(Connector(Database(), QStringLiteral("lakes")), QStringLiteral("l.divez")));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->IsOpened());
  EXPECT_TRUE(SqlReadUids(*empty, GisWholeWorldExtent(), QString()).empty());

  // A missing database with ReadOnly: the connection error names the connector.
  try {
    OpenSqlite(WriteConnectorFile(Connector(dir.filePath(QStringLiteral("none/x.sqlite")), QStringLiteral("a"),
                                            {QStringLiteral("ReadOnly=True")}),
                                  QStringLiteral("m.divez")));
    ADD_FAILURE() << "a missing database opened";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("0085"))) << e.Message().toStdString();
  }
}

// Each case is judged twice: the uids must equal the shapefile's for the same box and query, and
// the one statement sent must hold one piece of text and lack another. The second check shows
// whether the database or the layer did the filtering.
TEST_F(LayerSqlRead, SearchesSendTheirStatementsAndFindTheShapefilesUids)
{
  CopyCountries(QStringLiteral("countries"));
  CopyCountries(QStringLiteral("mobile"), {QStringLiteral("MobileVersion=TRUE")});
  auto shp = SqlReadOpenShapefile();
  struct TSqlSearchCase
  {
    const char *table;
    TGIS_Extent extent;
    const char *query;
    const char *sent;     // a piece of the statement
    const char *notSent;  // a piece it must not hold
  };
  const TGIS_Extent world = GisWholeWorldExtent();
  const TGIS_Extent europe{2.3, 44.1, 16.7, 53.9};
  // The pieces are compared literally, double spaces included. The box starts at 2.3 but XMAX>2.29
  // is expected, so the bound sent lies slightly below the one asked for, and the piece leaves its
  // later digits open. The world extent sends no bounds at all. A mobile layer compares the bounds
  // without the _IDX table. GIS_UID is translated to FEA.UID, while GIS_AREA is left out of the
  // SQL and has to be applied to the rows after reading, or the uids would differ from the
  // shapefile's.
  const TSqlSearchCase cases[] = {
      {"countries", world, "", "(GEO.UID=FEA.UID) ORDER BY FEA.UID", "XMAX"},
      {"countries", europe, "", "IN ( SELECT UID FROM countries_IDX WHERE  XMAX>2.29", "GEO.XMAX"},
      {"mobile", europe, "", "WHERE   XMAX>2.29", "_IDX"},
      {"countries", world, "GIS_UID > 10", "(FEA.UID > 10)", "GIS_UID"},
      {"countries", world, "GIS_AREA > 5", "(GEO.UID=FEA.UID) ORDER BY FEA.UID", "GIS_AREA"},
      {"countries", europe, "NAME LIKE 'S%'", "(NAME LIKE 'S%') AND GEO.UID IN", "XMAX>-"},
  };
  for (const TSqlSearchCase &c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.query);
    QStringList executed;
    auto layer = OpenSqlite(Connector(Database(), QString::fromLatin1(c.table),
                                      QString::fromLatin1(c.table) == QLatin1String("mobile")
                                          ? QStringList{QStringLiteral("MobileVersion=TRUE")}
                                          : QStringList{}),
                            &executed);
    ASSERT_NE(layer, nullptr);
    // Drops whatever opening the layer recorded, so that the count of 1 below covers the search
    // alone.
    executed.clear();
    const QString query = QString::fromLatin1(c.query);
    EXPECT_EQ(SqlReadUids(*layer, c.extent, query), SqlReadUids(*shp, c.extent, query));
    ASSERT_EQ(executed.size(), 1) << executed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(executed[0].contains(QString::fromLatin1(c.sent))) << executed[0].toStdString();
    EXPECT_FALSE(executed[0].contains(QString::fromLatin1(c.notSent))) << executed[0].toStdString();
    EXPECT_TRUE(layer->LastCursorError().isEmpty()) << layer->LastCursorError().toStdString();
  }
}

TEST_F(LayerSqlRead, FailingStatementsLeaveTheCursorEmptyAndReported)
{
  CopyCountries(QStringLiteral("countries"));
  auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries")));
  ASSERT_NE(layer, nullptr);
  // An unknown column makes the statement fail in the database. The search does not throw; it
  // returns no uids, and the reason can be read only from LastCursorError, so an empty result
  // alone does not prove that nothing matched.
  EXPECT_TRUE(SqlReadUids(*layer, GisWholeWorldExtent(), QStringLiteral("NOSUCH = 1")).empty());
  EXPECT_TRUE(layer->LastCursorError().contains(QStringLiteral("NOSUCH"))) << layer->LastCursorError().toStdString();
  // The next good search clears the report.
  EXPECT_EQ(SqlReadUids(*layer, GisWholeWorldExtent(), QString()).size(), 240u);
  EXPECT_TRUE(layer->LastCursorError().isEmpty());

  // A truncated geometry skips its row only.
  Sqlite3(Database(), QStringLiteral("UPDATE countries_GEO SET GEOMETRY=substr(GEOMETRY,1,9) WHERE UID=5;"
                                     "UPDATE countries_GEO SET GEOMETRY=randomblob(40) WHERE UID=6;"));
  // A new layer is opened because the rows were changed outside the first one. Row 5 keeps 9 bytes
  // of its geometry and row 6 gets 40 random bytes, so 240 - 2 = 238 shapes remain.
  auto damaged = OpenSqlite(Connector(Database(), QStringLiteral("countries")));
  const std::set<int32_t> uids = SqlReadUids(*damaged, GisWholeWorldExtent(), QString());
  EXPECT_EQ(uids.size(), 238u);
  EXPECT_EQ(uids.count(5) + uids.count(6), 0u);

  // A table without its R-tree or its columns: empty searches, no crash.
  Sqlite3(Database(), QStringLiteral("DROP TABLE countries_IDX;"));
  // With countries_IDX gone, a search by box must still return the shapefile's uids for that box,
  // so the layer has to manage without the R-tree.
  auto noIndex = OpenSqlite(Connector(Database(), QStringLiteral("countries")));
  std::set<int32_t> expected = SqlReadUids(*SqlReadOpenShapefile(), TGIS_Extent{2.3, 44.1, 16.7, 53.9}, QString());
  // Row 5 is still truncated from the step above, so the shapefile may find it but the SQL layer
  // cannot. Erasing a uid that is not in the set does nothing.
  expected.erase(5);
  EXPECT_EQ(SqlReadUids(*noIndex, TGIS_Extent{2.3, 44.1, 16.7, 53.9}, QString()), expected);
  // The attribute table exists again but has only the column X. Here opening itself throws, unlike
  // the failing search above, and the message carries SQLite's own words.
  Sqlite3(Database(), QStringLiteral("DROP TABLE countries_FEA; CREATE TABLE countries_FEA (X INTEGER);"));
  try {
    OpenSqlite(Connector(Database(), QStringLiteral("countries")));
    ADD_FAILURE() << "a table without its uid column opened";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("no such column"))) << e.Message().toStdString();
  }
}

TEST_F(LayerSqlRead, GetShapeReadsOneWindowAndWalksIt)
{
  CopyCountries(QStringLiteral("countries"));
  QStringList executed;
  auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries")), &executed);
  ASSERT_NE(layer, nullptr);
  auto shp = SqlReadOpenShapefile();
  executed.clear();
  // The uids rise, as the rows of the window do, so 8 and 9 can be reached by moving forward from
  // 7 without a new statement.
  for (int32_t uid : {7, 8, 9}) {
    TGIS_Shape *shape = layer->GetShape(uid, 0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Uid(), uid);
    EXPECT_EQ(shape->GetField(QStringLiteral("NAME")).AsString(),
              shp->GetShape(uid, 0)->GetField(QStringLiteral("NAME")).AsString());
  }
  // Counted before the lookup of 999, which lies outside the window. Asking for 7 reads the uids 7
  // to 507, that is 7 + 500, in one statement.
  ASSERT_EQ(executed.size(), 1);
  EXPECT_TRUE(executed[0].contains(QStringLiteral("(FEA.UID>=7) and (FEA.UID<=507)"))) << executed[0].toStdString();
  EXPECT_TRUE(executed[0].endsWith(QStringLiteral("ORDER BY FEA.UID"))) << executed[0].toStdString();
  // Past the last of the 240 rows there is no shape: GetShape gives null and ReadFieldValue an
  // empty value, and neither throws.
  EXPECT_EQ(layer->GetShape(999, 0), nullptr);
  EXPECT_EQ(layer->ReadFieldValue(12, QStringLiteral("NAME"), 0).AsString(),
            shp->GetShape(12, 0)->GetField(QStringLiteral("NAME")).AsString());
  EXPECT_TRUE(layer->ReadFieldValue(999, QStringLiteral("NAME"), 0).IsEmpty());
}

TEST_F(LayerSqlRead, SingleUserNewUidsCountInMemory)
{
  CopyCountries(QStringLiteral("countries"));
  // Only the geometry table is cut down to uids 1 to 41; the attribute rows above 41 stay. Getting
  // 42 next therefore shows that the highest uid is taken from countries_GEO.
  Sqlite3(Database(), QStringLiteral("DELETE FROM countries_GEO WHERE UID > 41;"));
  auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries"), {QStringLiteral("MultiUserMode=SingleUser")}));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetNewUid(), 42);
  EXPECT_EQ(layer->GetNewUid(), 43);
  // Two uids were handed out, yet the table still has 41 rows: in this mode no placeholder row
  // reserves a uid.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*), MAX(UID) FROM countries_GEO")), QStringLiteral("41|41"));
}

TEST_F(LayerSqlRead, AvailableLayersCarryTheirKinds)
{
  auto roads = OpenLayer(Connector(Database(), QStringLiteral("roads")));
  // The master table serves all layers of the database, so it is made once, before the first
  // layer's tables; lakes then only adds its row.
  roads->CreateLayerMasterTable();
  roads->CreateLayerTables(TGIS_Extent{0, 0, 1, 1}, gisShapeTypeArc, gisDimensionXY);
  roads->CloseConnection();
  auto lakes = OpenLayer(Connector(Database(), QStringLiteral("lakes")));
  lakes->CreateLayerTables(TGIS_Extent{0, 0, 1, 1}, gisShapeTypePolygon, gisDimensionXYZ);
  lakes->CloseConnection();
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT NAME, SHAPETYPE FROM zazGISLayerSQL ORDER BY NAME")),
            QStringLiteral("lakes|1005\nroads|4"));
  // This layer gets a path but is never opened: listing the layers needs no more. The listed kinds
  // are not the stored numbers: roads is stored as 4 and listed as 3, lakes is stored as 1005
  // because of its Z dimension and listed as 4.
  TGIS_LayerSqlSqlite layer;
  layer.SetPath(Connector(Database(), QStringLiteral("roads")));
  const std::unique_ptr<TStringList> list = layer.GetAvailableLayers();
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Values(QStringLiteral("roads")), QStringLiteral("3"));
  EXPECT_EQ(list->Values(QStringLiteral("lakes")), QStringLiteral("4"));
}

TEST_F(LayerSqlRead, QuotedLayerNamesGetTablesOfTheirOwn)
{
  // Inside a quoted SQL identifier each quote is doubled, so the geometry table of this layer is
  // written "my ""odd"" land_GEO" in the query below. A name pasted in without doubling would end
  // the identifier early.
  const QString odd = QStringLiteral("my \"odd\" land");
  CopyCountries(odd);
  auto layer = OpenSqlite(Connector(Database(), odd));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(SqlReadUids(*layer, TGIS_Extent{2.3, 44.1, 16.7, 53.9}, QString()).size(),
            SqlReadUids(*SqlReadOpenShapefile(), TGIS_Extent{2.3, 44.1, 16.7, 53.9}, QString()).size());
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM \"my \"\"odd\"\" land_GEO\"")),
            QStringLiteral("240"));
}

TEST_F(LayerSqlRead, CountriesDrawLikeTheShapefile)
{
  CopyCountries(QStringLiteral("countries"));
  const auto draw = [&](std::unique_ptr<TGIS_LayerAbstract> made) {
    // World data on 360 by 180 pixels gives about one pixel per degree. The pixel probed at the
    // end, (190, 68), thus lies near 10 degrees east and 22 degrees north, well inside Africa.
    TGIS_ViewerBmp viewer(360, 180);
    // Taken before the move below, which leaves made empty. The cast is not tested, so draw must
    // be given a vector layer.
    auto *layer = dynamic_cast<TGIS_LayerVector *>(made.get());
    layer->Params()->Area()->SetColor(TColor(0x0000FF));
    layer->Params()->Area()->SetOutlineColor(TColor(0x00FF00));
    viewer.Add(std::move(made));
    viewer.SetRestrictedDrag(false);
    viewer.RecalcExtent();
    viewer.FullExtent();
    viewer.Draw();
    // A deep copy, because the viewer and its bitmap are destroyed when the lambda returns.
    return viewer.Bitmap()->Image().copy();
  };
  RegisterBuiltinLayerKinds();
  const QImage fromShp = draw(CreateLayerForPath(QStringLiteral("countries"), SqlReadCountriesPath()));
  auto sql = OpenSqlite(Connector(Database(), QStringLiteral("countries")));
  ASSERT_NE(sql, nullptr);
  const QImage fromSql = draw(std::move(sql));
  // Has to stop the test on a mismatch: the loops run over the size of fromShp but read pixels of
  // both images.
  ASSERT_EQ(fromShp.size(), fromSql.size());
  int differing = 0;
  for (int y = 0; y < fromShp.height(); ++y)
    for (int x = 0; x < fromShp.width(); ++x)
      differing += fromShp.pixel(x, y) != fromSql.pixel(x, y);
  // The size filter of painting once left out small shapes that drawing keeps (16 pixels of
  // islands); an extent stored with fifteen digits once moved one outline pixel of Antarctica.
  EXPECT_EQ(differing, 0);
  // Not an empty picture: land is drawn.
  EXPECT_NE(fromShp.pixel(180 + 10, 90 - 22) & 0xFFFFFF, 0xFFFFFFu);
}
