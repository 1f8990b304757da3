#include "gis/sources/sqllayer/GisSqlNameMapBefore.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisResource.h"
#include "platform/rtl/Exception.h"
#include "platform/system/AtomicFile.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the system says that nothing is at the path (as opposed to something it will not show).
bool NothingAt(const QString &path)
{
  struct stat info
  {
  };
  return ::stat(QFile::encodeName(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

} // namespace

TGIS_SqlNameMapBefore::TGIS_SqlNameMapBefore(const QString &path) : FPath(path)
{
  if (NothingAt(path))
    return;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    QByteArray bytes = file.readAll();
    if (file.error() == QFileDevice::NoError) {
      FBytes = std::move(bytes);
      return;
    }
  }
  // A map that is there but cannot be read could not be put back after a failure, which would
  // then take it for no map and remove it with every name it gives: the change does not start.
  const QString shown = GisPathForDisplay(path);
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), Exception(shown + QStringLiteral(": ") + file.errorString()),
                       shown, int32_t(file.error()));
}

void TGIS_SqlNameMapBefore::Restore() const noexcept
{
  try {
    if (!FBytes) {
      ::unlink(QFile::encodeName(FPath).constData());
      return;
    }
    if (const TAtomicFileWrite written = WriteFileAtomically(FPath, *FBytes); !written)
      qCWarning(GisLog).noquote() << GisPathForDisplay(FPath) << "the name map could not be put back:"
                                  << written.ErrorText;
  } catch (...) {
    // Nothing raises on the way out of a failed change.
  }
}
