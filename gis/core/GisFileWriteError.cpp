/*
 * Both overloads end in one throw; the errno form first turns its number into the system's text
 * and passes the number on as the code.
 */
#include "gis/core/GisFileWriteError.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisResource.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileStream.h"

void GisRaiseFileWriteError(const QString &_path, int _systemError)
{
  GisRaiseFileWriteError(_path, SysErrorMessage(_systemError), _systemError);
}

void GisRaiseFileWriteError(const QString &_path, const QString &_reason, int32_t _code)
{
  // One display form serves the message and the exception's path argument alike.
  const QString shown = GisPathForDisplay(_path);
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE), Exception(shown + QStringLiteral(": ") + _reason), shown,
                       _code);
}
