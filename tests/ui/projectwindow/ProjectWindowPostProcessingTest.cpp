/*
 * These tests drive the project window over one map of country shapes and check what becomes of
 * the pictures and symbols that a layer's configuration names. A test first changes its copy of
 * the database through the fixture, then opens a project, and finally either hands a configuration
 * text to ApplyConfigurationBitmapsAndSymbols or lets opening and view switching apply the stored
 * ones. Results are read from the style sections of the first map layer, from the collected
 * message boxes and from the event log. Boxes and log entries pile up during a test, so steps that
 * expect an exact list clear them first. The last test calls the picture decoder alone, without a
 * window.
 */
#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"
#include "tests/support/SQLiteLockHolder.h"

#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisSymbols.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "services/GisLayerAbstractHelper.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxGISControlLegendForm.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxBitmapAndSymbol.h"

#include <QApplication>
#include <QColorDialog>
#include <QPushButton>
#include <QTimer>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>

namespace {

// The path is cleaned because it is put into document JSON and into a database text as the base
// folder, and is easier to compare without the parent steps in it.
QString PostProcessingDataFolder()
{
  return QDir::cleanPath(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth"));
}

// A file that cannot be read gives an empty array instead of a failure. Stored as a resource, that
// behaves like the "empty" row below: no box and no bitmap, so a missing fixture shows up only at
// the check for the bitmap.
QByteArray BitmapFixture(const QString &AName)
{
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/bitmaps/") + AName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The picture as the styles get it: drawn over white.
QImage OverWhite(const QImage &APicture)
{
  // The 32-bit format without alpha and the white fill before drawing are both needed: a new
  // QImage holds undefined pixels, and a fully transparent pixel of the picture must end as plain
  // white.
  QImage opaque(APicture.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  QPainter painter(&opaque);
  painter.drawImage(0, 0, APicture);
  return opaque;
}

// A bitmap header declaring 100000 x 100000 pixels, with no pixels behind it.
QByteArray HugeBitmapHeader()
{
  // 54 bytes are exactly the 14-byte file header and the 40-byte info header of a BMP, so the data
  // ends where its pixels would start.
  QByteArray header(54, '\0');
  // BMP numbers are little-endian: 100000 is 0x000186A0 and is written as A0 86 01 00.
  auto put32 = [&](int AOffset, quint32 AValue) {
    for (int i = 0; i < 4; ++i)
      header[AOffset + i] = char((AValue >> (8 * i)) & 0xFF);
  };
  header[0] = 'B';
  header[1] = 'M';
  // Both the file size and the offset of the pixels are 54, which agrees with a file that has no
  // pixel data.
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, 100000);
  put32(22, 100000);
  // One plane at 24 bits a pixel: a row would take 300000 bytes and the whole picture 30 billion,
  // so a decoder that allocates by the declared size would ask for about 30 GB.
  header[26] = 1;
  header[28] = 24;
  return header;
}

// A world map of the sample's countries with configurations stored for the map (and a view).
QString PostProcessingDocument(const QString &AMapConfiguration, const QString &AViewConfiguration = QString())
{
  // The configuration is inserted as it stands, so it must be the text of a JSON object and not an
  // INI text. When it is empty the "countries" entry is left out altogether, which makes the layer
  // unknown to the document.
  const QString mapLayers =
      AMapConfiguration.isEmpty()
          ? QString()
          : QStringLiteral(R"("countries":{"Configuration":%1,"Layers":{},"Settings":{"Editor":{},"Client":{},"Common":{}}})")
                .arg(AMapConfiguration);
  // This goes to the view Europe only. Asia always has an empty layer list, so it can show what a
  // view without its own configuration gets.
  const QString viewLayers =
      AViewConfiguration.isEmpty()
          ? QString()
          : QStringLiteral(R"("countries":{"Configuration":%1,"Layers":{},"Settings":{"Editor":{},"Client":{},"Common":{}}})")
                .arg(AViewConfiguration);
  // The three values are passed in one arg call, which replaces the markers in a single pass; a
  // percent sign inside a stored configuration is therefore not taken for a marker. Note that %3,
  // the view's part, stands before %2, the map's part.
  const QString map =
      QStringLiteral(R"("World":{"Caption":"World","Project":{"VarovEDE":{"voxBasePath":"%1"},)"
                     R"("VarovEDE Layer1":{"Name":"countries","Path":"countries.shp","Area.Color":"10:20:30"}},)"
                     R"("Views":{"Europe":{"Caption":"Europe","Layers":{%3},"Settings":{"Editor":{},"Client":{},"Common":{}}},)"
                     R"("Asia":{"Caption":"Asia","Layers":{},"Settings":{"Editor":{},"Client":{},"Common":{}}}},)"
                     R"("Layers":{%2},"Settings":{"Editor":{},"Client":{},"Common":{"Map.CoordinateSystem":"4326;"}}})")
          .arg(PostProcessingDataFolder(), mapLayers, viewLayers);
  // Asia is a view of the map but has no chapter; tests reach it by setting the active view name.
  const QString chapters =
      ProjectWindowTestChapter(QStringLiteral("World"), QStringLiteral("World"),
                               ProjectWindowTestChapter(QStringLiteral("Europe"), QStringLiteral("Europe")));
  return ProjectWindowTestDocument(chapters, map);
}

} // namespace

class ProjectWindowPostProcessing : public ProjectWindowTest
{
protected:
  void SetUp() override
  {
    ProjectWindowTest::SetUp();
    RegisterBuiltinLayerKinds();
  }

  // One statement on the test's copy of the program database.
  void ExecOnDatabase(const QString &ASql, const std::vector<Variant> &AParams)
  {
    // The statement runs on a connection of its own that is closed before returning, so the test
    // holds no handle on the file while the window uses it. Values are bound to the question
    // marks, which lets picture bytes and quotes through unescaped.
    TSQLiteDatabase db;
    db.SetVendorLib(QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"));
    db.Params().Add(QStringLiteral("Database=") + DatabaseFile);
    db.Open();
    db.ExecSQL(ASql, AParams);
    db.Close();
  }

  // AExtID is the name without suffix, while configurations name the picture with one, such as
  // "forest" for "forest.png". With ANull the content is ignored and an empty Variant is bound,
  // which keeps a NULL resource apart from one of zero bytes.
  void InsertResource(const QString &AExtID, const QByteArray &AContent, bool ANull = false)
  {
    ExecOnDatabase(QStringLiteral("INSERT INTO voxBitmapAndSymbol (ExtID, Resource) VALUES (?, ?)"),
                   {Variant(AExtID), ANull ? Variant() : Variant::FromBytes(AContent)});
  }

  void DropResourceTable() { ExecOnDatabase(QStringLiteral("DROP TABLE voxBitmapAndSymbol"), {}); }

  // The sample names its data relative to the program's folder; the test's program lives elsewhere.
  void PointSampleAtItsData()
  {
    // The search text includes the JSON quotes, so only a complete string value is replaced and
    // not a longer path that contains it. The statement has no condition and covers every project
    // row; it must run before the project is opened.
    ExecOnDatabase(QStringLiteral("UPDATE voxProject SET Project = replace(Project, '\"data/naturalearth\"', ?)"),
                   {Variant(QLatin1Char('"') + PostProcessingDataFolder() + QLatin1Char('"'))});
  }

  // An unexpected result is recorded without stopping the test, because a function that returns a
  // value cannot use the ASSERT macros. Callers must check the returned pointer before they use
  // it.
  TvoxProjectSettingsForm *OpenDocument(const QString &ADocument)
  {
    SetProject(QStringLiteral("P"), QStringLiteral("P"), ADocument);
    TvoxProjectSettingsForm *project = nullptr;
    EXPECT_EQ(Open(QStringLiteral("P"), project), 6);
    return project;
  }

  // The countries of a world map opened from a database that holds the forest picture; nullptr
  // when the map did not open.
  TGIS_LayerVector *ForestedCountries(TvoxProjectSettingsForm *&AProject)
  {
    // The row is stored before the project opens, so the picture is there for whatever reads it
    // later.
    InsertResource(QStringLiteral("forest"), BitmapFixture(QStringLiteral("forest.png")));
    AProject = OpenDocument(PostProcessingDocument(QString()));
    return AProject ? Countries(*AProject) : nullptr;
  }

  // Gives nullptr for an empty map and for a first layer that is not a vector layer. The map owns
  // the layer, so tests ask again after a view switch or a dialog instead of keeping the old
  // pointer.
  static TGIS_LayerVector *Countries(TvoxProjectSettingsForm &AProject)
  {
    return AProject.gvwMap->Items().empty() ? nullptr
                                            : dynamic_cast<TGIS_LayerVector *>(AProject.gvwMap->Items().front().get());
  }

  // Index 0 is the section "[VarovEDE Layer]" and index 1 is "[VarovEDE Layer 1]". Callers use the
  // result unchecked, so the index must be one the layer has.
  static TGIS_ParamsSectionVector *Style(TGIS_LayerVector &ALayer, int AIndex)
  {
    return dynamic_cast<TGIS_ParamsSectionVector *>(ALayer.ParamsList()->GetItem(AIndex));
  }
};

// The resource rows named by a configuration: what each picture or name gives, box and log.
TEST_F(ProjectWindowPostProcessing, ConfigurationResourcesLoadOrAreReported)
{
  InsertResource(QStringLiteral("forest"), BitmapFixture(QStringLiteral("forest.png")));
  InsertResource(QStringLiteral("forestjpg"), BitmapFixture(QStringLiteral("forest.jpg")));
  InsertResource(QStringLiteral("forestbmp"), BitmapFixture(QStringLiteral("forest.bmp")));
  InsertResource(QStringLiteral("forestgif"), BitmapFixture(QStringLiteral("forest.gif")));
  InsertResource(QStringLiteral("foresttiff"), BitmapFixture(QStringLiteral("forest_tiff.png")));
  InsertResource(QStringLiteral("truncated"), BitmapFixture(QStringLiteral("truncated.png")));
  InsertResource(QStringLiteral("huge"), HugeBitmapHeader());
  InsertResource(QStringLiteral("text"), QByteArray("plain text, no picture"));
  InsertResource(QStringLiteral("noise"), QByteArray("\x01\x02\xff\xfe random bytes", 18));
  // An empty and a NULL resource are both passed over in silence: their cases expect no box and no
  // bitmap.
  InsertResource(QStringLiteral("empty"), QByteArray());
  InsertResource(QStringLiteral("null"), QByteArray(), true);
  InsertResource(QStringLiteral("arrow"), BitmapFixture(QStringLiteral("arrow.svg")));
  TvoxProjectSettingsForm *project = OpenDocument(PostProcessingDocument(QString()));
  ASSERT_TRUE(project);
  TGIS_LayerVector *countries = Countries(*project);
  ASSERT_TRUE(countries);
  const QImage forest = OverWhite(QImage(QStringLiteral(CARTEVA_TEST_FIXTURES "/bitmaps/forest.png")));

  struct Case
  {
    // The value as a configuration would hold it, with its suffix and, in one case, an option
    // after a question mark.
    QString Value;
    QString Box;  // empty: no box
    QString Log;  // a text the log must hold
    // Whether the area style holds a bitmap afterwards.
    bool Applied;
  };
  // The suffix decides whether a picture is tried, not which decoder reads it: "forestgif.png"
  // loads the bytes of a GIF file, while "forest.gif" is refused although the row "forest" holds a
  // good picture. Case does not matter, as ".BMP" shows. The name with a quote and dashes ends as
  // an ordinary "not found", so it reaches the query as data.
  const Case cases[] = {
      {"forest.png", {}, {}, true},
      {"forestjpg.jpg", {}, {}, true},
      {"forestbmp.BMP", {}, {}, true},
      {"forestgif.png", {}, {}, true},
      {"foresttiff.png", {}, {}, true},
      {"forest.gif", "Error: Can't load bitmap. Please see the event log!",
       "Error: Can't load bitmap: 'forest.gif'. Unknown bitmap format: .gif", false},
      {"nothing.png?TRUE", "Error: Bitmap not found. Please see the event log!",
       "Error: Bitmap not found: 'nothing.png?TRUE'.", false},
      {"o'x;--.png", "Error: Bitmap not found. Please see the event log!", "Error: Bitmap not found: 'o'x;--.png'.",
       false},
      {"truncated.png", "Error: Can't create bitmap. Please see the event log!", "Error: Can't create bitmap: 'truncated.png'. ",
       false},
      {"huge.bmp", "Error: Can't create bitmap. Please see the event log!", "Error: Can't create bitmap: 'huge.bmp'. ",
       false},
      {"noise.png", "Error: Can't create bitmap. Please see the event log!", "Error: Can't create bitmap: 'noise.png'. ",
       false},
      {"text.jpeg", "Error: Can't create bitmap. Please see the event log!", "Error: Can't create bitmap: 'text.jpeg'. ",
       false},
      {"empty.png", {}, {}, false},
      {"null.png", {}, {}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Value.toStdString());
    Boxes.Clear();
    ProjectWindowEventLog().Entries.clear();
    // Reading a configuration without a bitmap resets the style, which the next line confirms.
    // Otherwise the picture of an earlier case would still be there and a refused one would look
    // applied.
    TGIS_LayerAbstractHelper::voxReadConfigEx(*countries, QStringLiteral("[VarovEDE Layer]\nArea.Color=1:2:3\n"));
    ASSERT_EQ(Style(*countries, 0)->Area()->Bitmap(), nullptr);
    ApplyConfigurationBitmapsAndSymbols(*countries, QStringLiteral("[VarovEDE Layer]\nvoxArea.Bitmap=") + c.Value,
                                        *project->ProjectSettingsDataModul(), DatabaseFile);
    // Either no box at all or exactly this one; a second box would fail the case too. The box
    // stays general for these errors, while the log names the value.
    EXPECT_EQ(BoxTexts(), c.Box.isEmpty() ? QStringList() : QStringList{c.Box});
    if (!c.Log.isEmpty()) {
      EXPECT_TRUE(Logged(c.Log));
    }
    const TGIS_Bitmap *bitmap = Style(*countries, 0)->Area()->Bitmap();
    EXPECT_EQ(bitmap != nullptr, c.Applied);
    // Pixels are compared for this case only, since a lossy format such as JPEG need not give back
    // the same ones. Both sides are brought to one format because QImage does not treat pictures
    // of different formats as equal.
    if (bitmap && c.Value == QLatin1String("forest.png")) {
      EXPECT_EQ(bitmap->convertToFormat(QImage::Format_RGB32), forest);
    }
  }

  // A symbol: the name without suffix finds the row, the whole value names the symbol.
  Boxes.Clear();
  ApplyConfigurationBitmapsAndSymbols(*countries, QStringLiteral("[VarovEDE Layer]\nvoxArea.Symbol=arrow.svg?TRUE\n"),
                                      *project->ProjectSettingsDataModul(), DatabaseFile);
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
  TGIS_SymbolAbstract *symbol = Style(*countries, 0)->Area()->Symbol();
  ASSERT_NE(symbol, nullptr);
  // The same pointer coming back shows that the symbol is registered under the whole value, with
  // "?TRUE" included.
  EXPECT_EQ(GlobalSymbolList()->Prepare(QStringLiteral("arrow.svg?TRUE")), symbol);
}

// Style sections and sub-layers that the layer lacks are reported with their indexes; a text that
// is no INI is a configuration error; sections after a gap are not read.
TEST_F(ProjectWindowPostProcessing, MissingSectionsAndBadTextsAreReported)
{
  TvoxProjectSettingsForm *project = nullptr;
  TGIS_LayerVector *countries = ForestedCountries(project);
  ASSERT_TRUE(countries);
  // This gives the layer exactly two style sections, 0 and 1, against which the texts below are
  // measured.
  TGIS_LayerAbstractHelper::voxReadConfigEx(*countries,
                                            QStringLiteral("[VarovEDE Layer]\nArea.Color=1:2:3\n[VarovEDE Layer 1]\n"
                                                           "Area.Color=4:5:6\nQuery=1=1\n"));
  ASSERT_EQ(countries->ParamsList()->Count(), 2);
  // Each text is judged only by its own boxes and log entries; the bitmaps it sets stay on the
  // layer.
  auto apply = [&](const QString &AText) {
    Boxes.Clear();
    ProjectWindowEventLog().Entries.clear();
    ApplyConfigurationBitmapsAndSymbols(*countries, AText, *project->ProjectSettingsDataModul(), DatabaseFile);
  };

  // Section 1 exists and takes the picture. Sections 2 and 3 are both missing from the layer, but
  // only 3 names a picture, so there is one report, and its index ends in 3. The empty section 2
  // is there to keep the numbering without a gap.
  apply(QStringLiteral("[VarovEDE Layer]\n[VarovEDE Layer 1]\nvoxArea.Bitmap=forest.png\n[VarovEDE Layer 2]\n"
                       "[VarovEDE Layer 3]\nvoxArea.Bitmap=forest.png\n"));
  EXPECT_NE(Style(*countries, 1)->Area()->Bitmap(), nullptr);
  EXPECT_EQ(BoxTexts(), QStringList{"Error: Can't create bitmap. Please see the event log!"});
  EXPECT_TRUE(Logged(QStringLiteral("Error: Can't create bitmap: 'forest.png', section not found: -1.3")));

  // The number after the dot addresses a sub-layer. This layer has none, so the report says "layer
  // not found" with index 0 rather than "section not found".
  apply(QStringLiteral("[VarovEDE Layer]\n[VarovEDE Layer.0]\nvoxMarker.Bitmap=forest.png\n"));
  EXPECT_EQ(BoxTexts(), QStringList{"Error: Can't create bitmap. Please see the event log!"});
  EXPECT_TRUE(Logged(QStringLiteral("Error: Can't create bitmap: 'forest.png', layer not found: 0")));

  // Section 1 is absent, so reading stops before section 2. The silence proves it: the layer has
  // no style 2 either, and a section that was read would have been reported like number 3 above.
  apply(QStringLiteral("[VarovEDE Layer]\n[VarovEDE Layer 2]\nvoxLine.Bitmap=forest.png\n"));
  EXPECT_TRUE(BoxTexts().isEmpty());
  EXPECT_EQ(Style(*countries, 0)->Line()->Bitmap(), nullptr);

  apply(QStringLiteral("\x01\x02 not an INI text\n"));
  EXPECT_EQ(BoxTexts(), QStringList{"Error: Configuration error. Please see the event log!"});
  EXPECT_TRUE(Logged(QStringLiteral("Error: Configuration error. ")));
}

// Without the resource table every resource is "not loaded", with the engine's reason in the log.
TEST_F(ProjectWindowPostProcessing, ADatabaseWithoutResourcesReportsEachOne)
{
  // The table goes before the project is opened; the document names no resources, so the map still
  // opens.
  DropResourceTable();
  TvoxProjectSettingsForm *project = OpenDocument(PostProcessingDocument(QString()));
  ASSERT_TRUE(project);
  TGIS_LayerVector *countries = Countries(*project);
  ASSERT_TRUE(countries);
  Boxes.Clear();
  // Two resources in one text show that the first failure does not end the run: each gets its own
  // box, in the order of the text.
  ApplyConfigurationBitmapsAndSymbols(*countries,
                                      QStringLiteral("[VarovEDE Layer]\nvoxArea.Bitmap=forest.png\n"
                                                     "voxLine.Symbol=arrow.svg\n"),
                                      *project->ProjectSettingsDataModul(), DatabaseFile);
  EXPECT_EQ(BoxTexts(), (QStringList{"Error: Bitmap not loaded: 'forest.png'. Please see the event log!",
                                     "Error: Symbol not loaded: 'arrow.svg'. Please see the event log!"}));
  EXPECT_TRUE(Logged(QStringLiteral("Error: Bitmap not loaded: 'forest.png'. ")));
}

// Another program (the sqlite3 shell, as a collection tool) holding the database while a chapter
// reads its pictures: the read waits for it; past the wait the box and the log give the engine's
// reason.
TEST_F(ProjectWindowPostProcessing, AResourceReadWaitsForAnotherProgramsLockAndNamesItPastTheWait)
{
  TvoxProjectSettingsForm *project = nullptr;
  TGIS_LayerVector *countries = ForestedCountries(project);
  ASSERT_TRUE(countries);
  const QString configuration = QStringLiteral("[VarovEDE Layer]\nvoxArea.Bitmap=forest.png\n");
  Boxes.Clear();
  {
    // The short hold ends while the call below is still waiting, so the picture arrives late but
    // without a box. That the lock is really held is asserted first, as the read would otherwise
    // prove nothing.
    TSQLiteLockHolder holder(DatabaseFile, 1500);
    ASSERT_TRUE(holder.Locked());
    ApplyConfigurationBitmapsAndSymbols(*countries, configuration, *project->ProjectSettingsDataModul(), DatabaseFile);
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
    EXPECT_NE(Style(*countries, 0)->Area()->Bitmap(), nullptr);
    EXPECT_TRUE(holder.Released(10000));
  }
  // The second hold outlasts the wait, so the call gives up. The database cannot even be connected
  // to, hence one box about the connection and none about the picture. The boxes were seen to be
  // empty above and need no clearing here.
  TSQLiteLockHolder holder(DatabaseFile, 60000);
  ASSERT_TRUE(holder.Locked());
  ApplyConfigurationBitmapsAndSymbols(*countries, configuration, *project->ProjectSettingsDataModul(), DatabaseFile);
  EXPECT_EQ(BoxTexts(), QStringList{"Error: Can't connect to database. Please see the event log!\n\nReason: database is locked"});
  EXPECT_TRUE(Logged(QStringLiteral("Error: Can't connect to database: ")));
  EXPECT_TRUE(Logged(QStringLiteral(". database is locked")));
}

// The map's stored configuration is applied with its bitmap; a view without one takes the map's; a
// view with its own takes that.
TEST_F(ProjectWindowPostProcessing, StoredConfigurationsAreAppliedWithTheirBitmaps)
{
  InsertResource(QStringLiteral("forest"), BitmapFixture(QStringLiteral("forest.png")));
  // In the document a configuration is JSON with one object for each INI section. The map's has a
  // colour and a bitmap, the view's only another colour, so the colour tells which of them was
  // applied.
  const QString mapConfiguration =
      QStringLiteral(R"({"VarovEDE Layer":{"Area.Color":"1:2:3","voxArea.Bitmap":"forest.png"}})");
  const QString viewConfiguration = QStringLiteral(R"({"VarovEDE Layer":{"Area.Color":"7:8:9"}})");
  TvoxProjectSettingsForm *project = OpenDocument(PostProcessingDocument(mapConfiguration, viewConfiguration));
  ASSERT_TRUE(project);
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
  TGIS_LayerVector *countries = Countries(*project);
  ASSERT_TRUE(countries);
  const QImage forest = OverWhite(QImage(QStringLiteral(CARTEVA_TEST_FIXTURES "/bitmaps/forest.png")));
  ASSERT_NE(Style(*countries, 0)->Area()->Bitmap(), nullptr);
  EXPECT_EQ(Style(*countries, 0)->Area()->Bitmap()->convertToFormat(QImage::Format_RGB32), forest);
  // TColor keeps red in the lowest byte: 1:2:3 becomes 3 << 16 | 2 << 8 | 1, which is 0x030201. In
  // the same way Europe's 7:8:9 is 0x090807 below.
  EXPECT_EQ(Style(*countries, 0)->Area()->Color(), TColor(0x030201));

  // Asia has nothing stored, so the map's colour and bitmap must both be there after the switch.
  // The layer is fetched again once the window has settled.
  project->SetTemporaryClientSettingsActiveMapOrViewName(QStringLiteral("Asia"));
  Settle();
  ASSERT_EQ(project->ActiveViewName(), QStringLiteral("Asia"));
  countries = Countries(*project);
  ASSERT_TRUE(countries);
  ASSERT_NE(Style(*countries, 0)->Area()->Bitmap(), nullptr);
  EXPECT_EQ(Style(*countries, 0)->Area()->Color(), TColor(0x030201));

  project->SetTemporaryClientSettingsActiveMapOrViewName(QStringLiteral("Europe"));
  Settle();
  countries = Countries(*project);
  ASSERT_TRUE(countries);
  EXPECT_EQ(Style(*countries, 0)->Area()->Color(), TColor(0x090807));
}

// A layer the document does not know gets its current configuration stored for the map and every
// view, and its path without driver.
TEST_F(ProjectWindowPostProcessing, AnUnknownLayerGetsItsDefaultsStored)
{
  TvoxProjectSettingsForm *project = OpenDocument(PostProcessingDocument(QString()));
  ASSERT_TRUE(project);
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
  TvoxProjectFile *file = project->ProjectFile();
  // The document holds no entry for the layer, so this text can only have been stored while the
  // map opened. It carries the project's colour 10:20:30 with blue first: 30, 20 and 10 are 1E, 14
  // and 0A.
  const QString map = file->GetMapLayerConfigurationString(QStringLiteral("World"), {}, QStringLiteral("countries"),
                                                           false, false);
  EXPECT_TRUE(map.contains(QStringLiteral("Area.Color=$1E140A"))) << map.toStdString();
  // Both views must hold the very same text as the map, including Asia, which has no chapter.
  for (const QString &view : {QStringLiteral("Europe"), QStringLiteral("Asia")})
    EXPECT_EQ(file->GetMapViewLayerConfigurationString(QStringLiteral("World"), view, {}, QStringLiteral("countries"),
                                                       false, false),
              map)
        << view.toStdString();
  EXPECT_FALSE(file->GetMapLayerPathWithoutDriverString(QStringLiteral("World"), {}, QStringLiteral("countries"), false,
                                                        false)
                   .isEmpty());
  // A missing layer is a caller's error and is raised as an exception, not shown in a box.
  EXPECT_THROW(project->LayerPostProcessing(nullptr), Exception);
}

// The sample collection opens as it is with both layers, unmodified: the map holds the stored
// configuration of each layer, which serves the views without their own, and its South America
// view fills the countries with the database's hatch.
TEST_F(ProjectWindowPostProcessing, TheSampleOpensWithItsLayersAndItsHatch)
{
  PointSampleAtItsData();
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("World"), project), 6);
  ASSERT_TRUE(project);
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
  ASSERT_EQ(project->gvwMap->Items().size(), 2u);
  // Both layers are already known to the document, so opening has no defaults to store and must
  // not mark the project as changed.
  EXPECT_FALSE(project->ProjectModified());
  TvoxProjectFile *file = project->ProjectFile();
  const std::pair<QString, QString> legends[] = {{QStringLiteral("countries"), QStringLiteral("Legend=Countries")},
                                                 {QStringLiteral("disputed_borders"),
                                                  QStringLiteral("Legend=Disputed borders")}};
  for (const auto &[layer, legend] : legends) {
    SCOPED_TRACE(layer.toStdString());
    EXPECT_TRUE(file->GetMapLayerConfigurationString(QStringLiteral("World"), {}, layer, false, false).contains(legend));
    // The query for a view gives only what the view itself stores: for Europe it is empty although
    // the map has a configuration that serves it.
    EXPECT_TRUE(file->GetMapViewLayerConfigurationString(QStringLiteral("World"), QStringLiteral("Europe"), {}, layer,
                                                         false, false)
                    .isEmpty());
  }
  EXPECT_FALSE(file->GetMapViewLayerConfigurationString(QStringLiteral("World"), QStringLiteral("South America"), {},
                                                        QStringLiteral("countries"), false, false)
                   .isEmpty());
  // The hatch belongs to the configuration of this view, so it is looked for only after the
  // switch.
  project->SetTemporaryClientSettingsActiveMapOrViewName(QStringLiteral("South America"));
  Settle();
  TGIS_LayerVector *countries = Countries(*project);
  ASSERT_TRUE(countries);
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
  const TGIS_Bitmap *hatch = Style(*countries, 0)->Area()->Bitmap();
  ASSERT_NE(hatch, nullptr);
  EXPECT_EQ(hatch->convertToFormat(QImage::Format_RGB32),
            OverWhite(QImage(QStringLiteral(CARTEVA_TEST_FIXTURES "/bitmaps/hatch.png"))));
  EXPECT_EQ(Style(*countries, 0)->Labels()->Field(), QStringLiteral("NAME"));
  EXPECT_EQ(countries->Caption(), QStringLiteral("countries"));
}

// The database's hatch on the South America countries stays when only their outline colour is
// edited on the Area page of the layer properties and confirmed with OK.
TEST_F(ProjectWindowPostProcessing, TheDatabaseHatchStaysAfterAnOutlineEditOnTheAreaPage)
{
  PointSampleAtItsData();
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("World"), project), 6);
  ASSERT_TRUE(project);
  project->SetTemporaryClientSettingsActiveMapOrViewName(QStringLiteral("South America"));
  Settle();
  TGIS_LayerVector *countries = Countries(*project);
  ASSERT_TRUE(countries);
  ASSERT_NE(Style(*countries, 0)->Area()->Bitmap(), nullptr);
  // A deep copy, because the dialog may replace the style's bitmap and the original pointer could
  // not be relied on afterwards.
  const QImage hatch = Style(*countries, 0)->Area()->Bitmap()->copy();
  bool onAreaPage = false;
  QTimer driver;
  driver.setInterval(10);
  // The properties dialog is modal and blocks the test, so it is operated from a timer that its
  // own event loop runs. Until the dialog is the active modal window, each tick does nothing.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto *form = dynamic_cast<TvoxGISControlLegendForm *>(QApplication::activeModalWidget());
    if (!form)
      return;
    // Stopped first, so that the clicks are made once even though further event loops run below.
    driver.stop();
    onAreaPage = form->pagMain->currentWidget() == form->tabArea;
    // Queued before the click, because the click opens the modal colour dialog and does not return
    // until that is closed. The queued call then runs inside it, sets the colour and accepts; in
    // the reverse order nobody would close it.
    QTimer::singleShot(0, form, [form] {
      form->dlgColor->setCurrentColor(QColor(200, 30, 30));
      form->dlgColor->accept();
    });
    form->btnAreaOutlineColor->click();
    form->btnOK->click();
  });
  driver.start();
  project->gclControlLegend->ShowLayerPropertiesDialog(countries);
  // Needed when the dialog closed without the driver meeting it; onAreaPage is then still false
  // and the next check fails.
  driver.stop();
  EXPECT_TRUE(onAreaPage);
  countries = Countries(*project);
  ASSERT_TRUE(countries);
  // Red 200 is in the lowest byte and blue 30 in the highest, so the edit itself did arrive;
  // without this the kept hatch would prove little.
  EXPECT_EQ(Style(*countries, 0)->Area()->OutlineColor(), TColor(30 << 16 | 30 << 8 | 200));
  ASSERT_NE(Style(*countries, 0)->Area()->Bitmap(), nullptr) << "the outline edit keeps the database picture";
  EXPECT_EQ(Style(*countries, 0)->Area()->Bitmap()->convertToFormat(QImage::Format_RGB32),
            hatch.convertToFormat(QImage::Format_RGB32));
}

