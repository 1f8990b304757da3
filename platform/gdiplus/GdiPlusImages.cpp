/*
 * Implements GDI+ images on Qt: bitmaps held in a QImage and metafiles recorded into a QPicture,
 * with the calls that create, lock and draw them. An image carries a surface through which a
 * graphics can paint into it, over the pixels for a bitmap and over the recording painter for a
 * metafile. Code that reads or changes pixel data first goes through GpImage::Read, which ends the
 * surface's work on them. A metafile is recorded first and played afterwards; deleting its
 * graphics marks the change. Graphics made from an image point into it, so they must be deleted
 * before it.
 */
#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/GdiPlusPainting.h"

#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiSurface.h"

#include <QFile>
#include <QIODevice>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace GdiPlus {

namespace {

// Qt stores resolution as whole dots per metre, so a value in dots per inch is rounded on the way
// in: 96 becomes 3779.53, stored as 3780, and reads back as about 96.01.
constexpr double InchesPerMetre = 39.37007874015748;

// The 24-bit format keeps blue in the lowest byte, which is why it maps to BGR888 and not RGB888.
// Formats beyond these three are refused by GdipCreateBitmapFromScan0.
QImage::Format QtFormat(std::int32_t format)
{
  switch (format) {
  case PixelFormat24bppRGB: return QImage::Format_BGR888;
  case PixelFormat32bppRGB: return QImage::Format_RGB32;
  case PixelFormat32bppARGB: return QImage::Format_ARGB32;
  default: return QImage::Format_Invalid;
  }
}

std::int32_t FormatOf(const QImage &image)
{
  switch (image.format()) {
  case QImage::Format_BGR888: return PixelFormat24bppRGB;
  case QImage::Format_RGB32: return PixelFormat32bppRGB;
  default: return PixelFormat32bppARGB;
  }
}

GpImage *NewBitmap(const QImage &pixels)
{
  auto *bitmap = new GpImage(GpImage::Bitmap);
  // The constructor gave the surface the address of the Pixels member. Assigning to that member
  // swaps the contents and keeps the address, so the surface sees the new image.
  bitmap->Pixels = pixels;
  bitmap->Format = FormatOf(pixels);
  return bitmap;
}

// A picture read as a bitmap: 32-bit ARGB when it has alpha, else 24-bit.
GpStatus ReadPicture(QImageReader &reader, GpImage **bitmap)
{
  QImage image = reader.read();
  if (image.isNull())
    return reader.error() == QImageReader::FileNotFoundError ? FileNotFound : UnknownImageFormat;
  // The reader may deliver many formats; converting here leaves two that FormatOf names exactly.
  // The test looks at the format, not the pixels, so a fully opaque picture with an alpha channel
  // still becomes ARGB.
  image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_BGR888);
  *bitmap = NewBitmap(image);
  return Ok;
}

// Multiplies the row (red, green, blue, alpha, 1) by the matrix, so the fifth matrix row adds
// constants. A red of 100 is 0.392; with a factor of 1 and a constant of 0.2 it becomes 0.592,
// which is 151 as a byte.
QRgb ApplyMatrix(QRgb pixel, const ColorMatrix &matrix)
{
  const float in[5] = {qRed(pixel) / 255.0f, qGreen(pixel) / 255.0f, qBlue(pixel) / 255.0f, qAlpha(pixel) / 255.0f,
                       1.0f};
  float out[4];
  for (int column = 0; column < 4; ++column) {
    float sum = 0;
    for (int row = 0; row < 5; ++row)
      sum += in[row] * matrix.m[row][column];
    // Without the clamp, a sum such as 1.3 would exceed 255 and be cut to a wrong byte when the
    // colour is packed.
    out[column] = std::clamp(sum, 0.0f, 1.0f);
  }
  auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
  return qRgba(byte(out[0]), byte(out[1]), byte(out[2]), byte(out[3]));
}

