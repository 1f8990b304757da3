// The transformation grid against GDAL's warper and on the map: reprojected pictures and grids,
// rotated world files and views, cutting polygons, the central meridian guard, alpha, and the tile
// path that re-describes the layer for one tile.

#include "tests/gis/raster/PixelTestSupport.h"

#include "gis/raster/GisPixelTransClass.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/vector/GisWKTReader.h"
#include "gis/viewer/GisTransformPolynomial.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"

#include <QFile>
#include <QImage>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

const TGIS_Extent WorldMercatorWindow{-20037508.342789244, -15000000, 20037508.342789244, 15000000};
const TGIS_Extent WorldEuropeWindow{2000000, 1000000, 7000000, 5500000};

TTestRasterLayer *AddTransLayer(TGIS_Viewer &_viewer, std::unique_ptr<TTestRasterLayer> _layer)
{
  TTestRasterLayer *raw = _layer.get();
  _viewer.Add(std::move(_layer));
  return raw;
}

// The world picture in degrees (EPSG 4326) in a viewer of the system.
TTestRasterLayer *AddWorldPicture(TGIS_Viewer &_viewer, int32_t _epsg)
{
  _viewer.SetCSByEPSG(_epsg);
  auto layer = TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("world360x180.png")));
  layer->SetCSByEPSG(4326);
  TTestRasterLayer *raw = AddTransLayer(_viewer, std::move(layer));
  raw->RecalcProjectedExtent();
  return raw;
}

// What TransformToBuffer fills for the extent, as a picture (top row first).
QImage TransformedPicture(TTestRasterLayer &_layer, const TGIS_Extent &_extent, int _width, int _height)
{
  const int pitch = (3 * _width + 3) / 4 * 4;
  std::vector<uint8_t> buffer(std::size_t(pitch) * _height, 0xAB);
  T_TransClass trans(&_layer);
  trans.TransformToBuffer(buffer.data(), _extent, false, _height, _width);
  QImage image(_width, _height, QImage::Format_RGB32);
  for (int y = 0; y < _height; ++y)
    for (int x = 0; x < _width; ++x) {
      const uint8_t *p = buffer.data() + std::size_t(_height - 1 - y) * pitch + 3 * x;
      image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
    }
  return image;
}

QImage TransFixtureImage(const char *_name)
{
  return QImage(PixelFixture(QString::fromLatin1(_name))).convertToFormat(QImage::Format_RGB32);
}

void KeepTransRender(const QImage &_image, const char *_name)
{
  const QByteArray folder = qgetenv("CARTEVA_RENDER_DIR");
  if (!folder.isEmpty())
    _image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromLatin1(_name) + QStringLiteral(".png"));
}

bool TransIsBlack(QRgb _p) { return (_p & 0xFFFFFF) == 0; }

// Pixels with no black pixel (no source, in either picture) within two pixels: the raster's inside
// away from its outline.
bool AwayFromOutline(const QImage &_a, const QImage &_b, int _x, int _y)
{
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int x = _x + dx, y = _y + dy;
      if (x < 0 || y < 0 || x >= _a.width() || y >= _a.height())
        return false;
      if (TransIsBlack(_a.pixel(x, y)) || TransIsBlack(_b.pixel(x, y)))
        return false;
    }
  return true;
}

// A pixel next to one of another colour: a block edge, where resamplers blend.
bool OnTransBlockEdge(const QImage &_image, int _x, int _y)
{
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = _x + dx, y = _y + dy;
      if (x >= 0 && y >= 0 && x < _image.width() && y < _image.height() && _image.pixel(x, y) != _image.pixel(_x, _y))
        return true;
    }
  return false;
}

// The mean absolute difference per channel away from the outline, and how many pixels it covers.
double MeanAbsoluteDifference(const QImage &_ours, const QImage &_reference, int &_compared)
{
  double sum = 0;
  _compared = 0;
  for (int y = 0; y < _reference.height(); ++y)
    for (int x = 0; x < _reference.width(); ++x) {
      if (!AwayFromOutline(_ours, _reference, x, y))
        continue;
      const QRgb a = _ours.pixel(x, y), b = _reference.pixel(x, y);
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
      ++_compared;
    }
  return _compared ? sum / (3.0 * _compared) : 1e9;
}

