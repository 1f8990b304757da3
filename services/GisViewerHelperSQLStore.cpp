// The viewer helper's side of the SQL project store: projects opened from and saved into the
// store's table. The store itself is not there yet: each operation answers "not done" (7) and
// logs why, after the checks its callers rely on.

#include "services/GisViewerHelper.h"

#include "app/voxAppHelper.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "platform/vcl/Dialogs.h"

namespace TGIS_ViewerHelper {

namespace {

int SQLProjectStoreMissing(const QString &AWhat)
{
  voxAppHelper().LogWarningMessage(AWhat + QStringLiteral(": the SQL project store is not available yet"));
  return mrNo;
}

} // namespace

int voxSaveProjectIntoSQLTable(TGIS_Viewer &, TCustomConnection *, const QString &, bool)
{
  return SQLProjectStoreMissing(QStringLiteral("The project was not saved into the SQL store"));
}

int voxSaveProjectIntoSQLServerAs(TGIS_Viewer &AViewer, TCustomConnection *ACustomConnection, bool &, bool)
{
  if (!ACustomConnection || !voxActive(AViewer))
    return mrNo;
  return SQLProjectStoreMissing(QStringLiteral("The project was not saved into the SQL store"));
}

int voxOpenProjectFromSQLStoreDialog(TGIS_Viewer &, TCustomConnection *, bool &, bool, bool, TTargets)
{
  return SQLProjectStoreMissing(QStringLiteral("No project was opened from the SQL store"));
}

int voxOpenProjectFromSQLServer(TGIS_Viewer &, TCustomConnection *ACustomConnection, const QString &AFileName, bool &,
                                bool, bool, TTargets)
{
  const bool storeConnection = dynamic_cast<TADOConnection *>(ACustomConnection) != nullptr ||
                               dynamic_cast<TSQLConnection *>(ACustomConnection) != nullptr;
  if (!storeConnection || AFileName.isEmpty())
    return mrNo;
  return SQLProjectStoreMissing(QStringLiteral("No project was opened from the SQL store"));
}

} // namespace TGIS_ViewerHelper
