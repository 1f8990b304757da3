/*
 * Gives a picture reader one QIODevice to read from, whether the picture comes from a named file
 * or a TStream.
 */
#include "gis/core/GisPictureSource.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisStreamAdapters.h"
#include "gis/core/GisUtilsFiles.h"

#include <QFile>

QString GisReadPictureFile(const QString &fileName, const TGIS_PictureReader &read)
{
  const QString path = GisAbsolutePath(QString(), fileName);
  // The located name is only used for opening; the error, the reader and the caller get path.
  QFile file(GisLocateFile(path));
  if (!file.open(QIODevice::ReadOnly))
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), path, int32_t(file.error()));
  read(file, path);
  return path;
}

void GisReadPictureStream(TStream &stream, const TGIS_PictureReader &read)
{
  TGIS_StreamAdapter adapter(stream);
  try {
    read(adapter, QString());
  } catch (const EGIS_Exception &) {
    // Exceptions of other types skip this check and leave unchanged.
    adapter.RaiseStreamFailure();
    throw;
  }
}
