// Where the picture layers place their pictures: world files under each extension, raster tables,
// the pixel-unit extent without side files, and how the registry offers the kinds.

#include "tests/gis/storage/PictureLayerTestSupport.h"
#include "tests/support/ReferenceTools.h"

#include "gis/core/GisFileReplacement.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/raster/GisFilePixel.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "tests/support/CapturedMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace {

const QByteArray EarthWorldFile = "0.17578125\n0\n0\n-0.17578125\n-179.912109375\n89.912109375\n";

// The sample picture copied into the folder as earth.jpg; its path.
QString CopyEarthPicture(const PictureFolder &_folder)
{
  return _folder.Write(QStringLiteral("earth.jpg"), PictureBytes(EarthPicturePath()));
}

// Each side is an expectation of its own, so one failing call shows every side that is off, and
// _what names the case.
void ExpectExtent(const TGIS_Extent &_actual, const TGIS_Extent &_expected, const std::string &_what)
{
  EXPECT_NEAR(_actual.XMin, _expected.XMin, 1e-9) << _what;
  EXPECT_NEAR(_actual.YMin, _expected.YMin, 1e-9) << _what;
  EXPECT_NEAR(_actual.XMax, _expected.XMax, 1e-9) << _what;
  EXPECT_NEAR(_actual.YMax, _expected.YMax, 1e-9) << _what;
}

const TGIS_Extent WholeEarth{-180, -90, 180, 90};

// A raster writer of 24-bit pictures that writes nothing but its side files.
class TSideFilesPictureWriter : public TGIS_FilePixel
{
public:
  // Static, because its address is handed to the base constructor as a plain function pointer,
  // before the derived object exists.
  static void Capabilities(TGIS_PixelCapabilitiesList &_list)
  {
    _list.push_back(std::make_unique<TGIS_PixelCapabilities>(pf24bit, false, 0, gisCompressionTypeNone));
  }
  TSideFilesPictureWriter(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height)
      : TGIS_FilePixel(&Capabilities, _path, _extent, _width, _height, 90, 0, 300, nullptr)
  {
  }
};
// 2048 x 1024 pixels of one unit, the first pixel's centre at the origin.
const TGIS_Extent EarthInPixels{-0.5, -1023.5, 2047.5, 0.5};

} // namespace

TEST(PictureGeoreference, EveryJpegWorldFileExtensionInAnyLetterCase)
{
  for (const char *name : {"earth.jgw", "earth.JGW", "earth.JfW", "earth.jfw", "earth.JPGW", "earth.jpgw", "earth.PIW",
                           "earth.piw"}) {
    // Each name gets a new folder, so the world file under test is the only one there. In a shared
    // folder an earlier one could place the picture and hide an extension that is not read.
    PictureFolder folder;
    const QString path = CopyEarthPicture(folder);
    folder.Write(QString::fromLatin1(name), EarthWorldFile);
    auto layer = OpenPictureLayer<TGIS_LayerJPG>(path);
    ExpectExtent(layer->Extent(), WholeEarth, name);
    EXPECT_EQ(layer->BitWidth(), 2048) << name;
    EXPECT_EQ(layer->BitHeight(), 1024) << name;
  }
}

TEST(PictureGeoreference, MissingOrEmptyWorldFilesLeaveThePixelExtent)
{
  PictureFolder folder;
  const QString path = CopyEarthPicture(folder);
  // The steps build on each other in one folder: no side file, then a world file of zeros, then a
  // valid .piw beside it. The zero file stays in place for the last step, which shows that it is
  // passed over and does not end the search.
  ExpectExtent(OpenPictureLayer<TGIS_LayerJPG>(path)->Extent(), EarthInPixels, "no side file");

  // A world file whose numbers are all 0 places nothing: the next extension is read.
  folder.Write(QStringLiteral("earth.jgw"), "0\n0\n0\n0\n0\n0\n");
  ExpectExtent(OpenPictureLayer<TGIS_LayerJPG>(path)->Extent(), EarthInPixels, "zero world file alone");
  folder.Write(QStringLiteral("earth.piw"), EarthWorldFile);
  ExpectExtent(OpenPictureLayer<TGIS_LayerJPG>(path)->Extent(), WholeEarth, "zero world file, then .piw");
}

