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
  const int32_t dialectOptions = ParseParamInteger(TrimmedValue(_sqlDialectList, "ENGINEOPTIONS"), 0);
  SetEngineOptions(ParseParamInteger(TrimmedValue(_sqlParameters, "ENGINEOPTIONS"), dialectOptions));
  SetCurrentSQLDialect(UpperCase(_sqlDialectList.Values(QStringLiteral("ENGINE"))));
  FMultiUserMode = ParseParamMultiUser(_sqlParameters.Values(QStringLiteral("MultiUserMode")), gisDefault);
  FNameMaxLength = ParseParamInteger(TrimmedValue(_sqlDialectList, "MAX_NAMELENGTH"), 0);
}

QString TGIS_DbAbstract::safeParam(const QString &_param)
{
  return (FParameterPrefix + _param).left(qMax(FNameMaxLength, 0));
}

bool TGIS_DbAbstract::IsUniqueConflict(const Exception &_failure) const
{
  // ODBC diagnostic records are written "[SQLSTATE] message".
  static const QRegularExpression integrityState(QStringLiteral("\\[23[0-9A-Z]{3}\\]"));
  return integrityState.match(_failure.Message()).hasMatch();
}

void TGIS_DbAbstract::sqlTableOpenWrite(int32_t _id, const QString &_query, const TGIS_DbValues &_filterValues)
{
  if (!_filterValues.isEmpty())
    throw Exception(QStringLiteral("This engine binds no values to the filter of a table slot."));
  sqlTableOpenWrite(_id, _query);
}

QString TGIS_DbAbstract::sqlQueryStepError(int32_t) { return QString(); }

bool TGIS_DbAbstract::sqlTransactBulkStart() { return false; }

void TGIS_DbAbstract::sqlTransactBulkCommit() {}

bool TGIS_DbAbstract::PreRecognize(const QString &_path, const QString &_storage, int32_t _sqlType)
{
  QString storage;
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
  FUseTextParameters = FisDb2 || FisPostgreSql;
}

void TGIS_DbAbstract::SetEngineOptions(int32_t _value)
{
  FEngineOptions.Value = _value;
  FEngineOptions.UpdateTransact = _value & 1;
  FEngineOptions.Requery = _value & 2;
  FEngineOptions.RestructTransact = _value & 4;
  FEngineOptions.ServerCursor = _value & 8;
  FEngineOptions.GlobalUpdateTransact = _value & 16;
}

void TGIS_DbAbstract::NotifySQLExecute(const QString &_text) const
{
  if (FOnSQLExecute)
    FOnSQLExecute(_text);
}
