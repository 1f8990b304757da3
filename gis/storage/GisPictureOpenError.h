#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

class TGIS_LayerAbstract;

// The failure of a picture layer to open or reload: GIS_RS_ERR_FILEREAD with the layer's path (its
// name when it reads a stream) and _code (the decoder's result for JPEG, else 0).
[[noreturn]] void GisRaisePictureReadError(const TGIS_LayerAbstract &_layer, int32_t _code);
// The same error followed by its cause in words on its second line (none when _reason is empty).
[[noreturn]] void GisRaisePictureReadError(const TGIS_LayerAbstract &_layer, int32_t _code, const QString &_reason);
// The same error with the reason the picture was refused on its second line (code 0).
[[noreturn]] void GisRaisePictureRefusal(const TGIS_LayerAbstract &_layer, const QString &_reason);

// The last-write time of the layer's file as its Age; nothing for a stream or a missing file.
void GisStampPictureAge(const QString &_path, QDateTime &_age);
