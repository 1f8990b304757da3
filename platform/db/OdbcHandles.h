#pragma once

#include <QString>

// unixODBC declares a HWND of its own (void *) unless told that the platform has one; ours is a
// pointer type of its own (platform/gdi/GdiTypes.h), and the two meet in any compilation that uses
// both. The ODBC calls here take no window.
#ifndef _WINDOWS_
#define _WINDOWS_
#define CARTEVA_ODBC_DEFINED_WINDOWS
#endif
#include <sql.h>
#include <sqlext.h>
#ifdef CARTEVA_ODBC_DEFINED_WINDOWS
#undef _WINDOWS_
#undef CARTEVA_ODBC_DEFINED_WINDOWS
#endif

// The environment and connection handles of one open ODBC connection, freed in reverse order.
struct TOdbcHandles
{
  SQLHENV Env = SQL_NULL_HENV;
  SQLHDBC Dbc = SQL_NULL_HDBC;
  bool Connected = false;

  TOdbcHandles() = default;
  TOdbcHandles(const TOdbcHandles &) = delete;
  TOdbcHandles &operator=(const TOdbcHandles &) = delete;
  ~TOdbcHandles()
  {
    if (Dbc != SQL_NULL_HDBC) {
      if (Connected)
        SQLDisconnect(Dbc);
      SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
    }
    if (Env != SQL_NULL_HENV)
      SQLFreeHandle(SQL_HANDLE_ENV, Env);
  }
};

// A statement handle freed with its scope.
struct TOdbcStatementHandle
{
  SQLHSTMT Handle = SQL_NULL_HSTMT;

  explicit TOdbcStatementHandle(void *ADbc) { SQLAllocHandle(SQL_HANDLE_STMT, ADbc, &Handle); }
  TOdbcStatementHandle(const TOdbcStatementHandle &) = delete;
  TOdbcStatementHandle &operator=(const TOdbcStatementHandle &) = delete;
  ~TOdbcStatementHandle()
  {
    if (Handle != SQL_NULL_HSTMT)
      SQLFreeHandle(SQL_HANDLE_STMT, Handle);
  }
};

// ODBC's wide characters are UTF-16 code units under unixODBC.
inline QString OdbcWideToString(const SQLWCHAR *AText, qsizetype ALength)
{
  qsizetype length = 0;
  while (length < ALength && AText[length] != 0)
    ++length;
  return QString::fromUtf16(reinterpret_cast<const char16_t *>(AText), length);
}
