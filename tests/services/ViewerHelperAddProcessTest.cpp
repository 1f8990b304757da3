#include "AddLayerTestSupport.h"

#include "app/voxProgramFile.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/viewer/GisLayerProject.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Bitmap.h"
#include "services/GisLayerAbstractHelper.h"
#include "services/voxProgramKeys.h"
#include "services/voxSet2DExtentDialogUnit.h"
#include "tests/support/CsDialogTestSupport.h"

#include <QImage>
#include <QPushButton>

using namespace viewer_helper_test;

namespace {

using AddProcess = AddLayerFixture;

TGIS_LayerProject *AsProjectLayer(TGIS_LayerAbstract *layer)
{
  return dynamic_cast<TGIS_LayerProject *>(layer);
}

QString MainSectionKey(TGIS_LayerProject &layer, const QString &key)
{
  layer.ProjectFile()->SetLayer(nullptr);
  return layer.ProjectFile()->ReadString(key, QString());
}

QStringList MemberCaptions(const TGIS_LayerProject &layer)
{
  QStringList captions;
  for (const auto &member : layer.Items())
    captions << member->Caption();
  return captions;
}

// The three-layer fixture copied into the folder with its paths made absolute, so that the copy
// can be deleted.
QString CopyThreeLayerProject(QTemporaryDir &folder)
{
  QFile fixture(AddingFixture(QStringLiteral("three_layers.dezed")));
  EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(fixture.readAll());
  text.replace(QStringLiteral("../../../../data/naturalearth/"), NaturalEarthFolder());
  const QString path = folder.filePath(QStringLiteral("copy.dezed"));
  QFile copy(path);
  EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write(text.toUtf8());
  return path;
}

} // namespace

TEST_F(AddProcess, AProjectFileBecomesOneLayerBuiltInMemoryWithItsLayersCopied)
{
  const QString path = AddingFixture(QStringLiteral("three_layers.dezed"));
  EXPECT_EQ(Add(path), mrYes) << BoxTexts().join(u'\n').toStdString();

  // One layer counted and listed; its members are neither.
  EXPECT_EQ(Counter, 1);
  ASSERT_EQ(Added.size(), 1u);
  ASSERT_EQ(Viewer->Items().size(), 1u);
  TGIS_LayerProject *built = AsProjectLayer(Viewer->Items().front().get());
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(Added.front(), built);
  EXPECT_TRUE(built->InMemory());
  EXPECT_TRUE(IsGeneratedLayerName(built->Name())) << built->Name().toStdString();
  EXPECT_EQ(built->Caption(), path);
  EXPECT_EQ(built->Path(), ActualExePath() + built->Name() + QStringLiteral(".dezed"));
  EXPECT_FALSE(QFile::exists(built->Path()));

  // The members in the file's order, named by the generator inside the built layer, captioned and
  // formatted like the layers of the file.
  ASSERT_EQ(built->Items().size(), 3u);
  EXPECT_EQ(MemberCaptions(*built),
            (QStringList{QStringLiteral("Countries of the world"), QStringLiteral("Disputed borders"),
                         QStringLiteral("Country outlines")}));
  for (const auto &member : built->Items()) {
    const QStringList parts = member->Name().split(u'.');
    ASSERT_EQ(parts.size(), 2) << member->Name().toStdString();
    EXPECT_EQ(parts[0], built->Name());
    EXPECT_TRUE(IsGeneratedLayerName(parts[1])) << member->Name().toStdString();
    EXPECT_TRUE(member->CachedPaint());
  }
  EXPECT_TRUE(TGIS_LayerAbstractHelper::voxSaveFormattingToString(*built->Items()[2], false)
                  .contains(QStringLiteral("Area.Color=RED")));
  EXPECT_FALSE(TGIS_LayerAbstractHelper::voxSaveFormattingToString(*built->Items()[0], false)
                   .contains(QStringLiteral("Area.Color=RED")));

  // Its own project text is rebuilt from the members and marked as built from the file.
  EXPECT_EQ(built->ProjectFile()->PrjLayersCount(), 3);
  EXPECT_EQ(built->ProjectFile()->GetPrjLayerPath(2),
            QDir::cleanPath(NaturalEarthFolder() + QStringLiteral("disputed_borders.shp")));
  built->ProjectFile()->SetLayer(nullptr);
  EXPECT_TRUE(built->ProjectFile()->ReadBoolean(voxKeyVirtualProjectLayer, false));
  EXPECT_EQ(MainSectionKey(*built, voxKeyOriginalPath), path);
  EXPECT_TRUE(BoxTexts().isEmpty());
}

