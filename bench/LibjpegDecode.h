#pragma once

// libjpeg-turbo set up as the reference of the JPEG decoding benchmarks decodes: the accurate
// integer transform, no fancy upsampling, BGR output, at 1/scale.

#include <cstdint>
#include <cstdio>
#include <vector>

// After <cstdio>: the header uses FILE and size_t without including their headers.
#include <jpeglib.h>

// Starts the decode of the bytes, which must stay in place until jpeg_finish_decompress.
inline void StartLibjpegDecode(jpeg_decompress_struct &info, jpeg_error_mgr &errors, const std::vector<uint8_t> &bytes,
                               int scale = 1)
{
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = FALSE;
  info.out_color_space = JCS_EXT_BGR;
  info.scale_num = 1;
  info.scale_denom = unsigned(scale);
  jpeg_start_decompress(&info);
}
