#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "gis/core/GisPasswordList.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisUtilsSystem.h"
#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "project/voxOrvandelCartevaCommonUnit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>


namespace {

// A layer whose path is the inline connector of an SQLite database file.
std::unique_ptr<TGIS_LayerVector> PasswordTestSqliteLayer(const QString &ADatabaseFile)
{
  auto layer = std::make_unique<TGIS_LayerVector>();
  layer->SetPath(QStringLiteral("Storage=Native\\nSqlite=") + ADatabaseFile + QStringLiteral("\\nLayer=roads"));
  return layer;
}

} // namespace

class ProjectWindowPassword : public ProjectWindowTest
{
protected:
  void SetUp() override
  {
    ProjectWindowTest::SetUp();
    savedPassword = DBEncryptionPassword();
  }
  void TearDown() override
  {
    DBEncryptionPassword() = savedPassword;
    ProjectWindowTest::TearDown();
  }

private:
  QString savedPassword;
};

// Only a layer on the program database itself learns its password; every other request (another
// key, another database, a web address, no layer at all) gets its key back, and nothing is logged.
TEST_F(ProjectWindowPassword, OnlyALayerOnTheProgramDatabaseGetsItsPassword)
{
  SetProject(QStringLiteral("P"), QStringLiteral("P"),
             ProjectWindowTestDocument(ProjectWindowTestChapter(QStringLiteral("C"), QString()), QString()));
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("P"), project), 6);
  ASSERT_TRUE(project);
  ASSERT_EQ(project->DBFileName, DatabaseFile);
  // The password an encrypted program database would have; set after opening, since the test's
  // copy of the database is not encrypted.
  DBEncryptionPassword() = QStringLiteral("program-secret");
  ProjectWindowEventLog().Entries.clear();

  const auto own = PasswordTestSqliteLayer(DatabaseFile);
  const QString otherFile = Folder.filePath(QStringLiteral("other.db"));
  ASSERT_TRUE(QFile::copy(DatabaseFile, otherFile));
  const auto other = PasswordTestSqliteLayer(otherFile);
  auto web = std::make_unique<TGIS_LayerVector>();
  web->SetPath(QStringLiteral("https://maps.example.org/wms?SERVICE=WMS"));

  EXPECT_EQ(project->OnPasswordEvent(own.get(), QStringLiteral("PASSWORD")), QStringLiteral("program-secret"));
  EXPECT_EQ(project->OnPasswordEvent(own.get(), QStringLiteral("password")), QStringLiteral("program-secret"));
  EXPECT_EQ(project->OnPasswordEvent(own.get(), QStringLiteral("User")), QStringLiteral("User"));
  EXPECT_EQ(project->OnPasswordEvent(other.get(), QStringLiteral("Password")), QStringLiteral("Password"));
  EXPECT_EQ(project->OnPasswordEvent(web.get(), QStringLiteral("Password")), QStringLiteral("Password"));
  EXPECT_EQ(project->OnPasswordEvent(nullptr, QStringLiteral("Password")), QStringLiteral("Password"));
  EXPECT_TRUE(ProjectWindowEventLog().Entries.empty());

  // Every layer the viewer takes asks in its own name.
  project->gvwMapLayerAdd(own.get());
  project->gvwMapLayerAdd(other.get());
  ASSERT_TRUE(own->OnPassword && other->OnPassword);
  EXPECT_EQ(own->OnPassword(nullptr, QStringLiteral("Password")), QStringLiteral("program-secret"));
  EXPECT_EQ(other->OnPassword(nullptr, QStringLiteral("Password")), QStringLiteral("Password"));
}

// --- A password a project dropped ----------------------------------------------------------------

namespace {

const char *const LostPasswordKey = "k3y-Secret";

// What the reader saw in the "Password" form and how the test answered it.
struct TLostPasswordPromptSeen
{
  QString Caption;
  QString Prompt;
  bool Masked = false;
  int Shown = 0;
};

// A map "Roads" whose stored project holds an SQLite layer of an encrypted database, its connector's
// password emptied as a project file keeps it.
QString LostPasswordDocument(const QString &ADatabase)
{
  const QString connector = QStringLiteral(R"([VarovEDE Layer]\\nStorage=Native\\nLayer=roads\\nDialect=SQLITE\\n)"
                                           R"(Sqlite=%1\\nPassword=\\n.divez)")
                                .arg(ADatabase);
  const QString map = QStringLiteral(R"("Roads":{"Caption":"Roads","Project":{"VarovEDE":{},)"
                                     R"("VarovEDE Layer1":{"Name":"roads","Path":"%1"}},)"
                                     R"("Views":{},"Layers":{},"Settings":{"Editor":{},"Client":{},)"
                                     R"("Common":{"Map.CoordinateSystem":"4326;","Map.CSWasSet":"True"}}})")
                          .arg(connector);
  return ProjectWindowTestDocument(ProjectWindowTestChapter(QStringLiteral("Roads"), QStringLiteral("Roads")), map);
}

} // namespace

