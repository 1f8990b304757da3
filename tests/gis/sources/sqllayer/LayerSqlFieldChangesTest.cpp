#include "tests/gis/sources/sqllayer/SqlCountriesFixture.h"

#include "gis/vector/GisFieldInfo.h"

// How the attribute table follows changed fields: the statements a save runs for renamed,
// resized, deleted and new fields, and the renaming of a column the database refuses.

namespace {

// The first recorded statement naming the text, empty when none does.
QString SqlFieldStatement(const QStringList &executed, const QString &text)
{
  for (const QString &statement : executed)
    if (statement.contains(text))
      return statement;
  return QString();
}

} // namespace

TEST_F(SqlLayerFixture, ChangedFieldsBecomeTheStatementsOfTheirKind)
{
  QStringList executed;
  TTestSqlLayer layer(std::make_unique<TRecordingSqliteEngine>());
  layer.SetPath(Connector(Database(), QStringLiteral("roads"), {}, QStringLiteral("MSSQL")));
  layer.SetOnSQLExecute([&executed](const QString &text) { executed.append(text); });
  layer.ReadConnectorOnly();
  for (const char *name : {"NAME", "CODE"})
    layer.AddFieldInternal(QString::fromLatin1(name), gisFieldTypeString, 25, 0, true, 0);
  layer.AddFieldInternal(QStringLiteral("LAST"), gisFieldTypeNumber, 5, 0, true, 0);
  layer.RenameField(QStringLiteral("NAME"), QStringLiteral("TITLE"), 25, 0);
  layer.RenameField(QStringLiteral("CODE"), QStringLiteral("KEY"), 40, 0);
  layer.DeleteField(QStringLiteral("LAST"));
  struct TSqlNewFieldCase
  {
    const char *name;
    TGIS_FieldType type;
    int width;
    int decimals;
    const char *statement;
  };
  const TSqlNewFieldCase cases[] = {
      {"NOTES", gisFieldTypeString, 3000, 0, "ALTER TABLE roads_FEA ADD [NOTES] NVARCHAR(MAX)"},
      {"LABEL", gisFieldTypeString, 200, 0, "ALTER TABLE roads_FEA ADD [LABEL] NVARCHAR(200)"},
      {"RATIO", gisFieldTypeNumber, 10, 2, "ALTER TABLE roads_FEA ADD [RATIO] DOUBLE PRECISION"},
      {"BIG", gisFieldTypeNumber, 12, 0, "ALTER TABLE roads_FEA ADD [BIG] BIGINT"},
      {"SMALL", gisFieldTypeNumber, 5, 0, "ALTER TABLE roads_FEA ADD [SMALL] INTEGER"},
  };
  for (const TSqlNewFieldCase &c : cases)
    layer.AddField(QString::fromLatin1(c.name), c.type, c.width, c.decimals);
  layer.UpdateFeaturesStructure(&layer);

  for (const TSqlNewFieldCase &c : cases)
    EXPECT_EQ(SqlFieldStatement(executed, QStringLiteral("[%1]").arg(QLatin1String(c.name))).simplified(),
              QString::fromLatin1(c.statement))
        << executed.join('\n').toStdString();
  // A renamed column keeps its name; one renamed and widened is altered under its old name.
  EXPECT_TRUE(SqlFieldStatement(executed, QStringLiteral("TITLE")).isEmpty());
  EXPECT_TRUE(SqlFieldStatement(executed, QStringLiteral("KEY")).isEmpty());
  EXPECT_EQ(SqlFieldStatement(executed, QStringLiteral("[CODE]")).simplified(),
            QStringLiteral("ALTER TABLE roads_FEA ALTER COLUMN [CODE] NVARCHAR(40)"));
  EXPECT_EQ(SqlFieldStatement(executed, QStringLiteral("LAST")).simplified(),
            QStringLiteral("ALTER TABLE roads_FEA DROP COLUMN [LAST]"));
  EXPECT_EQ(layer.FieldInfo(layer.FindField(QStringLiteral("NAME")))->Name(), QStringLiteral("NAME"));

  // The statement of the changed table lists what remains, the deleted last field left out.
  const QString update = layer.BuildUpdateSql(layer.TableFeatures(), QStringLiteral("UID"));
  EXPECT_FALSE(update.contains(QStringLiteral(",,"))) << update.toStdString();
  EXPECT_FALSE(update.contains(QStringLiteral("LAST"))) << update.toStdString();
  EXPECT_TRUE(update.contains(QStringLiteral("[NAME]=:NAME,[CODE]=:CODE,[NOTES]=:NOTES"))) << update.toStdString();
}

TEST_F(LayerSqlRead, AColumnNameTheDatabaseRefusesIsCutAndNumbered)
{
  CopyCountries(QStringLiteral("countries"));
  auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries")));
  ASSERT_NE(layer, nullptr);
  // Another program added the column meanwhile, so the layer's own one is refused twice.
  const QString wanted = QStringLiteral("A_RATHER_LONG_COLUMN_NAME_OF_40_LETTERS");
  Sqlite3(Database(), QStringLiteral("ALTER TABLE countries_FEA ADD A_RATHER_LONG_COLUMN_NAME_OF_40_ INTEGER; "
                                     "ALTER TABLE countries_FEA ADD A_RATHER_LONG_COLUMN_NAME_OF_400 INTEGER;"));
  layer->AddField(wanted, gisFieldTypeNumber, 5, 0);
  layer->GetShape(3, 0)->MakeEditable()->SetField(wanted, Variant(33));
  layer->SaveData();
  // The dialect's limit is 32: the name cut to 30 letters, then 01 after 00 was refused as well.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT A_RATHER_LONG_COLUMN_NAME_OF_401 FROM countries_FEA WHERE UID=3")),
            QStringLiteral("33"));
  EXPECT_EQ(layer->GetShape(3, 0)->GetField(QStringLiteral("A_RATHER_LONG_COLUMN_NAME_OF_401")).AsInteger(), 33);
}
