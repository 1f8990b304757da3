#include "services/voxSQLProjectDialog.h"

#include "app/voxAppHelper.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcCommand.h"
#include "platform/db/OdbcDataSet.h"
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

const QString kProjectTableName = QStringLiteral("zazGISProject");
const QString kProjectDeleteStatement =
    QStringLiteral("DELETE FROM zazGISProject WHERE SzazDenomination = :prmSzazDenomination");

struct TProjectTableDialect
{
  const char *DbmsName;  // as the ODBC driver names the product (start of the name)
  const char *NameType;
  const char *DescriptionType;
  const char *ProjectType;
  const char *IndexKind;
  const char *IndexOrder;
};

constexpr TProjectTableDialect kProjectTableDialects[] = {
    {"Microsoft SQL Server", "nvarchar(260)", "nvarchar(2000)", "nvarchar(max)", "UNIQUE NONCLUSTERED", " ASC"},
    {"SQLite", "varchar(260)", "varchar(2000)", "text", "UNIQUE", ""},
    {"PostgreSQL", "varchar(260)", "varchar(2000)", "text", "UNIQUE", ""},
};

QString MaskedErrorMessage(const std::exception &AError)
{
  return MaskSecrets(ExceptionMessage(AError));
}

} // namespace

QStringList voxProjectTableStatements(const QString &ADbmsName)
{
  for (const TProjectTableDialect &dialect : kProjectTableDialects) {
    if (!ADbmsName.startsWith(QLatin1String(dialect.DbmsName), Qt::CaseInsensitive))
      continue;
    return {QStringLiteral("CREATE TABLE zazGISProject (SzazDenomination %1 NOT NULL, SzazDescription %2 NULL, "
                           "SzazProjectFile %3 NOT NULL )")
                .arg(QLatin1String(dialect.NameType), QLatin1String(dialect.DescriptionType),
                     QLatin1String(dialect.ProjectType)),
            QStringLiteral("CREATE %1 INDEX zazGISProject_IDX_1 ON zazGISProject (SzazDenomination%2)")
                .arg(QLatin1String(dialect.IndexKind), QLatin1String(dialect.IndexOrder))};
  }
  return {};
}

TvoxSQLProjectDialog::TvoxSQLProjectDialog(QWidget *AOwner)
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
  FADOConnection->AfterConnect = [this](TCustomConnection &) { acoADOConnectionAfterConnect(); };

  cdsGISProject = new TvoxSQLProjectList(this);
  FSorted = new QSortFilterProxyModel(this);
  FSorted->setSourceModel(cdsGISProject);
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
  connect(cxGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex &AIndex) {
    if (AIndex.isValid())
      btnConfirm->click();
  });
  connect(FSorted, &QAbstractItemModel::modelReset, this, [this] { FocusedRowChanged(); });
  connect(FSorted, &QAbstractItemModel::rowsRemoved, this, [this] { FocusedRowChanged(); });

  btnConfirm = new QPushButton(this);
  btnConfirm->setDefault(true);
  btnConfirm->setEnabled(false);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnSetDBConnection = new QPushButton(QStringLiteral("Set DB connection..."), this);
  btnSetDBConnection->setToolTip(QStringLiteral("Set DB connection..."));
  btnSetDBConnection->hide();
  lblDenomination = new QLabel(QStringLiteral("Name:"), this);
  connect(btnConfirm, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSetDBConnection, &QPushButton::clicked, this, [this] { btnSetDBConnectionClick(); });
  setSizeGripEnabled(true);
  setMinimumSize(293, 148);
  resize(480, 320);
}

TvoxSQLProjectDialog::~TvoxSQLProjectDialog()
{
  // The connections' events reach into the form: silence them before the parts go.
  FADOConnection->AfterConnect = nullptr;
}

void TvoxSQLProjectDialog::BuildForm(QWidget *ANameField, const QString &AConfirmCaption)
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
  layout->addWidget(cxGrid1, 1);
  layout->addLayout(nameRow);
  layout->addLayout(commands);
}

TCustomConnection *TvoxSQLProjectDialog::SQLConnection() const
{
  switch (FDataSet) {
  case pdsDbExpress:
    return FSQLConnection.get();
  case pdsADO:
    return FADOConnection.get();
  case pdsNone:
    break;
  }
  return nullptr;
}