// The centres of the dark runs (graticule lines) along a row or a column of a picture.
std::vector<double> LineCentres(const QImage &_image, int _index, bool _row)
{
  std::vector<double> centres;
  const int count = _row ? _image.width() : _image.height();
  int start = -1;
  for (int i = 0; i <= count; ++i) {
    const bool dark = i < count && qGray(_row ? _image.pixel(i, _index) : _image.pixel(_index, i)) < 70 &&
                      !TransIsBlack(_row ? _image.pixel(i, _index) : _image.pixel(_index, i));
    if (dark && start < 0)
      start = i;
    if (!dark && start >= 0) {
      centres.push_back((start + i - 1) / 2.0);
      start = -1;
    }
  }
  return centres;
}

// Every graticule line GDAL draws across the row or column lies within a pixel of one of ours.
void ExpectLinesWithinAPixel(const QImage &_ours, const QImage &_reference, int _index, bool _row)
{
  // A row or column that runs along a graticule line crosses none: the next one is taken.
  const int count = _row ? _reference.width() : _reference.height();
  for (int tries = 0; tries < 6; ++tries) {
    int dark = 0;
    for (int i = 0; i < count; ++i)
      dark += qGray(_row ? _reference.pixel(i, _index) : _reference.pixel(_index, i)) < 70;
    if (dark < count / 3)
      break;
    _index += 2;
  }
  SCOPED_TRACE(testing::Message() << (_row ? "row " : "column ") << _index);
  const std::vector<double> reference = LineCentres(_reference, _index, _row);
  const std::vector<double> ours = LineCentres(_ours, _index, _row);
  EXPECT_GE(reference.size(), 3u);
  for (double centre : reference) {
    double nearest = 1e9;
    for (double mine : ours)
      nearest = std::min(nearest, std::abs(mine - centre));
    EXPECT_LE(nearest, 1.0) << "GDAL's line at " << centre;
  }
}

} // namespace

// The world picture in degrees drawn in Web Mercator and in the European equal-area system equals
// gdalwarp -r bilinear of the same extent and size (COMMANDS.txt) within 2 levels on average, and
// the graticule lines land within a pixel of GDAL's.
TEST(PixelTransformReprojection, WorldPictureMatchesGdalwarp)
{
  struct TCase
  {
    int32_t Epsg;
    TGIS_Extent Extent;
    const char *Reference;
    std::vector<int> Rows, Columns;
  };
  const TCase cases[] = {
    {3857, WorldMercatorWindow, "world-3857.png", {40, 150, 260}, {37, 200, 355}},
    {3035, WorldEuropeWindow, "world-3035.png", {30, 110, 200}, {25, 125, 230}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Epsg);
    const QImage reference = TransFixtureImage(c.Reference);
    ASSERT_FALSE(reference.isNull());
    TGIS_Viewer viewer;
    TTestRasterLayer *layer = AddWorldPicture(viewer, c.Epsg);
    const QImage ours = TransformedPicture(*layer, c.Extent, reference.width(), reference.height());
    KeepTransRender(ours, c.Epsg == 3857 ? "transform-world-3857" : "transform-world-3035");
    int compared = 0;
    const double difference = MeanAbsoluteDifference(ours, reference, compared);
    EXPECT_LT(difference, 2.0);
    RecordProperty(c.Epsg == 3857 ? "mae3857" : "mae3035", QString::number(difference).toStdString());
    EXPECT_GT(compared, reference.width() * reference.height() / 2);
    for (int row : c.Rows)
      ExpectLinesWithinAPixel(ours, reference, row, true);
    for (int column : c.Columns)
      ExpectLinesWithinAPixel(ours, reference, column, false);
  }
}

