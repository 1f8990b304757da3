/*
 * Checks what voxCopyConfigFileFrom carries from one vector layer to another and what it leaves
 * behind. The fixture gives the source settings that the tests look for in the target; each test
 * prepares the target, the source or the environment, runs the copy and then compares. Failure
 * cases give the target a caption beforehand and expect to find it again. Disk traces are sought
 * as lay*.ini files in the application's local data folder, and messages are read from the dialog
 * recorder.
 */
#include "services/GisLayerAbstractHelper.h"

#include "app/voxMessageDialog.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/render/GisParamsList.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/rtl/Exception.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A source whose configuration cannot be written.
class CopyConfigFailingLayer : public TGIS_LayerVector
{
public:
  void WriteConfigOptions() override { throw Exception(QStringLiteral("write refused")); }
};

// A folder that does not exist gives an empty list too, so an empty result means no such file, not
// that the folder was made.
QStringList copyConfigLeftovers()
{
  const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
  return folder.entryList({QStringLiteral("lay*.ini")}, QDir::Files);
}

class CopyConfigFile : public ::testing::Test
{
protected:
  void SetUp() override
  {
    source.SetName(QStringLiteral("source"));
    source.SetCaption(QStringLiteral("From source"));
    source.SetTransparency(35);
    source.SetIgnoreShapeParams(true);
    source.SetCSField(TGIS_CSFactory::ByEPSG(4326));
    // The first test expects a count of 2 in the target after this single Add, so the list has one
    // entry before it.
    source.ParamsList()->Add();
  }

  // Declared before the layers, so it is built first and destroyed last and covers their whole
  // lifetime.
  TvoxMessageDialogRecorder dialogs;
  TGIS_LayerVector source;
  TGIS_LayerVector target;
};

} // namespace

TEST_F(CopyConfigFile, TheTargetTakesTheSourcesConfigurationAndNoTemporaryFileStays)
{
  target.SetName(QStringLiteral("target"));
  TGIS_LayerAbstractHelper::voxCopyConfigFileFrom(target, &source);
  EXPECT_EQ(target.Caption(), QStringLiteral("From source"));
  EXPECT_EQ(target.Transparency(), 35);
  EXPECT_EQ(target.ParamsList()->Count(), 2);
  EXPECT_TRUE(target.IgnoreShapeParams());
  EXPECT_EQ(target.CS()->EPSG(), 4326);
  EXPECT_TRUE(copyConfigLeftovers().isEmpty());
  EXPECT_TRUE(dialogs.Records().empty());
}

TEST_F(CopyConfigFile, ASourceThatCannotWriteLeavesNoTemporaryFile)
{
  CopyConfigFailingLayer failing;
  target.SetCaption(QStringLiteral("Kept"));
  EXPECT_THROW(TGIS_LayerAbstractHelper::voxCopyConfigFileFrom(target, &failing), Exception);
  EXPECT_TRUE(copyConfigLeftovers().isEmpty());
  EXPECT_EQ(target.Caption(), QStringLiteral("Kept"));
}

TEST_F(CopyConfigFile, AnExistingConfigurationFileIsTheTargetAndStays)
{
  QTemporaryDir folder;
  const QString configPath = folder.filePath(QStringLiteral("target.ini"));
  QFile file(configPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The caption differs from the source's, so a copy that merely read this old file back would
  // fail the check.
  file.write("[VarovEDE Layer]\r\nCaption=Before\r\n");
  file.close();
  target.SetConfigName(configPath);
  TGIS_LayerAbstractHelper::voxCopyConfigFileFrom(target, &source);
  EXPECT_EQ(target.Caption(), QStringLiteral("From source"));
  EXPECT_TRUE(QFile::exists(configPath));
  EXPECT_TRUE(copyConfigLeftovers().isEmpty());
}

TEST_F(CopyConfigFile, AFolderThatCannotBeMadeIsReportedAndNothingChanges)
{
  // A regular file where the data folder's parent should be: no folder can be made below it.
  QTemporaryDir blocked;
  QFile file(blocked.filePath(QStringLiteral("file")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QByteArray previous = qgetenv("XDG_DATA_HOME");
  // Qt derives the local data folder from this variable on Linux, so the path now runs through a
  // regular file.
  qputenv("XDG_DATA_HOME", blocked.filePath(QStringLiteral("file/data")).toUtf8());
  target.SetCaption(QStringLiteral("Kept"));
  TGIS_LayerAbstractHelper::voxCopyConfigFileFrom(target, &source);
  // Put back before the checks, because a failing ASSERT returns at once and would leave later
  // tests with the blocked path. If the variable was unset, it is now empty, which the XDG rules
  // treat alike.
  qputenv("XDG_DATA_HOME", previous);

  EXPECT_EQ(target.Caption(), QStringLiteral("Kept"));
  EXPECT_EQ(source.ConfigName(), QString());
  // The log file, kept in the same folder, may complain first.
  ASSERT_FALSE(dialogs.Records().empty());
  EXPECT_EQ(dialogs.Records().back().Text, QStringLiteral("Directory not exists!"));
}
