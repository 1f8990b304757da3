/*
 * Checks how a project opens from a file: which dialogs appear, which layers reach the viewer and
 * what the caller is told. Most tests write a project into the fixture's folder, queue the answers
 * for the dialogs and then make the call, in that order, because the dialogs run inside it. The
 * results are modal result numbers: 6 when the open went through, 7 when it did not and 2 for a
 * cancel. Beside the result, the tests read the changed flag and the recorded message boxes. The
 * later tests call voxOpenEx directly, or save a project without its password and open it again.
 */
#include "ProjectFileTestSupport.h"
#include "tests/services/TargetChooserTestSupport.h"

#include "app/voxAppHelper.h"
#include "app/voxOpenDialog.h"
#include "app/voxCipher.h"
#include "gis/core/GisPasswordList.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "platform/rtl/Exception.h"
#include "services/GisLayerAbstractHelper.h"
#include "services/voxChooseTargetDialogUnit.h"
#include "services/voxConnectionUtils.h"
#include "services/voxOpenProjectFromSQLDialogUnit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

using namespace viewer_helper_test;
using namespace TGIS_ViewerHelper;

namespace {

// The GIS project of the sample collection's "World" map (data/carteva.sql) as project text, its
// base folder replaced by the given one.
QString SampleWorldProjectText(const QString &baseFolder)
{
  QFile sql(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/carteva.sql"));
  // Without the data file the text is empty, and the caller's check for countries.shp then fails.
  if (!sql.open(QIODevice::ReadOnly))
    return {};
  const QString text = QString::fromUtf8(sql.readAll());
  // The search for the brace starts at the "Project" key, so objects that stand earlier in the
  // file are passed over.
  const qsizetype begin = text.indexOf(QLatin1Char('{'), text.indexOf(QStringLiteral("\"Project\":")));
  qsizetype end = begin;
  // Finds the matching brace by depth: for {"a":{"b":"c"}} the depth runs 1, 2, 1, 0 and the loop
  // stops on the last brace. Braces inside strings count too, so they have to be balanced there.
  for (int depth = 0; end < text.size(); ++end) {
    depth += text[end] == QLatin1Char('{') ? 1 : text[end] == QLatin1Char('}') ? -1 : 0;
    if (depth == 0)
      break;
  }
  const QJsonObject project = QJsonDocument::fromJson(text.mid(begin, end - begin + 1).toUtf8()).object();
  QStringList lines;
  // QJsonObject returns its keys sorted, so the sections come out in alphabetical order and not in
  // that of the SQL file.
  for (const QString &section : project.keys()) {
    lines << QLatin1Char('[') + section + QLatin1Char(']');
    const QJsonObject keys = project[section].toObject();
    // The base path is the one value replaced, which points the project at the folder with the
    // copied samples. toString() gives an empty string for a value that is not a JSON string, so
    // numbers would be lost here.
    for (const QString &key : keys.keys())
      lines << key + QLatin1Char('=') + (key == QLatin1String("voxBasePath") ? baseFolder : keys[key].toString());
  }
  return lines.join(QStringLiteral("\r\n"));
}

class ViewerHelperOpenProject : public ProjectFileFixture
{
protected:
  void TearDown() override
  {
    // The save hook is not a member of the fixture. A test that replaces it would otherwise leave
    // its own version to the tests that follow.
    SetSaveProjectFunction({});
    ProjectFileFixture::TearDown();
  }

  // Opens with a null connection, into the fixture's viewer unless another is given. Tests vary
  // the force flag and the allowed sources; the other arguments stay fixed.
  int OpenProject(bool &changed, bool openForce = false, TTargets openTargets = TTargets(taFile),
                  TGIS_Viewer *viewer = nullptr)
  {
    return voxOpenProject(viewer ? *viewer : *Viewer, nullptr, changed, true, false, openForce, TTargets(taFile),
                          openTargets);
  }

  // A project file of the layers in the folder.
  QString ProjectFile(const QString &name, const std::vector<ProjectLayerSection> &layers)
  {
    return WriteFile(name, ProjectText({}, layers).toUtf8());
  }
};

// A round trip: the first viewer opens the sample and saves it, a second one opens the saved file,
// and the two are compared. The first stays open as the reference.
TEST_F(ViewerHelperOpenProject, TheSampleMapComesBackFromItsFileAsItWasSaved)
{
  CopySample(QStringLiteral("countries"), true);
  CopySample(QStringLiteral("disputed_borders"), true);
  const QString sample = SampleWorldProjectText(Folder.path());
  // An empty text would still open with 6 and no layers, so a missing sample has to be caught
  // before the open.
  ASSERT_TRUE(sample.contains(QStringLiteral("countries.shp")));
  ASSERT_EQ(OpenText(sample), 6);
  ASSERT_EQ(LayerNames(), (QStringList{QStringLiteral("countries"), QStringLiteral("disputed_borders")}));

  const QString saved = Folder.filePath(QStringLiteral("world.dezed"));
  // The answer is queued before the save, which shows its dialog and takes the path from there.
  ChooseFile(saved);
  bool changed = false;
  ASSERT_EQ(voxSaveProjectAsFileAs(*Viewer, changed, true), 6);
  // The layers are named relative to the file's folder.
  TGIS_IniProject written(nullptr, saved);
  // Layer numbers start at 1, as in the section name "VarovEDE Layer1".
  EXPECT_EQ(written.GetPrjLayerPath(1), QStringLiteral("countries.shp"));
  EXPECT_EQ(written.GetPrjLayerPath(2), QStringLiteral("disputed_borders.shp"));

  // A separate viewer makes sure that what is compared was read from the file and is not left over
  // from the first open.
  TGIS_ViewerBmp fresh(640, 480);
  ChooseFile(saved);
  // Starts as true, so the false expected below can only have been set by the open.
  bool freshChanged = true;
  ASSERT_EQ(OpenProject(freshChanged, false, TTargets(taFile), &fresh), 6);
  EXPECT_FALSE(freshChanged) << "every layer was reached";
  EXPECT_TRUE(Boxes.Records().empty());
  EXPECT_EQ(fresh.ProjectName(), saved);
  // Has to be fatal, since the loop uses one index for both lists.
  ASSERT_EQ(fresh.Items().size(), Viewer->Items().size());
  for (size_t i = 0; i < fresh.Items().size(); ++i) {
    TGIS_LayerAbstract &was = *Viewer->Items()[i];
    TGIS_LayerAbstract &is = *fresh.Items()[i];
    SCOPED_TRACE(was.Name().toStdString());
    EXPECT_EQ(is.Name(), was.Name());
    // Comparing the formatting as one text covers all the settings it holds without naming them
    // here.
    EXPECT_EQ(TGIS_LayerAbstractHelper::voxSaveFormattingToString(is, false),
              TGIS_LayerAbstractHelper::voxSaveFormattingToString(was, false));
  }
  ASSERT_NE(fresh.CS(), nullptr);
  EXPECT_EQ(fresh.CS()->EPSG(), Viewer->CS()->EPSG());
  EXPECT_TRUE(GisIsSameExtent(fresh.Extent(), Viewer->Extent()));
}

// The three files hold the same valid project, so the 7 for plan.txt comes from its name alone.
// The two spellings of the extension show that its case does not matter.
TEST_F(ViewerHelperOpenProject, TheFileDialogAndTheExtensionTest)
{
  struct Case
  {
    const char *Name;
    int Expected;
  };
  const Case cases[] = {
    {"plan.DEZED", 6},
    {"plan.dezed", 6},
    {"plan.txt", 7},
  };
  const QString countries = CopySample(QStringLiteral("countries"), true);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = ProjectFile(QString::fromLatin1(c.Name), {{"countries", countries, {}}});
    ChooseFile(path);
    bool changed = true;
    EXPECT_EQ(OpenProject(changed), c.Expected);
    EXPECT_EQ(Shown.Title, QStringLiteral("Open project..."));
    EXPECT_FALSE(Shown.ForSaving);
    // In the plan.txt round the project of the round before is gone as well: it was closed
    // although the new file was refused.
    EXPECT_EQ(voxActive(*Viewer), c.Expected == 6);
    if (c.Expected == 6) {
      EXPECT_EQ(Viewer->ProjectName(), path);
      EXPECT_EQ(LayerNames(), QStringList{QStringLiteral("countries")});
      EXPECT_FALSE(changed);
    }
  }
  QString filter;
  // The expected filter is built and converted by the shared functions, so a new file type needs
  // no change here. Shown still describes the dialog of the last round.
  BuildLayerFileFilter(2, false, false, filter);
  EXPECT_EQ(Shown.Filters, FilterToNameFilters(filter));
}

// Force silences the message and nothing else: the result, the changed flag and the remaining
// layer are the same in both rounds.
TEST_F(ViewerHelperOpenProject, UnreachableLayersWarnUnlessForced)
{
  const QString countries = CopySample(QStringLiteral("countries"), true);
  // No file gone.shp is ever written, which makes the second layer unreachable while the first one
  // opens.
  const QString path = ProjectFile(QStringLiteral("plan.dezed"), {{"countries", countries, {}},
                                                                  {"gone", Folder.filePath(QStringLiteral("gone.shp")), {}}});
  // The second round opens over the project left by the first, so a single layer in the list also
  // shows that the old layers were replaced and not added to.
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force);
    Boxes.Clear();
    ChooseFile(path);
    bool changed = false;
    EXPECT_EQ(OpenProject(changed, force), 6);
    EXPECT_TRUE(changed) << "the project differs from its file";
    EXPECT_EQ(LayerNames(), QStringList{QStringLiteral("countries")});
    EXPECT_EQ(BoxTexts(), force ? QStringList{} : QStringList{QStringLiteral("One or more layers are unreachable!")});
  }
}