// A grid in degrees resampled into Web Mercator agrees with gdalwarp -r bilinear's values.
TEST(PixelTransformReprojection, GridMatchesGdalwarpValues)
{
  // The source of the reference: two-degree cells over -180..180, -60..60 (make_transform_fixtures.py).
  TGIS_GridArray source(60, TGIS_SingleArray(180));
  for (int r = 0; r < 60; ++r)
    for (int c = 0; c < 180; ++c) {
      const double lon = -179 + 2 * c, lat = 59 - 2 * r;
      source[std::size_t(r)][std::size_t(c)] = float(500 + 2 * lon + 3 * lat + 50 * std::sin(lon / 20));
    }
  QFile file(PixelFixture(QStringLiteral("grid-3857.asc")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  ASSERT_GT(lines.size(), 7 + 66);
  const int columns = lines[0].simplified().split(' ')[1].toInt();
  const int rows = lines[1].simplified().split(' ')[1].toInt();
  ASSERT_EQ(columns, 100);
  ASSERT_EQ(rows, 67);

  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("wave.gdw")), "2\n0\n0\n-2\n-179\n59\n");
  TGIS_Viewer viewer;
  viewer.SetCSByEPSG(3857);
  auto grid = TTestRasterLayer::Grid(folder.Path(QStringLiteral("wave.grd")), source);
  grid->SetCSByEPSG(4326);
  TTestRasterLayer *layer = AddTransLayer(viewer, std::move(grid));
  layer->RecalcProjectedExtent();
  TGIS_GridArray ours(std::size_t(rows), TGIS_SingleArray(std::size_t(columns), -1.0f));
  T_TransClass trans(layer);
  trans.TransformGrid(ours, TGIS_Extent{-9000000, -6000000, 9000000, 6000000}, columns, rows);
  int compared = 0;
  for (int r = 0; r < rows; ++r) {
    const QList<QByteArray> values = lines[7 + r].simplified().split(' ');
    ASSERT_EQ(values.size(), columns);
    for (int c = 0; c < columns; ++c) {
      const double expected = values[c].toDouble();
      ASSERT_NE(ours[std::size_t(r)][std::size_t(c)], -1.0f) << r << "," << c << " not written";
      EXPECT_NEAR(ours[std::size_t(r)][std::size_t(c)], expected, 1e-3 * std::abs(expected)) << r << "," << c;
      ++compared;
    }
  }
  EXPECT_EQ(compared, rows * columns);
}

// A world file rotated by 30 degrees draws as gdalwarp draws the same file north up.
TEST(PixelTransformRotation, RotatedWorldFileMatchesGdalwarp)
{
  const QImage reference = TransFixtureImage("blocks-rot30-northup.png");
  ASSERT_FALSE(reference.isNull());
  PixelFolder folder;
  QFile::copy(PixelFixture(QStringLiteral("blocks-rot30.pgw")), folder.Path(QStringLiteral("rot.pgw")));
  TGIS_Viewer viewer;
  auto picture = TTestRasterLayer::Picture(folder.Path(QStringLiteral("rot.png")),
                                           QImage(PixelFixture(QStringLiteral("blocks64x48.png"))));
  TTestRasterLayer *layer = AddTransLayer(viewer, std::move(picture));
  layer->RecalcProjectedExtent();
  ASSERT_TRUE(layer->baseRotation);
  const QImage ours = TransformedPicture(*layer, TGIS_Extent{950, 1000, 1800, 1800}, 170, 160);
  KeepTransRender(ours, "transform-rotated-world-file");
  int compared = 0;
  // The blocks' sharp edges differ where the two resamplers round a sub-pixel apart.
  EXPECT_LT(MeanAbsoluteDifference(ours, reference, compared), 4.0);
  EXPECT_GT(compared, 5000);
}

// A view turned by 30 degrees puts each block's centre where the view's turn takes it.
TEST(PixelTransformRotation, ViewRotationPutsBlocksAtTheirTurnedPositions)
{
  auto viewer = std::make_unique<TGIS_ViewerBmp>(300, 300);
  viewer->SetColor(TColor(0xFFFFFF));
  viewer->SetRestrictedDrag(false);
  TTestRasterLayer *layer =
    AddTransLayer(*viewer, TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("blocks64x48.png"))));
  viewer->SetVisibleExtent({900, 900, 1740, 1580});
  viewer->SetRotationPoint(TGIS_Point{1320, 1240});
  viewer->SetRotationAngle(30 * 3.14159265358979323846 / 180);
  layer->RecalcProjectedExtent();
  ASSERT_TRUE(layer->NeedsTransformedDraw());
  viewer->Draw();
  const QImage drawn = viewer->Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
  KeepTransRender(drawn, "transform-view-rotated-30");
  const QImage blocks = TransFixtureImage("blocks64x48.png");
  int probes = 0;
  for (int by = 0; by < 6; ++by)
    for (int bx = 0; bx < 8; ++bx) {
      // Block (bx, by) is centred on pixel (8 bx + 4, 8 by + 4), at 1000 + 10 (8 bx + 4) east.
      const TGIS_Point centre{1000 + 10 * (8 * bx + 4.0), 1480 - 10 * (8 * by + 4.0)};
      const TPoint screen = viewer->MapToScreen(viewer->RotatedPoint(centre));
      if (screen.X < 2 || screen.Y < 2 || screen.X > 297 || screen.Y > 297)
        continue;
      ++probes;
      EXPECT_EQ(drawn.pixel(screen.X, screen.Y) & 0xFFFFFF, blocks.pixel(8 * bx + 4, 8 * by + 4) & 0xFFFFFF)
        << "block " << bx << "," << by << " at " << screen.X << "," << screen.Y;
    }
  EXPECT_GE(probes, 30);
  // The corners of the view beyond the turned raster show the background.
  EXPECT_EQ(drawn.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
}