TEST_F(AddProcess, AProjectFileHoldingAnotherGivesABuiltLayerInsideABuiltLayer)
{
  EXPECT_EQ(Add(AddingFixture(QStringLiteral("holds_three_layers.dezed"))), mrYes);
  EXPECT_EQ(Counter, 1);
  ASSERT_EQ(Viewer->Items().size(), 1u);
  TGIS_LayerProject *outer = AsProjectLayer(Viewer->Items().front().get());
  ASSERT_NE(outer, nullptr);
  ASSERT_EQ(outer->Items().size(), 2u);
  EXPECT_EQ(AsProjectLayer(outer->Items()[0].get()), nullptr);
  TGIS_LayerProject *inner = AsProjectLayer(outer->Items()[1].get());
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->InMemory());
  // Captioned like the project layer the file's reading gave.
  TGIS_ViewerBmp reading;
  reading.Open(AddingFixture(QStringLiteral("holds_three_layers.dezed")));
  ASSERT_EQ(reading.Items().size(), 2u);
  EXPECT_EQ(inner->Caption(), reading.Items()[1]->Caption());
  EXPECT_EQ(inner->Items().size(), 3u);
  EXPECT_EQ(MainSectionKey(*inner, voxKeyOriginalPath),
            QDir::cleanPath(AddingFixture(QStringLiteral("three_layers.dezed"))));
}

TEST_F(AddProcess, TheMapStillDrawsWhenTheAddedProjectFileIsDeleted)
{
  const QString path = CopyThreeLayerProject(Folder);
  ASSERT_EQ(Add(path), mrYes);
  ASSERT_TRUE(QFile::remove(path));

  Viewer->RecalcExtent();
  Viewer->FullExtent();
  Viewer->Draw();
  const QImage image = Viewer->Bitmap()->Image();
  const QRgb background = image.pixel(1, 1);
  int drawn = 0;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4)
      drawn += image.pixel(x, y) != background;
  EXPECT_GT(drawn, 100);
}

TEST_F(AddProcess, ALayerWithoutSystemGoesOnAMapWithoutOneWithoutAsking)
{
  const QString path = CopySample(QStringLiteral("countries"), false);
  EXPECT_EQ(Add(path), mrYes);
  EXPECT_TRUE(ChooserSuffixes.isEmpty());
  ASSERT_EQ(Viewer->Items().size(), 1u);
  TGIS_LayerAbstract *layer = Viewer->Items().front().get();
  EXPECT_TRUE(IsGeneratedLayerName(layer->Name())) << layer->Name().toStdString();
  EXPECT_EQ(layer->Caption(), path);
  EXPECT_EQ(Counter, 1);
}

TEST_F(AddProcess, ALayerWithoutSystemOnAWorldMapTakesTheSystemTheReaderChooses)
{
  Viewer->SetCSByEPSG(4326);
  TGIS_CSCoordinateSystem *mercator = TGIS_CSFactory::ByEPSG(3857);
  ASSERT_NE(mercator, nullptr);
  Chooser = [&](TGIS_CSCoordinateSystem *, TGIS_CSCoordinateSystem *&chosen) {
    chosen = mercator;
    return int(mrOk);
  };
  EXPECT_EQ(Add(CopySample(QStringLiteral("countries"), false)), mrYes);
  EXPECT_EQ(ChooserSuffixes, QStringList{QStringLiteral(": countries.shp")});
  ASSERT_EQ(ChooserPresets.size(), 1u);
  EXPECT_EQ(ChooserPresets.front(), Viewer->CS());
  ASSERT_EQ(Viewer->Items().size(), 1u);
  EXPECT_EQ(Viewer->Items().front()->CS(), mercator);
}

