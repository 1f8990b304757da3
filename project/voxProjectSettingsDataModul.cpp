#include "project/voxProjectSettingsDataModul.h"

#include "app/voxProgramFile.h"
#include "gis/core/GisUtilsSystem.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/sqlite/SQLiteBusyTimeout.h"
#include "project/voxOrvandelCartevaCommonUnit.h"

#include <QFileInfo>

namespace {

const QString kAdvanced = QStringLiteral("SQLiteAdvanced");
const QString kTempStore = QStringLiteral("temp_store");

// The SQLiteAdvanced parameter with temp_store set to the process-wide value; other options
// keep their order, and each is followed by ";" once the list had options of its own.
void SetTempStore(TStringList &params)
{
  const qsizetype index = params.IndexOfName(kAdvanced);
  if (index < 0) {
    params.Add(kAdvanced + QLatin1Char('=') + kTempStore + QLatin1Char('=') + SQLiteTempStore());
    return;
  }
  const QString value = params.ValueFromIndex(index);
  if (value.isEmpty()) {
    params.SetStrings(index, kAdvanced + QLatin1Char('=') + kTempStore + QLatin1Char('=') + SQLiteTempStore());
    return;
  }
  TStringList options;
  options.SetText(QString(value).replace(QLatin1Char(';'), QStringLiteral("\r\n")));
  options.SetValues(kTempStore, SQLiteTempStore());
  QString joined;
  for (const QString &option : options)
    joined += option + QLatin1Char(';');
  params.Delete(index);
  params.Add(kAdvanced + QLatin1Char('=') + joined);
}

} // namespace

TvoxProjectSettingsDataModul::TvoxProjectSettingsDataModul() : FQuery(FConnection)
{
  TStringList &params = FConnection.Params();
  params.Add(QStringLiteral("JournalMode=Off"));
  params.Add(QStringLiteral("StringFormat=Unicode"));
  params.Add(QStringLiteral("OpenMode=ReadOnly"));
  params.Add(QStringLiteral("DriverID=SQLiteTest"));
  FConnection.SetVendorLib(ActualExePath() + GisLibrarySubfolder32() + QLatin1Char('/') + GisSqliteLibraryName());
  // A collection tool (or a shell) that holds the file for a moment delays a start or a chapter,
  // as it delays the layers, rather than failing it.
  FConnection.SetBusyTimeoutMs(SQLiteBusyTimeoutMs);
}

TvoxProjectSettingsDataModul::~TvoxProjectSettingsDataModul() = default;

void TvoxProjectSettingsDataModul::PrepareSQLite(const QString &ADBFilename)
{
  const QString prefix = QStringLiteral("Can't access database: ");
  if (ADBFilename.isEmpty())
    throw Exception(prefix + QStringLiteral(". File name is empty."));
  const QFileInfo file(ADBFilename);
  // A folder (or another kind of file) of that name is named as what it is, not as missing.
  if (file.exists() && !file.isFile())
    throw Exception(prefix + file.fileName() + QStringLiteral(". Not a file."));
  if (!file.isFile())
    throw Exception(prefix + file.fileName() + QStringLiteral(". File not found."));

  TStringList &params = FConnection.Params();
  const qsizetype database = params.IndexOfName(QStringLiteral("Database"));
  if (database < 0)
    params.Add(QStringLiteral("Database=") + ADBFilename);
  else
    params.SetValueFromIndex(database, ADBFilename);

  const QString key = DBEncryptionMethod() + DBEncryptionPassword();
  const qsizetype password = params.IndexOfName(QStringLiteral("Password"));
  if (password < 0) {
    if (!key.isEmpty())
      params.Add(QStringLiteral("Password=") + key);
  } else if (key.isEmpty()) {
    params.Delete(password);
  } else {
    params.SetValueFromIndex(password, key);
  }

  SetTempStore(params);
}

bool TvoxProjectSettingsDataModul::Connect()
{
  FConnection.Open();
  return FConnection.Connected();
}

void TvoxProjectSettingsDataModul::Disconnect()
{
  FQuery.Close();
  FConnection.Close();
}

int TvoxProjectSettingsDataModul::ExecSQL(const QString &ASQL, const std::vector<Variant> &AParams)
{
  return FConnection.ExecSQL(ASQL, AParams);
}

Variant TvoxProjectSettingsDataModul::ExecSQLScalar(const QString &ASQL, const std::vector<Variant> &AParams)
{
  return FConnection.ExecSQLScalar(ASQL, AParams);
}
