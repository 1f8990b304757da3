/*
 * Shifts a picture inside its own buffer and paints the uncovered strips in one colour. Images of
 * 32 bits per pixel are moved with plain memory moves; other depths are redrawn from a temporary
 * copy. A shift as large as the image leaves nothing to keep, so the 32-bit path then only fills.
 */
#include "ui/mapcontrol/GisImageScroll.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>

void GisScrollImageInPlace(QImage &_image, int _dx, int _dy, const QColor &_fill)
{
  if (_image.isNull() || (_dx == 0 && _dy == 0))
    return;
  const int w = _image.width();
  const int h = _image.height();
  if (_image.depth() != 32) {
    // Other formats are not kept by the map's surface: moved through a copy.
    const double ratio = _image.devicePixelRatio();
    QImage before = _image.copy();
    before.setDevicePixelRatio(1);
    // Both ratios are set to 1 so that the painter counts in the image's own pixels; at a ratio of
    // 2 a shift of 10 would move the picture by 20.
    _image.setDevicePixelRatio(1);
    _image.fill(_fill);
    {
      QPainter painter(&_image);
      painter.drawImage(_dx, _dy, before);
    }
    _image.setDevicePixelRatio(ratio);
    return;
  }
  const std::uint32_t fill = _image.format() == QImage::Format_RGB32 ? (_fill.rgb() | 0xFF000000u)
                                                                     : qPremultiply(_fill.rgba());
  // Past this check at least one column and one row survive, so the byte count given to memmove
  // cannot come from a negative number.
  if (std::abs(_dx) >= w || std::abs(_dy) >= h) {
    for (int y = 0; y < h; ++y) {
      auto *row = reinterpret_cast<std::uint32_t *>(_image.scanLine(y));
      std::fill(row, row + w, fill);
    }
    return;
  }
  // For a width of 100 and a shift of 30, columns 0 to 69 land on 30 to 99 and 0 to 29 are filled;
  // for -30, columns 30 to 99 land on 0 to 69.
  const int kept = w - std::abs(_dx);
  const int to = _dx > 0 ? _dx : 0;
  const int from = _dx > 0 ? 0 : -_dx;
  // Rows are taken in the order that reads each source row before it is overwritten.
  const auto moveRow = [&](int y) {
    // The writable row is fetched first: scanLine detaches a shared image, and the source pointer
    // must point into the detached buffer.
    auto *row = reinterpret_cast<std::uint32_t *>(_image.scanLine(y));
    const int source = y - _dy;
    if (source < 0 || source >= h) {
      std::fill(row, row + w, fill);
      return;
    }
    const auto *sourceRow = reinterpret_cast<const std::uint32_t *>(_image.constScanLine(source));
    // With _dy at 0 the source and the target are the same row and overlap, which memcpy does not
    // allow.
    std::memmove(row + to, sourceRow + from, std::size_t(kept) * 4);
    std::fill(row, row + to, fill);
    std::fill(row + to + kept, row + w, fill);
  };
  // Moving down by 10, row 99 reads row 89 before row 89 is itself replaced, so the walk starts at
  // the bottom; moving up needs the opposite walk.
  if (_dy > 0)
    for (int y = h - 1; y >= 0; --y)
      moveRow(y);
  else
    for (int y = 0; y < h; ++y)
      moveRow(y);
}
