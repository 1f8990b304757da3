#include "platform/sqlite/SQLiteDatabase.h"

#include "platform/sqlite/SQLiteError.h"
#include "platform/sqlite/SQLiteLibrary.h"
#include "platform/sqlite/SQLiteStatement.h"

#include <QFile>

#include <cstring>

namespace {

// An option the connection turns into a PRAGMA: the values it accepts (compared without regard
// to case; each written as listed), or an integer when the list is empty.
struct TPragmaOption
{
  const char *Name;
  std::initializer_list<const char *> Values;
};

const TPragmaOption kJournalMode{"journal_mode", {"DELETE", "TRUNCATE", "PERSIST", "MEMORY", "WAL", "OFF"}};

const TPragmaOption kAdvancedOptions[] = {
    {"temp_store", {"DEFAULT", "FILE", "MEMORY", "0", "1", "2"}},
    {"cache_size", {}},
    {"busy_timeout", {}},
};

struct TOpenMode
{
  const char *Name;
  int Flags;
};

const TOpenMode kOpenModes[] = {
    {"ReadOnly", SQLITE_OPEN_READONLY},
    {"ReadWrite", SQLITE_OPEN_READWRITE},
    {"CreateUTF8", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE},
    {"CreateUTF16", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE},
};

int OpenFlags(const QString &mode)
{
  if (mode.isEmpty())
    return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  for (const TOpenMode &entry : kOpenModes)
    if (mode.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0)
      return entry.Flags;
  throw ESQLiteError(QStringLiteral("Unsupported SQLite open mode: ") + mode);
}

// The statement text of an option, built from the option's own table entry.
QString PragmaText(const TPragmaOption &option, const QString &value)
{
  const QString name = QLatin1String(option.Name);
  if (option.Values.size() == 0) {
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (ok)
      return QStringLiteral("PRAGMA %1 = %2").arg(name).arg(number);
  } else {
    for (const char *allowed : option.Values)
      if (value.trimmed().compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
        return QStringLiteral("PRAGMA %1 = %2").arg(name, QLatin1String(allowed));
  }
  throw ESQLiteError(QStringLiteral("Unsupported value for SQLite option %1: %2").arg(name, value));
}

const TPragmaOption &AdvancedOption(const QString &name)
{
  for (const TPragmaOption &option : kAdvancedOptions)
    if (name.trimmed().compare(QLatin1String(option.Name), Qt::CaseInsensitive) == 0)
      return option;
  throw ESQLiteError(QStringLiteral("Unsupported SQLite option: ") + name);
}

void Run(TSQLiteStatement &statement)
{
  while (statement.Step()) {
  }
}

} // namespace

TSQLiteDatabase::TSQLiteDatabase() = default;

TSQLiteDatabase::~TSQLiteDatabase()
{
  Close();
}

const TSQLiteApi &TSQLiteDatabase::Api() const
{
  return FLibrary->Api();
}

void TSQLiteDatabase::Open()
{
  if (FDB)
    return;
  if (!FLibrary || FLibrary->FileName() != FVendorLib) {
    QString reason;
    FLibrary = TSQLiteLibrary::Load(FVendorLib, reason);
    if (!FLibrary)
      throw ESQLiteError(QStringLiteral("Can't load database driver: %1 - %2").arg(FVendorLib, reason));
  }
  const QString fileName = FParams.Values(QStringLiteral("Database"));
  if (fileName.isEmpty())
    throw ESQLiteError(QStringLiteral("No database file given"));
  const int flags = OpenFlags(FParams.Values(QStringLiteral("OpenMode")));
  const TSQLiteApi &api = FLibrary->Api();
  sqlite3 *db = nullptr;
  if (api.open_v2(QFile::encodeName(fileName).constData(), &db, flags, nullptr) != SQLITE_OK) {
    const QString message = db ? QString::fromUtf8(api.errmsg(db)) : QStringLiteral("out of memory");
    api.close(db);
    throw ESQLiteError(message);
  }
  FDB = db;
  try {
    Configure();
  } catch (...) {
    Close();
    throw;
  }
}

void TSQLiteDatabase::Configure()
{
  const TSQLiteApi &api = FLibrary->Api();
  QByteArray key = FParams.Values(QStringLiteral("Password")).toUtf8();
  if (!key.isEmpty()) {
    if (!api.key)
      throw ESQLiteError(QStringLiteral("The database engine cannot open encrypted databases"));
    const int result = api.key(FDB, key.constData(), int(key.size()));
    std::memset(key.data(), 0, size_t(key.size()));
    if (result != SQLITE_OK)
      throw ESQLiteError(QString::fromUtf8(api.errmsg(FDB)));
  }
  // Set before the first read, which would otherwise fail at once while another program holds
  // the file locked.
  if (FBusyTimeoutMs > 0)
    ExecSQLScalar(QStringLiteral("PRAGMA busy_timeout = %1").arg(FBusyTimeoutMs));
  // The first read of the file: a wrong key or a file that is no database fails here.
  ExecSQLScalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));

  const QString journalMode = FParams.Values(QStringLiteral("JournalMode"));
  if (!journalMode.isEmpty())
    ExecSQLScalar(PragmaText(kJournalMode, journalMode));
  const QStringList options = FParams.Values(QStringLiteral("SQLiteAdvanced")).split(QLatin1Char(';'));
  for (const QString &option : options) {
    if (option.trimmed().isEmpty())
      continue;
    const qsizetype separator = option.indexOf(QLatin1Char('='));
    const QString name = separator < 0 ? option : option.left(separator);
    const QString value = separator < 0 ? QString() : option.mid(separator + 1);
    ExecSQLScalar(PragmaText(AdvancedOption(name), value));
  }
}

void TSQLiteDatabase::Close()
{
  if (!FDB)
    return;
  FLibrary->Api().close(FDB);
  FDB = nullptr;
}

int TSQLiteDatabase::ExecSQL(const QString &sql, const std::vector<Variant> &params)
{
  if (!FDB)
    throw ESQLiteError(QStringLiteral("The database is not open"));
  TSQLiteStatement statement(Api(), FDB, sql);
  for (size_t i = 0; i < params.size(); ++i)
    statement.Bind(int(i) + 1, params[i]);
  Run(statement);
  return Api().changes(FDB);
}

Variant TSQLiteDatabase::ExecSQLScalar(const QString &sql, const std::vector<Variant> &params)
{
  if (!FDB)
    throw ESQLiteError(QStringLiteral("The database is not open"));
  TSQLiteStatement statement(Api(), FDB, sql);
  for (size_t i = 0; i < params.size(); ++i)
    statement.Bind(int(i) + 1, params[i]);
  if (!statement.Step() || statement.ColumnCount() == 0)
    return Variant::Null();
  return statement.Column(0);
}
