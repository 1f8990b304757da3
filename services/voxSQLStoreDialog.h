#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <memory>

#include "platform/rtl/Variant.h"
#include "services/voxSQLStoreList.h"

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TADOConnection;
class TCustomConnection;
class TOdbcConnection;
class TSQLConnection;

// Named values of a list query's ":NAME" parameters (names without the colon), bound by their
// variant type: integers as integers, texts as texts.
using TvoxSQLStoreParameters = QList<QPair<QString, Variant>>;

// What the dialogs of the SQL stores (the project store, the layer stores) share: two data-access
// chains (a dbExpress one and an ADO one, one of them active), the list of stored items (a name and
// a second text, sorted by name, with keyboard search on the name), the command that points the
// dialog at another database through the connection editor, and the grid's delete key. The
// dialogs differ in the name field, the list query and its parameters, what deleting does and
// their warnings (the virtual operations).
class TvoxSQLStoreDialog : public QDialog
{
public:
  ~TvoxSQLStoreDialog() override;

  QString Title() const { return windowTitle(); }
  void SetTitle(const QString &AValue) { setWindowTitle(AValue); }
  // The chosen name (by default the name field's text).
  virtual QString Denomination() const { return NameFieldText(); }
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
  QTableView *cxGrid1;
  QLabel *lblDenomination;
  QPushButton *btnConfirm;
  QPushButton *btnCancel;
  QPushButton *btnSetDBConnection;

protected:
  TvoxSQLStoreDialog(QWidget *AOwner, const QString &ASecondColumnTitle);
  // Puts the name field, the widget above the list (none when null) and the commands into the
  // form; called once by each dialog's constructor.
  void BuildForm(QWidget *ANameField, const QString &AConfirmCaption, QWidget *AAboveList = nullptr);

  virtual QString NameFieldText() const = 0;
  virtual void SetNameFieldText(const QString &AValue) = 0;
  // The list query for the active chain (TableExists answers for its database); false when the
  // list cannot be opened there. An empty query opens an empty list.
  virtual bool PrepareListQuery(QString &AQuery) = 0;
  // The values of the list query's parameters.
  virtual TvoxSQLStoreParameters ListParameters() const { return {}; }
  virtual QString MissingNameWarning() const = 0;
  virtual void ShowMissingServer() = 0;
  // What the name field shows as the form opens.
  virtual void PrepareNameField() = 0;
  // The grid took a row of the open list.
  virtual void RowTaken(const TvoxSQLStoreList::TRow &ARow) { SetNameFieldText(ARow.Denomination); }
  // The focused row is gone or the list is empty or closed.
  virtual void NoFocusedRow() {}
  virtual void ListOpenedChanged(bool AOpen) { (void)AOpen; }
  // The delete key on the grid's focused row.
  virtual void DeleteFocusedRow() = 0;
  // What Execute leaves behind whether or not a name was confirmed.
  virtual void ExecuteEnded(bool AConfirmed) { (void)AConfirmed; }

  // Enables the confirm command for a non-empty Denomination.
  void NameFieldChanged();

  TvoxSQLStoreList &List() { return *FList; }
  const TvoxSQLStoreList &List() const { return *FList; }
  // The connection of the active chain as the ODBC connection both stand-ins are.
  TOdbcConnection *ActiveConnection() const;
  // Whether the table exists in the active chain's database (a failed connection is shown).
  bool TableExists(const QString &ATableName);
  // The row of the list (model) the grid's focus stands on; -1 when none.
  int FocusedListRow() const;
  // "Delete '<name>'?" with Yes and No, No the default: true for Yes.
  static bool AskToDelete(const QString &AName);
  // Reads the list again over the active chain; an error is shown (masked).
  void RefreshList();
  void CloseList();
  static void ShowMaskedError(const std::exception &AError);

  bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
  enum TStoreDataSet { sdsNone, sdsDbExpress, sdsADO };

  bool PrepareList();
  void OpenList();
  QList<TvoxSQLStoreList::TRow> ReadRows();
  void FocusedRowChanged();
  void btnSetDBConnectionClick();
  void acoADOConnectionAfterConnect();

  std::unique_ptr<TSQLConnection> FSQLConnection;
  std::unique_ptr<TADOConnection> FADOConnection;
  TvoxSQLStoreList *FList;
  QSortFilterProxyModel *FSorted;
  TStoreDataSet FDataSet = sdsNone;
  QString FDbExpressCommandText;
  QString FADOCommandText;
  bool FFirstRun = true;
  bool FUseADOConnection = false;
};
