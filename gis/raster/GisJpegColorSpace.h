#pragma once

#include <cstdint>

// What the stored components of a JPEG frame mean.
enum T_jpegColorSpace : uint8_t {
  jpegColorGrey,  // one component
  jpegColorYCbCr, // Y, Cb, Cr
  jpegColorRGB,   // R, G, B as they are
  jpegColorCMYK,  // C, M, Y, K, inverted as Adobe writes them (255 is no ink)
  jpegColorYCCK,  // Y, Cb, Cr of the inverted C, M, Y, then K as in CMYK
};

// The colour markers of the segments before the scan: a JFIF APP0 and the transform of an Adobe
// APP14 (-1 without one).
struct T_jpegColorMarkers
{
  bool SawJFIF = false;
  int AdobeTransform = -1;
};

// Notes what the first bytes of an APP0 (0xE0) or APP14 (0xEE) segment's body say; other markers
// and bodies too short to say anything leave the markers as they are.
void JpegNoteColorMarker(int marker, const uint8_t *body, int size, T_jpegColorMarkers &markers);

// The colour space libjpeg gives a frame of these components (ids in frame order): three
// components are YCbCr with JFIF, else by the Adobe transform (0 RGB, others YCbCr), else RGB when
// the ids are 'R', 'G', 'B'; four components are CMYK without an Adobe marker or with transform 0,
// else YCCK. The markers win over what the ids suggest.
T_jpegColorSpace JpegColorSpaceOf(int components, const uint8_t *ids, const T_jpegColorMarkers &markers);
