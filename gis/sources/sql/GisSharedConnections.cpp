#include "gis/sources/sql/GisSharedConnections.h"

#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisTokenizer.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "platform/rtl/SysUtils.h"

#include <QCryptographicHash>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// A password as it may stand in a key: its SHA-256 digest; nothing for no password.
QString PasswordDigest(const QString &password)
{
  if (password.isEmpty())
    return QString();
  return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool IsPasswordName(const QString &name)
{
  return SameText(Trim(name), QStringLiteral("Password")) || SameText(Trim(name), QStringLiteral("PWD"));
}

// A Name=Value entry with a password value replaced by its digest.
QString EntryForKey(const QString &entry)
{
  const qsizetype separator = entry.indexOf(QLatin1Char('='));
  if (separator < 0 || !IsPasswordName(entry.left(separator)))
    return entry;
  return entry.left(separator + 1) + PasswordDigest(entry.mid(separator + 1));
}

// ";name={value}": the value always in braces, "}" doubled, so that no character of a user name
// or password (";", a quote, a brace) ends the item early or changes the connection text.
QString BracedConnectionItem(const QString &name, const QString &value)
{
  QString escaped = value;
  escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
  return QLatin1Char(';') + name + QStringLiteral("={") + escaped + QLatin1Char('}');
}

bool IsJetText(const QString &text)
{
  return text.contains(QLatin1String("Microsoft.Jet.OLEDB"));
}

// The connection string as it is opened: trimmed, an enclosing double quote dropped, and the
// data source of a Jet database made absolute against the current folder.
QString NormalisedAdoText(const QString &connectString)
{
  QString s = Trim(connectString);
  if (s.startsWith(QLatin1Char('"'))) {
    s.remove(0, 1);
    if (s.endsWith(QLatin1Char('"')))
      s.chop(1);
  }
  if (!IsJetText(s))
    return s;
  TGIS_Tokenizer tokenizer;
  tokenizer.Execute(s, QStringLiteral(";"));
  QStringList entries;
  for (const QString &token : tokenizer.Result()) {
    const qsizetype separator = token.indexOf(QLatin1Char('='));
    if (separator >= 0 && SameText(Trim(token.left(separator)), QStringLiteral("Data Source")))
      entries.append(token.left(separator + 1) + GisAbsolutePath(QString(), token.mid(separator + 1)));
    else
      entries.append(token);
  }
  return entries.join(QLatin1Char(';'));
}

} // namespace

TGIS_AnyConnection::TGIS_AnyConnection() = default;

TGIS_AnyConnection::~TGIS_AnyConnection() = default;

T_sharedConnection::T_sharedConnection() = default;

T_sharedConnection::~T_sharedConnection()
{
  try {
    CloseConnection();
  } catch (const Exception &) {
    // Freed without anyone to tell (the list's end); a last close by an engine reports instead.
  }
}

void T_sharedConnection::CloseConnection()
{
  // Each connection is freed once closed, so the destructor closes only what is still open.
  if (oADO) {
    oADO->Close();
    oADO.reset();
  }
  if (oDBX) {
    oDBX->Close();
    oDBX.reset();
  }
  if (oAny) {
    oAny->Close();
    oAny.reset();
  }
}

struct TGIS_SharedConnections::TPrivate
{
  // Guards the entries, never a network wait: connections open and close outside it.
  mutable std::mutex lock;
  // Told when an opening slot ends, opened or given up.
  std::condition_variable slotEnded;
  std::vector<std::unique_ptr<T_sharedConnection>> entries;
};

TGIS_SharedConnections::TGIS_SharedConnections() : d(std::make_unique<TPrivate>()) {}

TGIS_SharedConnections::~TGIS_SharedConnections()
{
  // In list order, each closing its connection.
  for (auto &entry : d->entries)
    entry.reset();
}