TEST_F(AddProcess, CancellingTheChooserLeavesTheMapAsItWas)
{
  Viewer->SetCSByEPSG(4326);
  // The chooser itself, as the reader sees it.
  voxCoordinateSystemChooser() = ShownChooser;
  QString caption;
  CsWhenModal([&](QDialog &dialog) {
    caption = dialog.windowTitle();
    dialog.reject();
  });
  EXPECT_EQ(Add(CopySample(QStringLiteral("countries"), false)), mrCancel);
  EXPECT_EQ(caption, QStringLiteral("Coordinate System: countries.shp"));
  EXPECT_TRUE(Viewer->Items().empty());
  EXPECT_EQ(Counter, 0);
  EXPECT_TRUE(Added.empty());
  EXPECT_TRUE(BoxTexts().isEmpty());
}

// On a map without system or extent, a layer without system that gives no extent asks for one.
TEST_F(AddProcess, AnEmptyLayerOnAMapWithoutSystemOrExtentAsksForTheExtentAndCancelLeavesItOut)
{
  bool asked = false;
  CsWhenModal([&](QDialog &dialog) {
    asked = dynamic_cast<TvoxSet2DExtentDialog *>(&dialog) != nullptr;
    dialog.reject();
  });
  EXPECT_EQ(Add(AddingFixture(QStringLiteral("empty_nobox.shp"))), mrNo);
  QApplication::processEvents();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(Viewer->Items().empty());
  EXPECT_EQ(Counter, 0);
  EXPECT_TRUE(BoxTexts().isEmpty());

  // The box of zeros an empty file usually carries is the point (0, 0): an extent all the same.
  EXPECT_EQ(Add(AddingFixture(QStringLiteral("empty.shp"))), mrYes);
  EXPECT_EQ(Viewer->Items().size(), 1u);
}

// The copy takes its source's formatting, unless it keeps its own in a configuration file.
TEST_F(AddProcess, ASourceLayerWithAConfigurationFileKeepsItsOwnFormatting)
{
  const struct
  {
    bool WithConfigFile;
    int Expected;
  } cases[] = {{false, 70}, {true, 40}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.WithConfigFile);
    QTemporaryDir folder;
    for (const char *ext : {".shp", ".shx", ".dbf", ".cpg", ".prj"})
      ASSERT_TRUE(QFile::copy(NaturalEarthFolder() + QStringLiteral("disputed_borders") + QLatin1String(ext),
                              folder.filePath(QStringLiteral("borders") + QLatin1String(ext))));
    const QString path = folder.filePath(QStringLiteral("borders.shp"));
    if (c.WithConfigFile) {
      QFile config(path + QStringLiteral(".ini"));
      ASSERT_TRUE(config.open(QIODevice::WriteOnly));
      config.write("[VarovEDE Layer]\r\nTransparency=40\r\n");
    }
    std::unique_ptr<TGIS_LayerAbstract> source = CreateLayerForPath(QString(), path);
    ASSERT_NE(source, nullptr);
    source->Open();
    source->SetCaption(QStringLiteral("Source caption"));
    source->SetTransparency(70);

    const size_t before = Viewer->Items().size();
    ASSERT_EQ(Add(QString(), true, source.get()), mrYes);
    ASSERT_EQ(Viewer->Items().size(), before + 1);
    TGIS_LayerAbstract *copy = Viewer->Items().back().get();
    EXPECT_EQ(copy->Caption(), QStringLiteral("Source caption"));
    EXPECT_EQ(copy->Transparency(), c.Expected);
    // The caller's flag, whatever the source used.
    EXPECT_FALSE(copy->UseConfig());
  }
}

