/*
 * Gives the base transform its four mappings, which raise an abstract error, and a loader that
 * picks the kind of transform by the file's Method key.
 */
#include "gis/viewer/GisTransform.h"

#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisTransformPolynomial.h"
#include "platform/rtl/AbstractError.h"
#include "platform/rtl/SysUtils.h"

TGIS_Point TGIS_Transform::Transform(const TGIS_Point &) { AbstractError(); }
TGIS_Point TGIS_Transform::Untransform(const TGIS_Point &) { AbstractError(); }
void TGIS_Transform::Transform3D_Ref(TGIS_Point3D &) { AbstractError(); }
void TGIS_Transform::Untransform3D_Ref(TGIS_Point3D &) { AbstractError(); }

std::unique_ptr<TGIS_Transform> LoadTransformFile(const QString &_path)
{
  if (!GisFileExists(_path))
    return nullptr;
  TGIS_IniFile ini(_path);
  const QString method = ini.ReadString(GIS_TRN_SECTION, QStringLiteral("Method"), QString());
  if (!SameText(Trim(method), QStringLiteral("Polynomial")))
    return nullptr;
  auto transform = std::make_unique<TGIS_TransformPolynomial>();
  // Opens the file again by itself; the reader above served for the method alone. If a number
  // fails to convert, the exception passes through and the unique_ptr frees the half-loaded
  // transform.
  transform->LoadFromFile(_path);
  return transform;
}
