/*
 * Copies bytes between offsets in raw buffers; memmove keeps overlapping ranges correct.
 */
#include "gis/core/GisUtilsBits.h"

#include <cstring>

void GisMoveBytes(const void *source, qsizetype sourceOffset, void *destination, qsizetype destinationOffset,
                  qsizetype count)
{
  // A negative count cast to size_t would become enormous.
  if (count <= 0)
    return;
  std::memmove(static_cast<uint8_t *>(destination) + destinationOffset,
               static_cast<const uint8_t *>(source) + sourceOffset, size_t(count));
}
