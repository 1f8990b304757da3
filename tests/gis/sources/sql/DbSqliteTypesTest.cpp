/*
 * Checks how GisSqliteColumnType turns a column's declared type and the storage class of its value
 * into a kind, a width and a number of decimals. One table lists the inputs with the expected
 * results, and a loop runs through it.
 */
#include "gis/sources/sql/GisDbSqliteTypes.h"

#include <gtest/gtest.h>

TEST(GisDbSqliteTypes, DeclaredTypesGiveKindWidthAndDecimals)
{
  // The storage field holds SQLite's own class codes: 1 integer, 2 float, 3 text, 4 blob.
  struct Case
  {
    const char *declared;
    int32_t storage;
    TGIS_SqliteColumnType expected;
  };
  // Sizes in brackets win, so REAL(10,2) gives 10 and 2. Unreadable ones fall back to the
  // defaults, so NUMERIC(x,y) gives 10 and 0. An unknown or empty declaration leaves the kind to
  // the storage class: GEOMETRY with 4 becomes a blob of width 0.
  const Case cases[] = {
      {"BOOLEAN", 1, {gisSqliteKindBoolean, 0, 0}},
      {"TINYINT", 1, {gisSqliteKindNumber, 3, 0}},
      {"SMALLINT", 1, {gisSqliteKindNumber, 5, 0}},
      {"INT16", 1, {gisSqliteKindNumber, 5, 0}},
      {"INTEGER", 1, {gisSqliteKindNumber, 10, 0}},
      {"integer primary key", 1, {gisSqliteKindNumber, 10, 0}},
      {"BIGINT", 1, {gisSqliteKindNumber, 20, 0}},
      {"DOUBLE", 2, {gisSqliteKindFloat, 20, 8}},
      {"DOUBLE PRECISION", 2, {gisSqliteKindFloat, 20, 8}},
      {"DOUBLE VALUE", 2, {gisSqliteKindFloat, 0, 0}},  // neither empty nor PRECISION: the storage class
      {"REAL(10,2)", 2, {gisSqliteKindFloat, 10, 2}},
      {"NUMERIC(12,3)", 2, {gisSqliteKindNumber, 12, 3}},
      {"NUMERIC(12)", 2, {gisSqliteKindNumber, 12, 0}},
      {"NUMERIC(x,y)", 2, {gisSqliteKindNumber, 10, 0}},
      {"MONEY", 2, {gisSqliteKindNumber, 19, 4}},
      {"DATETIME", 3, {gisSqliteKindDate, 10, 0}},
      {"CHAR(8)", 3, {gisSqliteKindString, 8, 0}},
      {"CHARACTER VARYING(30)", 3, {gisSqliteKindString, 30, 0}},
      {"VARCHAR(40)", 3, {gisSqliteKindString, 40, 0}},
      {"VARCHAR", 3, {gisSqliteKindString, 255, 0}},
      {"TYNITEXT", 3, {gisSqliteKindString, 255, 0}},
      {"NCHAR", 3, {gisSqliteKindString, 1, 0}},
      {"NATIONAL CHARACTER VARYING(9)", 3, {gisSqliteKindString, 9, 0}},
      {"VARBINARY", 4, {gisSqliteKindString, 1999, 0}},
      {"BLOB", 4, {gisSqliteKindBlob, 0, 0}},
      {"LONG RAW", 4, {gisSqliteKindBlob, 0, 0}},
      {"TEXT", 3, {gisSqliteKindString, 1999, 0}},
      {"LONG", 3, {gisSqliteKindString, 1999, 0}},
      {"TINYTEXT", 3, {gisSqliteKindString, 1999, 0}},
      {"NTEXT", 3, {gisSqliteKindString, 1999, 0}},
      {"XML", 3, {gisSqliteKindString, 1999, 0}},
      {"UNSIGNED BIG INT", 1, {gisSqliteKindNumber, 0, 0}},
      {"", 2, {gisSqliteKindFloat, 0, 0}},
      {"GEOMETRY", 4, {gisSqliteKindBlob, 0, 0}},
  };
  for (const Case &c : cases) {
    const TGIS_SqliteColumnType type = GisSqliteColumnType(QLatin1String(c.declared), c.storage);
    // The parts are compared one by one with the declared type as the message, because the loop
    // goes on after a mismatch.
    EXPECT_EQ(type.Kind, c.expected.Kind) << c.declared;
    EXPECT_EQ(type.Width, c.expected.Width) << c.declared;
    EXPECT_EQ(type.Decimals, c.expected.Decimals) << c.declared;
  }
}
