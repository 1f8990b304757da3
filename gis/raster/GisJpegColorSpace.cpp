/*
 * Gathers colour hints from marker segments, then weighs them with the component count and ids, so
 * the segments must be noted before the colour space is asked for.
 */
#include "gis/raster/GisJpegColorSpace.h"

#include <cstring>

void JpegNoteColorMarker(int marker, const uint8_t *body, int size, T_jpegColorMarkers &markers)
{
  // Size is tested first so that no read leaves the body.
  if (marker == 0xE0 && size >= 5 && std::memcmp(body, "JFIF\0", 5) == 0)
    markers.SawJFIF = true;
  // "Adobe", version (2 bytes), flags0 (2), flags1 (2), transform (1).
  if (marker == 0xEE && size >= 12 && std::memcmp(body, "Adobe", 5) == 0)
    markers.AdobeTransform = body[11];
}

T_jpegColorSpace JpegColorSpaceOf(int components, const uint8_t *ids, const T_jpegColorMarkers &markers)
{
  switch (components) {
  case 3:
    if (markers.SawJFIF)
      return jpegColorYCbCr;
    if (markers.AdobeTransform >= 0)
      return markers.AdobeTransform == 0 ? jpegColorRGB : jpegColorYCbCr;
    return ids[0] == 'R' && ids[1] == 'G' && ids[2] == 'B' ? jpegColorRGB : jpegColorYCbCr;
  case 4:
    return markers.AdobeTransform <= 0 ? jpegColorCMYK : jpegColorYCCK;
  // Two components also end up here.
  default:
    return jpegColorGrey;
  }
}
