/*
 * Opens a file in the way the mode asks for and hands the stream to the buffered base class, which
 * owns it from then on. A failed open is raised again with a message that holds the path and the
 * system's reason.
 */
#include "gis/core/GisBufferedFileStream.h"

#include "gis/core/GisResource.h"
#include "gis/core/GisFileStream.h"
#include "platform/rtl/Format.h"

#include <cerrno>

namespace {

// The whole message goes through Format once, with the path and 0, so a "%" in the system's text is
// doubled to stay text.
QString FileOpenMessage(const QString &path, int osError)
{
  const QString reason = Format(QStringLiteral("%s (errno %d)"), {SysErrorMessage(osError), osError});
  const QString message = GisLocalizedText(GIS_RS_ERR_FILEMAPPING);
  QString escaped = reason;
  // A reason containing "50%" is passed on as "50%%", which the last Format turns back into "50%".
  escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return Format(message + QStringLiteral(", ") + escaped, {path, 0});
}

std::unique_ptr<TStream> OpenFile(const QString &path, TGIS_StreamMode mode)
{
  try {
    switch (mode) {
    case gisStreamRead: {
      auto file = std::make_unique<TGIS_FileStream>(path, fmOpenRead | fmShareDenyNone);
      file->SetPatrolRead(true);
      return file;
    }
    case gisStreamCreate: return std::make_unique<TGIS_FileStream>(path, fmCreate | fmShareExclusive);
    case gisStreamAppend: return std::make_unique<TGIS_FileStream>(path, fmOpenReadWrite | fmShareDenyNone);
    }
  } catch (const EFOpenError &e) {
    // The type and the system's error code are kept, so handlers that look at either still work;
    // only the text changes.
    throw EFOpenError(FileOpenMessage(path, e.OSErrorCode), e.OSErrorCode);
  }
  // Reached only when the mode is none of the three enumerators, since each case returns or
  // throws.
  throw EFOpenError(FileOpenMessage(path, EINVAL), EINVAL);
}

} // namespace

TGIS_BufferedFileStream::TGIS_BufferedFileStream(const QString &_filename, TGIS_StreamMode _mode,
                                                 TGIS_ReadWriteEvent _onread, TGIS_ReadWriteEvent _onwrite)
    : TGIS_BufferedStream(OpenFile(_filename, _mode), std::move(_onread), std::move(_onwrite)), FFileName(_filename)
{
}