TEST(PictureGeoreference, RasterTableOfTheWriterPlacesThePicture)
{
  PictureFolder folder;
  const QString path = CopyEarthPicture(folder);
  {
    // The writer is given the path of the copied picture so that its side files take that
    // picture's base name. The inner block ends its life before the files are removed and read.
    TSideFilesPictureWriter writer(path, WholeEarth, 2048, 1024);
    writer.WriteGeoreferenceFiles(WholeEarth, QStringLiteral(".jgw"), nullptr);
    // Side files are switched in with the picture when the writer finishes.
    writer.FinalizeWrite();
  }
  // The writer leaves both a .jgw and a .tab. With the .jgw gone, only the table can supply the
  // extent; asserting the removal also proves that the world file had been written.
  ASSERT_TRUE(QFile::remove(folder.Path(QStringLiteral("earth.jgw"))));
  ASSERT_TRUE(QFile::exists(folder.Path(QStringLiteral("earth.tab"))));
  auto layer = OpenPictureLayer<TGIS_LayerJPG>(path);
  const TGIS_Extent e = layer->Extent();
  // The tolerance is wider here than the 1e-9 used for world files, as the position has passed
  // through the table.
  EXPECT_NEAR(e.XMin, -180, 1e-6);
  EXPECT_NEAR(e.YMin, -90, 1e-6);
  EXPECT_NEAR(e.XMax, 180, 1e-6);
  EXPECT_NEAR(e.YMax, 90, 1e-6);
}

TEST(PictureGeoreference, EachKindReadsItsOwnWorldFiles)
{
  struct TCase
  {
    const char *fixture;
    const char *copy;
    const char *worldFile;
    // Holds the template instance for the row's kind behind one signature, so the loop can open
    // GIF and PNG alike.
    std::function<std::unique_ptr<TGIS_LayerPixel>(const QString &)> open;
  };
  const TCase cases[] = {
    {"picture-plain.gif", "p.gif", "p.GFW", [](const QString &p) { return OpenPictureLayer<TGIS_LayerGIF>(p); }},
    {"picture-plain.gif", "q.gif", "q.gifw", [](const QString &p) { return OpenPictureLayer<TGIS_LayerGIF>(p); }},
    {"picture-alpha.png", "r.png", "r.pgw", [](const QString &p) { return OpenPictureLayer<TGIS_LayerPNG>(p); }},
    {"picture-alpha.png", "s.png", "s.PNGW", [](const QString &p) { return OpenPictureLayer<TGIS_LayerPNG>(p); }},
  };
  for (const TCase &c : cases) {
    PictureFolder folder;
    const QString path = folder.Write(QString::fromLatin1(c.copy), PictureBytes(PictureFixture(QString::fromLatin1(c.fixture))));
    // The numbers give the centre of the first pixel, and pixels are 2 units wide, so the edges
    // lie one unit further out: 101 - 1 = 100 on the left and 199 + 1 = 200 at the top.
    folder.Write(QString::fromLatin1(c.worldFile), "2\n0\n0\n-2\n101\n199\n");
    auto layer = c.open(path);
    const TGIS_Extent e = layer->Extent();
    EXPECT_NEAR(e.XMin, 100, 1e-9) << c.worldFile;
    EXPECT_NEAR(e.YMax, 200, 1e-9) << c.worldFile;
    EXPECT_NEAR(e.XMax, 100 + 2 * layer->BitWidth(), 1e-9) << c.worldFile;
  }
}

