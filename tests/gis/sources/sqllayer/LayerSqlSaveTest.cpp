/*
 * Checks what saving an edited SQL layer writes to its SQLite tables. Each test copies the
 * countries, edits shapes or fields in memory, calls SaveData and then reads the tables back with
 * Sqlite3, so the result is judged by the database and not only by the layer. Edits of existing
 * shapes go through MakeEditable on a shape fetched by uid, and nothing is expected in the tables
 * until SaveData. The last test reads the log of changes that the copy and the save leave behind.
 */
#include "tests/gis/sources/sqllayer/SqlCountriesFixture.h"

#include "gis/vector/GisFieldInfo.h"
#include "platform/rtl/StringList.h"

// Saving the edits of an SQL layer: changed values, deleted and new shapes, new fields.

namespace {

// The statements of a save that post a row of table id.
int SqlSavePosts(const QStringList &executed, int id)
{
  // Counts the recorded statements that contain the piece, wherever it stands. The match is plain
  // text, so id 1 would also count a table 10.
  return int(executed.filter(QStringLiteral(" Post table %1").arg(id)).size());
}

} // namespace

TEST_F(LayerSqlRead, SavingAChangedValueWritesOnlyItsAttributeRow)
{
  CopyCountries(QStringLiteral("countries"));
  QStringList executed;
  auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries")), &executed);
  ASSERT_NE(layer, nullptr);
  TGIS_Shape *shape = layer->GetShape(12, 0)->MakeEditable();
  // The apostrophe is deliberate: put into an SQL literal without escaping, it would end the text
  // after the O and break the statement.
  shape->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("O'Twelve")));
  // Opening the layer and fetching the shape may have recorded statements; from here on the list
  // holds only those of the save.
  executed.clear();
  layer->SaveData();
  // Table 0 stands for the geometry and table 1 for the attributes. Only NAME changed, so the
  // geometry row must not be written again, and one attribute post is enough.
  EXPECT_EQ(SqlSavePosts(executed, 0), 0) << executed.join('\n').toStdString();
  EXPECT_EQ(SqlSavePosts(executed, 1), 1) << executed.join('\n').toStdString();
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT NAME FROM countries_FEA WHERE UID=12")), QStringLiteral("O'Twelve"));
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM countries_FEA")), QStringLiteral("240"));
  EXPECT_EQ(layer->GetShape(12, 0)->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("O'Twelve"));
}

TEST_F(LayerSqlRead, SavingADeletedShapeDropsItsRowsAndKeepsTheMasterRow)
{
  CopyCountries(QStringLiteral("countries"));
  // Kept as text before the edit, so that any change to the master row, in whatever column, shows
  // up in the comparison after the save.
  const QString master = Sqlite3(Database(), QStringLiteral("SELECT * FROM zazGISLayerSQL"));
  auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries")));
  ASSERT_NE(layer, nullptr);
  layer->GetShape(7, 0)->MakeEditable()->Delete();
  layer->SaveData();
  // The three counts are added up, so 0 means that the shape is gone from the geometry, the
  // attributes and the R-tree alike. An entry left in countries_IDX would point to a row that no
  // longer exists.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT (SELECT COUNT(*) FROM countries_GEO WHERE UID=7) + "
                                               "(SELECT COUNT(*) FROM countries_FEA WHERE UID=7) + "
                                               "(SELECT COUNT(*) FROM countries_IDX WHERE UID=7)")),
            QStringLiteral("0"));
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT * FROM zazGISLayerSQL")), master);
  EXPECT_EQ(SqlReadUids(*layer, GisWholeWorldExtent(), QString()).size(), 239u);
}

