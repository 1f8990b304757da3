#include "gis/sources/sql/GisSqliteRTreeLoad.h"

#include "gis/sources/sql/GisSqlFormat.h"

#include "platform/sqlite/SQLiteApi.h"
#include "platform/sqlite/SQLiteError.h"
#include "platform/sqlite/SQLiteStatement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The engine's rounding factors towards and away from zero (one unit of a float's mantissa).
constexpr double RTreeRoundTowards = 1.0 - 1.0 / 8388608.0;
constexpr double RTreeRoundAway = 1.0 + 1.0 / 8388608.0;

// A cell: 8 bytes of id, then four 4-byte floats; a node starts with its height (read from the
// root only) and its cell count, each 2 bytes; every number big-endian.
constexpr int RTreeCellBytes = 8 + 4 * 4;
constexpr int RTreeNodeHeaderBytes = 4;

void RTreePutInt(unsigned char *at, std::uint64_t value, int bytes)
{
  for (int i = bytes - 1; i >= 0; --i) {
    at[i] = static_cast<unsigned char>(value & 0xFF);
    value >>= 8;
  }
}

double RTreeCentre(const TGIS_SqliteRTreeRow &row, int axis)
{
  return (double(row.box[2 * axis]) + double(row.box[2 * axis + 1])) / 2;
}

// The box around the cells.
TGIS_SqliteRTreeRow RTreeCover(std::int64_t id, const TGIS_SqliteRTreeRow *first, std::size_t count)
{
  TGIS_SqliteRTreeRow cover = *first;
  cover.id = id;
  for (std::size_t i = 1; i < count; ++i) {
    cover.box[0] = std::min(cover.box[0], first[i].box[0]);
    cover.box[1] = std::max(cover.box[1], first[i].box[1]);
    cover.box[2] = std::min(cover.box[2], first[i].box[2]);
    cover.box[3] = std::max(cover.box[3], first[i].box[3]);
  }
  return cover;
}

// Sorts the items into runs of capacity that lie together: vertical slices by the centres' x,
// each slice by the centres' y.
void RTreeTileOrder(std::vector<TGIS_SqliteRTreeRow> &items, std::size_t capacity)
{
  const std::size_t nodes = (items.size() + capacity - 1) / capacity;
  const auto slices = std::size_t(std::ceil(std::sqrt(double(nodes))));
  const std::size_t perSlice = slices * capacity;
  const auto byAxis = [](int axis) {
    return [axis](const TGIS_SqliteRTreeRow &a, const TGIS_SqliteRTreeRow &b) {
      return RTreeCentre(a, axis) < RTreeCentre(b, axis);
    };
  };
  std::sort(items.begin(), items.end(), byAxis(0));
  for (std::size_t start = 0; start < items.size(); start += perSlice) {
    const auto end = items.begin() + std::ptrdiff_t(std::min(items.size(), start + perSlice));
    std::sort(items.begin() + std::ptrdiff_t(start), end, byAxis(1));
  }
}

// A statement on the R-tree or one of its shadow tables: the template's "%s" names the R-tree, joined
// with the suffix written after it ("%s_node").
std::string RTreeStatement(const char *sqlTemplate, const QString &rtree)
{
  const QString quote = QStringLiteral("\"");
  return GisSqlFormat(QString::fromLatin1(sqlTemplate), {TGIS_SqlArg::AsName(rtree)}, quote, quote, nullptr)
      .toStdString();
}

// A statement prepared on the connection, run row by row with bound values.
class TRTreeWriter
{
public:
  TRTreeWriter(const TSQLiteApi &api, sqlite3 *db, const std::string &sql)
      : FApi(api), FStatement(api, db, QString::fromStdString(sql))
  {
  }

  void Run(std::int64_t first, std::int64_t second)
  {
    FApi.bind_int64(FStatement.Handle(), 1, first);
    FApi.bind_int64(FStatement.Handle(), 2, second);
    Step();
  }

