#include "AddLayerTestSupport.h"
#include "tests/services/TargetChooserTestSupport.h"
#include "tests/support/MapServerEnvironment.h"

#include "app/voxOpenDialog.h"
#include "gis/sources/web/GisLayerWMS.h"
#include "gis/viewer/GisLayerProject.h"
#include "platform/vcl/Bitmap.h"
#include "services/voxAddLayerSources.h"
#include "services/voxChooseTargetDialogUnit.h"
#include "services/voxLayerOpenProblems.h"

#include <QFileDialog>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace viewer_helper_test;

namespace {

class AddInteractive : public AddLayerFixture
{
protected:
  void SetUp() override
  {
    AddLayerFixture::SetUp();
    // A project kept in a file: its changed state is its own, not that of a memory-based one.
    OpenNamedProject(Folder.filePath(QStringLiteral("map.dezed")), true);
  }

  // voxAddLayers as the project window calls it.
  int AddLayers(TTargets targets, bool warningOnly = true)
  {
    Changed = true;
    return TGIS_ViewerHelper::voxAddLayers(*Viewer, nullptr, Changed, warningOnly, targets, &Added, false, false,
                                           true, QStringLiteral("lay"), true);
  }
  int AddFromProjects(bool warningOnly = true)
  {
    Changed = true;
    return TGIS_ViewerHelper::voxAddLayersFromProjectsFiles(*Viewer, Changed, warningOnly, &Added, false, false, true,
                                                           QStringLiteral("lay"), true);
  }
  int AddOne(TTargets targets, const QString &newName = QString())
  {
    Changed = true;
    Layer = &Earlier;
    return TGIS_ViewerHelper::voxAddLayer(*Viewer, nullptr, Changed, true, targets, Layer, false, false, true, newName);
  }

  // Picks the files (all in one folder) in the file dialog and confirms; AOnAccepted runs as it
  // closes, before the command goes on.
  void PickFiles(const QStringList &paths, std::function<void()> onAccepted = {})
  {
    WhenDialog<QFileDialog>([paths, onAccepted](QFileDialog &dialog) {
      FileDialogTitle() = dialog.windowTitle();
      FileDialogFilters() = dialog.nameFilters();
      FileDialogSelectedFilter() = dialog.selectedNameFilter();
      // Files of any kind can be chosen under "All Files".
      for (const QString &filter : dialog.nameFilters())
        if (filter.startsWith(QStringLiteral("All Files")))
          dialog.selectNameFilter(filter);
      dialog.setDirectory(QFileInfo(paths.front()).path());
      QStringList names;
      for (const QString &path : paths)
        names << QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
      auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      // The dialog marks the typed names in its list once the folder is read, and then gives them in
      // the list's order; without marks it gives them in the typed order, as the reader typed them.
      auto *list = dialog.findChild<QListView *>(QStringLiteral("listView"));
      ASSERT_NE(list, nullptr);
      const bool typed = QTest::qWaitFor(
          [&] {
            edit->setText(paths.size() == 1 ? QFileInfo(paths.front()).fileName() : names.join(u' '));
            QTest::qWait(20);
            list->selectionModel()->clearSelection();
            return dialog.selectedFiles() == paths;
          },
          3000);
      ASSERT_TRUE(typed) << dialog.selectedFiles().join(u',').toStdString();
      if (onAccepted)
        QObject::connect(&dialog, &QDialog::accepted, onAccepted);
      // The file dialog's own accept checks the names, as the reader's Open would.
      static_cast<QDialog &>(dialog).accept();
    });
  }
  void TearDown() override
  {
    voxWebServiceAddressQuestion() = ShownAddressQuestion;
    AddLayerFixture::TearDown();
  }

  // The reader types the address (the message box recorder would answer the input form without
  // text).
  void TypeAddress(const QString &address)
  {
    voxWebServiceAddressQuestion() = [address](QString &typed) {
      typed = address;
      return true;
    };
  }
  void ChooseSource(QRadioButton *TvoxChooseTargetDialog::*option)
  {
    WhenDialog<TvoxChooseTargetDialog>([option](TvoxChooseTargetDialog &dialog) {
      (dialog.*option)->click();
      dialog.btnOk->click();
    });
  }

