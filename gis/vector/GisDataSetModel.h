#pragma once

#include "gis/vector/GisDataSet.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QSet>

#include <cstdint>
#include <vector>

// The table a view shows of a data set: one row a record, one column a field. Rows are read only
// when the view asks for them (a row's shape is read once and its values kept for the rows
// recently shown); numbers and dates in the user's locale, texts whole, Booleans as check states.
// No cell can be edited.
class TGIS_DataSetModel : public QAbstractTableModel, private IGIS_DataSetLink
{
public:
  // The record's uid, for every cell of its row.
  static constexpr int UidRole = Qt::UserRole + 1;

  explicit TGIS_DataSetModel(QObject *AParent = nullptr);
  ~TGIS_DataSetModel() override;

  TGIS_DataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TGIS_DataSet *ADataSet);
  std::int32_t RecordUid(int ARow) const;

  int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
  int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &AIndex) const override;

private:
  enum TCellState : std::uint8_t { csUnread, csNull, csValue };
  struct TRowValues
  {
    std::vector<Variant> Values;
    std::vector<TCellState> States;
  };

  void DataSetChanging() override;
  void DataSetChanged() override;
  void RecordsAppending(int AFirst, int ALast) override;
  void RecordsAppended() override;
  void RecordFieldChanged(int ARecord, int AField) override;

  // The cell's value: false when it is Null or could not be read.
  bool CellValue(int ARow, int AColumn, Variant &AValue) const;
  void ReadRow(int ARow, int AColumn, TRowValues &ARowValues) const;

  TGIS_DataSet *FDataSet = nullptr;
  int FResetDepth = 0;
  bool FInserting = false;
  mutable QCache<int, TRowValues> FRows;
  // Layers whose unreadable shapes were logged already (once a layer).
  mutable QSet<QString> FLoggedLayers;
};
