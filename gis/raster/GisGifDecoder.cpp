#include "gis/raster/GisGifDecoder.h"

#include "gis/raster/GisGifLzw.h"

#include <QColor>
#include <QRect>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int GifHeaderBytes = 13;  // signature, logical screen descriptor
constexpr int GifImageDescriptorBytes = 9;
constexpr uint8_t GifImageSeparator = 0x2C;
constexpr uint8_t GifExtensionIntroducer = 0x21;
constexpr uint8_t GifTrailer = 0x3B;
constexpr uint8_t GifGraphicControlLabel = 0xF9;
constexpr uint8_t GifTableFlag = 0x80;
constexpr uint8_t GifInterlaceFlag = 0x40;
constexpr int GifSmallestCodeSize = 1;
constexpr int GifLargestCodeSize = 8;
// No LZW code stands for more indices than the table has entries.
constexpr qint64 GifLongestString = 4096;
// A screen larger than its image is drawn whole up to this many pixels, and beyond them up to
// this many times the image.
constexpr qint64 GifScreenFloorPixels = 4096 * 4096;
constexpr qint64 GifScreenPerImagePixel = 16;
// Indices beyond the colour table, and the clear pixels' colour where no table gives one.
constexpr QRgb GifClearWhite = 0x00FFFFFF;

// The interlaced passes: first row and row step.
constexpr std::array<std::array<int, 2>, 4> GifInterlacePasses{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};

struct TGifImage
{
  int ScreenWidth = 0;
  int ScreenHeight = 0;
  int Background = -1;  // index into the global table; -1 without one
  int Transparent = -1;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Interlaced = false;
  int MinimumCodeSize = 0;
  // 256 colours: the table's, then clear white (black for every index up to the table's size when
  // the picture has no table, as the platform's reader has it).
  std::array<QRgb, 256> Colours{};
  std::array<QRgb, 256> GlobalColours{};
  std::vector<uint8_t> Data;
  // The file ends inside the image data.
  bool Truncated = false;
};

// Reads the picture's blocks up to the first image's data, checking every length against the bytes.
class TGifParser
{
public:
  explicit TGifParser(const QByteArray &_bytes)
      : bytes(reinterpret_cast<const uint8_t *>(_bytes.constData())), size(std::size_t(_bytes.size()))
  {
  }

  // The first image, or the reason in _why.
  bool Parse(TGifImage &_image, QString &_why);

private:
  bool has(std::size_t _count) const { return size - at >= _count; }
  int little16(std::size_t _at) const { return int(bytes[_at]) | (int(bytes[_at + 1]) << 8); }
  bool readTable(uint8_t _flags, std::array<QRgb, 256> &_colours, QString &_why);
  bool skipSubBlocks(QString &_why);
  bool readExtension(TGifImage &_image, QString &_why);
  void readData(TGifImage &_image);

  const uint8_t *bytes;
  std::size_t size;
  std::size_t at = 0;
};

bool TGifParser::readTable(uint8_t _flags, std::array<QRgb, 256> &_colours, QString &_why)
{
  const int count = 2 << (_flags & 7);
  _colours.fill(GifClearWhite);
  if (!(_flags & GifTableFlag)) {
    std::fill_n(_colours.begin(), std::min(count + 1, 256), QRgb(0));
    return true;
  }
  if (!has(std::size_t(3 * count))) {
    _why = QStringLiteral("the GIF ends inside a colour table at byte %1").arg(at);
    return false;
  }
  for (int i = 0; i < count; ++i, at += 3)
    _colours[std::size_t(i)] = qRgb(bytes[at], bytes[at + 1], bytes[at + 2]);
  return true;
}

bool TGifParser::skipSubBlocks(QString &_why)
{
  while (has(1)) {
    const std::size_t length = bytes[at++];
    if (length == 0)
      return true;
    if (!has(length))
      break;
    at += length;
  }
  _why = QStringLiteral("the GIF ends inside an extension");
  return false;
}

