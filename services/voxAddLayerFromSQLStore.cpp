/*
 * Lets the reader pick a layer kept in an SQL layer store and makes the pick into a layer for the
 * map. The work is split over two calls: voxAskSQLStoreLayer returns the accepted dialog, and
 * voxOpenSQLStoreLayer reads the name, the kind and the connection back from it. The layer is
 * handed over only after its tables are found and its coordinate system is settled; until then a
 * local unique_ptr owns it, so an early return or an exception frees it.
 */
#include "services/voxAddLayerFromSQLStore.h"

#include "gis/core/GisUtilsFileNames.h"
#include "gis/sources/sqllayer/GisLayerSqlAbstract.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Dialogs.h"
#include "services/voxAddLayerReport.h"
#include "services/voxAddLayerSteps.h"
#include "services/voxConnectionUtils.h"
#include "services/voxLayerKinds.h"
#include "services/voxOpenLayerFromSQLDialogUnit.h"
#include "services/voxSQLProjectStore.h"

#include <QApplication>

namespace {

bool IsAddableSQLLayerType(TSQLLayerType AType)
{
  // Turns away sltLayerTypeAll, which the dialog offers as a filter but which names no single kind
  // to open.
  return AType == sltLayerTypeVector || AType == sltLayerTypePixel || AType == sltLayerTypeGrid;
}

bool SQLStoreTableExists(TCustomConnection *AConnection, const QString &ATable)
{
  // Whatever is not ADO goes to the dbExpress check, so the connection must be one of the two;
  // voxOpenSQLStoreLayer makes sure of that before it calls.
  if (auto *ado = dynamic_cast<TADOConnection *>(AConnection))
    return TableExistsAdo(ado, ATable);
  return TableExistsDbx(dynamic_cast<TSQLConnection *>(AConnection), ATable);
}

// A vector layer opens from its catalogue row alone; tables someone removed since would show
// as an empty layer. Raises naming the first table that is missing.
void CheckStoredLayerTables(TCustomConnection *AConnection, const TGIS_LayerAbstract &ALayer)
{
  const auto *sqlLayer = dynamic_cast<const TGIS_LayerSqlAbstract *>(&ALayer);
  // A layer that is not an SQL vector layer has no such pair of tables and passes unchecked.
  if (!sqlLayer)
    return;
  for (const QString &table : {sqlLayer->TableGeometry(), sqlLayer->TableFeatures()})
    if (!SQLStoreTableExists(AConnection, table))
      throw Exception(QStringLiteral("Table '%1' not found").arg(table));
}

} // namespace

std::unique_ptr<TvoxOpenLayerFromSQLDialog> voxAskSQLStoreLayer(TCustomConnection *AConnection)
{
  auto *ado = dynamic_cast<TADOConnection *>(AConnection);
  // Only an empty string is filled in, so a connection the caller has set up keeps its own.
  if (ado && ado->ConnectionString().isEmpty())
    ado->SetConnectionString(LastADOConnectionString());
  auto dialog = std::make_unique<TvoxOpenLayerFromSQLDialog>(QApplication::activeWindow());
  voxPrepareSQLStoreDialog(*dialog, AConnection, QStringLiteral("Add layer..."));
  dialog->SetFilter({sltLayerTypeAll, sltLayerTypeVector, sltLayerTypePixel, sltLayerTypeGrid});
  dialog->SetDefaultExt(sltLayerTypeAll);
  // A cancel, an empty name and a kind that cannot be added all end in nullptr, so the caller
  // cannot tell them apart.
  if (!dialog->Execute() || dialog->Denomination().isEmpty() || !IsAddableSQLLayerType(dialog->LayerType()))
    return nullptr;
  return dialog;
}

std::unique_ptr<TGIS_LayerAbstract> voxOpenSQLStoreLayer(TGIS_Viewer &AViewer, TvoxOpenLayerFromSQLDialog &ADialog,
                                                         int &AResult)
{
  // Set first, so that each failing return, and an exception on the way, leaves "not done"; only a
  // cancel and success overwrite it.
  AResult = mrNo;
  const QString name = ADialog.Denomination();
  const TSQLLayerType kind = ADialog.LayerType();
  TCustomConnection *connection = ADialog.SQLConnection();
  // A null connection fails both casts and is turned away here too.
  if (!dynamic_cast<TADOConnection *>(connection) && !dynamic_cast<TSQLConnection *>(connection))
    return nullptr;
  if (!LayerExistsInSQLStore(connection, name, kind))
    return nullptr;
  const QString path = ComposeSQLLayerConnector(kind, StoredLayerEntry(connection, name, kind),
                                                voxSQLDialectOfConnection(connection), QString(), QString(),
                                                connection, QString());
  if (path.isEmpty()) {
    voxReportCantAddLayer(name, QStringLiteral(" - Invalid SQL link"), false);
    return nullptr;
  }
  std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(name, path);
  if (!layer) {
    voxReportCantAddLayer(name, voxUnknownTypeSuffix(), false);
    return nullptr;
  }
  if (!TGIS_LayerAbstractHelper::voxIsProjectLayer(*layer))
    layer->Open();
  CheckStoredLayerTables(connection, *layer);
  // The layer is already open here; a cancel closes the matter by dropping it with the unique_ptr.
  if (voxAskLayerCoordinateSystem(AViewer, *layer, GisExtractFileName(name)) != mrOk) {
    AResult = mrCancel;
    return nullptr;
  }
  AResult = mrYes;
  return layer;
}
