// The write session of a pixel store: without a transaction per tile in the connector, the tiles
// of a writer and the levels FinalizeWrite builds reach the database in one transaction, holding
// the same rows as tile-by-tile transactions; a failure never leaves the database locked, and
// rolls the session back.

#include "tests/gis/sources/pixelstore/PixelStoreWriterFixture.h"

namespace {

// The transaction statements the store's engine ran while the call worked.
QStringList PixelStoreTransactionsDuring(TGIS_FilePixelStoreAbstract2 &store, const std::function<void()> &call)
{
  QStringList seen;
  store.Engine()->SetOnSQLExecute([&seen](const QString &sql) {
    for (const char *word : {"BEGIN", "COMMIT", "ROLLBACK"})
      if (sql.startsWith(QLatin1String(word)))
        seen << sql;
  });
  try {
    call();
  } catch (...) {
    store.Engine()->SetOnSQLExecute(nullptr);
    throw;
  }
  store.Engine()->SetOnSQLExecute(nullptr);
  return seen;
}

} // namespace

class PixelStoreSession : public PixelStoreWriterFixture
{
protected:
  // Every row of a store's tile table, its blob as hex, in order.
  QString TileRows(const QString &layer) const
  {
    return Sql(QStringLiteral("SELECT NLEVEL, NROW, NCOL, hex(CELL) FROM \"%1\" ORDER BY 1, 2, 3").arg(layer));
  }
  QString TileCount(const QString &layer) const
  {
    return Sql(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(layer));
  }
};

TEST_F(PixelStoreSession, APlainConnectorWritesTheStoreInOneTransactionWithTheRowsOfTileTransactions)
{
  const QImage image = SeededImage(1536, 1024, 21);
  const struct
  {
    const char *Layer;
    QStringList More;
    int Transactions;
    const char *SeenBeforeTheEnd;
  } cases[] = {
      // 6 tiles at level 1, 2 at level 2 and 1 at level 4.
      {"session", {}, 1, "0"},
      {"pertile", {QStringLiteral("ENGINEOPTIONS=1")}, 9, "6"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Layer);
    const QString layer = QLatin1String(c.Layer);
    auto store = NewStore(layer, 1536, 1024, 0, 75, c.More);
    const QStringList transactions = PixelStoreTransactionsDuring(*store, [&] {
      WriteImage(*store, image);
      // Other connections see a store written in one session only when it is complete.
      EXPECT_EQ(TileCount(layer), QLatin1String(c.SeenBeforeTheEnd));
      store->FinalizeWrite();
    });
    EXPECT_EQ(transactions.count(QStringLiteral("BEGIN IMMEDIATE;")), c.Transactions);
    EXPECT_EQ(transactions.count(QStringLiteral("COMMIT;")), c.Transactions);
    EXPECT_EQ(transactions.count(QStringLiteral("ROLLBACK;")), 0);
    EXPECT_EQ(TileCount(layer), QStringLiteral("9"));
  }
  EXPECT_EQ(TileRows(QStringLiteral("session")), TileRows(QStringLiteral("pertile")));
  EXPECT_EQ(Sql(QStringLiteral("SELECT NAME, NLEVEL FROM zazGISPixelStore2 ORDER BY NAME")),
            QStringLiteral("pertile|4\nsession|4"));
}

TEST_F(PixelStoreSession, ThePyramidOfASessionTakesItsChildrenFromTheCache)
{
  const QImage image = SeededImage(1536, 1024, 25);
  // A cache of two tiles: without a session the pyramid queries the stored level-1 children again.
  const struct
  {
    const char *Layer;
    QStringList More;
    bool ChildrenQueried;
  } cases[] = {{"cached", {}, false}, {"queried", {QStringLiteral("ENGINEOPTIONS=1")}, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Layer);
    auto store = NewStore(QLatin1String(c.Layer), 1536, 1024, 100, 75, c.More);
    store->Cache().SetMaxSize(2);
    WriteImage(*store, image);
    QStringList childQueries;
    store->Engine()->SetOnSQLExecute([&childQueries](const QString &sql) {
      // Column 3 lies beyond the store: absent children are never cached, so they are always asked for.
      if (sql.startsWith(QLatin1String("SELECT")) && sql.contains(QLatin1String("(NLEVEL=1)")) &&
          !sql.contains(QLatin1String("(NCOL=3)")))
        childQueries << sql;
    });
    store->FinalizeWrite();
    store->Engine()->SetOnSQLExecute(nullptr);
    EXPECT_EQ(!childQueries.isEmpty(), c.ChildrenQueried) << childQueries.join(u'\n').toStdString();
    // The reader's size again, the least recently used tiles dropped.
    EXPECT_EQ(store->Cache().MaxSize(), 2);
    EXPECT_LE(store->Cache().Count(), 2);
  }
  // The same pixels either way (PNG tiles are exact).
  EXPECT_EQ(Sql(QStringLiteral("SELECT NLEVEL, NROW, NCOL, hex(CELL) FROM cached ORDER BY 1, 2, 3")),
            Sql(QStringLiteral("SELECT NLEVEL, NROW, NCOL, hex(CELL) FROM queried ORDER BY 1, 2, 3")));
}

