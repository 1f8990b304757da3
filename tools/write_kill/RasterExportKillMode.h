#pragma once

#include <QByteArray>
#include <QString>

// The kill harness's raster export mode: a bitmap with its world file, raster table and .prj
// exported over an older export of the same name, other in every file.
void PrepareRasterExportKill(const QString &folder);
void WriteRasterExportKill(const QString &folder);
// The files a reader opens (the bitmap and its side files) after what the next export of the
// same file does first: a switch a kill left half done is put back. Each file's digest, or a
// word saying it is missing.
QByteArray SummariseRasterExportKill(const QString &folder);
