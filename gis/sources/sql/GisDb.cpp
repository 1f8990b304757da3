/*
 * Holds the engine-independent half of the database interface: settings, recognition of failures
 * and connectors, transaction brackets, and defaults for optional operations. sqlInitialize comes
 * first, turning connector and dialect entries into the flags and name limit that later methods
 * consult. The brackets test those flags and then call TransactBegin and TransactCommit, which
 * each engine implements. The short query and command overloads forward to the forms with bound
 * values.
 */
#include "gis/sources/sql/GisDb.h"

#include "gis/core/GisParamsCodecs.h"
#include "gis/core/GisLayerConnector.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>

namespace {

QString TrimmedValue(const TStringList &list, const char *name)
{
  return Trim(list.Values(QLatin1String(name)));
}

// The storage kind a connector without a Storage entry names through its OpenGIS entry.
QString OpenGisStorage(const QString &openGis)
{
  // The comparison is exact, so an absent entry or any text other than 1, 2 or 3 ends as Native.
  if (openGis == QLatin1String("1"))
    return QStringLiteral("OpenGisBlob");
  if (openGis == QLatin1String("2"))
    return QStringLiteral("OpenGisNormalized");
  if (openGis == QLatin1String("3"))
    return QStringLiteral("Geomedia");
  return QStringLiteral("Native");
}

} // namespace

TGIS_DbAbstract::TGIS_DbAbstract() = default;

TGIS_DbAbstract::~TGIS_DbAbstract() = default;

void TGIS_DbAbstract::sqlInitialize(const TStringList &_sqlParameters, const TStringList &_sqlDialectList)
{
  // The dialect's options serve only as the default for the connector's. The two are not merged:
  // with 5 in the dialect and 16 in the connector, the result is 16, not 21.
  const int32_t dialectOptions = ParseParamInteger(TrimmedValue(_sqlDialectList, "ENGINEOPTIONS"), 0);
  SetEngineOptions(ParseParamInteger(TrimmedValue(_sqlParameters, "ENGINEOPTIONS"), dialectOptions));
  // Put in upper case first because the dialect flags are set by exact comparison with upper-case
  // names.
  SetCurrentSQLDialect(UpperCase(_sqlDialectList.Values(QStringLiteral("ENGINE"))));
  FMultiUserMode = ParseParamMultiUser(_sqlParameters.Values(QStringLiteral("MultiUserMode")), gisDefault);
  FNameMaxLength = ParseParamInteger(TrimmedValue(_sqlDialectList, "MAX_NAMELENGTH"), 0);
}

QString TGIS_DbAbstract::safeParam(const QString &_param)
{
  // The prefix counts towards the limit: with a limit of 8, GEOMETRY becomes ":GEOMETR". A limit
  // of 0 gives an empty name, and qMax makes a negative one do the same, since QString::left would
  // return the whole text for it.
  return (FParameterPrefix + _param).left(qMax(FNameMaxLength, 0));
}

bool TGIS_DbAbstract::IsUniqueConflict(const Exception &_failure) const
{
  // ODBC diagnostic records are written "[SQLSTATE] message".
  static const QRegularExpression integrityState(QStringLiteral("\\[23[0-9A-Z]{3}\\]"));
  // The brackets are part of the pattern, so "[23000]" and "[23505]" match but a bare 23505
  // elsewhere in the message does not.
  return integrityState.match(_failure.Message()).hasMatch();
}

bool TGIS_DbAbstract::IsMissingTable(const Exception &_failure) const
{
  // Only the two states need brackets; the SQLite wording matches anywhere in the message, in this
  // exact case.
  static const QRegularExpression missingState(QStringLiteral("\\[(42S02|42P01)\\]|no such table"));
  return missingState.match(_failure.Message()).hasMatch();
}

void TGIS_DbAbstract::sqlTableOpenWrite(int32_t _id, const QString &_query, const TGIS_DbValues &_filterValues)
{
  // Refused before anything is opened, so a filter never runs with its markers unbound. An empty
  // list takes the plain overload.
  if (!_filterValues.isEmpty())
    throw Exception(QStringLiteral("This engine binds no values to the filter of a table slot."));
  sqlTableOpenWrite(_id, _query);
}

QString TGIS_DbAbstract::sqlQueryStepError(int32_t) { return QString(); }

// The brackets of the engine options: each acts only when its option is set.
void TGIS_DbAbstract::sqlTransactUpdateStart() { if (FEngineOptions.UpdateTransact) TransactBegin(); }

// Each commit tests its option afresh, so the engine options must not change between a start and
// its commit.
void TGIS_DbAbstract::sqlTransactUpdateCommit() { if (FEngineOptions.UpdateTransact) TransactCommit(); }

void TGIS_DbAbstract::sqlTransactGlobalUpdateStart() { if (FEngineOptions.GlobalUpdateTransact) TransactBegin(); }

void TGIS_DbAbstract::sqlTransactGlobalUpdateCommit() { if (FEngineOptions.GlobalUpdateTransact) TransactCommit(); }

void TGIS_DbAbstract::sqlTransactRestructStart() { if (FEngineOptions.RestructTransact) TransactBegin(); }

void TGIS_DbAbstract::sqlTransactRestructCommit() { if (FEngineOptions.RestructTransact) TransactCommit(); }

