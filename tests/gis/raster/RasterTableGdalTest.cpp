#include "tests/gis/raster/PixelTestSupport.h"
#include "tests/support/ReferenceTools.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/raster/GisFileJPEGWriter.h"
#include "platform/vcl/Bitmap.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <algorithm>

// MapInfo raster tables read and written alike by GDAL and by us: pixel (0, 0) of a table is the
// picture's top-left corner.

namespace {

// The bounding box of GDAL's four corner coordinates of a picture.
TGIS_Extent GdalCornerBox(const QJsonObject &_info)
{
  const QJsonObject corners = _info[QStringLiteral("cornerCoordinates")].toObject();
  TGIS_Extent box{1e308, 1e308, -1e308, -1e308};
  for (const char *name : {"upperLeft", "upperRight", "lowerLeft", "lowerRight"}) {
    const QJsonArray corner = corners[QLatin1String(name)].toArray();
    EXPECT_EQ(corner.size(), 2) << name;
    box.XMin = std::min(box.XMin, corner[0].toDouble());
    box.XMax = std::max(box.XMax, corner[0].toDouble());
    box.YMin = std::min(box.YMin, corner[1].toDouble());
    box.YMax = std::max(box.YMax, corner[1].toDouble());
  }
  return box;
}

QByteArray RasterTableOf(const QByteArray &_points, const QByteArray &_file = "photo.jpg")
{
  return "!table\r\n!version 300\r\n!charset WindowsLatin1\r\n\r\nDefinition Table\r\n  File \"" + _file +
         "\"\r\n  Type \"RASTER\"\r\n" + _points + "  CoordSys Earth Projection 1, 104\r\n";
}

void ExpectSameBox(const TGIS_Extent &_ours, const TGIS_Extent &_gdal, const char *_what)
{
  const double tolerance = 1e-9 * std::max({1.0, std::abs(_gdal.XMax), std::abs(_gdal.YMax)});
  EXPECT_NEAR(_ours.XMin, _gdal.XMin, tolerance) << _what;
  EXPECT_NEAR(_ours.YMin, _gdal.YMin, tolerance) << _what;
  EXPECT_NEAR(_ours.XMax, _gdal.XMax, tolerance) << _what;
  EXPECT_NEAR(_ours.YMax, _gdal.YMax, tolerance) << _what;
}

} // namespace