  void Run(std::int64_t first, const std::vector<unsigned char> &blob)
  {
    FApi.bind_int64(FStatement.Handle(), 1, first);
    FApi.bind_blob(FStatement.Handle(), 2, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
    Step();
  }

private:
  void Step()
  {
    const int result = FApi.step(FStatement.Handle());
    FApi.reset(FStatement.Handle());
    if (result != SQLITE_DONE)
      throw ESQLiteError(QStringLiteral("R-tree shadow table refused a row"));
  }

  const TSQLiteApi &FApi;
  TSQLiteStatement FStatement;
};

// The single integer of a query's first row; -1 without a row. A given text is bound to the
// query's one "?" marker.
std::int64_t RTreeQueryNumber(const TSQLiteApi &api, sqlite3 *db, const std::string &sql,
                              const QString *bound = nullptr)
{
  TSQLiteStatement statement(api, db, QString::fromStdString(sql));
  if (bound) {
    const QByteArray text = bound->toUtf8();
    api.bind_text(statement.Handle(), 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
  }
  if (api.step(statement.Handle()) != SQLITE_ROW || api.column_type(statement.Handle(), 0) == SQLITE_NULL)
    return -1;
  return api.column_int64(statement.Handle(), 0);
}

// The number of rows of a query (a pragma, which older engines have as no table).
std::int64_t RTreeRowCount(const TSQLiteApi &api, sqlite3 *db, const std::string &sql)
{
  TSQLiteStatement statement(api, db, QString::fromStdString(sql));
  std::int64_t rows = 0;
  while (api.step(statement.Handle()) == SQLITE_ROW)
    ++rows;
  return rows;
}

bool RTreeExec(const TSQLiteApi &api, sqlite3 *db, const char *sql)
{
  return api.exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Reads the boxes of the query as the engine would store them; false for a row without an id.
bool RTreeReadRows(const TSQLiteApi &api, sqlite3 *db, const QString &boxQuery, std::vector<TGIS_SqliteRTreeRow> &rows)
{
  TSQLiteStatement query(api, db, boxQuery);
  sqlite3_stmt *handle = query.Handle();
  for (;;) {
    const int result = api.step(handle);
    if (result == SQLITE_DONE)
      return true;
    if (result != SQLITE_ROW || api.column_type(handle, 0) == SQLITE_NULL)
      return false;
    TGIS_SqliteRTreeRow row;
    if (GisSqliteRTreeRowOf(api.column_int64(handle, 0), api.column_double(handle, 1), api.column_double(handle, 2),
                            api.column_double(handle, 3), api.column_double(handle, 4), row))
      rows.push_back(row);
  }
}

// Writes the nodes into the shadow tables of the table.
void RTreeWriteNodes(const TSQLiteApi &api, sqlite3 *db, const QString &rtree,
                     const std::vector<TGIS_SqliteRTreeNode> &nodes, std::size_t nodeBytes)
{
  TRTreeWriter nodeRows(api, db, RTreeStatement("INSERT OR REPLACE INTO %s_node(nodeno, data) VALUES (?, ?)", rtree));
  TRTreeWriter parentRows(api, db, RTreeStatement("INSERT INTO %s_parent(nodeno, parentnode) VALUES (?, ?)", rtree));
  TRTreeWriter leafRows(api, db, RTreeStatement("INSERT INTO %s_rowid(rowid, nodeno) VALUES (?, ?)", rtree));
  std::vector<unsigned char> blob(nodeBytes);
  // Rows of a leaf go in by id, so the map's B-tree grows at its end.
  std::vector<std::pair<std::int64_t, std::int64_t>> leafOf;
  // One entry per row: growing by steps would copy them over and over.
  std::size_t rows = 0;
  for (const TGIS_SqliteRTreeNode &node : nodes)
    if (node.height == 0)
      rows += node.cells.size();
  leafOf.reserve(rows);
  const std::int32_t rootHeight = nodes.back().height;
  for (const TGIS_SqliteRTreeNode &node : nodes) {
    std::fill(blob.begin(), blob.end(), 0);
    RTreePutInt(blob.data(), std::uint64_t(node.number == 1 ? rootHeight : 0), 2);
    RTreePutInt(blob.data() + 2, node.cells.size(), 2);
    unsigned char *at = blob.data() + RTreeNodeHeaderBytes;
    for (const TGIS_SqliteRTreeRow &cell : node.cells) {
      RTreePutInt(at, std::uint64_t(cell.id), 8);
      for (int k = 0; k < 4; ++k) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &cell.box[k], sizeof bits);
        RTreePutInt(at + 8 + 4 * k, bits, 4);
      }
      at += RTreeCellBytes;
      if (node.height == 0)
        leafOf.emplace_back(cell.id, node.number);
      else
        parentRows.Run(cell.id, node.number);
    }
    nodeRows.Run(node.number, blob);
  }
  std::sort(leafOf.begin(), leafOf.end());
  for (const auto &[id, leaf] : leafOf)
    leafRows.Run(id, leaf);
}

} // namespace

bool GisSqliteRTreeRowOf(std::int64_t id, double xmin, double xmax, double ymin, double ymax, TGIS_SqliteRTreeRow &row)
{
  // A table column of doubles gives back a stored negative zero as zero.
  const auto unsigned0 = [](double value) { return value == 0 ? 0.0 : value; };
  row.id = id;
  row.box[0] = GisSqliteRTreeLow(unsigned0(xmin));
  row.box[1] = GisSqliteRTreeHigh(unsigned0(xmax));
  row.box[2] = GisSqliteRTreeLow(unsigned0(ymin));
  row.box[3] = GisSqliteRTreeHigh(unsigned0(ymax));
  // The engine refuses such a row; the fill statement ignores the refusal.
  return row.box[0] <= row.box[1] && row.box[2] <= row.box[3];
}

float GisSqliteRTreeLow(double value)
{
  float bound = float(value);
  if (double(bound) > value)
    bound = float(value * (value < 0 ? RTreeRoundAway : RTreeRoundTowards));
  return bound;
}

