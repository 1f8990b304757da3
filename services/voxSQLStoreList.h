#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// The list the SQL store dialogs show: a name and a second text per stored item (a project's
// description, a layer's kind), held in memory while open (the client data set of the dialogs).
// Column 0 "Name", column 1 titled by the dialog.
class TvoxSQLStoreList : public QAbstractTableModel
{
public:
  struct TRow
  {
    QString Denomination;
    QString Detail;  // the description or the kind
  };

  TvoxSQLStoreList(const QString &ASecondTitle, QObject *AParent)
      : QAbstractTableModel(AParent), FSecondTitle(ASecondTitle)
  {
  }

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
  QString FSecondTitle;
  bool FActive = false;
  QList<TRow> FRows;
};