// "<name>.wld" places any picture kind when the kind's own world files are missing, as GDAL
// places it; the kind's own world file comes first.
TEST(PictureGeoreference, EveryKindReadsAWldAfterItsOwnWorldFiles)
{
  struct TCase
  {
    const char *Copy;
    QByteArray Bytes;
    // Written only in the second half of each case, while the .wld is still there, to show which
    // of the two wins.
    const char *OwnWorldFile;
    std::function<std::unique_ptr<TGIS_LayerPixel>(const QString &)> Open;
  };
  const TCase cases[] = {
      {"p.gif", PictureBytes(PictureFixture(QStringLiteral("picture-plain.gif"))), "p.gfw",
       [](const QString &p) { return OpenPictureLayer<TGIS_LayerGIF>(p); }},
      {"r.png", PictureBytes(PictureFixture(QStringLiteral("picture-alpha.png"))), "r.pgw",
       [](const QString &p) { return OpenPictureLayer<TGIS_LayerPNG>(p); }},
      {"earth.jpg", PictureBytes(EarthPicturePath()), "earth.jgw",
       [](const QString &p) { return OpenPictureLayer<TGIS_LayerJPG>(p); }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Copy);
    PictureFolder folder;
    const QString path = folder.Write(QString::fromLatin1(c.Copy), c.Bytes);
    // completeBaseName drops only the last suffix, so earth.jpg is paired with earth.wld.
    folder.Write(QFileInfo(path).completeBaseName() + QStringLiteral(".wld"), "2\n0\n0\n-2\n101\n199\n");
    // GDAL's six numbers refer to the outer corner of the first pixel, not to its centre: [0] is
    // the left edge, [3] the top edge, [1] the pixel width and [5] the negative pixel height. For
    // this file that means 100, 200, 2 and -2.
    const QJsonArray gdal = GdalInfoJson(path)[QStringLiteral("geoTransform")].toArray();
    // Guards the indexing below. Without it, missing elements would read as 0 and the comparison
    // would say nothing about the cause.
    ASSERT_EQ(gdal.size(), 6) << "GDAL did not read the .wld";
    auto layer = c.Open(path);
    EXPECT_NEAR(layer->Extent().XMin, gdal[0].toDouble(), 1e-9);
    EXPECT_NEAR(layer->Extent().YMax, gdal[3].toDouble(), 1e-9);
    EXPECT_NEAR(layer->Extent().XMax, gdal[0].toDouble() + gdal[1].toDouble() * layer->BitWidth(), 1e-9);
    // [5] is negative, so adding it times the height leads down from the top edge.
    EXPECT_NEAR(layer->Extent().YMin, gdal[3].toDouble() + gdal[5].toDouble() * layer->BitHeight(), 1e-9);

    // Pixels of 4 units centred on 1002 and 1998 have their outer edges at 1000 and 2000. The .wld
    // would give 100 and 200, so the result shows which file was read.
    folder.Write(QString::fromLatin1(c.OwnWorldFile), "4\n0\n0\n-4\n1002\n1998\n");
    auto own = c.Open(path);
    EXPECT_NEAR(own->Extent().XMin, 1000, 1e-9) << "the kind's own world file comes first";
    EXPECT_NEAR(own->Extent().YMax, 2000, 1e-9);
  }
}

TEST(PictureGeoreference, AStreamFindsNoSideFile)
{
  PictureFolder folder;
  const QString path = CopyEarthPicture(folder);
  folder.Write(QStringLiteral("earth.jgw"), EarthWorldFile);
  folder.Write(QStringLiteral("earth.jpg.prj"), "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
                                                 "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\","
                                                 "0.0174532925199433]]");
  // This is the control: opened by its path, the picture does take its system from the .prj. The 0
  // expected from the stream below therefore cannot come from a side file that is unreadable.
  EXPECT_EQ(OpenPictureLayer<TGIS_LayerJPG>(path)->CS()->EPSG(), 4326) << "the file's own side file applies";
  // The path is passed along with the bytes on purpose. The layer knows a name that has valid side
  // files beside it and must still ignore them.
  PictureStreamLayer opened = OpenPictureStream<TGIS_LayerJPG>(PictureBytes(path), path);
  ExpectExtent(opened.Layer->Extent(), EarthInPixels, "JPEG from a stream");
  EXPECT_EQ(opened.Layer->CS()->EPSG(), 0) << "no coordinate system from beside the path";
  folder.Write(QStringLiteral("p.png"), PictureBytes(PictureFixture(QStringLiteral("picture-alpha.png"))));
  folder.Write(QStringLiteral("p.pgw"), EarthWorldFile);
  PictureStreamLayer png =
    OpenPictureStream<TGIS_LayerPNG>(PictureBytes(folder.Path(QStringLiteral("p.png"))), folder.Path(QStringLiteral("p.png")));
  // The picture is 2 x 2 pixels, and with the first centre at the origin its edges run from -0.5
  // to 1.5 across and from -1.5 to 0.5 up.
  ExpectExtent(png.Layer->Extent(), TGIS_Extent{-0.5, -1.5, 1.5, 0.5}, "PNG from a stream");
}

