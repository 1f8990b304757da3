/*
 * Checks where a raster lands on the map: first in its own coordinates, placed by the six numbers
 * of a world file or by SetWorld, then in a viewer whose coordinate system or rotation may differ.
 * Helpers write a world file beside a small picture and open it, or read the corners gdalinfo
 * reported for a fixture, and the tests compare extents, scales, sign factors and the rotation
 * flag with these. For the projected extent, a layer is handed to a viewer and
 * RecalcProjectedExtent runs before the extent, cell counts and scales are read. World files must
 * be written before Open, which reads them.
 */
#include "tests/gis/raster/PixelTestSupport.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/raster/GisPixelTransClass.h"
#include "gis/viewer/GisViewer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <numbers>

namespace {

// The four outer corners gdalinfo reports for a fixture picture.
std::vector<TGIS_Point> GdalinfoCorners(const QString &_name)
{
  QFile file(PixelFixture(_name + QStringLiteral(".gdalinfo.json")));
  // ASSERT_TRUE would not compile here, since it returns without a value. If the file cannot be
  // opened the run goes on: the JSON is then empty, missing numbers read as 0, and the result
  // still holds four points, so callers can index it.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject corners = QJsonDocument::fromJson(file.readAll()).object()[QStringLiteral("cornerCoordinates")].toObject();
  std::vector<TGIS_Point> result;
  // This order, clockwise from the upper left, is what callers index by: 0 is the upper left and 2
  // the lower right corner.
  for (const char *name : {"upperLeft", "upperRight", "lowerRight", "lowerLeft"}) {
    const QJsonArray xy = corners[QLatin1String(name)].toArray();
    result.push_back({xy[0].toDouble(), xy[1].toDouble()});
  }
  return result;
}

// Extents in braces are given as XMin, YMin, XMax, YMax. The four sides are compared separately,
// so a failure shows which one is off.
void ExpectGeorefExtent(const TGIS_Extent &_actual, const TGIS_Extent &_expected, double _tolerance = 1e-9)
{
  EXPECT_NEAR(_actual.XMin, _expected.XMin, _tolerance);
  EXPECT_NEAR(_actual.YMin, _expected.YMin, _tolerance);
  EXPECT_NEAR(_actual.XMax, _expected.XMax, _tolerance);
  EXPECT_NEAR(_actual.YMax, _expected.YMax, _tolerance);
}

// A raster of the size with the world file's six lines beside it, opened without a viewer.
std::unique_ptr<TTestRasterLayer> OpenWithWorldFile(const PixelFolder &_folder, const QByteArray &_world, int _width,
                                                    int _height, const QString &_worldName = QStringLiteral("r.pgw"))
{
  // Written before Open so that Open finds it. The name has to share the picture's base name, r,
  // to be taken as its world file.
  WritePixelSideFile(_folder.Path(_worldName), _world);
  auto layer = TTestRasterLayer::Picture(_folder.Path(QStringLiteral("r.png")), PixelTestImage(_width, _height));
  layer->Open();
  return layer;
}

} // namespace

TEST(PixelGeoreference, AWorldFilePlacesTheRasterAsGdalinfoDoes)
{
  auto layer = TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("world4x2.png")));
  layer->Open();
  EXPECT_DOUBLE_EQ(layer->scaleX, 0.5);
  EXPECT_DOUBLE_EQ(layer->scaleY, -0.5);
  ExpectGeorefExtent(layer->Extent(), {100, 199.5, 102, 200.5});
  // Two opposite corners fix an unrotated box, so entries 0 and 2 are enough.
  const std::vector<TGIS_Point> gdal = GdalinfoCorners(QStringLiteral("world4x2"));
  EXPECT_DOUBLE_EQ(layer->Extent().XMin, gdal[0].X);
  EXPECT_DOUBLE_EQ(layer->Extent().YMax, gdal[0].Y);
  EXPECT_DOUBLE_EQ(layer->Extent().XMax, gdal[2].X);
  EXPECT_DOUBLE_EQ(layer->Extent().YMin, gdal[2].Y);
  EXPECT_FALSE(layer->baseRotation);
  EXPECT_FALSE(layer->NeedsTransformedDraw());
}

