// One layer's configuration taken over by another through a configuration file.

#include "services/GisLayerAbstractHelper.h"

#include "app/voxAppHelper.h"
#include "app/voxBasicFunctions.h"
#include "app/voxFilesAndFolders.h"
#include "gis/viewer/GisIni.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/StringList.h"

#include <QFile>
#include <QStandardPaths>

#include <optional>

namespace TGIS_LayerAbstractHelper {

namespace {

// Removes a temporary configuration file when the operation ends, however it ends.
class TTemporaryFileGuard
{
public:
  // An empty path makes a guard that removes nothing, which is how a layer's own configuration
  // file is kept.
  explicit TTemporaryFileGuard(QString APath) : path(std::move(APath)) {}
  ~TTemporaryFileGuard()
  {
    if (!path.isEmpty())
      QFile::remove(path);
  }
  // A copy would hold the same path, and whichever guard ended first would delete the file while
  // the other still needed it.
  TTemporaryFileGuard(const TTemporaryFileGuard &) = delete;
  TTemporaryFileGuard &operator=(const TTemporaryFileGuard &) = delete;

private:
  QString path;
};

// The GUID in the name keeps two copy operations from sharing one temporary file.
QString newTemporaryConfigName()
{
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  return folder + QStringLiteral("/lay") + CreateCompactGUIDString() + QStringLiteral(".ini");
}

// Creates the temporary file; false (after the error box) when its folder cannot be used.
bool createTemporaryConfig(const QString &APath)
{
  const int result = CreateEmptyFile(APath, true);
  QString message;
  if (result == 2)
    message = QStringLiteral("Directory not exists!");
  else if (result == 3)
    message = QStringLiteral("Directory is read only!");
  // Only results 2 and 3 set a message; every other result counts as created.
  if (message.isEmpty())
    return true;
  voxAppHelper().ShowAndLogErrorMessage(message, message + QStringLiteral(" - ") + GisPathForDisplay(APath));
  return false;
}

// A file that cannot be opened gives an empty INI, so each later read returns its default.
TMemIniFile readMemIniFile(const QString &APath)
{
  TMemIniFile ini;
  QFile file(APath);
  if (file.open(QIODevice::ReadOnly)) {
    TStringList lines;
    lines.SetText(QString::fromUtf8(file.readAll()));
    ini.SetStrings(lines);
  }
  return ini;
}

// The source writes its configuration into the file; false (logged) when the file cannot be
// saved, for then the file does not hold what the target would read.
bool writeSourceConfig(TGIS_LayerAbstract &ASource, const QString &ATarget)
{
  ASource.SetConfigName(ATarget);
  ASource.SetUseConfig(true);
  ASource.WriteConfig();
  TGIS_Ini *config = ASource.ConfigFile();
  // Nothing is left to save when there is no configuration, when its flag is down, or when the
  // source does not use one; all three count as success.
  if (!config || !config->MustSave() || !ASource.UseConfig())
    return true;
  try {
    config->Save();
    return true;
  } catch (const Exception &e) {
    // Takes down the flag that the failed save left standing.
    config->ClearSave();
    voxAppHelper().LogErrorMessage(QStringLiteral("Can't save configuration file ") + GisPathForDisplay(ATarget) +
                                   QStringLiteral(": ") + e.Message());
  }
  return false;
}

} // namespace

void voxCopyConfigFileFrom(TGIS_LayerAbstract &ALayer, TGIS_LayerAbstract *ASourceLayer)
{
  if (!ASourceLayer)
    return;
  QString target = ALayer.ConfigName();
  QString temporary;
  // An existing configuration file of the layer is reused and receives the source's configuration.
  // Otherwise a temporary one is made, and only then does temporary hold a path for the guard to
  // delete.
  if (target.isEmpty() || !GisFileExists(target)) {
    target = newTemporaryConfigName();
    if (!createTemporaryConfig(target))
      return;
    temporary = target;
  }
  // Stands before the first step that can fail, so the returns and exceptions below all pass
  // through it.
  const TTemporaryFileGuard guard(temporary);

  if (!writeSourceConfig(*ASourceLayer, target))
    return;

  ALayer.SetUseConfig(false);
  auto *vector = dynamic_cast<TGIS_LayerVector *>(&ALayer);
  // Read after the source has written the file, and kept in memory for the two settings applied
  // separately below.
  TMemIniFile written = readMemIniFile(target);
  // A missing key reads as "NO" and gives false. The comparison is exact, so "YES" gives true, and
  // so does "no" in small letters.
  const bool ignoreShapeParams =
      written.ReadString(GIS_INI_LAYER_HEADER, QStringLiteral("IgnoreShapeParams"), QStringLiteral("NO")) !=
      QStringLiteral("NO");

  InitBaseLayerParams(ALayer);
  // Name and use are set before the reread, which works on the layer's ConfigFile. Base parameters
  // are initialised earlier still, so that the values read afterwards prevail.
  ALayer.SetConfigName(target);
  ALayer.SetUseConfig(true);
  voxRereadConfig(ALayer);
  // voxRereadConfig leaves coordinate systems out, so the layer's system is taken from the written
  // file here.
  SetLayerCSINIParameters(ALayer, &written);
  // Applied last, so that the reread cannot replace it.
  if (vector)
    vector->SetIgnoreShapeParams(ignoreShapeParams);
}

} // namespace TGIS_LayerAbstractHelper
