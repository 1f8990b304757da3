// Replacing a pixel store of the same name through ODBC (ADO and dbExpress, on an SQLite file and
// on the test PostgreSQL server): the old store stays whole until the new one is complete,
// whatever statement fails on the way and when the export is given up, as on the SQLite engine.

#include "tests/gis/sources/pixelstore/PixelStoreWriterFixture.h"
#include "tests/gis/sources/sqllayer/SqlTargetsFixture.h"

#include "gis/sources/pixelstore/GisFilePixelStoreAdo2.h"
#include "gis/sources/pixelstore/GisFilePixelStoreDbx2.h"
#include "platform/system/FaultInjection.h"

namespace {

constexpr int MaxOdbcStoreFaults = 500;

// The targets reached through ODBC.
const TSqlTarget kOdbcTargets[] = {kSqlTargets[1], kSqlTargets[2], kSqlTargets[3], kSqlTargets[4]};

QString FailureMessageOf(const std::function<void()> &call)
{
  try {
    call();
  } catch (const Exception &failure) {
    return failure.Message().isEmpty() ? QStringLiteral("(no message)") : failure.Message();
  }
  return QString();
}

} // namespace

class PixelStoreReplaceOdbc : public PixelStoreWriterFixture
{
protected:
  QString StoreConnector(const TSqlTarget &target) const
  {
    QStringList lines{QStringLiteral("Storage=PixelStore2"), QStringLiteral("Layer=") + Table(target)};
    lines += SqlTargetConnection(target, QDir(folder.path()));
    return lines.join(QStringLiteral("\r\n"));
  }

  static QString Table(const TSqlTarget &target) { return SqlTargetTable(target, QStringLiteral("relief")); }

  // A store written whole, two tiles and their level from the seed, or given up after its tiles;
  // DiscardWrite follows a failure, as the export does.
  void WriteStore(const TSqlTarget &target, uint32_t seed, bool cancel = false) const
  {
    const TGIS_Extent extent = StoreExtent(1024, 512);
    std::unique_ptr<TGIS_FilePixelStoreAbstract2> store;
    try {
      if (target.Engine == TSqlTargetEngine::Ado)
        store = std::make_unique<TGIS_FilePixelStoreAdo2>(StoreConnector(target), extent, 1024, 512, 90, 100, 96, nullptr);
      else
        store = std::make_unique<TGIS_FilePixelStoreDbx2>(StoreConnector(target), extent, 1024, 512, 90, 100, 96, nullptr);
      WriteImage(*store, SeededImage(1024, 512, seed));
      if (cancel) {
        store->DiscardWrite();
        return;
      }
      store->FinalizeWrite();
    } catch (...) {
      if (store)
        store->DiscardWrite();
      throw;
    }
  }

  // Everything the target's database holds of the stores: the master rows and the tile rows.
  QString Contents(const TSqlTarget &target) const
  {
    if (target.Postgres)
      return TPostgresServerEnvironment::Get().Psql(
          QStringLiteral("SELECT string_agg(m::text, '|' ORDER BY m::text) FROM zazgispixelstore2 m; "
                         "SELECT md5(string_agg(t::text, '|' ORDER BY t::text)) FROM %1 t")
              .arg(Table(target)));
    const QString file = QDir(folder.path()).filePath(QStringLiteral("target%1.sqlite").arg(int(target.Engine)));
    return QString::fromUtf8(RunTool(QStringLiteral("sqlite3"), {file, QStringLiteral(".dump")}).Out);
  }
};

TEST_F(PixelStoreReplaceOdbc, EveryFailingStatementLeavesTheOldStoreOrTheNewOne)
{
  for (const TSqlTarget &target : kOdbcTargets) {
    SCOPED_TRACE(target.Name);
    ASSERT_TRUE(SqlTargetReach(target));
    WriteStore(target, 32);
    const QString fresh = Contents(target);
    WriteStore(target, 31);
    const QString old = Contents(target);
    ASSERT_NE(old, fresh);

    int nth = 1;
    for (; nth <= MaxOdbcStoreFaults; ++nth) {
      QString failure;
      bool struck = false;
      {
        const TArmedFault fault(TFaultKind::Statement, nth);
        failure = FailureMessageOf([&] { WriteStore(target, 32); });
        struck = FaultStruck();
      }
      const QString now = Contents(target);
      if (failure.isEmpty())
        EXPECT_EQ(now.toStdString(), fresh.toStdString()) << "statement " << nth;
      else
        EXPECT_EQ(now.toStdString(), old.toStdString()) << "statement " << nth << ": " << failure.toStdString();
      if (!struck)
        break;
      // The next trial replaces the old store again, also after a fault that spoilt it.
      if (now != old)
        WriteStore(target, 31);
    }
    EXPECT_LT(nth, MaxOdbcStoreFaults);
    EXPECT_GT(nth, 5) << "the store's statements run through the seam";
  }
}

TEST_F(PixelStoreReplaceOdbc, AGivenUpExportLeavesTheOldStore)
{
  for (const TSqlTarget &target : kOdbcTargets) {
    SCOPED_TRACE(target.Name);
    ASSERT_TRUE(SqlTargetReach(target));
    WriteStore(target, 41);
    const QString old = Contents(target);
    WriteStore(target, 42, true);
    EXPECT_EQ(Contents(target).toStdString(), old.toStdString());
  }
}
