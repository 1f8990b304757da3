/*
 * Runs a modal dialog that lists named items from a database and returns a confirmed name.
 * FDataSet selects which of two owned connections is active, and PrepareList, ReadRows and
 * TableExists all branch on it. Opening the list goes from the derived dialog's query, through
 * PrepareList, which stores it for the active chain, to ReadRows, which runs it and fills the
 * model behind the sorted grid. Derived dialogs must call BuildForm, and the chain has to be
 * chosen before Execute, which otherwise reports a missing server and returns false.
 */
#include "services/voxSQLStoreDialog.h"

#include "app/voxAppHelper.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcCommand.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"
#include "platform/security/SecretMasking.h"
#include "services/voxADOConnectionEditorFormUnit.h"
#include "services/voxConnectionPasswords.h"
#include "services/voxConnectionUtils.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A column's value as the list shows it: empty for NULL.
QString StoreListText(const Variant &AValue)
{
  return AValue.IsNull() ? QString() : AValue.AsString();
}

// The first entry with the name wins, ignoring case. A parameter the dialog gives no value for is
// bound as NULL instead of raising an error.
Variant StoreParameterValue(const TvoxSQLStoreParameters &AParameters, const QString &AName)
{
  for (const auto &parameter : AParameters)
    if (parameter.first.compare(AName, Qt::CaseInsensitive) == 0)
      return parameter.second;
  return Variant::Null();
}

} // namespace

TvoxSQLStoreDialog::TvoxSQLStoreDialog(QWidget *AOwner, const QString &ASecondColumnTitle)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      FSQLConnection(std::make_unique<TSQLConnection>()), FADOConnection(std::make_unique<TADOConnection>())
{
  FSQLConnection->DriverName = QStringLiteral("MSSQL");
  FSQLConnection->GetDriverFunc = QStringLiteral("getSQLDriverMSSQL");
  FSQLConnection->LibraryName = QStringLiteral("dbxmss.dll");
  FSQLConnection->VendorLib = QStringLiteral("sqlncli10.dll");
  FSQLConnection->LoginPrompt = false;
  voxUseCachedConnectionPasswords(*FADOConnection);
  // The handler captures this, which is why the destructor has to clear it.
  FADOConnection->AfterConnect = [this](TCustomConnection &) { acoADOConnectionAfterConnect(); };

  FList = new TvoxSQLStoreList(ASecondColumnTitle, this);
  FSorted = new QSortFilterProxyModel(this);
  FSorted->setSourceModel(FList);
  FSorted->setSortCaseSensitivity(Qt::CaseInsensitive);
  FSorted->sort(0, Qt::AscendingOrder);
  cxGrid1 = new QTableView(this);
  cxGrid1->setModel(FSorted);
  cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxGrid1->verticalHeader()->hide();
  cxGrid1->horizontalHeader()->setStretchLastSection(true);
  cxGrid1->horizontalHeader()->setSortIndicatorShown(true);
  cxGrid1->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
  // Header clicks are off, so the order stays by name and the fixed sort indicator stays true.
  cxGrid1->horizontalHeader()->setSectionsClickable(false);
  cxGrid1->setColumnWidth(0, 160);
  cxGrid1->installEventFilter(this);
  connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &ACurrent, const QModelIndex &APrevious) {
            // Keyboard search runs on the current column: keep it on the name.
            if (ACurrent.isValid() && ACurrent.column() != 0) {
              cxGrid1->selectionModel()->setCurrentIndex(ACurrent.siblingAtColumn(0), QItemSelectionModel::NoUpdate);
              return;
            }
            if (ACurrent.row() != APrevious.row() || !APrevious.isValid())
              FocusedRowChanged();
          });
  // Going through click() keeps the button's rule: a disabled button ignores it, so a double click
  // confirms nothing while the name is empty.
  connect(cxGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex &AIndex) {
    if (AIndex.isValid())
      btnConfirm->click();
  });
  // A model reset clears the current index without a currentChanged signal, so resets and removals
  // are watched separately.
  connect(FSorted, &QAbstractItemModel::modelReset, this, [this] { FocusedRowChanged(); });
  connect(FSorted, &QAbstractItemModel::rowsRemoved, this, [this] { FocusedRowChanged(); });

  btnConfirm = new QPushButton(this);
  btnConfirm->setDefault(true);
  // Stays disabled until the derived dialog calls NameFieldChanged with a name present.
  btnConfirm->setEnabled(false);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnSetDBConnection = new QPushButton(QStringLiteral("Set DB connection..."), this);
  btnSetDBConnection->setToolTip(QStringLiteral("Set DB connection..."));
  // Execute reads this hidden state to tell whether the person could repair a failing connection,
  // so it is more than appearance.
  btnSetDBConnection->hide();
  lblDenomination = new QLabel(QStringLiteral("Name:"), this);
  connect(btnConfirm, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSetDBConnection, &QPushButton::clicked, this, [this] { btnSetDBConnectionClick(); });
  setSizeGripEnabled(true);
  setMinimumSize(293, 148);
  resize(480, 320);
}

