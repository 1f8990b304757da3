// The native SQL layer on the test PostgreSQL server, by ADO and by dbExpress: a layer named
// "name;schema" keeps its tables and its master row in that schema, beside a layer of the same
// name in the default schema, and texts with quotes and backslashes are saved unchanged also when
// the server reads string literals the old way (standard_conforming_strings off).

#include "tests/gis/sources/sqllayer/SqlTargetsFixture.h"

#include "gis/vector/GisFieldInfo.h"

namespace {

using LayerSqlPostgresSchema = SqlTargetsFixture;

// The targets are picked by position, so inserting or reordering entries of kSqlTargets changes
// which servers these tests run on.
const TSqlTarget *const kPgSchemaTargets[] = {&kSqlTargets[3], &kSqlTargets[4]};

// The schemas holding a table of that name, in order, joined by ",".
QString PgSchemasOfTable(const QString &table)
{
  // string_agg gives null when no row matches, and coalesce turns that into an empty text. The
  // name is lowered first because the catalog view is compared as plain text and holds unquoted
  // names in lower case. A table present in both schemas gives "gis,public".
  return TPostgresServerEnvironment::Get().Psql(
      QStringLiteral("SELECT coalesce(string_agg(table_schema, ',' ORDER BY table_schema), '') FROM "
                     "information_schema.tables WHERE table_name = '%1'")
          .arg(table.toLower()));
}

// Restores the database's own string literal setting when the test ends, also after a failure.
class TPgOldStringLiterals
{
public:
  // A database setting applies to sessions that start after it, so this object must exist before
  // the layer under test connects.
  TPgOldStringLiterals()
  {
    TPostgresServerEnvironment::Get().Psql(
        QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(QLatin1String(kTestPgDatabase)));
  }
  ~TPgOldStringLiterals()
  {
    TPostgresServerEnvironment::Get().Psql(
        QStringLiteral("ALTER DATABASE %1 RESET standard_conforming_strings").arg(QLatin1String(kTestPgDatabase)));
  }
  // A copy would reset the setting when it is destroyed, while the test still relies on it.
  TPgOldStringLiterals(const TPgOldStringLiterals &) = delete;
  TPgOldStringLiterals &operator=(const TPgOldStringLiterals &) = delete;
};

} // namespace