TEST_F(LayerSqlRead, ANewShapeFillsItsPlaceholderRowOrIsAppendedBySingleUsers)
{
  // Both modes must end with the same rows. The empty text stands for the default mode: *mode is
  // then the closing zero character, and no option is added to the connector.
  for (const char *mode : {"", "MultiUserMode=SingleUser"}) {
    SCOPED_TRACE(mode);
    CopyCountries(QStringLiteral("countries"));
    // Leaves uids 1 to 41 in both tables, so the new shape must become 42.
    Sqlite3(Database(), QStringLiteral("DELETE FROM countries_GEO WHERE UID > 41; DELETE FROM countries_FEA WHERE UID > 41;"));
    const QStringList more = *mode ? QStringList{QString::fromLatin1(mode)} : QStringList{};
    auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries"), more));
    ASSERT_NE(layer, nullptr);
    TGIS_Shape *shape = layer->CreateShape(gisShapeTypePolygon);
    shape->AddPart();
    // The last point repeats the first to close the ring, which is why the part read back has 4
    // points. The points span 10 to 12 in X and 10 to 13 in Y, the values expected in the geometry
    // row.
    for (const TGIS_Point &point : {TGIS_Point{10, 10}, TGIS_Point{12, 10}, TGIS_Point{12, 13}, TGIS_Point{10, 10}})
      shape->AddPoint(point);
    shape->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("New land")));
    // The uid is already settled before SaveData, so callers can refer to a new shape that has not
    // been saved.
    EXPECT_EQ(shape->Uid(), 42);
    layer->SaveData();
    EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT G.XMIN, G.XMAX, G.YMIN, G.YMAX, G.SHAPETYPE, F.NAME FROM "
                                                 "countries_GEO G, countries_FEA F WHERE G.UID=42 AND F.UID=42")),
              QStringLiteral("10.0|12.0|10.0|13.0|5|New land"));
    EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT XMIN, XMAX FROM countries_IDX WHERE UID=42")),
              QStringLiteral("10.0|12.0"));
    // This box lies within the new shape's extent, so the search has to find the row just saved.
    // Only 42 is looked for, as other countries may cover the same place.
    const std::set<int32_t> found = SqlReadUids(*layer, TGIS_Extent{11, 11, 11.5, 11.5}, QString());
    EXPECT_EQ(found.count(42), 1u);
    TGIS_Shape *read = layer->GetShape(42, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetPartSize(0), 4);
    // The layer is released before its tables are dropped, so that it does not hold the database.
    // The master rows go too, and the next mode starts with a fresh copy.
    layer.reset();
    Sqlite3(Database(), QStringLiteral("DROP TABLE countries_GEO; DROP TABLE countries_FEA; DROP TABLE countries_IDX; "
                                       "DELETE FROM zazGISLayerSQL;"));
  }
}

TEST_F(LayerSqlRead, NewFieldsBecomeColumnsOfTheirKind)
{
  CopyCountries(QStringLiteral("countries"));
  auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries")));
  ASSERT_NE(layer, nullptr);
  // The SQLite dialect's words: CLOB is TEXT, BIGINT is INTEGER, LOGICAL is BOOL.
  struct TSqlColumnCase
  {
    const char *name;
    TGIS_FieldType type;
    int width;
    int decimals;
    const char *column;
  };
  // Type and size together choose the column: text of 200 characters fits a VARCHAR, while 3000
  // becomes TEXT; a number with 2 decimals becomes DOUBLE, while one with none becomes INTEGER,
  // whether it is 5 or 12 digits wide.
  const TSqlColumnCase cases[] = {
      {"LONGTEXT", gisFieldTypeString, 3000, 0, "TEXT"},       {"SHORT", gisFieldTypeString, 200, 0, "VARCHAR(200)"},
      {"RATIO", gisFieldTypeNumber, 10, 2, "DOUBLE"},          {"BIG", gisFieldTypeNumber, 12, 0, "INTEGER"},
      {"SMALL", gisFieldTypeNumber, 5, 0, "INTEGER"},          {"AREA", gisFieldTypeFloat, 10, 4, "DOUBLE"},
      {"FLAG", gisFieldTypeBoolean, 1, 0, "BOOL"},          {"DAY", gisFieldTypeDate, 8, 0, "DATE"},
  };
  for (const TSqlColumnCase &c : cases)
    layer->AddField(QString::fromLatin1(c.name), c.type, c.width, c.decimals);
  // A value is set in a field that has no column yet, so the save must add the columns before it
  // writes the rows.
  layer->GetShape(3, 0)->MakeEditable()->SetField(QStringLiteral("SMALL"), Variant(77));
  layer->SaveData();
  const QString columns = Sqlite3(Database(), QStringLiteral("SELECT name || ' ' || type FROM pragma_table_info('countries_FEA')"));
  for (const TSqlColumnCase &c : cases)
    EXPECT_TRUE(columns.contains(QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(c.column)), Qt::CaseInsensitive))
        << c.name << "\n" << columns.toStdString();
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT SMALL FROM countries_FEA WHERE UID=3")), QStringLiteral("77"));
  EXPECT_GE(layer->FindField(QStringLiteral("SMALL")), 0);
}

