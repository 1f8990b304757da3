#include "tests/gis/raster/PixelTestSupport.h"
#include "tests/support/ReferenceTools.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/raster/GisFileFLT.h"
#include "gis/raster/GisLayerGRD.h"

#include <QFile>

// A raster's coordinate system in "<name>.prj" (the extension replaced), where GDAL and ESRI tools
// keep it, beside ours in "<path>.prj".

namespace {

QByteArray FileText(const QString &_path)
{
  QFile file(_path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

constexpr const char *SmallAsciiGrid = "ncols 4\nnrows 3\nxllcorner 500000\nyllcorner 5500000\ncellsize 100\n"
                                       "NODATA_value -9999\n1 2 3 4\n5 6 7 8\n9 10 11 12\n";

// GDAL's AAIGrid of the small grid in the system, as out.asc with out.prj beside it.
QString GdalAsciiGrid(const PixelFolder &_folder, int _epsg)
{
  const QString source = _folder.Path(QStringLiteral("source.asc"));
  WritePixelSideFile(source, SmallAsciiGrid);
  const QString written = _folder.Path(QStringLiteral("out.asc"));
  RunReferenceTool(QStringLiteral("gdal_translate"), {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("AAIGrid"),
                                                      QStringLiteral("-a_srs"), QStringLiteral("EPSG:%1").arg(_epsg),
                                                      source, written});
  EXPECT_TRUE(QFile::exists(_folder.Path(QStringLiteral("out.prj")))) << "GDAL wrote no out.prj";
  return written;
}

std::unique_ptr<TGIS_LayerGRD> OpenGridLayer(const QString &_path)
{
  auto layer = std::make_unique<TGIS_LayerGRD>();
  layer->SetPath(_path);
  layer->Open();
  return layer;
}

} // namespace

// The ".prj" GDAL writes beside an Arc/Info ASCII grid gives the grid its system.
TEST(RasterPrjFiles, GridsTakeTheSystemOfTheirNamePrj)
{
  for (const int epsg : {4326, 32633, 3857, 27700, 28992, 4269, 26917}) {
    SCOPED_TRACE(epsg);
    PixelFolder folder;
    const auto layer = OpenGridLayer(GdalAsciiGrid(folder, epsg));
    EXPECT_EQ(layer->CS()->EPSG(), epsg) << FileText(folder.Path(QStringLiteral("out.prj"))).toStdString();
  }
}

// Our "<path>.prj" wins over "<name>.prj"; a picture reads "<name>.prj" as a grid does.
TEST(RasterPrjFiles, OurPrjWinsAndPicturesReadTheNamePrjToo)
{
  PixelFolder folder;
  const QString grid = GdalAsciiGrid(folder, 32633);
  TGIS_CSFactory::ByEPSG(2180)->SaveAsWKTFile(grid + QStringLiteral(".prj"));
  EXPECT_EQ(OpenGridLayer(grid)->CS()->EPSG(), 2180);

  TGIS_CSFactory::ByEPSG(3857)->SaveAsWKTFile(folder.Path(QStringLiteral("photo.prj")));
  auto picture = TTestRasterLayer::Picture(folder.Path(QStringLiteral("photo.png")), PixelTestImage(4, 3));
  picture->Open();
  EXPECT_EQ(picture->CS()->EPSG(), 3857);
}

// A written grid carries its system in both names; GDAL reads "<name>.prj". On a rewrite a
// "<name>.prj" the writer made follows the new system, and one of somebody else's stays.
TEST(RasterPrjFiles, WritersWriteTheNamePrjWhereItIsFreeOrTheirs)
{
  PixelFolder folder;
  const QString path = folder.Path(QStringLiteral("cells.flt"));
  const QString shared = folder.Path(QStringLiteral("cells.prj"));
  auto write = [&](int epsg) {
    TGIS_FileFLT writer(path, GisMakeExtent(500000, 5500000, 500300, 5500200), 3, 2, 90, 0, 300,
                        TGIS_CSFactory::ByEPSG(epsg));
    writer.WriteGrid(0, 0, {{1, 2, 3}, {4, 5, 6}});
    writer.FinalizeWrite();
  };
  write(32633);
  EXPECT_EQ(FileText(shared), FileText(path + QStringLiteral(".prj")));
  const QString wkt = GdalInfoJson(path)[QStringLiteral("coordinateSystem")].toObject()[QStringLiteral("wkt")].toString();
  EXPECT_TRUE(wkt.contains(QStringLiteral("UTM zone 33N"), Qt::CaseInsensitive)) << wkt.toStdString();

  write(2180);
  EXPECT_EQ(FileText(shared), FileText(path + QStringLiteral(".prj"))) << "ours follows the rewrite";
  EXPECT_EQ(TGIS_CSFactory::ByWKTFile(shared)->EPSG(), 2180);

  WritePixelSideFile(shared, "PROJCS[\"somebody else's\"]");
  write(4326);
  EXPECT_EQ(FileText(shared), QByteArray("PROJCS[\"somebody else's\"]"));
  EXPECT_EQ(TGIS_CSFactory::ByWKTFile(path + QStringLiteral(".prj"))->EPSG(), 4326);
}
