/*
 * Turns a failed picture read into an EGIS_Exception carrying localized text, the layer's path or
 * name and a code, and separately reads a file's last-write time. A refusal goes through the
 * overload with a reason, which falls back to the plain one when the reason is empty.
 */
#include "gis/storage/GisPictureOpenError.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/Exception.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

QString PictureReference(const TGIS_LayerAbstract &_layer)
{
  return _layer.Path().isEmpty() ? _layer.Name() : GisPathForDisplay(_layer.Path());
}

} // namespace

void GisRaisePictureReadError(const TGIS_LayerAbstract &_layer, int32_t _code)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), PictureReference(_layer), _code);
}

void GisRaisePictureReadError(const TGIS_LayerAbstract &_layer, int32_t _code, const QString &_reason)
{
  // This call never returns, so the throw below always has a reason to wrap.
  if (_reason.isEmpty())
    GisRaisePictureReadError(_layer, _code);
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), Exception(_reason), PictureReference(_layer), _code);
}

void GisRaisePictureRefusal(const TGIS_LayerAbstract &_layer, const QString &_reason)
{
  GisRaisePictureReadError(_layer, 0, _reason);
}

void GisStampPictureAge(const QString &_path, QDateTime &_age)
{
  // Otherwise _age keeps the value the caller passed.
  if (!_path.isEmpty() && GisFileExists(_path))
    _age = QFileInfo(_path).lastModified();
}
