#include "tests/gis/raster/PixelTestSupport.h"
#include "tests/support/CapturedMessages.h"

#include "gis/core/GisException.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/raster/GisFilePixel.h"
#include "gis/raster/GisFileTAB.h"
#include "gis/raster/GisRasterTableCopy.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/viewer/GisTransformPolynomial.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Bitmap.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray ReadSideFile(const QString &_path)
{
  QFile file(_path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << _path.toStdString();
  return file.readAll();
}

// A writer kind that accepts 24-bit pixels as sub-format 0 and records the row segments handed
// to it.
class TRecordingPixelWriter : public TGIS_FilePixel
{
public:
  struct TSegment
  {
    int32_t Row, Offset, Bytes;
    uint8_t First;
  };
  static void Capabilities(TGIS_PixelCapabilitiesList &_list)
  {
    _list.push_back(std::make_unique<TGIS_PixelCapabilities>(pf24bit, false, 0, gisCompressionTypeNone));
  }
  TRecordingPixelWriter(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                        int32_t _compression = 90, int32_t _subformat = 0, int32_t _dpi = 300,
                        TGIS_CSCoordinateSystem *_cs = nullptr)
      : TGIS_FilePixel(&Capabilities, _path, _extent, _width, _height, _compression, _subformat, _dpi, _cs)
  {
  }
  int32_t WriteLine(const uint8_t *_buffer, int32_t _row, int32_t _offset, int32_t _bytes) override
  {
    Segments.push_back({_row, _offset, _bytes, _buffer[0]});
    return _bytes;
  }
  using TGIS_FilePixel::WriteGeoreferenceFiles;
  std::vector<TSegment> Segments;
};

// A raster of 10 x 10 pixels placed by a world file on (0, 0) - (10, 10), with a ".trn" of the
// lines beside it, opened without a viewer.
std::unique_ptr<TTestRasterLayer> OpenWithTrn(const PixelFolder &_folder, const QStringList &_trn)
{
  WritePixelSideFile(_folder.Path(QStringLiteral("r.pgw")), "1\n0\n0\n-1\n0.5\n9.5\n");
  WritePixelSideFile(_folder.Path(QStringLiteral("r.png.trn")), _trn.join(QStringLiteral("\r\n")).toUtf8());
  auto layer = TTestRasterLayer::Picture(_folder.Path(QStringLiteral("r.png")), PixelTestImage(10, 10));
  layer->Open();
  return layer;
}

const QStringList DoublingTrn{QStringLiteral("[VarovEDE Rectify]"), QStringLiteral("Method=Polynomial"),
                              QStringLiteral("Order=1"), QStringLiteral("Point1=1;0;0;100;200;YES"),
                              QStringLiteral("Point2=2;10;0;120;200;YES"), QStringLiteral("Point3=3;0;10;100;220;YES")};

// A picture with a raster table beside it (no world file), opened without a viewer.
std::unique_ptr<TTestRasterLayer> OpenWithTable(const PixelFolder &_folder, const QByteArray &_table, int _width = 100,
                                                int _height = 50)
{
  WritePixelSideFile(_folder.Path(QStringLiteral("photo.tab")), _table);
  auto layer = TTestRasterLayer::Picture(_folder.Path(QStringLiteral("photo.png")), PixelTestImage(_width, _height));
  layer->Open();
  return layer;
}

QByteArray RasterTable(const QByteArray &_points, const QByteArray &_file = "photo.png",
                       const QByteArray &_coordsys = "CoordSys Earth Projection 1, 104")
{
  return "!table\r\n!version 300\r\n!charset WindowsLatin1\r\n\r\nDefinition Table\r\n  File \"" + _file +
         "\"\r\n  Type \"RASTER\"\r\n" + _points + "  " + _coordsys + "\r\n";
}

} // namespace

// --- .trn beside a raster --------------------------------------------------------------------------