// Both ends belong to the range, and red, green and blue must all lie within it. Alpha is ignored,
// and a channel whose low value is above its high one matches nothing.
bool InKeyRange(QRgb pixel, ARGB low, ARGB high)
{
  return qRed(pixel) >= qRed(low) && qRed(pixel) <= qRed(high) && qGreen(pixel) >= qGreen(low) &&
         qGreen(pixel) <= qGreen(high) && qBlue(pixel) >= qBlue(low) && qBlue(pixel) <= qBlue(high);
}

// The source rectangle of the pixels with the attributes applied: keyed colours transparent, then
// the colour matrix.
QImage Attributed(const QImage &pixels, const QRect &source, const GpImageAttributes &attributes)
{
  // Works on a separate copy, so the bitmap keeps its colours. The conversion to 32 bits is what
  // lets the loop treat a row as an array of QRgb.
  QImage result = pixels.copy(source).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < result.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x) {
      // The key is compared with the original colour, before the matrix. A keyed pixel skips the
      // matrix, since a constant in its alpha column could make the pixel visible again.
      if (attributes.Keyed && InKeyRange(line[x], attributes.KeyLow, attributes.KeyHigh)) {
        line[x] = 0;
        continue;
      }
      if (attributes.Matrix)
        line[x] = ApplyMatrix(line[x], *attributes.Matrix);
    }
  }
  return result;
}

} // namespace

// A bitmap's surface points at the Pixels member of this very object, so the object must stay at
// its address. A metafile has no surface yet; GdipRecordMetafileI adds it once the recorder runs.
GpImage::GpImage(TKind kind) : Kind(kind)
{
  if (kind == Bitmap)
    Surface = std::make_unique<Gdi::TSurface>(&Pixels);
}

// The order matters: the surface was given a pointer to the pixels or the recorder, so it goes
// first, and the recorder is ended while the picture it writes to still exists.
GpImage::~GpImage()
{
  Surface.reset();
  EndRecording();
}

// May be called repeatedly: both deleting a graphics and destroying the image come here, and an
// ended recorder is left alone.
void GpImage::EndRecording()
{
  if (Recorder && Recorder->isActive())
    Recorder->end();
}

// Returns the member itself, not a copy, so changes made through the reference change the bitmap.
// Taking Pixels directly for pixel access would skip the End call.
QImage &GpImage::Read()
{
  if (Surface)
    Surface->End();
  return Pixels;
}

GpStatus GdipCreateImageAttributes(GpImageAttributes **attributes)
{
  if (!attributes)
    return InvalidParameter;
  *attributes = new GpImageAttributes;
  return Ok;
}

GpStatus GdipDisposeImageAttributes(GpImageAttributes *attributes)
{
  if (!attributes)
    return InvalidParameter;
  delete attributes;
  return Ok;
}

GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes *attributes, int /*type*/, bool enable,
                                           const ColorMatrix *colorMatrix, const ColorMatrix * /*grayMatrix*/,
                                           int /*flags*/)
{
  // Enabling needs a matrix; disabling does not and ignores one that is passed. The matrix is
  // copied, so the caller may discard its own afterwards.
  if (!attributes || (enable && !colorMatrix))
    return InvalidParameter;
  if (enable)
    attributes->Matrix = *colorMatrix;
  else
    attributes->Matrix.reset();
  return Ok;
}

GpStatus GdipSetImageAttributesColorKeys(GpImageAttributes *attributes, int /*type*/, bool enable, ARGB low, ARGB high)
{
  if (!attributes)
    return InvalidParameter;
  // The range is stored even when keying is switched off; drawing looks at Keyed before it uses
  // the range.
  attributes->Keyed = enable;
  attributes->KeyLow = low;
  attributes->KeyHigh = high;
  return Ok;
}

GpStatus GdipGetImageWidth(GpImage *image, std::uint32_t *width)
{
  if (!width)
    return InvalidParameter;
  *width = 0;
  if (!image)
    return InvalidParameter;
  *width = static_cast<std::uint32_t>(image->Kind == GpImage::Bitmap ? image->Pixels.width() : image->Frame.width());
  return Ok;
}

