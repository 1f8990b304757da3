#pragma once

#include "gis/cs/GisCsFactory.h"
#include "tests/support/CapturedMessages.h"

#include <QFile>
#include <QString>
#include <QStringList>

// Writes the text as a .prj file at _path and reads it with TGIS_CSFactory::ByWKTFile, as a layer
// reads the .prj beside it: the code of the system read (0: the unknown system) and the log lines
// of the reading.
struct TCsPrjReading
{
  int32_t Epsg = -1;
  QStringList Log;
};

inline TCsPrjReading CsReadPrjFile(const QString &_path, const QString &_text)
{
  TCsPrjReading reading;
  QFile file(_path);
  if (!file.open(QIODevice::WriteOnly) || file.write(_text.toLatin1()) != _text.toLatin1().size())
    return reading;
  file.close();
  CapturedMessages log("carteva.gis");
  reading.Epsg = TGIS_CSFactory::ByWKTFile(_path)->EPSG();
  reading.Log = log.Messages();
  return reading;
}
