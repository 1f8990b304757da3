// The grid layer against GDAL's reading of the same files (tests/fixtures/raster/COMMANDS.txt):
// the geoid window in every form, hand-made headers for the placement rules, row-offset mode, and
// damaged files that must open empty or fail with the read error, never crash.

#include "tests/gis/raster/PixelTestSupport.h"
#include "tests/support/ReferenceTools.h"

#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/raster/GisLayerGRD.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Bitmap.h"

#include <QDataStream>
#include <QImage>
#include <QTextStream>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct TGridReference
{
  TGIS_Extent Extent{};
  double Min = 0, Max = 0;
  struct TCell
  {
    double X, Y, Value;
  };
  std::vector<TCell> Cells;
};

// The "extent" line and the "cell" lines COMMANDS.txt recorded for a fixture.
TGridReference ReadGridReference(const QString &_fixture)
{
  TGridReference reference;
  QFile file(PixelFixture(_fixture + QStringLiteral(".gdal.txt")));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << _fixture.toStdString();
  QTextStream text(&file);
  while (!text.atEnd()) {
    const QStringList fields = text.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() == 7 && fields[0] == QStringLiteral("extent")) {
      reference.Extent = {fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble(), fields[4].toDouble()};
      reference.Min = fields[5].toDouble();
      reference.Max = fields[6].toDouble();
    } else if (fields.size() == 4 && fields[0] == QStringLiteral("cell")) {
      reference.Cells.push_back({fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble()});
    }
  }
  return reference;
}

std::unique_ptr<TGIS_LayerGRD> OpenGrid(const QString &_path)
{
  auto layer = std::make_unique<TGIS_LayerGRD>();
  layer->SetPath(_path);
  layer->Open();
  return layer;
}

// Renders kept for looking at: written to the folder CARTEVA_RENDER_DIR names, when it is set.
void KeepGridRender(const QImage &_image, const char *_name)
{
  const QByteArray folder = qgetenv("CARTEVA_RENDER_DIR");
  if (!folder.isEmpty())
    _image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromLatin1(_name) + QStringLiteral(".png"));
}

void WriteGridFile(const QString &_path, const QByteArray &_bytes) { WritePixelSideFile(_path, _bytes); }

// A Surfer 6 binary grid (rows from the south).
QByteArray Surfer6Bytes(uint16_t _columns, uint16_t _rows, const double (&_range)[6], const std::vector<float> &_values)
{
  QByteArray bytes("DSBB");
  bytes.append(reinterpret_cast<const char *>(&_columns), 2);
  bytes.append(reinterpret_cast<const char *>(&_rows), 2);
  bytes.append(reinterpret_cast<const char *>(_range), 48);
  bytes.append(reinterpret_cast<const char *>(_values.data()), qsizetype(_values.size() * 4));
  return bytes;
}

template <typename T> void GridFileAppendRaw(QByteArray &_bytes, T _value)
{
  _bytes.append(reinterpret_cast<const char *>(&_value), sizeof _value);
}

// A Surfer 7 binary grid: header, grid and data sections; _dataLength overrides the data length.
QByteArray Surfer7Bytes(int32_t _columns, int32_t _rows, double _zMin, double _zMax, const std::vector<double> &_values,
                        int32_t _gridLength = 72)
{
  QByteArray bytes("DSRB");
  GridFileAppendRaw<int32_t>(bytes, 4);
  GridFileAppendRaw<int32_t>(bytes, 2);
  bytes.append("GRID");
  GridFileAppendRaw<int32_t>(bytes, _gridLength);
  GridFileAppendRaw<int32_t>(bytes, _rows);
  GridFileAppendRaw<int32_t>(bytes, _columns);
  for (double value : {0.0, 0.0, 1.0, 1.0, _zMin, _zMax, 0.0, 1.70141e38})
    GridFileAppendRaw(bytes, value);
  bytes.append("DATA");
  GridFileAppendRaw<int32_t>(bytes, int32_t(_values.size() * 8));
  for (double value : _values)
    GridFileAppendRaw(bytes, value);
  return bytes;
}

} // namespace