// A layer in degrees in a system turning about 150 degrees east reads nothing west of 30 degrees
// west (half a turn from it), and the drawing has no streak across the map.
TEST(PixelTransformReprojection, CentralMeridianLimitsTheColumnsRead)
{
  auto viewer = std::make_unique<TGIS_ViewerBmp>(400, 300);
  viewer->SetColor(TColor(0xFFFFFF));
  viewer->SetRestrictedDrag(false);
  viewer->SetCSByEPSG(3832);
  auto picture = TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("world360x180.png")));
  picture->SetCSByEPSG(4326);
  TTestRasterLayer *layer = AddTransLayer(*viewer, std::move(picture));
  layer->RecalcProjectedExtent();
  viewer->SetVisibleExtent(TGIS_Extent{-20037508, -15000000, 20037508, 15000000});
  layer->LowestPixelRead = INT32_MAX;
  viewer->Draw();
  // Column 150 is centred on 29.5 degrees west: the first column at or east of 30 degrees west.
  EXPECT_NE(layer->LowestPixelRead, INT32_MAX) << "something was read";
  EXPECT_GE(layer->LowestPixelRead, 150);
  const QImage drawn = viewer->Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
  KeepTransRender(drawn, "transform-world-3832");
  KeepTransRender(TransformedPicture(*layer, viewer->VisibleExtent(), 400, 300), "transform-world-3832-grid");
  // West of 30 degrees west the source is not read: the map east of the source's end stays
  // transparent, and the part drawn reaches the map's western edge.
  EXPECT_EQ(drawn.pixel(380, 150) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(drawn.pixel(2, 150) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(drawn.pixel(225, 150) & 0xFFFFFF, 0xFFFFFFu);
  // No row is drawn across the whole map: what wraps at the antimeridian would streak so.
  int crossing = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    int coloured = 0;
    for (int x = 0; x < drawn.width(); ++x)
      coloured += (drawn.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    crossing += coloured > drawn.width() * 95 / 100;
  }
  EXPECT_EQ(crossing, 0);
}

// A triangle cuts everything outside it away; a polygon with a hole leaves the hole transparent;
// the area outside the source stays transparent too.
TEST(PixelTransformCutting, PolygonsCutTheRaster)
{
  struct TCase
  {
    const char *Name;
    const char *Wkt;
    std::vector<std::pair<double, double>> Inside, Outside;
  };
  const TCase cases[] = {
    {"triangle",
     "POLYGON((1050 1050,1600 1050,1050 1450,1050 1050))",
     {{1100, 1100}, {1300, 1150}},
     {{1550, 1400}, {1400, 1420}, {1020, 1020}}},
    {"with a hole",
     "POLYGON((1020 1020,1620 1020,1620 1460,1020 1460,1020 1020),(1200 1150,1400 1150,1400 1350,1200 1350,1200 1150))",
     {{1100, 1100}, {1500, 1400}},
     {{1300, 1250}, {1250, 1200}, {1010, 1010}}},
    {"beyond the source", "POLYGON((900 900,1740 900,1740 1580,900 1580,900 900))", {{1300, 1250}}, {{950, 950}, {1700, 1550}}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    auto viewer = std::make_unique<TGIS_ViewerBmp>(84, 68);
    viewer->SetColor(TColor(0xFFFFFF));
    viewer->SetRestrictedDrag(false);
    auto picture = TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("blocks64x48.png")));
    std::unique_ptr<TGIS_Shape> shape = GisShapeFromWKT(QString::fromLatin1(c.Wkt));
    ASSERT_TRUE(dynamic_cast<TGIS_ShapePolygon *>(shape.get()));
    picture->SetCuttingPolygon(std::unique_ptr<TGIS_ShapePolygon>(static_cast<TGIS_ShapePolygon *>(shape.release())));
    AddTransLayer(*viewer, std::move(picture));
    viewer->SetVisibleExtent({900, 900, 1740, 1580});
    viewer->Draw();
    const QImage drawn = viewer->Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
    KeepTransRender(drawn.scaled(drawn.size() * 4),
                    (QStringLiteral("transform-cut-") + QString::fromLatin1(c.Name).replace(QLatin1Char(' '), QLatin1Char('-')))
                      .toLatin1()
                      .constData());
    const QImage blocks = TransFixtureImage("blocks64x48.png");
    for (const auto &[x, y] : c.Inside) {
      const TPoint s = viewer->MapToScreen(TGIS_Point{x, y});
      const QRgb expected = blocks.pixel(int((x - 1000) / 10), int((1480 - y) / 10));
      EXPECT_EQ(drawn.pixel(s.X, s.Y) & 0xFFFFFF, expected & 0xFFFFFF) << "inside at " << x << "," << y;
    }
    for (const auto &[x, y] : c.Outside) {
      const TPoint s = viewer->MapToScreen(TGIS_Point{x, y});
      EXPECT_EQ(drawn.pixel(s.X, s.Y) & 0xFFFFFF, 0xFFFFFFu) << "outside at " << x << "," << y;
    }
  }
}

