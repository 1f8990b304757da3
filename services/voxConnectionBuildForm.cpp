/*
 * Builds an ODBC connection string from a small form and can try it out before it is accepted. The
 * constructor splits the given string over the fields and keeps the items it has no field for;
 * ConnectionString puts fields and kept items together again. Callers reach the form through the
 * function pointer voxBuildConnectionString. The string it returns carries the password in plain
 * text, so hiding it is left to the caller.
 */
#include "services/voxConnectionBuildForm.h"

#include "app/voxAppHelper.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcConnectionText.h"
#include "platform/db/OdbcDrivers.h"
#include "services/voxConnectionPasswords.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

namespace {

// The fields of the form and the keys each takes from a given string (any spelling, letter case
// ignored); the first key is the one written.
enum TBuildField { bfDriver, bfServer, bfPort, bfDatabase, bfUser, bfPassword, bfOther };

// Unused places in Keys are null and are skipped in the search.
struct TBuildFieldKeys
{
  TBuildField Field;
  std::array<const char *, 4> Keys;
};

// The entries must stand in the order of TBuildField, because BuildKeyOf uses the field as an
// index. bfOther has no entry.
constexpr std::array<TBuildFieldKeys, 6> kBuildFieldKeys = {{
    {bfDriver, {"Driver", "Provider", nullptr, nullptr}},
    {bfServer, {"Server", "Data Source", "Servername", "Address"}},
    {bfPort, {"Port", nullptr, nullptr, nullptr}},
    {bfDatabase, {"Database", "Initial Catalog", nullptr, nullptr}},
    {bfUser, {"UID", "User ID", "User", nullptr}},
    {bfPassword, {"PWD", "Password", nullptr, nullptr}},
}};

TBuildField BuildFieldOfKey(const QString &AKey)
{
  // Trims the key and makes each inner run of blanks one space, so " user   id " matches "User
  // ID"; "UserID" matches nothing and becomes bfOther.
  const QString key = AKey.simplified();
  for (const TBuildFieldKeys &entry : kBuildFieldKeys)
    for (const char *known : entry.Keys)
      if (known && key.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
        return entry.Field;
  return bfOther;
}

QString BuildKeyOf(TBuildField AField)
{
  // Not to be called with bfOther, which lies just past the end of the table.
  return QLatin1String(kBuildFieldKeys[AField].Keys[0]);
}

// The ODBC driver an OLE DB provider stands for.
QString DriverOfProvider(const QString &AProvider)
{
  // Lets the general conversion translate a string holding the provider alone, then picks the
  // driver out of the result; empty when the result names none.
  const QString odbc = ConnectionStringToOdbc(QStringLiteral("Provider=") + AProvider);
  for (const auto &[key, value] : SplitConnectionText(odbc))
    if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
      return value;
  return QString();
}

QString RunConnectionBuildForm(QWidget *AOwner, const QString &AConnectionString)
{
  TvoxConnectionBuildForm form(AOwner, AConnectionString);
  // A cancel gives back the string exactly as it came, not one rebuilt from the fields.
  return form.exec() == QDialog::Accepted ? form.ConnectionString() : AConnectionString;
}

} // namespace

// A plain variable, so another function can be put in place of the form.
QString (*voxBuildConnectionString)(QWidget *, const QString &) = RunConnectionBuildForm;

TvoxConnectionBuildForm::TvoxConnectionBuildForm(QWidget *AOwner, const QString &AConnectionString)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
  setWindowTitle(QStringLiteral("Build connection string"));
  cbxDriver = new QComboBox(this);
  cbxDriver->addItems(OdbcInstalledDrivers());
  edtServer = new QLineEdit(this);
  spePort = new QSpinBox(this);
  spePort->setRange(0, 65535);
  // Qt shows this text at the minimum, so 0 stands for "no port given" and ConnectionString leaves
  // the port out.
  spePort->setSpecialValueText(QStringLiteral("(default)"));
  edtDatabase = new QLineEdit(this);
  edtUser = new QLineEdit(this);
  edtPassword = new QLineEdit(this);
  edtPassword->setEchoMode(QLineEdit::Password);
  btnTest = new QPushButton(QStringLiteral("&Test connection"), this);
  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);

  auto *fields = new QFormLayout;
  fields->addRow(QStringLiteral("ODBC &driver:"), cbxDriver);
  fields->addRow(QStringLiteral("&Server:"), edtServer);
  fields->addRow(QStringLiteral("&Port:"), spePort);
  fields->addRow(QStringLiteral("Data&base:"), edtDatabase);
  fields->addRow(QStringLiteral("&User name:"), edtUser);
  fields->addRow(QStringLiteral("Pass&word:"), edtPassword);
  auto *buttons = new QDialogButtonBox(this);
  buttons->addButton(btnTest, QDialogButtonBox::ActionRole);
  buttons->addButton(btnOk, QDialogButtonBox::AcceptRole);
  buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(buttons);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnTest, &QPushButton::clicked, this, [this] { TestConnection(); });

  TConnectionTextItems others;
  // Items are taken in order, so when two of them fill the same field the later one stays.
  for (const auto &[key, value] : SplitConnectionText(AConnectionString)) {
    switch (BuildFieldOfKey(key)) {
    case bfDriver: {
      const QString driver =
          key.simplified().compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0 ? DriverOfProvider(value) : value;
      // A provider without a matching driver leaves the selection of the box as it is.
      if (driver.isEmpty())
        break;
      // A driver named in the string but not installed here is added, so that it is not silently
      // swapped for another. MatchFixedString compares the whole text and ignores letter case.
      if (cbxDriver->findText(driver, Qt::MatchFixedString) < 0)
        cbxDriver->addItem(driver);
      cbxDriver->setCurrentIndex(cbxDriver->findText(driver, Qt::MatchFixedString));
      break;
    }
    case bfServer:
      // SQL Server's "server,port".
      edtServer->setText(value.section(QLatin1Char(','), 0, 0).trimmed());
      // "db1,1433" gives the server db1 and the port 1433. Text that is not a number converts to
      // 0, the default port.
      if (value.contains(QLatin1Char(',')))
        spePort->setValue(value.section(QLatin1Char(','), 1).trimmed().toInt());
      break;
    case bfPort:
      spePort->setValue(value.trimmed().toInt());
      break;
    case bfDatabase:
      edtDatabase->setText(value);
      break;
    case bfUser:
      edtUser->setText(value);
      break;
    case bfPassword:
      edtPassword->setText(value);
      break;
    case bfOther:
      others.append({key, value});
      break;
    }
  }
  // Must be set before the password lookup below, which calls ConnectionString and so needs the
  // kept items as well as the fields.
  FOtherItems = JoinConnectionText(others);
  // A password in the given string wins; only without one is the cache asked, with the string the
  // fields now make. The cached password is then split off the returned string again to fill the
  // field.
  if (edtPassword->text().isEmpty()) {
    QString cached;
    WithoutConnectionPassword(voxWithCachedConnectionPassword(ConnectionString()), &cached);
    edtPassword->setText(cached);
  }
  setMinimumWidth(420);
}

