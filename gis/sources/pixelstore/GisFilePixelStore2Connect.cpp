/*
 * Turns a connector path into an open SQL connection and builds the statement texts used on it.
 * Connect collects the parameters, resolves passwords, loads the dialect, expands the templates
 * and then connects; the order matters, since each step reads what earlier ones left in
 * FSQLParameters and FSQLDialectList. Afterwards FormatSql fills an expanded template by its
 * index, with table names that SqlTableName has turned into SQL text. Disconnect commits an open
 * write session before it closes the connection.
 */
#include "gis/sources/pixelstore/GisFilePixelStore2.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerConnector.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/core/GisPasswordList.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisTemplate.h"
#include "gis/core/GisTokenizer.h"
#include "gis/sources/sql/GisSqlDialects.h"
#include "gis/sources/sql/GisSqlFormat.h"
#include "gis/sources/sql/GisSqlNames.h"
#include "platform/rtl/SysUtils.h"
#include "platform/security/SecretMasking.h"

#include <QFileInfo>

// The store's connector, passwords, dialect and templates, and the names of its tables.

namespace {

const char16_t *const kPixelStoreSqlTemplates[] = {
#include "gis/sources/pixelstore/GisFilePixelStoreTemplates.inc"
};
// Statements are picked by position, for example 13 and 15 in BuildSqlText and 25 in
// BuildSqlTextForLevel. This check catches a missing or additional template but not two swapped
// ones, so keep their order.
static_assert(std::size(kPixelStoreSqlTemplates) == 40);

// Sets a dialect entry, or removes it when the value is the name itself (the bare name is
// what a token without an entry gives anyway).
void SetPixelStoreDialectEntry(TStringList &dialect, const QString &name, const QString &value)
{
  const qsizetype at = dialect.IndexOfName(name);
  if (name == value) {
    if (at >= 0)
      dialect.Delete(at);
    return;
  }
  dialect.SetValues(name, value);
}

// Makes the connector's folder current while the engine connects, and restores it afterwards.
class TPixelStoreConnectFolder
{
public:
  explicit TPixelStoreConnectFolder(const QString &path)
  {
    if (!path.isEmpty()) {
      saved = GisPushFileDir(path);
      // The flag, and not the saved text, tells the destructor to restore, so an empty path leaves
      // the current folder alone at both ends.
      pushed = true;
    }
  }
  ~TPixelStoreConnectFolder()
  {
    if (pushed)
      GisPopFileDir(saved);
  }
  TPixelStoreConnectFolder(const TPixelStoreConnectFolder &) = delete;
  TPixelStoreConnectFolder &operator=(const TPixelStoreConnectFolder &) = delete;

private:
  QString saved;
  bool pushed = false;
};

} // namespace

QString TGIS_FilePixelStoreAbstract2::GetSQLParameter(const QString &_name) const
{
  return FSQLParameters.Values(_name);
}

void TGIS_FilePixelStoreAbstract2::SetSQLParameter(const QString &_name, const QString &_value)
{
  FSQLParameters.SetValues(_name, _value);
}

bool TGIS_FilePixelStoreAbstract2::Prerecognize(const QString &_path)
{
  return DetectStorage(_path) == FConnectionKind;
}

// The Storage value is compared without regard to case, then the first key of the table with a
// value that is not blank decides. A connector with both ADO and Sqlite entries answers 1, and an
// entry holding only spaces counts as absent.
int32_t TGIS_FilePixelStoreAbstract2::DetectStorage(const QString &_path)
{
  QString storage;
  const int32_t kind = GisSqlConfigValue(_path, QStringLiteral("Storage"), storage);
  // A connector file still to be made by the ADO store's writer.
  if (kind == gisSqlConnectionAdo && !GisIsNonFilePath(_path) && !QFileInfo(_path).isFile())
    return 1;
  if (storage.compare(QStringLiteral("PixelStore2"), Qt::CaseInsensitive) != 0)
    return 0;
  TStringList entries;
  GisSqlConnectionKind(_path, entries);
  static const struct
  {
    const char *key;
    int32_t answer;
  } kinds[] = {{"ADO", 1}, {"ADO64", 1}, {"DriverName", 2}, {"Sqlite", 3}, {"ADONET", 4}};
  for (const auto &entry : kinds)
    if (!entries.Values(QLatin1String(entry.key)).trimmed().isEmpty())
      return entry.answer;
  return 0;
}

// Pass the table as the plain name GetTable returns. SqlTableName compares it with that name to
// recognise the schema, so a name already quoted would not match.
QString TGIS_FilePixelStoreAbstract2::BuildSqlText(const QString &_table, const QString &_filter)
{
  if (_filter.isEmpty())
    return FormatSql(13, {TGIS_SqlArg::AsText(SqlTableName(_table))});
  return FormatSql(15, {TGIS_SqlArg::AsText(SqlTableName(_table)), TGIS_SqlArg::AsText(_filter)});
}