bool TGifParser::readExtension(TGifImage &_image, QString &_why)
{
  if (!has(1)) {
    _why = QStringLiteral("the GIF ends inside an extension");
    return false;
  }
  const uint8_t label = bytes[at++];
  // The graphic control extension's first block: flags, delay (2 bytes), transparent index.
  if (label == GifGraphicControlLabel && has(5) && bytes[at] >= 4)
    _image.Transparent = (bytes[at + 1] & 1) ? bytes[at + 4] : -1;
  return skipSubBlocks(_why);
}

void TGifParser::readData(TGifImage &_image)
{
  while (has(1)) {
    const std::size_t length = bytes[at++];
    if (length == 0)
      return;
    const std::size_t available = std::min(length, size - at);
    _image.Data.insert(_image.Data.end(), bytes + at, bytes + at + available);
    at += available;
  }
  _image.Truncated = true;
}

bool TGifParser::Parse(TGifImage &_image, QString &_why)
{
  if (size < GifHeaderBytes || (std::memcmp(bytes, "GIF87a", 6) != 0 && std::memcmp(bytes, "GIF89a", 6) != 0)) {
    _why = QStringLiteral("not a GIF87a or GIF89a picture");
    return false;
  }
  _image.ScreenWidth = little16(6);
  _image.ScreenHeight = little16(8);
  const uint8_t screenFlags = bytes[10];
  at = GifHeaderBytes;
  if (!readTable(screenFlags, _image.GlobalColours, _why))
    return false;
  if (screenFlags & GifTableFlag)
    _image.Background = bytes[11];
  for (;;) {
    if (!has(1)) {
      _why = QStringLiteral("the GIF ends before its first image");
      return false;
    }
    const uint8_t introducer = bytes[at++];
    if (introducer == GifImageSeparator)
      break;
    if (introducer == GifTrailer) {
      _why = QStringLiteral("the GIF ends before its first image");
      return false;
    }
    if (introducer != GifExtensionIntroducer) {
      _why = QStringLiteral("the GIF has an unknown block 0x%1 at byte %2")
                 .arg(introducer, 2, 16, QLatin1Char('0'))
                 .arg(at - 1);
      return false;
    }
    if (!readExtension(_image, _why))
      return false;
  }
  if (!has(GifImageDescriptorBytes + 1)) {
    _why = QStringLiteral("the GIF ends inside its image descriptor");
    return false;
  }
  _image.Left = little16(at);
  _image.Top = little16(at + 2);
  _image.Width = little16(at + 4);
  _image.Height = little16(at + 6);
  const uint8_t imageFlags = bytes[at + 8];
  _image.Interlaced = (imageFlags & GifInterlaceFlag) != 0;
  at += GifImageDescriptorBytes;
  _image.Colours = _image.GlobalColours;
  if ((imageFlags & GifTableFlag) && !readTable(imageFlags, _image.Colours, _why))
    return false;
  if (!has(1)) {
    _why = QStringLiteral("the GIF ends before its image data");
    return false;
  }
  _image.MinimumCodeSize = bytes[at++];
  readData(_image);
  return true;
}

// The logical screen, or the image's own extent when the screen declares no size.
QSize GifScreenSize(const TGifImage &_image)
{
  return {_image.ScreenWidth > 0 ? _image.ScreenWidth : _image.Left + _image.Width,
          _image.ScreenHeight > 0 ? _image.ScreenHeight : _image.Top + _image.Height};
}

