// The connection texts the services embed in connectors and remember between dialogs, and the
// comparison of two ADO connection strings.

#include "services/voxConnectionUtils.h"

#include "app/voxAppHelper.h"
#include "app/voxCipher.h"
#include "platform/db/AdConnection.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcConnectionText.h"
#include "platform/db/OdbcDrivers.h"
#include "platform/db/SqlConnection.h"
#include "platform/rtl/StringList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

#include <map>

namespace {

// Empty text skips the cipher and stays empty, which SetIfNotEmpty then takes as "no value given".
QString Decipher(const QString &AText)
{
  return AText.isEmpty() ? QString() : DecryptStringAES(voxAppHelper().AESEncryptionMask(), AText);
}

// An empty value leaves a line of that name as it stands, so a password or user already in the
// connection's own text survives when the caller passes none.
void SetIfNotEmpty(TStringList &ALines, const QString &AName, const QString &AValue)
{
  if (!AValue.isEmpty())
    ALines.SetValues(AName, AValue);
}

QString ProgramFileName()
{
  return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// Each spelling of a key under the one name both strings are compared by.
const QHash<QString, QString> &ConnectionKeySynonyms()
{
  // Keys here are lower case with single spaces, the form CanonicalItems looks them up in. A
  // spelling added to the table makes two strings compare equal that differed before.
  static const QHash<QString, QString> synonyms = {
      {QStringLiteral("server"), QStringLiteral("data source")},
      {QStringLiteral("address"), QStringLiteral("data source")},
      {QStringLiteral("addr"), QStringLiteral("data source")},
      {QStringLiteral("network address"), QStringLiteral("data source")},
      {QStringLiteral("database"), QStringLiteral("initial catalog")},
      {QStringLiteral("uid"), QStringLiteral("user id")},
      {QStringLiteral("user"), QStringLiteral("user id")},
      {QStringLiteral("pwd"), QStringLiteral("password")},
      {QStringLiteral("app"), QStringLiteral("application name")},
  };
  return synonyms;
}

const QString PasswordKey = QStringLiteral("password");

// The items of a connection string under their canonical keys, in the canonical (sorted) order.
std::map<QString, QString> CanonicalItems(const QString &AText)
{
  std::map<QString, QString> items;
  // Two spellings of one key fall into one entry and the later value wins: "Server=a;Data
  // Source=b" leaves only "data source" = "b". A key without a synonym is kept under its own
  // lower-case name.
  for (const auto &[key, value] : SplitConnectionText(AText)) {
    const QString lower = key.simplified().toLower();
    items[ConnectionKeySynonyms().value(lower, lower)] = value;
  }
  return items;
}

bool IsCredentialLine(const QString &AName)
{
  const QString name = AName.trimmed();
  return name.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0 ||
         name.compare(QStringLiteral("PWD"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Works on a copy of the parameters, so the connection itself keeps its own. The fixed settings
// are written after the copy and therefore replace lines of the same name; the password comes last
// and only when there is one.
void BuildDbxConnectionParams(TSQLConnection *AConnection, const QString &AEncryptedPassword, QString &AText)
{
  AText.clear();
  if (!AConnection)
    return;
  TStringList lines;
  lines.AddStrings(AConnection->Params());
  const QString userName = AConnection->Params().Values(QStringLiteral("User_Name"));
  lines.SetValues(QStringLiteral("LoginPrompt"), QStringLiteral("0"));
  lines.SetValues(QStringLiteral("GetDriverFunc"), AConnection->GetDriverFunc);
  lines.SetValues(QStringLiteral("VendorLib"), AConnection->VendorLib);
  lines.SetValues(QStringLiteral("LibraryName"), AConnection->LibraryName);
  lines.SetValues(QStringLiteral("User_Name"), userName);
  SetIfNotEmpty(lines, QStringLiteral("Password"), Decipher(AEncryptedPassword));
  AText = lines.Text();
}

// Turns each ";" into a line break so that items can be set by name as list lines:
// "Server=a;Database=b" becomes two lines, to which the application name and any credentials are
// added. The connection's own string is not changed.
void BuildADOConnectionString(TADOConnection *AConnection, const QString &AEncryptedUserName,
                              const QString &AEncryptedPassword, QString &AText)
{
  AText.clear();
  if (!AConnection)
    return;
  QString text = AConnection->ConnectionString();
  text.replace(QLatin1Char(';'), QLatin1Char('\n'));
  TStringList lines;
  lines.SetText(text);
  lines.SetValues(QStringLiteral("Application Name"), ProgramFileName());
  SetIfNotEmpty(lines, QStringLiteral("USER ID"), Decipher(AEncryptedUserName));
  SetIfNotEmpty(lines, QStringLiteral("PASSWORD"), Decipher(AEncryptedPassword));
  AText = lines.Text();
}

// Order and spelling of keys do not matter: "Server=A;UID=x" equals "user id=X;data source=a". An
// item present in only one string makes them differ, even when its value is empty.
bool SameADOConnectionString(const QString &A, const QString &B)
{
  if (A == B)
    return true;
  const std::map<QString, QString> first = CanonicalItems(A);
  const std::map<QString, QString> second = CanonicalItems(B);
  if (first.size() != second.size())
    return false;
  // Both maps are sorted by key and of equal size, so one parallel walk is enough and b cannot
  // pass its end before a does.
  for (auto a = first.begin(), b = second.begin(); a != first.end(); ++a, ++b) {
    if (a->first != b->first)
      return false;
    const Qt::CaseSensitivity sensitivity = a->first == PasswordKey ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (a->second.compare(b->second, sensitivity) != 0)
      return false;
  }
  return true;
}

bool IsADOAvailable()
{
  return OdbcHasSqlServerDriver();
}

// A null connection gives an empty path too, and whatever APath held before is replaced.
void GetSQLiteDatabasePath(TADConnection *AConnection, QString &APath)
{
  APath = AConnection && AConnection->RDBMSKind() == mkSQLite ? AConnection->Params().Values(QStringLiteral("Database"))
                                                              : QString();
}

// One text for the whole program, handed out by reference so that callers can read and replace it;
// empty until something is stored.
QString &LastADOConnectionString()
{
  static QString text;
  return text;
}

// Passes empty credentials, so nothing is deciphered into the text, then filters out the password
// lines the connection's own string may hold.
void RememberLastADOConnection(TADOConnection *AConnection)
{
  QString text;
  BuildADOConnectionString(AConnection, QString(), QString(), text);
  TStringList lines;
  lines.SetText(text);
  TStringList kept;
  // The name is the part before the first "=", so a value that contains "=" itself does not hide a
  // password line.
  for (const QString &line : lines)
    if (!IsCredentialLine(line.section(QLatin1Char('='), 0, 0)))
      kept.Add(line);
  // Each line ends in CR LF: dropping LF and turning CR into ";" makes "Server=a" and "Database=b"
  // into "Server=a;Database=b;". Replacing both characters would double the separators.
  QString oneLine = kept.Text();
  oneLine.remove(QLatin1Char('\n'));
  oneLine.replace(QLatin1Char('\r'), QLatin1Char(';'));
  LastADOConnectionString() = oneLine;
}
