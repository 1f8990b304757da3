/*
 * Exports sample data through an off-screen viewer and checks the written files twice over: from
 * outside, by the JSON that GdalInfoJson returns, and by reading their contents back. Each test
 * fills a TSampleViewer with one layer, exports into its own temporary folder and compares sizes,
 * statistics or corner coordinates. The grid test also compares raw floats with the ASCII grid
 * reopened as a layer, and the picture test looks at single pixels. Paint failures gather in the
 * viewer's Failures list, which the picture test expects to stay empty.
 */
#include "tests/support/ReferenceTools.h"

#include "gis/cs/GisCsFactory.h"
#include "gis/raster/GisLayerGRD.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/viewer/GisPaintException.h"
#include "gis/viewer/GisViewerBmp.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

QString SampleDataPath(const QString &_name) { return QStringLiteral(CARTEVA_SOURCE_DIR "/data/") + _name; }

// Where the exported pictures are kept for a person to look at: the folder named by
// CARTEVA_EXPORT_SAMPLES when it is set.
void KeepSampleExport(const QString &_path)
{
  const QString keep = qEnvironmentVariable("CARTEVA_EXPORT_SAMPLES");
  if (keep.isEmpty())
    return;
  QDir().mkpath(keep);
  const QString target = QDir(keep).filePath(QFileInfo(_path).fileName());
  // QFile::copy does not overwrite, so a picture kept by an earlier run has to go first or it
  // would stay in place of the new one.
  QFile::remove(target);
  QFile::copy(_path, target);
}

// Takes the first band only. A report without bands gives an empty object, whose statistics then
// read as 0 instead of stopping the test.
QJsonObject SampleBandOf(const QJsonObject &_info)
{
  return _info.value(QStringLiteral("bands")).toArray().at(0).toObject();
}

// An off-screen viewer in WGS 84 that counts paint failures.
struct TSampleViewer
{
  TSampleViewer() : viewer(400, 200)
  {
    viewer.SetCS(TGIS_CSFactory::ByEPSG(4326));
    // The handler captures this and writes into this object's Failures, so the object has to stay
    // where it was built for as long as its viewer paints.
    viewer.OnPaintException = [this](TGIS_Object *, const EGIS_PaintException &_e) { Failures.push_back(_e.Message()); };
  }
  void AddGeoid()
  {
    auto layer = std::make_unique<TGIS_LayerGRD>();
    layer->SetPath(SampleDataPath(QStringLiteral("geoid/egm96.grd")));
    viewer.Add(std::move(layer));
  }
  void AddCountries()
  {
    auto layer = std::make_unique<TGIS_LayerSHP>();
    layer->SetPath(SampleDataPath(QStringLiteral("naturalearth/countries.shp")));
    viewer.Add(std::move(layer));
  }
  TGIS_ViewerBmp viewer;
  QStringList Failures;
};

} // namespace

TEST(GisSampleExport, TheGeoidExportedAsGridsKeepsItsStatisticsAndReadsBackThroughTheGridLayer)
{
  QTemporaryDir folder;
  // gdalinfo -stats writes its statistics beside the file: it reads a copy of the sample.
  const QString source = folder.filePath(QStringLiteral("egm96.grd"));
  ASSERT_TRUE(QFile::copy(SampleDataPath(QStringLiteral("geoid/egm96.grd")), source));
  const QJsonObject sourceBand = SampleBandOf(GdalInfoJson(source, true));

  TSampleViewer map;
  map.AddGeoid();
  const TGIS_Extent world = GisMakeExtent(-180, -90, 180, 90);
  const QString flt = folder.filePath(QStringLiteral("geoid.flt"));
  const QString grd = folder.filePath(QStringLiteral("geoid.grd"));
  // 360 by 180 cells over the whole world make each cell one degree square.
  EXPECT_TRUE(map.viewer.ExportToGrid(flt, world, 360, 180, 90, 0));
  EXPECT_TRUE(map.viewer.ExportToGrid(grd, world, 360, 180, 90, 0));
  for (const QString &path : {flt, grd}) {
    SCOPED_TRACE(path.toStdString());
    const QJsonObject info = GdalInfoJson(path, true);
    EXPECT_EQ(info.value(QStringLiteral("size")).toArray(), (QJsonArray{360, 180}));
    const QJsonObject band = SampleBandOf(info);
    for (const char *statistic : {"minimum", "maximum", "mean", "stdDev"})
      EXPECT_NEAR(band.value(QLatin1String(statistic)).toDouble(), sourceBand.value(QLatin1String(statistic)).toDouble(),
                  0.01)
          << statistic;
  }

  // The float grid holds the exact values; the ASCII grid, opened as a layer, the same to 3 decimals.
  QFile data(flt);
  ASSERT_TRUE(data.open(QIODevice::ReadOnly));
  const QByteArray values = data.readAll();
  // Four bytes a cell and nothing else, 259200 in all: a header or padding would fail here, and
  // the offsets computed below stay inside the data.
  ASSERT_EQ(values.size(), 4 * 360 * 180);
  TGIS_LayerGRD reopened;
  reopened.SetPath(grd);
  reopened.Open();
  ASSERT_EQ(reopened.BitWidth(), 360);
  ASSERT_EQ(reopened.BitHeight(), 180);
  int compared = 0;
  // Steps of 7 and 11 visit 26 rows and 33 columns, 858 cells, which the count after the loops
  // confirms.
  for (int row = 0; row < 180; row += 7)
    for (int column = 0; column < 360; column += 11) {
      // Rows follow each other without gaps, so row 7, column 11 starts at byte 4 * (360 * 7 + 11)
      // = 10124.
      const float written = qFromLittleEndian<float>(values.constData() + 4 * (360 * row + column));
      EXPECT_NEAR(reopened.ReadGridValue(row, column), written, 0.0005) << row << ", " << column;
      ++compared;
    }
  EXPECT_GT(compared, 800);
}