// Text without usable layers still opens as an empty project with 6; the random bytes are refused
// with 7 and leave no project open. The opens are forced, so no message about unreachable layers
// gets in the way.
TEST_F(ViewerHelperOpenProject, BadProjectFilesNeitherCrashNorPretend)
{
  struct Case
  {
    const char *Label;
    QByteArray Bytes;
    int Expected;
    int Layers;
  };
  QByteArray random(4096, '\0');
  // A fixed formula gives the same bytes in every run: 13, 151, 38 and so on. Over 4096 steps each
  // value from 0 to 250 occurs, zero bytes and bytes above 127 included.
  for (int i = 0; i < random.size(); ++i)
    random[i] = char((i * 7919 + 13) % 251);
  const QString countries = CopySample(QStringLiteral("countries"), true);
  // A sound project, used in two ways: cut off after "count" of countries.shp for the truncated
  // case, and whole for the file that disappears.
  const QByteArray full = ProjectText({}, {{"countries", countries, {}}}).toUtf8();
  // In the layer paths "\\n" is a backslash and the letter n in the file, not a real line break;
  // the sections themselves end with real ones.
  const Case cases[] = {
    {"empty", QByteArray(), 6, 0},
    {"random bytes", random, 7, 0},
    {"truncated inside the layer's path", full.left(full.indexOf("countries.shp") + 5), 6, 0},
    {"one line of several megabytes", QByteArray(6 * 1024 * 1024, 'x'), 6, 0},
    {"a layer path with a line break", "[VarovEDE]\r\n[VarovEDE Layer1]\r\nName=a\r\nPath=x\\ny.shp\r\n", 6, 0},
    {"a layer path of another kind", "[VarovEDE]\r\n[VarovEDE Layer1]\r\nName=a\r\nPath=Storage=Unknown\\nLayer=x\r\n", 6,
     0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Label);
    Boxes.Clear();
    const QString path = WriteFile(QStringLiteral("bad.dezed"), c.Bytes);
    ChooseFile(path);
    bool changed = false;
    EXPECT_EQ(OpenProject(changed, true), c.Expected);
    EXPECT_EQ(voxActive(*Viewer), c.Expected == 6);
    EXPECT_EQ(int(Viewer->Items().size()), c.Layers);
  }
  // A file gone between the choice and the open.
  const QString gone = WriteFile(QStringLiteral("gone.dezed"), full);
  // The callback deletes the file once the dialog is in use, so the name is chosen but nothing is
  // left to read. As the content was sound, the 7 can only come from the missing file.
  ChooseFile(gone, [gone] { QFile::remove(gone); });
  bool changed = false;
  EXPECT_EQ(OpenProject(changed, true), 7);
  EXPECT_FALSE(voxActive(*Viewer));
  EXPECT_FALSE(changed);
}