// Every form of the geoid window reads as GDAL reads it: the extent, the range and a dozen cells
// located by map point.
TEST(GridLayer, GeoidWindowInEveryFormAgreesWithGdal)
{
  for (const char *name : {"geoid40x30.asc", "geoid40x30-ai.grd", "geoid40x30-ai.agr", "geoid40x30-gsag.grd",
                           "geoid40x30-gsbg.grd", "geoid40x30-gs7bg.grd"}) {
    SCOPED_TRACE(name);
    const QString fixture = QString::fromLatin1(name);
    const TGridReference reference = ReadGridReference(fixture);
    ASSERT_EQ(reference.Cells.size(), 12u);
    auto layer = OpenGrid(PixelFixture(fixture));
    EXPECT_EQ(layer->BitWidth(), 40);
    EXPECT_EQ(layer->BitHeight(), 30);
    EXPECT_NEAR(layer->Extent().XMin, reference.Extent.XMin, 1e-9);
    EXPECT_NEAR(layer->Extent().YMin, reference.Extent.YMin, 1e-9);
    EXPECT_NEAR(layer->Extent().XMax, reference.Extent.XMax, 1e-9);
    EXPECT_NEAR(layer->Extent().YMax, reference.Extent.YMax, 1e-9);
    EXPECT_NEAR(layer->MinHeight(), reference.Min, 5e-4);
    EXPECT_NEAR(layer->MaxHeight(), reference.Max, 5e-4);
    EXPECT_TRUE(layer->IsGridImage());
    for (const TGridReference::TCell &cell : reference.Cells) {
      TGIS_PixelBGR color;
      TGIS_DoubleArray values;
      bool transparent = true;
      ASSERT_TRUE(layer->Locate({cell.X, cell.Y}, color, values, transparent)) << cell.X << " " << cell.Y;
      ASSERT_EQ(values.size(), 1u);
      EXPECT_NEAR(values[0], cell.Value, 1e-4) << cell.X << " " << cell.Y;
      EXPECT_FALSE(transparent);
    }
    TGIS_PixelBGR color;
    TGIS_DoubleArray values;
    bool transparent = false;
    EXPECT_FALSE(layer->Locate({72.8, 4}, color, values, transparent)) << "west of the grid";
    EXPECT_FALSE(layer->Locate({std::nan(""), 4}, color, values, transparent));
  }
}

// The registry gives every form to the grid kind and declines a ".grd" that is neither.
TEST(GridLayer, RegistryOpensEveryFormAndDeclinesOtherGrd)
{
  RegisterBuiltinLayerKinds();
  for (const char *name : {"geoid40x30.asc", "geoid40x30-ai.grd", "geoid40x30-ai.agr", "geoid40x30-gsag.grd",
                           "geoid40x30-gsbg.grd", "geoid40x30-gs7bg.grd"}) {
    std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QStringLiteral("geoid"), PixelFixture(QString::fromLatin1(name)));
    EXPECT_TRUE(dynamic_cast<TGIS_LayerGRD *>(layer.get())) << name;
  }
  PixelFolder folder;
  QByteArray noise(3000, '\0');
  for (int i = 0; i < noise.size(); ++i)
    noise[i] = char((i * 7919 + 13) % 251);
  WriteGridFile(folder.Path(QStringLiteral("noise.grd")), noise);
  WriteGridFile(folder.Path(QStringLiteral("noise.asc")), noise);
  WriteGridFile(folder.Path(QStringLiteral("words.grd")), "this is not a grid at all\n");
  for (const char *name : {"noise.grd", "noise.asc", "words.grd"}) {
    std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QStringLiteral("x"), folder.Path(QString::fromLatin1(name)));
    EXPECT_FALSE(dynamic_cast<TGIS_LayerGRD *>(layer.get())) << name;
  }
  // An Arc/Info header in lower case passes the probe (its first characters hold "NCOL").
  WriteGridFile(folder.Path(QStringLiteral("lower.grd")), "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n");
  TGIS_LayerGRD probe;
  QString replacement;
  EXPECT_TRUE(probe.PreRecognize(folder.Path(QStringLiteral("lower.grd")), replacement));
  std::unique_ptr<TGIS_LayerAbstract> lower = CreateLayerForPath(QStringLiteral("x"), folder.Path(QStringLiteral("lower.grd")));
  EXPECT_TRUE(dynamic_cast<TGIS_LayerGRD *>(lower.get()));
}