TEST_F(PixelStoreSession, AFailedTileRollsTheSessionBackAndLeavesTheDatabaseUnlocked)
{
  auto store = NewStore(QStringLiteral("broken"), 1536, 512, 0);
  store->Write(0, 0, *TileBitmap(SeededImage(512, 512, 22), 0, 0));
  // The current tile loses its pixels: no JPEG can be made of it.
  store->SetScope(store->CellExtent(1, 1, 0), -1);
  store->MoveFirst();
  store->objBmp->SetSize(0, 0);
  EXPECT_FALSE(FailureOf([&] { store->WriteCell(); }).isEmpty());
  // No tile of a failed session stays: a store is written whole or not at all.
  EXPECT_EQ(TileCount(QStringLiteral("broken")), QStringLiteral("0"));
  // Another connection can write at once.
  EXPECT_EQ(Sql(QStringLiteral("BEGIN IMMEDIATE; CREATE TABLE probe (x); COMMIT; SELECT count(*) FROM probe")),
            QStringLiteral("0"));

  // The writer goes on in a new session, which its end commits even without FinalizeWrite.
  store->objBmp->SetSize(512, 512);
  store->Write(1024, 0, *TileBitmap(SeededImage(512, 512, 23), 0, 0));
  store.reset();
  EXPECT_EQ(Sql(QStringLiteral("SELECT NROW, NCOL FROM broken ORDER BY NCOL")), QStringLiteral("0|2"));
}

TEST_F(PixelStoreSession, ACommitTheDatabaseRefusesRollsBackReportsAndUnlocks)
{
  // No waiting for the reader below to end.
  auto store = NewStore(QStringLiteral("refused"), 1024, 512, 100, 75, {QStringLiteral("PRAGMA busy_timeout=0")});
  WriteImage(*store, SeededImage(1024, 512, 24));

  // A reader in the middle of a transaction keeps the database from taking the commit.
  QProcess reader;
  reader.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), {Database()});
  ASSERT_TRUE(reader.waitForStarted(30000));
  reader.write("BEGIN; SELECT count(*) FROM zazGISPixelStore2;\n");
  ASSERT_TRUE(reader.waitForReadyRead(30000));
  EXPECT_EQ(reader.readAllStandardOutput().trimmed(), QByteArray("1"));

  EXPECT_FALSE(FailureOf([&] { store->FinalizeWrite(); }).isEmpty());
  reader.write("COMMIT;\n.quit\n");
  reader.closeWriteChannel();
  ASSERT_TRUE(reader.waitForFinished(30000));

  // Nothing of the session stayed, not even in the store's cache, and the database is free.
  EXPECT_EQ(TileCount(QStringLiteral("refused")), QStringLiteral("0"));
  EXPECT_EQ(Sql(QStringLiteral("SELECT NLEVEL FROM zazGISPixelStore2")), QStringLiteral("1"));
  EXPECT_EQ(store->Level(), 1);
  QImage black(1024, 512, QImage::Format_BGR888);
  black.fill(Qt::black);
  EXPECT_EQ(ReadLevelImage(*store, 1, 2, 1), black);
  EXPECT_EQ(Sql(QStringLiteral("BEGIN IMMEDIATE; CREATE TABLE probe (x); COMMIT; SELECT count(*) FROM probe")),
            QStringLiteral("0"));
}
