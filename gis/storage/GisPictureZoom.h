#pragma once

// What the picture layers share about zooming: the JPEG decoder's reduction for a zoom, the limits
// of smoothed (antialiased) display, and reading a row segment of a resampled picture.

#include <cstdint>

class QImage;

// The decoder's reduction for drawing _destination pixels from _source ones: the largest power of
// two s (at most 8) with destination / source < 1 / s; 1 when not reducing or without a source.
int32_t GisJpegScaleForZoom(double _destination, double _source);

// Smoothed display zooms lie in 0.05 .. 2; the other axis keeps the ratio (the lower limit scales
// it by 0.5 rather than 0.05, as pictures always have been shown).
void GisLimitPictureZooms(double &_zx, double &_zy);

// A resampled size: _size x _zoom rounded, at least 1.
int32_t GisScaledPictureSize(int32_t _size, double _zoom);

// Bytes _start .. _start + _bytes of row _row (clamped to the last row) of a 24-bit picture into
// _buffer. A segment reaching past the row's end is cut (from an offset below 1) or moved left to
// end there (the whole row when even that does not fit). The bytes copied; 0 when none are asked.
int32_t GisReadPictureSegment(const QImage &_picture, uint8_t *_buffer, int32_t _row, int32_t _start, int32_t _bytes);
