/*
 * Runs the startup and shutdown functions and checks the shared settings they fill and clear, then
 * drives the SQLite loader with good and bad files. The settings are reached through accessors
 * that return references, so the tests assign to them directly to prepare a state, and what one
 * test leaves is visible to the next. The loader takes its input from SQLiteDriverPath and leaves
 * its result in SQLiteDriverHandle and SQLiteDriverLoadError, so each step sets the path, loads,
 * and then reads both.
 */
#include "project/voxStartupValues.h"

#include "app/voxFileLogger.h"
#include "app/voxProgramFile.h"
#include "gis/core/GisUtilsSystem.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "platform/sqlite/SQLiteLibrary.h"
#include "project/voxOrvandelCartevaCommonUnit.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(StartupValues, StartUpPointsEverySQLiteUseAtTheProgramsEngineFile)
{
  EXPECT_EQ(SQLiteTempStore(), QStringLiteral("FILE"));  // before the start has run
  // Cleared beforehand, so that the later check proves the startup sets it.
  SplashFadeOut() = false;

  InitializeStartupValues();
  EXPECT_EQ(GisSqliteLibraryName(), QStringLiteral("voxDB.so"));
  EXPECT_EQ(GisLibrarySubfolder32(), QStringLiteral("bin"));
  // No separator is added between the parts, so ActualExePath must end with one.
  EXPECT_EQ(SQLiteDriverPath(), ActualExePath() + QStringLiteral("bin/voxDB.so"));
  // The test program has no engine beside it: nothing loaded, and no load error either.
  EXPECT_EQ(SQLiteDriverHandle(), nullptr);
  EXPECT_TRUE(SQLiteDriverLoadError().isEmpty());
  EXPECT_EQ(SQLiteTempStore(), QStringLiteral("MEMORY"));
  EXPECT_TRUE(SplashFadeIn());
  EXPECT_TRUE(SplashFadeOut());
  const QString logFolder = QFileInfo(TvoxFileLogger::DefaultFileName()).path();
  EXPECT_EQ(CartevaINIDebugFileName(), logFolder + QStringLiteral("/CartevaINIDebug.txt"));
  EXPECT_EQ(CartevaExporterDebugFileName(), logFolder + QStringLiteral("/CartevaExporterDebug.txt"));
  EXPECT_EQ(OrvandelGeneratedINIDebugFileName(), logFolder + QStringLiteral("/OrvandelGeneratedINIDebug.txt"));
  EXPECT_FALSE(CartevaINIDebugFileName().startsWith(ActualExePath()));

  // Given a value first, since an empty password after the shutdown would otherwise prove nothing.
  DBEncryptionPassword() = QStringLiteral("secret");
  FinalizeStartupValues();
  EXPECT_TRUE(SQLiteDriverPath().isEmpty());
  EXPECT_TRUE(CartevaINIDebugFileName().isEmpty());
  EXPECT_TRUE(DBEncryptionPassword().isEmpty());
  // Brings back the value the first check expects, so the test can run again in the same process.
  SQLiteTempStore() = QStringLiteral("FILE");
}

TEST(StartupValues, TheEngineLoadsOrTellsWhyNot)
{
  QTemporaryDir folder;
  const QString garbage = folder.filePath(QStringLiteral("voxDB.so"));
  QFile file(garbage);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("MZ this is no library");
  // Closing writes the buffered bytes out before the loader opens the file by its path.
  file.close();

  SQLiteDriverPath() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
  LoadSQLiteDriver();
  ASSERT_NE(SQLiteDriverHandle(), nullptr);
  EXPECT_EQ(SQLiteDriverHandle()->FileName(), SQLiteDriverPath());
  EXPECT_TRUE(SQLiteDriverLoadError().isEmpty());

  // The good engine is still loaded here: a failed load must also drop the earlier handle, not
  // just report an error.
  SQLiteDriverPath() = garbage;
  LoadSQLiteDriver();
  EXPECT_EQ(SQLiteDriverHandle(), nullptr);
  EXPECT_EQ(SQLiteDriverLoadError(), QStringLiteral("file too short (errno 8)"));

  // A cut copy of the engine: reported as too short, not a crash inside the loader.
  const QString cut = folder.filePath(QStringLiteral("cut.so"));
  QFile engine(QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"));
  ASSERT_TRUE(engine.open(QIODevice::ReadOnly));
  QFile cutFile(cut);
  ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
  // The engine has to be larger than these 204800 bytes, or the copy would be complete and would
  // load.
  cutFile.write(engine.read(200 * 1024));
  cutFile.close();
  SQLiteDriverPath() = cut;
  LoadSQLiteDriver();
  EXPECT_EQ(SQLiteDriverHandle(), nullptr);
  EXPECT_EQ(SQLiteDriverLoadError(), QStringLiteral("file too short (errno 8)"));

  // A missing file counts as no engine rather than a broken one: the handle is null and the error
  // text of the cut file is cleared.
  SQLiteDriverPath() = folder.filePath(QStringLiteral("missing.so"));
  LoadSQLiteDriver();
  EXPECT_EQ(SQLiteDriverHandle(), nullptr);
  EXPECT_TRUE(SQLiteDriverLoadError().isEmpty());
  FinalizeStartupValues();
}
