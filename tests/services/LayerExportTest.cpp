#include "ProjectFileTestSupport.h"
#include "tests/support/FatFolderMount.h"
#include "tests/support/MapServerEnvironment.h"
#include "tests/support/HandMadeShapefile.h"
#include "tests/support/OgrInfoNow.h"
#include "tests/support/ReferenceTools.h"
#include "tests/support/WithoutPermissionOverride.h"

#include "app/voxOpenDialog.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/raster/GisLayerPixel.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisLayerProject.h"
#include "platform/db/AdoConnection.h"
#include "platform/system/FaultInjection.h"
#include "platform/vcl/Dialogs.h"
#include "services/GisLayerAbstractHelper.h"

#include <QImage>
#include <QJsonArray>
#include <QMap>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

using namespace viewer_helper_test;

namespace {

QString ExportFixture(const QString &name)
{
  return QStringLiteral(CARTEVA_TEST_FIXTURES "/services/export/") + name;
}

// What `ogrinfo -al` (with the extra arguments) reads from a file, parsed.
OgrInfoLayer OgrInfoOf(const QString &path, const QStringList &extra = {}) { return OgrInfoNow(path, extra); }

QString OgrInfoText(const QString &path)
{
  return QString::fromUtf8(RunReferenceTool(QStringLiteral("ogrinfo"),
                                            {QStringLiteral("-al"), QStringLiteral("-so"), QStringLiteral("-ro"), path}));
}

// The values by field name in upper case: the kernel's DBF writer keeps field names in upper case.
std::map<QString, std::pair<QString, QString>> OgrValuesByUpperName(const OgrInfoFeature &feature)
{
  std::map<QString, std::pair<QString, QString>> values;
  for (const auto &[name, value] : feature.values)
    values[name.toUpper()] = value;
  return values;
}

void ExpectSameOgrLayer(const OgrInfoLayer &written, const OgrInfoLayer &expected, const std::string &what)
{
  EXPECT_EQ(written.geometryType, expected.geometryType) << what;
  ASSERT_EQ(written.featureCount, expected.featureCount) << what;
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(written.extent[i], expected.extent[i], 1e-6) << what << " extent " << i;
  ASSERT_EQ(written.features.size(), expected.features.size()) << what;
  for (std::size_t i = 0; i < expected.features.size(); ++i) {
    EXPECT_EQ(OgrValuesByUpperName(written.features[i]), OgrValuesByUpperName(expected.features[i]))
        << what << " feature " << i;
    EXPECT_EQ(written.features[i].wkt, expected.features[i].wkt) << what << " feature " << i;
  }
}

QStringList FilesIn(const QString &folder)
{
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class LayerExport : public ProjectFileFixture
{
protected:
  void SetUp() override
  {
    ProjectFileFixture::SetUp();
    // The legend's layers belong to a project that is open.
    OpenNamedProject(Folder.filePath(QStringLiteral("map.dezed")), true);
  }

  TGIS_LayerAbstract *AddSource(const QString &path)
  {
    return Viewer->Add(CreateLayerForPath(GisExtractFileNameNoExt(path), path));
  }
  // The export fixture's files copied into a folder of the temporary folder; the copy's path.
  QString CopyExportFixture(const QString &subfolder, const QString &base, const QStringList &extensions)
  {
    QDir(Folder.path()).mkpath(subfolder);
    for (const QString &extension : extensions)
      EXPECT_TRUE(QFile::copy(ExportFixture(base + extension), Folder.filePath(subfolder + u'/' + base + extension)));
    return Folder.filePath(subfolder + u'/' + base + extensions.front());
  }

  int ExportAs(TGIS_LayerAbstract &layer, TTargets targets = TTargets(taFile), TCustomConnection *connection = nullptr)
  {
    return TGIS_LayerAbstractHelper::voxExportAs(layer, connection, targets, Name, NameAndPath,
                                                 QStringLiteral("Export layer"));
  }
  int ExportAsFileInto(TGIS_LayerAbstract &layer, const QString &path)
  {
    ChooseFile(path);
    return ExportAs(layer);
  }

  QString Name;
  QString NameAndPath;
};

// ---- Vector layers -----------------------------------------------------------------------------

struct VectorExportCase
{
  const char *layer;
  // The committed ogrinfo fixture of the source and the arguments it was made with.
  const char *fixture;
  QStringList ogrArguments;
};

// Both sample layers written into new shapefiles read back by GDAL as the committed record of the
// sources says: geometry type, count, extent, every feature's values and geometry, WGS 84; and the
// kernel opens the result with the same features.
TEST_F(LayerExport, VectorLayersWrittenIntoShapefilesReadBackByGdalAsTheSources)
{
  const std::vector<VectorExportCase> cases{
      {"countries", "countries.ogrinfo.txt", {QStringLiteral("-geom=SUMMARY")}},
      {"disputed_borders", "disputed_borders.ogrinfo.txt", {}},
  };
  for (const VectorExportCase &c : cases) {
    const QString layerName = QLatin1String(c.layer);
    SCOPED_TRACE(c.layer);
    TGIS_LayerAbstract *source = AddSource(NaturalEarthFolder() + layerName + QStringLiteral(".shp"));
    ASSERT_NE(source, nullptr);
    const QString target = Folder.filePath(layerName + QStringLiteral("_copy.shp"));
    ASSERT_EQ(ExportAsFileInto(*source, target), mrYes) << BoxTexts().join(u'\n').toStdString();
    EXPECT_EQ(Shown.Title, QStringLiteral("Export layer"));
    EXPECT_EQ(Shown.TypedName, layerName + QStringLiteral(".shp"));
    EXPECT_TRUE(Shown.SelectedFilter.contains(QStringLiteral("*.shp"))) << Shown.SelectedFilter.toStdString();
    EXPECT_FALSE(Shown.ConfirmsOverwrite);
    EXPECT_EQ(Name, layerName + QStringLiteral("_copy"));
    EXPECT_EQ(NameAndPath, target);
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'\n').toStdString();

    const OgrInfoLayer expected =
        ReadOgrInfoLayer(QStringLiteral(CARTEVA_TEST_FIXTURES "/naturalearth/") + QLatin1String(c.fixture));
    ASSERT_GT(expected.featureCount, 0);
    ExpectSameOgrLayer(OgrInfoOf(target, c.ogrArguments), expected, c.layer);
    const QString description = OgrInfoText(target);
    EXPECT_TRUE(description.contains(QStringLiteral("GEOGCRS[\"WGS 84\"")) &&
                description.contains(QStringLiteral("ID[\"EPSG\",4326]")))
        << description.toStdString();

    std::unique_ptr<TGIS_LayerAbstract> reopened = CreateLayerForPath(Name, target);
    ASSERT_NE(reopened, nullptr);
    reopened->Open();
    auto &vector = dynamic_cast<TGIS_LayerVector &>(*reopened);
    int count = 0;
    for (TGIS_Shape *shape : vector.Loop()) {
      Q_UNUSED(shape);
      ++count;
    }
    EXPECT_EQ(count, expected.featureCount);
    Viewer->Delete(source->Name());
  }
}

// A shapefile whose header box leaves records out (drawn a little short, or left at zeros, as some
// writers leave it) is exported whole: GDAL reads every record of the copy.
TEST_F(LayerExport, RecordsOutsideTheHeaderBoxAreExported)
{
  for (const HandHeaderBox &c : HandBoxesShortOfTheGrid) {
    SCOPED_TRACE(c.Name);
    const HandShapefile grid = HandGridOfPoints(c.Box);
    const QString base = Folder.filePath(QStringLiteral("grid"));
    grid.Write(base);
    const OgrInfoLayer expected = OgrInfoOf(base + QStringLiteral(".shp"));
    ASSERT_EQ(expected.featureCount, 36);
    TGIS_LayerAbstract *source = AddSource(base + QStringLiteral(".shp"));
    ASSERT_NE(source, nullptr);
    const QString target = Folder.filePath(QStringLiteral("grid_copy.shp"));
    ASSERT_EQ(ExportAsFileInto(*source, target), mrYes) << BoxTexts().join(u'\n').toStdString();
    const OgrInfoLayer written = OgrInfoOf(target);
    ASSERT_EQ(written.featureCount, 36);
    for (std::size_t index = 0; index < expected.features.size(); ++index)
      EXPECT_EQ(written.features[index].wkt, expected.features[index].wkt) << index;
    Viewer->Delete(source->Name());
    for (const char *extension : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
      QFile::remove(Folder.filePath(QStringLiteral("grid_copy") + QLatin1String(extension)));
  }
}

// The countries' polygons are written point for point: GDAL's full WKT of the copy equals that of
// the source.
TEST_F(LayerExport, CountriesPolygonsAreWrittenPointForPoint)
{
  TGIS_LayerAbstract *source = AddSource(CountriesShp());
  const QString target = Folder.filePath(QStringLiteral("world.shp"));
  ASSERT_EQ(ExportAsFileInto(*source, target), mrYes);
  ExpectSameOgrLayer(OgrInfoOf(target), OgrInfoOf(CountriesShp()), "countries");
}

// Exporting onto the layer's own file after Yes to the overwrite question would write the shapes
// over the file they are read from: it is refused, and the file stays as it was.
TEST_F(LayerExport, TheLayersOwnFileIsRefused)
{
  const QString own = CopySample(QStringLiteral("disputed_borders"), true);
  const QByteArray before = FileBytes(own);
  TGIS_LayerAbstract *source = AddSource(own);
  Boxes.Answers = {mrYes};
  EXPECT_EQ(ExportAsFileInto(*source, own), mrNo);
  EXPECT_EQ(BoxTexts(), (QStringList{QStringLiteral("Layer 'disputed_borders.shp' exist. Overwrite it?"),
                                     QStringLiteral("Can't add layer 'disputed_borders'!")}));
  EXPECT_TRUE(LogTexts().join(u'\n').contains(QStringLiteral("is the layer's own file"))) << LogTexts().join(u'\n').toStdString();
  EXPECT_EQ(FileBytes(own), before);
}

// ---- Results -------------------------------------------------------------------------------------

// Declining the overwrite question is "not done", and the existing file stays.
TEST_F(LayerExport, DecliningTheOverwriteQuestionGivesNotDone)
{
  TGIS_LayerAbstract *source = AddSource(BordersShp());
  const QString existing = WriteFile(QStringLiteral("taken.shp"), "old");
  Boxes.Answers = {mrNo};
  EXPECT_EQ(ExportAsFileInto(*source, existing), mrNo);
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Layer 'taken.shp' exist. Overwrite it?")});
  EXPECT_EQ(FileBytes(existing), QByteArray("old"));
  EXPECT_TRUE(Name.isEmpty());
}

// Cancelling the save dialog is "cancelled", unless the layer's must-save state or the viewer's
// active state changed meanwhile.
TEST_F(LayerExport, CancellingTheSaveDialogGivesCancelledUnlessTheStateMoved)
{
  struct CancelCase
  {
    const char *what;
    std::function<void(TGIS_LayerAbstract &)> meanwhile;
    int expected;
  };
  // A layer taken out of its viewer has no viewer that is active any more.
  std::unique_ptr<TGIS_LayerAbstract> detached;
  const std::vector<CancelCase> cases{
      {"nothing changed", [](TGIS_LayerAbstract &) {}, mrCancel},
      {"the layer was modified", [](TGIS_LayerAbstract &layer) { layer.IsModified = true; }, mrNo},
      {"the layer left its viewer", [&](TGIS_LayerAbstract &layer) { detached = Viewer->Detach(&layer); }, mrNo},
  };
  for (const CancelCase &c : cases) {
    SCOPED_TRACE(c.what);
    TGIS_LayerAbstract *source = AddSource(BordersShp());
    WhenDialog<QFileDialog>([&](QFileDialog &dialog) {
      c.meanwhile(*source);
      dialog.reject();
    });
    EXPECT_EQ(ExportAs(*source), c.expected);
    source->IsModified = false;
    if (detached)
      detached.reset();
    else
      Viewer->Delete(source->Name());
  }
}

// A project layer has no SQL destination: offered only that one, nothing is left.
TEST_F(LayerExport, AProjectLayerOfferedOnlyTheSQLStoreGivesNotDone)
{
  const QString project = WriteProject(QStringLiteral("inner.dezed"), {{QStringLiteral("borders"), BordersShp(), {}}});
  TGIS_LayerAbstract *source = AddSource(project);
  ASSERT_NE(dynamic_cast<TGIS_LayerProject *>(source), nullptr);
  TADOConnection connection;
  connection.SetConnectionString(QStringLiteral("Driver=SQLite3;Database=") + Folder.filePath(QStringLiteral("store.db")));
  EXPECT_EQ(ExportAs(*source, TTargets(taSQLServer), &connection), mrNo);
  EXPECT_TRUE(BoxTexts().isEmpty());
}

// A project layer's export copies its project file.
TEST_F(LayerExport, AProjectLayerIsExportedByCopyingItsProjectFile)
{
  const QString project = WriteProject(QStringLiteral("inner.dezed"), {{QStringLiteral("borders"), BordersShp(), {}}});
  TGIS_LayerAbstract *source = AddSource(project);
  const QString target = Folder.filePath(QStringLiteral("copied.dezed"));
  ASSERT_EQ(ExportAsFileInto(*source, target), mrYes) << BoxTexts().join(u'\n').toStdString();
  EXPECT_EQ(Shown.TypedName, QStringLiteral("inner.dezed"));
  EXPECT_EQ(FileBytes(target), FileBytes(project));
}

// ---- Rasters -------------------------------------------------------------------------------------

const QStringList JpegFixtureFiles{QStringLiteral(".jpg"), QStringLiteral(".jpg.prj"), QStringLiteral(".jgw"),
                                   QStringLiteral(".jpgw")};

// A JPEG exported to a new .jpg over its whole extent is copied byte for byte with its .prj and the
// world files it has (no others are made, and no temporary file is left); a PNG likewise with its
// world file.
TEST_F(LayerExport, ARasterKeptInItsFormatIsCopiedWithItsSideFiles)
{
  struct RasterCopyCase
  {
    const char *base;
    QStringList extensions;  // the raster's first
  };
  const std::vector<RasterCopyCase> cases{
      {"earth", JpegFixtureFiles},
      {"blocks", {QStringLiteral(".png"), QStringLiteral(".pgw")}},
  };
  // Every image layer is proposed as a JPEG; the reader types the name of the copy.
  for (const RasterCopyCase &c : cases) {
    const QString base = QLatin1String(c.base);
    SCOPED_TRACE(c.base);
    TGIS_LayerAbstract *source = AddSource(CopyExportFixture(QStringLiteral("src"), base, c.extensions));
    const QString out = QStringLiteral("out_") + base;
    QDir(Folder.path()).mkpath(out);
    const QString target = Folder.filePath(out + QStringLiteral("/copy") + c.extensions.front());
    ASSERT_EQ(ExportAsFileInto(*source, target), mrYes) << LogTexts().join(u'\n').toStdString();
    EXPECT_EQ(Shown.TypedName, base + QStringLiteral(".jpg"));
    QStringList expected;
    for (const QString &extension : c.extensions)
      expected << QStringLiteral("copy") + extension;
    expected.sort();
    EXPECT_EQ(FilesIn(Folder.filePath(out)), expected);
    for (const QString &extension : c.extensions)
      EXPECT_EQ(FileBytes(Folder.filePath(out + QStringLiteral("/copy") + extension)),
                FileBytes(ExportFixture(base + extension)))
          << extension.toStdString();
    Viewer->Delete(source->Name());
  }
}

// A copy that cannot be finished leaves the former target files whole and no temporary file.
TEST_F(LayerExport, AFailedRasterCopyLeavesTheFormerTargetWhole)
{
  TGIS_LayerAbstract *source = AddSource(CopyExportFixture(QStringLiteral("src"), QStringLiteral("earth"), JpegFixtureFiles));
  QDir(Folder.path()).mkpath(QStringLiteral("out/copy.jpgw"));
  const QString target = Folder.filePath(QStringLiteral("out/copy.jpg"));
  const QString formerPrj = Folder.filePath(QStringLiteral("out/copy.jpg.prj"));
  {
    QFile former(target);
    ASSERT_TRUE(former.open(QIODevice::WriteOnly));
    former.write("former image");
    QFile prj(formerPrj);
    ASSERT_TRUE(prj.open(QIODevice::WriteOnly));
    prj.write("former prj");
  }
  EXPECT_FALSE(TGIS_LayerAbstractHelper::CopyPixelLayerFiles(*source, target));
  EXPECT_EQ(FileBytes(target), QByteArray("former image"));
  EXPECT_EQ(FileBytes(formerPrj), QByteArray("former prj"));
  EXPECT_EQ(FilesIn(Folder.filePath(QStringLiteral("out"))),
            (QStringList{QStringLiteral("copy.jpg"), QStringLiteral("copy.jpg.prj")}));

  // Through the export the failure is reported as the layer not added.
  Boxes.Answers = {mrYes};
  EXPECT_EQ(ExportAsFileInto(*source, target), mrNo);
  EXPECT_EQ(BoxTexts().back(), QStringLiteral("Can't add layer 'copy'!"));
  EXPECT_TRUE(LogTexts().join(u'\n').contains(QStringLiteral("Can't export layer!")));
}

// A copy over an earlier raster of the target's name takes that raster's side files which the
// source has no counterpart of along in the same switch: no old world file or system places the
// copy. A vector table of the same name and other files stay.
TEST_F(LayerExport, ARasterCopyTakesTheTargetsOtherSideFilesAlong)
{
  TGIS_LayerAbstract *source =
      AddSource(CopyExportFixture(QStringLiteral("src"), QStringLiteral("blocks"), {QStringLiteral(".png"), QStringLiteral(".pgw")}));
  QDir(Folder.path()).mkpath(QStringLiteral("out"));
  const auto write = [&](const char *_name, const QByteArray &_bytes) {
    QFile file(Folder.filePath(QStringLiteral("out/") + QLatin1String(_name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(_bytes);
  };
  write("copy.png", "former image");
  write("copy.PNGW", "former world");
  write("copy.png.prj", "former system");
  write("copy.tab", "!table\r\nDefinition Table\r\n  Type NATIVE\r\n");
  write("copy.txt", "a note");
  const QString target = Folder.filePath(QStringLiteral("out/copy.png"));
  ASSERT_TRUE(TGIS_LayerAbstractHelper::CopyPixelLayerFiles(*source, target));
  EXPECT_EQ(FilesIn(Folder.filePath(QStringLiteral("out"))),
            (QStringList{QStringLiteral("copy.pgw"), QStringLiteral("copy.png"), QStringLiteral("copy.tab"),
                         QStringLiteral("copy.txt")}));
  EXPECT_EQ(FileBytes(target), FileBytes(ExportFixture(QStringLiteral("blocks.png"))));
}

// A raster copy refuses a read-only file of the target's set (its world file, although the
// picture may be written) before it writes anything, and a copy into a folder that takes no new
// file says why: the reason, naming the file, reaches the export's message.
TEST_F(LayerExport, ARasterCopyRefusesReadOnlyFilesAndSaysWhy)
{
  TGIS_LayerAbstract *source =
      AddSource(CopyExportFixture(QStringLiteral("src"), QStringLiteral("blocks"), {QStringLiteral(".png"), QStringLiteral(".pgw")}));
  const QString out = Folder.filePath(QStringLiteral("out"));
  QDir(Folder.path()).mkpath(QStringLiteral("out"));
  const QString target = out + QStringLiteral("/copy.png");
  const QString world = out + QStringLiteral("/copy.pgw");
  for (const auto &[path, bytes] : {std::pair{target, "former image"}, std::pair{world, "former world"}}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
  ASSERT_TRUE(QFile::setPermissions(world, QFileDevice::ReadOwner));
  QString reason;
  EXPECT_FALSE(TGIS_LayerAbstractHelper::CopyPixelLayerFiles(*source, target, &reason));
  EXPECT_TRUE(reason.contains(QStringLiteral("copy.pgw")) && reason.contains(denied)) << reason.toStdString();
  EXPECT_EQ(FilesIn(out), (QStringList{QStringLiteral("copy.pgw"), QStringLiteral("copy.png")}));
  EXPECT_EQ(FileBytes(target), QByteArray("former image"));
  EXPECT_EQ(FileBytes(world), QByteArray("former world"));

  ASSERT_TRUE(QFile::setPermissions(world, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  ASSERT_TRUE(QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  {
    const TWithoutPermissionOverride asAnyUser;
    ASSERT_TRUE(asAnyUser.Dropped());
    Boxes.Answers = {mrYes};
    EXPECT_EQ(ExportAsFileInto(*source, target), mrNo);
  }
  ASSERT_TRUE(QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  const QString log = LogTexts().join(u'\n');
  EXPECT_TRUE(log.contains(QStringLiteral("Can't export layer! (")) && log.contains(QStringLiteral("copy.")) &&
              log.contains(denied))
      << log.toStdString();
  EXPECT_EQ(FileBytes(target), QByteArray("former image"));
  EXPECT_EQ(FileBytes(world), QByteArray("former world"));
}

// The corners GDAL reads from a raster: upper left, lower right.
std::pair<QJsonArray, QJsonArray> GdalCorners(const QJsonObject &info)
{
  const QJsonObject corners = info.value(QStringLiteral("cornerCoordinates")).toObject();
  return {corners.value(QStringLiteral("upperLeft")).toArray(), corners.value(QStringLiteral("lowerRight")).toArray()};
}

// A picture placed by its raster table alone, copied under another name, keeps its place: the
// copy's table names the copy's picture, and the copy opens at the source's place (100 200 164 248),
// not at its pixel extent; GDAL, which reads tables beside JPEG pictures (not PNG ones), places the
// JPEG copy there too.
TEST_F(LayerExport, ARasterPlacedByItsTableAloneKeepsItsPlaceUnderAnotherName)
{
  QDir(Folder.path()).mkpath(QStringLiteral("src"));
  QDir(Folder.path()).mkpath(QStringLiteral("out"));
  for (const char *format : {"png", "jpg"}) {
    SCOPED_TRACE(format);
    const QString extension = QLatin1String(format);
    const QString picture = Folder.filePath(QStringLiteral("src/a.") + extension);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture, format));
    const QByteArray table = "!table\r\n!version 300\r\n!charset WindowsLatin1\r\n\r\nDefinition Table\r\n"
                             "  File \"a." + extension.toLatin1() + "\"\r\n  Type \"RASTER\"\r\n"
                             "  (100,248) (0,0) Label \"Pt 1\",\r\n  (164,248) (64,0) Label \"Pt 2\",\r\n"
                             "  (164,200) (64,48) Label \"Pt 3\"\r\n"
                             "  CoordSys Earth Projection 8, 104, \"m\", 15, 0, 0.9996, 500000, 0\r\n";
    {
      QFile file(Folder.filePath(QStringLiteral("src/a.tab")));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(table);
    }
    TGIS_LayerAbstract *source = AddSource(picture);
    const QString target = Folder.filePath(QStringLiteral("out/b.") + extension);
    ASSERT_TRUE(TGIS_LayerAbstractHelper::CopyPixelLayerFiles(*source, target));
    QByteArray expectedTable = table;
    expectedTable.replace("File \"a.", "File \"b.");
    EXPECT_EQ(FileBytes(Folder.filePath(QStringLiteral("out/b.tab"))), expectedTable);

    TGIS_LayerAbstract *copy = AddSource(target);
    ASSERT_NE(copy, nullptr);
    const TGIS_Extent placed = copy->Extent();
    EXPECT_NEAR(placed.XMin, 100, 1e-9);
    EXPECT_NEAR(placed.YMin, 200, 1e-9);
    EXPECT_NEAR(placed.XMax, 164, 1e-9);
    EXPECT_NEAR(placed.YMax, 248, 1e-9);
    if (extension == QLatin1String("jpg")) {
      const auto [upperLeft, lowerRight] = GdalCorners(GdalInfoJson(target));
      ASSERT_EQ(upperLeft.size(), 2);
      ASSERT_EQ(lowerRight.size(), 2);
      EXPECT_NEAR(upperLeft.at(0).toDouble(), placed.XMin, 1e-9);
      EXPECT_NEAR(upperLeft.at(1).toDouble(), placed.YMax, 1e-9);
      EXPECT_NEAR(lowerRight.at(0).toDouble(), placed.XMax, 1e-9);
      EXPECT_NEAR(lowerRight.at(1).toDouble(), placed.YMin, 1e-9);
    }
    Viewer->Delete(copy->Name());
    Viewer->Delete(source->Name());
  }
}

// On a drive that ignores letter case and has no hard links (a FAT drive the test mounts), a copy
// over an older copy whose world file is spelled otherwise replaces it, world file and all. A
// copy the drive refuses reports failure and leaves the older copy whole.
TEST_F(LayerExport, ARasterCopyOnACaseFoldingDriveReplacesTheOlderCopyWhole)
{
  TFatFolderMount drive;
  ASSERT_TRUE(drive.Error().isEmpty()) << drive.Error().toStdString();
  TGIS_LayerAbstract *source =
      AddSource(CopyExportFixture(QStringLiteral("src"), QStringLiteral("blocks"), {QStringLiteral(".png"), QStringLiteral(".pgw")}));
  const QDir out(drive.Path());
  const QString target = out.filePath(QStringLiteral("copy.png"));
  for (const auto &[name, bytes] : {std::pair{"copy.png", "former image"}, std::pair{"copy.PGW", "former world"}}) {
    QFile file(out.filePath(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  {
    // The drive refuses the switch's second step: the picture is set aside already.
    TArmedFault fault(TFaultKind::Rename, 2);
    EXPECT_FALSE(TGIS_LayerAbstractHelper::CopyPixelLayerFiles(*source, target));
    ASSERT_TRUE(FaultStruck());
  }
  EXPECT_EQ(FilesIn(out.path()).join(u' ').toLower(), QStringLiteral("copy.pgw copy.png"));
  EXPECT_EQ(FileBytes(out.filePath(QStringLiteral("copy.pgw"))), QByteArray("former world"));
  EXPECT_EQ(FileBytes(target), QByteArray("former image"));

  ASSERT_TRUE(TGIS_LayerAbstractHelper::CopyPixelLayerFiles(*source, target));
  EXPECT_EQ(FilesIn(out.path()).join(u' ').toLower(), QStringLiteral("copy.pgw copy.png"));
  EXPECT_EQ(FileBytes(out.filePath(QStringLiteral("copy.PGW"))), FileBytes(ExportFixture(QStringLiteral("blocks.pgw"))));
  EXPECT_EQ(FileBytes(target), FileBytes(ExportFixture(QStringLiteral("blocks.png"))));
}

// A copy over an older one whose every rename and link is refused, or carried out and answered as
// failed (a network drive retrying what its server had done), reports failure with the older copy
// whole, or success with the new one whole: never the new picture placed by the old world file,
// nor an old side file left aside, nor a stray new file.
TEST_F(LayerExport, ARasterCopyWhoseRenamesAnswerFalselyLeavesTheOlderCopyOrTheNew)
{
  TGIS_LayerAbstract *source = AddSource(
      CopyExportFixture(QStringLiteral("src"), QStringLiteral("blocks"), {QStringLiteral(".png"), QStringLiteral(".pgw")}));
  const QDir out(Folder.filePath(QStringLiteral("out")));
  const QString target = out.filePath(QStringLiteral("copy.png"));
  const QMap<QString, QByteArray> older{{QStringLiteral("copy.pgw"), "former world"},
                                        {QStringLiteral("copy.png"), "former image"},
                                        {QStringLiteral("copy.png.prj"), "former system"}};
  const QMap<QString, QByteArray> newer{
      {QStringLiteral("copy.pgw"), FileBytes(ExportFixture(QStringLiteral("blocks.pgw")))},
      {QStringLiteral("copy.png"), FileBytes(ExportFixture(QStringLiteral("blocks.png")))}};
  const auto contents = [&] {
    QMap<QString, QByteArray> found;
    for (const QString &name : FilesIn(out.path()))
      found.insert(name, FileBytes(out.filePath(name)));
    return found;
  };
  for (const TFaultOutcome outcome : {TFaultOutcome::NotDone, TFaultOutcome::Done}) {
    int nth = 1;
    for (; nth < 30; ++nth) {
      SCOPED_TRACE(std::to_string(nth) + (outcome == TFaultOutcome::Done ? " done" : " not done"));
      QDir(out.path()).removeRecursively();
      ASSERT_TRUE(QDir().mkpath(out.path()));
      for (auto file = older.begin(); file != older.end(); ++file) {
        QFile written(out.filePath(file.key()));
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(file.value());
      }
      bool copied = false, struck = false;
      {
        TArmedFault fault(TFaultKind::Rename, nth, outcome);
        copied = TGIS_LayerAbstractHelper::CopyPixelLayerFiles(*source, target);
        struck = FaultStruck();
      }
      EXPECT_EQ(contents(), copied ? newer : older) << FilesIn(out.path()).join(u' ').toStdString();
      if (!struck)
        break;
    }
    EXPECT_LT(nth, 30);
  }
}

// Copies are refused for the source's own file (in any letter case) and for a folder.
TEST_F(LayerExport, RasterCopiesRefuseTheOwnFileAndFolders)
{
  const QString own = CopyExportFixture(QStringLiteral("src"), QStringLiteral("earth"), JpegFixtureFiles);
  TGIS_LayerAbstract *source = AddSource(own);
  const QByteArray before = FileBytes(own);
  EXPECT_FALSE(TGIS_LayerAbstractHelper::CopyPixelLayerFiles(*source, own));
  EXPECT_FALSE(TGIS_LayerAbstractHelper::CopyPixelLayerFiles(*source, Folder.filePath(QStringLiteral("src/EARTH.JPG"))));
  EXPECT_FALSE(TGIS_LayerAbstractHelper::CopyPixelLayerFiles(*source, Folder.filePath(QStringLiteral("src"))));
  EXPECT_EQ(FileBytes(own), before);
  EXPECT_EQ(FilesIn(Folder.filePath(QStringLiteral("src"))).size(), 4);
}

// A JPEG exported to .png is rendered: GDAL reads the source's width and a georeference whose
// corners are the source's within half a pixel.
TEST_F(LayerExport, AJpegExportedToPngIsRenderedOverItsGeoreference)
{
  const QString path = CopyExportFixture(QStringLiteral("src"), QStringLiteral("earth"), JpegFixtureFiles);
  TGIS_LayerAbstract *source = AddSource(path);
  const QString target = Folder.filePath(QStringLiteral("rendered.png"));
  ASSERT_EQ(ExportAsFileInto(*source, target), mrYes) << LogTexts().join(u'\n').toStdString();
  const QJsonObject written = GdalInfoJson(target);
  const QJsonObject original = GdalInfoJson(path);
  EXPECT_EQ(written.value(QStringLiteral("size")).toArray().at(0).toInt(), 77);
  const auto [upperLeft, lowerRight] = GdalCorners(written);
  const auto [sourceUpperLeft, sourceLowerRight] = GdalCorners(original);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(upperLeft.at(i).toDouble(), sourceUpperLeft.at(i).toDouble(), 0.5) << i;
    EXPECT_NEAR(lowerRight.at(i).toDouble(), sourceLowerRight.at(i).toDouble(), 0.5) << i;
  }
}

// The ASCII grid exported to .grd keeps the source's minimum and maximum.
TEST_F(LayerExport, AnAsciiGridExportedToGrdKeepsItsRange)
{
  const QString path = CopyExportFixture(QStringLiteral("src"), QStringLiteral("geoid"), {QStringLiteral(".asc")});
  TGIS_LayerAbstract *source = AddSource(path);
  const QString target = Folder.filePath(QStringLiteral("geoid.grd"));
  ASSERT_EQ(ExportAsFileInto(*source, target), mrYes) << LogTexts().join(u'\n').toStdString();
  EXPECT_EQ(Shown.TypedName, QStringLiteral("geoid.grd"));
  const auto range = [](const QString &file) {
    const QJsonObject band = QJsonDocument::fromJson(RunReferenceTool(QStringLiteral("gdalinfo"),
                                                                      {QStringLiteral("-json"), QStringLiteral("-mm"), file}))
                                 .object()
                                 .value(QStringLiteral("bands"))
                                 .toArray()
                                 .at(0)
                                 .toObject();
    return std::pair{band.value(QStringLiteral("computedMin")).toDouble(), band.value(QStringLiteral("computedMax")).toDouble()};
  };
  const auto [min, max] = range(target);
  const auto [sourceMin, sourceMax] = range(path);
  EXPECT_NEAR(min, sourceMin, 1e-3);
  EXPECT_NEAR(max, sourceMax, 1e-3);
}

// A raster behind the loopback WMS that is wider than tall is written 1,024 pixels wide.
TEST_F(LayerExport, AWmsRasterIsWrittenAtMost1024PixelsWide)
{
  const QString started = TMapServerEnvironment::Get().Start();
  ASSERT_TRUE(started.isEmpty()) << started.toStdString();
  TGIS_LayerAbstract *source = Viewer->Add(CreateLayerForPath(
      QStringLiteral("wms"), TMapServerEnvironment::Get().PlainUrl(QStringLiteral("/wms?SERVICE=WMS&VERSION=1.3.0"))));
  ASSERT_NE(source, nullptr);
  const QString target = Folder.filePath(QStringLiteral("wms.png"));
  ASSERT_EQ(ExportAsFileInto(*source, target), mrYes) << LogTexts().join(u'\n').toStdString();
  EXPECT_EQ(GdalInfoJson(target).value(QStringLiteral("size")).toArray().at(0).toInt(), 1024);
  EXPECT_TRUE(LogTexts().contains(QStringLiteral("Maximum exportable width is 1024 pixel!")))
      << LogTexts().join(u'\n').toStdString();
}

// ---- The save dialog's type change ---------------------------------------------------------------

TEST_F(LayerExport, TheTypeChangeGivesTheTypedNameTheChosenExtension)
{
  struct TypeChangeCase
  {
    const char *layer;
    std::uint8_t mask;
    const char *entry;  // the extension of the filter entry picked; "*" for all files
    const char *expected;
  };
  const std::vector<TypeChangeCase> cases{
      {"borders", 4, "shp", "name.shp"}, {"borders", 4, "*", "name.shp"},
      {"earth", 8, "png", "name.png"},    {"earth", 8, "*", "name.jpg"},
  };
  TGIS_LayerAbstract *vector = AddSource(BordersShp());
  TGIS_LayerAbstract *pixel = AddSource(ExportFixture(QStringLiteral("earth.jpg")));
  for (const TypeChangeCase &c : cases) {
    SCOPED_TRACE(std::string(c.layer) + " " + c.entry);
    TOpenDialog dialog(fkLayers);
    QString filter;
    BuildLayerFileFilter(c.mask, true, false, filter);
    // An entry of every file, as a dialog may offer one.
    while (filter.endsWith(u'|'))
      filter.chop(1);
    dialog.SetFilter(filter + QStringLiteral("|All files (*.*)|*.*"));
    dialog.SetDefaultExt(QStringLiteral("txt"));
    dialog.SetTypedFileName(QStringLiteral("name.txt"));
    // The entry of every file is the last one.
    const int index = QLatin1String(c.entry) == QLatin1String("*")
                          ? int(dialog.Filter().split(u'|').size() / 2)
                          : TOpenDialogHelper::GetFilterIndex(dialog, QLatin1String(c.entry));
    ASSERT_GT(index, 0);
    dialog.SetFilterIndex(index);
    TGIS_LayerAbstractHelper::ExportTypeChange(QLatin1String(c.layer) == QLatin1String("borders") ? *vector : *pixel,
                                               dialog);
    EXPECT_EQ(dialog.TypedFileName(), QLatin1String(c.expected));
  }
}

} // namespace