// Two ways to keep the old project: a save that fails gives 7, and a cancelled question gives 2.
TEST_F(ViewerHelperOpenProject, AProjectThatStaysOpenIsNotReplaced)
{
  const QString countries = CopySample(QStringLiteral("countries"), true);
  ASSERT_EQ(OpenText(ProjectText({}, {{"countries", countries, {}}})), 6);
  // "Save changes?" answered Yes, and the save fails: no file dialog, the project stays.
  SetSaveProjectFunction([](TGIS_Viewer &, TCustomConnection *, bool &, bool, TTargets) { return int(mrNo); });
  Boxes.Answers = {mrYes};
  // With the flag set, the open asks about saving before it goes on.
  bool changed = true;
  EXPECT_EQ(OpenProject(changed), 7);
  EXPECT_EQ(LayerNames(), QStringList{QStringLiteral("countries")});
  // Cancelled: 2, and still open.
  Boxes.Clear();
  Boxes.Answers = {mrCancel};
  // The flag is passed on as the first attempt left it. It has to be still set here, or there
  // would be no question to cancel.
  EXPECT_EQ(OpenProject(changed), 2);
  EXPECT_TRUE(voxActive(*Viewer));
}

TEST_F(ViewerHelperOpenProject, TheSourceIsAFileUnlessTheStoreCanBeReached)
{
  // No connection: the store is not offered, and the file dialog shows at once.
  CancelFileDialog();
  bool changed = false;
  EXPECT_EQ(OpenProject(changed, false, TTargets(taFile) | taSQLServer), 7);
  EXPECT_EQ(Shown.Title, QStringLiteral("Open project..."));
  // No source that holds projects: the close's result.
  EXPECT_EQ(OpenProject(changed, false, TTargets(taWebService)), 7);
  OpenNamedProject(Folder.filePath(QStringLiteral("x.dezed")), true);
  EXPECT_EQ(OpenProject(changed, false, TTargets(taWebService)), 6) << "the project was closed";
  EXPECT_FALSE(voxActive(*Viewer));
}

