#include "gis/viewer/GisTransform.h"

#include "gis/core/GisIniFile.h"
#include "platform/rtl/SysUtils.h"

std::unique_ptr<TGIS_Transform> LoadTransformFile(const QString &_path)
{
  TGIS_IniFile ini(_path);
  const QString method = ini.ReadString(QStringLiteral("VarovEDE Rectify"), QStringLiteral("Method"), QString());
  if (!SameText(Trim(method), QStringLiteral("Polynomial")))
    return nullptr;
  // TODO(raster): the polynomial rectification is built with the raster layers.
  return nullptr;
}
