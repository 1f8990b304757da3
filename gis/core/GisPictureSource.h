#pragma once

#include <QString>

#include <functional>

class QIODevice;
class TStream;

// Reads a picture from its device; the reference names the source in the reader's complaints
// (the path of a file, empty for a stream).
using TGIS_PictureReader = std::function<void(QIODevice &device, const QString &reference)>;

// Reads the picture file: the name is taken relative to the working folder and located; returns
// the full path. EGIS_Exception GIS_RS_ERR_FILEREAD (with the path and the file error) when the
// file cannot be opened.
QString GisReadPictureFile(const QString &fileName, const TGIS_PictureReader &read);

// Reads the picture from the stream. A failure of the stream itself is raised in place of the
// reader's complaint: a stream that failed is no picture of the wrong format.
void GisReadPictureStream(TStream &stream, const TGIS_PictureReader &read);