TEST(RasterSideFiles, ATrnRectifiesTheRasterAndGivesItsCuttingPolygon)
{
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("r.pgw")), "1\n0\n0\n-1\n0.5\n9.5\n");
  WritePixelSideFile(folder.Path(QStringLiteral("r.png.trn")),
                     (DoublingTrn + QStringList{QStringLiteral("CuttingPolygon=POLYGON((1 1,9 1,9 9,1 1))")})
                         .join(QStringLiteral("\r\n"))
                         .toUtf8());
  TGIS_ViewerBmp viewer(40, 40);
  auto made = TTestRasterLayer::Picture(folder.Path(QStringLiteral("r.png")), PixelTestImage(10, 10));
  TTestRasterLayer *layer = made.get();
  viewer.Add(std::move(made));
  auto *transform = dynamic_cast<TGIS_TransformPolynomial *>(layer->Transform());
  ASSERT_NE(transform, nullptr);
  EXPECT_TRUE(transform->Active());
  const TGIS_Point p = transform->Transform({5, 5});
  EXPECT_NEAR(p.X, 110, 1e-9);
  EXPECT_NEAR(p.Y, 210, 1e-9);
  ASSERT_NE(layer->CuttingPolygon(), nullptr);
  EXPECT_EQ(layer->CuttingPolygon()->GetPartSize(0), 4);
  EXPECT_EQ(layer->CuttingPolygon()->GetPoint(0, 1).X, 9);
  // The raster's own extent (0, 0) - (10, 10) doubled and moved by (100, 200).
  const TGIS_Extent projected = layer->ProjectedExtent();
  EXPECT_NEAR(projected.XMin, 100, 1e-9);
  EXPECT_NEAR(projected.YMin, 200, 1e-9);
  EXPECT_NEAR(projected.XMax, 120, 1e-9);
  EXPECT_NEAR(projected.YMax, 220, 1e-9);
  EXPECT_TRUE(layer->NeedsTransformedDraw());
}

TEST(RasterSideFiles, ACuttingPolygonThatDoesNotParseGivesNone)
{
  PixelFolder folder;
  auto layer = OpenWithTrn(folder, DoublingTrn + QStringList{QStringLiteral("CuttingPolygon=POLYGON((1 1,9")});
  ASSERT_NE(layer->Transform(), nullptr);
  EXPECT_EQ(layer->CuttingPolygon(), nullptr);
  PixelFolder other;
  auto line = OpenWithTrn(other, DoublingTrn + QStringList{QStringLiteral("CuttingPolygon=LINESTRING(1 1,9 9)")});
  EXPECT_EQ(line->CuttingPolygon(), nullptr);
}

TEST(RasterSideFiles, TextInATrnNumberEndsTheOpen)
{
  PixelFolder folder;
  WritePixelSideFile(folder.Path(QStringLiteral("r.png.trn")),
                     "[VarovEDE Rectify]\r\nMethod=Polynomial\r\nPoint1=1;0;0;abc;0;YES\r\n");
  auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("r.png")), PixelTestImage(4, 4));
  try {
    layer->Open();
    ADD_FAILURE() << "opened";
  } catch (const EConvertError &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("r.png.trn"))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("Point1")));
  }
}

TEST(RasterSideFiles, SavingTheLayerWritesAChangedTransformBack)
{
  PixelFolder folder;
  auto layer = OpenWithTrn(folder, DoublingTrn);
  auto *transform = static_cast<TGIS_TransformPolynomial *>(layer->Transform());
  EXPECT_FALSE(transform->MustSave());
  transform->SetPointDst(2, {100, 240});
  transform->Prepare(gisPolynomialOrderFirst);
  layer->SaveAll();
  EXPECT_TRUE(ReadSideFile(folder.Path(QStringLiteral("r.png.trn"))).contains("Point3=3;0;10;100;240;YES"));
  EXPECT_FALSE(transform->MustSave());
}

// --- Raster tables ---------------------------------------------------------------------------------