// Polygons that enclose nothing cut everything away and never write outside the output.
TEST(PixelTransformCutting, DegeneratePolygonsProduceNothing)
{
  const char *polygons[] = {"POLYGON EMPTY", "POLYGON((1100 1100,1100 1100,1100 1100,1100 1100))",
                            "POLYGON((1050 1050,1600 1450,1600 1050,1050 1450,1050 1050))"};
  for (const char *wkt : polygons) {
    SCOPED_TRACE(wkt);
    PixelFolder folder;
    TGIS_Viewer viewer;
    auto picture = TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("blocks64x48.png")));
    std::unique_ptr<TGIS_Shape> shape = GisShapeFromWKT(QString::fromLatin1(wkt));
    auto *polygon = dynamic_cast<TGIS_ShapePolygon *>(shape.get());
    if (!polygon)
      continue;
    picture->SetCuttingPolygon(std::unique_ptr<TGIS_ShapePolygon>(static_cast<TGIS_ShapePolygon *>(shape.release())));
    TTestRasterLayer *layer = AddTransLayer(viewer, std::move(picture));
    const int width = 64, height = 48, pitch = (3 * width + 3) / 4 * 4;
    std::vector<uint8_t> buffer(std::size_t(pitch) * height + 64, 0xCD);
    T_TransClass trans(layer);
    trans.TransformToBuffer(buffer.data(), TGIS_Extent{1000, 1000, 1640, 1480}, false, height, width);
    for (std::size_t i = std::size_t(pitch) * height; i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], 0xCD) << "written beyond the output";
    if (std::string(wkt).find("1600 1450") != std::string::npos) {
      // The bow tie's two lobes are inside (even-odd), its waist's sides outside.
      const int pitchRow = pitch;
      const auto black = [&](int _col, int _rowFromBottom) {
        const uint8_t *p = buffer.data() + std::size_t(_rowFromBottom) * pitchRow + 3 * _col;
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
      };
      EXPECT_FALSE(black(10, 24)) << "left lobe";
      EXPECT_TRUE(black(33, 8)) << "below the waist";
    } else {
      for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
          const uint8_t *p = buffer.data() + std::size_t(row) * pitch + 3 * col;
          ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << col << "," << row;
        }
    }
  }
}

// With ExtraFill a black first column beside a coloured second one takes the second's colours.
TEST(PixelTransformCutting, ExtraFillFillsTheFirstColumn)
{
  TGIS_Viewer viewer;
  auto picture = TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("blocks64x48.png")));
  // A cut that leaves the first output column out.
  std::unique_ptr<TGIS_Shape> shape = GisShapeFromWKT(QStringLiteral("POLYGON((1012 990,1700 990,1700 1490,1012 1490,1012 990))"));
  picture->SetCuttingPolygon(std::unique_ptr<TGIS_ShapePolygon>(static_cast<TGIS_ShapePolygon *>(shape.release())));
  TTestRasterLayer *layer = AddTransLayer(viewer, std::move(picture));
  const int width = 64, height = 48, pitch = (3 * width + 3) / 4 * 4;
  for (const bool fill : {false, true}) {
    SCOPED_TRACE(fill ? "ExtraFill" : "plain");
    layer->SetExtraFill(fill);
    std::vector<uint8_t> buffer(std::size_t(pitch) * height, 0xCD);
    T_TransClass trans(layer);
    trans.TransformToBuffer(buffer.data(), TGIS_Extent{1000, 1000, 1640, 1480}, false, height, width);
    const uint8_t *first = buffer.data() + std::size_t(20) * pitch;
    const uint8_t *second = first + 3;
    ASSERT_FALSE(second[0] == 0 && second[1] == 0 && second[2] == 0);
    if (fill)
      EXPECT_EQ(0, std::memcmp(first, second, 3));
    else
      EXPECT_TRUE(first[0] == 0 && first[1] == 0 && first[2] == 0);
  }
}

