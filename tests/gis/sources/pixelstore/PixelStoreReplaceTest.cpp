// Replacing a pixel store of the same name: the old store stays whole until the new one is
// complete, whatever statement fails on the way and when the export is given up.

#include "tests/gis/sources/pixelstore/PixelStoreWriterFixture.h"

#include "tests/gis/sources/sql/SqlitePageLimit.h"
#include "tests/support/SqlStatementFaults.h"

namespace {

constexpr int MaxStatementFaults = 500;

// The message of whatever failure the call raises; empty when it raises none.
QString AnyFailureOf(const std::function<void()> &call)
{
  try {
    call();
  } catch (const Exception &failure) {
    return failure.Message().isEmpty() ? QStringLiteral("(no message)") : failure.Message();
  }
  return QString();
}

} // namespace

class PixelStoreReplace : public PixelStoreWriterFixture
{
protected:
  QString Dump() const { return Sql(QStringLiteral(".dump")); }

  // A store of the name written whole: two tiles (by default) and their level, from the seed.
  // DiscardWrite follows a failure, as the export does.
  void WriteStore(const QString &layer, uint32_t seed, bool cancel = false, int32_t width = 1024)
  {
    std::unique_ptr<TTestPixelStoreWriter> store;
    try {
      store = NewStore(layer, width, 512, 100);
      WriteImage(*store, SeededImage(width, 512, seed));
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
};

TEST_F(PixelStoreReplace, EveryFailingStatementLeavesTheOldStoreOrTheNewOne)
{
  WriteStore(QStringLiteral("relief"), 31);
  const QString old = Dump();
  const QString oldFile = folder.filePath(QStringLiteral("old.sqlite"));
  ASSERT_TRUE(QFile::copy(Database(), oldFile));
  WriteStore(QStringLiteral("relief"), 32);
  const QString fresh = Dump();
  ASSERT_NE(old, fresh);

  for (const TSqlStatementFault &kind : kSqlStatementFaults) {
    SCOPED_TRACE(kind.Name);
    int nth = 1;
    for (; nth <= MaxStatementFaults; ++nth) {
      ASSERT_TRUE(QFile::remove(Database()));
      ASSERT_TRUE(QFile::copy(oldFile, Database()));
      QString failure;
      bool struck = false;
      {
        const TArmedFault fault(kind.Kind, nth);
        failure = AnyFailureOf([&] { WriteStore(QStringLiteral("relief"), 32); });
        struck = FaultStruck();
      }
      if (failure.isEmpty()) {
        EXPECT_EQ(Dump(), fresh) << "statement " << nth;
      } else {
        EXPECT_EQ(Dump(), old) << "statement " << nth << ": " << failure.toStdString();
        // The real cause, never a clash with the tables that stayed.
        EXPECT_TRUE(failure.contains(QLatin1String(SqlDiskFullText)))
            << "statement " << nth << ": " << failure.toStdString();
      }
      if (!struck)
        break;
    }
    EXPECT_LT(nth, MaxStatementFaults);
    EXPECT_GT(nth, 5) << "the store's statements run through the seam";
  }
}

// A larger store over a smaller one on a database the engine really finds full (its pages
// limited): the old store stays byte for byte and the failure names the full disk; with room
// enough the new store is whole.
TEST_F(PixelStoreReplace, AReplacementOnAFullDiskKeepsTheOldStoreAndSaysTheDiskIsFull)
{
  WriteStore(QStringLiteral("relief"), 61);
  const QString old = Dump();
  const QString oldFile = folder.filePath(QStringLiteral("old.sqlite"));
  ASSERT_TRUE(QFile::copy(Database(), oldFile));
  constexpr int32_t largerWidth = 3072;
  WriteStore(QStringLiteral("relief"), 62, false, largerWidth);
  const QString fresh = Dump();

  struct TPageRoom
  {
    int Spare;
    bool Fits;
  };
  for (const TPageRoom room : {TPageRoom{0, false}, TPageRoom{4, false}, TPageRoom{100000, true}}) {
    SCOPED_TRACE(room.Spare);
    ASSERT_TRUE(QFile::remove(Database()));
    ASSERT_TRUE(QFile::copy(oldFile, Database()));
    QString failure;
    {
      const TSqlitePageLimit limit(Database(), room.Spare);
      failure = AnyFailureOf([&] { WriteStore(QStringLiteral("relief"), 62, false, largerWidth); });
    }
    // Compared whole, the dumps are too long to print.
    if (room.Fits) {
      EXPECT_EQ(failure, QString());
      EXPECT_TRUE(Dump() == fresh);
    } else {
      EXPECT_TRUE(failure.contains(QLatin1String(SqlDiskFullText))) << failure.toStdString();
      EXPECT_TRUE(Dump() == old);
    }
  }
}

TEST_F(PixelStoreReplace, AGivenUpExportLeavesTheOldStore)
{
  WriteStore(QStringLiteral("relief"), 41);
  const QString old = Dump();
  WriteStore(QStringLiteral("relief"), 42, true);
  EXPECT_EQ(Dump(), old);
  // The old store still reads as it was written.
  auto reader = OpenReader(QStringLiteral("relief"));
  EXPECT_EQ(reader->Extent().XMax, StoreExtent(1024, 512).XMax);
}

// Another program holding the database: the replacement fails and the old store stays.
TEST_F(PixelStoreReplace, ALockedDatabaseLeavesTheOldStore)
{
  WriteStore(QStringLiteral("relief"), 51);
  const QString old = Dump();
  QProcess holder;
  holder.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), {Database()});
  ASSERT_TRUE(holder.waitForStarted(30000));
  holder.write("BEGIN IMMEDIATE; SELECT 'held';\n");
  ASSERT_TRUE(holder.waitForReadyRead(30000));
  std::unique_ptr<TTestPixelStoreWriter> store;
  const QString failure = AnyFailureOf([&] {
    store = std::make_unique<TTestPixelStoreWriter>(Connector(QStringLiteral("relief"), {QStringLiteral("PRAGMA busy_timeout=0")}),
                                                    StoreExtent(1024, 512), 1024, 512, 75, 100, 96, nullptr);
    WriteImage(*store, SeededImage(1024, 512, 52));
    store->FinalizeWrite();
  });
  if (store)
    store->DiscardWrite();
  store.reset();
  holder.write("COMMIT;\n.quit\n");
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(30000));
  EXPECT_FALSE(failure.isEmpty());
  EXPECT_EQ(Dump(), old);
}