// Four control points of an affine picture give its world exactly, and the CoordSys its system.
TEST(RasterSideFiles, FourControlPointsOfAnAffineImageGiveTheExactWorld)
{
  PixelFolder folder;
  // World: A 2, D 0.5, B 0.25, E -3, first pixel centre (1000, 5000); the table's pixel positions
  // count from the picture's top-left corner, half a pixel before that centre.
  auto map = [](double c, double r) {
    return TGIS_Point{1000 + 2 * (c - 0.5) + 0.25 * (r - 0.5), 5000 + 0.5 * (c - 0.5) - 3 * (r - 0.5)};
  };
  QByteArray points;
  const int corners[4][2] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  for (const auto &c : corners) {
    const TGIS_Point m = map(c[0], c[1]);
    points += "  (" + QByteArray::number(m.X, 'g', 17) + "," + QByteArray::number(m.Y, 'g', 17) + ") (" +
              QByteArray::number(c[0]) + "," + QByteArray::number(c[1]) + ") Label \"P\",\r\n";
  }
  auto layer = OpenWithTable(folder, RasterTable(points, "PHOTO.PNG", "CoordSys Earth Projection 8, 104, \"m\", 15, 0, 0.9996, 500000, 0"));
  EXPECT_TRUE(layer->baseRotation);
  EXPECT_NE(layer->CS()->EPSG(), 0);
  // The first pixel's centre lies at (1000, 5000): the outer extent starts half a cell out, and
  // its corners turned by the world give the placed raster's bounds.
  EXPECT_NEAR(layer->Extent().XMin, 999, 1e-9);
  EXPECT_NEAR(layer->Extent().YMax, 5001.5, 1e-9);
  EXPECT_NEAR(layer->Extent().XMax, 1199, 1e-9);
  EXPECT_NEAR(layer->Extent().YMin, 4851.5, 1e-9);
  const TGIS_Extent placed = layer->ProjectedExtent();
  EXPECT_NEAR(placed.XMin, 998.875, 1e-9);
  EXPECT_NEAR(placed.XMax, 1211.375, 1e-9);
  EXPECT_NEAR(placed.YMin, 4851.25, 1e-9);
  EXPECT_NEAR(placed.YMax, 5051.25, 1e-9);
}

// What the table reader makes of tables that are not quite raster tables.
TEST(RasterSideFiles, TableHeaderEdgeCases)
{
  PixelFolder folder;
  struct TCase
  {
    const char *Name;
    QByteArray Text;
    int32_t Type;
    int32_t Points;
    int32_t CodePage;
    const char *TableName;
  };
  const TCase cases[] = {
      {"no Definition Table", "!table\r\nFile \"photo.png\"\r\nType \"RASTER\"\r\n(1,2) (0,0)\r\n", GIS_TAB_NATIVE, 0, 0, ""},
      {"points after another line", "Definition Table\r\nType \"RASTER\"\r\nFile \"a.png\"\r\n(1,2) (0,0)\r\n", GIS_TAB_RASTER, 0,
       0, ""},
      {"lower-case raster", "Definition Table\r\nType \"raster\"\r\n(1,2) (0,0)\r\n(3,4) (1,1)\r\n", GIS_TAB_RASTER, 2, 0, ""},
      {"access with charset", "Definition Table\r\nType ACCESS TABLE roads Charset WindowsLatin2\r\n", GIS_TAB_ACCESS, 0, 1250,
       "ROADS"},
      {"access without charset value", "Definition Table\r\nType ACCESS TABLE roads Charset\r\n", GIS_TAB_ACCESS, 0, 0,
       "ROADS"},
      {"fields first", "!table\r\nFIELDS: 2\r\nName Char(10);\r\nCode Integer;\r\n", GIS_TAB_NATIVE, 2, 0, ""},
  };
  int n = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = folder.Path(QStringLiteral("t%1.tab").arg(++n));
    WritePixelSideFile(path, c.Text);
    TGIS_FileTAB table(path);
    EXPECT_EQ(table.Prerecognize(), c.Type);
    EXPECT_EQ(table.Extracted().size(), c.Points);
    if (c.CodePage)
      EXPECT_EQ(table.CodePage(), c.CodePage);
    else
      EXPECT_NE(table.CodePage(), 1250);
    EXPECT_EQ(table.TableName(), QString::fromLatin1(c.TableName));
  }
  EXPECT_EQ(TGIS_FileTAB(folder.Path(QStringLiteral("missing.tab"))).Prerecognize(), GIS_TAB_NONE);
}