QString TGIS_SharedConnections::AdoKey(const QString &_connect_string, const QString &_user_name,
                                       const QString &_password)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.Execute(NormalisedAdoText(_connect_string), QStringLiteral(";"));
  QStringList entries;
  for (const QString &token : tokenizer.Result())
    entries.append(EntryForKey(token));
  entries << Trim(_user_name) << PasswordDigest(_password);
  return UpperCase(entries.join(QLatin1Char(';')));
}

QString TGIS_SharedConnections::DbxKey(const QString &_driver_name, const QString &_get_driver_func,
                                       const QString &_vendor_lib, const QString &_library_name, bool _login_prompt,
                                       const TStringList &_params)
{
  QStringList lines;
  for (const QString &line : _params)
    lines.append(EntryForKey(line));
  const QStringList parts = {Trim(_driver_name),
                             Trim(_get_driver_func),
                             Trim(_vendor_lib),
                             Trim(_library_name),
                             _login_prompt ? QStringLiteral("-1") : QStringLiteral("0"),
                             Trim(lines.join(QStringLiteral("\r\n")))};
  return UpperCase(parts.join(QLatin1Char(';')));
}

QString TGIS_SharedConnections::AnyKey(const QString &_user_name, const QString &_password, const QString &_database,
                                       const QString &_schema)
{
  // The database keeps its case: two files whose names differ only in case are two databases.
  return UpperCase(Trim(_user_name)) + QLatin1Char(';') + PasswordDigest(_password) + QLatin1Char(';') +
         Trim(_database) + QLatin1Char(';') + UpperCase(Trim(_schema));
}

template <typename TMake>
T_sharedConnection *TGIS_SharedConnections::Acquire(const QString &key, TMake make)
{
  std::unique_lock<std::mutex> guard(d->lock);
  for (;;) {
    const auto found = std::find_if(d->entries.begin(), d->entries.end(),
                                    [&](const std::unique_ptr<T_sharedConnection> &_entry) { return _entry->sName == key; });
    if (found == d->entries.end())
      break;
    if (!(*found)->bOpening) {
      ++(*found)->iRef;
      return found->get();
    }
    // Another thread opens this description: its connection is shared once it is open, or, when
    // that fails, this thread tries in its turn.
    d->slotEnded.wait(guard);
  }
  // The opening slot of the key: later opens of the description wait for it, other descriptions
  // do not.
  auto slot = std::make_unique<T_sharedConnection>();
  slot->sName = key;
  slot->iRef = 1;
  slot->bOpening = true;
  T_sharedConnection *entry = slot.get();
  d->entries.push_back(std::move(slot));
  guard.unlock();

  T_sharedConnection made;
  try {
    make(made);
  } catch (...) {
    guard.lock();
    d->entries.erase(std::find_if(d->entries.begin(), d->entries.end(),
                                  [&](const std::unique_ptr<T_sharedConnection> &_entry) { return _entry.get() == entry; }));
    guard.unlock();
    d->slotEnded.notify_all();
    throw;
  }
  guard.lock();
  entry->oADO = std::move(made.oADO);
  entry->oDBX = std::move(made.oDBX);
  entry->oAny = std::move(made.oAny);
  entry->bOpening = false;
  guard.unlock();
  d->slotEnded.notify_all();
  return entry;
}

template <typename TField>
void TGIS_SharedConnections::Release(const void *conn, TField field)
{
  if (!conn)
    return;
  std::unique_ptr<T_sharedConnection> closing;
  {
    std::lock_guard<std::mutex> guard(d->lock);
    const auto found = std::find_if(d->entries.begin(), d->entries.end(),
                                    [&](const std::unique_ptr<T_sharedConnection> &_entry) {
                                      return ((*_entry).*field).get() == conn;
                                    });
    if (found == d->entries.end() || --(*found)->iRef >= 1)
      return;
    // Out of the list first: a failing close reaches the engine, and the entry is freed anyway.
    closing = std::move(*found);
    d->entries.erase(found);
  }
  // A close may wait on the network: outside the lock, so that other connections go on.
  closing->CloseConnection();
}