// The log texts name the path as given; the box shows the same first part.
TEST_F(AddProcess, APathNoKindTakesIsReportedAsOfUnknownTypeAndAFailedOpeningWithItsMessage)
{
  const QString unknown = WriteFile(QStringLiteral("notes.unknownkind"), "nothing a layer kind reads");
  const QString missingProject = Folder.filePath(QStringLiteral("missing.dezed"));
  const struct
  {
    QString Path;
    bool WarningOnly;
    TMsgDlgType Box;
  } cases[] = {
      {unknown, true, mtWarning},
      {unknown, false, mtError},
      {missingProject, true, mtWarning},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    Boxes.Clear();
    EventLog().Entries.clear();
    EXPECT_EQ(Add(c.Path, c.WarningOnly), mrNo);
    const QString box = QStringLiteral("Can't add layer '") + c.Path + QStringLiteral("'!");
    EXPECT_EQ(BoxTexts(), QStringList{box});
    ASSERT_EQ(BoxTypes().size(), 1u);
    EXPECT_EQ(BoxTypes().front(), c.Box);
    ASSERT_EQ(LogTexts().size(), 1);
    if (c.Path == unknown) {
      EXPECT_EQ(LogTexts().front(), box + QStringLiteral(" - Unknown type"));
    } else {
      EXPECT_TRUE(LogTexts().front().startsWith(box + QStringLiteral(" ("))) << LogTexts().front().toStdString();
      EXPECT_TRUE(LogTexts().front().endsWith(u')'));
      EXPECT_TRUE(LogTexts().front().contains(QStringLiteral("missing.dezed")));
    }
    EXPECT_TRUE(Viewer->Items().empty());
  }
  EXPECT_EQ(Counter, 0);
}

TEST_F(AddProcess, APasswordInTheLayersPathIsNeitherShownNorLogged)
{
  const QString paths[] = {
      QStringLiteral("[Connection]\\nStorage=Native\\nPassword=topsecret\\nLayer=roads.unknownkind"),
      QStringLiteral("https://reader:topsecret@127.0.0.1:9/service.unknownkind"),
  };
  for (const QString &path : paths) {
    SCOPED_TRACE(path.toStdString());
    Boxes.Clear();
    EventLog().Entries.clear();
    EXPECT_EQ(Add(path), mrNo);
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts().front().startsWith(QStringLiteral("Can't add layer '")));
    EXPECT_FALSE(BoxTexts().front().contains(QStringLiteral("topsecret"))) << BoxTexts().front().toStdString();
    ASSERT_FALSE(LogTexts().isEmpty());
    for (const QString &text : LogTexts())
      EXPECT_FALSE(text.contains(QStringLiteral("topsecret"))) << text.toStdString();
  }
}

// Three layers without a system in a project file, added to a world map: the chooser fails for
// the second (as if its layer could not be prepared).
class AddProcessFailingChild : public AddLayerFixture
{
protected:
  void SetUp() override
  {
    AddLayerFixture::SetUp();
    Viewer->SetCSByEPSG(4326);
    const QString countries = CopySample(QStringLiteral("countries"), false);
    Project = WriteProject(QStringLiteral("three.dezed"), {{QStringLiteral("a"), countries, {}},
                                                            {QStringLiteral("b"), countries, {}},
                                                            {QStringLiteral("c"), countries, {}}});
    Chooser = [this](TGIS_CSCoordinateSystem *cs, TGIS_CSCoordinateSystem *&chosen) -> int {
      if (ChooserSuffixes.size() == 2)
        throw Exception(QStringLiteral("The second layer failed."));
      chosen = cs;
      return mrOk;
    };
  }
  QString Project;
};

TEST_F(AddProcessFailingChild, WithTheWarningsOnlyFlagTheChildIsReportedAndSkipped)
{
  EXPECT_EQ(Add(Project, true), mrYes);
  ASSERT_EQ(Viewer->Items().size(), 1u);
  TGIS_LayerProject *built = AsProjectLayer(Viewer->Items().front().get());
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->Items().size(), 2u);
  EXPECT_EQ(Counter, 1);
  EXPECT_EQ(Added.size(), 1u);
  ASSERT_EQ(BoxTypes().size(), 1u);
  EXPECT_EQ(BoxTypes().front(), mtWarning);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("Can't add layer '") + Folder.filePath(QStringLiteral("countries.shp")) +
                                    QStringLiteral("'! (The second layer failed.)")});
}

