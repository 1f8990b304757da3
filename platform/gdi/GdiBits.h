#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstdint>

class QImage;
class QRect;

// Bit blits of the drawing interface: device-independent bitmaps onto a context, and one
// context's pixels onto another's. Raster operations SRCCOPY, SRCAND and SRCPAINT.

namespace Gdi {

// True for what StretchDIBits reads: uncompressed 8 bits with a palette of RGB colours, 24 or 32
// bits, a non-zero width and height.
bool DibSupported(const BITMAPINFOHEADER &header, std::uint32_t usage);

// The source rectangle of the bitmap, stretched onto the destination rectangle (a negative
// destination width or height mirrors). For a bottom-up bitmap (positive height) the source's y
// counts from the bottom row, as the platform has it. The source is clipped to the bitmap and the
// destination cut in proportion; a palette index beyond the palette's entries gives black. The
// number of source rows drawn, 0 when nothing could be.
int StretchDIBits(HDC dc, int destX, int destY, int destWidth, int destHeight, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void *bits, const BITMAPINFO *info, std::uint32_t usage, std::uint32_t rop);

// The source context's rectangle onto the destination's, stretched without smoothing.
bool StretchBlt(HDC dest, int destX, int destY, int destWidth, int destHeight, HDC source, int srcX, int srcY,
                int srcWidth, int srcHeight, std::uint32_t rop);
bool BitBlt(HDC dest, int destX, int destY, int width, int height, HDC source, int srcX, int srcY, std::uint32_t rop);

// The rectangle of an image onto the context with a raster operation (the composition of the blits).
bool DrawImageRop(HDC dc, const QRect &dest, const QImage &image, const QRect &source, std::uint32_t rop);

} // namespace Gdi