// A table under the raster's name that is no raster table (a vector table, or one without its Type
// line) leaves the raster unplaced; fewer than three points or points in a line place it in pixel
// units at the origin. (A raster table naming another file places it: RasterTableGdal.)
TEST(RasterSideFiles, TablesThatDoNotPlaceTheRaster)
{
  struct TCase
  {
    const char *Name;
    QByteArray Table;
    double ScaleX;
  };
  const QByteArray three = "  (10,20) (0,0) Label \"a\",\r\n  (30,20) (10,0) Label \"b\",\r\n  (10,0) (0,10) Label \"c\"\r\n";
  const TCase cases[] = {
      {"vector table", "!table\r\n!version 300\r\n!charset WindowsLatin1\r\n\r\nDefinition Table\r\n  File \"photo.png\"\r\n"
                       "  Type NATIVE Charset \"WindowsLatin1\"\r\n  Fields 1\r\n    NAME Char (20) ;\r\n" + three, 0},
      {"no Type line", "!table\r\n!version 300\r\n\r\nDefinition Table\r\n  File \"photo.png\"\r\n" + three, 0},
      {"two points", RasterTable("  (10,20) (0,0)\r\n  (30,20) (10,0)\r\n"), 1},
      {"points in a line", RasterTable("  (10,20) (0,0)\r\n  (30,40) (10,10)\r\n  (50,60) (20,20)\r\n"), 1},
      {"no points", RasterTable(""), 1},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    PixelFolder folder;
    auto layer = OpenWithTable(folder, c.Table, 10, 10);
    if (c.ScaleX == 0) {
      // Unplaced: the first pixel's centre is the origin, in pixel units.
      EXPECT_EQ(layer->Extent().XMin, -0.5);
      EXPECT_EQ(layer->Extent().XMax, 9.5);
      EXPECT_EQ(layer->scaleYFactor, 1) << "no table world";
    } else {
      // The world 1, 0, 0, 1 with pixel positions as map coordinates: the picture's corner at the
      // origin, and a positive E mirrors the raster upwards.
      EXPECT_EQ(layer->Extent().XMin, 0);
      EXPECT_EQ(layer->Extent().XMax, 10);
      EXPECT_EQ(layer->scaleX, 1);
      EXPECT_EQ(layer->scaleXFactor, 1);
      EXPECT_EQ(layer->scaleYFactor, -1);
    }
  }
}

// A raster table copied beside a picture of another name names that picture in each File entry of
// its definition, in the table's code page, with the entry's indent and every other byte as they
// were; another kind of table, or none, gives nothing.
TEST(RasterSideFiles, ACopiedRasterTableNamesTheNewPicture)
{
  const QByteArray points = "  (10,20) (0,0) Label \"a\",\r\n  (30,20) (10,0) Label \"b\",\r\n  (10,0) (0,10) Label \"c\"\r\n";
  struct TCase
  {
    const char *Name;
    QByteArray Table;
    QString Picture;
    QByteArray Expected;  // empty: no raster table
  };
  const TCase cases[] = {
      {"CR LF", RasterTable(points), QStringLiteral("copy.png"), RasterTable(points, "copy.png")},
      {"LF, a tab and no quotes", "Definition Table\n\tFile photo.png\n  Type \"RASTER\"\n  (1,2) (0,0)\n",
       QStringLiteral("copy.png"), "Definition Table\n\tFile \"copy.png\"\n  Type \"RASTER\"\n  (1,2) (0,0)\n"},
      {"CR and a File line before the definition", "!File x\rDefinition Table\r  FILE \"a.png\"\r  Type RASTER\r",
       QStringLiteral("b.png"), "!File x\rDefinition Table\r  File \"b.png\"\r  Type RASTER\r"},
      {"the table's code page", "Definition Table\r\n  File \"a.png\"\r\n  Type \"RASTER\" Charset \"WindowsLatin2\"\r\n",
       QStringLiteral("Łódź.png"), "Definition Table\r\n  File \"\xa3\xf3\x64\x9f.png\"\r\n  Type \"RASTER\" Charset \"WindowsLatin2\"\r\n"},
      {"no File entry", "Definition Table\r\n  Type \"RASTER\"\r\n" + points, QStringLiteral("b.png"),
       "Definition Table\r\n  Type \"RASTER\"\r\n" + points},
      {"a vector table", "Definition Table\r\n  File \"a.png\"\r\n  Type NATIVE\r\n  Fields 1\r\n    NAME Char (20) ;\r\n",
       QStringLiteral("b.png"), {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    PixelFolder folder;
    const QString path = folder.Path(QStringLiteral("photo.tab"));
    WritePixelSideFile(path, c.Table);
    const QByteArray renamed = GisRasterTableNaming(path, c.Picture);
    EXPECT_EQ(renamed, c.Expected);
    if (renamed.isEmpty())
      continue;
    WritePixelSideFile(path, renamed);
    TGIS_FileTAB table(path);
    EXPECT_EQ(table.Prerecognize(), GIS_TAB_RASTER);
    // The reader decodes a table in the system's code page before its Type line names the charset:
    // a name beyond ASCII is checked by its bytes above.
    if (c.Table.contains("File") && c.Picture.toLatin1() == c.Picture.toUtf8()) {
      EXPECT_TRUE(table.NamesPicture(folder.Path(c.Picture)));
    }
  }
  EXPECT_TRUE(GisRasterTableNaming(QStringLiteral("/nonexistent/photo.tab"), QStringLiteral("b.png")).isEmpty());
}

// Broken tables raise the text-file structure error with the table's path and a line number.
TEST(RasterSideFiles, BrokenTablesRaiseTheStructureError)
{
  struct TCase
  {
    const char *Name;
    QByteArray Table;
    int32_t Line;
  };
  const TCase cases[] = {
      {"short Type line", "!table\r\nDefinition Table\r\n  File \"photo.png\"\r\n  Type\r\n", 4},
      {"short access line", "Definition Table\r\nType ACCESS TABLE\r\n", 2},
      {"unreadable point", RasterTable("  (10,20) (0,0)\r\n  (x,20) (10,0)\r\n  (10,0) (0,10)\r\n"), 9},
      {"unknown system", RasterTable("  (10,20) (0,0)\r\n  (30,20) (10,0)\r\n  (10,0) (0,10)\r\n", "photo.png",
                                     "CoordSys Earth Projection x"),
       10},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    PixelFolder folder;
    WritePixelSideFile(folder.Path(QStringLiteral("photo.tab")), c.Table);
    auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("photo.png")), PixelTestImage(10, 10));
    try {
      layer->Open();
      ADD_FAILURE() << "opened";
    } catch (const EGIS_Exception &e) {
      EXPECT_EQ(e.ErrNo, 9);
      EXPECT_TRUE(e.RefString.endsWith(QStringLiteral("photo.tab")));
      EXPECT_EQ(e.RefCode, c.Line);
    }
    if (QByteArray(c.Name) == "unknown system") {
      EXPECT_EQ(layer->CS()->EPSG(), 0);
    }
  }
}

