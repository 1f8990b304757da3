#pragma once

#include <QByteArray>
#include <QString>

// A raster table (".tab") copied beside a copy of its picture under another name: the copy's File
// entry names the new picture, so that every reader, whichever way it matches a table with its
// picture, places the copy where the original is.

// The bytes of the raster table at _tablePath with each File entry of its definition naming
// _pictureFileName (a file in the table's own folder, written in the table's code page), every
// other byte as it was; empty when the file is no raster table or cannot be read.
QByteArray GisRasterTableNaming(const QString &_tablePath, const QString &_pictureFileName);