TEST(PictureGeoreference, ASideFileNamingAnUnknownMethodGivesNoSystemAndSaysWhy)
{
  PictureFolder folder;
  const QString path = CopyEarthPicture(folder);
  folder.Write(QStringLiteral("earth.jgw"), EarthWorldFile);
  const QString prj = folder.Write(
      QStringLiteral("earth.jpg.prj"),
      "PROJCS[\"Somewhere\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
      "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
      "PROJECTION[\"Tilted_Perspective_Unheard_Of\"],PARAMETER[\"False_Easting\",0.0],UNIT[\"Meter\",1.0]]");
  // Must exist before the first opening, since the message is expected from reading the side file.
  CapturedMessages log("carteva.gis");
  EXPECT_EQ(OpenPictureLayer<TGIS_LayerJPG>(path)->CS()->EPSG(), 0);
  // An unusable coordinate system must not cost the picture its position: the world file still
  // applies.
  ExpectExtent(OpenPictureLayer<TGIS_LayerJPG>(path)->Extent(), TGIS_Extent{-180, -90, 180, 90}, "still placed");
  const QStringList messages = log.Messages();
  // Asserted because messages[0] is read next; on an empty list that index would be out of range.
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages[0].contains(prj)) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("Tilted_Perspective_Unheard_Of"))) << messages[0].toStdString();
}

TEST(PictureRegistration, KindsCaptionsOperationsAndPriorities)
{
  // Fills the registry that GisRegisteredLayers and CreateLayerForPath read below, so it has to
  // come first.
  RegisterBuiltinLayerKinds();
  struct TCase
  {
    const char *driver, *caption, *extensions;
    int operations, priority;
    bool common;
  };
  const TCase cases[] = {
    {"DK-JPEG", "JPEG File Interchange Format", ".jpg;.jpeg", 22, 100, true},
    {"DK-PSI", "Pictometry Oblique Images", ".psi", 2, 110, false},
    {"DK-PNG", "Portable Network Graphic", ".png", 22, 100, true},
    {"DK-GIF", "Graphic Interchange Format", ".gif", 2, 100, true},
  };
  for (const TCase &c : cases) {
    // Points into an entry the registry owns. It stays null if no driver name matches, and the
    // assertion after the loop stops the test before it is used.
    const TGIS_RegistredLayer *found = nullptr;
    for (const auto &entry : GisRegisteredLayers())
      if (entry->DriverName == QLatin1String(c.driver))
        found = entry.get();
    ASSERT_TRUE(found) << c.driver;
    EXPECT_EQ(found->DriverInfo, QString::fromLatin1(c.caption)) << c.driver;
    EXPECT_EQ(found->Extensions, QString::fromLatin1(c.extensions)) << c.driver;
    EXPECT_EQ(found->Operations.toInt(), c.operations) << c.driver;
    EXPECT_EQ(found->Priority, c.priority) << c.driver;
    EXPECT_EQ(found->Common, c.common) << c.driver;
    EXPECT_EQ(found->LayerType, gisRegisteredLayerTypePixel) << c.driver;
    // A raster table that names a picture of the kind hands its path to the layer.
    std::unique_ptr<TGIS_LayerAbstract> layer = found->LayerClass.Create();
    // Checked before the call on the next line, because the callable may be empty and must not be
    // invoked then.
    ASSERT_TRUE(found->LayerClass.SetRasterTablePath) << c.driver;
    found->LayerClass.SetRasterTablePath(layer.get(), QStringLiteral("/maps/photo.tab"));
    // The cast down relies on the layer type compared above. The table does not have to exist, as
    // only the stored path is read back.
    EXPECT_EQ(static_cast<TGIS_LayerPixel *>(layer.get())->PathTAB(), QStringLiteral("/maps/photo.tab")) << c.driver;
    EXPECT_TRUE(layer->IsPersistent()) << c.driver;
  }
  const struct
  {
    const char *path;
    // A plain function pointer suffices because the lambdas capture nothing. The dynamic_cast
    // inside tells the concrete class behind the abstract pointer, so a wrong kind or a null layer
    // gives false.
    bool (*isKind)(const TGIS_LayerAbstract *);
  } paths[] = {
    {"a.JPG", [](const TGIS_LayerAbstract *l) { return dynamic_cast<const TGIS_LayerJPG *>(l) != nullptr; }},
    {"a.jpeg", [](const TGIS_LayerAbstract *l) { return dynamic_cast<const TGIS_LayerJPG *>(l) != nullptr; }},
    {"a.psi", [](const TGIS_LayerAbstract *l) { return dynamic_cast<const TGIS_LayerJPG *>(l) != nullptr; }},
    {"a.png", [](const TGIS_LayerAbstract *l) { return dynamic_cast<const TGIS_LayerPNG *>(l) != nullptr; }},
    {"a.Gif", [](const TGIS_LayerAbstract *l) { return dynamic_cast<const TGIS_LayerGIF *>(l) != nullptr; }},
  };
  for (const auto &p : paths) {
    // No file stands behind these paths: the extension alone decides, in any letter case, and .psi
    // leads to the JPEG layer.
    std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QStringLiteral("x"), QString::fromLatin1(p.path));
    EXPECT_TRUE(p.isKind(layer.get())) << p.path;
  }
}

