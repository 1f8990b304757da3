#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "gis/vector/GisLayerVector.h"
#include "project/voxOrvandelCartevaCommonUnit.h"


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
