// An import replacing an SQL layer's content through ODBC (ADO and dbExpress, on an SQLite file
// and on the test PostgreSQL server): complete, or the tables row for row as they were, whatever
// statement fails; the layer in memory then reads what the database holds.

#include "tests/gis/sources/sqllayer/SqlTargetsFixture.h"
#include "tests/gis/sources/sqllayer/SquaresSource.h"
#include "tests/support/FailureMessage.h"

#include "platform/system/FaultInjection.h"

namespace {

constexpr int MaxOdbcImportFaults = 1000;

const TSqlTarget kOdbcImportTargets[] = {kSqlTargets[1], kSqlTargets[2], kSqlTargets[3], kSqlTargets[4]};

} // namespace

class LayerSqlReplacementOdbc : public SqlTargetsFixture
{
protected:
  QString Database(const TSqlTarget &target) const
  {
    return QDir(dir.path()).filePath(QStringLiteral("target%1.sqlite").arg(int(target.Engine)));
  }

  // The rows of the layer's geometry and attribute tables and of every master row.
  QString Rows(const TSqlTarget &target, const QString &table) const
  {
    if (target.Postgres)
      return PgServer().Psql(QStringLiteral("SELECT string_agg(t::text, '|' ORDER BY t::text) FROM %1_geo t; "
                                            "SELECT string_agg(t::text, '|' ORDER BY t::text) FROM %1_fea t; "
                                            "SELECT string_agg(m::text, '|' ORDER BY m::text) FROM zazgislayersql m")
                                 .arg(table));
    return Sqlite3(Database(target), QStringLiteral("SELECT * FROM %1_geo ORDER BY UID; SELECT * FROM %1_fea ORDER BY UID; "
                                                    "SELECT * FROM zazGISLayerSQL ORDER BY NAME")
                                         .arg(table));
  }

  // The layer's tables and their columns, as the database describes them.
  QString Schema(const TSqlTarget &target, const QString &table) const
  {
    if (target.Postgres)
      return PgServer().Psql(QStringLiteral("SELECT string_agg(table_name || '.' || column_name || ' ' || data_type, ',' "
                                            "ORDER BY table_name, ordinal_position) FROM information_schema.columns "
                                            "WHERE table_name LIKE '%1\\_%'")
                                 .arg(table));
    return Sqlite3(Database(target), QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name LIKE '%1\\_%' ESCAPE "
                                                    "'\\' ORDER BY name")
                                         .arg(table));
  }

  // The uids the database holds in the attribute table, in order.
  QString StoredUids(const TSqlTarget &target, const QString &table) const
  {
    const QString sql = QStringLiteral("SELECT uid FROM %1_fea ORDER BY uid").arg(table);
    const QString rows = target.Postgres ? PgServer().Psql(sql) : Sqlite3(Database(target), sql);
    return rows.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(','));
  }

  static QString LayerUids(TGIS_LayerVector &layer)
  {
    QStringList uids;
    for (TGIS_Shape *shape : layer.Loop())
      uids << QString::number(shape->Uid());
    return uids.join(QLatin1Char(','));
  }

  void Import(const QString &path, int count, double start)
  {
    std::unique_ptr<TGIS_LayerSqlAbstract> layer = TargetLayer(path);
    ASSERT_NE(layer, nullptr);
    layer->ImportLayer(SquaresFrom(start, count).get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  }
};

// The schema is compared after a failure only: some building steps tolerate a failure by design
// (an index an earlier build may have made), so a completed import is judged by its rows.
TEST_F(LayerSqlReplacementOdbc, EveryFailingStatementOfAnImportLeavesTheOldLayerOrTheNewOne)
{
  for (const TSqlTarget &target : kOdbcImportTargets) {
    SCOPED_TRACE(target.Name);
    ASSERT_TRUE(Reach(target));
    const QString table = TargetTable(target, QStringLiteral("lakes"));
    const QString path = TargetConnector(target, table);
    Import(path, 3, 100);
    const QString fresh = Rows(target, table);
    Import(path, 2, 10);
    const QString old = Rows(target, table);
    const QString oldSchema = Schema(target, table);
    ASSERT_NE(old, fresh);

    int nth = 1;
    for (; nth <= MaxOdbcImportFaults; ++nth) {
      std::unique_ptr<TGIS_LayerSqlAbstract> layer = OpenTarget(path);
      ASSERT_NE(layer, nullptr);
      QString failure;
      bool struck = false;
      {
        const TArmedFault fault(TFaultKind::Statement, nth);
        failure = FailureMessageOf([&] {
          layer->ImportLayer(SquaresFrom(100, 3).get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
        });
        struck = FaultStruck();
      }
      const QString now = Rows(target, table);
      if (failure.isEmpty()) {
        EXPECT_EQ(now.toStdString(), fresh.toStdString()) << "statement " << nth;
      } else {
        EXPECT_EQ(now.toStdString(), old.toStdString()) << "statement " << nth << ": " << failure.toStdString();
        EXPECT_EQ(Schema(target, table).toStdString(), oldSchema.toStdString()) << "statement " << nth;
      }
      if (layer->IsOpened()) {
        EXPECT_EQ(LayerUids(*layer).toStdString(), StoredUids(target, table).toStdString()) << "statement " << nth;
      }
      layer.reset();
      if (!struck)
        break;
      if (now != old)
        Import(path, 2, 10);
    }
    EXPECT_LT(nth, MaxOdbcImportFaults);
    EXPECT_GT(nth, 10) << "the import runs its statements through the seam";
  }
}