TEST(PixelGeoreference, TheWorldFileIsFoundWhateverItsLetterCase)
{
  PixelFolder folder;
  // The last two numbers are the centre of the first pixel, not its corner: with cells of 2, the
  // centre (11, 21) puts the left edge at 10 and the top at 22, and three cells reach 16 both
  // ways.
  auto layer = OpenWithWorldFile(folder, "2\n0\n0\n-2\n11\n21\n", 3, 3, QStringLiteral("R.PGW"));
  ExpectGeorefExtent(layer->Extent(), {10, 16, 16, 22});
  // Decimal commas and blanks around the numbers read too.
  PixelFolder other;
  auto commas = OpenWithWorldFile(other, " 0,5 \r\n0\r\n0\r\n-0,5\r\n100,25\r\n200,25\r\n", 4, 2);
  ExpectGeorefExtent(commas->Extent(), {100, 199.5, 102, 200.5});
}

TEST(PixelGeoreference, ANegativeFirstNumberMirrorsTheRaster)
{
  PixelFolder folder;
  auto layer = OpenWithWorldFile(folder, "-0.5\n0\n0\n-0.5\n100.25\n200.25\n", 4, 2);
  // The scale keeps its usual sign, and the mirroring is held in scaleXFactor. A mirror counts as
  // a rotation, so baseRotation is set although both rotation terms are 0.
  EXPECT_DOUBLE_EQ(layer->scaleX, 0.5);
  EXPECT_EQ(layer->scaleXFactor, -1);
  EXPECT_EQ(layer->scaleYFactor, 1);
  EXPECT_TRUE(layer->baseRotation);
  EXPECT_TRUE(layer->NeedsTransformedDraw());
  // The mirror turns about the first pixel's centre: the raster reaches left of it.
  const TGIS_Point mirrored = layer->RotatePoint({102, 200.5});
  EXPECT_DOUBLE_EQ(mirrored.X, 98.5);
  EXPECT_DOUBLE_EQ(mirrored.Y, 200.5);
  const TGIS_Point back = layer->UnrotatePoint(mirrored);
  EXPECT_DOUBLE_EQ(back.X, 102);
  EXPECT_DOUBLE_EQ(back.Y, 200.5);
  // A positive fifth number flips the other way.
  PixelFolder up;
  // Here the fourth line, the vertical step, is positive. As with x, scaleY stays at its usual
  // -0.5 and the flip goes into scaleYFactor.
  auto flipped = OpenWithWorldFile(up, "0.5\n0\n0\n0.5\n100.25\n200.25\n", 4, 2);
  EXPECT_DOUBLE_EQ(flipped->scaleY, -0.5);
  EXPECT_EQ(flipped->scaleYFactor, -1);
  EXPECT_TRUE(flipped->baseRotation);
}

TEST(PixelGeoreference, ARotatedWorldFileMapsTheOuterCornersWhereGdalinfoPutsThem)
{
  auto layer = TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("rotated5x3.png")));
  layer->Open();
  // Fatal, because the corner checks below mean nothing for a raster that was not recognised as
  // rotated.
  ASSERT_TRUE(layer->baseRotation);
  // Asked again, the placement stays where the world file put it.
  layer->RecalcProjectedExtent();
  layer->RecalcProjectedExtent();
  // Extent is the box before rotation. RotatePoint takes a point of that box to its true place,
  // and UnrotatePoint takes it back.
  const TGIS_Extent e = layer->Extent();
  // Listed in the same order as GdalinfoCorners returns them, since the loop pairs them by index.
  const TGIS_Point corners[] = {{e.XMin, e.YMax}, {e.XMax, e.YMax}, {e.XMax, e.YMin}, {e.XMin, e.YMin}};
  const std::vector<TGIS_Point> gdal = GdalinfoCorners(QStringLiteral("rotated5x3"));
  for (std::size_t i = 0; i < 4; ++i) {
    const TGIS_Point p = layer->RotatePoint(corners[i]);
    EXPECT_NEAR(p.X, gdal[i].X, 1e-9) << "corner " << i;
    EXPECT_NEAR(p.Y, gdal[i].Y, 1e-9) << "corner " << i;
    const TGIS_Point back = layer->UnrotatePoint(p);
    EXPECT_NEAR(back.X, corners[i].X, 1e-9);
    EXPECT_NEAR(back.Y, corners[i].Y, 1e-9);
  }
  EXPECT_TRUE(layer->NeedsTransformedDraw());
}