bool TGIS_DbAbstract::sqlTransactBulkStart()
{
  // On false no transaction is open and the caller must skip sqlTransactBulkCommit, which commits
  // without any test.
  if (!UndoesSchemaChanges())
    return false;
  TransactBegin();
  return true;
}

void TGIS_DbAbstract::sqlTransactBulkCommit() { TransactCommit(); }

void TGIS_DbAbstract::sqlQueryOpen(const QString &_query, int32_t _cursor)
{
  sqlQueryOpen(_query, _cursor, TGIS_DbValues());
}

void TGIS_DbAbstract::sqlExec(const QString &_command) { sqlExec(_command, TGIS_DbValues()); }

Variant TGIS_DbAbstract::sqlQueryGetField(const QString &_name, int32_t _cursor)
{
  // A negative index means there is no such column and yields an empty variant, not an error.
  const int32_t index = sqlQueryGetFieldIndex(_name, _cursor);
  return index < 0 ? Variant() : sqlQueryGetFieldById(index, _cursor);
}

TGIS_Object *TGIS_DbAbstract::sqlQueryGetGeomObj(const QString &, int32_t) { return nullptr; }

void TGIS_DbAbstract::sqlTableSetGeometry(int32_t _id, const QString &_name, const Variant &_data,
                                          TGIS_MemoryStream *_blob)
{
  sqlTableSetBlob(_id, _name, _data, _blob);
}

void TGIS_DbAbstract::sqlTableSetGeometry(int32_t, const QString &, TGIS_Object *) {}

void TGIS_DbAbstract::sqlQueryUnPrepareGetGeom() {}

void TGIS_DbAbstract::sqlBuild(const QString &, const TGIS_Extent &, TGIS_ShapeType, const QString &, const QString &)
{
}

void TGIS_DbAbstract::sqlUpdateStart(int32_t, const QString &) {}

TStringList *TGIS_DbAbstract::sqlGetParams(int32_t) { return nullptr; }

void TGIS_DbAbstract::sqlTableCreateParam(int32_t, const QString &, TGIS_DataType, TGIS_SubDataType, int32_t) {}

bool TGIS_DbAbstract::sqlQueryGeometryIsText(int32_t) { return false; }

bool TGIS_DbAbstract::PreRecognize(const QString &_path, const QString &_storage, int32_t _sqlType)
{
  QString storage;
  // The connection kind comes from this lookup alone; the OpenGIS lookup below supplies only text,
  // and its result is dropped. A connector with no Storage and OpenGIS set to 2 is thus compared
  // as OpenGisNormalized.
  const int32_t kind = GisSqlConfigValue(_path, QStringLiteral("Storage"), storage);
  if (storage.isEmpty()) {
    QString openGis;
    GisSqlConfigValue(_path, QStringLiteral("OpenGIS"), openGis);
    storage = OpenGisStorage(openGis);
  }
  return kind == _sqlType && SameText(storage, _storage);
}

bool TGIS_DbAbstract::InitializeProvider()
{
  FIsInitializedProvider = true;
  return true;
}

void TGIS_DbAbstract::FinalizeProvider()
{
  FIsInitializedProvider = false;
}

QString TGIS_DbAbstract::GetLastErrorMessage()
{
  return QString();
}

void TGIS_DbAbstract::SetCurrentSQLDialect(const QString &_value)
{
  // A name outside this list leaves every flag false, which also makes UndoesSchemaChanges false
  // and so keeps the base bulk bracket from starting a transaction.
  FDialect = UpperCase(_value);
  FisOracle = _value == QLatin1String("ORACLE");
  FisMySql = _value == QLatin1String("MYSQL");
  FisPostgreSql = _value == QLatin1String("POSTGRESQL");
  FisMsSql = _value == QLatin1String("MSSQL");
  FisMsJet = _value == QLatin1String("MSJET");
  FisDb2 = _value == QLatin1String("DB2");
  FisInterbase = _value == QLatin1String("INTERBASE");
  FisInformix = _value == QLatin1String("INFORMIX");
  FisSqlite = _value == QLatin1String("SQLITE");
  FisSybase = _value == QLatin1String("SYBASE");
  // Recomputed with each dialect change, so a value given to SetUseTextParameters must be set
  // after the dialect.
  FUseTextParameters = FisDb2 || FisPostgreSql;
}

void TGIS_DbAbstract::SetEngineOptions(int32_t _value)
{
  // The whole number is kept beside the decoded bits. For example 21 is 16 + 4 + 1 and sets
  // GlobalUpdateTransact, RestructTransact and UpdateTransact, leaving Requery and ServerCursor
  // false.
  FEngineOptions.Value = _value;
  FEngineOptions.UpdateTransact = _value & 1;
  FEngineOptions.Requery = _value & 2;
  FEngineOptions.RestructTransact = _value & 4;
  FEngineOptions.ServerCursor = _value & 8;
  FEngineOptions.GlobalUpdateTransact = _value & 16;
}

void TGIS_DbAbstract::NotifySQLExecute(const QString &_text) const
{
  // Calling an empty std::function would throw, so the text is dropped when no handler is
  // assigned.
  if (FOnSQLExecute)
    FOnSQLExecute(_text);
}