// Why the image cannot be decoded before anything of its size is allocated; empty when it can.
QString GifImageRefusal(const TGifImage &_image)
{
  if (_image.Width == 0 || _image.Height == 0)
    return QStringLiteral("the GIF's image is empty (%1 x %2 pixels)").arg(_image.Width).arg(_image.Height);
  if (_image.MinimumCodeSize < GifSmallestCodeSize || _image.MinimumCodeSize > GifLargestCodeSize)
    return QStringLiteral("the GIF's LZW minimum code size %1 is not between %2 and %3")
        .arg(_image.MinimumCodeSize)
        .arg(GifSmallestCodeSize)
        .arg(GifLargestCodeSize);
  const qint64 codes = qint64(_image.Data.size()) * 8 / (_image.MinimumCodeSize + 1);
  const qint64 pixels = qint64(_image.Width) * _image.Height;
  if (codes * GifLongestString < pixels && _image.Truncated)
    return QStringLiteral("the GIF ends inside its image data");
  if (codes * GifLongestString < pixels)
    return QStringLiteral("the GIF declares %1 x %2 pixels, more than its %3 bytes of image data can hold")
        .arg(_image.Width)
        .arg(_image.Height)
        .arg(_image.Data.size());
  return QString();
}

// The part of the screen the decoder draws: the whole screen up to GifScreenFloorPixels, or up to
// GifScreenPerImagePixel times the image; beyond, only the image's rectangle on it. The screen
// beyond the image is one colour the file never fills: a few bytes may declare gigabytes of it.
QRect GifDrawnArea(const TGifImage &_image)
{
  const QRect screen(QPoint(0, 0), GifScreenSize(_image));
  const qint64 pixels = qint64(_image.Width) * _image.Height;
  if (qint64(screen.width()) * screen.height() <= std::max(GifScreenFloorPixels, GifScreenPerImagePixel * pixels))
    return screen;
  const QRect image = QRect(_image.Left, _image.Top, _image.Width, _image.Height) & screen;
  // An image wholly off the screen leaves it clear: one pixel of the clear colour stands for it.
  return image.isEmpty() ? QRect(0, 0, 1, 1) : image;
}

// Where the image does not lie, the screen is cleared as the platform's reader clears it: to the
// transparent index's colour made clear, else to the background colour, else to black.
QRgb GifClearColour(const TGifImage &_image)
{
  if (_image.Transparent >= 0)
    return _image.Colours[std::size_t(_image.Transparent)] & GifClearWhite;
  if (_image.Background >= 0)
    return _image.GlobalColours[std::size_t(_image.Background)];
  return qRgb(0, 0, 0);
}

// The canvas of the drawn area, cleared; an image covering the whole screen leaves its transparent
// pixels clear black, as the platform's reader does.
QImage GifCanvas(const TGifImage &_image, const QRect &_area)
{
  QImage canvas(_area.size(), _image.Transparent >= 0 ? QImage::Format_ARGB32 : QImage::Format_BGR888);
  if (canvas.isNull())
    return canvas;
  const QSize screen = GifScreenSize(_image);
  const bool covered = _image.Left == 0 && _image.Top == 0 && _image.Width >= screen.width() &&
                       _image.Height >= screen.height();
  canvas.fill(QColor::fromRgba(covered ? 0 : GifClearColour(_image)));
  return canvas;
}

// Writes one row of indices onto the canvas of the area at its place; the transparent index leaves
// the canvas. The area begins at or before the image on both axes.
void GifPaintRow(QImage &_canvas, const QPoint &_origin, const TGifImage &_image, int _row, const uint8_t *_indices,
                 int _count)
{
  const int y = _image.Top + _row - _origin.y();
  const int left = _image.Left - _origin.x();
  if (y >= _canvas.height() || left >= _canvas.width())
    return;
  const int count = std::min(_count, _canvas.width() - left);
  uchar *line = _canvas.scanLine(y);
  if (_canvas.format() == QImage::Format_ARGB32) {
    auto *pixels = reinterpret_cast<QRgb *>(line) + left;
    for (int i = 0; i < count; ++i)
      if (_indices[i] != _image.Transparent)
        pixels[i] = _image.Colours[_indices[i]];
    return;
  }
  uchar *pixels = line + 3 * std::size_t(left);
  for (int i = 0; i < count; ++i, pixels += 3) {
    const QRgb colour = _image.Colours[_indices[i]];
    pixels[0] = uchar(qBlue(colour));
    pixels[1] = uchar(qGreen(colour));
    pixels[2] = uchar(qRed(colour));
  }
}