// An export stopped dead between setting the old picture aside and renaming the new one in left
// no picture under its name: opening it puts the old set back first, and it opens whole.
TEST(PictureGeoreference, OpeningAPictureFinishesASwitchAStopLeftHalfDone)
{
  PictureFolder folder;
  const QString path = CopyEarthPicture(folder);
  const QString world = folder.Write(QStringLiteral("earth.jgw"), EarthWorldFile);
  // Read before the renames, while the picture still has its own name, to be compared byte for
  // byte after the recovery.
  const QByteArray picture = PictureBytes(path);
  // From here to the ~swap file the folder is brought into the interrupted state by hand: both old
  // files are set aside under the names GisReplacedFileName gives.
  ASSERT_TRUE(QFile::rename(path, GisReplacedFileName(path)));
  ASSERT_TRUE(QFile::rename(world, GisReplacedFileName(world)));
  // The new world file is already in place, with pixels of one unit. If the old set were not
  // restored, this one would place the picture and the extent check would fail.
  folder.Write(QStringLiteral("earth.jgw"), "1\n0\n0\n-1\n0\n0\n");
  folder.Write(QStringLiteral("earth.jpg~tmp"), "a picture not yet switched in");
  // The record of the switch has one line per file, the word old, a tab and the file's own path,
  // not the name it was set aside under.
  folder.Write(QStringLiteral("earth.jpg~swap"), "old\t" + world.toUtf8() + "\nold\t" + path.toUtf8() + "\n");

  // The recovery has to happen within this opening, since nothing else here touches the files
  // between the setup and the checks.
  auto layer = OpenPictureLayer<TGIS_LayerJPG>(path);
  ExpectExtent(layer->Extent(), WholeEarth, "the old world file back");
  EXPECT_EQ(PictureBytes(path), picture);
  // Both leftovers must be gone, or a later opening would find the record of a switch that is
  // already settled.
  EXPECT_FALSE(QFile::exists(path + QStringLiteral("~swap")));
  EXPECT_FALSE(QFile::exists(path + QStringLiteral("~tmp")));
}
