#pragma once

#include "gis/render/GisCgmDrawing.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <initializer_list>

// Reading the CGM fixtures and writing binary CGM elements byte by byte for the CGM tests.

inline QString CgmFixturePath(const char *name)
{
  return QStringLiteral(CARTEVA_TEST_FIXTURES "/cgm/") + QLatin1String(name);
}

inline QByteArray CgmFixtureBytes(const char *name)
{
  QFile file(CgmFixturePath(name));
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// One binary element: the header word (class in bits 15-12, id in 11-5, length in 4-0, or 31 and a
// long-form length word for more than 30 bytes), the parameter bytes, a padding byte after an odd
// length.
inline QByteArray CgmElement(int elementClass, int id, const QByteArray &parameters)
{
  QByteArray out;
  const int length = int(parameters.size());
  const int shortLength = length > 30 ? 31 : length;
  const int header = (elementClass << 12) | (id << 5) | shortLength;
  out.append(char(header >> 8)).append(char(header & 0xFF));
  if (shortLength == 31)
    out.append(char(length >> 8)).append(char(length & 0xFF));
  out.append(parameters);
  if (length % 2 == 1)
    out.append('\0');
  return out;
}

// Big-endian bytes of each value, `width` bytes wide.
inline QByteArray CgmBytes(int width, std::initializer_list<std::int64_t> values)
{
  QByteArray out;
  for (const std::int64_t value : values)
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
      out.append(char((std::uint64_t(value) >> shift) & 0xFF));
  return out;
}

// Begin metafile (0/1) with an empty name: the zero first byte marks the binary encoding.
inline QByteArray CgmBeginMetafile() { return CgmElement(0, 1, QByteArray(1, '\0')); }
// End metafile (0/2).
inline QByteArray CgmEndMetafile() { return CgmElement(0, 2, QByteArray()); }