TEST(GisSampleExport, TheWorldAndTheGeoidExportedAsPicturesArePlacedWhereTheMapShowsThem)
{
  QTemporaryDir folder;
  TSampleViewer world;
  world.AddCountries();
  const QString png = folder.filePath(QStringLiteral("world-2048x1024.png"));
  EXPECT_TRUE(world.viewer.ExportToImage(png, GisMakeExtent(-180, -90, 180, 90), 2048, 1024, 90, 0, 96));
  EXPECT_TRUE(world.Failures.isEmpty()) << world.Failures.join('\n').toStdString();
  const QJsonObject pngInfo = GdalInfoJson(png);
  EXPECT_EQ(pngInfo.value(QStringLiteral("size")).toArray(), (QJsonArray{2048, 1024}));
  const QJsonObject corners = pngInfo.value(QStringLiteral("cornerCoordinates")).toObject();
  EXPECT_EQ(corners.value(QStringLiteral("upperLeft")).toArray(), (QJsonArray{-180.0, 90.0}));
  EXPECT_EQ(corners.value(QStringLiteral("lowerRight")).toArray(), (QJsonArray{180.0, -90.0}));
  // Land where land is: central Africa is drawn over, the middle of the Pacific is background.
  const QImage picture(png);
  // Turns degrees into a pixel, north at the top: (20, 5) gives x = 1137 and y = 483. Longitude
  // 180 or latitude -90 would fall one pixel outside the picture.
  const auto at = [&](double _lon, double _lat) {
    return picture.pixel(int((_lon + 180) / 360 * 2048), int((90 - _lat) / 180 * 1024));
  };
  EXPECT_NE(at(20, 5), qRgb(255, 255, 255));
  EXPECT_EQ(at(-150, 0), qRgb(255, 255, 255));
  KeepSampleExport(png);

  TSampleViewer geoid;
  geoid.AddGeoid();
  const QString jpg = folder.filePath(QStringLiteral("geoid.jpg"));
  // At 1440 by 720 a degree takes four pixels. Only the corners are compared, since lossy JPEG
  // pixels need not keep exact colours.
  EXPECT_TRUE(geoid.viewer.ExportToImage(jpg, GisMakeExtent(-180, -90, 180, 90), 1440, 720, 85, 0, 96));
  EXPECT_TRUE(geoid.Failures.isEmpty()) << geoid.Failures.join('\n').toStdString();
  const QJsonObject jpgCorners = GdalInfoJson(jpg).value(QStringLiteral("cornerCoordinates")).toObject();
  EXPECT_EQ(jpgCorners.value(QStringLiteral("upperLeft")).toArray(), (QJsonArray{-180.0, 90.0}));
  EXPECT_EQ(jpgCorners.value(QStringLiteral("lowerRight")).toArray(), (QJsonArray{180.0, -90.0}));
  KeepSampleExport(jpg);
}