TvoxSQLStoreDialog::~TvoxSQLStoreDialog()
{
  // The connections' events reach into the form: silence them before the parts go.
  FADOConnection->AfterConnect = nullptr;
}

// The layout is built here and not in the constructor because the name field belongs to the
// derived dialog, which does not exist yet when the base is constructed.
void TvoxSQLStoreDialog::BuildForm(QWidget *ANameField, const QString &AConfirmCaption, QWidget *AAboveList)
{
  btnConfirm->setText(AConfirmCaption);
  btnConfirm->setToolTip(AConfirmCaption);
  lblDenomination->setBuddy(ANameField);
  auto *nameRow = new QHBoxLayout;
  nameRow->addWidget(lblDenomination);
  nameRow->addWidget(ANameField, 1);
  auto *commands = new QHBoxLayout;
  commands->addWidget(btnSetDBConnection);
  commands->addStretch();
  commands->addWidget(btnConfirm);
  commands->addWidget(btnCancel);
  auto *layout = new QVBoxLayout(this);
  if (AAboveList)
    layout->addWidget(AAboveList);
  layout->addWidget(cxGrid1, 1);
  layout->addLayout(nameRow);
  layout->addLayout(commands);
}

TCustomConnection *TvoxSQLStoreDialog::SQLConnection() const
{
  return ActiveConnection();
}

// The dialog keeps ownership of the returned connection, so the pointer is good only while the
// dialog lives.
TOdbcConnection *TvoxSQLStoreDialog::ActiveConnection() const
{
  switch (FDataSet) {
  case sdsDbExpress:
    return FSQLConnection.get();
  case sdsADO:
    return FADOConnection.get();
  case sdsNone:
    break;
  }
  return nullptr;
}

void TvoxSQLStoreDialog::SetUseADOConnection(bool AValue)
{
  // FUseADOConnection starts false, so a first call with false returns here and leaves FDataSet at
  // sdsNone; SetCallerSQLConnection then activates the dbExpress chain.
  if (AValue == FUseADOConnection)
    return;
  FUseADOConnection = AValue;
  const bool adoAvailable = IsADOAvailable();
  btnSetDBConnection->setVisible(AValue && adoAvailable);
  // The list is closed before FDataSet changes and is read again over the new chain only if it was
  // open. Errors from that reading reach the caller.
  const bool wasOpen = FList->Active();
  if (wasOpen)
    CloseList();
  if (!AValue) {
    FDataSet = sdsDbExpress;
  } else if (adoAvailable) {
    FDataSet = sdsADO;
  } else {
    FDataSet = sdsNone;
    voxAppHelper().ShowErrorMessage(QStringLiteral("ADO dosn't installed!"));
  }
  if (wasOpen && PrepareList() && FDataSet != sdsNone)
    OpenList();
}

QString TvoxSQLStoreDialog::ADOConnectionString() const
{
  return FADOConnection->ConnectionString();
}

void TvoxSQLStoreDialog::SetADOConnectionString(const QString &AValue)
{
  const bool wasConnected = FADOConnection->Connected();
  if (wasConnected)
    FADOConnection->Close();
  // The string is replaced only while the connection is closed. The list is not read again here,
  // and a failing Open raises to the caller.
  FADOConnection->SetConnectionString(AValue);
  if (wasConnected)
    FADOConnection->Open();
}

void TvoxSQLStoreDialog::SetCallerSQLConnection(const TSQLConnection &AConnection)
{
  FSQLConnection->Close();
  // The dialog never prompts: its own setting stays.
  const bool loginPrompt = FSQLConnection->LoginPrompt;
  FSQLConnection->Assign(AConnection);
  FSQLConnection->LoginPrompt = loginPrompt;
  // Needed even after SetUseADOConnection(false), which returns early on a new dialog and sets no
  // chain.
  if (!FUseADOConnection)
    FDataSet = sdsDbExpress;
}

