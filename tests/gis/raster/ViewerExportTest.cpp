/*
 * Exports a viewer's map to picture and grid files in a temporary folder and checks the bytes, the
 * placement and the files left behind. The helpers put small layers of known values into an
 * off-screen viewer, each placed by a world file, so that expected pixels and cells can be worked
 * out by hand. Most tests export once, then read the result back directly, through GDAL or as a
 * new layer. The tests of cancelled, refused and failing exports make a good export first,
 * snapshot the folder and compare it after the second attempt. A recording writer, plugged into
 * the export registry, shows the order of the blocks through one shared record.
 */
#include "tests/gis/raster/PixelTestSupport.h"
#include "tests/support/ReferenceTools.h"
#include "tests/support/RasterExportRuns.h"

#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/raster/GisFilePixel.h"
#include "gis/raster/GisLayerGRD.h"
#include "gis/viewer/GisExportWriter.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisPaintException.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/FileNames.h"
#include "platform/system/FaultInjection.h"
#include "platform/vcl/Bitmap.h"

#include <QDir>
#include <QJsonArray>
#include <QtEndian>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// A file that does not open fails the test but does not stop it: the result is then empty, so
// callers check the size before they read at fixed offsets.
QByteArray ReadExportedFile(const QString &_path)
{
  QFile file(_path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << _path.toStdString();
  return file.readAll();
}

// Subfolders are left out and the names come sorted, so the result can be compared with a fixed
// list.
QStringList ExportedFiles(const PixelFolder &_folder)
{
  return QDir(_folder.Path(QString())).entryList(QDir::Files, QDir::Name);
}

// An off-screen viewer of 200 x 100 pixels whose paint failures are counted.
struct TExportViewer
{
  TExportViewer() : viewer(200, 100)
  {
    // The handler holds the address of this object, so a TExportViewer must stay where it was
    // built. With it set, a failed picture export answers false and leaves its message in
    // Failures.
    viewer.OnPaintException = [this](TGIS_Object *, const EGIS_PaintException &_e) {
      Failures.push_back(_e.Message());
    };
  }
  TGIS_ViewerBmp viewer;
  QStringList Failures;
};

// A grid layer of _columns x _rows cells of 10 x 10 over the extent's lower-left corner at
// (_x, _y), cell (c, r) holding 100 r + c, placed by a world file.
TGIS_LayerPixel *AddExportGrid(TGIS_Viewer &_viewer, const PixelFolder &_folder, const QString &_name, double _x,
                               double _y, int _columns, int _rows)
{
  // Row 0 is the top row of the raster, as in a picture, although the layer is positioned by its
  // lower-left corner.
  TGIS_GridArray grid(std::size_t(_rows), TGIS_SingleArray(std::size_t(_columns), 0.0f));
  for (int r = 0; r < _rows; ++r)
    for (int c = 0; c < _columns; ++c)
      grid[std::size_t(r)][std::size_t(c)] = float(100 * r + c);
  const QString path = _folder.Path(_name + QStringLiteral(".png"));
  // A world file gives the centre of the top-left cell, hence the half cell of 5. With _x = 0, _y
  // = 0 and 2 rows the top edge is at 20 and the centre at (5, 15). QString::arg writes a double
  // with six significant digits, so longer coordinates would be rounded.
  WritePixelSideFile(ChangeFileExt(path, QStringLiteral(".pgw")),
                     QStringLiteral("10\n0\n0\n-10\n%1\n%2\n").arg(_x + 5).arg(_y + 10 * _rows - 5).toLatin1());
  auto layer = TTestRasterLayer::Grid(path, std::move(grid));
  layer->SetName(_name);
  // The viewer takes the layer over; the returned pointer is only for looking at it and must not
  // be deleted.
  return static_cast<TGIS_LayerPixel *>(_viewer.Add(std::move(layer)));
}

// A picture layer of 20 x 10 pixels over (0, 0) - (200, 100): left half red, right half blue.
void AddExportPicture(TGIS_Viewer &_viewer, const PixelFolder &_folder)
{
  QImage picture(20, 10, QImage::Format_RGB888);
  picture.fill(qRgb(255, 0, 0));
  for (int y = 0; y < 10; ++y)
    for (int x = 10; x < 20; ++x)
      picture.setPixel(x, y, qRgb(0, 0, 255));
  const QString path = _folder.Path(QStringLiteral("halves.png"));
  // Pixels of 10 x 10 with the first centre at (5, 95) put the top-left corner at (0, 100) and the
  // lower-right one at (200, 0).
  WritePixelSideFile(ChangeFileExt(path, QStringLiteral(".pgw")), "10\n0\n0\n-10\n5\n95\n");
  _viewer.Add(TTestRasterLayer::Picture(path, picture));
}

// A writer kind of the extension ".rec" that records where blocks went, through the registry
// as any export target plugs in.
struct TRecordedExport
{
  // Blocks and FirstValues grow together: entry i of both belongs to the same WriteGrid call.
  std::vector<std::pair<int, int>> Blocks;
  std::vector<float> FirstValues;
  int Finalized = 0;
  int Discarded = 0;
};
// The export creates the writer itself and the test never holds it, so what it saw is kept in this
// one static object, which outlives the writer.
TRecordedExport &RecordedExport()
{
  static TRecordedExport recorded;
  return recorded;
}

class TRecordingExportWriter : public TGIS_FilePixel
{
public:
  // Used twice: handed to the base class by the constructor and called by the registry entry, so
  // both state the same single format.
  static void Capabilities(TGIS_PixelCapabilitiesList &_list)
  {
    _list.push_back(std::make_unique<TGIS_PixelCapabilities>(pfCustom, false, 0, gisCompressionTypeNone));
  }
  explicit TRecordingExportWriter(const TGIS_ExportWriterParams &_p)
      : TGIS_FilePixel(&Capabilities, _p.Path, _p.Extent, _p.Width, _p.Height, _p.Compression, _p.Subformat, _p.Dpi,
                       nullptr)
  {
  }
  // Keeps the block's position and its top-left value only. The block must have at least one row
  // and one column.
  void WriteGrid(int32_t _x, int32_t _y, const TGIS_GridArray &_rows) override
  {
    RecordedExport().Blocks.emplace_back(_x, _y);
    RecordedExport().FirstValues.push_back(_rows[0][0]);
  }
  void FinalizeWrite() override { ++RecordedExport().Finalized; }
  void DiscardWrite() override { ++RecordedExport().Discarded; }
};

void RegisterRecordingExportWriter()
{
  TGIS_ExportWriterClass c;
  c.Name = QStringLiteral("Recording");
  // The target kind is ignored: the extension alone decides, for pictures and grids alike.
  c.Recognize = [](const QString &_path, TGIS_ExportTargetKind) {
    return GisPathHasExtension(_path, QStringLiteral(".rec"));
  };
  c.Create = [](const TGIS_ExportWriterParams &_p, TGIS_ExportTargetKind) -> std::unique_ptr<IGIS_ExportWriter> {
    return std::make_unique<TRecordingExportWriter>(_p);
  };
  c.Capabilities = [](TGIS_ExportTargetKind) {
    TGIS_PixelCapabilitiesList list;
    TRecordingExportWriter::Capabilities(list);
    return list;
  };
  RegisterExportWriterClass(c);
  // The record is static, so it is emptied here; a test that counts blocks must call this before
  // its export.
  RecordedExport() = {};
}

// The map of the viewer exported to _path over the extent: a grid of 6 x 4 cells or a picture of
// 60 x 40 pixels.
bool ExportSmall(TGIS_Viewer &_viewer, const QString &_path, bool _grid, const TGIS_Extent &_extent)
{
  // Over an extent of 60 x 40 units this gives cells of 10 units or pixels of 1 unit. The grid
  // export throws on failure where the picture export answers false, so callers that expect a
  // failure must be ready for both.
  return _grid ? _viewer.ExportToGrid(_path, _extent, 6, 4, 90, 0)
               : _viewer.ExportToImage(_path, _extent, 60, 40, 90, 0, 300);
}

// Trimming removes a carriage return as well, and blank lines are dropped. The numbers stay text,
// so a comparison also checks how they were written.
std::vector<QString> WorldFileLines(const QString &_path)
{
  std::vector<QString> lines;
  for (const QByteArray &line : ReadExportedFile(_path).split('\n'))
    if (!line.trimmed().isEmpty())
      lines.push_back(QString::fromLatin1(line.trimmed()));
  return lines;
}

} // namespace