class ProjectWindowLostPassword : public ProjectWindowPassword
{
protected:
  void SetUp() override
  {
    ProjectWindowPassword::SetUp();
    RegisterBuiltinLayerKinds();
    GisPasswordCache().Clear();
    // The kernel's SQLite layers find the engine beside the test program as the window does.
    savedKernelSubfolder = GisLibrarySubfolder64();
    GisLibrarySubfolder64() = GisLibrarySubfolder32();
    Database = Folder.filePath(QStringLiteral("secret.sqlite"));
    TGIS_LayerSqlSqlite maker;
    maker.SetPath(QStringLiteral("Storage=Native\r\nLayer=roads\r\nDialect=SQLITE\r\nSqlite=") + Database +
                  QStringLiteral("\r\nPassword=") + QLatin1String(LostPasswordKey));
    maker.ReadSqlParameters();
    maker.CreateLayerMasterTable();
    maker.CreateLayerTables(TGIS_Extent{0, 0, 1, 1}, gisShapeTypeArc, gisDimensionXY);
    maker.BuildIndexTable();
    maker.CloseConnection();
    SetProject(QStringLiteral("P"), QStringLiteral("P"), LostPasswordDocument(Database));
  }
  void TearDown() override
  {
    Driver.stop();
    GisPasswordCache().Clear();
    GisLibrarySubfolder64() = savedKernelSubfolder;
    ProjectWindowPassword::TearDown();
  }

  // Answers the "Password" form when it comes: types the text and presses the button.
  void AnswerPrompt(const QString &ATyped, const char *AButton)
  {
    Driver.setInterval(10);
    QObject::connect(&Driver, &QTimer::timeout, [this, ATyped, AButton] {
      QWidget *modal = QApplication::activeModalWidget();
      if (!modal || modal->windowTitle() != QLatin1String("Password"))
        return;
      ++Seen.Shown;
      Seen.Caption = modal->windowTitle();
      const auto *label = modal->findChild<QLabel *>();
      Seen.Prompt = label ? label->text() : QString();
      auto *edit = modal->findChild<QLineEdit *>();
      Seen.Masked = edit && edit->echoMode() == QLineEdit::Password;
      if (edit)
        edit->setText(ATyped);
      if (auto *button = modal->findChild<QPushButton *>(QLatin1String(AButton)))
        button->click();
    });
    Driver.start();
  }

  TvoxProjectSettingsForm *OpenRoads()
  {
    TvoxProjectSettingsForm *project = nullptr;
    EXPECT_EQ(Open(QStringLiteral("P"), project), 6);
    Driver.stop();

    return project;
  }

  QString Database;
  QString savedKernelSubfolder;
  QTimer Driver;
  TLostPasswordPromptSeen Seen;
};

// Neither the session nor the window knows the password of a database outside the program's: the
// window asks the reader, the layer opens with the typed password, and the session keeps it.
TEST_F(ProjectWindowLostPassword, TheReaderIsAskedAndTheLayerOpensWithTheTypedPassword)
{
  AnswerPrompt(QLatin1String(LostPasswordKey), "btnOK");
  TvoxProjectSettingsForm *project = OpenRoads();
  ASSERT_TRUE(project);
  EXPECT_EQ(Seen.Shown, 1);
  EXPECT_EQ(Seen.Caption, QStringLiteral("Password"));
  EXPECT_EQ(Seen.Prompt, QStringLiteral("Password for 'roads':"));
  EXPECT_TRUE(Seen.Masked) << "the typed password is not shown";
  EXPECT_NE(project->gvwMap->Get(QStringLiteral("roads")), nullptr) << BoxTexts().join(u'\n').toStdString();
  EXPECT_EQ(GisPasswordCache().Get(QStringLiteral("roads"), QStringLiteral("Password")),
            QLatin1String(LostPasswordKey));
  for (const TEventLogEntry &entry : ProjectWindowEventLog().Entries)
    EXPECT_FALSE(entry.Message.contains(QLatin1String(LostPasswordKey))) << entry.Message.toStdString();
}

// Cancel leaves the layer closed with the reason, rather than trying the database without its
// password; the rest of the map opens.
TEST_F(ProjectWindowLostPassword, CancelLeavesTheLayerClosedWithTheReason)
{
  AnswerPrompt(QStringLiteral("typed but cancelled"), "btnCancel");
  TvoxProjectSettingsForm *project = OpenRoads();
  ASSERT_TRUE(project);
  EXPECT_EQ(Seen.Shown, 1);
  EXPECT_EQ(project->gvwMap->Get(QStringLiteral("roads")), nullptr);
  EXPECT_TRUE(Logged(QStringLiteral("File \"roads\" is password protected")));
  const auto *notice = project->findChild<QLabel *>(QStringLiteral("lblLayerOpenNotice"));
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Layer \"roads\" of map \"Roads\" could not be opened")))
      << notice->text().toStdString();
  EXPECT_EQ(GisPasswordCache().Get(QStringLiteral("roads"), QStringLiteral("Password")), QString());
}