TEST_F(LayerSqlRead, EachSaveWritesUnderTheColumnsOfItsOwnFields)
{
  // The names a save resolves for its rows are its own: the next save, with a field more and one
  // deleted, writes the values of the fields it has then.
  CopyCountries(QStringLiteral("countries"));
  auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries")));
  ASSERT_NE(layer, nullptr);
  layer->AddField(QStringLiteral("FIRST"), gisFieldTypeNumber, 5, 0);
  layer->AddField(QStringLiteral("GONE"), gisFieldTypeNumber, 5, 0);
  TGIS_Shape *first = layer->GetShape(3, 0)->MakeEditable();
  first->SetField(QStringLiteral("FIRST"), Variant(1));
  first->SetField(QStringLiteral("GONE"), Variant(9));
  layer->SaveData();
  // GONE already has a column from the first save. In the second save the 3 must land in SECOND;
  // under a name remembered from the first save, SECOND would stay empty in row 4.
  layer->DeleteField(QStringLiteral("GONE"));
  layer->AddField(QStringLiteral("SECOND"), gisFieldTypeNumber, 5, 0);
  TGIS_Shape *second = layer->GetShape(4, 0)->MakeEditable();
  second->SetField(QStringLiteral("FIRST"), Variant(2));
  second->SetField(QStringLiteral("SECOND"), Variant(3));
  layer->SaveData();
  // Row 3 was saved before SECOND existed, so its value there is null, which sqlite3 prints as
  // nothing after the bar.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT FIRST, SECOND FROM countries_FEA WHERE UID=3")),
            QStringLiteral("1|"));
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT FIRST, SECOND FROM countries_FEA WHERE UID=4")),
            QStringLiteral("2|3"));
}

TEST_F(LayerSqlRead, TheChangeLogListsEachUidWithItsKindsOfChange)
{
  const QStringList logging{QStringLiteral("Logging=TRUE")};
  // The copy is made with logging on as well, so its 240 inserts are in the log before the layer
  // is edited.
  CopyCountries(QStringLiteral("countries"), logging);
  auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries"), logging));
  ASSERT_NE(layer, nullptr);
  layer->GetShape(12, 0)->MakeEditable()->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("Twelve")));
  layer->GetShape(7, 0)->MakeEditable()->Delete();
  layer->SaveData();
  const std::unique_ptr<TStringList> logs = layer->GetLogs();
  // One heading line and 240 uids: a uid with several changes still has a single line, and the
  // deleted 7 keeps its own.
  ASSERT_EQ(logs->Count(), 241);
  EXPECT_EQ((*logs)[0], QStringLiteral("SHAPE_UID;INSERTED;UPDATED;DELETED;ACTION_DATE;STATUS"));
  // Lines are picked by uid, with the semicolon in the prefix so that 7 does not match 70. Column
  // 4, ACTION_DATE, is left out because it differs from run to run.
  QStringList byUid;
  for (const QString &line : *logs)
    if (line.startsWith(QStringLiteral("7;")) || line.startsWith(QStringLiteral("12;")) ||
        line.startsWith(QStringLiteral("13;")))
      byUid << line.section(QLatin1Char(';'), 0, 3) + QLatin1Char(';') + line.section(QLatin1Char(';'), 5);
  // Sorted as text, so 12 and 13 come before 7.
  byUid.sort();
  // The copy inserted every row; 12 was changed, 7 deleted, 13 left alone.
  EXPECT_EQ(byUid, (QStringList{"12;T;T;F;0", "13;T;F;F;0", "7;T;F;T;0"}));

  // Without the Logging option only one line comes back, although the same database holds the
  // entries listed above.
  auto quiet = OpenSqlite(Connector(Database(), QStringLiteral("countries")));
  ASSERT_NE(quiet, nullptr);
  EXPECT_EQ(quiet->GetLogs()->Count(), 1);
}