// Binary bytes and very long lines are read as text and never crash; a control point line is
// read to 1024 characters.
TEST(RasterSideFiles, BinaryAndLongTablesAreReadSafely)
{
  PixelFolder folder;
  QByteArray binary(4096, '\0');
  for (int i = 0; i < binary.size(); ++i)
    binary[i] = char((i * 37) & 0xFF);
  WritePixelSideFile(folder.Path(QStringLiteral("b.tab")), binary);
  TGIS_FileTAB table(folder.Path(QStringLiteral("b.tab")));
  EXPECT_NO_THROW(table.Prerecognize());

  const QByteArray longLabel(5000, 'x');
  PixelFolder other;
  auto layer = OpenWithTable(other,
                             RasterTable("  (10,20) (0,0) Label \"" + longLabel + "\",\r\n  (30,20) (10,0)\r\n  (10,0) (0,10)\r\n"),
                             10, 10);
  EXPECT_DOUBLE_EQ(layer->scaleX, 2);
}

// --- The writer base -------------------------------------------------------------------------------

TEST(RasterSideFiles, WriterLimitsAndTiles)
{
  PixelFolder folder;
  TRecordingPixelWriter writer(folder.Path(QStringLiteral("a.jpg")), {0, 0, 100, 50}, 3000, 200, 150, 0, 5);
  EXPECT_EQ(writer.Compression(), 100);
  EXPECT_EQ(writer.Dpi(), 10);
  EXPECT_EQ(writer.WriteTileWidth(), 1024);
  EXPECT_EQ(writer.WriteTileHeight(), 1024);
  EXPECT_EQ(writer.TileWidth(), 1024);
  EXPECT_EQ(writer.PixelFormat(), pf24bit);
  TRecordingPixelWriter narrow(folder.Path(QStringLiteral("b.jpg")), {0, 0, 100, 50}, 300, 2000, -5);
  EXPECT_EQ(narrow.WriteTileWidth(), 300);
  EXPECT_EQ(narrow.WriteTileHeight(), 300);
  EXPECT_EQ(narrow.Compression(), 0);
  EXPECT_FALSE(QFile::exists(folder.Path(QStringLiteral("a.jpg.prj")))) << "no system, no .prj";
}

