#pragma once

// What a picture's bytes declare before anything is decoded: the pixel size its header gives, and
// whether a PNG's chunks fit the bytes there are. Decoders allocate what a header declares, so
// every path that decodes a picture asks GisPictureRefusal first, with its own bound.

#include <QByteArray>
#include <QSize>
#include <QString>

// True when the bytes begin with the PNG signature.
bool GisIsPngData(const QByteArray &_bytes);
// True when the bytes begin with a GIF signature of a version the program reads (87a, 89a).
bool GisIsGifData(const QByteArray &_bytes);

// The size the picture's header declares (PNG, GIF, JPEG, and what the platform's readers tell
// from a header), read without decoding and without following any length the picture declares:
// a PNG's from its IHDR chunk, a JPEG's from its frame header; for a GIF the larger of its logical
// screen and its first image. Invalid when no header can be read.
QSize GisPictureDeclaredSize(const QByteArray &_bytes);

// Why a PNG is damaged, empty when its chunks fit: every chunk's declared length (with its type
// and checksum) must fit in the bytes that remain after its header, and be below 2^31. Bytes
// that are no PNG are not looked at (empty).
QString GisPngChunkDamage(const QByteArray &_bytes);

// The bytes a picture of this size takes decoded, at four bytes a pixel (the widest form any
// path keeps); the largest qint64 when that is more than it holds.
qint64 GisPictureDecodedBytes(const QSize &_size);

// Why the picture must not be decoded on a path that may hold at most _maxDecodedBytes of it
// (GisPictureDecodedBytes): its PNG chunks do not fit its bytes, or its header declares more
// (the message gives the declared size). Empty when the decoder may run; a header nothing can
// read is left to the decoder, which refuses it.
QString GisPictureRefusal(const QByteArray &_bytes, qint64 _maxDecodedBytes);
// The same for a size the caller knows a decoder allocates (invalid: empty, left to the decoder).
QString GisPictureSizeRefusal(const QSize &_declared, qint64 _maxDecodedBytes);
