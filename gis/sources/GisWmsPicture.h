#pragma once

#include <QByteArray>

#include <memory>

class TGIS_LayerPixel;
class TStream;

// The picture layer that decodes an answer of the image kind GisImageKindFromMime gives for its
// content type (1 GIF, 2 JPEG, 3 PNG); nil for any other kind (an exception report, an HTML page).
std::unique_ptr<TGIS_LayerPixel> GisNewAnswerPicture(int _kind);

// The bytes of a stream from its start; the position is left at the start.
QByteArray GisWmsStreamBytes(TStream &_stream);
