/*
 * Builds the whole connector text in memory and hands it to one atomic write, turning a failed
 * write into an exception.
 */
#include "gis/sources/sql/GisSqlConnectorFile.h"

#include "gis/core/GisException.h"
#include "gis/core/GisIniSections.h"
#include "gis/core/GisResource.h"
#include "platform/system/AtomicFile.h"

void GisWriteSqlConnectorFile(const QString &path, const QStringList &entries)
{
  // Once the lines are joined, the empty first entry gives the blank line above the section
  // header.
  const QStringList lines = QStringList{QString(), QLatin1Char('[') + GIS_INI_LAYER_HEADER + QLatin1Char(']')} + entries;
  const QByteArray bytes =
      QByteArray("\xEF\xBB\xBF") + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
  if (const TAtomicFileWrite written = WriteFileAtomically(path, bytes); !written)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_SERVER_ERROR), written.ErrorText, 0);
}