TEST(GisViewerExport, ZeroSizesGiveAnImage1024HighWithTheExtentsAspect)
{
  PixelFolder folder;
  TExportViewer map;
  AddExportPicture(map.viewer, folder);
  const QString path = folder.Path(QStringLiteral("aspect.bmp"));
  // The extent is twice as wide as high, so a height of 1024 gives a width of 2048.
  EXPECT_TRUE(map.viewer.ExportToImage(path, GisMakeExtent(0, 0, 200, 100), 0, 0, 90, 0, 96));
  const QByteArray bmp = ReadExportedFile(path);
  // A BMP file starts with a 14-byte file header and a 40-byte info header, 54 bytes together. The
  // width is at offset 18 and the height at 22, so this check must come before those reads.
  ASSERT_GE(bmp.size(), 54);
  EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 18), 2048);
  EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 22), 1024);
  EXPECT_TRUE(map.Failures.isEmpty()) << map.Failures.join('\n').toStdString();
  const QImage image(path);
  // Column 100 of 2048 is at about x = 9.8 on the map, in the red half; column 1900 is at about
  // 185.5, in the blue one.
  EXPECT_EQ(image.pixel(100, 500), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(1900, 500), qRgb(0, 0, 255));
  EXPECT_EQ(map.viewer.Device(), gisDeviceBitmap) << "the viewer draws where it drew before";
}

