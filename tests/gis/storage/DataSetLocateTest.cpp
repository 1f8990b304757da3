/*
 * Replays recorded cases from a text fixture, each a prefix, a uid and a name parted by bars,
 * against one data set kept open over the countries layer.
 */
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisDataSet.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

// Locate over the sample's countries lands where SQLite's LIKE finds the first name with the prefix,
// as recorded from GDAL's copy of the shapefile.
TEST(DataSetLocate, ThePrefixSearchOverTheCountriesAgreesWithSQLite)
{
  QFile fixture(QStringLiteral(CARTEVA_TEST_FIXTURES "/naturalearth/countries_locate.sqlite.txt"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  TGIS_LayerSHP layer;
  layer.SetPath(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/countries.shp"));
  layer.Open();
  TGIS_DataSet set;
  set.Open(&layer, layer.Extent(), QStringLiteral("1 = 1"), nullptr, QString(), true, -1);
  ASSERT_EQ(set.RecordCount(), 240);

  QTextStream in(&fixture);
  in.setEncoding(QStringConverter::Utf8);
  int cases = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(QLatin1Char('#')) || line.isEmpty())
      continue;
    const QStringList parts = line.split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 3) << line.toStdString();
    SCOPED_TRACE(parts[0].toStdString());
    // The cases share one cursor, so each starts from the first record and not from where the case
    // before it stopped.
    set.First();
    ASSERT_TRUE(set.Locate(QStringLiteral("NAME"), Variant(parts[0]), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(set.CurrentUid(), parts[1].toInt());
    Variant name;
    ASSERT_TRUE(set.GetFieldData(set.FieldIndex(QStringLiteral("NAME")), &name));
    EXPECT_EQ(name.AsString(), parts[2]);
    ++cases;
  }
  // A fixture cut short or holding only # lines would pass the loop with few or no checks; the
  // count catches that.
  EXPECT_EQ(cases, 9);
  // A search that finds nothing must leave the cursor where it stood, here record 0.
  set.First();
  EXPECT_FALSE(set.Locate(QStringLiteral("NAME"), Variant(QStringLiteral("xyz")), loCaseInsensitive | loPartialKey));
  EXPECT_EQ(set.CurrentRecord(), 0);
}