GpStatus GdipGetImageHeight(GpImage *image, std::uint32_t *height)
{
  if (!height)
    return InvalidParameter;
  *height = 0;
  if (!image)
    return InvalidParameter;
  *height =
      static_cast<std::uint32_t>(image->Kind == GpImage::Bitmap ? image->Pixels.height() : image->Frame.height());
  return Ok;
}

// A metafile has no pixels of its own and reports 32-bit RGB. For a bitmap this is the recorded
// format, which GdipBitmapLockBits demands back exactly.
GpStatus GdipGetImagePixelFormat(GpImage *image, std::int32_t *format)
{
  if (!format)
    return InvalidParameter;
  *format = 0;
  if (!image)
    return InvalidParameter;
  *format = image->Kind == GpImage::Bitmap ? image->Format : PixelFormat32bppRGB;
  return Ok;
}

GpStatus GdipDisposeImage(GpImage *image)
{
  if (!image)
    return InvalidParameter;
  delete image;
  return Ok;
}

GpStatus GdipCreateBitmapFromFile(const char16_t *filename, GpImage **bitmap)
{
  if (!bitmap)
    return InvalidParameter;
  *bitmap = nullptr;
  if (!filename)
    return InvalidParameter;
  const QString path = QString::fromUtf16(filename);
  // Checked before the reader is made, so that a missing file is told apart from one that cannot
  // be decoded.
  if (!QFile::exists(path))
    return FileNotFound;
  QImageReader reader(path);
  return ReadPicture(reader, bitmap);
}

GpStatus GdipCreateBitmapFromStream(QIODevice *stream, GpImage **bitmap)
{
  if (!bitmap)
    return InvalidParameter;
  *bitmap = nullptr;
  if (!stream || !stream->isReadable())
    return InvalidParameter;
  // Reading starts at the stream's current position, and the stream remains the caller's to close.
  QImageReader reader(stream);
  return ReadPicture(reader, bitmap);
}

GpStatus GdipCreateBitmapFromScan0(int width, int height, int stride, std::int32_t format, const std::uint8_t *scan0,
                                   GpImage **bitmap)
{
  if (!bitmap)
    return InvalidParameter;
  *bitmap = nullptr;
  const QImage::Format qtFormat = QtFormat(format);
  if (width <= 0 || height <= 0 || qtFormat == QImage::Format_Invalid)
    return InvalidParameter;
  QImage pixels(width, height, qtFormat);
  // Qt reports a failed allocation, or dimensions too large for it, as a null image.
  if (pixels.isNull())
    return OutOfMemory;
  // QImage leaves new memory as it was: a new bitmap starts fully transparent.
  pixels.fill(0);
  if (scan0) {
    const qsizetype step = stride > 0 ? stride : pixels.bytesPerLine();
    // The two row lengths can differ, so the shorter one is copied. Three 24-bit pixels take 9
    // bytes, which Qt pads to 12: with a stride of 9, 9 bytes are copied per row, and with a
    // stride of 16, 12 are copied and the source still advances by 16.
    const qsizetype rowBytes = std::min(step, pixels.bytesPerLine());
    for (int y = 0; y < height; ++y)
      std::copy_n(scan0 + y * step, rowBytes, pixels.scanLine(y));
  }
  *bitmap = NewBitmap(pixels);
  (*bitmap)->Format = format;
  return Ok;
}

GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE /*palette*/, GpImage **bitmap)
{
  if (!bitmap)
    return InvalidParameter;
  *bitmap = nullptr;
  // The pixels are copied below, so the new bitmap does not depend on the handle afterwards or
  // share later changes with it.
  const QImage *source = Gdi::BitmapImage(hbm);
  if (!source)
    return InvalidParameter;
  *bitmap = NewBitmap(source->copy());
  return Ok;
}