TEST(GisViewerExport, AWideExtentIntoASquareImageCoversASquareAroundTheSameCentre)
{
  PixelFolder folder;
  TExportViewer map;
  AddExportPicture(map.viewer, folder);
  map.viewer.FullExtent();
  const TGIS_Extent visible = map.viewer.VisibleExtent();
  const QString path = folder.Path(QStringLiteral("square.png"));
  // The world file names the first pixel's centre, half a pixel inside the corner: 0.1953125 / 2 =
  // 0.09765625 from the left, and 150 - 0.09765625 = 149.90234375 for the top.
  EXPECT_TRUE(map.viewer.ExportToImage(path, GisMakeExtent(0, 0, 200, 100), 1024, 1024, 90, 0, 300));
  // 200 / 1024 a pixel both ways: the extent (0, -50) - (200, 150).
  EXPECT_EQ(WorldFileLines(ChangeFileExt(path, QStringLiteral(".PGW"))),
            (std::vector<QString>{QStringLiteral("0.1953125"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("-0.1953125"), QStringLiteral("0.09765625"),
                                  QStringLiteral("149.90234375")}));
  // GDAL reports the outer corners of the picture, not pixel centres, so the lower left is exactly
  // (0, -50).
  const QJsonObject info = GdalInfoJson(path);
  EXPECT_EQ(info.value(QStringLiteral("cornerCoordinates")).toObject().value(QStringLiteral("lowerLeft")).toArray(),
            (QJsonArray{0.0, -50.0}));
  const QImage image(path);
  // Row 512 lies near y = 50, the middle of the picture layer. Row 50 lies near y = 140, above the
  // layer's top edge at 100.
  EXPECT_EQ(image.pixel(100, 512), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(100, 50), qRgb(255, 255, 255)) << "above the picture: the background";
  const TGIS_Extent after = map.viewer.VisibleExtent();
  EXPECT_TRUE(GisIsSameExtent(after, visible))
      << "the view is left as it was: " << after.XMin << " " << after.YMin << " " << after.XMax << " " << after.YMax
      << " / " << visible.XMin << " " << visible.YMin << " " << visible.XMax << " " << visible.YMax;
}

TEST(GisViewerExport, UnknownTargetsAreReportedOnceAndWriteNothing)
{
  PixelFolder folder;
  TExportViewer map;
  AddExportPicture(map.viewer, folder);
  // The extension ".flt" is a known one, but for grids: a picture export must refuse it just like
  // an extension nobody knows.
  for (const QString &name : {QStringLiteral("picture.tif"), QStringLiteral("picture.xyz"), QStringLiteral("grid.flt")}) {
    SCOPED_TRACE(name.toStdString());
    // Emptied for each name, so that a size of 1 below means one report for this export.
    map.Failures.clear();
    EXPECT_FALSE(map.viewer.ExportToImage(folder.Path(name), GisMakeExtent(0, 0, 200, 100), 64, 32, 90, 0, 300));
    ASSERT_EQ(map.Failures.size(), 1);
    EXPECT_TRUE(map.Failures[0].contains(QStringLiteral("0036 Unrecognized file extension"))) << map.Failures[0].toStdString();
  }
  // Grid exports and capability queries pass their errors to the caller as exceptions and do not
  // go through OnPaintException.
  EXPECT_THROW(map.viewer.ExportToGrid(folder.Path(QStringLiteral("grid.png")), GisMakeExtent(0, 0, 200, 100)),
               EGIS_Exception);
  EXPECT_THROW(map.viewer.ExportToImageCapabilities(QStringLiteral("a.grd")), EGIS_Exception);
  // Only the world file written by the set-up is there: the picture layer lives in memory, so
  // "halves.png" never exists on disk.
  EXPECT_EQ(ExportedFiles(folder), QStringList{QStringLiteral("halves.pgw")});
  // The queries go by the extension in any letter case; no such file has to exist.
  EXPECT_EQ(map.viewer.ExportToImageCapabilities(QStringLiteral("A.PNG")).size(), 4u);
  EXPECT_EQ(map.viewer.ExportToGridCapabilities(QStringLiteral("b.Grd")).size(), 1u);
}

TEST(GisViewerExport, BadSizesAndTheNoExtentValueEndWithoutAFile)
{
  PixelFolder folder;
  TExportViewer map;
  AddExportPicture(map.viewer, folder);
  EXPECT_FALSE(map.viewer.ExportToImage(folder.Path(QStringLiteral("neg.png")), GisMakeExtent(0, 0, 200, 100), -5, 10,
                                        90, 0, 300));
  ASSERT_EQ(map.Failures.size(), 1);
  EXPECT_TRUE(map.Failures[0].contains(QStringLiteral("0110 Invalid parameter \"width\""))) << map.Failures[0].toStdString();
  EXPECT_FALSE(map.viewer.ExportToImage(folder.Path(QStringLiteral("none.png")), GisNoExtent()));
  EXPECT_FALSE(map.viewer.ExportToGrid(folder.Path(QStringLiteral("none.grd")), GisNoExtent()));
  // The one failure is still that of the negative width.
  EXPECT_EQ(map.Failures.size(), 1) << "the no-extent value does nothing";
  // A folder where the file should go: the file system's error, reported.
  ASSERT_TRUE(QDir().mkpath(folder.Path(QStringLiteral("taken.png"))));
  EXPECT_FALSE(map.viewer.ExportToImage(folder.Path(QStringLiteral("taken.png")), GisMakeExtent(0, 0, 200, 100), 64,
                                        32, 90, 0, 300));
  EXPECT_EQ(map.Failures.size(), 2);
  // The folder "taken.png" itself is not in the list, which holds files only.
  EXPECT_EQ(ExportedFiles(folder), QStringList{QStringLiteral("halves.pgw")})
      << "the side files of the failed export are gone too";
}

TEST(GisViewerExport, GridsAreWrittenInTilesOf512CellsColumnByColumn)
{
  RegisterRecordingExportWriter();
  PixelFolder folder;
  TExportViewer map;
  AddExportGrid(map.viewer, folder, QStringLiteral("cells"), 0, 0, 4, 2);
  // One cell is one map unit here, and the extent's top edge of 20 is the grid's top edge. The
  // grid layer covers just 40 x 20 cells of the first tile: the second tile starts at y = -492 and
  // the third at x = 512, both outside it.
  EXPECT_TRUE(map.viewer.ExportToGrid(folder.Path(QStringLiteral("tiles.rec")), GisMakeExtent(0, -1004, 1024, 20),
                                      1024, 1024, 90, 0));
  EXPECT_EQ(RecordedExport().Blocks,
            (std::vector<std::pair<int, int>>{{0, 0}, {0, 512}, {512, 0}, {512, 512}}));
  // The first tile's top-left cell lies in the grid's row 0 (value 0..3 by column); the others
  // lie where no raster is.
  EXPECT_EQ(RecordedExport().FirstValues, (std::vector<float>{0, GIS_GRID_NOVALUE, GIS_GRID_NOVALUE, GIS_GRID_NOVALUE}));
  // A successful export ends in FinalizeWrite and must not discard as well.
  EXPECT_EQ(RecordedExport().Finalized, 1);
  EXPECT_EQ(RecordedExport().Discarded, 0);
}

TEST(GisViewerExport, GridExportsHoldTheRasterValuesAndNoDataElsewhere)
{
  PixelFolder folder;
  TExportViewer map;
  AddExportGrid(map.viewer, folder, QStringLiteral("cells"), 0, 0, 4, 2);
  const QString flt = folder.Path(QStringLiteral("values.flt"));
  // Cells of 10 x 10 over (0, -20) - (60, 20): the grid fills the top-left 4 x 2.
  EXPECT_TRUE(map.viewer.ExportToGrid(flt, GisMakeExtent(0, -20, 60, 20), 6, 4, 90, 0));
  const QByteArray data = ReadExportedFile(flt);
  // The file is bare cell values without a header: 6 x 4 cells of 4 bytes, little-endian, row by
  // row from the top.
  ASSERT_EQ(data.size(), 4 * 24);
  std::vector<float> values;
  for (int i = 0; i < 24; ++i)
    values.push_back(qFromLittleEndian<float>(data.constData() + 4 * i));
  const float n = GIS_GRID_NOVALUE;
  EXPECT_EQ(values, (std::vector<float>{0, 1, 2, 3, n, n, 100, 101, 102, 103, n, n, n, n, n, n, n, n, n, n, n, n,
                                        n, n}));
  // The point (35, 5) is in column 3 and in row 1, which spans y from 0 to 10: 100 * 1 + 3 = 103.
  EXPECT_EQ(GdalValueAt(flt, 35, 5), 103);

  // The array's own size sets the resolution: 2 x 2 cells over 20 x 20 units. It starts filled
  // with the no-data value, so the numbers expected below can only come from the call.
  TGIS_GridArray grid(2, TGIS_SingleArray(2, n));
  EXPECT_TRUE(map.viewer.GetGrid(GisMakeExtent(0, 0, 20, 20), grid));
  EXPECT_EQ(grid, (TGIS_GridArray{{0, 1}, {100, 101}}));
  TExportViewer empty;
  EXPECT_FALSE(empty.viewer.GetGrid(GisMakeExtent(0, 0, 20, 20), grid)) << "no raster layer";
}

TEST(GisViewerExport, AnAbortedOrFailedGridExportLeavesNoFiles)
{
  PixelFolder folder;
  TExportViewer map;
  AddExportGrid(map.viewer, folder, QStringLiteral("cells"), 0, 0, 4, 2);
  // 600 cells need two tiles of 512 each way, so a stop at position 1 falls in the middle of the
  // export.
  map.viewer.OnBusy = [](TGIS_Object *, int32_t _pos, int32_t, bool &_abort) { _abort = _pos >= 1; };
  EXPECT_FALSE(map.viewer.ExportToGrid(folder.Path(QStringLiteral("aborted.grd")), GisMakeExtent(0, -2000, 2000, 20),
                                       600, 600, 90, 0));
  // Without this the second export would end by the abort and not by the value it is meant to fail
  // on.
  map.viewer.OnBusy = nullptr;
  // A value too wide for an ASCII grid's cell fails the export.
  auto huge = TTestRasterLayer::Grid(folder.Path(QStringLiteral("huge.png")), TGIS_GridArray{{1e9f}});
  // The single cell covers (0, 10) - (10, 20), exactly the top-left cell of the 4 x 2 export
  // below. The first grid has a value there too, so the huge one must win for the export to fail.
  WritePixelSideFile(folder.Path(QStringLiteral("huge.pgw")), "10\n0\n0\n-10\n5\n15\n");
  map.viewer.Add(std::move(huge));
  EXPECT_THROW(map.viewer.ExportToGrid(folder.Path(QStringLiteral("failed.grd")), GisMakeExtent(0, 0, 40, 20), 4, 2, 90,
                                       0),
               EGIS_Exception);
  const QStringList files = ExportedFiles(folder);
  EXPECT_FALSE(files.contains(QStringLiteral("aborted.grd")));
  EXPECT_FALSE(files.contains(QStringLiteral("failed.grd")));
}

// A picture export stopped part-way (the user's Esc through OnBusy) answers false and leaves the
// picture and side files of the export before it exactly as they were, whatever the format.
TEST(GisViewerExport, ACancelledPictureExportLeavesTheOldFiles)
{
  for (const char *name : {"cancel.png", "cancel.bmp", "cancel.jpg"}) {
    SCOPED_TRACE(name);
    PixelFolder folder;
    TExportViewer map;
    AddExportPicture(map.viewer, folder);
    const QString path = folder.Path(QString::fromLatin1(name));
    ASSERT_TRUE(map.viewer.ExportToImage(path, GisMakeExtent(0, 0, 200, 100), 64, 32, 90, 0, 300));
    const QMap<QString, QByteArray> before = FolderSnapshot(folder.Path(QString()));
    // Three tiles across: the export stops after the first.
    int tilesPainted = 0;
    // Counts only reports of a run of three steps that has already advanced, so other progress
    // reports neither stop the export nor spoil the count.
    map.viewer.OnBusy = [&](TGIS_Object *, int32_t _pos, int32_t _end, bool &_abort) {
      if (_pos > 0 && _end == 3) {
        ++tilesPainted;
        _abort = true;
      }
    };
    // The size has the extent's aspect of 3 to 1, so the extent is not widened. It differs from
    // the first export in extent and size, so anything written over the old files would show.
    EXPECT_FALSE(map.viewer.ExportToImage(path, GisMakeExtent(0, 0, 300, 100), 2100, 700, 90, 0, 300));
    map.viewer.OnBusy = nullptr;
    // No further tile is reported once the abort is set, and a cancel is not a paint failure.
    EXPECT_EQ(tilesPainted, 1);
    EXPECT_TRUE(map.Failures.isEmpty()) << map.Failures.join('\n').toStdString();
    EXPECT_EQ(FolderSnapshot(folder.Path(QString())), before);
    EXPECT_EQ(map.viewer.Device(), gisDeviceBitmap);
  }
}

// A grid export stopped part-way leaves the grid files of the export before it as they were.
TEST(GisViewerExport, ACancelledGridExportLeavesTheOldFiles)
{
  for (const char *name : {"cancel.flt", "cancel.grd"}) {
    SCOPED_TRACE(name);
    PixelFolder folder;
    TExportViewer map;
    AddExportGrid(map.viewer, folder, QStringLiteral("cells"), 0, 0, 4, 2);
    const QString path = folder.Path(QString::fromLatin1(name));
    ASSERT_TRUE(map.viewer.ExportToGrid(path, GisMakeExtent(0, -20, 60, 20), 6, 4, 90, 0));
    const QMap<QString, QByteArray> before = FolderSnapshot(folder.Path(QString()));
    map.viewer.OnBusy = [](TGIS_Object *, int32_t _pos, int32_t, bool &_abort) { _abort = _pos >= 1; };
    EXPECT_FALSE(map.viewer.ExportToGrid(path, GisMakeExtent(0, -2000, 2000, 20), 600, 600, 90, 0));
    map.viewer.OnBusy = nullptr;
    EXPECT_EQ(FolderSnapshot(folder.Path(QString())), before);
  }
}

// A read-only target, or a read-only side file of a writable one, is refused before anything is
// written, naming that file: every file of the earlier export stays as it was, read-only too.
TEST(GisViewerExport, ReadOnlyTargetsAndSideFilesAreRefusedNamingTheFile)
{
  // Target is the file exported to and ReadOnly the file of its set that is locked. The letter
  // case matters: it must match the names the writers give, such as "map.PGW" beside "map.tab".
  const struct
  {
    const char *Target;
    const char *ReadOnly;
    bool Grid;
  } cases[] = {
      {"map.png", "map.png", false}, {"map.png", "map.PGW", false}, {"map.bmp", "map.tab", false},
      {"out.grd", "out.grd", true},  {"out.flt", "out.HDR", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Target) + " with " + c.ReadOnly + " read-only");
    PixelFolder folder;
    TExportViewer map;
    AddExportGrid(map.viewer, folder, QStringLiteral("cells"), 0, 0, 4, 2);
    const QString path = folder.Path(QString::fromLatin1(c.Target));
    // This first export creates the side files too, so the one to be locked exists.
    ASSERT_TRUE(ExportSmall(map.viewer, path, c.Grid, GisMakeExtent(0, -20, 60, 20)));
    const QString readOnly = folder.Path(QString::fromLatin1(c.ReadOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QMap<QString, QByteArray> before = FolderSnapshot(folder.Path(QString()));
    QString failure;
    // Both ways of reporting end in the same string: the picture export's message from Failures,
    // the grid export's from the exception.
    try {
      EXPECT_FALSE(ExportSmall(map.viewer, path, c.Grid, GisMakeExtent(0, -10, 30, 10)));
      failure = map.Failures.join(u'\n');
    } catch (const EGIS_Exception &e) {
      failure = e.Message();
    }
    EXPECT_TRUE(failure.contains(QString::fromLatin1(c.ReadOnly))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << failure.toStdString();
    EXPECT_EQ(FolderSnapshot(folder.Path(QString())), before);
    // The write permission must still be missing: the export may not unlock the file, not even for
    // a while and then leave it so.
    EXPECT_EQ(QFile::permissions(readOnly) & QFileDevice::WriteOwner, QFileDevice::Permissions());
  }
}

// What the grid export writes as a float grid (".flt" and its ".HDR") opens again as a grid
// over the exported extent, with the values written: the cells of the grid layer, and no value
// where it does not reach.
TEST(GisViewerExport, AFloatGridExportOpensAgainAsAGrid)
{
  // CreateLayerForPath picks the layer class from the registered kinds, so they must be registered
  // before it is called.
  RegisterBuiltinLayerKinds();
  PixelFolder folder;
  TExportViewer map;
  AddExportGrid(map.viewer, folder, QStringLiteral("cells"), 0, 0, 4, 2);
  const QString flt = folder.Path(QStringLiteral("values.flt"));
  ASSERT_TRUE(map.viewer.ExportToGrid(flt, GisMakeExtent(0, -20, 60, 20), 6, 4, 90, 0));
  std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QStringLiteral("values"), flt);
  auto *grid = dynamic_cast<TGIS_LayerGRD *>(layer.get());
  ASSERT_TRUE(grid);
  grid->Open();
  EXPECT_TRUE(GisIsSameExtent(grid->Extent(), GisMakeExtent(0, -20, 60, 20)));
  const struct
  {
    double X, Y;
    // Each point is a cell centre: (35, 15) is column 3 of row 0, value 3, and (15, 5) is column 1
    // of row 1, value 101. The point (55, 15) lies right of the four columns and (5, -15) below
    // the two rows, so neither has a value.
    std::optional<double> Value;
  } cells[] = {{5, 15, 0}, {35, 15, 3}, {15, 5, 101}, {55, 15, std::nullopt}, {5, -15, std::nullopt}};
  for (const auto &cell : cells)
    EXPECT_EQ(GridValueAt(*grid, {cell.X, cell.Y}), cell.Value) << cell.X << " " << cell.Y;
}

// A close that loses a file of the export (a network file system telling a refused cached write
// only there) fails the export, whichever file of the set it strikes: the picture or grid and
// every side file of the earlier export stay as they were.
TEST(GisViewerExport, ACloseThatLosesAFileFailsTheExportAndKeepsTheOldFiles)
{
  for (const auto &[target, grid] : {std::pair{"map.png", false}, std::pair{"out.grd", true}}) {
    SCOPED_TRACE(target);
    int strikes = 0;
    // Each round lets a later close fail, until a round in which none is struck because the export
    // makes fewer closes than nth. The limit of 20 only keeps the loop finite.
    for (int nth = 1; nth < 20; ++nth) {
      // Each round starts with a new folder and a new first export, so a strike cannot influence
      // the next round.
      PixelFolder folder;
      TExportViewer map;
      AddExportGrid(map.viewer, folder, QStringLiteral("cells"), 0, 0, 4, 2);
      const QString path = folder.Path(QString::fromLatin1(target));
      ASSERT_TRUE(ExportSmall(map.viewer, path, grid, GisMakeExtent(0, -20, 60, 20)));
      const QMap<QString, QByteArray> before = FolderSnapshot(folder.Path(QString()));
      bool finished = false;
      bool struck = false;
      {
        // Armed for the second export alone: the first export and both snapshots lie outside this
        // block. FaultStruck is asked while the fault is still in scope.
        const TArmedFault lostAtClose(TFaultKind::Close, nth);
        try {
          // If this throws, finished stays false, so an exception and an answer of false count as
          // the same failure.
          finished = ExportSmall(map.viewer, path, grid, GisMakeExtent(0, -10, 30, 10));
        } catch (const Exception &) {
        }
        struck = FaultStruck();
      }
      // An export that met no fault must succeed; this also shows that the failures before it came
      // from the lost closes.
      if (!struck) {
        EXPECT_TRUE(finished);
        break;
      }
      ++strikes;
      EXPECT_FALSE(finished) << nth;
      EXPECT_EQ(FolderSnapshot(folder.Path(QString())), before) << nth;
    }
    // Guards against a loop that ends at once and proves nothing: the picture export must have
    // been struck at three closes or more, the grid export at one or more.
    EXPECT_GE(strikes, grid ? 1 : 3);
  }
}