// Each target goes through the whole life of two layers with the same name: fill both, edit the
// one in gis, read both again, then drop the one in gis. After each step the server is asked
// directly, so the checks do not rest on the layer code alone.
TEST_F(LayerSqlPostgresSchema, ALayerNamedWithASchemaKeepsItsTablesAndMasterRowThere)
{
  for (const TSqlTarget *target : kPgSchemaTargets) {
    SCOPED_TRACE(target->Name);
    ASSERT_TRUE(Reach(*target));
    // The second target finds the schema already made by the first, hence IF NOT EXISTS.
    PgServer().Psql(QStringLiteral("CREATE SCHEMA IF NOT EXISTS gis"));
    const QString table = TargetTable(*target, QStringLiteral("roads"));
    const QString inDefault = TargetConnector(*target, table);
    // The two connectors differ only in the ";gis" suffix, so a layer that ignored its schema
    // would land on the other's tables.
    const QString inGis = TargetConnector(*target, table + QStringLiteral(";gis"));
    FillTarget(inDefault);
    FillTarget(inGis, QStringLiteral("gis"));

    // Two layers of one name, side by side: the unqualified one where the server puts unqualified
    // names (its default schema), the other in gis, each with its master row.
    const QString defaultSchema = PgServer().Psql(QStringLiteral("SELECT current_schema()"));
    // This stops the test instead of just noting a failure, because the later queries spell out
    // public as the default schema.
    ASSERT_EQ(defaultSchema, QStringLiteral("public"));
    for (const QString &suffix : {QStringLiteral("_geo"), QStringLiteral("_fea")})
      EXPECT_EQ(PgSchemasOfTable(table + suffix), QStringLiteral("gis,public")) << suffix.toStdString();
    // The master table exists once per schema, not once for the whole database.
    EXPECT_EQ(PgSchemasOfTable(QStringLiteral("zazGISLayerSQL")), QStringLiteral("gis,public"));
    for (const QString &schema : {QStringLiteral("gis"), QStringLiteral("public")}) {
      EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT shapetype FROM %1.zazgislayersql WHERE name = '%2'")
                                    .arg(schema, table)),
                QStringLiteral("5"))
          << schema.toStdString();
      EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT count(*) FROM %1.%2_geo").arg(schema, table)),
                QStringLiteral("240"));
    }
    // The indexes live with their tables.
    EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = 'gis' AND "
                                             "tablename IN ('%1_geo', '%1_fea', 'zazgislayersql')")
                                  .arg(table)),
              QStringLiteral("9"));

    // Edits saved through the layer in gis reach gis alone, and read back from there.
    const QString before = PgServer().Psql(QStringLiteral("SELECT name FROM public.%1_fea WHERE uid = 12").arg(table));
    // If row 12 already held this text, the later check that public kept its own value could not
    // tell the two schemas apart.
    ASSERT_NE(before, QStringLiteral("In gis"));
    int32_t added = -1;
    {
      // The block destroys the layer before the server is queried, so what is checked next is
      // stored data and not shapes held in memory.
      std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(inGis);
      ASSERT_NE(layer, nullptr);
      EXPECT_EQ(layer->Table(), table);
      EXPECT_EQ(SqlReadUids(*layer, GisWholeWorldExtent(), QString()).size(), 240u);
      EXPECT_EQ(SqlReadUids(*layer, GisWholeWorldExtent(), QStringLiteral("NAME = 'Chad'")).size(), 1u);
      layer->GetShape(12, 0)->MakeEditable()->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("In gis")));
      // One shape is deleted and one is created below, so the row count stays 240 - 1 + 1 = 240.
      layer->GetShape(7, 0)->MakeEditable()->Delete();
      layer->AddField(QStringLiteral("Note"), gisFieldTypeString, 20, 0);
      TGIS_Shape *shape = layer->CreateShape(gisShapeTypePolygon);
      shape->AddPart();
      for (const TGIS_Point &point : {TGIS_Point{10, 10}, TGIS_Point{12, 10}, TGIS_Point{12, 13}, TGIS_Point{10, 10}})
        shape->AddPoint(point);
      shape->SetField(QStringLiteral("Note"), Variant(QStringLiteral("new")));
      // The uid is taken before the save and looked up after reopening, so saving must not
      // renumber the new shape.
      added = shape->Uid();
      // A single save carries a changed row, a deleted row, a new column and a new row.
      layer->SaveData();
    }
    EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT name FROM gis.%1_fea WHERE uid = 12").arg(table)),
              QStringLiteral("In gis"));
    EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT name FROM public.%1_fea WHERE uid = 12").arg(table)), before);
    EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT count(*) FROM gis.%1_geo").arg(table)), QStringLiteral("240"));
    EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT count(*) FROM public.%1_geo").arg(table)), QStringLiteral("240"));
    EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE "
                                             "table_schema = 'public' AND table_name = '%1_fea' AND column_name = 'NOTE'")
                                  .arg(table)),
              QStringLiteral("0"));
    {
      std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(inGis);
      ASSERT_NE(layer, nullptr);
      const std::set<int32_t> uids = SqlReadUids(*layer, GisWholeWorldExtent(), QString());
      // The total alone would also be 240 if nothing had been saved; the absence of uid 7 and the
      // presence of the added uid prove the edits.
      EXPECT_EQ(uids.size(), 240u);
      EXPECT_EQ(uids.count(7), 0u);
      EXPECT_EQ(uids.count(added), 1u);
      EXPECT_EQ(ShapeContent(*layer, 12).second, QStringLiteral("In gis"));
      ASSERT_NE(layer->GetShape(added, 0), nullptr);
      EXPECT_EQ(layer->GetShape(added, 0)->GetField(QStringLiteral("Note")).AsString(), QStringLiteral("new"));
      // The layers a connector to gis lists are those of gis.
      const std::unique_ptr<TStringList> listed = layer->GetAvailableLayers();
      EXPECT_EQ(listed->Values(table), QStringLiteral("4"));
    }
    // The unqualified layer reads its own rows still.
    {
      std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(inDefault);
      ASSERT_NE(layer, nullptr);
      const std::set<int32_t> uids = SqlReadUids(*layer, GisWholeWorldExtent(), QString());
      EXPECT_EQ(uids.size(), 240u);
      // Uid 7 was deleted in gis only, so it must still be here.
      EXPECT_EQ(uids.count(7), 1u);
      EXPECT_EQ(ShapeContent(*layer, 12).second, before);
    }

    // Dropping the layer in gis leaves the one in the default schema.
    {
      std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(inGis);
      ASSERT_NE(layer, nullptr);
      layer->DropLayerTables();
      layer->CloseConnection();
    }
    // Before the drop this list was "gis,public".
    EXPECT_EQ(PgSchemasOfTable(table + QStringLiteral("_geo")), QStringLiteral("public"));
    EXPECT_EQ(PgSchemasOfTable(table + QStringLiteral("_fea")), QStringLiteral("public"));
    // The query needs the master table to exist still: dropping a layer removes its row there, not
    // the table.
    EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT count(*) FROM gis.zazgislayersql WHERE name = '%1'").arg(table)),
              QStringLiteral("0"));
    EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT count(*) FROM public.zazgislayersql WHERE name = '%1'").arg(table)),
              QStringLiteral("1"));
  }
}

