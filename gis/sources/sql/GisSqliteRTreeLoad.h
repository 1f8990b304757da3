#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct TSQLiteApi;
struct sqlite3;

// Filling an empty two-dimensional SQLite R-tree table in one pass: the boxes are packed into
// full nodes (sort-tile-recursive) and the nodes, their parents and the row-to-leaf map are written
// straight into the table's three shadow tables, instead of one R-tree insert per row, each of
// which walks and rewrites nodes. The table then holds the rows the engine's own inserts would give
// (the same ids and the same float boxes, rounded outwards as the engine rounds them, rows whose
// low bound exceeds its high one left out as the engine refuses them); only the node layout differs.

// One row of the R-tree: its id and its box as the engine stores it (xmin, xmax, ymin, ymax).
struct TGIS_SqliteRTreeRow
{
  std::int64_t id = 0;
  float box[4] = {0, 0, 0, 0};
};

// One node: its number (1 the root), its height (0 for leaves) and its cells, whose ids are row
// ids in leaves and child node numbers above them.
struct TGIS_SqliteRTreeNode
{
  std::int64_t number = 0;
  std::int32_t height = 0;
  std::vector<TGIS_SqliteRTreeRow> cells;
};

// The row the engine would store for the id and box read back from a table (a zero read back
// has no sign); false for a box the engine refuses (a low bound above its high one).
bool GisSqliteRTreeRowOf(std::int64_t id, double xmin, double xmax, double ymin, double ymax, TGIS_SqliteRTreeRow &row);

// The engine's float bounds of a double: never above it for a low bound, never below it for a
// high one.
float GisSqliteRTreeLow(double value);
float GisSqliteRTreeHigh(double value);

// The nodes of a tree holding the rows, with at most capacity cells a node (at least 2); node 1 is
// the root and comes last. An empty list gives one empty root.
std::vector<TGIS_SqliteRTreeNode> GisSqlitePackRTree(std::vector<TGIS_SqliteRTreeRow> rows, std::int32_t capacity);

// Fills the R-tree table named rtree (unquoted) with the rows of the query, which gives id, xmin,
// xmax, ymin and ymax, inside a savepoint. False, with nothing written, when the table is not an
// empty R-tree of two dimensions or the engine refuses a step: the caller fills it row by row.
bool GisSqliteLoadRTree(const TSQLiteApi &api, sqlite3 *db, const QString &rtree, const QString &boxQuery);

// The same with the rows known already (made by GisSqliteRTreeRowOf), as a writer that has just
// stored them knows them: the table is not read back.
bool GisSqliteLoadRTree(const TSQLiteApi &api, sqlite3 *db, const QString &rtree, std::vector<TGIS_SqliteRTreeRow> rows);
