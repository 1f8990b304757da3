/*
 * Serves rows held in memory to Qt views as a table of two columns. Open and Close replace the
 * whole content inside a model reset, while RemoveRow announces a single row, so views need not
 * start over.
 */
#include "services/voxSQLStoreList.h"

void TvoxSQLStoreList::Open(QList<TRow> ARows)
{
  beginResetModel();
  FRows = std::move(ARows);
  FActive = true;
  endResetModel();
}

void TvoxSQLStoreList::Close()
{
  beginResetModel();
  FRows.clear();
  FActive = false;
  endResetModel();
}

// AIndex must be an existing row, 0 to size - 1.
void TvoxSQLStoreList::RemoveRow(int AIndex)
{
  beginRemoveRows(QModelIndex(), AIndex, AIndex);
  FRows.removeAt(AIndex);
  endRemoveRows();
}

int TvoxSQLStoreList::rowCount(const QModelIndex &AParent) const
{
  // Cells have no children, so a valid parent gets 0 rows.
  return AParent.isValid() ? 0 : int(FRows.size());
}

int TvoxSQLStoreList::columnCount(const QModelIndex &AParent) const
{
  return AParent.isValid() ? 0 : 2;
}

QVariant TvoxSQLStoreList::data(const QModelIndex &AIndex, int ARole) const
{
  if (!AIndex.isValid() || (ARole != Qt::DisplayRole && ARole != Qt::ToolTipRole))
    return QVariant();
  const TRow &row = FRows.at(AIndex.row());
  return AIndex.column() == 0 ? row.Denomination : row.Detail;
}

QVariant TvoxSQLStoreList::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
  if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
    return QVariant();
  return ASection == 0 ? QStringLiteral("Name") : FSecondTitle;
}
