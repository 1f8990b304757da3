/*
 * Splits connection strings into items, moves the password out into GisPasswordCache() and puts it
 * back when a connection opens. The cache entry is found by server and user, so storing and
 * fetching must read both from the string through the same two functions. voxShownConnectionString
 * chains the storing and the fetching step before it masks the result.
 */
#include "services/voxConnectionPasswords.h"

#include "gis/core/GisPasswordList.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/OdbcConnectionText.h"
#include "platform/security/SecretMasking.h"

#include <array>

namespace {

// Entries must be lower case with single spaces, because IsConnectionKeyOf brings the key to that
// form before comparing: "  User   ID " becomes "user id".
constexpr std::array kConnectionServerKeys = {"data source", "server", "servername", "address", "addr",
                                              "network address", "host", "hostname"};
constexpr std::array kConnectionDatabaseKeys = {"initial catalog", "database", "dbq"};
constexpr std::array kConnectionUserKeys = {"user id", "uid", "user", "user_name", "username"};
constexpr std::array kConnectionPasswordKeys = {"password", "pwd"};

template <std::size_t N>
bool IsConnectionKeyOf(const QString &AKey, const std::array<const char *, N> &AKeys)
{
  const QString key = AKey.simplified().toLower();
  for (const char *known : AKeys)
    if (key == QLatin1String(known))
      return true;
  return false;
}

// A later item replaces an earlier one, even with an empty value: "Server=a;Host=b" gives "b".
template <std::size_t N>
QString ConnectionValueOf(const QString &AText, const std::array<const char *, N> &AKeys)
{
  QString value;
  for (const auto &[key, itemValue] : SplitConnectionText(AText))
    if (IsConnectionKeyOf(key, AKeys))
      value = itemValue;
  return value;
}

const QString kShownPasswordMask = QStringLiteral("***");

} // namespace

QString ConnectionStringServer(const QString &AText)
{
  const QString server = ConnectionValueOf(AText, kConnectionServerKeys);
  return server.isEmpty() ? ConnectionValueOf(AText, kConnectionDatabaseKeys) : server;
}

QString ConnectionStringUser(const QString &AText)
{
  return ConnectionValueOf(AText, kConnectionUserKeys);
}

// APassword is written only when a password item is met, so callers pass in an empty string. Of
// several such items the last one counts, and all are dropped.
QString WithoutConnectionPassword(const QString &AText, QString *APassword)
{
  TConnectionTextItems kept;
  bool found = false;
  for (const auto &item : SplitConnectionText(AText)) {
    if (IsConnectionKeyOf(item.first, kConnectionPasswordKeys)) {
      found = true;
      if (APassword)
        *APassword = item.second;
    } else {
      kept.append(item);
    }
  }
  // Rejoining could change the spelling of the text, so a string without a password item skips it.
  return found ? JoinConnectionText(kept) : AText;
}

QString voxKeepConnectionPassword(const QString &AText)
{
  QString password;
  const QString text = WithoutConnectionPassword(AText, &password);
  // The mask the editor shows stands for the password already kept.
  if (!password.isEmpty() && password != kShownPasswordMask)
    GisPasswordCache().Add(ConnectionStringServer(text), ConnectionStringUser(text), password);
  return text;
}

QString voxWithCachedConnectionPassword(const QString &AText)
{
  QString password;
  WithoutConnectionPassword(AText, &password);
  // A password in the string itself wins over the cached one.
  if (!password.isEmpty())
    return AText;
  password = GisPasswordCache().Get(ConnectionStringServer(AText), ConnectionStringUser(AText));
  if (password.isEmpty())
    return AText;
  QString text = AText.trimmed();
  if (!text.isEmpty() && !text.endsWith(QLatin1Char(';')))
    text += QLatin1Char(';');
  return text + OdbcConnectionItem(QStringLiteral("Password"), password);
}

void voxUseCachedConnectionPasswords(TADOConnection &AConnection)
{
  // The handler captures nothing, so it may outlive this call; the password is looked up at each
  // connect.
  AConnection.OnWillConnect = [](TADOConnection &, QString &AConnectionString) {
    AConnectionString = voxWithCachedConnectionPassword(AConnectionString);
  };
}

QString voxMaskedConnectionMessage(const QString &AMessage, const QString &APassword)
{
  QString message = AMessage;
  if (!APassword.isEmpty())
    message.replace(APassword, QStringLiteral("***"));
  return MaskSecrets(message);
}

QString voxShownConnectionString(const QString &AText)
{
  return MaskSecrets(voxWithCachedConnectionPassword(voxKeepConnectionPassword(AText)));
}
