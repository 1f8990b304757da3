// Filling the connection placeholders of project text from a dbExpress or an ADO connection.

#include "services/voxConnectionPlaceholders.h"

#include "gis/core/GisIniSections.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/StringList.h"
#include "services/voxConnectionUtils.h"
#include "services/voxLayerKinds.h"
#include "services/voxProgramKeys.h"

#include <utility>
#include <vector>

namespace {

const QString SQLConnectionStringPlaceholder = QStringLiteral("~SQLConnectionString~");
const QString DriverNamePlaceholder = QStringLiteral("~DriverName~");

using TPlaceholderValues = std::vector<std::pair<QString, QString>>;

// A connection text as a single stored line: line feeds dropped, carriage returns written as "\n".
QString ConnectionTextAsStoredLine(QString AText)
{
  AText.remove(QLatin1Char('\n'));
  AText.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
  return AText;
}

void FillConnectionPlaceholders(TStringList &ALines, const TPlaceholderValues &AValues)
{
  TMemIniFile ini;
  ini.SetStrings(ALines);
  for (int n = 1;; ++n) {
    const QString section = GIS_INI_LAYER_HEADER + QString::number(n);
    if (ini.ReadString(section, QStringLiteral("Name"), QString()).isEmpty())
      break;
    const QString stored = ini.ReadString(section, voxKeyPath, QString());
    if (stored.isEmpty())
      continue;
    QString path = stored;
    // The connection goes to an SQL store only: a web address or a file would carry the password
    // elsewhere.
    if (IsEmbeddedSQLConnectorPath(stored))
      for (const auto &[placeholder, value] : AValues)
        path.replace(placeholder, value);
    ini.DeleteKey(section, QStringLiteral("Path"));
    ini.WriteString(section, QStringLiteral("Path"), path);
  }
  ALines.Clear();
  ini.GetStrings(ALines);
}

} // namespace

void ReplaceConnectionPlaceholdersDbx(TStringList &ALines, TSQLConnection *AConnection,
                                      const QString &AEncryptedPassword)
{
  if (!AConnection)
    return;
  QString text;
  BuildDbxConnectionParams(AConnection, AEncryptedPassword, text);
  QString driverName = AConnection->Params().Values(QStringLiteral("DriverName"));
  if (driverName.isEmpty())
    driverName = AConnection->DriverName;
  // A driver name is one word; a line break in it would add keys of its own to the connector.
  driverName.remove(QLatin1Char('\r'));
  driverName.remove(QLatin1Char('\n'));
  FillConnectionPlaceholders(ALines, {{DriverNamePlaceholder, driverName},
                                      {SQLConnectionStringPlaceholder, ConnectionTextAsStoredLine(text)}});
}

void ReplaceConnectionPlaceholdersAdo(TStringList &ALines, TADOConnection *AConnection,
                                      const QString &AEncryptedUserName, const QString &AEncryptedPassword)
{
  if (!AConnection)
    return;
  QString text;
  BuildADOConnectionString(AConnection, AEncryptedUserName, AEncryptedPassword, text);
  FillConnectionPlaceholders(ALines, {{SQLConnectionStringPlaceholder, ConnectionTextAsStoredLine(text)}});
}