// Bad requests produce nothing: no io image, no write outside the output.
TEST(PixelTransformBadInput, RequestsThatProduceNothing)
{
  struct TCase
  {
    const char *Name;
    TGIS_Extent Extent;
    int32_t Width, Height;
  };
  const TCase cases[] = {
    {"zero width", {1100, 1100, 1100, 1400}, 32, 32},
    {"zero height", {1100, 1200, 1400, 1200}, 32, 32},
    {"no pixels", {1100, 1100, 1400, 1400}, 0, 32},
    {"negative size", {1100, 1100, 1400, 1400}, 32, -5},
    {"not a number", {std::nan(""), 1100, 1400, 1400}, 32, 32},
    {"beyond the raster", {5000, 5000, 6000, 6000}, 32, 32},
  };
  TGIS_Viewer viewer;
  TTestRasterLayer *layer =
    AddTransLayer(viewer, TTestRasterLayer::PictureFile(PixelFixture(QStringLiteral("blocks64x48.png"))));
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    T_TransClass trans(layer);
    trans.Prepare(c.Extent, c.Width, c.Height);
    EXPECT_TRUE(trans.iowidth == 0 || trans.ioheight == 0);
    std::vector<uint8_t> buffer(4096, 0xCD);
    T_TransClass output(layer);
    EXPECT_TRUE(output.TransformToBuffer(buffer.data(), c.Extent, true, std::min(c.Height, 8), std::min(c.Width, 8)));
    for (std::size_t i = 8 * 24; i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], 0xCD);
  }
  // A layer with an empty extent.
  TGIS_Viewer empty;
  PixelFolder folder;
  TTestRasterLayer *unplaced = AddTransLayer(
    empty, TTestRasterLayer::Picture(folder.Path(QStringLiteral("none.png")), PixelTestImage(4, 4)));
  unplaced->SetExtent(TGIS_Extent{10, 10, 10, 20});
  T_TransClass trans(unplaced);
  trans.Prepare(TGIS_Extent{0, 0, 100, 100}, 10, 10);
  EXPECT_EQ(trans.iowidth, 0);
}

// Alpha: TransformToBufferAlpha interpolates the source alpha, TransformToBitmap takes the alpha of
// the nearest source pixel.
TEST(PixelTransformAlpha, BufferInterpolatesBitmapTakesTheNearest)
{
  // Two columns: red (and so alpha, band 3) 0 on the left, 200 on the right.
  QImage picture(2, 2, QImage::Format_RGB888);
  for (int y = 0; y < 2; ++y) {
    picture.setPixel(0, y, qRgb(1, 90, 90));
    picture.setPixel(1, y, qRgb(201, 90, 90));
  }
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("a.pgw")), "1\n0\n0\n-1\n0.5\n1.5\n");
  TGIS_ViewerBmp viewer(8, 8);
  auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("a.png")), picture);
  layer->PixelParams()->SetAlphaBand(3);
  TTestRasterLayer *raw = AddTransLayer(viewer, std::move(layer));
  raw->PrepareDrawSettings();
  ASSERT_TRUE(raw->isPartialTransparent);
  // Eight output columns over the two source pixels: centres at 0.125, 0.375, ... 1.875.
  std::vector<uint8_t> alpha(8 * 2, 0xEE);
  std::vector<uint8_t> buffer(((3 * 8 + 3) / 4 * 4) * 2, 0);
  raw->alphaBuffer = alpha.data();
  {
    T_TransClass trans(raw);
    trans.TransformToBufferAlpha(buffer.data(), TGIS_Extent{0, 0, 2, 2}, false, 2, 8);
  }
  EXPECT_EQ(raw->alphaBuffer, alpha.data()) << "the layer's alpha buffer is given back";
  // Column 3 (centre 0.875) lies 3/8 of the way from the first pixel's centre (0.5) to the second's.
  EXPECT_NEAR(alpha[3], 0.625 * 1 + 0.375 * 201, 1.0);
  EXPECT_NEAR(alpha[4], 0.375 * 1 + 0.625 * 201, 1.0);
  EXPECT_LE(alpha[0], 2);
  EXPECT_GE(alpha[7], 200);

  std::vector<uint8_t> bitmapAlpha(8 * 2, 0xEE);
  raw->alphaBuffer = bitmapAlpha.data();
  TBitmap bitmap(8, 2, pf24bit);
  {
    T_TransClass trans(raw);
    trans.TransformToBitmap(bitmap, TGIS_Extent{0, 0, 2, 2}, 8, 2);
  }
  EXPECT_EQ(raw->alphaBuffer, bitmapAlpha.data());
  raw->alphaBuffer = nullptr;
  for (int col = 0; col < 8; ++col)
    EXPECT_TRUE(bitmapAlpha[std::size_t(col)] <= 2 || bitmapAlpha[std::size_t(col)] >= 200)
      << "column " << col << " alpha " << int(bitmapAlpha[std::size_t(col)]);
}