TEST(RasterSideFiles, WriteCutsTheBitmapToTheRaster)
{
  PixelFolder folder;
  TRecordingPixelWriter writer(folder.Path(QStringLiteral("a.jpg")), {0, 0, 100, 100}, 1000, 1000);
  TBitmap tile(512, 512, pf24bit);
  tile.ScanLine(0)[0] = 77;
  writer.Write(900, 0, tile);
  ASSERT_EQ(writer.Segments.size(), 512u);
  EXPECT_EQ(writer.Segments[0].First, 77);
  for (std::size_t r = 0; r < writer.Segments.size(); ++r) {
    EXPECT_EQ(writer.Segments[r].Row, int32_t(r));
    EXPECT_EQ(writer.Segments[r].Offset, 2700);
    EXPECT_EQ(writer.Segments[r].Bytes, 300);
  }
  writer.Segments.clear();
  writer.Write(0, 800, tile);
  EXPECT_EQ(writer.Segments.size(), 200u);
  writer.Segments.clear();
  writer.Write(1000, 0, tile);
  EXPECT_TRUE(writer.Segments.empty());
}

TEST(RasterSideFiles, AnUnknownSubformatWritesNothing)
{
  PixelFolder folder;
  TGIS_CSCoordinateSystem *wgs = TGIS_CSFactory::ByEPSG(4326);
  try {
    TRecordingPixelWriter writer(folder.Path(QStringLiteral("a.jpg")), {0, 0, 100, 50}, 100, 50, 90, 7, 300, wgs);
    ADD_FAILURE() << "made";
  } catch (const EGIS_Exception &e) {
    EXPECT_EQ(e.ErrNo, 12);
  }
  EXPECT_TRUE(QDir(folder.Path(QString())).entryList(QDir::Files).isEmpty());
}

// The side files of the edge case (extent 0, 0, 100, 50 on 100 x 50 pixels) as recorded in the
// fixtures, and the ".prj" of WGS 84 that gdalsrsinfo reads (COMMANDS.txt).
TEST(RasterSideFiles, GeoreferenceFilesOfTheEdgeCase)
{
  PixelFolder folder;
  TGIS_CSCoordinateSystem *wgs = TGIS_CSFactory::ByEPSG(4326);
  TRecordingPixelWriter writer(folder.Path(QStringLiteral("writer100x50.jpg")), {0, 0, 100, 50}, 100, 50, 90, 0, 300,
                               wgs);
  writer.WriteGeoreferenceFiles(writer.Extent(), QStringLiteral(".jgw"), wgs);
  // The side files take their names when the write completes.
  writer.FinalizeWrite();
  EXPECT_EQ(ReadSideFile(folder.Path(QStringLiteral("writer100x50.jgw"))), "1\r\n0\r\n0\r\n-1\r\n0.5\r\n49.5\r\n");
  const QByteArray table = ReadSideFile(folder.Path(QStringLiteral("writer100x50.tab")));
  // The table's pixel positions are the picture's corners.
  EXPECT_TRUE(table.contains("  (0,50) (0,0) Label \"Pt1\",\r\n"));
  EXPECT_TRUE(table.contains("  (100,50) (100,0) Label \"Pt2\",\r\n"));
  EXPECT_TRUE(table.contains("  (100,0) (100,50) Label \"Pt3\"\r\n"));
  EXPECT_EQ(table, ReadSideFile(PixelFixture(QStringLiteral("writer100x50.tab"))));
  EXPECT_EQ(ReadSideFile(folder.Path(QStringLiteral("writer100x50.jpg.prj"))),
            ReadSideFile(PixelFixture(QStringLiteral("writer100x50.jpg.prj"))));
  const QByteArray srsinfo = ReadSideFile(PixelFixture(QStringLiteral("writer100x50.gdalsrsinfo.txt")));
  EXPECT_TRUE(srsinfo.contains("WGS 84")) << srsinfo.toStdString();
}

TEST(RasterSideFiles, AnUnwritableFolderRaisesTheFileSystemError)
{
  PixelFolder folder;
  TRecordingPixelWriter writer(folder.Path(QStringLiteral("missing/a.jpg")), {0, 0, 100, 50}, 100, 50);
  EXPECT_THROW(writer.WriteGeoreferenceFiles(writer.Extent(), QStringLiteral(".jgw"), nullptr), Exception);
}

