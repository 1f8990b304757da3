#pragma once

#include <QStringList>

#include "services/voxSQLStoreDialog.h"

// The statements that make the project store's table on a database product (as its ODBC driver
// names it): SQL Server's own, the same table with SQLite's and PostgreSQL's types; none for
// another product, which the store does not serve.
QStringList voxProjectTableStatements(const QString &ADbmsName);

// What the save and open dialogs of the SQL project store share: the list of stored projects
// (name and description) of the table zazGISProject, and deletion of a stored project after a
// question. The dialogs differ in the name field, the list query, whether a missing table is made
// and their warnings.
class TvoxSQLProjectDialog : public TvoxSQLStoreDialog
{
public:
  TvoxSQLStoreList *cdsGISProject;

protected:
  explicit TvoxSQLProjectDialog(QWidget *AOwner);

  virtual QString ListQuery() const = 0;
  virtual bool CreatesMissingTable() const = 0;

  bool PrepareListQuery(QString &AQuery) override;
  // Asks, then deletes the focused row's stored project.
  void DeleteFocusedRow() override;
};