// Placement: Surfer nodes are spacing = span / (count - 1) apart and the raster reaches half a
// spacing beyond them; an Arc/Info lower-left centre starts half a cell before it.
TEST(GridLayer, HeadersPlaceTheGrid)
{
  PixelFolder folder;
  const double range[6] = {0, 2, 0, 1, 5, 10};
  WriteGridFile(folder.Path(QStringLiteral("nodes.grd")), Surfer6Bytes(3, 2, range, {5, 6, 7, 8, 9, 10}));
  auto nodes = OpenGrid(folder.Path(QStringLiteral("nodes.grd")));
  EXPECT_EQ(nodes->Extent().XMin, -0.5);
  EXPECT_EQ(nodes->Extent().YMin, -0.5);
  EXPECT_EQ(nodes->Extent().XMax, 2.5);
  EXPECT_EQ(nodes->Extent().YMax, 1.5);
  // Rows are stored from the south: the northern row holds the last three values.
  EXPECT_EQ(nodes->ReadGridValue(0, 0), 8.0f);
  EXPECT_EQ(nodes->ReadGridValue(1, 2), 7.0f);
  EXPECT_EQ(nodes->FileInfo(), QStringLiteral("Golden Software 6 Binary Grid Format (GRD)\r\n3 x 2"));

  WriteGridFile(folder.Path(QStringLiteral("centre.asc")),
                "NCOLS 3\nNROWS 2\nXLLCENTER 5\nYLLCENTER 5\nCELLSIZE 10\n1 2 3\n4 5 6\n");
  auto centre = OpenGrid(folder.Path(QStringLiteral("centre.asc")));
  EXPECT_EQ(centre->Extent().XMin, 0.0);
  EXPECT_EQ(centre->Extent().YMin, 0.0);
  EXPECT_EQ(centre->Extent().XMax, 30.0);
  EXPECT_EQ(centre->Extent().YMax, 20.0);
  EXPECT_EQ(centre->ReadGridValue(1, 0), 4.0f);

  // Without NODATA_VALUE the style's no-data value holds; "," reads as decimal separator too.
  WriteGridFile(folder.Path(QStringLiteral("plain.asc")),
                "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n-99999 2,5\n");
  auto plain = OpenGrid(folder.Path(QStringLiteral("plain.asc")));
  EXPECT_EQ(plain->NoDataValue(), float(plain->PixelParams()->GridNoValue()));
  EXPECT_EQ(plain->ReadGridValue(0, 1), 2.5f);
  TGIS_DoubleArray value(1);
  EXPECT_FALSE(plain->ReadPixelValue({0, 0}, value)) << "a no-data cell";
  EXPECT_TRUE(plain->ReadPixelValue({1, 0}, value));
  EXPECT_EQ(plain->MinHeight(), 2.5f);

  // An unknown keyword followed by a number ends the header: the number is the first value.
  WriteGridFile(folder.Path(QStringLiteral("unknown.asc")),
                "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\nsomething 7 8\n");
  auto unknown = OpenGrid(folder.Path(QStringLiteral("unknown.asc")));
  EXPECT_EQ(unknown->ReadGridValue(0, 0), 7.0f);
  EXPECT_EQ(unknown->ReadGridValue(0, 1), 8.0f);

  // A Surfer 7 grid whose z minimum equals its maximum takes the range from its values.
  WriteGridFile(folder.Path(QStringLiteral("flat7.grd")), Surfer7Bytes(2, 2, 0, 0, {3, -4, 1.70141e38, 9}));
  auto flat7 = OpenGrid(folder.Path(QStringLiteral("flat7.grd")));
  EXPECT_EQ(flat7->MinHeight(), -4.0f);
  EXPECT_EQ(flat7->MaxHeight(), 9.0f);
  EXPECT_EQ(flat7->ReadGridValue(0, 0), flat7->NoDataValue()) << "the blank value";
  EXPECT_EQ(flat7->Extent().XMin, -0.5);
  EXPECT_EQ(flat7->Extent().XMax, 1.5);
}

