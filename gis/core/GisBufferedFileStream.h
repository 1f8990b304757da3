#pragma once

#include "gis/core/GisBufferedStream.h"

// How a file stream opens its file.
enum TGIS_StreamMode {
  gisStreamRead,    // reading, with read-ahead
  gisStreamCreate,  // created, or emptied when it exists
  gisStreamAppend,  // reading and writing, from the start
};

// A buffered stream over a file it opens and owns. Size is the file's size and the position 0.
class TGIS_BufferedFileStream : public TGIS_BufferedStream
{
public:
  // A file that cannot be opened raises EFOpenError with the path and the system's reason.
  TGIS_BufferedFileStream(const QString &_filename, TGIS_StreamMode _mode, TGIS_ReadWriteEvent _onread = {},
                          TGIS_ReadWriteEvent _onwrite = {});

  const QString &Path() const { return FFileName; }

private:
  QString FFileName;
};