// Two dialogs follow each other inside one call, so both handlers are queued beforehand. They
// write to locals of this test, which outlive the call.
TEST_F(ViewerHelperOpenProject, WithAConnectionTheReaderChoosesTheSource)
{
  ASSERT_TRUE(IsADOAvailable());
  TADOConnection connection;
  QString title;
  QStringList shown;
  WhenDialog<TvoxChooseTargetDialog>([&](TvoxChooseTargetDialog &dialog) {
    title = dialog.windowTitle() + QLatin1Char('|') + dialog.lblMessage->text();
    shown = ShownTargetOptionTexts(dialog);
    dialog.rbtSQLServer->click();
    dialog.btnOk->click();
  });
  // The store's open dialog follows; cancelled, nothing is opened.
  LastADOConnectionString().clear();
  QString storeTitle;
  WhenDialog<TvoxOpenProjectFromSQLDialog>([&storeTitle](TvoxOpenProjectFromSQLDialog &dialog) {
    storeTitle = dialog.windowTitle();
    dialog.btnCancel->click();
  });
  bool changed = false;
  EXPECT_EQ(voxOpenProject(*Viewer, &connection, changed, true, false, false, TTargets(taFile),
                           TTargets(taFile) | taSQLServer | taWebService),
            7);
  EXPECT_EQ(title, QStringLiteral("Choose open source|Open it..."));
  // The web service was among the allowed sources but is not offered, because it holds no
  // projects.
  EXPECT_EQ(shown, (QStringList{QStringLiteral("from file"), QStringLiteral("from SQL server")}));
  EXPECT_EQ(storeTitle, QStringLiteral("Open project..."));
  EXPECT_FALSE(voxActive(*Viewer));

  WhenDialog<TvoxChooseTargetDialog>([](TvoxChooseTargetDialog &dialog) { dialog.btnCancel->click(); });
  // A cancel in the chooser comes back as 2, while the cancel in the store's dialog above came
  // back as 7.
  EXPECT_EQ(voxOpenProject(*Viewer, &connection, changed, true, false, false, TTargets(taFile),
                           TTargets(taFile) | taSQLServer),
            2);
}

