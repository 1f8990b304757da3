/*
 * Encodes a QImage as PNG bytes in memory. PngEncodeLayoutOf picks the colour type and bit depth,
 * and converts the image where libpng could not take its rows as they stand. GisEncodePng then
 * collects the palette and the row pointers, and libpng appends its output to a byte array through
 * a callback. Errors come back through the one setjmp, and whatever was written until then is
 * dropped.
 */
#include "gis/raster/GisPngEncoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace {

// What libpng needs to know about the rows of one image.
struct TPngEncodeLayout
{
  int ColorType = PNG_COLOR_TYPE_RGB;
  int BitDepth = 8;
  // Keeps the pixels alive, converted or shared with the caller's image, while the row pointers in
  // GisEncodePng point into them.
  QImage Rows;
};

TPngEncodeLayout PngEncodeLayoutOf(const QImage &image, int32_t paletteBits)
{
  TPngEncodeLayout layout;
  switch (image.format()) {
  case QImage::Format_Indexed8:
    layout.ColorType = PNG_COLOR_TYPE_PALETTE;
    // A value other than 1, 2 or 4 falls back to 8, so 3 gives an 8-bit palette picture.
    layout.BitDepth = paletteBits == 1 || paletteBits == 2 || paletteBits == 4 ? paletteBits : 8;
    layout.Rows = image;
    break;
  case QImage::Format_Mono:
    layout.ColorType = PNG_COLOR_TYPE_PALETTE;
    layout.BitDepth = 1;
    layout.Rows = image;
    break;
  case QImage::Format_MonoLSB:
    // PNG packs the leftmost pixel into the most significant bit, as Format_Mono does.
    layout.ColorType = PNG_COLOR_TYPE_PALETTE;
    layout.BitDepth = 1;
    layout.Rows = image.convertToFormat(QImage::Format_Mono);
    break;
  case QImage::Format_Grayscale8:
    layout.ColorType = PNG_COLOR_TYPE_GRAY;
    layout.Rows = image;
    break;
  case QImage::Format_ARGB32:
  case QImage::Format_ARGB32_Premultiplied:
  case QImage::Format_RGBA8888:
    layout.ColorType = PNG_COLOR_TYPE_RGBA;
    // PNG stores colour that is not multiplied by alpha, so the conversion also undoes
    // premultiplication.
    layout.Rows = image.convertToFormat(QImage::Format_RGBA8888);
    break;
  default:
    // Formats not listed above lose their alpha here, if they have one.
    layout.Rows = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    break;
  }
  return layout;
}

void PngEncodeAppend(png_structp png, png_bytep data, png_size_t length)
{
  auto *out = static_cast<QByteArray *>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

// Nothing is buffered outside the byte array. The function must still exist: given a null one,
// libpng falls back to its stdio flush and would take the array for a FILE.
void PngEncodeFlush(png_structp) {}

void PngEncodeError(png_structp png, png_const_charp message)
{
  auto *why = static_cast<QString *>(png_get_error_ptr(png));
  if (why)
    *why = QString::fromUtf8(message);
  png_longjmp(png, 1);
}

// Keeps libpng from printing warnings to stderr.
void PngEncodeWarning(png_structp, png_const_charp) {}

// Owns libpng's write structures.
class TPngEncodeSession
{
public:
  explicit TPngEncodeSession(QString *why)
  {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, why, PngEncodeError, PngEncodeWarning);
    if (png)
      info = png_create_info_struct(png);
  }
  ~TPngEncodeSession() { png_destroy_write_struct(&png, info ? &info : nullptr); }
  TPngEncodeSession(const TPngEncodeSession &) = delete;
  TPngEncodeSession &operator=(const TPngEncodeSession &) = delete;

  png_structp png = nullptr;
  png_infop info = nullptr;
};

} // namespace

QByteArray GisEncodePng(const QImage &image, const TGIS_PngEncodeOptions &options, QString *why)
{
  QString reason;
  if (image.isNull()) {
    if (why)
      *why = QStringLiteral("no image");
    return QByteArray();
  }
  const TPngEncodeLayout layout = PngEncodeLayoutOf(image, options.PaletteBits);
  std::vector<png_color> palette;
  if (layout.ColorType == PNG_COLOR_TYPE_PALETTE) {
    const QList<QRgb> table = layout.Rows.colorTable();
    // libpng refuses a palette longer than the bit depth can index. At 4 bits the limit is 16, so
    // a table of 256 colours is cut to its first 16. The alpha of the entries is not written.
    const qsizetype limit = qsizetype(1) << layout.BitDepth;
    for (qsizetype i = 0; i < std::min(table.size(), limit); ++i)
      palette.push_back(png_color{png_byte(qRed(table[i])), png_byte(qGreen(table[i])), png_byte(qBlue(table[i]))});
    if (palette.empty()) {
      if (why)
        *why = QStringLiteral("a palette image without colours");
      return QByteArray();
    }
  }
  std::vector<png_bytep> rows(size_t(layout.Rows.height()));
  // constScanLine does not detach the image, so no pixels are copied. The cast only satisfies
  // libpng's signature, since it works on its own copy of each row.
  for (int r = 0; r < layout.Rows.height(); ++r)
    rows[size_t(r)] = const_cast<png_bytep>(layout.Rows.constScanLine(r));

  QByteArray out;
  TPngEncodeSession session(&reason);
  if (!session.png || !session.info) {
    if (why)
      *why = QStringLiteral("libpng could not start");
    return QByteArray();
  }
  png_structp png = session.png;
  png_infop info = session.info;
  if (setjmp(png_jmpbuf(png))) {
    if (why)
      *why = reason.isEmpty() ? QStringLiteral("libpng failed") : reason;
    return QByteArray();
  }
  png_set_write_fn(png, &out, PngEncodeAppend, PngEncodeFlush);
  // A level of 12 becomes 9 and -1 becomes 0, so zlib's own default of -1 cannot be chosen.
  png_set_compression_level(png, std::clamp(options.Level, 0, 9));
  if (options.NoFilter)
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  // Comes before the palette, whose size png_set_PLTE checks against the depth set here.
  png_set_IHDR(png, info, png_uint_32(layout.Rows.width()), png_uint_32(layout.Rows.height()), layout.BitDepth,
               layout.ColorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (!palette.empty())
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
  png_write_info(png, info);
  // Indexed rows below 8 bits are handed over one index a byte; libpng packs them.
  if (layout.BitDepth < 8 && image.format() == QImage::Format_Indexed8)
    png_set_packing(png);
  // Format_Mono rows are already packed, which is why packing is requested for Format_Indexed8
  // alone. With it, a Mono row 16 pixels wide would be read as 16 bytes, though its pixels fill 2.
  png_write_image(png, rows.data());
  // Writes the closing chunk; the bytes are no complete picture before it.
  png_write_end(png, info);
  return out;
}