TEST(PixelGeoreference, ARotationBelowAQuarterCellOverTheRasterIsDropped)
{
  PixelFolder folder;
  // Far from the origin, a tiny rotation still moves the far corner by less than a quarter cell:
  // judged about the first pixel, not about (0, 0).
  auto tiny = OpenWithWorldFile(folder, "1\n0.00001\n0.00001\n-1\n500000.5\n4000000.5\n", 100, 100);
  EXPECT_FALSE(tiny->baseRotation);
  PixelFolder other;
  // A term of 0.01 over about 100 cells shifts the far corner by about one cell, which is above
  // the quarter cell limit, so the rotation is kept.
  auto real = OpenWithWorldFile(other, "1\n0.01\n0.01\n-1\n500000.5\n4000000.5\n", 100, 100);
  EXPECT_TRUE(real->baseRotation);
}

TEST(PixelGeoreference, UnusableWorldFilesLeaveTheRasterInPixelsAtTheOrigin)
{
  const QByteArray texts[] = {
    "0.5\n0\n0\n-0.5\n100.25\n",          // a line missing
    "",                                   // empty
    "0.5\n0\nzero\n-0.5\n100.25\n200.25\n", // text
    "nan\n0\n0\n-0.5\n100.25\n200.25\n",  // not a number
    "0.5\n0\n0\n-inf\n100.25\n200.25\n",  // infinite
    "0\n0\n0\n-0.5\n100.25\n200.25\n",    // zero scale
    "1e300\n0\n0\n-1e300\n0\n0\n",        // huge scale
    "0.5\n0\n0\n-0.5\n100.25\n1e308\n",   // huge position
  };
  for (const QByteArray &text : texts) {
    // A new folder for each text, so that one case cannot pick up the world file of another.
    PixelFolder folder;
    auto layer = OpenWithWorldFile(folder, text, 4, 2);
    // A rejected file is dropped as a whole, even when just one line is bad. The raster then has
    // cells of 1 with the first pixel's centre at (0, 0), so 4 by 2 pixels span -0.5 to 3.5 across
    // and -1.5 to 0.5 up.
    EXPECT_DOUBLE_EQ(layer->scaleX, 1) << text.toStdString();
    EXPECT_DOUBLE_EQ(layer->scaleY, -1) << text.toStdString();
    ExpectGeorefExtent(layer->Extent(), {-0.5, -1.5, 3.5, 0.5});
    EXPECT_FALSE(layer->baseRotation);
  }
  // A folder of the world file's name, and a world file that cannot be read.
  PixelFolder folder;
  ASSERT_TRUE(QDir(folder.Path(QString())).mkdir(QStringLiteral("r.pgw")));
  auto besideFolder = TTestRasterLayer::Picture(folder.Path(QStringLiteral("r.png")), PixelTestImage(4, 2));
  besideFolder->Open();
  ExpectGeorefExtent(besideFolder->Extent(), {-0.5, -1.5, 3.5, 0.5});
}