  static QString &FileDialogTitle()
  {
    static QString title;
    return title;
  }
  static QStringList &FileDialogFilters()
  {
    static QStringList filters;
    return filters;
  }
  static QString &FileDialogSelectedFilter()
  {
    static QString filter;
    return filter;
  }

  QStringList AddedCaptions() const
  {
    QStringList captions;
    for (TGIS_LayerAbstract *layer : Added)
      captions << layer->Caption();
    return captions;
  }

  bool Changed = true;
  TGIS_LayerVector Earlier;
  const TvoxWebServiceAddressQuestion ShownAddressQuestion = voxWebServiceAddressQuestion();
  TGIS_LayerAbstract *Layer = nullptr;
};

} // namespace

TEST_F(AddInteractive, TheChooserOffersTheAllowedSourcesAndCancellingItGivesTwo)
{
  for (const TTargets targets : {TTargets(taFile) | taWebService, TTargets(taFile) | taSQLServer | taWebService}) {
    SCOPED_TRACE(targets.toInt());
    QStringList shown;
    QString title;
    QString message;
    WhenDialog<TvoxChooseTargetDialog>([&](TvoxChooseTargetDialog &dialog) {
      title = dialog.windowTitle();
      message = dialog.lblMessage->text();
      shown = ShownTargetOptionTexts(dialog);
      dialog.btnCancel->click();
    });
    // No connection: the SQL server is not offered even when allowed.
    EXPECT_EQ(AddLayers(targets), mrCancel);
    EXPECT_EQ(title, QStringLiteral("Choose open source"));
    EXPECT_EQ(message, QStringLiteral("Open it..."));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("from file"), QStringLiteral("from web service")}));
    EXPECT_TRUE(Changed);
  }
}

TEST_F(AddInteractive, CancellingTheChooserAfterTheProjectChangedGivesSeven)
{
  WhenDialog<TvoxChooseTargetDialog>([&](TvoxChooseTargetDialog &dialog) {
    // The project closes meanwhile (as another window might close it).
    Viewer->Close();
    dialog.btnCancel->click();
  });
  EXPECT_EQ(AddLayers(TTargets(taFile) | taWebService), mrNo);
}

TEST_F(AddInteractive, NothingIsAddedWithoutAnOpenProjectOrAnAllowedSource)
{
  EXPECT_EQ(AddLayers(TTargets(taSQLServer)), mrNo);
  Viewer->Close();
  EXPECT_EQ(AddLayers(TTargets(taFile)), mrNo);
  EXPECT_TRUE(Viewer->Items().empty());
}

TEST_F(AddInteractive, TheFileDialogOffersTheRegistrysKindsAndCancellingItGivesSeven)
{
  ChooseSource(&TvoxChooseTargetDialog::rbtFile);
  WhenDialog<QFileDialog>([](QFileDialog &dialog) {
    FileDialogTitle() = dialog.windowTitle();
    FileDialogFilters() = dialog.nameFilters();
    FileDialogSelectedFilter() = dialog.selectedNameFilter();
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    // Where the program's dialogs start for layers, never in the process's current folder.
    EXPECT_EQ(dialog.directory().absolutePath(), voxFileDialogStartFolder(fkLayers));
    EXPECT_NE(dialog.directory().absolutePath(), QDir::currentPath());
    dialog.reject();
  });
  EXPECT_EQ(AddLayers(TTargets(taFile) | taWebService), mrNo);
  EXPECT_EQ(FileDialogTitle(), QStringLiteral("Add layer..."));
  QString filter;
  BuildLayerFileFilter(1, false, false, filter);
  EXPECT_EQ(FileDialogFilters(), FilterToNameFilters(filter));
  // The first entry that offers the default extension "shp".
  const int index = TOpenDialogHelper::GetFilterIndex(QStringLiteral("shp"), filter);
  ASSERT_GT(index, 0);
  EXPECT_TRUE(FileDialogFilters().value(index - 1).startsWith(FileDialogSelectedFilter()))
      << FileDialogSelectedFilter().toStdString();
  EXPECT_TRUE(Changed);
}

