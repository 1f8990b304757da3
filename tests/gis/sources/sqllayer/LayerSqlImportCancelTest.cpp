#include "tests/gis/sources/sqllayer/SqlReplacementFixture.h"
#include "tests/gis/sources/sqllayer/SquaresSource.h"
#include "tests/support/FailureMessage.h"

// An import stopped by the user takes nothing of the layer: the old tables stay byte for byte and
// the layer reads them again, wherever the import was stopped.
TEST_F(LayerSqlReplacement, AStoppedImportKeepsTheOldLayer)
{
  const QString connector = ImportConnector(QStringLiteral("lakes"));
  {
    auto layer = TargetLayer(connector, QStringLiteral("lakes"));
    layer->ImportLayer(MixedSource().get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  }
  const QString old = Dump();
  constexpr int squares = 250;

  // The import asks after the 2nd, 102nd and 202nd shape; 0 never stops it.
  for (const int stopAt : {1, 2, 3, 0}) {
    SCOPED_TRACE(stopAt);
    auto layer = TargetLayer(connector, QStringLiteral("lakes"));
    layer->Open();
    auto source = SquaresFrom(100, squares);
    int asked = 0;
    source->OnBusy = [&](TGIS_Object *, int32_t position, int32_t, bool &abort) {
      if (position >= 0)
        abort = ++asked == stopAt;
    };
    EXPECT_EQ(FailureMessageOf([&] {
                layer->ImportLayer(source.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
              }),
              QString());
    ASSERT_TRUE(layer->IsOpened());
    EXPECT_EQ(LayerRows(*layer), StoredRows(QStringLiteral("lakes")));
    if (stopAt == 0) {
      EXPECT_EQ(asked, 3);
      EXPECT_EQ(Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM lakes_GEO")), QString::number(squares));
    } else {
      EXPECT_EQ(asked, stopAt);
      EXPECT_EQ(Dump().toStdString(), old.toStdString());
    }
  }
}