TEST(PixelGeoreference, SetWorldPlacesAsAWorldFileDoes)
{
  PixelFolder folder;
  auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("set.png")), PixelTestImage(4, 2));
  // Called before Open, this placement does not last: Open sets the placement anew.
  layer->SetWorld(0.5, 0, 0, -0.5, 100.25, 200.25);
  layer->Open();
  // Opening reads the world file again: there is none.
  ExpectGeorefExtent(layer->Extent(), {-0.5, -1.5, 3.5, 0.5});
  // A format calls it once it knows the raster's size.
  auto direct = TTestRasterLayer::Picture(folder.Path(QStringLiteral("set.png")), PixelTestImage(4, 2));
  direct->Open();
  // Called after Open, the values stay. The extent checked below is the single point given by the
  // last two arguments.
  direct->SetWorld(-0.5, 0, 0, -0.5, 100.25, 200.25);
  EXPECT_TRUE(direct->baseRotation);
  EXPECT_EQ(direct->scaleXFactor, -1);
  ExpectGeorefExtent(direct->Extent(), {100.25, 200.25, 100.25, 200.25});
}

// --- Projected extent -----------------------------------------------------------------------------

TEST(PixelProjectedExtent, TheSameSystemUnrotatedKeepsTheExtentAndTheCells)
{
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("same.pgw")), "1\n0\n0\n-1\n10.5\n44.5\n");
  TGIS_Viewer viewer;
  viewer.SetCSByEPSG(4326);
  // Add takes over the layer, so the test goes on with the pointer it returns. The static_cast
  // relies on that being the very layer passed in.
  auto *layer = static_cast<TTestRasterLayer *>(
    viewer.Add(TTestRasterLayer::Picture(folder.Path(QStringLiteral("same.png")), PixelTestImage(10, 5))));
  layer->SetCSByEPSG(4326);
  layer->RecalcProjectedExtent();
  ExpectGeorefExtent(layer->ProjectedExtent(), layer->Extent());
  ExpectGeorefExtent(layer->Extent(), {10, 40, 20, 45});
  EXPECT_EQ(layer->CellWidth(), 10);
  EXPECT_EQ(layer->CellHeight(), 5);
  EXPECT_FALSE(layer->NeedsTransformedDraw());
}

TEST(PixelProjectedExtent, AGeographicRasterInWebMercatorHasTheCornersCs2csGives)
{
  QFile reference(PixelFixture(QStringLiteral("cs2cs-4326-3857.txt")));
  // Fatal, because value() indexes the lines without checking that they are there.
  ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = reference.readAll().split('\n');
  const auto value = [&](int line, int column) { return lines[line].simplified().split(' ')[column].toDouble(); };

  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("geo.pgw")), "1\n0\n0\n-1\n10.5\n44.5\n");
  TGIS_Viewer viewer;
  viewer.SetCSByEPSG(3857);
  auto raster = TTestRasterLayer::Picture(folder.Path(QStringLiteral("geo.png")), PixelTestImage(10, 5));
  raster->SetCSByEPSG(4326);
  auto *layer = static_cast<TTestRasterLayer *>(viewer.Add(std::move(raster)));
  layer->RecalcProjectedExtent();
  const TGIS_Extent projected = layer->ProjectedExtent();
  EXPECT_NEAR(projected.XMin, value(0, 0), 1e-6);
  EXPECT_NEAR(projected.YMin, value(0, 1), 1e-6);
  EXPECT_NEAR(projected.XMax, value(1, 0), 1e-6);
  EXPECT_NEAR(projected.YMax, value(1, 1), 1e-6);
  EXPECT_TRUE(layer->NeedsTransformedDraw());
  // The cells keep their number and take the projected extent's aspect.
  EXPECT_NEAR(double(layer->CellWidth()) * layer->CellHeight(), 50.0, 6.0);
  EXPECT_NEAR(double(layer->CellWidth()) / layer->CellHeight(),
              (projected.XMax - projected.XMin) / (projected.YMax - projected.YMin), 0.5);
}

