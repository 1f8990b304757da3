// A layer exported under a new name: the choice of the destination and the export into a file.

#include "services/GisLayerAbstractHelper.h"

#include "app/voxOpenDialog.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/vcl/Dialogs.h"
#include "services/voxAddLayerReport.h"
#include "services/voxLayerExportSteps.h"
#include "services/voxLayerKinds.h"
#include "services/voxSaveFileDialog.h"
#include "services/voxTargetChoice.h"

#include <QFileInfo>

namespace TGIS_LayerAbstractHelper {

namespace {

// The save dialog's kinds and default extension for a layer; no entry for a layer that cannot
// be exported into a file.
struct TvoxExportFileKind
{
  std::uint8_t Mask = 0;
  QString DefaultExt;
};

TvoxExportFileKind exportFileKindOf(const TGIS_LayerAbstract &ALayer)
{
  if (voxIsProjectLayer(ALayer))
    return {2, QStringLiteral("dezed")};
  if (voxIsVectorLayer(ALayer))
    return {4, QStringLiteral("shp")};
  if (voxIsGridLayer(ALayer))
    return {16, QStringLiteral("grd")};
  if (voxIsPixelLayer(ALayer))
    return {8, QStringLiteral("jpg")};
  return {};
}

} // namespace

void ExportTypeChange(const TGIS_LayerAbstract &ALayer, TOpenDialog &ADialog)
{
  const QString extension = TOpenDialogHelper::FilterExtension(ADialog);
  if (extension != QLatin1String("*"))
    ADialog.SetDefaultExt(extension);
  else if (voxIsProjectLayer(ALayer))
    ADialog.SetDefaultExt(QStringLiteral("dezed"));
  else if (voxIsVectorLayer(ALayer))
    ADialog.SetDefaultExt(QStringLiteral("shp"));
  else if (voxIsPixelLayer(ALayer))
    ADialog.SetDefaultExt(QStringLiteral("jpg"));
  TOpenDialogHelper::ChangeFileNameExt(&ADialog);
}

int voxExportAs(TGIS_LayerAbstract &ALayer, TCustomConnection *ACustomConnection, TTargets ASaveTargets,
                QString &AName, QString &ANameAndPath, const QString &ATitle)
{
  const TvoxLayerExportCancelCheck check(ALayer);
  TTargets allowed = ASaveTargets;
  if (voxIsProjectLayer(ALayer))
    allowed &= ~TTargets(taSQLServer);
  const TTargets usable = voxUsableTargets(ACustomConnection, allowed & (TTargets(taFile) | taSQLServer));
  const TvoxTargetChoiceTexts texts{QStringLiteral("Choose save target"), QStringLiteral("Save it..."),
                                    QStringLiteral("into file"), QStringLiteral("into SQL server"), QString()};
  bool cancelled = false;
  // A single destination is used as it is: reporting it done without writing anything would let the
  // caller add a layer that does not exist.
  switch (voxChooseTarget(usable, texts, cancelled)) {
  case taFile:
    return check.Apply(voxExportAsFile(ALayer, AName, ANameAndPath, ATitle));
  case taSQLServer:
    return check.Apply(voxExportIntoSQLServer(ALayer, ACustomConnection, AName, ANameAndPath, ATitle));
  default:
    return check.Apply(cancelled ? mrCancel : mrNo);
  }
}

int voxExportAsFile(TGIS_LayerAbstract &ALayer, QString &AName, QString &ANameAndPath, const QString &ATitle)
{
  const TvoxLayerExportCancelCheck check(ALayer);
  const TvoxExportFileKind kind = exportFileKindOf(ALayer);
  if (kind.Mask == 0)
    return mrNo;
  const QString chosen = voxAskFileToSave(
      {ATitle, fkLayers, kind.Mask, kind.DefaultExt, ALayer.Name(),
       [&ALayer](TOpenDialog &dialog) { ExportTypeChange(ALayer, dialog); }});
  if (chosen.isEmpty())
    return check.Apply(mrCancel);
  if (GisFileExists(chosen) && !voxConfirmLayerOverwrite(GisExtractFileName(chosen)))
    return mrNo;

  const QString name = GisExtractFileNameNoExt(chosen);
  try {
    voxExportLayerIntoFile(ALayer, name, chosen);
  } catch (const std::exception &e) {
    voxReportCantAddLayer(name, voxExceptionSuffix(e), false);
    return mrNo;
  }
  AName = name;
  ANameAndPath = chosen;
  return mrYes;
}

} // namespace TGIS_LayerAbstractHelper
