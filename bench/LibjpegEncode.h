#pragma once

#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// After <cstdio>: the header uses FILE and size_t without including their headers.
#include <jpeglib.h>

// The picture as a JPEG file written by libjpeg at quality 90: 4:2:0 or 4:4:4, baseline or
// progressive.
inline std::vector<uint8_t> EncodeWithLibjpeg(const QImage &picture, bool subsampled, bool progressive)
{
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(rgb.width());
  info.image_height = JDIMENSION(rgb.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  info.comp_info[0].h_samp_factor = subsampled ? 2 : 1;
  info.comp_info[0].v_samp_factor = subsampled ? 2 : 1;
  if (progressive)
    jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uchar *>(rgb.constScanLine(int(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  free(buffer);
  jpeg_destroy_compress(&info);
  return bytes;
}
