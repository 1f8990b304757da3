#include "tests/gis/sources/sqllayer/SqlReplacementFixture.h"
#include "tests/gis/sources/sqllayer/SquaresSource.h"
#include "tests/support/FailureMessage.h"
#include "tests/support/SqlStatementFaults.h"

#include <QProcess>

// SQL layers changed as a whole: an import replacing a layer's content and a save deleting a
// field or widening a text field. Each is complete or leaves the tables row for row as they were,
// whatever statement fails, and the layer in memory then reads what the database holds.

namespace {

constexpr int MaxStatementFaults = 2000;

} // namespace

// A failure that reaches the caller leaves the database exactly as it was and names the full disk
// that caused it. Where the import runs to its end, its rows are the new layer's: some building
// steps tolerate a failure by design (an index or trigger that an earlier build may have made, a
// column name the database refuses and that is retried under another), so the schema is not
// compared then, the rows are.
TEST_F(LayerSqlReplacement, EveryFailingStatementOfAnImportLeavesTheOldLayerOrTheNewOne)
{
  const QString connector = ImportMixedLakes();
  const QString old = Dump();
  const QString oldFile = KeepDatabase();
  {
    auto layer = TargetLayer(connector, QStringLiteral("lakes"));
    layer->ImportLayer(SquaresFrom(100, 3).get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  }
  const QString fresh = Rows(QStringLiteral("lakes"));
  ASSERT_NE(Rows(QStringLiteral("lakes")), QString());

  for (const TSqlStatementFault &kind : kSqlStatementFaults) {
    SCOPED_TRACE(kind.Name);
    int nth = 1;
    for (; nth <= MaxStatementFaults; ++nth) {
      RestoreDatabase(oldFile);
      auto layer = TargetLayer(connector, QStringLiteral("lakes"));
      layer->Open();
      QString failure;
      bool struck = false;
      {
        const TArmedFault fault(kind.Kind, nth);
        failure = FailureMessageOf([&] {
          layer->ImportLayer(SquaresFrom(100, 3).get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
        });
        struck = FaultStruck();
      }
      if (failure.isEmpty()) {
        EXPECT_EQ(Rows(QStringLiteral("lakes")).toStdString(), fresh.toStdString()) << "statement " << nth;
      } else {
        EXPECT_EQ(Dump(), old) << "statement " << nth << ": " << failure.toStdString();
        EXPECT_TRUE(failure.contains(QLatin1String(SqlDiskFullText)))
            << "statement " << nth << ": " << failure.toStdString();
      }
      // The layer reads what the database holds; one whose reopening failed is closed and claims nothing.
      if (layer->IsOpened()) {
        EXPECT_EQ(LayerRows(*layer), StoredRows(QStringLiteral("lakes"))) << "statement " << nth;
      }
      layer.reset();
      if (!struck)
        break;
    }
    EXPECT_LT(nth, MaxStatementFaults);
    EXPECT_GT(nth, 10) << "the import runs its statements through the seam";
  }
}

TEST_F(LayerSqlReplacement, ADeletedFieldIsGoneAndAWidenedOneWiderAfterTheReopen)
{
  CopyCountries(QStringLiteral("countries"));
  Sqlite3(Database(), QStringLiteral("ALTER TABLE countries_FEA ADD CODE VARCHAR(5); "
                                     "UPDATE countries_FEA SET CODE = 'C' || UID; "
                                     "CREATE INDEX countries_code ON countries_FEA (CODE); "
                                     "CREATE TRIGGER countries_touch AFTER UPDATE ON countries_FEA BEGIN SELECT 1; END;"));
  const QString names = StoredValues(QStringLiteral("countries"), QStringLiteral("NAME"));
  {
    auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries")));
    ASSERT_NE(layer, nullptr);
    layer->DeleteField(QStringLiteral("CODE"));
    const int name = layer->FindField(QStringLiteral("NAME"));
    ASSERT_GE(name, 0);
    layer->RenameField(QStringLiteral("NAME"), QStringLiteral("NAME"), 80, 0);
    layer->SaveData();
  }
  auto reopened = OpenSqlite(Connector(Database(), QStringLiteral("countries")));
  ASSERT_NE(reopened, nullptr);
  EXPECT_LT(reopened->FindField(QStringLiteral("CODE")), 0) << "the deleted field stays deleted";
  const int name = reopened->FindField(QStringLiteral("NAME"));
  ASSERT_GE(name, 0);
  EXPECT_EQ(reopened->FieldInfo(name)->Width(), 80);
  EXPECT_EQ(StoredValues(QStringLiteral("countries"), QStringLiteral("NAME")), names) << "every value kept";
  // What belonged to the table is made again; the index of the dropped column goes with it.
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT name FROM sqlite_master WHERE tbl_name = 'countries_FEA' "
                                               "AND type IN ('index', 'trigger') ORDER BY name")),
            QStringLiteral("countries_FEA_IDX_UID\ncountries_touch"));
  EXPECT_EQ(Sqlite3(Database(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// The table's change is one transaction: before it the table is as it was, after it the change is
// whole. A failure later in the same save (the rows' writing) leaves the change made and the rows
// as they were.
TEST_F(LayerSqlReplacement, EveryFailingStatementOfAFieldChangeIsReportedAndLeavesTheTableOrTheChange)
{
  CopyCountries(QStringLiteral("countries"));
  Sqlite3(Database(), QStringLiteral("ALTER TABLE countries_FEA ADD CODE VARCHAR(5); UPDATE countries_FEA SET CODE = UID;"));
  const QString old = Dump();
  const QString names = StoredValues(QStringLiteral("countries"), QStringLiteral("NAME"));
  const QString oldFile = KeepDatabase();
  for (const TSqlStatementFault &kind : kSqlStatementFaults) {
    SCOPED_TRACE(kind.Name);
    int nth = 1;
    for (; nth <= MaxStatementFaults; ++nth) {
      RestoreDatabase(oldFile);
      auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries")));
      ASSERT_NE(layer, nullptr);
      layer->DeleteField(QStringLiteral("CODE"));
      layer->RenameField(QStringLiteral("NAME"), QStringLiteral("NAME"), 60, 0);
      QString failure;
      bool struck = false;
      {
        const TArmedFault fault(kind.Kind, nth);
        failure = FailureMessageOf([&] { layer->SaveData(); });
        struck = FaultStruck();
      }
      const QString columns = Sqlite3(Database(), QStringLiteral("SELECT GROUP_CONCAT(name || ' ' || type, ', ') FROM "
                                                                 "pragma_table_info('countries_FEA')"));
      const bool changed =
          !columns.contains(QStringLiteral("CODE")) && columns.contains(QStringLiteral("NAME VARCHAR(60)"));
      if (failure.isEmpty() || changed) {
        EXPECT_TRUE(changed) << "statement " << nth << ": " << columns.toStdString();
        EXPECT_EQ(StoredValues(QStringLiteral("countries"), QStringLiteral("NAME")), names) << "statement " << nth;
      } else {
        EXPECT_EQ(Dump(), old) << "statement " << nth << ": " << failure.toStdString();
      }
      if (!struck)
        break;
    }
    EXPECT_LT(nth, MaxStatementFaults);
    EXPECT_GT(nth, 5) << "the change runs its statements through the seam";
  }
}

// Another program holding the database: the save reports the table it could not change and
// changes nothing.
TEST_F(LayerSqlReplacement, ALockedDatabaseReportsTheTableAndKeepsIt)
{
  CopyCountries(QStringLiteral("countries"), {QStringLiteral("PRAGMA busy_timeout=0")});
  Sqlite3(Database(), QStringLiteral("ALTER TABLE countries_FEA ADD CODE VARCHAR(5);"));
  const QString old = Dump();
  auto layer = OpenSqlite(Connector(Database(), QStringLiteral("countries"), {QStringLiteral("PRAGMA busy_timeout=0")}));
  ASSERT_NE(layer, nullptr);
  layer->DeleteField(QStringLiteral("CODE"));

  QProcess holder;
  holder.start(QStringLiteral("sqlite3"), {Database()});
  ASSERT_TRUE(holder.waitForStarted(30000));
  holder.write("BEGIN IMMEDIATE; SELECT 'held';\n");
  ASSERT_TRUE(holder.waitForReadyRead(30000));
  const QString failure = FailureMessageOf([&] { layer->SaveData(); });
  holder.write("COMMIT;\n.quit\n");
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(30000));

  EXPECT_TRUE(failure.contains(QStringLiteral("countries_FEA"))) << failure.toStdString();
  EXPECT_EQ(Dump(), old);
}

// An import into a database another program holds: the caller hears of it and the old layer
// stays, on disk and in memory.
TEST_F(LayerSqlReplacement, AnImportIntoALockedDatabaseKeepsTheOldLayer)
{
  const QString connector = ImportConnector(QStringLiteral("lakes"), {QStringLiteral("PRAGMA busy_timeout=0")});
  auto layer = TargetLayer(connector, QStringLiteral("lakes"));
  layer->ImportLayer(MixedSource().get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  const QString old = Dump();

  QProcess holder;
  holder.start(QStringLiteral("sqlite3"), {Database()});
  ASSERT_TRUE(holder.waitForStarted(30000));
  holder.write("BEGIN IMMEDIATE; SELECT 'held';\n");
  ASSERT_TRUE(holder.waitForReadyRead(30000));
  const QString failure = FailureMessageOf(
      [&] { layer->ImportLayer(SquaresFrom(100, 3).get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false); });
  holder.write("COMMIT;\n.quit\n");
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(30000));

  EXPECT_TRUE(failure.contains(QStringLiteral("locked"))) << failure.toStdString();
  EXPECT_EQ(Dump(), old);
  ASSERT_TRUE(layer->IsOpened());
  EXPECT_EQ(LayerRows(*layer), StoredRows(QStringLiteral("lakes")));
}
