#pragma once

#include <QString>

#include <cstdint>

// Column kinds of the SQLite engine: the storage classes 1 to 5, then what only a declared type
// gives.
enum TGIS_SqliteColumnKind : std::int32_t {
  gisSqliteKindNumber = 1,
  gisSqliteKindFloat = 2,
  gisSqliteKindString = 3,
  gisSqliteKindBlob = 4,
  gisSqliteKindNull = 5,
  gisSqliteKindDate = 6,
  gisSqliteKindBoolean = 7,
};

struct TGIS_SqliteColumnType
{
  int32_t Kind = gisSqliteKindNull;
  int32_t Width = 0;
  int32_t Decimals = 0;
};

// The kind, width and decimals of a column by its declared type ("NUMERIC(12,3)", "VARCHAR(40)");
// a declared type no row of the table names keeps the storage class, with width and decimals 0.
TGIS_SqliteColumnType GisSqliteColumnType(const QString &declaredType, int32_t storageClass);