// The project takes the identifier passed in. A layer that brings its own voxID keeps it, and a
// layer without one is given a new one.
TEST_F(ViewerHelperOpenProject, OpenExStampsTheProjectAndEveryLayer)
{
  const QString countries = CopySample(QStringLiteral("countries"), true);
  const QString borders = CopySample(QStringLiteral("disputed_borders"), true);
  const QString text = ProjectText({}, {{"countries", countries, {QStringLiteral("voxID=KEEP")}},
                                        {"disputed_borders", borders, {}}});
  voxOpenEx(*Viewer, text, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), nullptr, QString());
  EXPECT_EQ(voxReadProjectParam(*Viewer, QStringLiteral("voxID")), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
  // Fatal, because the checks below index both layers.
  ASSERT_EQ(Viewer->Items().size(), 2u);
  EXPECT_EQ(GetLayerID(*Viewer, Viewer->Items()[0].get()), QStringLiteral("KEEP"));
  // A new identifier cannot be predicted, so only its form is checked: 32 upper-case hexadecimal
  // digits without braces or hyphens.
  static const QRegularExpression compactGuid(QStringLiteral("^[0-9A-F]{32}$"));
  EXPECT_TRUE(compactGuid.match(GetLayerID(*Viewer, Viewer->Items()[1].get())).hasMatch());
}

// The roads layer fails to connect after its placeholders were filled in, which is when a password
// could slip into an error message or the log.
TEST_F(ViewerHelperOpenProject, OpenExFillsThePlaceholdersAndKeepsTheirSecret)
{
  const QString secret = QStringLiteral("S3cretPw");
  TSQLConnection connection;
  connection.Params().SetText(QStringLiteral("DriverName=MSSQL\nHostName=127.0.0.1\nDatabase=nowhere"));
  // voxOpenEx receives the password only in encrypted form. The plain text is kept here to search
  // the messages for it.
  const QString cipher = EncryptStringAES(voxAppHelper().AESEncryptionMask(), secret);
  const QString countries = CopySample(QStringLiteral("countries"), true);
  // The connector has to stay on one line of the project text, so its parts are separated by a
  // written backslash and n. The names between tildes are the placeholders.
  const QString connector =
      QStringLiteral("[VarovEDE Layer]\\nStorage=Native\\nDriver=~DriverName~\\n~SQLConnectionString~\\nDialect=MSSQL\\n"
                     "Layer=roads\\n.divez");
  const QString text = ProjectText({}, {{"countries", countries, {}},
                                        {"roads", QStringLiteral("roads.divez"), {QStringLiteral("voxPath=") + connector}}});
  // Entries of earlier tests are dropped, so the search below covers this open alone.
  EventLog().Entries.clear();
  QString error;
  // The exception is caught because its text is under test, and because the countries layer has to
  // be looked at after the failure.
  try {
    voxOpenEx(*Viewer, text, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), &connection, cipher);
  } catch (const Exception &e) {
    error = e.Message();
  }
  EXPECT_FALSE(error.isEmpty()) << "no server answers: the layer is unreachable";
  EXPECT_FALSE(error.contains(secret));
  EXPECT_FALSE(LogTexts().join(u'\n').contains(secret));
  // The layer that opened has its identifier all the same.
  ASSERT_EQ(LayerNames(), QStringList{QStringLiteral("countries")});
  EXPECT_FALSE(GetLayerID(*Viewer, Viewer->Items()[0].get()).isEmpty());
}

