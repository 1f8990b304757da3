#include "gis/sources/sqllayer/GisSqlNameMapBefore.h"

#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisLogging.h"
#include "platform/system/AtomicFile.h"

#include <QFile>

#include <unistd.h>

TGIS_SqlNameMapBefore::TGIS_SqlNameMapBefore(const QString &path) : FPath(path)
{
  QFile file(path);
  if (file.open(QIODevice::ReadOnly))
    FBytes = file.readAll();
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