// Gives the caller a pointer straight into the bitmap's pixels, with no buffer between. Writes
// take effect at once, and the pointer is meant for use until GdipBitmapUnlockBits.
GpStatus GdipBitmapLockBits(GpImage *bitmap, const GpRect *rect, int /*flags*/, std::int32_t format, BitmapData *data)
{
  if (!data)
    return InvalidParameter;
  *data = {};
  if (!bitmap || bitmap->Kind != GpImage::Bitmap)
    return InvalidParameter;
  if (bitmap->Locked)
    return WrongState;
  QImage &pixels = bitmap->Read();
  const QRect whole = pixels.rect();
  const QRect wanted = rect ? QRect(rect->X, rect->Y, rect->Width, rect->Height) : whole;
  // The rectangle must be non-empty and lie wholly inside the bitmap, because the caller will
  // address memory from it directly.
  if (wanted.isEmpty() || !whole.contains(wanted))
    return InvalidParameter;
  // Since the real pixels are handed out, there is no conversion: a format other than the bitmap's
  // own is turned down.
  if (format != bitmap->Format)
    return NotImplemented;
  const int bytesPerPixel = pixels.depth() / 8;
  data->Width = static_cast<std::uint32_t>(wanted.width());
  data->Height = static_cast<std::uint32_t>(wanted.height());
  // The stride is that of the whole bitmap even for a smaller rectangle, so adding it leads to the
  // same column in the next row.
  data->Stride = static_cast<std::int32_t>(pixels.bytesPerLine());
  data->PixelFormat = format;
  // The non-const scanLine first separates the pixels from any other QImage sharing them, so
  // writes reach this bitmap alone. In a 24-bit bitmap 4 pixels wide, with 12 bytes per row, left
  // 2 and top 1 give 12 + 2 * 3 = 18 bytes from the start.
  data->Scan0 = pixels.scanLine(wanted.top()) + static_cast<std::ptrdiff_t>(wanted.left()) * bytesPerPixel;
  bitmap->Locked = true;
  return Ok;
}

// Nothing has to be copied back, as the caller worked on the pixels themselves; ending the lock
// permits the next one.
GpStatus GdipBitmapUnlockBits(GpImage *bitmap, BitmapData *data)
{
  if (!bitmap || !data || !bitmap->Locked)
    return InvalidParameter;
  bitmap->Locked = false;
  return Ok;
}

GpStatus GdipBitmapSetResolution(GpImage *bitmap, float xdpi, float ydpi)
{
  if (!bitmap || bitmap->Kind != GpImage::Bitmap || xdpi <= 0 || ydpi <= 0)
    return InvalidParameter;
  QImage &pixels = bitmap->Read();
  pixels.setDotsPerMeterX(static_cast<int>(std::lround(xdpi * InchesPerMetre)));
  pixels.setDotsPerMeterY(static_cast<int>(std::lround(ydpi * InchesPerMetre)));
  return Ok;
}

GpStatus GdipBitmapSetDevicePixelRatio(GpImage *bitmap, double ratio)
{
  // Written as a negated comparison so that NaN is refused along with zero and negative ratios.
  if (!bitmap || bitmap->Kind != GpImage::Bitmap || !(ratio > 0))
    return InvalidParameter;
  // The ratio changes the drawn size, not the pixels: at a ratio of 2, GdipDrawImageI shows a
  // bitmap 100 pixels wide over 50 units.
  bitmap->Read().setDevicePixelRatio(ratio);
  return Ok;
}

GpStatus GdipCreateMetafileFromWmf(std::uintptr_t, bool, const WmfPlaceableFileHeader *, GpImage **metafile)
{
  if (metafile)
    *metafile = nullptr;
  return NotImplemented;
}

GpStatus GdipRecordMetafileI(HDC /*referenceHdc*/, int /*type*/, const GpRect *frameRect, int /*frameUnit*/,
                             const char16_t * /*description*/, GpImage **metafile)
{
  if (!metafile)
    return InvalidParameter;
  *metafile = nullptr;
  if (!frameRect || frameRect->Width <= 0 || frameRect->Height <= 0)
    return InvalidParameter;
  auto *made = new GpImage(GpImage::Metafile);
  made->Frame = QRect(frameRect->X, frameRect->Y, frameRect->Width, frameRect->Height);
  made->Recording.setBoundingRect(made->Frame);
  made->Recorder = std::make_unique<QPainter>();
  // The recorder must be running before a surface is built on it. If it fails to start, deleting
  // the image is enough, because EndRecording passes over an inactive painter.
  if (!made->Recorder->begin(&made->Recording)) {
    delete made;
    return GenericError;
  }
  made->Surface = std::make_unique<Gdi::TSurface>(made->Recorder.get(), made->Frame.size());
  *metafile = made;
  return Ok;
}