// Pictures wider or taller than 8192 pixels, or larger than 64 MB decoded, are refused by the size
// they declare; the rest come back without transparency, over white.
TEST(ResourceBitmapDecoding, SizeLimitsAndTransparency)
{
  // A fully transparent picture of one colour compresses well, so the PNG is small however large
  // it is when decoded.
  const auto encoded = [](const QSize &ASize) {
    QImage image(ASize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  };
  // The first two sizes pass the side limit by one pixel. The third is within it, but 4096 x 4097
  // pixels of four bytes are 67125248 bytes, one row more than the 67108864 of 64 MB.
  for (const QSize size : {QSize(8193, 1), QSize(1, 8193), QSize(4096, 4097)}) {
    SCOPED_TRACE(size.width());
    try {
      DecodeResourceBitmap(encoded(size));
      // Reached only when decoding did not throw; it records the failure and lets the remaining
      // sizes run.
      ADD_FAILURE() << "not refused";
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(),
                QStringLiteral("Picture too large: %1 x %2 pixels").arg(size.width()).arg(size.height()));
    }
  }
  // A side of exactly 8192 is still accepted. The source is fully transparent, so a white pixel in
  // the second row shows that the picture was laid over white and did not merely lose its alpha
  // channel.
  const QImage accepted = DecodeResourceBitmap(encoded(QSize(8192, 2)));
  EXPECT_EQ(accepted.size(), QSize(8192, 2));
  EXPECT_FALSE(accepted.hasAlphaChannel());
  EXPECT_EQ(accepted.pixel(5, 1), qRgb(255, 255, 255));
}