QString TGIS_FilePixelStoreAbstract2::BuildSqlTextForLevel(int32_t _level, int32_t _column, int32_t _row)
{
  // The template takes the row before the column, the reverse of this method's parameters. All are
  // plain numbers, so a swap would compile and silently select another tile.
  return FormatSql(25, {TGIS_SqlArg::AsNumber(_level), TGIS_SqlArg::AsNumber(_row), TGIS_SqlArg::AsNumber(_column)});
}

void TGIS_FilePixelStoreAbstract2::ApplyDialect()
{
  // Runs before the quotes and values are read, so a handler can still change SQLParameters and
  // have the change reach every template.
  if (OnBeforeDialectChange)
    OnBeforeDialectChange(this);
  const QString left = GisSqlQuoteLeft(FSQLDialectList);
  const QString right = GisSqlQuoteRight(FSQLDialectList);
  const TGIS_SqlTemplateValues values = GisSqlTemplateValues(FSQLParameters, FSQLDialectList, left, right);
  // Without clearing, the new texts would be added after the old ones and the indexes would go on
  // giving the old statements.
  FSQLCommands.Clear();
  for (const char16_t *text : kPixelStoreSqlTemplates)
    FSQLCommands.Add(GisSqlExpandTemplate(QString::fromUtf16(text), values, left, right));
  if (OnAfterDialectChange)
    OnAfterDialectChange(this);
}

// Before the first ApplyDialect the list is empty, so every index gives an empty text.
QString TGIS_FilePixelStoreAbstract2::GetSqlTemplate(int32_t _index) const
{
  if (_index < 0 || _index >= FSQLCommands.Count())
    return QString();
  return FSQLCommands[_index];
}

QString TGIS_FilePixelStoreAbstract2::FormatSql(int32_t _index, std::initializer_list<TGIS_SqlArg> _args,
                                                TGIS_DbValues *_values) const
{
  QString text = GetSqlTemplate(_index);
  text.replace(QStringLiteral("%D"), QStringLiteral("%d"));
  return GisSqlFormat(text, _args, GisSqlQuoteLeft(FSQLDialectList), GisSqlQuoteRight(FSQLDialectList), _values);
}

QString TGIS_FilePixelStoreAbstract2::SupplyPassword(const QString &_token)
{
  const QString key = FName.isEmpty() ? GetTable() : FName;
  const QString cached = GisPasswordCache().Get(key, _token);
  // An empty cached value counts as none, so an empty password is asked for again each time.
  if (!cached.isEmpty())
    return cached;
  // Without a handler the token's own name is cached as its value and found first from then on, so
  // set OnPassword before connecting.
  const QString value = OnPassword ? OnPassword(this, _token) : _token;
  GisPasswordCache().Add(key, _token, value);
  return value;
}

void TGIS_FilePixelStoreAbstract2::Connect()
{
  // Connecting again gives back the connection, which would drop the session's tiles.
  EndWriteSession();
  oGisDB->InitializeProvider();

  TStringList connector;
  GisSqlConnectionKind(FPath, connector);
  // A connector read from a project file lost its passwords there: the store asks for its own.
  const QString stored = connector.Text();
  const QString filled = FillEmptySecrets(stored, [this] {
    return GisAskLostPassword(FName.isEmpty() ? GetTable() : FName,
                              [this](const QString &key) { return OnPassword ? OnPassword(this, key) : key; });
  });
  if (filled != stored)
    connector.SetText(filled);
  // Values already in FSQLParameters win over the connector's: a Dialect given through
  // SetSQLParameter stays, and the connector fills only what is empty. Lines without a name are
  // skipped.
  for (qsizetype i = 0; i < connector.Count(); ++i) {
    const QString name = connector.Names(i);
    if (!name.isEmpty() && FSQLParameters.Values(name).isEmpty())
      FSQLParameters.SetValues(name, connector.ValueFromIndex(i));
  }
  // Tokens resolve to passwords, which stay in this list only.
  FSQLParameters.SetText(GisExpandTemplate(FSQLParameters.Text(), nullptr, false,
                                           [this](const QString &token) { return SupplyPassword(token); }));

  // Read after the tokens are expanded, so that Dialect, Layer and ReadOnly may themselves come
  // from tokens.
  const QString dialect = UpperCase(FSQLParameters.Values(QStringLiteral("Dialect")));
  FSQLDialectList.SetText(GisSqlDialectDefinition(dialect));
  oGisDB->SetCurrentSQLDialect(dialect);
  FTable = FSQLParameters.Values(QStringLiteral("Layer"));
  isReadOnly = ParseParamBoolean(FSQLParameters.Values(QStringLiteral("ReadOnly")), false);
  // PostgreSQL folds unquoted names to lower case but keeps quoted ones as written, so the column
  // names are given in lower case. The entries have to be in the list before ApplyDialect expands
  // the templates.
  if (oGisDB->IsPostgreSql()) {
    SetPixelStoreDialectEntry(FSQLDialectList, QStringLiteral("NLEVEL"), QStringLiteral("nlevel"));
    SetPixelStoreDialectEntry(FSQLDialectList, QStringLiteral("NROW"), QStringLiteral("nrow"));
    SetPixelStoreDialectEntry(FSQLDialectList, QStringLiteral("NCOL"), QStringLiteral("ncol"));
    SetPixelStoreDialectEntry(FSQLDialectList, QStringLiteral("CELL"), QStringLiteral("cell"));
  }
  // Connector values replacing type words reach statement texts: checked before any runs.
  GisSqlCheckTypeWords(FSQLParameters);
  // Expanded only once: connecting again keeps the texts, so a change of dialect or parameters
  // needs its own call of ApplyDialect.
  if (FSQLCommands.IsEmpty())
    ApplyDialect();
  oGisDB->sqlInitialize(FSQLParameters, FSQLDialectList);
  {
    // A connector given as text has no folder of its own and uses FRelativePath instead. The block
    // ends right after the connect, which restores the current folder before any query runs.
    const bool inline_ = GisIsNonFilePath(FPath);
    const QString folderOf = !inline_ ? FPath : FRelativePath;
    TPixelStoreConnectFolder folder(folderOf);
    oGisDB->sqlConnect(FSQLParameters);
  }
  // Has to follow the connect, since finding a missing catalog takes a query.
  if (oGisDB->IsPostgreSql())
    SplitTableName();
}

