#pragma once

// What a picture's bytes declare before anything is decoded: the pixel size its header gives, and
// whether a PNG's chunks fit the bytes there are. Decoders allocate what a header declares, so
// both are looked at before a picture from a file or a server is decoded.

#include <QByteArray>
#include <QSize>
#include <QString>

// The size the picture's header declares (PNG, GIF, JPEG), read without decoding and without
// following any length the picture declares: a PNG's from its IHDR chunk; for a GIF the larger of
// its logical screen and its first image. Invalid when no header can be read.
QSize GisPictureDeclaredSize(const QByteArray &_bytes);

// Why a PNG is damaged, empty when its chunks fit: every chunk's declared length (with its type
// and checksum) must fit in the bytes that remain after its header, and be below 2^31. Bytes
// that are no PNG are not looked at (empty).
QString GisPngChunkDamage(const QByteArray &_bytes);