// The failure has to come from building the tables, carry the schema's name in its message, and
// leave no table behind.
TEST_F(LayerSqlPostgresSchema, ASchemaThatDoesNotExistFailsWithTheServersText)
{
  for (const TSqlTarget *target : kPgSchemaTargets) {
    SCOPED_TRACE(target->Name);
    ASSERT_TRUE(Reach(*target));
    // CASCADE removes the schema even when it holds objects, so the test starts without it
    // whatever the database contained.
    PgServer().Psql(QStringLiteral("DROP SCHEMA IF EXISTS nowhere CASCADE"));
    const QString path = TargetConnector(*target, TargetTable(*target, QStringLiteral("lost")) + QStringLiteral(";nowhere"));
    // There is no stored layer to open yet, so the layer object is made from the connector and
    // Build is what creates the tables.
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = TargetLayer(path);
    ASSERT_NE(layer, nullptr);
    try {
      layer->Build(path, TGIS_Extent{0, 0, 10, 10}, gisShapeTypeArc, gisDimensionXY);
      ADD_FAILURE() << "tables were made in a schema that does not exist";
    } catch (const Exception &e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("nowhere"))) << e.Message().toStdString();
    }
    // The search covers the schemas of the whole database, so tables put into the default schema
    // instead would be found as well.
    EXPECT_EQ(PgSchemasOfTable(TargetTable(*target, QStringLiteral("lost")) + QStringLiteral("_geo")), QString());
  }
}

