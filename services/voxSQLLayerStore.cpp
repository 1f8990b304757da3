// Looking up and removing layers kept in an SQL store.

#include "services/voxLayerKinds.h"

#include "app/voxAppHelper.h"
#include "gis/sources/pixelstore/GisFilePixelStore2.h"
#include "gis/sources/pixelstore/GisLayerPixelStore2.h"
#include "gis/sources/sqllayer/GisLayerSqlAbstract.h"
#include "gis/sources/sql/GisSqlFormat.h"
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

QString CatalogueTable(TSQLLayerType AType)
{
  return AType == sltLayerTypeVector ? QStringLiteral("zazGISLayerSQL") : QStringLiteral("zazGISPixelStore2");
}

// Where a stored layer's catalogue row lives: the schema of the catalogue table (empty: wherever
// the server finds unqualified names) and the NAME of its row.
struct TCatalogueRow
{
  QString Schema;
  QString Name;
};

// On PostgreSQL a vector layer "roads;gis" is the row "roads" of gis.zazGISLayerSQL; a pixel store
// is catalogued as "schema.table" in the catalogue of that schema, "public" unless named, whether
// its name is given as "table;schema" or as the catalogue lists it. Other servers keep one
// catalogue, whose rows carry the name as it is.
TCatalogueRow CatalogueRowOf(const QString &AName, TSQLLayerType AType, bool APostgreSql)
{
  if (!APostgreSql)
    return {QString(), AName};
  const QStringList parts = AName.split(QLatin1Char(';'));
  if (AType == sltLayerTypeVector)
    return {parts.value(1), parts.value(0)};
  if (parts.size() > 1) {
    const QString schema = parts[1].isEmpty() ? QStringLiteral("public") : parts[1];
    return {schema, schema + QLatin1Char('.') + parts[0]};
  }
  const qsizetype point = AName.indexOf(QLatin1Char('.'));
  if (point > 0 && point < AName.size() - 1)
    return {AName.left(point), AName};
  return {QStringLiteral("public"), QStringLiteral("public.") + AName};
}

QString CatalogueQuery(const TCatalogueRow &ARow, TSQLLayerType AType)
{
  // The schema goes in as the store's own statements write it, so that the server folds it alike.
  const QString quote = QStringLiteral("\"");
  const TGIS_SqlArg table = TGIS_SqlArg::AsName(CatalogueTable(AType));
  if (ARow.Schema.isEmpty())
    return GisSqlFormat(QStringLiteral("SELECT NAME FROM %s WHERE NAME = :prmNAME"), {table}, quote, quote, nullptr);
  return GisSqlFormat(QStringLiteral("SELECT NAME FROM %s.%s WHERE NAME = :prmNAME"),
                      {TGIS_SqlArg::AsName(ARow.Schema), table}, quote, quote, nullptr);
}

// The schema in which the server resolves unqualified names (PostgreSQL's search path); empty
// for other servers, whose catalogue may be in any schema.
QString DefaultSchemaOf(TOdbcConnection *AConnection, bool APostgreSql)
{
  if (!APostgreSql)
    return QString();
  TOdbcDataSet dataSet(AConnection);
  dataSet.SetCommandText(QStringLiteral("SELECT current_schema()"));
  dataSet.Open();
  return dataSet.Eof() ? QString() : dataSet.FieldAsString(0);
}

// A catalogue that does not exist holds no layer (a database nothing was stored in yet); any
// other failure to read it is the server's answer, which the person must see rather than a
// layer that seems to be missing.
bool CatalogueReadFailed(TOdbcConnection *AConnection, const TCatalogueRow &ARow, TSQLLayerType AType,
                         bool APostgreSql, const QString &AError)
{
  QString error = AError;
  try {
    const QString schema = ARow.Schema.isEmpty() ? DefaultSchemaOf(AConnection, APostgreSql) : ARow.Schema;
    if (!AConnection->HasTable(schema, CatalogueTable(AType)))
      return false;
  } catch (const std::exception &e) {
    error = QString::fromUtf8(e.what());
  }
  const QString message = MaskSecrets(QStringLiteral("Can't read the list of stored layers! ") + error);
  voxAppHelper().ShowAndLogErrorMessage(message, message);
  return false;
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
  if (!TCustomConnectionHelper::CheckConnectedShowingFailure(AConnection))
    return false;
  // The catalogue is read over the ADO and dbExpress connections only.
  auto *odbc = dynamic_cast<TOdbcConnection *>(AConnection);
  if (!odbc)
    return false;
  const bool postgreSql = voxSQLDialectOfConnection(AConnection) == QLatin1String("POSTGRESQL");
  const TCatalogueRow row = CatalogueRowOf(AName, ALayerType, postgreSql);
  TOdbcDataSet dataSet(odbc);
  dataSet.SetCommandText(CatalogueQuery(row, ALayerType));
  dataSet.SetParamValue(QStringLiteral("prmNAME"), row.Name);
  try {
    dataSet.Open();
  } catch (const std::exception &e) {
    return CatalogueReadFailed(odbc, row, ALayerType, postgreSql, QString::fromUtf8(e.what()));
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