// The tile path: a tile in layer units in a reprojected view is drawn, and the layer's description
// is the same after as before, also when nothing is drawn and when the reader throws.
TEST(PixelTransformTiles, DrawReprojectedRestoresTheLayer)
{
  struct TDescription
  {
    TGIS_Extent Projected, BaseProjected, Extent;
    double ScaleX, ScaleY;
    int32_t CellWidth, CellHeight, BitWidth, BitHeight, BaseWidth, BaseHeight;
    bool operator==(const TDescription &_o) const
    {
      const auto same = [](const TGIS_Extent &_a, const TGIS_Extent &_b) {
        return _a.XMin == _b.XMin && _a.YMin == _b.YMin && _a.XMax == _b.XMax && _a.YMax == _b.YMax;
      };
      return same(Projected, _o.Projected) && same(BaseProjected, _o.BaseProjected) && same(Extent, _o.Extent) &&
             ScaleX == _o.ScaleX && ScaleY == _o.ScaleY && CellWidth == _o.CellWidth && CellHeight == _o.CellHeight &&
             BitWidth == _o.BitWidth && BitHeight == _o.BitHeight && BaseWidth == _o.BaseWidth &&
             BaseHeight == _o.BaseHeight;
    }
  };
  const auto describe = [](TTestRasterLayer &_l) {
    return TDescription{_l.ProjectedExtent(), _l.baseProjectedExtent, _l.Extent(), _l.scaleX, _l.scaleY,
                        _l.FCellWidth, _l.FCellHeight, _l.FBitWidth, _l.FBitHeight, _l.baseCellWidth,
                        _l.baseCellHeight};
  };
  struct TCase
  {
    const char *Name;
    TGIS_Extent Tile;
    bool Throws;
    bool Drawn;
  };
  const TGIS_Extent tile{-180, -80, 180, 80};
  const TCase cases[] = {
    {"the whole layer", tile, false, true},
    {"beyond the layer", {200, 0, 260, 40}, false, false},
    {"a reader that throws", tile, true, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    auto viewer = std::make_unique<TGIS_ViewerBmp>(200, 150);
    viewer->SetColor(TColor(0xFFFFFF));
    viewer->SetRestrictedDrag(false);
    TTestRasterLayer *layer = AddWorldPicture(*viewer, 3857);
    viewer->SetVisibleExtent(WorldMercatorWindow);
    if (c.Throws)
      layer->OnReadLine = [](int32_t) { throw std::runtime_error("unreadable"); };
    bool drawn = false, threw = false, asked = false;
    TDescription before{}, after{};
    layer->OnPaintLayer = [&](TGIS_Object *, TGIS_LayerAbstract *) {
      asked = true;
      before = describe(*layer);
      try {
        drawn = layer->DrawReprojected(c.Tile, false);
      } catch (const std::runtime_error &) {
        threw = true;
      }
      after = describe(*layer);
    };
    viewer->Draw();
    ASSERT_TRUE(asked);
    EXPECT_EQ(drawn, c.Drawn);
    EXPECT_EQ(threw, c.Throws);
    EXPECT_TRUE(after == before);
    if (c.Drawn) {
      const QImage image = viewer->Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
      const TPoint centre = viewer->MapToScreen(TGIS_Point{1000000, 1000000});
      EXPECT_NE(image.pixel(centre.X, centre.Y) & 0xFFFFFF, 0xFFFFFFu) << "the tile shows";
    }
    EXPECT_EQ(layer->alphaBuffer, nullptr);
  }
}

// A first-order rectification that only shifts and scales draws as the same picture placed by the
// equivalent world file (drawn directly), within a pixel.
TEST(PixelTransformRectification, FirstOrderDrawsAsTheEquivalentWorldFile)
{
  const auto drawBlocks = [](const QString &_worldFile, bool _rectified) {
    PixelFolder folder;
    WritePixelSideFile(folder.Path(QStringLiteral("b.pgw")), _worldFile.toLatin1());
    auto viewer = std::make_unique<TGIS_ViewerBmp>(128, 96);
    viewer->SetColor(TColor(0xFFFFFF));
    viewer->SetRestrictedDrag(false);
    auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("b.png")),
                                           QImage(PixelFixture(QStringLiteral("blocks64x48.png"))));
    TTestRasterLayer *raw = AddTransLayer(*viewer, std::move(layer));
    if (_rectified) {
      // Layer 1000..1640 x 1000..1480 onto half its size moved to (800, 700).
      auto polynomial = std::make_unique<TGIS_TransformPolynomial>();
      int uid = 0;
      for (const auto &[x, y] : {std::pair{1000.0, 1000.0}, std::pair{1640.0, 1000.0}, std::pair{1640.0, 1480.0},
                                 std::pair{1000.0, 1480.0}, std::pair{1320.0, 1240.0}})
        polynomial->AddPoint(TGIS_Point{x, y}, TGIS_Point{0.5 * x + 300, 0.5 * y + 200}, ++uid);
      EXPECT_TRUE(polynomial->Prepare(gisPolynomialOrderFirst));
      raw->SetTransform(std::move(polynomial));
      raw->RecalcProjectedExtent();
      EXPECT_TRUE(raw->NeedsTransformedDraw());
    }
    viewer->SetVisibleExtent({800, 700, 1120, 940});
    viewer->Draw();
    return viewer->Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
  };
  const QImage direct = drawBlocks(QStringLiteral("5\n0\n0\n-5\n802.5\n937.5\n"), false);
  const QImage rectified = drawBlocks(QStringLiteral("10\n0\n0\n-10\n1005\n1475\n"), true);
  KeepTransRender(rectified, "transform-rectified-order1");
  KeepTransRender(direct, "transform-rectified-order1-direct");
  int compared = 0, matched = 0;
  for (int y = 0; y < direct.height(); ++y)
    for (int x = 0; x < direct.width(); ++x) {
      // Within a pixel: some pixel of the neighbourhood of the direct drawing has the colour.
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= direct.width() || ny >= direct.height())
            continue;
          const QRgb a = direct.pixel(nx, ny), b = rectified.pixel(x, y);
          found = std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
                  std::abs(qBlue(a) - qBlue(b)) <= 2;
        }
      // Bilinear blending on block edges gives colours between two blocks.
      ++compared;
      matched += found;
      EXPECT_TRUE(found || OnTransBlockEdge(direct, x, y)) << x << "," << y;
    }
  // Bilinear blending takes about a pixel on each side of every block edge (16 pixels a block),
  // about a fifth of the pixels.
  EXPECT_GT(matched, compared * 7 / 10);
}

