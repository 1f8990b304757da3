// A vector or raster layer exported into an SQL store: an SQL layer, or a pixel store for any
// raster.

#include "services/GisLayerAbstractHelper.h"

#include "app/voxAppHelper.h"
#include "gis/sources/sql/GisSqlNames.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/db/AdoConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Dialogs.h"
#include "services/voxAddLayerFromSQLStore.h"
#include "services/voxAddLayerReport.h"
#include "services/voxConnectionUtils.h"
#include "services/voxLayerExportSteps.h"
#include "services/voxLayerKinds.h"
#include "services/voxSQLProjectStore.h"
#include "services/voxSaveLayerToSQLDialogUnit.h"

#include <QApplication>

namespace TGIS_LayerAbstractHelper {

namespace {

// The kinds the store's save dialog offers for a layer, and the one preselected.
void offerStoreKinds(const TGIS_LayerAbstract &ALayer, TvoxSaveLayerToSQLDialog &ADialog)
{
  if (voxIsVectorLayer(ALayer)) {
    ADialog.SetFilter({sltLayerTypeVector, sltLayerTypePixel, sltLayerTypeGrid});
    ADialog.SetDefaultExt(sltLayerTypeVector);
  } else {
    ADialog.SetFilter({sltLayerTypePixel, sltLayerTypeGrid});
    // A grid is preselected as a grid, any other raster as a pixel layer.
    ADialog.SetDefaultExt(voxIsGridLayer(ALayer) ? sltLayerTypeGrid : sltLayerTypePixel);
  }
}

// The layer's data written into the store's new layer of the connector.
void exportIntoStoreLayer(TGIS_LayerAbstract &ALayer, const QString &AName, const QString &AConnector)
{
  // The source is saved before the target is made, so a save that throws ends the export with no
  // target layer created.
  ALayer.SaveAll();
  const std::unique_ptr<TGIS_LayerAbstract> target = CreateLayerForPath(AName, AConnector);
  if (!target)
    throw Exception(QStringLiteral("No layer kind writes into the store of the connection"));
  // The kind test guards the static_cast. A raster is passed with its whole projected extent, and
  // ExportPixelLayer throws if that is a no-extent; otherwise it also opens the target after
  // writing.
  if (voxIsVectorLayer(ALayer))
    voxExportVectorLayer(static_cast<TGIS_LayerVector &>(ALayer), *target);
  else
    ExportPixelLayer(ALayer, target.get(), voxProjectedExtent(ALayer), voxExportDpi);
}

} // namespace

// Asks for a name and a connection, clears an existing layer of that name after confirmation, then
// writes the data. Returns mrYes when written and mrNo when refused or failed; a dismissed dialog
// passes mrCancel through the cancel check.
int voxExportIntoSQLServer(TGIS_LayerAbstract &ALayer, TCustomConnection *ACustomConnection, QString &AName,
                           QString &ANameAndPath, const QString &ATitle)
{
  const TvoxLayerExportCancelCheck check(ALayer);
  const bool vector = voxIsVectorLayer(ALayer);
  if ((!vector && !voxIsPixelLayer(ALayer)) || !ACustomConnection)
    return mrNo;
  // Only an ADO connection with no connection string gets the last one used, and it must have it
  // before the dialog is prepared with that connection.
  if (auto *ado = dynamic_cast<TADOConnection *>(ACustomConnection); ado && ado->ConnectionString().isEmpty())
    ado->SetConnectionString(LastADOConnectionString());
  TvoxSaveLayerToSQLDialog dialog(QApplication::activeWindow());
  voxPrepareSQLStoreDialog(dialog, ACustomConnection, ATitle);
  offerStoreKinds(ALayer, dialog);
  dialog.SetDenomination(GisSqlSafeNameEx(ALayer.Name(), QStringLiteral("LAYER")));
  // Accepting the dialog with an empty name counts as cancelling.
  if (!dialog.Execute() || dialog.Denomination().isEmpty())
    return check.Apply(mrCancel);

  const QString name = dialog.Denomination();
  // Every raster is kept as a pixel store, grids included.
  const TSQLLayerType kind = vector ? sltLayerTypeVector : sltLayerTypePixel;
  // The connection is read back from the dialog, and the lookup, the deletion and the connector
  // all use it, so they address the same store.
  TCustomConnection *connection = dialog.SQLConnection();
  // Lookup and deletion take the same name and kind. A grid named RELIEF is looked up as
  // sltLayerTypePixel, the kind it is written under, even though the dialog preselects
  // sltLayerTypeGrid.
  if (LayerExistsInSQLStore(connection, name, kind)) {
    if (!voxConfirmLayerOverwrite(name))
      return mrNo;
    DeleteSQLLayer(connection, name, kind);
  }
  const QString connector = ComposeSQLLayerConnector(kind, name, voxSQLDialectOfConnection(connection), QString(),
                                                     QString(), connection, QString());
  if (connector.isEmpty()) {
    const QString message = QStringLiteral("Can't save layer '") + name + QStringLiteral("'!");
    voxAppHelper().ShowAndLogErrorMessage(message, message + QStringLiteral(" - Invalid SQL link"));
    return mrNo;
  }
  try {
    exportIntoStoreLayer(ALayer, name, connector);
  } catch (const std::exception &e) {
    voxReportCantAddLayer(name, voxExceptionSuffix(e), false);
    return mrNo;
  }
  // Both names are assigned last, so the caller's strings stay unchanged on mrNo and mrCancel.
  // ANameAndPath receives the connector here, not a file path.
  AName = name;
  ANameAndPath = connector;
  return mrYes;
}

} // namespace TGIS_LayerAbstractHelper