float GisSqliteRTreeHigh(double value)
{
  float bound = float(value);
  if (double(bound) < value)
    bound = float(value * (value < 0 ? RTreeRoundTowards : RTreeRoundAway));
  return bound;
}

std::vector<TGIS_SqliteRTreeNode> GisSqlitePackRTree(std::vector<TGIS_SqliteRTreeRow> rows, std::int32_t capacity)
{
  const auto perNode = std::size_t(std::max(capacity, 2));
  std::vector<TGIS_SqliteRTreeNode> nodes;
  std::int64_t nextNumber = 2;
  std::int32_t height = 0;
  // Each level becomes the nodes of the level above until one node, the root, holds the rest.
  while (rows.size() > perNode) {
    RTreeTileOrder(rows, perNode);
    std::vector<TGIS_SqliteRTreeRow> above;
    for (std::size_t start = 0; start < rows.size(); start += perNode) {
      const std::size_t count = std::min(perNode, rows.size() - start);
      TGIS_SqliteRTreeNode node;
      node.number = nextNumber++;
      node.height = height;
      node.cells.assign(rows.begin() + std::ptrdiff_t(start), rows.begin() + std::ptrdiff_t(start + count));
      above.push_back(RTreeCover(node.number, node.cells.data(), count));
      nodes.push_back(std::move(node));
    }
    rows = std::move(above);
    ++height;
  }
  TGIS_SqliteRTreeNode root;
  root.number = 1;
  root.height = height;
  root.cells = std::move(rows);
  nodes.push_back(std::move(root));
  return nodes;
}

namespace {

// Fills the R-tree with the rows readRows gives (false when it cannot give them), inside a savepoint.
bool RTreeLoad(const TSQLiteApi &api, sqlite3 *db, const QString &rtree,
               const std::function<bool(std::vector<TGIS_SqliteRTreeRow> &)> &readRows)
{
  if (!RTreeExec(api, db, "SAVEPOINT carteva_rtree_load"))
    return false;
  bool loaded = false;
  try {
    // The root node's length is the table's node size; an R-tree with rows is filled row by row.
    const std::int64_t nodeBytes = RTreeQueryNumber(
        api, db, RTreeStatement("SELECT length(data) FROM %s_node WHERE nodeno = 1", rtree));
    const std::int64_t rowCount =
        RTreeQueryNumber(api, db, RTreeStatement("SELECT count(*) FROM %s_rowid", rtree));
    const std::int64_t nodeCount =
        RTreeQueryNumber(api, db, RTreeStatement("SELECT count(*) FROM %s_node", rtree));
    // Two dimensions of floats: the id and four coordinate columns, an engine that stores floats
    // (not one built for whole numbers only) and a table of the float kind.
    const std::int64_t columns = RTreeRowCount(api, db, RTreeStatement("PRAGMA table_info(%s)", rtree));
    const std::int64_t floats = RTreeQueryNumber(
        api, db,
        "SELECT NOT sqlite_compileoption_used('RTREE_INT_ONLY') AND upper(sql) LIKE '%USING RTREE(%' "
        "FROM sqlite_master WHERE type = 'table' AND name = ?",
        &rtree);
    const std::int64_t capacity = (nodeBytes - RTreeNodeHeaderBytes) / RTreeCellBytes;
    std::vector<TGIS_SqliteRTreeRow> rows;
    if (rowCount == 0 && nodeCount == 1 && columns == 5 && floats == 1 && capacity >= 2 && readRows(rows)) {
      const std::vector<TGIS_SqliteRTreeNode> nodes = GisSqlitePackRTree(std::move(rows), std::int32_t(capacity));
      RTreeWriteNodes(api, db, rtree, nodes, std::size_t(nodeBytes));
      loaded = true;
    }
  } catch (const ESQLiteError &) {
    loaded = false;
  }
  if (!loaded)
    RTreeExec(api, db, "ROLLBACK TO carteva_rtree_load");
  RTreeExec(api, db, "RELEASE carteva_rtree_load");
  return loaded;
}

} // namespace

bool GisSqliteLoadRTree(const TSQLiteApi &api, sqlite3 *db, const QString &rtree, const QString &boxQuery)
{
  return RTreeLoad(api, db, rtree,
                   [&](std::vector<TGIS_SqliteRTreeRow> &rows) { return RTreeReadRows(api, db, boxQuery, rows); });
}

bool GisSqliteLoadRTree(const TSQLiteApi &api, sqlite3 *db, const QString &rtree, std::vector<TGIS_SqliteRTreeRow> rows)
{
  return RTreeLoad(api, db, rtree, [&](std::vector<TGIS_SqliteRTreeRow> &into) {
    // In the order a read of the table gives them, so that the packing is the same.
    if (!std::is_sorted(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.id < b.id; }))
      std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    into = std::move(rows);
    return true;
  });
}