void TGIS_FilePixelStoreAbstract2::Disconnect()
{
  // The connection may close with the engine: the session's tiles are committed first.
  try {
    EndWriteSession();
  } catch (...) {
    // A failed commit still closes the connection, and its exception then goes on to the caller.
    oGisDB->sqlDisconnect();
    throw;
  }
  oGisDB->sqlDisconnect();
}

QString TGIS_FilePixelStoreAbstract2::SchemaPrefix() const
{
  return strSchema.isEmpty() ? QString() : strSchema + QLatin1Char('.');
}

// Plain text for comparing, messages and password keys; SqlTableName makes the form that goes into
// statements.
QString TGIS_FilePixelStoreAbstract2::GetTable() const
{
  if (strSchema.isEmpty() || oGisDB->IsMsJet())
    return FTable;
  return strSchema + QLatin1Char('.') + FTable;
}

QString TGIS_FilePixelStoreAbstract2::SqlSchemaPrefix() const
{
  if (strSchema.isEmpty())
    return QString();
  return GisSqlIdentifier(strSchema, FSQLDialectList) + QLatin1Char('.');
}

// With schema public and table a.b, GetTable gives public.a.b, and the two parts go through the
// name helper separately. A table without a schema, or one that is not the store's own, goes
// through it whole.
QString TGIS_FilePixelStoreAbstract2::SqlTableName(const QString &_table) const
{
  // The schema is known as a part of its own: a point inside a table's name stays in its quotes.
  if (_table == GetTable() && _table != FTable)
    return GisSqlIdentifier(strSchema, FSQLDialectList) + QLatin1Char('.') + GisSqlIdentifier(FTable, FSQLDialectList);
  return GisSqlIdentifier(_table, FSQLDialectList);
}

// A Layer of "roads;gis" gives the name roads, the schema gis and the catalog the database
// reports. An empty name raises, since no statement could be built from it.
void TGIS_FilePixelStoreAbstract2::SplitTableName()
{
  TGIS_Tokenizer tokens;
  tokens.ExecuteEx(FTable, QLatin1Char(';'), QLatin1Char(' '));
  const TStringList &parts = tokens.Result();
  if (parts.Count() == 0 || parts[0].isEmpty())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), QStringLiteral("Layer"), 0);
  strName = parts[0];
  strSchema = parts.Count() > 1 ? parts[1] : QString();
  strCatalog = parts.Count() > 2 ? parts[2] : QString();
  if (strSchema.isEmpty())
    strSchema = QStringLiteral("public");
  if (strCatalog.isEmpty()) {
    // Uses query cursor 0, so no other query may be open on it here. If no row comes back the
    // catalog stays empty; only a catalog read from the database is put in upper case.
    oGisDB->sqlQueryOpen(FormatSql(20, {}), 0, {});
    if (!oGisDB->sqlQueryEof(0))
      strCatalog = UpperCase(oGisDB->sqlQueryGetFieldById(0, 0).AsString());
    oGisDB->sqlQueryClose(0);
  }
  // Only the field is shortened; the Layer parameter keeps its full value, so Connect can read and
  // split it again.
  FTable = strName;
}