TEST_F(AddProcessFailingChild, WithoutTheFlagTheWholeBuiltLayerIsWithdrawn)
{
  Counter = 5;
  EXPECT_EQ(Add(Project, false), mrNo);
  EXPECT_TRUE(Viewer->Items().empty());
  EXPECT_EQ(Counter, 5);
  EXPECT_TRUE(Added.empty());
  ASSERT_EQ(BoxTypes().size(), 1u);
  EXPECT_EQ(BoxTypes().front(), mtError);
}

TEST_F(AddProcessFailingChild, CancellingTheChooserForAChildWithdrawsTheBuiltLayerWhateverTheFlag)
{
  Chooser = [](TGIS_CSCoordinateSystem *, TGIS_CSCoordinateSystem *&) { return int(mrCancel); };
  EXPECT_EQ(Add(Project, true), mrCancel);
  EXPECT_TRUE(Viewer->Items().empty());
  EXPECT_EQ(Counter, 0);
  EXPECT_TRUE(Added.empty());
  EXPECT_TRUE(BoxTexts().isEmpty());
}

// Project files that cannot be read, or that contain themselves, are reported; nothing is added.
TEST_F(AddProcess, BadProjectFilesAreReportedAndAddNothing)
{
  const QString borders = BordersShp();
  const QString self = Folder.filePath(QStringLiteral("self.dezed"));
  WriteProject(QStringLiteral("self.dezed"), {{QStringLiteral("b"), borders, {}}, {QStringLiteral("s"), self, {}}});
  const QString first = Folder.filePath(QStringLiteral("first.dezed"));
  const QString second = Folder.filePath(QStringLiteral("second.dezed"));
  WriteProject(QStringLiteral("first.dezed"), {{QStringLiteral("s"), second, {}}});
  WriteProject(QStringLiteral("second.dezed"), {{QStringLiteral("f"), first, {}}});
  QByteArray random(4096, '\0');
  for (int i = 0; i < random.size(); ++i)
    random[i] = char((i * 7919 + 13) % 251);
  const QString truncated = WriteFile(QStringLiteral("truncated.dezed"),
                                      ProjectText({}, {{QStringLiteral("a"), borders, {}}}).toUtf8().left(30));
  const QString paths[] = {
      self,
      first,
      WriteFile(QStringLiteral("empty.dezed"), QByteArray()),
      WriteFile(QStringLiteral("random.dezed"), random),
      truncated,
  };
  for (const QString &path : paths) {
    SCOPED_TRACE(path.toStdString());
    Boxes.Clear();
    EXPECT_EQ(Add(path, false), mrNo);
    EXPECT_TRUE(Viewer->Items().empty());
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts().front().startsWith(QStringLiteral("Can't add layer '")));
  }
  EXPECT_EQ(Counter, 0);
}

// Layer files that cannot be read are each reported with their own text, the others going on.
TEST_F(AddProcess, BadLayerFilesAreReportedAndTheOthersGoOn)
{
  QByteArray random(2048, '\0');
  for (int i = 0; i < random.size(); ++i)
    random[i] = char((i * 31 + 7) % 253);
  const QString randomShp = WriteFile(QStringLiteral("random.shp"), random);
  const QString folder = Folder.filePath(QStringLiteral("a folder.shp"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString paths[] = {randomShp, folder, BordersShp()};
  for (const QString &path : paths)
    Add(path, true);
  EXPECT_EQ(Viewer->Items().size(), 1u);
  EXPECT_EQ(Counter, 1);
  ASSERT_EQ(BoxTexts().size(), 2);
  EXPECT_EQ(BoxTexts()[0], QStringLiteral("Can't add layer '") + randomShp + QStringLiteral("'!"));
  EXPECT_EQ(BoxTexts()[1], QStringLiteral("Can't add layer '") + folder + QStringLiteral("'!"));
  ASSERT_EQ(LogTexts().size(), 2);
  EXPECT_TRUE(LogTexts()[0].startsWith(BoxTexts()[0] + QStringLiteral(" ("))) << LogTexts()[0].toStdString();
  EXPECT_TRUE(LogTexts()[1].startsWith(BoxTexts()[1])) << LogTexts()[1].toStdString();
}