TADOConnection *TGIS_SharedConnections::OpenADO(const QString &_connect_string, const QString &_user_name,
                                                const QString &_password, int32_t)
{
  return Acquire(AdoKey(_connect_string, _user_name, _password), [&](T_sharedConnection &entry) {
           auto connection = std::make_unique<TADOConnection>();
           QString text = NormalisedAdoText(_connect_string);
           if (!_user_name.isEmpty())
             text += BracedConnectionItem(QStringLiteral("User ID"), _user_name);
           if (!_password.isEmpty())
             text += BracedConnectionItem(QStringLiteral("Password"), _password);
           connection->SetConnectionString(text);
           connection->Open();
           entry.oADO = std::move(connection);
         })
      ->oADO.get();
}

void TGIS_SharedConnections::CloseADO(TADOConnection *_conn)
{
  Release(_conn, &T_sharedConnection::oADO);
}

TSQLConnection *TGIS_SharedConnections::OpenDBX(const QString &_driver_name, const QString &_get_driver_func,
                                                const QString &_vendor_lib, const QString &_library_name,
                                                bool _login_prompt, const TStringList &_params)
{
  const QString key = DbxKey(_driver_name, _get_driver_func, _vendor_lib, _library_name, _login_prompt, _params);
  return Acquire(key, [&](T_sharedConnection &entry) {
           auto connection = std::make_unique<TSQLConnection>();
           connection->DriverName = _driver_name;
           connection->GetDriverFunc = _get_driver_func;
           connection->VendorLib = _vendor_lib;
           connection->LibraryName = _library_name;
           connection->LoginPrompt = _login_prompt;
           for (qsizetype i = 0; i < _params.Count(); ++i)
             connection->Params().SetValues(_params.Names(i), _params.ValueFromIndex(i));
           connection->Open();
           entry.oDBX = std::move(connection);
         })
      ->oDBX.get();
}

void TGIS_SharedConnections::CloseDBX(TSQLConnection *_conn)
{
  Release(_conn, &T_sharedConnection::oDBX);
}

TGIS_AnyConnection *TGIS_SharedConnections::OpenAny(const QString &_user_name, const QString &_password,
                                                    const QString &_database, const QString &_schema,
                                                    const TStringList &_params, TGIS_AnyConnectionAbstract _class)
{
  return Acquire(AnyKey(_user_name, _password, _database, _schema), [&](T_sharedConnection &entry) {
           std::unique_ptr<TGIS_AnyConnection> connection = _class();
           connection->User = _user_name;
           connection->Password = _password;
           connection->Server = _database;
           connection->Schema = _schema;
           for (qsizetype i = 0; i < _params.Count(); ++i)
             connection->Params.SetValues(_params.Names(i), _params.ValueFromIndex(i));
           connection->Open();
           entry.oAny = std::move(connection);
         })
      ->oAny.get();
}

void TGIS_SharedConnections::CloseAny(TGIS_AnyConnection *_conn)
{
  Release(_conn, &T_sharedConnection::oAny);
}

int32_t TGIS_SharedConnections::Count() const
{
  std::lock_guard<std::mutex> guard(d->lock);
  return int32_t(std::count_if(d->entries.begin(), d->entries.end(),
                               [](const std::unique_ptr<T_sharedConnection> &_entry) { return !_entry->bOpening; }));
}

int32_t TGIS_SharedConnections::RefCount(const void *_conn) const
{
  std::lock_guard<std::mutex> guard(d->lock);
  for (const auto &entry : d->entries)
    if (entry->oADO.get() == _conn || entry->oDBX.get() == _conn || entry->oAny.get() == _conn)
      return entry->iRef;
  return 0;
}

TGIS_SharedConnections &GisSharedConnectionsInstance()
{
  static TGIS_SharedConnections instance;
  return instance;
}
