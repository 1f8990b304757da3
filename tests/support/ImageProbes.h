#pragma once

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Pixel probes for drawing tests: a pixel's red, green and blue as one comparable value, and the
// runs of one colour along a row.

struct Rgb
{
  int R;
  int G;
  int B;
  friend bool operator==(const Rgb &, const Rgb &) = default;
  friend std::ostream &operator<<(std::ostream &out, const Rgb &c)
  {
    return out << '(' << c.R << ", " << c.G << ", " << c.B << ')';
  }
};

// The plain colours drawing tests paint with and look for.
inline constexpr Rgb White{255, 255, 255};
inline constexpr Rgb Red{255, 0, 0};
inline constexpr Rgb Blue{0, 0, 255};
inline constexpr Rgb Yellow{255, 255, 0};

inline Rgb PixelAt(const QImage &image, int x, int y)
{
  const QRgb pixel = image.pixel(x, y);
  return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
}

// The row from x0 to x1 (inclusive) as text: '#' where the pixel is the colour, '.' elsewhere.
inline std::string RowPattern(const QImage &image, int y, int x0, int x1, Rgb color)
{
  std::string pattern;
  for (int x = x0; x <= x1; ++x)
    pattern += PixelAt(image, x, y) == color ? '#' : '.';
  return pattern;
}

// The same down a column.
inline std::string ColumnPattern(const QImage &image, int x, int y0, int y1, Rgb color)
{
  std::string pattern;
  for (int y = y0; y <= y1; ++y)
    pattern += PixelAt(image, x, y) == color ? '#' : '.';
  return pattern;
}

// The smallest rectangle holding every pixel that is not the background; null when there is none.
inline QRect InkBox(const QImage &image, Rgb background)
{
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!(PixelAt(image, x, y) == background))
        box = box.united(QRect(x, y, 1, 1));
  return box;
}

inline int CountPixels(const QImage &image, Rgb color)
{
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += PixelAt(image, x, y) == color;
  return count;
}