QString TvoxConnectionBuildForm::ConnectionString() const
{
  QString text;
  const auto add = [&text](TBuildField AField, const QString &AValue) {
    // A blank value writes no item at all, so an empty field does not turn into an empty key.
    if (!AValue.trimmed().isEmpty())
      text += OdbcConnectionItem(BuildKeyOf(AField), AValue);
  };
  add(bfDriver, cbxDriver->currentText());
  add(bfServer, edtServer->text().trimmed());
  // Port 0 becomes an empty text, which add then skips.
  add(bfPort, spePort->value() > 0 ? QString::number(spePort->value()) : QString());
  add(bfDatabase, edtDatabase->text().trimmed());
  add(bfUser, edtUser->text().trimmed());
  // Written without add and without trimming, since blanks can be part of a password.
  if (!edtPassword->text().isEmpty())
    text += OdbcConnectionItem(BuildKeyOf(bfPassword), edtPassword->text());
  return text + FOtherItems;
}

void TvoxConnectionBuildForm::TestConnection()
{
  TADOConnection connection;
  connection.LoginTimeout = 5;
  // Tests the fields as they stand now, not the string the form was opened with.
  connection.SetConnectionString(ConnectionString());
  try {
    connection.Open();
    // The connection is only a trial. Closing it inside the try means that a failure to close is
    // reported as a failed test too.
    connection.Close();
    voxAppHelper().ShowInformationMessage(QStringLiteral("Test connection succeeded."));
  } catch (const std::exception &error) {
    // A driver's message can repeat parts of the connection string, so the typed password is
    // passed along to be masked in it. The form stays open for another try.
    voxAppHelper().ShowErrorMessage(voxMaskedConnectionMessage(
        QStringLiteral("Test connection failed: ") + ExceptionMessage(error), edtPassword->text()));
  }
}