// Cells outside the grid, in every direction, are false in loaded and in row-offset mode, and the
// two modes give the same values and the same picture.
TEST(GridLayer, RowOffsetModeMatchesLoadedMode)
{
  const QString path = PixelFixture(QStringLiteral("geoid40x30.asc"));
  auto loaded = OpenGrid(path);
  auto offsets = std::make_unique<TGIS_LayerGRD>();
  offsets->RowOffsetThreshold = 100;
  offsets->SetPath(path);
  offsets->Open();
  ASSERT_FALSE(loaded->IsRowOffsetMode());
  ASSERT_TRUE(offsets->IsRowOffsetMode());
  EXPECT_EQ(offsets->MinHeight(), loaded->MinHeight());
  EXPECT_EQ(offsets->MaxHeight(), loaded->MaxHeight());
  for (int32_t row = 0; row < 30; ++row)
    for (int32_t column = 0; column < 40; ++column)
      ASSERT_EQ(offsets->ReadGridValue(row, column), loaded->ReadGridValue(row, column)) << row << " " << column;
  TGIS_SingleArray line;
  EXPECT_EQ(offsets->ReadGridLine(line, 7, 5, 30), 30);
  EXPECT_EQ(line[0], loaded->ReadGridValue(7, 5));
  for (TGIS_LayerGRD *layer : {loaded.get(), offsets.get()}) {
    TGIS_DoubleArray value(1);
    for (const TPoint cell : {TPoint{-1, 0}, TPoint{0, -1}, TPoint{40, 0}, TPoint{0, 30}})
      EXPECT_FALSE(layer->ReadPixelValue(cell, value)) << cell.X << " " << cell.Y;
    EXPECT_EQ(layer->ReadGridValue(30, 0), GIS_GRID_NOVALUE);
  }

  QImage pictures[2];
  for (int k = 0; k < 2; ++k) {
    TGIS_ViewerBmp viewer(80, 60);
    auto layer = std::make_unique<TGIS_LayerGRD>();
    layer->RowOffsetThreshold = k == 0 ? TGIS_LayerGRD::DefaultRowOffsetThreshold : 100;
    // The geoid is too smooth for hill shading to show at this size: the gray ramp does.
    layer->PixelParams()->SetGridShadow(false);
    layer->SetPath(path);
    viewer.Add(std::move(layer));
    viewer.SetVisibleExtent({72.875, 0.125, 82.875, 7.625});
    viewer.Draw();
    pictures[k] = viewer.Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
    KeepGridRender(pictures[k], k == 0 ? "grid-loaded" : "grid-row-offsets");
  }
  EXPECT_EQ(pictures[0], pictures[1]);

  EXPECT_NE(pictures[0].pixel(10, 10), pictures[0].pixel(70, 50)) << "the grid was drawn";
}

// A grid that ends early keeps no-data where it did not reach, never sea level.
TEST(GridLayer, TruncatedAsciiGridEndsInNoData)
{
  PixelFolder folder;
  WriteGridFile(folder.Path(QStringLiteral("short.asc")),
                "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value -1\n1 2 3\n4\n");
  auto layer = OpenGrid(folder.Path(QStringLiteral("short.asc")));
  EXPECT_EQ(layer->ReadGridValue(1, 0), 4.0f);
  EXPECT_EQ(layer->ReadGridValue(1, 1), -1.0f);
  EXPECT_EQ(layer->ReadGridValue(1, 2), -1.0f);
  EXPECT_EQ(layer->MinHeight(), 1.0f);
}