// The image's rows in the order its data gives them.
std::vector<int> GifRowOrder(const TGifImage &_image)
{
  std::vector<int> rows;
  rows.reserve(std::size_t(_image.Height));
  if (!_image.Interlaced) {
    for (int row = 0; row < _image.Height; ++row)
      rows.push_back(row);
    return rows;
  }
  for (const auto &[start, step] : GifInterlacePasses)
    for (int row = start; row < _image.Height; row += step)
      rows.push_back(row);
  return rows;
}

// Why the whole screen is not drawn for a caller that needs it whole; empty when it is.
QString GifScreenRefusal(const TGifImage &_image)
{
  const QSize screen = GifScreenSize(_image);
  if (GifDrawnArea(_image).size() == screen)
    return QString();
  return QStringLiteral("the GIF's logical screen of %1 x %2 pixels is far larger than its image of %3 x %4 pixels")
      .arg(screen.width())
      .arg(screen.height())
      .arg(_image.Width)
      .arg(_image.Height);
}

// Draws the parsed image onto the canvas of its drawn area; the reason when its data is damaged.
QString GifDraw(const TGifImage &_image, TGIS_GifScreen &_drawn)
{
  const QRect area = GifDrawnArea(_image);
  QImage canvas = GifCanvas(_image, area);
  if (canvas.isNull())
    return QStringLiteral("not enough memory for the picture");
  TGIS_GifLzwReader lzw(_image.Data.data(), _image.Data.size(), _image.MinimumCodeSize);
  std::vector<uint8_t> indices(std::size_t(_image.Width));
  bool complete = true;
  for (const int row : GifRowOrder(_image)) {
    const int count = lzw.Read(indices.data(), _image.Width);
    GifPaintRow(canvas, area.topLeft(), _image, row, indices.data(), count);
    if (count < _image.Width) {
      complete = false;
      break;
    }
  }
  if (!lzw.Damage().isEmpty())
    return QStringLiteral("the GIF's image data is damaged: ") + lzw.Damage();
  if (_image.Truncated && !complete && !lzw.Ended())
    return QStringLiteral("the GIF ends inside its image data");
  _drawn.Drawn = std::move(canvas);
  _drawn.Screen = GifScreenSize(_image);
  _drawn.DrawnAt = area.topLeft();
  _drawn.Clear = GifClearColour(_image);
  return QString();
}

// The picture drawn, or nothing with the reason in _why; a caller needing the whole screen has a
// screen far larger than its image refused before anything is drawn.
TGIS_GifScreen GifDecode(const QByteArray &_bytes, bool _wholeScreen, QString *_why)
{
  QString reason;
  TGifImage image;
  TGifParser parser(_bytes);
  if (parser.Parse(image, reason))
    reason = GifImageRefusal(image);
  if (reason.isEmpty() && _wholeScreen)
    reason = GifScreenRefusal(image);
  TGIS_GifScreen drawn;
  if (reason.isEmpty())
    reason = GifDraw(image, drawn);
  if (!reason.isEmpty() && _why)
    *_why = reason;
  return drawn;
}

} // namespace

TGIS_GifScreen GisDecodeGifOnScreen(const QByteArray &bytes, QString *why) { return GifDecode(bytes, false, why); }

QImage GisDecodeGif(const QByteArray &bytes, QString *why) { return GifDecode(bytes, true, why).Drawn; }

QSize GisGifDrawnSize(const QByteArray &bytes)
{
  TGifImage image;
  QString reason;
  TGifParser parser(bytes);
  if (!parser.Parse(image, reason))
    return QSize();
  return GifDrawnArea(image).size();
}
