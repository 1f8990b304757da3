/*
 * Holds the program's start-up settings in function-local statics, so each is built at its first
 * use and every caller of an accessor shares the same object. InitializeStartupValues fills them
 * in, and LoadSQLiteDriver reads the path from there, so the path has to be set before the load.
 * FinalizeStartupValues drops the engine and empties the strings, but leaves the splash flags as
 * they are.
 */
#include "project/voxStartupValues.h"

#include "app/voxFileLogger.h"
#include "app/voxProgramFile.h"
#include "gis/core/GisUtilsSystem.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "platform/sqlite/SQLiteLibrary.h"
#include "project/voxOrvandelCartevaCommonUnit.h"

#include <QFileInfo>

#include <memory>

namespace {

const QString kEngineFileName = QStringLiteral("voxDB.so");
const QString kLibrarySubfolder = QStringLiteral("bin");

// SQLiteDriverHandle lends out the raw pointer held here, so a caller should fetch it again after
// a reload or a release instead of keeping it.
std::shared_ptr<TSQLiteLibrary> &LoadedEngine()
{
  static std::shared_ptr<TSQLiteLibrary> engine;
  return engine;
}

QString DebugFileName(const QString &name)
{
  const QString logFile = TvoxFileLogger::DefaultFileName();
  return logFile.isEmpty() ? QString() : QFileInfo(logFile).path() + QLatin1Char('/') + name;
}

} // namespace

QString &SQLiteDriverPath()
{
  static QString value;
  return value;
}

const TSQLiteLibrary *SQLiteDriverHandle()
{
  return LoadedEngine().get();
}

QString &SQLiteDriverLoadError()
{
  static QString value;
  return value;
}

bool &SplashFadeIn()
{
  static bool value = true;
  return value;
}

bool &SplashFadeOut()
{
  static bool value = true;
  return value;
}

QString &OrvandelGeneratedINIDebugFileName()
{
  static QString value;
  return value;
}

QString &CartevaExporterDebugFileName()
{
  static QString value;
  return value;
}

QString &CartevaINIDebugFileName()
{
  static QString value;
  return value;
}

void InitializeStartupValues()
{
  GisSqliteLibraryName() = kEngineFileName;
  GisLibrarySubfolder32() = kLibrarySubfolder;
  // No separator is put between ActualExePath() and the subfolder, so the path it returns has to
  // end with one.
  SQLiteDriverPath() = ActualExePath() + kLibrarySubfolder + QLatin1Char('/') + kEngineFileName;
  LoadSQLiteDriver();
  OrvandelGeneratedINIDebugFileName() = DebugFileName(QStringLiteral("OrvandelGeneratedINIDebug.txt"));
  CartevaExporterDebugFileName() = DebugFileName(QStringLiteral("CartevaExporterDebug.txt"));
  CartevaINIDebugFileName() = DebugFileName(QStringLiteral("CartevaINIDebug.txt"));
  SQLiteTempStore() = QStringLiteral("MEMORY");
  SplashFadeIn() = true;
  SplashFadeOut() = true;
}

void LoadSQLiteDriver()
{
  // The old engine and its error go before the file is looked for, so a missing file leaves a null
  // handle and an empty error text.
  LoadedEngine().reset();
  SQLiteDriverLoadError().clear();
  if (QFileInfo::exists(SQLiteDriverPath()))
    LoadedEngine() = TSQLiteLibrary::Load(SQLiteDriverPath(), SQLiteDriverLoadError());
}

void FinalizeStartupValues()
{
  LoadedEngine().reset();
  SQLiteDriverPath().clear();
  SQLiteDriverLoadError().clear();
  OrvandelGeneratedINIDebugFileName().clear();
  CartevaExporterDebugFileName().clear();
  CartevaINIDebugFileName().clear();
  for (QString *secret : {&DBEncryptionMethod(), &DBEncryptionPassword()}) {
    secret->fill(QChar(0));  // the key does not linger in freed memory
    secret->clear();
  }
}
