#include "tests/gis/sources/sql/SqlitePageLimit.h"
#include "tests/gis/sources/sqllayer/SqlReplacementFixture.h"
#include "tests/gis/sources/sqllayer/SquaresSource.h"
#include "tests/support/FailureMessage.h"
#include "tests/support/SqlStatementFaults.h"

// An import over a layer of a database the engine really finds full (its pages limited): the
// first statement refused ends the import, the old layer stays byte for byte and the caller hears
// that the disk is full; with room enough the new layer is whole.
TEST_F(LayerSqlReplacement, AnImportOnAFullDiskKeepsTheOldLayerAndSaysTheDiskIsFull)
{
  const QString connector = ImportMixedLakes();
  const QString old = Dump();
  const QString oldFile = KeepDatabase();
  constexpr int squares = 3000;

  struct TPageRoom
  {
    int Spare;
    bool Fits;
  };
  // No page to spare, room for the tables but not for every row, and room for all.
  const TPageRoom rooms[] = {{0, false}, {8, false}, {64, false}, {100000, true}};
  for (const TPageRoom room : rooms) {
    SCOPED_TRACE(room.Spare);
    RestoreDatabase(oldFile);
    QString failure;
    {
      const TSqlitePageLimit limit(Database(), room.Spare);
      auto layer = TargetLayer(connector, QStringLiteral("lakes"));
      layer->Open();
      failure = FailureMessageOf([&] {
        layer->ImportLayer(SquaresFrom(0, squares).get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
      });
      ASSERT_TRUE(layer->IsOpened());
      EXPECT_EQ(LayerRows(*layer), StoredRows(QStringLiteral("lakes")));
    }
    if (room.Fits) {
      EXPECT_EQ(failure, QString());
      EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT TITLE) FROM lakes_FEA")),
                QStringLiteral("%1|%1").arg(squares));
    } else {
      EXPECT_TRUE(failure.contains(QLatin1String(SqlDiskFullText))) << failure.toStdString();
      EXPECT_EQ(Dump().toStdString(), old.toStdString());
    }
  }
}