// The file dialog lists hidden files but not hidden folders (a desktop's ".cache" and ".local");
// a hidden folder the reader goes into is listed with what it holds.
TEST_F(AddInteractive, TheFileDialogListsHiddenFilesButNotHiddenFolders)
{
  QTemporaryDir folder;
  for (const char *name : {".cache", "maps", ".cache/inner"})
    ASSERT_TRUE(QDir(folder.path()).mkpath(QLatin1String(name)));
  for (const char *name : {"roads.shp", ".rivers.shp", ".cache/inner.shp"}) {
    QFile file(folder.filePath(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ChooseSource(&TvoxChooseTargetDialog::rbtFile);
  QStringList listed;
  QStringList listedInside;
  WhenDialog<QFileDialog>([&](QFileDialog &dialog) {
    for (const QString &filter : dialog.nameFilters())
      if (filter.startsWith(QStringLiteral("All Files")))
        dialog.selectNameFilter(filter);
    auto *list = dialog.findChild<QListView *>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    const auto names = [list] {
      QStringList shown;
      for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
        shown << list->model()->index(row, 0, list->rootIndex()).data().toString();
      shown.sort();
      return shown;
    };
    dialog.setDirectory(folder.path());
    QTest::qWaitFor([&] { return names().size() >= 3; }, 3000);
    listed = names();
    dialog.setDirectory(folder.filePath(QStringLiteral(".cache")));
    QTest::qWaitFor([&] { return names().size() >= 2; }, 3000);
    listedInside = names();
    dialog.reject();
  });
  EXPECT_EQ(AddLayers(TTargets(taFile) | taWebService), mrNo);
  EXPECT_EQ(listed, (QStringList{QStringLiteral(".rivers.shp"), QStringLiteral("maps"), QStringLiteral("roads.shp")}));
  EXPECT_EQ(listedInside, (QStringList{QStringLiteral("inner"), QStringLiteral("inner.shp")}));
}

// Three files, the second of a kind no layer reads: with the warnings-only flag the others are
// added; without it the first stays and the rest is not tried.
TEST_F(AddInteractive, AFileOfUnknownKindIsSkippedWithTheFlagAndStopsTheRestWithoutIt)
{
  const QString first = CopySample(QStringLiteral("disputed_borders"), true);
  const QString unknown = WriteFile(QStringLiteral("notes.unknownkind"), "no layer");
  const QString third = CopySample(QStringLiteral("countries"), true);
  const struct
  {
    bool WarningOnly;
    int Result;
    QStringList Captions;
    TMsgDlgType Box;
  } cases[] = {
      {true, mrYes, {first, third}, mtWarning},
      {false, mrNo, {first}, mtError},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.WarningOnly);
    OpenNamedProject(Folder.filePath(QStringLiteral("map.dezed")), true);
    Boxes.Clear();
    EventLog().Entries.clear();
    PickFiles({first, unknown, third});
    EXPECT_EQ(AddLayers(TTargets(taFile), c.WarningOnly), c.Result);
    EXPECT_EQ(AddedCaptions(), c.Captions);
    EXPECT_EQ(Viewer->Items().size(), size_t(c.Captions.size()));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Can't add layer '") + unknown + QStringLiteral("'!")});
    ASSERT_EQ(BoxTypes().size(), 1u);
    EXPECT_EQ(BoxTypes().front(), c.Box);
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("Can't add layer '") + unknown + QStringLiteral("'! - Unknown type")});
    EXPECT_FALSE(GisIsNoExtent(Viewer->Extent()));
    EXPECT_EQ(Changed, c.Result != mrYes);
    for (TGIS_LayerAbstract *layer : Added)
      EXPECT_TRUE(IsGeneratedLayerName(layer->Name()));
  }
}

// Every http and https address goes to the web map service kind (which tells its own failures, as
// the next test shows); an address of another scheme is one no kind takes.
TEST_F(AddInteractive, AnAddressNoKindTakesIsReportedWithAFullStopAndItsPasswordMasked)
{
  const QString address = QStringLiteral("ftp://reader:topsecret@127.0.0.1:9/service?LAYERS=roads");
  TypeAddress(address);
  // The single allowed source is used without a chooser.
  EXPECT_EQ(AddLayers(TTargets(taWebService)), mrNo);
  EXPECT_TRUE(Viewer->Items().empty());
  ASSERT_EQ(BoxTexts().size(), 1);
  EXPECT_FALSE(BoxTexts().front().contains(QStringLiteral("topsecret")));
  EXPECT_TRUE(BoxTexts().front().startsWith(QStringLiteral("Can't add layer 'ftp://reader:")));
  ASSERT_EQ(LogTexts().size(), 1);
  EXPECT_TRUE(LogTexts().front().endsWith(QStringLiteral("'! - Unknown type."))) << LogTexts().front().toStdString();
  EXPECT_EQ(BoxTexts().front(), LogTexts().front());
  EXPECT_FALSE(LogTexts().front().contains(QStringLiteral("topsecret")));
  ASSERT_EQ(BoxTypes().size(), 1u);
  EXPECT_EQ(BoxTypes().front(), mtError);
}

