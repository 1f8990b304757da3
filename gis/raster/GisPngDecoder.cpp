/*
 * Decodes PNG bytes held in memory into a QImage. libpng pulls its input through PngDecodeRead,
 * which moves a cursor over the caller's array, and writes the decoded rows straight into the
 * image's scan lines. The transformations are therefore settled before the image is allocated, so
 * that both agree on the row layout. Errors raised by libpng or by the code here jump to the one
 * setjmp in GisDecodePng, which returns a null image.
 */
#include "gis/raster/GisPngDecoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

// The bytes libpng reads, and how far it has read.
struct TPngDecodeSource
{
  const QByteArray *Bytes = nullptr;
  qsizetype At = 0;
};

void PngDecodeRead(png_structp png, png_bytep data, png_size_t length)
{
  auto *source = static_cast<TPngDecodeSource *>(png_get_io_ptr(png));
  // Compared with what is left, so the sum of position and length cannot overflow. png_error does
  // not return, so the copy never runs past the array.
  if (qsizetype(length) > source->Bytes->size() - source->At)
    png_error(png, "the picture ends early");
  std::memcpy(data, source->Bytes->constData() + source->At, length);
  source->At += qsizetype(length);
}

void PngDecodeError(png_structp png, png_const_charp message)
{
  auto *why = static_cast<QString *>(png_get_error_ptr(png));
  if (why)
    *why = QString::fromUtf8(message);
  // libpng requires that an error handler does not return.
  png_longjmp(png, 1);
}

void PngDecodeWarning(png_structp, png_const_charp) {}

// Owns libpng's read structures.
class TPngDecodeSession
{
public:
  explicit TPngDecodeSession(QString *why)
  {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, why, PngDecodeError, PngDecodeWarning);
    if (png)
      info = png_create_info_struct(png);
  }
  ~TPngDecodeSession() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
  TPngDecodeSession(const TPngDecodeSession &) = delete;
  TPngDecodeSession &operator=(const TPngDecodeSession &) = delete;

  png_structp png = nullptr;
  png_infop info = nullptr;
};

// The transformations that bring every kind to 8-bit blue, green, red (and alpha when the picture
// has alpha or a transparent colour); whether alpha stays.
bool PngDecodeToEightBitBgr(png_structp png, png_infop info)
{
  const int colorType = png_get_color_type(png, info);
  // Asked before the transformations below change what the picture looks like to libpng.
  const bool keyed = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (keyed)
    png_set_tRNS_to_alpha(png);
  // Rounds instead of dropping the low byte: the sample 255 of 65535 becomes 1, not 0.
  png_set_scale_16(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  // Has to follow every png_set call above: only then does png_get_rowbytes report the transformed
  // row.
  png_read_update_info(png, info);
  return keyed || (colorType & PNG_COLOR_MASK_ALPHA) != 0;
}

} // namespace

QImage GisDecodePng(const QByteArray &bytes, QString *why)
{
  QString reason;
  // Objects with destructors are declared ahead of setjmp, so a jump back does not cross their
  // construction.
  TPngDecodeSource source{&bytes, 0};
  TPngDecodeSession session(&reason);
  QImage image;
  std::vector<png_bytep> rows;
  if (!session.png || !session.info) {
    if (why)
      *why = QStringLiteral("libpng could not start");
    return QImage();
  }
  png_structp png = session.png;
  png_infop info = session.info;
  if (setjmp(png_jmpbuf(png))) {
    if (why)
      *why = reason.isEmpty() ? QStringLiteral("libpng failed") : reason;
    return QImage();
  }
  png_set_read_fn(png, &source, PngDecodeRead);
  png_read_info(png, info);
  const bool withAlpha = PngDecodeToEightBitBgr(png, info);
  const int width = int(png_get_image_width(png, info));
  const int height = int(png_get_image_height(png, info));
  const QImage::Format format = withAlpha ? QImage::Format_ARGB32 : QImage::Format_BGR888;
  // libpng fills whole rows without knowing the image's size, so a longer row would overrun the
  // scan line. For a width of 5 it must be 15 bytes, or 20 with alpha.
  if (png_get_rowbytes(png, info) != png_size_t(width) * (withAlpha ? 4 : 3))
    png_error(png, "unexpected row layout");
  image = QImage(width, height, format);
  if (image.isNull())
    png_error(png, "not enough memory for the picture");
  rows.resize(std::size_t(height));
  for (int r = 0; r < height; ++r)
    rows[std::size_t(r)] = image.scanLine(r);
  png_read_image(png, rows.data());
  return image;
}
