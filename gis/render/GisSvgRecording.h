#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>
#include <type_traits>

// Reading and writing the little-endian values of an SVG recording.

inline constexpr int svgRecordHeaderSize = 23;
// Rotation, font size and anchor code before a text's characters.
inline constexpr int svgTextBlockHeaderSize = 20;

template <typename T>
void svgRecordPut(QByteArray &data, T value)
{
  static_assert(std::is_arithmetic_v<T>);
  char bytes[sizeof(T)];
  qToLittleEndian(value, bytes);
  data.append(bytes, sizeof(T));
}

template <typename T>
T svgRecordGet(const char *at)
{
  static_assert(std::is_arithmetic_v<T>);
  return qFromLittleEndian<T>(at);
}

// The fields of a record header.
struct T_SVGRecordHeader
{
  qint32 Kind;
  quint32 FillColor;
  quint8 BrushStyle;
  quint32 StrokeColor;
  qint32 WidthCode;
  quint8 PenStyle;
  qint32 Count;
  quint8 Visible;

  static T_SVGRecordHeader Read(const char *at)
  {
    return {svgRecordGet<qint32>(at),      svgRecordGet<quint32>(at + 4), svgRecordGet<quint8>(at + 8),
            svgRecordGet<quint32>(at + 9), svgRecordGet<qint32>(at + 13), svgRecordGet<quint8>(at + 17),
            svgRecordGet<qint32>(at + 18), svgRecordGet<quint8>(at + 22)};
  }
};