// A project file keeps no password: a layer of an encrypted database, reopened from the file, asks
// for its password through its password event (the session's cache first) and opens with the answer.
TEST_F(ViewerHelperOpenProject, ALayerWhosePasswordTheFileDroppedAsksForIt)
{
  // The library name is shared state, so the old one is kept and put back at the end of the test.
  const QString savedLibrary = GisSqliteLibraryName();
  GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
  const QString key = QStringLiteral("k3y-secret");
  const QString database = Folder.filePath(QStringLiteral("secret.sqlite"));
  {
    // The block ends the maker's life before the project opens the same database. The parameters
    // are read from the path first, since the calls that create the tables need the connection
    // they describe.
    TGIS_LayerSqlSqlite maker;
    maker.SetPath(QStringLiteral("Storage=Native\r\nLayer=roads\r\nDialect=SQLITE\r\nSqlite=") + database +
                  QStringLiteral("\r\nPassword=") + key);
    maker.ReadSqlParameters();
    maker.CreateLayerMasterTable();
    maker.CreateLayerTables(TGIS_Extent{0, 0, 1, 1}, gisShapeTypeArc, gisDimensionXY);
    maker.BuildIndexTable();
    maker.CloseConnection();
  }
  const QString connector = QStringLiteral("[VarovEDE Layer]\\nStorage=Native\\nLayer=roads\\nDialect=SQLITE\\nSqlite=") +
                            database + QStringLiteral("\\nPassword=") + key + QStringLiteral("\\n.divez");
  // This first open finds the password in the connector itself; it is the save below that drops
  // it.
  ASSERT_EQ(OpenText(ProjectText({}, {{"roads", connector, {}}}), false), 6);
  ASSERT_EQ(LayerNames(), QStringList{QStringLiteral("roads")}) << BoxTexts().join(u'\n').toStdString();
  const QString saved = Folder.filePath(QStringLiteral("secret.dezed"));
  ChooseFile(saved);
  bool changed = true;
  ASSERT_EQ(voxSaveProjectAsFileAs(*Viewer, changed, true), 6);
  // Searching for the first letters of the password also catches a part of it. The Password entry
  // itself has to remain in the file, only without this value.
  ASSERT_FALSE(FileBytes(saved).contains("k3y"));
  ASSERT_TRUE(FileBytes(saved).contains("Password="));
  Viewer->Close();

  struct Case
  {
    const char *Label;
    QString Answer;  // of the password event; none for no event
    bool Cached;     // the session knows the password
    QStringList Asked;
    QStringList Layers;
    QStringList Boxes;
  };
  const QStringList asked{QStringLiteral("Password")};
  const QStringList roads{QStringLiteral("roads")};
  const QStringList unreachable{QStringLiteral("One or more layers are unreachable!")};
  const Case cases[] = {
    {"the event answers", key, false, asked, roads, {}},
    {"the session's cache", QString(), true, {}, roads, {}},
    // A handler gives the keys it does not know back: the layer stays closed.
    {"the event does not know it", QStringLiteral("Password"), false, asked, {}, unreachable},
    {"a wrong answer", QStringLiteral("wrong"), false, asked, {}, unreachable},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Label);
    // A password remembered from an earlier round could open the layer and hide a wrong answer.
    GisPasswordCache().Clear();
    if (c.Cached)
      GisPasswordCache().Add(QStringLiteral("roads"), QStringLiteral("Password"), key);
    Boxes.Clear();
    TGIS_ViewerBmp fresh(320, 240);
    QStringList seen;
    // Without an answer no handler is set, so in the cache round the layer can only open through
    // the cache.
    if (!c.Answer.isEmpty())
      fresh.OnPassword = [&seen, answer = c.Answer](TGIS_Object *, const QString &wanted) {
        seen << wanted;
        return answer;
      };
    ChooseFile(saved);
    bool freshChanged = false;
    EXPECT_EQ(OpenProject(freshChanged, false, TTargets(taFile), &fresh), 6);
    // A single entry in the list means that the event is raised once, even when the answer was
    // wrong.
    EXPECT_EQ(seen, c.Asked);
    QStringList layers;
    for (const auto &layer : fresh.Items())
      layers << layer->Name();
    EXPECT_EQ(layers, c.Layers);
    EXPECT_EQ(BoxTexts(), c.Boxes);
    EXPECT_EQ(freshChanged, !c.Boxes.isEmpty()) << "the unreachable-layers flag";
    EXPECT_FALSE(LogTexts().join(u'\n').contains(QStringLiteral("k3y")));
  }
  // The cache outlives the test, so the password is removed from it.
  GisPasswordCache().Clear();
  GisSqliteLibraryName() = savedLibrary;
}

} // namespace