// A picture placed by a table and nothing else lands where gdalinfo puts it (GDAL reads tables beside
// JPEG pictures).
TEST(RasterTableGdal, TablesReadWhereGdalPlacesThem)
{
  struct TCase
  {
    const char *Name;
    int Width, Height;
    QByteArray Points;
  };
  const TCase cases[] = {
    {"north up", 40, 30, "  (1000,2000) (0,0) Label \"a\",\r\n  (1400,2000) (40,0) Label \"b\",\r\n"
                         "  (1400,1700) (40,30) Label \"c\"\r\n"},
    {"points inside the picture", 40, 30, "  (1025,1975) (2.5,2.5) Label \"a\",\r\n  (1375,1975) (37.5,2.5) Label \"b\",\r\n"
                                          "  (1375,1725) (37.5,27.5) Label \"c\",\r\n  (1025,1725) (2.5,27.5) Label \"d\"\r\n"},
    {"degrees", 36, 18, "  (-180,90) (0,0) Label \"a\",\r\n  (180,90) (36,0) Label \"b\",\r\n"
                        "  (180,-90) (36,18) Label \"c\"\r\n"},
    // A turned and sheared picture: A 2, D 0.5, B 0.25, E -3 from the corner (500, 800).
    {"turned", 20, 10, "  (500,800) (0,0) Label \"a\",\r\n  (540,810) (20,0) Label \"b\",\r\n"
                       "  (542.5,780) (20,10) Label \"c\"\r\n"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    PixelFolder folder;
    const QString picture = folder.Path(QStringLiteral("photo.jpg"));
    RunReferenceTool(QStringLiteral("gdal_create"), {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("JPEG"),
                                                     QStringLiteral("-outsize"), QString::number(c.Width),
                                                     QString::number(c.Height), QStringLiteral("-bands"),
                                                     QStringLiteral("3"), picture});
    WritePixelSideFile(folder.Path(QStringLiteral("photo.tab")), RasterTableOf(c.Points));
    const QJsonObject gdal = GdalInfoJson(picture);
    ASSERT_TRUE(gdal.contains(QStringLiteral("geoTransform"))) << "GDAL did not place the picture by the table";
    auto layer = TTestRasterLayer::Picture(picture, PixelTestImage(c.Width, c.Height));
    layer->Open();
    ExpectSameBox(layer->ProjectedExtent(), GdalCornerBox(gdal), c.Name);
  }
}

// What our JPEG writer writes, read by GDAL through its table alone, covers the writer's extent.
TEST(RasterTableGdal, GdalReadsOurTablesOntoTheWritersExtent)
{
  const TGIS_Extent extents[] = {{0, 0, 100, 50}, {500000.25, 5500000.5, 512345.75, 5507000}, {-180, -90, 180, 90}};
  for (const TGIS_Extent &extent : extents) {
    PixelFolder folder;
    const QString path = folder.Path(QStringLiteral("written.jpg"));
    {
      TGIS_FileJPEG writer(path, extent, 64, 48, 90, 0, 300, nullptr);
      TBitmap piece;
      piece.Assign(PixelTestImage(64, 48));
      writer.Write(0, 0, piece);
      writer.FinalizeWrite();
    }
    // GDAL prefers a world file; the table alone must place the picture.
    for (const QString &world : QDir(folder.Path(QString())).entryList({QStringLiteral("*.JGW"), QStringLiteral("*.jgw")}))
      ASSERT_TRUE(QFile::remove(folder.Path(world)));
    const QJsonArray gt = GdalInfoJson(path)[QStringLiteral("geoTransform")].toArray();
    ASSERT_EQ(gt.size(), 6);
    const double tolerance = 1e-9 * std::max({1.0, std::abs(extent.XMax), std::abs(extent.YMax)});
    EXPECT_NEAR(gt[0].toDouble(), extent.XMin, tolerance);
    EXPECT_NEAR(gt[3].toDouble(), extent.YMax, tolerance);
    EXPECT_NEAR(gt[1].toDouble(), (extent.XMax - extent.XMin) / 64, tolerance);
    EXPECT_NEAR(gt[5].toDouble(), -(extent.YMax - extent.YMin) / 48, tolerance);
    EXPECT_EQ(gt[2].toDouble(), 0);
    EXPECT_EQ(gt[4].toDouble(), 0);
  }
}

// A table names its picture also as "./photo.jpg" (its own folder) or in other letters, and a table
// under the picture's name may name another file (a picture and its table renamed together, a folder
// in front): such a table places the picture where GDAL places it.
TEST(RasterTableGdal, TablesNamingThePictureOtherwiseReadWhereGdalPlacesThem)
{
  const QByteArray points = "  (1000,2000) (0,0) Label \"a\",\r\n  (1400,2000) (40,0) Label \"b\",\r\n"
                            "  (1400,1700) (40,30) Label \"c\"\r\n";
  for (const QByteArray &entry : {QByteArray("./photo.jpg"), QByteArray("PHOTO.JPG"), QByteArray(".\\Photo.jpg"),
                                 QByteArray("other.jpg"), QByteArray("maps/photo.jpg"), QByteArray("")}) {
    SCOPED_TRACE(entry.toStdString());
    PixelFolder folder;
    const QString picture = folder.Path(QStringLiteral("photo.jpg"));
    RunReferenceTool(QStringLiteral("gdal_create"),
                     {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("JPEG"), QStringLiteral("-outsize"),
                      QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("-bands"), QStringLiteral("3"), picture});
    WritePixelSideFile(folder.Path(QStringLiteral("photo.tab")), RasterTableOf(points, entry));
    const QJsonObject gdal = GdalInfoJson(picture);
    ASSERT_TRUE(gdal.contains(QStringLiteral("geoTransform"))) << "GDAL did not place the picture by the table";
    auto layer = TTestRasterLayer::Picture(picture, PixelTestImage(40, 30));
    layer->Open();
    ExpectSameBox(layer->ProjectedExtent(), GdalCornerBox(gdal), entry.constData());
  }
}

// A vector table under the picture's name places nothing, for GDAL neither: the picture keeps its
// pixel extent.
TEST(RasterTableGdal, AVectorTableUnderThePicturesNamePlacesNothing)
{
  PixelFolder folder;
  const QString picture = folder.Path(QStringLiteral("photo.jpg"));
  RunReferenceTool(QStringLiteral("gdal_create"),
                   {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("JPEG"), QStringLiteral("-outsize"),
                    QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("-bands"), QStringLiteral("3"), picture});
  WritePixelSideFile(folder.Path(QStringLiteral("photo.tab")),
                     "!table\r\n!version 300\r\n!charset WindowsLatin1\r\n\r\nDefinition Table\r\n"
                     "  File \"photo.jpg\"\r\n  Type NATIVE Charset \"WindowsLatin1\"\r\n  Fields 1\r\n"
                     "    NAME Char (20) ;\r\n");
  EXPECT_FALSE(GdalInfoJson(picture).contains(QStringLiteral("geoTransform")));
  auto layer = TTestRasterLayer::Picture(picture, PixelTestImage(40, 30));
  layer->Open();
  // Unplaced: the first pixel's centre is the origin, in pixel units.
  EXPECT_EQ(layer->Extent().XMin, -0.5);
  EXPECT_EQ(layer->Extent().XMax, 39.5);
}