// A web service that does not answer: the layer's own failure is reported, the password masked.
TEST_F(AddInteractive, AServiceThatDoesNotAnswerIsReportedWithItsFailure)
{
  TypeAddress(QStringLiteral("https://reader:topsecret@127.0.0.1:9/service?LAYERS=roads"));
  EXPECT_EQ(AddLayers(TTargets(taWebService)), mrNo);
  EXPECT_TRUE(Viewer->Items().empty());
  ASSERT_EQ(BoxTexts().size(), 1);
  EXPECT_TRUE(BoxTexts().front().startsWith(QStringLiteral("Can't add layer 'https://reader:")));
  ASSERT_EQ(LogTexts().size(), 1);
  EXPECT_TRUE(LogTexts().front().contains(QStringLiteral("0084"))) << LogTexts().front().toStdString();
  EXPECT_EQ(BoxTexts().front(), LogTexts().front()) << "the box gives the reason the log has";
  for (const QString &text : BoxTexts() + LogTexts())
    EXPECT_FALSE(text.contains(QStringLiteral("topsecret"))) << text.toStdString();
}

TEST_F(AddInteractive, TheAddressIsAskedInTheInputForm)
{
  voxWebServiceAddressQuestion() = ShownAddressQuestion;
  // The recorder answers the form without a button: as cancelled.
  EXPECT_EQ(AddLayers(TTargets(taWebService)), mrNo);
  ASSERT_EQ(Boxes.Records().size(), 1u);
  EXPECT_EQ(Boxes.Records().front().Caption, QStringLiteral("Add layer..."));
  EXPECT_TRUE(LogTexts().isEmpty());
}