void TvoxSQLProjectDialog::SetUseADOConnection(bool AValue)
{
  if (AValue == FUseADOConnection)
    return;
  FUseADOConnection = AValue;
  const bool adoAvailable = IsADOAvailable();
  btnSetDBConnection->setVisible(AValue && adoAvailable);
  const bool wasOpen = cdsGISProject->Active();
  if (wasOpen)
    CloseList();
  if (!AValue) {
    FDataSet = pdsDbExpress;
  } else if (adoAvailable) {
    FDataSet = pdsADO;
  } else {
    FDataSet = pdsNone;
    voxAppHelper().ShowErrorMessage(QStringLiteral("ADO dosn't installed!"));
  }
  if (wasOpen && PrepareProjectTable() && FDataSet != pdsNone)
    OpenList();
}

QString TvoxSQLProjectDialog::ADOConnectionString() const
{
  return FADOConnection->ConnectionString();
}

void TvoxSQLProjectDialog::SetADOConnectionString(const QString &AValue)
{
  const bool wasConnected = FADOConnection->Connected();
  if (wasConnected)
    FADOConnection->Close();
  FADOConnection->SetConnectionString(AValue);
  if (wasConnected)
    FADOConnection->Open();
}

void TvoxSQLProjectDialog::SetCallerSQLConnection(const TSQLConnection &AConnection)
{
  FSQLConnection->Close();
  // The dialog never prompts: its own setting stays.
  const bool loginPrompt = FSQLConnection->LoginPrompt;
  FSQLConnection->Assign(AConnection);
  FSQLConnection->LoginPrompt = loginPrompt;
  if (!FUseADOConnection)
    FDataSet = pdsDbExpress;
}

bool TvoxSQLProjectDialog::PrepareProjectTable()
{
  TOdbcConnection *connection = nullptr;
  QString *commandText = nullptr;
  switch (FDataSet) {
  case pdsADO:
    FDbExpressCommandText.clear();
    connection = FADOConnection.get();
    commandText = &FADOCommandText;
    break;
  case pdsDbExpress:
    FADOCommandText.clear();
    connection = FSQLConnection.get();
    commandText = &FDbExpressCommandText;
    break;
  case pdsNone:
    FADOCommandText.clear();
    FDbExpressCommandText.clear();
    return false;
  }
  const auto tableExists = [this] {
    return FDataSet == pdsADO ? TableExistsAdo(FADOConnection.get(), kProjectTableName)
                              : TableExistsDbx(FSQLConnection.get(), kProjectTableName);
  };
  bool exists = tableExists();
  // A connection that failed the test has been reported there: nothing is made on it.
  if (!exists && CreatesMissingTable() && connection->Connected()) {
    for (const QString &statement : voxProjectTableStatements(connection->DbmsName()))
      connection->ExecuteDirect(statement);
    exists = tableExists();
  }
  if (exists) {
    *commandText = ListQuery();
    return true;
  }
  commandText->clear();
  return false;
}

QList<TvoxSQLProjectList::TRow> TvoxSQLProjectDialog::ReadRows()
{
  QList<TvoxSQLProjectList::TRow> rows;
  if (FDataSet == pdsADO) {
    TOdbcDataSet dataSet(FADOConnection.get());
    dataSet.SetCommandText(FADOCommandText);
    dataSet.Open();
    for (; !dataSet.Eof(); dataSet.Next())
      rows.append({dataSet.FieldAsString(0), dataSet.FieldAsString(1)});
  } else if (FDataSet == pdsDbExpress) {
    TSQLQuery query(FSQLConnection.get());
    query.SetSQL(FDbExpressCommandText);
    query.Open();
    for (; !query.Eof(); query.Next()) {
      const Variant description = query.Field(1)->AsVariant();
      rows.append({query.Field(0)->AsVariant().AsString(), description.IsNull() ? QString() : description.AsString()});
    }
  }
  return rows;
}

void TvoxSQLProjectDialog::OpenList()
{
  cdsGISProject->Open(ReadRows());
  ListOpenedChanged(true);
}

void TvoxSQLProjectDialog::CloseList()
{
  if (!cdsGISProject->Active())
    return;
  cdsGISProject->Close();
  ListOpenedChanged(false);
}

