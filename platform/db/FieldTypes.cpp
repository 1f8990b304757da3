/*
 * Translates the column type codes an ODBC driver reports into the matching ADO and dbExpress
 * field types. Both public functions look the code up in the one constant table through
 * FindOdbcType and differ only in the member of the row they return. A code that is not listed is
 * no error: it comes out as adEmpty or ftUnknown.
 */
#include "platform/db/FieldTypes.h"

#include "platform/db/OdbcHandles.h"

namespace {

struct TOdbcTypeRow
{
  int sqlType;
  TAdoDataType adoType;
  TFieldType fieldType;
};

// How the ADO provider for ODBC sources and the dbExpress drivers present each ODBC column type.
constexpr TOdbcTypeRow kOdbcTypes[] = {
    {SQL_CHAR, adChar, ftFixedChar},
    {SQL_VARCHAR, adVarChar, ftString},
    {SQL_LONGVARCHAR, adLongVarChar, ftMemo},
    {SQL_WCHAR, adWChar, ftWideString},
    {SQL_WVARCHAR, adVarWChar, ftWideString},
    {SQL_WLONGVARCHAR, adLongVarWChar, ftWideMemo},
    {SQL_DECIMAL, adNumeric, ftFMTBcd},
    {SQL_NUMERIC, adNumeric, ftFMTBcd},
    {SQL_SMALLINT, adSmallInt, ftSmallint},
    {SQL_INTEGER, adInteger, ftInteger},
    {SQL_TINYINT, adTinyInt, ftSmallint},
    {SQL_BIGINT, adBigInt, ftLargeint},
    {SQL_REAL, adSingle, ftFloat},
    {SQL_FLOAT, adDouble, ftFloat},
    {SQL_DOUBLE, adDouble, ftFloat},
    {SQL_BIT, adBoolean, ftBoolean},
    {SQL_BINARY, adBinary, ftBytes},
    {SQL_VARBINARY, adVarBinary, ftVarBytes},
    {SQL_LONGVARBINARY, adLongVarBinary, ftBlob},
    {SQL_TYPE_DATE, adDBDate, ftDate},
    {SQL_TYPE_TIME, adDBTime, ftTime},
    {SQL_TYPE_TIMESTAMP, adDBTimeStamp, ftTimeStamp},
    {SQL_DATE, adDBDate, ftDate},
    {SQL_TIME, adDBTime, ftTime},
    {SQL_TIMESTAMP, adDBTimeStamp, ftTimeStamp},
    {SQL_GUID, adGUID, ftGuid},
};

const TOdbcTypeRow *FindOdbcType(int sqlType)
{
  // The first row with the code wins. SQL_TINYINT, for instance, stops at the row that gives
  // adTinyInt for ADO but ftSmallint for dbExpress.
  for (const TOdbcTypeRow &row : kOdbcTypes)
    if (row.sqlType == sqlType)
      return &row;
  return nullptr;
}

} // namespace

TAdoDataType OdbcSqlTypeToAdoType(int sqlType)
{
  const TOdbcTypeRow *row = FindOdbcType(sqlType);
  return row ? row->adoType : adEmpty;
}

TFieldType OdbcSqlTypeToFieldType(int sqlType)
{
  const TOdbcTypeRow *row = FindOdbcType(sqlType);
  return row ? row->fieldType : ftUnknown;
}