TEST_F(AddInteractive, TheLayersOfAProjectFileAreAddedFromTheLastToTheFirst)
{
  const QString borders = BordersShp();
  const QString project = WriteProject(QStringLiteral("abc.dezed"),
                                       {{QStringLiteral("A"), borders, {QStringLiteral("Caption=A")}},
                                        {QStringLiteral("B"), borders, {QStringLiteral("Caption=B")}},
                                        {QStringLiteral("C"), borders, {QStringLiteral("Caption=C")}}});
  PickFiles({project});
  EXPECT_EQ(AddFromProjects(), mrYes);
  EXPECT_EQ(FileDialogTitle(), QStringLiteral("Add layers from projects..."));
  // Project files are named in the program's own words, not by the kernel's name for the format.
  EXPECT_EQ(FileDialogFilters(), FilterToNameFilters(voxProjectFilesFilter()));
  EXPECT_TRUE(FileDialogFilters().value(0).startsWith(QStringLiteral("Project files (*.dezed)")))
      << FileDialogFilters().value(0).toStdString();
  for (const QString &filter : FileDialogFilters())
    EXPECT_FALSE(filter.contains(QStringLiteral("VarovEDE"))) << filter.toStdString();
  EXPECT_EQ(AddedCaptions(), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
  EXPECT_EQ(Viewer->Items().size(), 3u);
  EXPECT_FALSE(Changed);
}

TEST_F(AddInteractive, AProjectFileThatCannotBeReadIsReportedAndTheOthersGoOn)
{
  const QString missingMember = WriteProject(QStringLiteral("broken.dezed"),
                                             {{QStringLiteral("gone"), Folder.filePath(QStringLiteral("gone.shp")), {}}});
  const QString good = WriteProject(QStringLiteral("good.dezed"), {{QStringLiteral("b"), BordersShp(), {}}});
  PickFiles({missingMember, good});
  EXPECT_EQ(AddFromProjects(true), mrYes);
  EXPECT_EQ(Viewer->Items().size(), 1u);
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Can't open project '") + missingMember + QStringLiteral("'!")});
  ASSERT_EQ(LogTexts().size(), 1);
  EXPECT_TRUE(LogTexts().front().startsWith(BoxTexts().front() + QStringLiteral(" (")));
}

// With a list of the layers that could not be opened (as the project window passes one), a project
// one of whose layers is missing gives the others; the missing one is listed with its cause and the
// kernel's failure logged, and no box claims that the project cannot be opened.
TEST_F(AddInteractive, AMissingLayerOfAProjectIsListedForTheCallerAndTheOthersCome)
{
  const QString gone = Folder.filePath(QStringLiteral("gone.shp"));
  const QString project = WriteProject(QStringLiteral("partly.dezed"), {{QStringLiteral("gone"), gone, {}},
                                                                        {QStringLiteral("b"), BordersShp(), {}}});
  PickFiles({project});
  std::vector<TvoxLayerOpenProblem> unopened{{QStringLiteral("stale"), QString(), QString(), QString(), false}};
  Changed = true;
  EXPECT_EQ(TGIS_ViewerHelper::voxAddLayersFromProjectsFiles(*Viewer, Changed, true, &Added, false, false, true,
                                                             QStringLiteral("lay"), true, &unopened),
            mrYes);
  EXPECT_EQ(Viewer->Items().size(), 1u);
  ASSERT_EQ(unopened.size(), 1u) << "the list is the command's alone";
  EXPECT_EQ(unopened.front().Name, QStringLiteral("gone"));
  EXPECT_EQ(unopened.front().Path, gone);
  EXPECT_EQ(unopened.front().Cause, QStringLiteral("file not found"));
  EXPECT_FALSE(unopened.front().Opened);
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
  ASSERT_EQ(LogTexts().size(), 1);
  EXPECT_TRUE(LogTexts().front().contains(gone)) << LogTexts().front().toStdString();
  // The entry says which layer of which project the kernel's failure belongs to.
  EXPECT_TRUE(LogTexts().front().startsWith(QStringLiteral("Can't open layer \"gone\" (%1) of project \"%2\": file not found. ")
                                                .arg(gone, project)))
      << LogTexts().front().toStdString();
}

// The cause of a layer file that cannot be opened, in words, as the notice above the map tells it.
TEST_F(AddInteractive, TheCauseOfALayerFileThatCannotBeOpenedIsToldInWords)
{
  const QString readable = BordersShp();
  const QString locked = Folder.filePath(QStringLiteral("locked.shp"));
  QFile file(locked);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
  ASSERT_TRUE(QFile::setPermissions(Folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                       QFileDevice::ExeOther));
  const struct
  {
    QString Path;
    const char *Cause;
  } cases[] = {
      {Folder.filePath(QStringLiteral("missing.shp")), "file not found"},
      {readable + QStringLiteral("/inside.shp"), "file not found"},
      {locked, "permission denied"},
      {readable, ""},
      {QStringLiteral("http://127.0.0.1:9/wms?SERVICE=WMS"), ""},
  };
  // The superuser reads every file: the look is taken as a user without rights would take it.
  const uid_t user = geteuid();
  if (user == 0) {
    ASSERT_EQ(seteuid(65534), 0);
  }
  QStringList causes;
  for (const auto &c : cases)
    causes << voxLayerFileCause(c.Path);
  if (user == 0) {
    ASSERT_EQ(seteuid(0), 0);
  }
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(causes[qsizetype(i)], QString::fromLatin1(cases[i].Cause)) << cases[i].Path.toStdString();
}

// A project kept under the name ".ini" opens as the same project would as ".dezed"; an INI file that
// holds no project layer is reported with the reason, where it once added nothing without a word.
TEST_F(AddInteractive, AnIniProjectFileIsAddedAndOneWithoutLayersIsReported)
{
  const QString kept = WriteProject(QStringLiteral("kept.ini"), {{QStringLiteral("b"), BordersShp(), {}}});
  const QString empty = Folder.filePath(QStringLiteral("settings.ini"));
  QFile file(empty);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Window]\r\nLeft=10\r\n");
  file.close();
  PickFiles({empty, kept});
  EXPECT_EQ(AddFromProjects(true), mrYes);
  EXPECT_EQ(Viewer->Items().size(), 1u);
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Can't open project '") + empty + QStringLiteral("'!")});
  ASSERT_EQ(LogTexts().size(), 1);
  EXPECT_TRUE(LogTexts().front().contains(QStringLiteral("The file holds no layer of a project.")))
      << LogTexts().front().toStdString();
}

