#pragma once

#include <QString>

#include <cstdint>

class TStringList;

// Layer connectors: the Name=Value entries that tell an SQL, pixel-store or web layer where its
// data lives. A connector is given inline, as the layer's path (escaped on one line with "\n",
// or on several lines, with a non-empty Storage entry), or as a connector file whose section
// "VarovEDE Layer" holds the entries. Paths and every entry pass through the calling thread's
// alias list. None of these raise for a missing file.

// Connection kinds named by a connector's entries.
enum TGIS_SqlConnectionKind : std::int32_t {
  gisSqlConnectionNone = 0,
  gisSqlConnectionAdo = 1,
  gisSqlConnectionDbx = 2,
  gisSqlConnectionSqlite = 3,
  gisSqlConnectionAdoNet = 4,
  gisSqlConnectionOci = 5,
  gisSqlConnectionLibpq = 6,
};

// The connection kind of the connector, with its entries in the list (replacing its content).
// The first of the entries ADO, ADO64, DriverName, Sqlite, ADONET, OCI, LIBPQ with a non-empty
// value decides; none gives 0. Without an inline connector, a path with the extension ".divez"
// or ".dudiz" is read as a connector file (unless noFile): a missing one gives 1, as a
// connector still to be created by the ADO engine. Any other path gives 0 and its own text as
// the entries.
int32_t GisSqlConnectionKindEx(const QString &config, TStringList &list, bool noFile);
// GisSqlConnectionKindEx with noFile False.
int32_t GisSqlConnectionKind(const QString &config, TStringList &list);
// The connection kind, and in value the trimmed value of the entry name (empty when absent).
int32_t GisSqlConfigValue(const QString &config, const QString &name, QString &value);

// The entries of an inline connector or of a connector file of any extension, replacing the
// list's content; the list is left as it was when the path names no existing file.
void GisReadLayerConfig(const QString &path, TStringList &list);
// The trimmed value of one entry read by GisReadLayerConfig; empty when absent.
QString GisLayerConfigValue(const QString &path, const QString &name);