GpStatus GdipGetImageGraphicsContext(GpImage *image, GpGraphics **graphics)
{
  if (!graphics)
    return InvalidParameter;
  *graphics = nullptr;
  if (!image || !image->Surface)
    return InvalidParameter;
  // A metafile gives out a graphics while it is being recorded; after the first such graphics is
  // deleted, this returns WrongState.
  if (image->Kind == GpImage::Metafile && !(image->Recorder && image->Recorder->isActive()))
    return WrongState;
  auto *made = new GpGraphics;
  made->Surface = image->Surface.get();
  made->Image = image;
  // A bitmap passes on its own resolution, converted back from dots per metre. A metafile has none
  // to pass on, so its graphics keeps the default values.
  if (image->Kind == GpImage::Bitmap) {
    made->DpiX = image->Pixels.dotsPerMeterX() / InchesPerMetre;
    made->DpiY = image->Pixels.dotsPerMeterY() / InchesPerMetre;
  }
  *graphics = made;
  return Ok;
}

GpStatus GdipDrawImageI(GpGraphics *graphics, GpImage *image, int x, int y)
{
  if (!graphics || !image)
    return InvalidParameter;
  if (image->Kind == GpImage::Metafile) {
    // A picture still being recorded is incomplete and cannot be played until its graphics is
    // deleted.
    if (image->Recorder && image->Recorder->isActive())
      return WrongState;
    if (QPainter *painter = BeginPaint(graphics))
      painter->drawPicture(QPoint(x, y), image->Recording);
    return Ok;
  }
  // A bitmap cannot be drawn onto itself: the same pixels would be read and painted at once.
  if (image->Surface.get() == graphics->Surface)
    return InvalidParameter;
  const QImage &pixels = image->Read();
  if (QPainter *painter = BeginPaint(graphics))
    painter->drawImage(QPoint(x, y), pixels);
  return Ok;
}

GpStatus GdipDrawImageRectRectI(GpGraphics *graphics, GpImage *image, int dstx, int dsty, int dstwidth, int dstheight,
                                int srcx, int srcy, int srcwidth, int srcheight, int /*srcUnit*/,
                                const GpImageAttributes *attributes, void * /*callback*/, void * /*callbackData*/)
{
  if (!graphics || !image || image->Kind != GpImage::Bitmap)
    return InvalidParameter;
  if (image->Surface.get() == graphics->Surface)
    return InvalidParameter;
  // An empty or negative rectangle on either side draws nothing and counts as success, so
  // mirroring through negative sizes is not available.
  if (dstwidth <= 0 || dstheight <= 0 || srcwidth <= 0 || srcheight <= 0)
    return Ok;
  const QImage &pixels = image->Read();
  const QRect source(srcx, srcy, srcwidth, srcheight);
  QPainter *painter = BeginPaint(graphics);
  if (!painter)
    return Ok;
  const QRectF target(dstx, dsty, dstwidth, dstheight);
  // The detour through a changed copy is taken just when a key or matrix is set; otherwise the
  // pixels are drawn directly.
  if (attributes && (attributes->Keyed || attributes->Matrix)) {
    // The copy holds just the source part and starts at (0, 0), so it is drawn by its own
    // rectangle: a source at (10, 20) of size 30 by 40 becomes (0, 0) with the same size.
    const QImage attributed = Attributed(pixels, source, *attributes);
    painter->drawImage(target, attributed, attributed.rect());
  } else {
    painter->drawImage(target, pixels, source);
  }
  return Ok;
}

} // namespace GdiPlus