TEST_F(AddInteractive, OneChosenFileIsAddedRenamedAndHandedBack)
{
  const QString borders = CopySample(QStringLiteral("disputed_borders"), true);
  PickFiles({borders});
  EXPECT_EQ(AddOne(TTargets(taFile), QStringLiteral("renamed")), mrYes);
  ASSERT_NE(Layer, nullptr);
  ASSERT_EQ(Viewer->Items().size(), 1u);
  EXPECT_EQ(Layer, Viewer->Items().front().get());
  EXPECT_EQ(Layer->Name(), QStringLiteral("renamed"));
  EXPECT_EQ(Layer->Caption(), borders);
  EXPECT_FALSE(Changed);
  // The one layer is handed back, not listed.
  EXPECT_TRUE(Added.empty());
}

TEST_F(AddInteractive, AChosenFileThatWentMissingAddsNothingAndIsNoFailure)
{
  const QString borders = CopySample(QStringLiteral("disputed_borders"), true);
  PickFiles({borders}, [borders] { QFile::remove(borders); });
  EXPECT_EQ(AddOne(TTargets(taFile)), mrYes);
  EXPECT_EQ(Layer, nullptr);
  EXPECT_TRUE(Viewer->Items().empty());
  EXPECT_FALSE(Changed);
  EXPECT_TRUE(BoxTexts().isEmpty());
}

TEST_F(AddInteractive, TheOneLayerIsNoneOnEveryOtherPath)
{
  // Cancelled file dialog, unknown address, cancelled chooser.
  WhenDialog<QFileDialog>([](QFileDialog &dialog) { dialog.reject(); });
  EXPECT_EQ(AddOne(TTargets(taFile)), mrNo);
  EXPECT_EQ(Layer, nullptr);

  TypeAddress(QStringLiteral("ftp://127.0.0.1/layer"));
  EXPECT_EQ(AddOne(TTargets(taWebService)), mrNo);
  EXPECT_EQ(Layer, nullptr);
  ASSERT_EQ(LogTexts().size(), 1);
  EXPECT_EQ(LogTexts().front(), QStringLiteral("Can't add layer 'ftp://127.0.0.1/layer'! - Unknown type."));

  WhenDialog<TvoxChooseTargetDialog>([](TvoxChooseTargetDialog &dialog) { dialog.reject(); });
  EXPECT_EQ(AddOne(TTargets(taFile) | taWebService), mrCancel);
  EXPECT_EQ(Layer, nullptr);
  EXPECT_TRUE(Viewer->Items().empty());
}

// The address of the loopback MapServer adds its WMS layer, which draws the countries.
TEST_F(AddInteractive, AWmsAddressAddsTheServicesCountries)
{
  const QString started = TMapServerEnvironment::Get().Start();
  ASSERT_TRUE(started.isEmpty()) << started.toStdString();
  TypeAddress(TMapServerEnvironment::Get().PlainUrl(QStringLiteral("/wms?SERVICE=WMS&VERSION=1.3.0")));
  EXPECT_EQ(AddLayers(TTargets(taWebService)), mrYes);
  ASSERT_EQ(Added.size(), 1u);
  EXPECT_NE(dynamic_cast<TGIS_LayerWMS *>(Added.front()), nullptr);
  EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'\n').toStdString();
  // Brazil's middle, in the service's country fill (200, 200, 150) on a white map.
  Viewer->SetColor(TColor(0xFFFFFF));
  Viewer->SetVisibleExtent({-80, -40, -30, 10});
  Viewer->Draw();
  const QImage drawn = Viewer->Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
  const TPoint brazil = Viewer->MapToScreen({-50, -10});
  EXPECT_EQ(drawn.pixel(brazil.X, brazil.Y) & 0xFFFFFF, 0xC8C896u);
  const TPoint atlantic = Viewer->MapToScreen({-32, -30});
  EXPECT_EQ(drawn.pixel(atlantic.X, atlantic.Y) & 0xFFFFFF, 0xFFFFFFu);
}