TEST_F(LayerSqlPostgresSchema, QuotesAndBackslashesAreSavedUnchangedWithOldStringLiterals)
{
  // Each text breaks differently when backslashes act as escapes. In C:\temp\new\x27 the parts \t,
  // \n and \x27 would become a tab, a line break and a quote. In the third, doubling only the
  // quote gives \'', where the backslash takes the first quote and the second ends the literal.
  // The last would swallow the closing quote.
  const QString texts[] = {QStringLiteral("O'Brien"), QStringLiteral("C:\\temp\\new\\x27"),
                           QStringLiteral("\\' OR 1=1 --"), QStringLiteral("end\\")};
  // The server runs before its setting is changed.
  ASSERT_TRUE(Reach(*kPgSchemaTargets[0]));
  // It stands outside the loop, so both targets connect with the setting off and the reset comes
  // once, when the test ends.
  const TPgOldStringLiterals oldLiterals;
  for (const TSqlTarget *target : kPgSchemaTargets) {
    SCOPED_TRACE(target->Name);
    ASSERT_TRUE(Reach(*target));
    const QString table = TargetTable(*target, QStringLiteral("literals"));
    const QString path = TargetConnector(*target, table);
    FillTarget(path);
    std::vector<int32_t> added;
    {
      std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(path);
      ASSERT_NE(layer, nullptr);
      // The layer's own connection reads literals the old way.
      layer->Engine()->sqlQueryOpen(QStringLiteral("SHOW standard_conforming_strings"), 0, {});
      // Without this check the test could pass on a connection that still reads literals the
      // standard way, and would prove nothing.
      EXPECT_EQ(layer->Engine()->sqlQueryGetFieldById(0, 0).AsString(), QStringLiteral("off"));
      // The query in slot 0 is closed before the layer goes on to use the same engine for its
      // edits and the save.
      layer->Engine()->sqlQueryClose(0);
      // Width 40 holds the longest value: C:\temp\new\x27 has 15 characters, and it is stored
      // doubled, as 30.
      layer->AddField(QStringLiteral("Note"), gisFieldTypeString, 40, 0);
      // Changed rows take the texts as updates, new rows as inserts.
      int32_t uid = 20;
      for (const QString &text : texts) {
        // Uids 20 to 23 are changed, one for each text in order; the checks below rebuild them as
        // 20 + i.
        TGIS_Shape *changed = layer->GetShape(uid++, 0)->MakeEditable();
        changed->SetField(QStringLiteral("NAME"), Variant(text));
        // Doubling puts the special characters in the middle of the value too: "end\" becomes
        // "end\end\", with one backslash inside and one right before the closing quote.
        changed->SetField(QStringLiteral("Note"), Variant(text + text));
        TGIS_Shape *shape = layer->CreateShape(gisShapeTypePolygon);
        shape->AddPart();
        for (const TGIS_Point &point : {TGIS_Point{1, 1}, TGIS_Point{2, 1}, TGIS_Point{2, 2}, TGIS_Point{1, 1}})
          shape->AddPoint(point);
        shape->SetField(QStringLiteral("NAME"), Variant(text));
        shape->SetField(QStringLiteral("Note"), Variant(text));
        // The new uids are kept in the order of the texts, so added[i] belongs to texts[i].
        added.push_back(shape->Uid());
      }
      layer->SaveData();
    }
    // The fill gave 240 rows and each of the four texts added one; the changed rows add none.
    EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT count(*) FROM %1_fea").arg(table)), QStringLiteral("244"));
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(path);
    ASSERT_NE(layer, nullptr);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
      SCOPED_TRACE(texts[i].toStdString());
      const int32_t changedUid = int32_t(20 + i);
      // Reading the column directly from the server catches a text that was altered on saving and
      // altered back on loading, which the layer's own reading below would not show.
      EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT name FROM %1_fea WHERE uid = %2").arg(table).arg(changedUid)),
                texts[i]);
      EXPECT_EQ(PgServer().Psql(QStringLiteral("SELECT name FROM %1_fea WHERE uid = %2").arg(table).arg(added[i])),
                texts[i]);
      TGIS_Shape *changed = layer->GetShape(changedUid, 0);
      ASSERT_NE(changed, nullptr);
      EXPECT_EQ(changed->GetField(QStringLiteral("NAME")).AsString(), texts[i]);
      EXPECT_EQ(changed->GetField(QStringLiteral("Note")).AsString(), texts[i] + texts[i]);
      // The inserted row is checked apart from the updated one, since the two are written by
      // different statements.
      TGIS_Shape *shape = layer->GetShape(added[i], 0);
      ASSERT_NE(shape, nullptr);
      EXPECT_EQ(shape->GetField(QStringLiteral("NAME")).AsString(), texts[i]);
      EXPECT_EQ(shape->GetField(QStringLiteral("Note")).AsString(), texts[i]);
    }
  }
}