bool TvoxSQLStoreDialog::TableExists(const QString &ATableName)
{
  switch (FDataSet) {
  case sdsADO:
    return TableExistsAdo(FADOConnection.get(), ATableName);
  case sdsDbExpress:
    return TableExistsDbx(FSQLConnection.get(), ATableName);
  case sdsNone:
    break;
  }
  return false;
}

// Stores the query for the active chain and clears the other chain's text, so no stale query is
// left after a switch. True with an empty query is valid: ReadRows then runs nothing and the list
// opens empty.
bool TvoxSQLStoreDialog::PrepareList()
{
  QString *commandText = nullptr;
  switch (FDataSet) {
  case sdsADO:
    FDbExpressCommandText.clear();
    commandText = &FADOCommandText;
    break;
  case sdsDbExpress:
    FADOCommandText.clear();
    commandText = &FDbExpressCommandText;
    break;
  case sdsNone:
    FADOCommandText.clear();
    FDbExpressCommandText.clear();
    return false;
  }
  QString query;
  if (!PrepareListQuery(query)) {
    commandText->clear();
    return false;
  }
  *commandText = query;
  return true;
}

QList<TvoxSQLStoreList::TRow> TvoxSQLStoreDialog::ReadRows()
{
  QList<TvoxSQLStoreList::TRow> rows;
  const TvoxSQLStoreParameters parameters = ListParameters();
  if (FDataSet == sdsADO && !FADOCommandText.isEmpty()) {
    TOdbcCommand command(*FADOConnection);
    command.PrepareNamed(FADOCommandText);
    TOdbcValues values;
    // The command takes its values by position, so they are gathered in the order of its own
    // parameter names.
    for (const QString &name : command.ParamNames())
      values.append(StoreParameterValue(parameters, name));
    command.Execute(values);
    // The query must return the name as its first column and the second text as its second;
    // further columns are ignored.
    while (command.Fetch())
      rows.append({StoreListText(command.Value(0)), StoreListText(command.Value(1))});
  } else if (FDataSet == sdsDbExpress && !FDbExpressCommandText.isEmpty()) {
    TSQLQuery query(FSQLConnection.get());
    query.SetSQL(FDbExpressCommandText);
    // Parameters the query does not mention are skipped, so a dialog can offer the same set for
    // different queries.
    for (const auto &parameter : parameters)
      if (TParam *bound = query.Params().FindParam(parameter.first)) {
        bound->DataType = parameter.second.IsIntegral() ? ftInteger : ftWideString;
        bound->Value = parameter.second;
      }
    query.Open();
    for (; !query.Eof(); query.Next())
      rows.append({StoreListText(query.Field(0)->AsVariant()), StoreListText(query.Field(1)->AsVariant())});
  }
  return rows;
}

void TvoxSQLStoreDialog::OpenList()
{
  // The rows are read completely before the model opens, so a failing query leaves the list closed
  // and ListOpenedChanged uncalled.
  FList->Open(ReadRows());
  ListOpenedChanged(true);
}

void TvoxSQLStoreDialog::CloseList()
{
  if (!FList->Active())
    return;
  FList->Close();
  ListOpenedChanged(false);
}

void TvoxSQLStoreDialog::RefreshList()
{
  CloseList();
  try {
    // An ADO chain without a connection string is not an error: the list just stays closed.
    const bool wanted = FDataSet == sdsDbExpress || (FDataSet == sdsADO && !ADOConnectionString().isEmpty());
    if (wanted && PrepareList())
      OpenList();
  } catch (const std::exception &error) {
    ShowMaskedError(error);
  }
}

void TvoxSQLStoreDialog::ShowMaskedError(const std::exception &AError)
{
  voxAppHelper().ShowErrorMessage(MaskSecrets(ExceptionMessage(AError)));
}