bool TvoxSQLProjectDialog::Execute()
{
  if (FDataSet == pdsNone) {
    ShowMissingServer();
    SetNameFieldText(QString());
    setResult(QDialog::Rejected);
    return false;
  }
  const bool wanted = FDataSet == pdsDbExpress || !ADOConnectionString().isEmpty();
  bool failed = false;
  try {
    if (wanted && PrepareProjectTable())
      OpenList();
    failed = wanted && !SQLConnection()->Connected();
  } catch (const std::exception &error) {
    voxAppHelper().ShowErrorMessage(MaskedErrorMessage(error));
    failed = true;
  }
  if (failed && btnSetDBConnection->isHidden()) {
    SetNameFieldText(QString());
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
    throw;
  }
  // Closing the list moves no name into the field: it keeps the confirmed one.
  const QString confirmedName = confirmed ? NameFieldText() : QString();
  CloseList();
  SetNameFieldText(confirmedName);
  return confirmed;
}

void TvoxSQLProjectDialog::done(int AResult)
{
  if (AResult == QDialog::Accepted && NameFieldText().isEmpty()) {
    voxAppHelper().ShowWarningMessage(MissingNameWarning());
    return;
  }
  QDialog::done(AResult);
}

void TvoxSQLProjectDialog::NameFieldChanged()
{
  btnConfirm->setEnabled(!NameFieldText().isEmpty());
}

int TvoxSQLProjectDialog::FocusedListRow() const
{
  const QModelIndex current = cxGrid1->currentIndex();
  return current.isValid() ? FSorted->mapToSource(current).row() : -1;
}

void TvoxSQLProjectDialog::FocusedRowChanged()
{
  if (FFirstRun)
    return;
  const int row = FocusedListRow();
  if (cdsGISProject->Active() && cdsGISProject->rowCount() > 0 && row >= 0)
    SetNameFieldText(cdsGISProject->Row(row).Denomination);
  else
    NoFocusedRow();
}

bool TvoxSQLProjectDialog::eventFilter(QObject *AWatched, QEvent *AEvent)
{
  if (AWatched == cxGrid1 && AEvent->type() == QEvent::FocusIn) {
    if (FFirstRun) {
      // The first entry keeps the proposed name: the focus moves on before the grid takes a row.
      FFirstRun = false;
      btnCancel->setFocus();
      return true;
    }
    FocusedRowChanged();
  } else if (AWatched == cxGrid1 && AEvent->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent *>(AEvent)->matches(QKeySequence::Delete)) {
    DeleteFocusedRow();
    return true;
  }
  return QDialog::eventFilter(AWatched, AEvent);
}

void TvoxSQLProjectDialog::DeleteFocusedRow()
{
  const int row = FocusedListRow();
  if (!cdsGISProject->Active() || row < 0)
    return;
  const QString name = cdsGISProject->Row(row).Denomination;
  if (voxAppHelper().MessageDlg(QStringLiteral("Delete '%1'?").arg(name), mtConfirmation, TMsgDlgButtons(mbYes) | mbNo,
                                0, mbNo) != mrYes)
    return;
  try {
    if (FDataSet == pdsADO) {
      TOdbcCommand command(*FADOConnection);
      command.PrepareNamed(kProjectDeleteStatement);
      command.Execute({Variant(name)});
    } else if (FDataSet == pdsDbExpress) {
      TSQLQuery query(FSQLConnection.get());
      query.SetSQL(kProjectDeleteStatement);
      TParam &parameter = query.ParamByName(QStringLiteral("prmSzazDenomination"));
      parameter.DataType = ftWideString;
      parameter.Value = name;
      query.ExecSQL();
    }
  } catch (const std::exception &error) {
    voxAppHelper().ShowErrorMessage(MaskedErrorMessage(error));
    return;
  }
  cdsGISProject->RemoveRow(row);
}

void TvoxSQLProjectDialog::btnSetDBConnectionClick()
{
  QString edited = FADOConnection->ConnectionString();
  if (!EditConnectionString(edited, QStringLiteral("Edit connection string")))
    return;
  if (!SameADOConnectionString(edited, FADOConnection->ConnectionString())) {
    CloseList();
    FADOConnection->Close();
    FADOConnection->SetConnectionString(edited);
  }
  try {
    if (!FADOConnection->ConnectionString().isEmpty() && PrepareProjectTable())
      OpenList();
  } catch (const std::exception &error) {
    voxAppHelper().ShowErrorMessage(MaskedErrorMessage(error));
  }
}

void TvoxSQLProjectDialog::acoADOConnectionAfterConnect()
{
  RememberLastADOConnection(FADOConnection.get());
}
