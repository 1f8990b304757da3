// Looking up and removing layers kept in an SQL store.

#include "services/voxLayerKinds.h"

#include "app/voxAppHelper.h"
#include "gis/sources/GisFilePixelStore2.h"
#include "gis/sources/GisLayerPixelStore2.h"
#include "gis/sources/GisLayerSqlAbstract.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/OdbcDataSet.h"
#include "platform/security/SecretMasking.h"
#include "services/voxConnectionUtils.h"

namespace {

bool IsStoredKind(TSQLLayerType AType)
{
  return AType == sltLayerTypeVector || AType == sltLayerTypePixel || AType == sltLayerTypeGrid;
}

QString CatalogueQuery(TSQLLayerType AType)
{
  return AType == sltLayerTypeVector ? QStringLiteral("SELECT NAME FROM zazGISLayerSQL WHERE NAME = :prmNAME")
                                     : QStringLiteral("SELECT NAME FROM zazGISPixelStore2 WHERE NAME = :prmNAME");
}

} // namespace

// Given the catalogue's name as it stands ("public.photo"), the store would look for
// "public.public.photo" and find nothing to open or delete. The schema is what stands before the
// first point, as the store writes it; a table's own points stay in its name.
QString StoredLayerEntry(TCustomConnection *AConnection, const QString &AName, TSQLLayerType AType)
{
  const qsizetype point = AName.indexOf(QLatin1Char('.'));
  if (AType == sltLayerTypeVector || point <= 0 || point == AName.size() - 1)
    return AName;
  auto *odbc = dynamic_cast<TOdbcConnection *>(AConnection);
  if (!odbc)
    return AName;
  if (!odbc->Connected()) {
    try {
      odbc->Open();
    } catch (const std::exception &) {
      // The layer's own open reports the connection.
      return AName;
    }
  }
  if (voxSQLDialectOfConnection(AConnection) != QLatin1String("POSTGRESQL"))
    return AName;
  return AName.mid(point + 1) + QLatin1Char(';') + AName.left(point);
}

bool LayerExistsInSQLStore(TCustomConnection *AConnection, const QString &AName, TSQLLayerType ALayerType)
{
  if (!AConnection || AName.isEmpty() || !IsStoredKind(ALayerType))
    return false;
  QString message;
  const int checked = TCustomConnectionHelper::CheckConnected(AConnection, false, message);
  if (checked == voxConnectionAborted)
    return false;
  if (checked == voxConnectionFailed) {
    voxAppHelper().ShowErrorMessage(MaskSecrets(QStringLiteral("Can't connect to database! ") + message));
    return false;
  }
  // The catalogue is read over the ADO and dbExpress connections only.
  auto *odbc = dynamic_cast<TOdbcConnection *>(AConnection);
  if (!odbc)
    return false;
  TOdbcDataSet dataSet(odbc);
  dataSet.SetCommandText(CatalogueQuery(ALayerType));
  dataSet.SetParamValue(QStringLiteral("prmNAME"), AName);
  try {
    dataSet.Open();
  } catch (const std::exception &) {
    return false;
  }
  return !dataSet.Eof();
}

void DeleteSQLLayer(TCustomConnection *AConnection, const QString &AName, TSQLLayerType ALayerType)
{
  if (!AConnection || AName.isEmpty() || !IsStoredKind(ALayerType))
    return;
  const QString entry = StoredLayerEntry(AConnection, AName, ALayerType);
  const QString connector =
      ComposeSQLLayerConnector(ALayerType, entry, voxSQLDialectOfConnection(AConnection), QString(), QString(),
                               AConnection, QString());
  const QString message = QStringLiteral("Can't delete layer '") + AName + QStringLiteral("'!");
  if (connector.isEmpty()) {
    voxAppHelper().ShowAndLogErrorMessage(message, message + QStringLiteral(" - Invalid SQL link"));
    return;
  }
  // The layer object of the connector is made as the kinds of the registry see it and freed also
  // when a step fails; an SQL vector layer opens and drops its own tables, a pixel store layer
  // opens and its store drops the tile table and master row.
  const std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(AName, connector);
  if (auto *sqlLayer = dynamic_cast<TGIS_LayerSqlAbstract *>(layer.get())) {
    sqlLayer->Open();
    sqlLayer->DropLayerTables();
  } else if (auto *storeLayer = dynamic_cast<TGIS_LayerPixelStoreAbstract2 *>(layer.get())) {
    storeLayer->Open();
    if (TGIS_FilePixelStoreAbstract2 *store = storeLayer->Store())
      store->DeleteStoreTables();
  } else {
    // No kind takes the connector (a dbExpress connection whose parameters name no driver, say):
    // nothing was deleted, which the person who asked for it must learn.
    voxAppHelper().ShowAndLogErrorMessage(message, message + QStringLiteral(" - Unknown type"));
  }
}