TEST(PixelProjectedExtent, TheCellCountFollowsTheAspectOfTheProjectedExtent)
{
  // Longitudes 0..20 and latitudes whose Mercator northings are +-(5 degrees of arc): twice as
  // wide as high in metres.
  const double latitude = std::atan(std::sinh(std::numbers::pi / 36)) * 180 / std::numbers::pi;
  PixelFolder folder;
  const double cell = 20.0 / 1000;
  const double height = 2 * latitude / 1000;
  // The first cell's centre lies half a cell inside the upper left corner (0, latitude), which
  // makes the box 0 to 20 by -latitude to +latitude. Seventeen significant digits bring the
  // doubles back unchanged, so the aspect of 2 is not lost in the text.
  WritePixelSideFile(folder.Path(QStringLiteral("wide.gdw")),
                     QStringLiteral("%1\n0\n0\n%2\n%3\n%4\n")
                       .arg(cell, 0, 'g', 17)
                       .arg(-height, 0, 'g', 17)
                       .arg(cell / 2, 0, 'g', 17)
                       .arg(latitude - height / 2, 0, 'g', 17)
                       .toLatin1());
  TGIS_Viewer viewer;
  viewer.SetCSByEPSG(3857);
  auto raster = TTestRasterLayer::Grid(folder.Path(QStringLiteral("wide.grd")),
                                       TGIS_GridArray(1000, TGIS_SingleArray(1000, 1.0f)));
  raster->SetCSByEPSG(4326);
  auto *layer = static_cast<TTestRasterLayer *>(viewer.Add(std::move(raster)));
  layer->RecalcProjectedExtent();
  const TGIS_Extent p = layer->ProjectedExtent();
  EXPECT_NEAR((p.XMax - p.XMin) / (p.YMax - p.YMin), 2.0, 1e-6);
  // A million cells at an aspect of 2 give a width of sqrt(2000000), about 1414.2, and a height of
  // half that, about 707.1.
  EXPECT_EQ(layer->CellWidth(), 1414);
  EXPECT_EQ(layer->CellHeight(), 707);
  // After the recalculation scaleX is in the map's units per new cell, no longer in degrees per
  // source cell.
  EXPECT_NEAR(layer->scaleX, (p.XMax - p.XMin) / 1414, 1e-6);
}

TEST(PixelProjectedExtent, AskingAgainWithNothingChangedComputesOnce)
{
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("once.pgw")), "1\n0\n0\n-1\n10.5\n44.5\n");
  TGIS_Viewer viewer;
  viewer.SetCSByEPSG(3857);
  auto raster = TTestRasterLayer::Picture(folder.Path(QStringLiteral("once.png")), PixelTestImage(10, 5));
  raster->SetCSByEPSG(4326);
  auto *layer = static_cast<TTestRasterLayer *>(viewer.Add(std::move(raster)));
  layer->RecalcProjectedExtent();
  // The counter is shared by all instances, so only differences between two readings say anything
  // about this layer.
  int64_t before = T_TransClass::InstancesMade();
  layer->RecalcProjectedExtent();
  layer->RecalcProjectedExtent();
  EXPECT_EQ(T_TransClass::InstancesMade() - before, 0) << "computed already";
  // A changed system computes again (the viewer asks its layers), once.
  before = T_TransClass::InstancesMade();
  viewer.SetCSByEPSG(3395);
  // Read straight after the change and before the explicit calls: the one new object must come
  // from SetCSByEPSG itself, and the two calls below must add none.
  const int64_t afterChange = T_TransClass::InstancesMade();
  layer->RecalcProjectedExtent();
  layer->RecalcProjectedExtent();
  EXPECT_EQ(T_TransClass::InstancesMade(), afterChange);
  EXPECT_EQ(afterChange - before, 1);
}

