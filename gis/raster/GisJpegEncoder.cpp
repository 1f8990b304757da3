#include "gis/raster/GisJpegEncoder.h"

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <vector>

namespace {

// The first output buffer: a 512 x 512 tile at the usual qualities fits without growing it.
constexpr qsizetype kJpegFirstOutputBytes = 64 * 1024;

// The rows libjpeg reads: the image's own rows when libjpeg takes its layout, else a converted copy.
struct TJpegEncodeRows
{
  QImage Rows;
  J_COLOR_SPACE ColorSpace = JCS_RGB;
  int Components = 3;
};

TJpegEncodeRows JpegEncodeRowsOf(const QImage &image, bool grey)
{
  if (grey)
    return {image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8),
            JCS_GRAYSCALE, 1};
  switch (image.format()) {
  case QImage::Format_Grayscale8:
    return {image, JCS_GRAYSCALE, 1};
  case QImage::Format_BGR888:
    return {image, JCS_EXT_BGR, 3};
  case QImage::Format_RGB888:
    return {image, JCS_RGB, 3};
  case QImage::Format_RGB32:
  case QImage::Format_ARGB32:
    // 0xAARRGGBB words: blue, green, red, alpha bytes in memory on a little-endian machine.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
      return {image, JCS_EXT_BGRX, 4};
    else
      return {image, JCS_EXT_XRGB, 4};
  default:
    return {image.convertToFormat(QImage::Format_RGB888), JCS_RGB, 3};
  }
}

// A destination that grows a byte array: doubled whenever libjpeg fills it, cut to the written
// length at the end.
struct TJpegByteArrayDestination
{
  jpeg_destination_mgr Manager{};
  QByteArray *Out = nullptr;
};

TJpegByteArrayDestination &JpegDestinationOf(j_compress_ptr cinfo)
{
  return *reinterpret_cast<TJpegByteArrayDestination *>(cinfo->dest);
}

void JpegDestinationStart(j_compress_ptr cinfo)
{
  TJpegByteArrayDestination &destination = JpegDestinationOf(cinfo);
  destination.Out->resize(kJpegFirstOutputBytes);
  destination.Manager.next_output_byte = reinterpret_cast<JOCTET *>(destination.Out->data());
  destination.Manager.free_in_buffer = size_t(destination.Out->size());
}

boolean JpegDestinationGrow(j_compress_ptr cinfo)
{
  // libjpeg calls this with the whole buffer written, whatever free_in_buffer says.
  TJpegByteArrayDestination &destination = JpegDestinationOf(cinfo);
  const qsizetype used = destination.Out->size();
  destination.Out->resize(2 * used);
  destination.Manager.next_output_byte = reinterpret_cast<JOCTET *>(destination.Out->data()) + used;
  destination.Manager.free_in_buffer = size_t(destination.Out->size() - used);
  return TRUE;
}

void JpegDestinationEnd(j_compress_ptr cinfo)
{
  TJpegByteArrayDestination &destination = JpegDestinationOf(cinfo);
  destination.Out->resize(destination.Out->size() - qsizetype(destination.Manager.free_in_buffer));
}

// libjpeg's error manager with a way back: the reason kept, the encoder left by longjmp.
struct TJpegEncodeErrors
{
  jpeg_error_mgr Manager{};
  std::jmp_buf Back{};
  QString *Why = nullptr;
};

[[noreturn]] void JpegEncodeError(j_common_ptr cinfo)
{
  auto *errors = reinterpret_cast<TJpegEncodeErrors *>(cinfo->err);
  if (errors->Why) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    *errors->Why = QString::fromLocal8Bit(message);
  }
  std::longjmp(errors->Back, 1);
}

void JpegEncodeWarning(j_common_ptr, int) {}

// Dots per inch as the JFIF header holds them.
UINT16 JpegDotsPerInch(long dotsPerInch) { return UINT16(std::clamp(dotsPerInch, 1L, 65535L)); }
UINT16 JpegDotsPerMetre(int dotsPerMetre) { return JpegDotsPerInch(std::lround(dotsPerMetre * 0.0254)); }

// The compression proper, with nothing to unwind between setjmp and longjmp: every object that
// owns memory lives in the caller.
bool JpegCompress(jpeg_compress_struct &cinfo, TJpegEncodeErrors &errors, TJpegByteArrayDestination &destination,
                  const QImage &image, const TJpegEncodeRows &rows, const TGIS_JpegEncodeOptions &options,
                  JSAMPROW *rowPointers)
{
  if (setjmp(errors.Back)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  cinfo.dest = &destination.Manager;
  cinfo.image_width = JDIMENSION(image.width());
  cinfo.image_height = JDIMENSION(image.height());
  cinfo.input_components = rows.Components;
  cinfo.in_color_space = rows.ColorSpace;
  jpeg_set_defaults(&cinfo);
  cinfo.density_unit = 1;
  const bool given = options.DotsPerInch > 0;
  cinfo.X_density = given ? JpegDotsPerInch(options.DotsPerInch) : JpegDotsPerMetre(image.dotsPerMeterX());
  cinfo.Y_density = given ? JpegDotsPerInch(options.DotsPerInch) : JpegDotsPerMetre(image.dotsPerMeterY());
  jpeg_set_quality(&cinfo, std::clamp(options.Quality, 1, 100), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height)
    jpeg_write_scanlines(&cinfo, rowPointers + cinfo.next_scanline, cinfo.image_height - cinfo.next_scanline);
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

} // namespace

QByteArray GisEncodeJpeg(const QImage &image, const TGIS_JpegEncodeOptions &options, QString *why)
{
  if (image.isNull()) {
    if (why)
      *why = QStringLiteral("no image");
    return QByteArray();
  }
  const TJpegEncodeRows rows = JpegEncodeRowsOf(image, options.Grey);
  std::vector<JSAMPROW> rowPointers(size_t(rows.Rows.height()));
  for (int y = 0; y < rows.Rows.height(); ++y)
    // libjpeg only reads the rows; its interface is not const.
    rowPointers[size_t(y)] = const_cast<JSAMPROW>(rows.Rows.constScanLine(y));

  QByteArray out;
  QString reason;
  TJpegEncodeErrors errors;
  errors.Why = &reason;
  jpeg_compress_struct cinfo{};
  cinfo.err = jpeg_std_error(&errors.Manager);
  errors.Manager.error_exit = JpegEncodeError;
  errors.Manager.emit_message = JpegEncodeWarning;
  TJpegByteArrayDestination destination;
  destination.Out = &out;
  destination.Manager.init_destination = JpegDestinationStart;
  destination.Manager.empty_output_buffer = JpegDestinationGrow;
  destination.Manager.term_destination = JpegDestinationEnd;
  if (!JpegCompress(cinfo, errors, destination, image, rows, options, rowPointers.data())) {
    if (why)
      *why = reason;
    return QByteArray();
  }
  return out;
}
