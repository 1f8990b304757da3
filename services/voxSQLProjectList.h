#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// The list of the SQL project store the dialogs show: a name and a description per stored project,
// held in memory while open (the client data set of the dialogs). Column 0 "Name", 1 "Description".
class TvoxSQLProjectList : public QAbstractTableModel
{
public:
  struct TRow
  {
    QString Denomination;
    QString Description;
  };

  using QAbstractTableModel::QAbstractTableModel;

  bool Active() const { return FActive; }
  void Open(QList<TRow> ARows);
  void Close();
  const TRow &Row(int AIndex) const { return FRows.at(AIndex); }
  void RemoveRow(int AIndex);

  int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
  int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

private:
  bool FActive = false;
  QList<TRow> FRows;
};