TEST(PixelProjectedExtent, NegligibleReprojectionsDrawDirectlyAndRotationsDoNot)
{
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("etrs.pgw")), "0.01\n0\n0\n-0.01\n10.005\n44.995\n");
  TGIS_Viewer viewer;
  viewer.SetCSByEPSG(4258);
  auto raster = TTestRasterLayer::Picture(folder.Path(QStringLiteral("etrs.png")), PixelTestImage(100, 50));
  raster->SetCSByEPSG(4326);
  auto *layer = static_cast<TTestRasterLayer *>(viewer.Add(std::move(raster)));
  layer->RecalcProjectedExtent();
  // A conversion being needed and a transformed draw being needed are separate answers: the
  // systems differ, yet the shift is too small to matter for cells of 0.01 degree.
  EXPECT_TRUE(layer->IsCSConversionNeeded());
  EXPECT_FALSE(layer->NeedsTransformedDraw()) << "WGS 84 and ETRS89 differ by nothing at this cell size";

  // The angle is in radians.
  viewer.SetRotationAngle(30 * std::numbers::pi / 180);
  layer->RecalcProjectedExtent();
  EXPECT_TRUE(layer->IsViewerRotated());
  EXPECT_TRUE(layer->NeedsTransformedDraw());
}

TEST(PixelProjectedExtent, TheTransformationObjectConvertsPointsAndExtentsBothWays)
{
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("trans.pgw")), "1\n0\n0\n-1\n10.5\n44.5\n");
  TGIS_Viewer viewer;
  viewer.SetCSByEPSG(3857);
  auto raster = TTestRasterLayer::Picture(folder.Path(QStringLiteral("trans.png")), PixelTestImage(10, 5));
  raster->SetCSByEPSG(4326);
  auto *layer = static_cast<TTestRasterLayer *>(viewer.Add(std::move(raster)));
  T_TransClass trans(layer);
  const TGIS_Extent map = trans.LayerToMapExtent(layer->Extent());
  // There and back again gives the layer's own extent, compared in degrees and so with a looser
  // tolerance than the default.
  ExpectGeorefExtent(trans.MapToLayerExtent(map), layer->Extent(), 1e-7);
  // The lower left corner of the layer must land on the lower left corner of the map extent,
  // because Mercator keeps meridians and parallels parallel to the axes.
  const TGIS_Point p = trans.ProjectPoint({10, 40});
  EXPECT_FALSE(trans.RangeError);
  EXPECT_NEAR(p.X, map.XMin, 1e-6);
  EXPECT_NEAR(p.Y, map.YMin, 1e-6);
  // Without a viewer the layer's own extent, whatever is asked, and points as they are: one beyond
  // 1e30 is out of range.
  auto alone = TTestRasterLayer::Picture(folder.Path(QStringLiteral("trans.png")), PixelTestImage(10, 5));
  alone->Open();
  T_TransClass own(alone.get());
  ExpectGeorefExtent(own.LayerToMapExtent({0, 0, 1, 1}), alone->Extent());
  own.ProjectPoint({2e30, 0});
  EXPECT_TRUE(own.RangeError);
  // RangeError describes the latest call only: a point within range clears what the one before it
  // set.
  own.ProjectPoint({1e29, 0});
  EXPECT_FALSE(own.RangeError);
}

TEST(PixelProjectedExtent, ARotatedViewKeepsTheCellsAndAnEmptyProjectionKeepsTheCounts)
{
  PixelFolder folder;
  TGIS_Viewer viewer;
  auto *layer = static_cast<TTestRasterLayer *>(
    viewer.Add(TTestRasterLayer::Picture(folder.Path(QStringLiteral("rot.png")), PixelTestImage(10, 10))));
  viewer.SetRotationAngle(std::numbers::pi / 2);
  layer->RecalcProjectedExtent();
  EXPECT_EQ(layer->CellWidth() * layer->CellHeight(), 100) << "a quarter turn keeps the square's cells";

  // A raster squeezed to a line turns into a line of no width: nothing to share the cells over.
  layer->SetExtent({0, 5, 10, 5});
  layer->RecalcProjectedExtent();
  // The counts from the previous calculation stay. Sharing cells by an aspect with a zero side
  // would divide by zero, which the isfinite checks on the scales would show.
  EXPECT_EQ(layer->CellWidth(), 10);
  EXPECT_EQ(layer->CellHeight(), 10);
  EXPECT_TRUE(std::isfinite(layer->scaleX));
  EXPECT_TRUE(std::isfinite(layer->scaleY));
}