bool TvoxSQLStoreDialog::Execute()
{
  if (FDataSet == sdsNone) {
    ShowMissingServer();
    SetNameFieldText(QString());
    ExecuteEnded(false);
    setResult(QDialog::Rejected);
    return false;
  }
  const bool wanted = FDataSet == sdsDbExpress || !ADOConnectionString().isEmpty();
  bool failed = false;
  try {
    if (wanted && PrepareList())
      OpenList();
    // PrepareList can return false without an exception when the connection failed and was already
    // shown. Checking Connected() catches that case without a second message; a missing table on a
    // working connection does not count as failed.
    failed = wanted && !SQLConnection()->Connected();
  } catch (const std::exception &error) {
    ShowMaskedError(error);
    failed = true;
  }
  // With the connection button available the form opens despite the failure, so another database
  // can be chosen. isHidden() is used because isVisible() is false for every child until the form
  // is shown.
  if (failed && btnSetDBConnection->isHidden()) {
    SetNameFieldText(QString());
    ExecuteEnded(false);
    // exec() has not run on this path, so the result is set by hand.
    setResult(QDialog::Rejected);
    return false;
  }
  PrepareNameField();
  bool confirmed = false;
  try {
    confirmed = exec() == QDialog::Accepted && !NameFieldText().isEmpty();
  } catch (...) {
    CloseList();
    SetNameFieldText(QString());
    ExecuteEnded(false);
    throw;
  }
  // Closing the list moves no name into the field: it keeps the confirmed one.
  const QString confirmedName = confirmed ? NameFieldText() : QString();
  CloseList();
  SetNameFieldText(confirmedName);
  ExecuteEnded(confirmed);
  return confirmed;
}

void TvoxSQLStoreDialog::done(int AResult)
{
  // Returning without calling the base keeps the form open for another try. Cancelling passes
  // through even with an empty name.
  if (AResult == QDialog::Accepted && NameFieldText().isEmpty()) {
    voxAppHelper().ShowWarningMessage(MissingNameWarning());
    return;
  }
  QDialog::done(AResult);
}

void TvoxSQLStoreDialog::NameFieldChanged()
{
  btnConfirm->setEnabled(!Denomination().isEmpty());
}

int TvoxSQLStoreDialog::FocusedListRow() const
{
  const QModelIndex current = cxGrid1->currentIndex();
  // The grid shows sorted rows while the list keeps its own order, so the index is mapped back.
  // With "beta" and "Alpha" stored in that order, the grid's row 0 is "Alpha" and the result is 1.
  return current.isValid() ? FSorted->mapToSource(current).row() : -1;
}

void TvoxSQLStoreDialog::FocusedRowChanged()
{
  // Until the grid has been entered once, row changes caused by opening the list must not
  // overwrite the proposed name.
  if (FFirstRun)
    return;
  const int row = FocusedListRow();
  if (FList->Active() && FList->rowCount() > 0 && row >= 0)
    RowTaken(FList->Row(row));
  else
    NoFocusedRow();
}

bool TvoxSQLStoreDialog::eventFilter(QObject *AWatched, QEvent *AEvent)
{
  if (AWatched == cxGrid1 && AEvent->type() == QEvent::FocusIn) {
    if (FFirstRun) {
      // The first entry keeps the proposed name: the focus moves on before the grid takes a row.
      FFirstRun = false;
      btnCancel->setFocus();
      return true;
    }
    // Later entries take the current row again, since focus can return without the current row
    // changing.
    FocusedRowChanged();
  } else if (AWatched == cxGrid1 && AEvent->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent *>(AEvent)->matches(QKeySequence::Delete)) {
    DeleteFocusedRow();
    return true;
  }
  return QDialog::eventFilter(AWatched, AEvent);
}

bool TvoxSQLStoreDialog::AskToDelete(const QString &AName)
{
  // Any answer other than Yes counts as no.
  return voxAppHelper().MessageDlg(QStringLiteral("Delete '%1'?").arg(AName), mtConfirmation,
                                   TMsgDlgButtons(mbYes) | mbNo, 0, mbNo) == mrYes;
}

void TvoxSQLStoreDialog::btnSetDBConnectionClick()
{
  QString edited = FADOConnection->ConnectionString();
  if (!EditConnectionString(edited, QStringLiteral("Edit connection string")))
    return;
  // An equivalent string keeps the open connection. For a different one the list is closed first,
  // so it does not go on showing rows of the old database.
  if (!SameADOConnectionString(edited, FADOConnection->ConnectionString())) {
    CloseList();
    FADOConnection->Close();
    FADOConnection->SetConnectionString(edited);
  }
  try {
    // Runs even when the string did not change, so confirming the editor also retries a failed
    // opening.
    if (!FADOConnection->ConnectionString().isEmpty() && PrepareList())
      OpenList();
  } catch (const std::exception &error) {
    ShowMaskedError(error);
  }
}

void TvoxSQLStoreDialog::acoADOConnectionAfterConnect()
{
  // Runs after a successful connect, so a string that failed to connect is not remembered from
  // here.
  RememberLastADOConnection(FADOConnection.get());
}