// Damaged files open empty or fail with the read error naming the path; none crashes or reads
// outside its buffers.
TEST(GridLayer, DamagedFilesOpenEmptyOrFailWithReadError)
{
  PixelFolder folder;
  const double range[6] = {0, 2, 0, 1, 5, 10};
  const QByteArray surfer6 = Surfer6Bytes(3, 2, range, {5, 6, 7, 8, 9, 10});
  QByteArray hugeCounts = surfer6;
  hugeCounts[4] = char(0xFF);
  hugeCounts[5] = char(0x7F);
  QByteArray brokenSection = Surfer7Bytes(2, 2, 0, 1, {1, 2, 3, 4});
  // The grid section's length points far past the end.
  brokenSection[18] = char(0x10);
  struct TCase
  {
    const char *Name;
    QByteArray Bytes;
    bool Fails;
  };
  const std::vector<TCase> cases = {
      {"cut6.grd", surfer6.left(30), false},
      {"cut7.grd", Surfer7Bytes(2, 2, 0, 1, {1, 2, 3, 4}).left(40), false},
      {"fraction.asc", "ncols 2.5\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n", false},
      {"zero.asc", "ncols 0\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n", false},
      {"negative.asc", "ncols -3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n", false},
      {"letters.asc", "ncols nrows cellsize", false},
      {"huge6.grd", hugeCounts, true},
      {"huge.asc", "ncols 100000\nnrows 100000\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n", true},
      {"section7.grd", brokenSection, true},
      {"data7.grd", Surfer7Bytes(3, 3, 0, 1, {1, 2, 3, 4}), true},
      // The lowest counts an int holds: nothing may be computed from them before they are checked.
      {"columns7.grd", Surfer7Bytes(std::numeric_limits<int32_t>::min(), 2, 0, 1, {1, 2, 3, 4}), false},
      {"rows7.grd", Surfer7Bytes(2, std::numeric_limits<int32_t>::min(), 0, 1, {1, 2, 3, 4}), false},
      {"text.asc", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n3 abc\n", true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = folder.Path(QString::fromLatin1(c.Name));
    WriteGridFile(path, c.Bytes);
    auto layer = std::make_unique<TGIS_LayerGRD>();
    layer->SetPath(path);
    if (c.Fails) {
      try {
        layer->Open();
        ADD_FAILURE() << "opened";
      } catch (const EGIS_Exception &error) {
        EXPECT_TRUE(error.Message().contains(path)) << error.Message().toStdString();
      }
      continue;
    }
    ASSERT_NO_THROW(layer->Open());
    EXPECT_EQ(layer->BitWidth() * layer->BitHeight(), 0);
    EXPECT_TRUE(GisIsSameExtent(layer->Extent(), TGIS_Extent{0, 0, 0, 0}));
    EXPECT_EQ(layer->ReadGridValue(0, 0), GIS_GRID_NOVALUE);
  }
}

// Whole metres coloured by zones of 2 m and drawn at 1:1 give gdaldem color-relief's picture with
// the same colour file, pixel for pixel.
TEST(GridLayer, ZoneColoursMatchGdaldemColorRelief)
{
  TStringList zones;
  QFile file(PixelFixture(QStringLiteral("geoid40x30-int.zones.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size() % 2, 0);
  for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
    const QStringList low = lines[i].split(QLatin1Char(' '));
    const QStringList high = lines[i + 1].split(QLatin1Char(' '));
    zones.Add(QStringLiteral("%1,%2,$%3%4%5")
                  .arg(low[0], high[0])
                  .arg(low[3].toInt(), 2, 16, QLatin1Char('0'))
                  .arg(low[2].toInt(), 2, 16, QLatin1Char('0'))
                  .arg(low[1].toInt(), 2, 16, QLatin1Char('0')));
  }
  TGIS_ViewerBmp viewer(40, 30);
  auto layer = std::make_unique<TGIS_LayerGRD>();
  layer->SetPath(PixelFixture(QStringLiteral("geoid40x30-int.asc")));
  layer->PixelParams()->SetZones(TGIS_ParamsPixel::AltitudeMapZone, zones);
  layer->PixelParams()->SetGridShadow(false);
  viewer.Add(std::move(layer));
  viewer.SetVisibleExtent({72.875, 0.125, 82.875, 7.625});
  viewer.Draw();
  const QImage drawn = viewer.Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
  const QImage relief = QImage(PixelFixture(QStringLiteral("geoid40x30-int-relief.png"))).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(drawn.size(), relief.size());
  int differing = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if ((drawn.pixel(x, y) & 0xFFFFFF) != (relief.pixel(x, y) & 0xFFFFFF) && ++differing <= 5)
        ADD_FAILURE() << x << " " << y << ": " << std::hex << drawn.pixel(x, y) << " " << relief.pixel(x, y);
  EXPECT_EQ(differing, 0);
}

// A binary float grid (".flt", its header in a ".hdr" beside it in either letter case, keywords
// the layer does not need skipped with their values) opens in either byte order as GDAL reads it;
// a ".flt" without its header is no grid.
TEST(GridLayer, FloatGridsOpenWithTheirHeaderInEitherByteOrder)
{
  RegisterBuiltinLayerKinds();
  const std::vector<float> values{1.5f, 2, 3, -4, -9999, 6};
  const struct
  {
    const char *Order;
    const char *HeaderName;
    bool BigEndian;
  } cases[] = {{"LSBFIRST", "g.hdr", false}, {"MSBFIRST", "g.HDR", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Order);
    PixelFolder folder;
    QByteArray data;
    for (const float value : values) {
      char bytes[4];
      if (c.BigEndian)
        qToBigEndian(value, bytes);
      else
        qToLittleEndian(value, bytes);
      data.append(bytes, 4);
    }
    const QString path = folder.Path(QStringLiteral("g.flt"));
    WriteGridFile(path, data);
    WriteGridFile(folder.Path(QString::fromLatin1(c.HeaderName)),
                  QByteArray("NCOLS 3\r\nNROWS 2\r\nXLLCORNER 10\r\nYLLCORNER 20\r\nCELLSIZE 5\r\nNBITS 32\r\n"
                             "NODATA_VALUE -9999\r\nBYTEORDER ") +
                      c.Order);
    std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QStringLiteral("g"), path);
    auto *grid = dynamic_cast<TGIS_LayerGRD *>(layer.get());
    ASSERT_TRUE(grid);
    grid->Open();
    EXPECT_EQ(grid->BitWidth(), 3);
    EXPECT_EQ(grid->BitHeight(), 2);
    EXPECT_TRUE(GisIsSameExtent(grid->Extent(), TGIS_Extent{10, 20, 25, 30}));
    for (int i = 0; i < int(values.size()); ++i) {
      const TGIS_Point centre{12.5 + 5 * (i % 3), 27.5 - 5 * (i / 3)};
      const std::optional<double> found = GridValueAt(*grid, centre);
      if (values[std::size_t(i)] == -9999) {
        EXPECT_FALSE(found) << i;
        continue;
      }
      ASSERT_TRUE(found) << i;
      EXPECT_EQ(*found, values[std::size_t(i)]) << i;
      EXPECT_EQ(*found, GdalValueAt(path, centre.X, centre.Y)) << i;
    }
  }

  PixelFolder folder;
  const QString lone = folder.Path(QStringLiteral("lone.flt"));
  WriteGridFile(lone, QByteArray(24, '\0'));
  TGIS_LayerGRD probe;
  QString replacement;
  EXPECT_FALSE(probe.PreRecognize(lone, replacement));
  EXPECT_FALSE(dynamic_cast<TGIS_LayerGRD *>(CreateLayerForPath(QStringLiteral("lone"), lone).get()));
}
