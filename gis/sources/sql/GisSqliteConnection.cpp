/*
 * Opens and closes one SQLite database through an engine library loaded at run time. Open keeps a
 * fixed order: load the library, open the handle, hand over the key, set the busy wait, then read
 * once to prove that key and file fit. FDB doubles as the open state, so a failed open, key or
 * first read closes the handle and sets it back to null before the exception leaves, and a later
 * Open starts afresh.
 */
#include "gis/sources/sql/GisSqliteConnection.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsSystem.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/SQLiteBusyTimeout.h"
#include "platform/sqlite/SQLiteError.h"
#include "platform/sqlite/SQLiteLibrary.h"
#include "platform/sqlite/SQLiteStatement.h"

#include <QFileInfo>

#include <cstring>

namespace {

// The engine's open flags for files that exist: shared by engines of several layers.
constexpr int kFullMutex = 0x00010000;

QString ProgramLibraryPath(const QString &name)
{
  // The link leads to the running executable, so the folder does not depend on the working
  // directory.
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  return QFileInfo(exe).path() + QLatin1Char('/') + GisLibrarySubfolder64() + QLatin1Char('/') + name;
}

EGIS_Exception ConnectionError(const QString &text)
{
  return EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERSQLERROR), text, 0);
}

} // namespace

std::shared_ptr<TSQLiteLibrary> GisLoadSqliteLibrary()
{
  QString name = GisSqliteLibraryName();
  // Done before the test for a leading slash, so that an absolute name written with backslashes is
  // also taken as it is.
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString path = name.startsWith(QLatin1Char('/')) ? name : ProgramLibraryPath(name);
  QString reason;
  std::shared_ptr<TSQLiteLibrary> library = TSQLiteLibrary::Load(path, reason);
  if (!library)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEMAPPING), path + QStringLiteral("\r\n") + reason, 0);
  return library;
}

bool GisSqlitePragmaLine(const QString &line, QString &name, QString &value)
{
  if (!line.startsWith(QLatin1String("PRAGMA")))
    return false;
  const QString rest = line.mid(6);
  const qsizetype separator = rest.indexOf(QLatin1Char('='));
  name = Trim(separator < 0 ? rest : rest.left(separator));
  value = separator < 0 ? QString() : Trim(rest.mid(separator + 1));
  return true;
}

TSqliteConnection::TSqliteConnection() = default;

TSqliteConnection::~TSqliteConnection()
{
  // Destructors are noexcept by default, so an exception from Close that got out here would
  // terminate the program.
  try {
    Close();
  } catch (const Exception &) {
    // The handle stays with the engine library, which closes it with the process.
  }
}

QString TSqliteConnection::ConnectorKey(const TStringList &params)
{
  const QString password = params.Values(QStringLiteral("Password"));
  if (!password.isEmpty())
    return password;
  for (const QString &line : params) {
    QString name;
    QString value;
    // The first key line decides, even when its value is empty; later ones are not looked at.
    if (!GisSqlitePragmaLine(line, name, value) || !SameText(name, QStringLiteral("key")))
      continue;
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
      value = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return value;
  }
  return QString();
}

void TSqliteConnection::Fail(const QString &fallback)
{
  // Read before the handle is closed, because the engine's message belongs to the handle. Without
  // a handle the fallback is used.
  QString text = FDB ? QString::fromUtf8(FLibrary->Api().errmsg(FDB)) : QString();
  if (text.isEmpty())
    text = fallback;
  if (FDB) {
    FLibrary->Api().close(FDB);
    FDB = nullptr;
  }
  throw ConnectionError(text);
}

void TSqliteConnection::ApplyKey(const QString &key)
{
  if (key.isEmpty())
    return;
  if (!FLibrary->CanApplyKey()) {
    FLibrary->Api().close(FDB);
    FDB = nullptr;
    throw ConnectionError(QStringLiteral("the database engine cannot open encrypted databases"));
  }
  QByteArray bytes = key.toUtf8();
  const int result = FLibrary->Api().key(FDB, bytes.constData(), int(bytes.size()));
  // Comes before the result is tested, since Fail throws and would skip it.
  std::memset(bytes.data(), 0, size_t(bytes.size()));
  if (result != SQLITE_OK)
    Fail(QString());
}

void TSqliteConnection::Open()
{
  // A second Open on an open connection does nothing, so changed Params or a new Server take
  // effect only after Close.
  if (FDB)
    return;
  FLibrary = GisLoadSqliteLibrary();
  const bool readOnly = SameText(Trim(Params.Values(QStringLiteral("ReadOnly"))), QStringLiteral("TRUE"));
  const bool exists = QFileInfo::exists(Server);
  if (!exists && readOnly)
    throw ConnectionError(QStringLiteral("file not found"));
  // An existing file is opened without the create flag, so one that vanishes after the check above
  // gives an error and not a new empty database.
  const int flags = exists ? kFullMutex | (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE)
                           : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (FLibrary->Api().open_v2(Server.toUtf8().constData(), &FDB, flags, nullptr) != SQLITE_OK)
    Fail(QStringLiteral("failed to open database %1").arg(Server));

  TStringList keyParams = Params;
  if (!Password.isEmpty())
    keyParams.SetValues(QStringLiteral("Password"), Password);
  ApplyKey(ConnectorKey(keyParams));
  try {
    // Two programs writing one file wait for each other instead of failing at once; a connector
    // PRAGMA busy_timeout line, run by the engine after the open, may choose another wait. Set
    // before the first read, which another program's write would otherwise fail at once.
    TSQLiteStatement wait(FLibrary->Api(), FDB,
                          QStringLiteral("PRAGMA busy_timeout = %1").arg(SQLiteBusyTimeoutMs));
    wait.Step();
    // The first read: a wrong key, or a file that is no database, fails here.
    TSQLiteStatement probe(FLibrary->Api(), FDB, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    probe.Step();
  } catch (const ESQLiteError &e) {
    // Both statements are local to the try block and so are destroyed before the handle is closed;
    // the engine refuses to close while statements are open.
    FLibrary->Api().close(FDB);
    FDB = nullptr;
    throw ConnectionError(e.Message());
  }
}

void TSqliteConnection::Close()
{
  if (!FDB)
    return;
  if (FLibrary->Api().close(FDB) != SQLITE_OK)
    throw ConnectionError(QStringLiteral("failed to close database"));
  // Reached only after the engine agreed, so after a refusal another Close can try again with the
  // same handle.
  FDB = nullptr;
}
