#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <memory>

class TGIS_LayerPixel;
class TStream;

// The picture layer that decodes an answer of the image kind GisImageKindFromMime gives for its
// content type (1 GIF, 2 JPEG, 3 PNG); nil for any other kind (an exception report, an HTML page).
std::unique_ptr<TGIS_LayerPixel> GisNewAnswerPicture(int _kind);

// Why a picture a server answered is refused before it is decoded, empty when it may be: its
// header declares more pixels on a side than _asked (a tile's size, the map's width and height),
// which no request of that size can need. A picture whose header cannot be read is left to its
// layer, which refuses it as damaged; an invalid _asked bounds nothing. The stream's position is
// left at its start.
QString GisAnswerPictureRefusal(TStream &_stream, const QSize &_asked);

// The bytes of a stream from its start; the position is left at the start.
QByteArray GisWmsStreamBytes(TStream &_stream);
