// The viewer's and its layers' password requests.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "gis/core/GisLayerConnector.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/StringList.h"
#include "project/voxOrvandelCartevaCommonUnit.h"

#include <QFileInfo>

namespace {

// The layer's connector is an SQLite connector on the program database file itself.
bool ConnectsToProgramDatabase(const TGIS_LayerAbstract &layer, const QString &databaseFile)
{
  if (databaseFile.isEmpty())
    return false;
  TStringList entries;
  if (GisSqlConnectionKind(layer.Path(), entries) != gisSqlConnectionSqlite)
    return false;
  const QString file = entries.Values(QStringLiteral("Sqlite")).trimmed();
  if (file.isEmpty())
    return false;
  const QString connected = QFileInfo(GisAbsolutePath(QString(), file)).canonicalFilePath();
  return !connected.isEmpty() && connected == QFileInfo(databaseFile).canonicalFilePath();
}

} // namespace

QString TvoxProjectSettingsForm::OnPasswordEvent(const TGIS_LayerAbstract *ALayer, const QString &AKey)
{
  // The program database's password opens that database only: a layer of another server or web
  // address asking for "Password" gets the key back, as for any key the window does not know.
  if (AKey.compare(QLatin1String("Password"), Qt::CaseInsensitive) != 0)
    return AKey;
  if (!ALayer || !ConnectsToProgramDatabase(*ALayer, DBFileName))
    return AKey;
  return DBEncryptionPassword();
}