// A second-order rectification matches gdalwarp -order 2 with the same control points.
TEST(PixelTransformRectification, SecondOrderMatchesGdalwarp)
{
  const QImage reference = TransFixtureImage("blocks-order2.png");
  ASSERT_FALSE(reference.isNull());
  QFile file(PixelFixture(QStringLiteral("gcp-blocks-order2.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  auto polynomial = std::make_unique<TGIS_TransformPolynomial>();
  int uid = 0;
  for (const QByteArray &line : file.readAll().split('\n')) {
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() == 5 && f[0] == "gcp")
      // Pixel and line corners are the layer's x and -y (the world file below).
      polynomial->AddPoint(TGIS_Point{f[1].toDouble(), -f[2].toDouble()}, TGIS_Point{f[3].toDouble(), f[4].toDouble()},
                           ++uid);
  }
  ASSERT_EQ(polynomial->PointsCount(), 8);
  ASSERT_TRUE(polynomial->Prepare(gisPolynomialOrderSecond));
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("g.pgw")), "1\n0\n0\n-1\n0.5\n-0.5\n");
  TGIS_Viewer viewer;
  TTestRasterLayer *layer = AddTransLayer(
    viewer, TTestRasterLayer::Picture(folder.Path(QStringLiteral("g.png")), QImage(PixelFixture(QStringLiteral("blocks64x48.png")))));
  layer->SetTransform(std::move(polynomial));
  layer->RecalcProjectedExtent();
  const QImage ours = TransformedPicture(*layer, TGIS_Extent{80, 240, 440, 520}, 180, 140);
  KeepTransRender(ours, "transform-rectified-order2");
  int compared = 0;
  EXPECT_LT(MeanAbsoluteDifference(ours, reference, compared), 4.0);
  EXPECT_GT(compared, 180 * 140 / 2);
}