// A raster beside a table the writer wrote, without a world file, lands on the writer's extent;
// GDAL reads the same table onto the same extent.
TEST(RasterSideFiles, TheWrittenTableReadsBackToTheWritersExtent)
{
  struct TCase
  {
    TGIS_Extent Extent;
    int32_t Width, Height;
  };
  const TCase cases[] = {{{0, 0, 100, 50}, 100, 50}, {{500000.25, 5500000.5, 512345.75, 5507000}, 640, 480}};
  for (const TCase &c : cases) {
    PixelFolder folder;
    TRecordingPixelWriter writer(folder.Path(QStringLiteral("photo.png")), c.Extent, c.Width, c.Height);
    writer.WriteGeoreferenceFiles(writer.Extent(), QStringLiteral(".pgw.unused"), nullptr);
    writer.FinalizeWrite();
    auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("photo.png")), PixelTestImage(c.Width, c.Height));
    layer->Open();
    const double tolerance = 1e-9 * std::max(1.0, std::abs(c.Extent.YMax));
    EXPECT_NEAR(layer->Extent().XMin, c.Extent.XMin, tolerance);
    EXPECT_NEAR(layer->Extent().YMin, c.Extent.YMin, tolerance);
    EXPECT_NEAR(layer->Extent().XMax, c.Extent.XMax, tolerance);
    EXPECT_NEAR(layer->Extent().YMax, c.Extent.YMax, tolerance);
  }

  QFile file(PixelFixture(QStringLiteral("writer100x50.tab.gdalinfo.json")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonArray gt = QJsonDocument::fromJson(file.readAll()).object()[QStringLiteral("geoTransform")].toArray();
  ASSERT_EQ(gt.size(), 6);
  EXPECT_DOUBLE_EQ(gt[1].toDouble(), 1);
  EXPECT_DOUBLE_EQ(gt[5].toDouble(), -1);
  // GDAL's origin is the corner it reads at pixel (0, 0): the extent's top-left corner.
  EXPECT_DOUBLE_EQ(gt[0].toDouble(), 0);
  EXPECT_DOUBLE_EQ(gt[3].toDouble(), 50);
}

// A picture's export writes "<name>.tab" only where there is none or where the one there is a
// raster table of this picture (named as the reader names it); a vector table of the same name,
// or a raster table of another picture, stays byte for byte, and the log says so.
TEST(RasterSideFiles, TheWrittenTableReplacesOnlyARasterTableOfThisPicture)
{
  const QByteArray three = "  (10,20) (0,0) Label \"a\",\r\n  (30,20) (10,0) Label \"b\",\r\n  (10,0) (0,10) Label \"c\"\r\n";
  const QByteArray vectorTable = "!table\r\n!version 300\r\n!charset WindowsLatin1\r\n\r\nDefinition Table\r\n"
                                 "  Type NATIVE Charset \"WindowsLatin1\"\r\n  Fields 1\r\n    NAME Char (20) ;\r\n";
  struct TCase
  {
    const char *Name;
    QByteArray Existing;  // empty: no table there
    bool Replaced;
  };
  const TCase cases[] = {
      {"no table", {}, true},
      {"a vector table of the same name", vectorTable, false},
      {"a raster table of another picture", RasterTable(three, "other.png"), false},
      {"a raster table of a picture in another folder", RasterTable(three, "maps/roads.png"), false},
      {"a raster table of this picture", RasterTable(three, "roads.png"), true},
      {"a raster table naming it as ./ROADS.PNG", RasterTable(three, "./ROADS.PNG"), true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    PixelFolder folder;
    const QString table = folder.Path(QStringLiteral("roads.tab"));
    if (!c.Existing.isEmpty())
      WritePixelSideFile(table, c.Existing);
    CapturedMessages log("carteva.gis");
    {
      TRecordingPixelWriter writer(folder.Path(QStringLiteral("roads.png")), {0, 0, 100, 50}, 100, 50);
      writer.WriteGeoreferenceFiles(writer.Extent(), QStringLiteral(".pgw"), nullptr);
      writer.FinalizeWrite();
    }
    EXPECT_EQ(ReadSideFile(folder.Path(QStringLiteral("roads.pgw"))), "1\r\n0\r\n0\r\n-1\r\n0.5\r\n49.5\r\n");
    const QByteArray written = ReadSideFile(table);
    if (c.Replaced) {
      EXPECT_TRUE(written.contains("  File \"roads.png\"\r\n")) << written.toStdString();
      EXPECT_TRUE(log.Messages().isEmpty()) << log.Messages().join(QLatin1Char('\n')).toStdString();
    } else {
      EXPECT_EQ(written, c.Existing);
      ASSERT_EQ(log.Messages().size(), 1);
      EXPECT_TRUE(log.Messages()[0].contains(QStringLiteral("no raster table of \"roads.png\"")))
          << log.Messages()[0].toStdString();
    }
  }
}
