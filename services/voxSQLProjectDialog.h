#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

#include "services/voxSQLProjectList.h"

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TADOConnection;
class TCustomConnection;
class TSQLConnection;

// The statements that make the project store's table on a database product (as its ODBC driver
// names it): SQL Server's own, the same table with SQLite's and PostgreSQL's types; none for
// another product, which the store does not serve.
QStringList voxProjectTableStatements(const QString &ADbmsName);

// What the save and open dialogs of the SQL project store share: two data-access chains (a
// dbExpress one and an ADO one, one of them active), the list of stored projects (name and
// description, sorted by name, with keyboard search on the name), the command that points the
// dialog at another database through the connection editor, and deletion of a stored project
// after a question. The dialogs differ in the name field, the list query, whether a missing table
// is made and their warnings (the virtual operations).
class TvoxSQLProjectDialog : public QDialog
{
public:
  ~TvoxSQLProjectDialog() override;

  QString Title() const { return windowTitle(); }
  void SetTitle(const QString &AValue) { setWindowTitle(AValue); }
  // The name field's text.
  QString Denomination() const { return NameFieldText(); }
  // The connection of the active chain; nullptr when none is.
  TCustomConnection *SQLConnection() const;
  bool UseADOConnection() const { return FUseADOConnection; }
  void SetUseADOConnection(bool AValue);
  QString ADOConnectionString() const;
  // Reopens the ADO connection with the string when it was open.
  void SetADOConnectionString(const QString &AValue);
  // The caller's dbExpress connection: its driver and parameters are copied into the dialog's own,
  // and the dbExpress chain becomes active unless the ADO one was asked for.
  void SetCallerSQLConnection(const TSQLConnection &AConnection);

  // Shows the dialog; true when the person confirmed a non-empty name, which Denomination gives.
  bool Execute();

  void done(int AResult) override;

  // The two connections of the chains (the dialog's own).
  TSQLConnection &scoSQLConnection() { return *FSQLConnection; }
  TADOConnection &acoADOConnection() { return *FADOConnection; }
  TvoxSQLProjectList *cdsGISProject;
  QTableView *cxGrid1;
  QLabel *lblDenomination;
  QPushButton *btnConfirm;
  QPushButton *btnCancel;
  QPushButton *btnSetDBConnection;

protected:
  explicit TvoxSQLProjectDialog(QWidget *AOwner);
  // Puts the name field and the commands into the form; called once by each dialog's constructor.
  void BuildForm(QWidget *ANameField, const QString &AConfirmCaption);

  virtual QString NameFieldText() const = 0;
  virtual void SetNameFieldText(const QString &AValue) = 0;
  virtual QString ListQuery() const = 0;
  virtual bool CreatesMissingTable() const = 0;
  virtual QString MissingNameWarning() const = 0;
  virtual void ShowMissingServer() = 0;
  // What the name field shows as the form opens.
  virtual void PrepareNameField() = 0;
  // The focused row is gone or the list is empty or closed.
  virtual void NoFocusedRow() {}
  virtual void ListOpenedChanged(bool AOpen) { (void)AOpen; }
  // Enables the confirm command for a non-empty name.
  void NameFieldChanged();

  bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
  enum TProjectDataSet { pdsNone, pdsDbExpress, pdsADO };

  bool PrepareProjectTable();
  void OpenList();
  void CloseList();
  QList<TvoxSQLProjectList::TRow> ReadRows();
  void FocusedRowChanged();
  void btnSetDBConnectionClick();
  void acoADOConnectionAfterConnect();
  // Asks, then deletes the focused row's stored project.
  void DeleteFocusedRow();
  // The row of the list (model) the grid's focus stands on; -1 when none.
  int FocusedListRow() const;

  std::unique_ptr<TSQLConnection> FSQLConnection;
  std::unique_ptr<TADOConnection> FADOConnection;
  QSortFilterProxyModel *FSorted;
  TProjectDataSet FDataSet = pdsNone;
  QString FDbExpressCommandText;
  QString FADOCommandText;
  bool FFirstRun = true;
  bool FUseADOConnection = false;
};
