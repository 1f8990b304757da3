/*
 * Builds a symbol from a raster picture in a file or a stream and draws it centred on a point and
 * turned. Both constructors split the key at "?" into path and flag and pass the bytes to Load,
 * which picks the format by extension, decodes them and keeps the result in FPicture. A picture
 * that is refused or cannot be decoded raises an exception out of the constructor, so a finished
 * symbol has its picture.
 */
#include "gis/render/GisSymbolPicture.h"

#include "gis/core/GisJpegPicture.h"
#include "gis/core/GisPictureHeader.h"
#include "gis/core/GisTokenizer.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/render/GisGdi.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/render/GisSymbolSources.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Graphic.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// Symbols are small marks; a picture that would decode to more than this is refused before its
// pixels are allocated.
constexpr qint64 MaxPictureBytes = 64LL * 1024 * 1024;

struct PictureFormat
{
  const char *Ext;
  const char *Format;
  TGraphicKind Kind;
};

constexpr PictureFormat PictureFormats[] = {
    {".BMP", "bmp", gkBitmap}, {".ICO", "ico", gkIcon},  {".JPG", "jpeg", gkBitmap},
    {".JPEG", "jpeg", gkBitmap}, {".PNG", "png", gkPng}, {".GIF", "gif", gkPng},
};

// The extension must come in upper case and with its dot, as the constructors pass it; null means
// an unknown type.
const PictureFormat *FormatOf(const QString &ext)
{
  for (const PictureFormat &format : PictureFormats)
    if (ext == QLatin1String(format.Ext))
      return &format;
  return nullptr;
}

// The picture is refused before anything of it is decoded when its header declares more than a
// symbol may take, or its chunks claim more bytes than it has.
void CheckPictureBytes(const QByteArray &bytes)
{
  const QString refusal = GisPictureRefusal(bytes, MaxPictureBytes);
  if (!refusal.isEmpty())
    throw Exception(refusal);
}

// JPEG data (by its signature, whatever the name says) is read by the kernel's own decoder.
QImage DecodeJpegSymbol(const QByteArray &bytes)
{
  uint16_t code = 0;
  QImage image = GisDecodeJpegPicture(bytes, &code);
  if (image.isNull())
    throw Exception(
        QStringLiteral("The picture cannot be read: JPEG error %1: %2").arg(code).arg(GisJpegResultSentence(code)));
  return image;
}

QImage DecodePicture(const QByteArray &bytes, const PictureFormat &format)
{
  // This check has to precede both decoders, since they allocate the pixels. JPEG data is
  // recognised next, so JPEG bytes under a .PNG name still decode.
  CheckPictureBytes(bytes);
  if (GisIsJpegData(bytes))
    return DecodeJpegSymbol(bytes);
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format.Format);
  QImage image = reader.read();
  if (image.isNull())
    throw Exception(QStringLiteral("The picture cannot be read: %1").arg(reader.errorString()));
  return image;
}

// The key's path and the text after its "?".
std::pair<QString, QString> SplitKey(const QString &key)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.Execute(key, QStringLiteral("?"), true);
  const TStringList &parts = tokenizer.Result();
  return {parts.Count() > 0 ? parts[0] : QString(), parts.Count() > 1 ? parts[1] : QString()};
}

} // namespace

// The base class is set up before the body runs, so the key is split twice. The name handed to the
// base lacks the flag.
TGIS_SymbolPicture::TGIS_SymbolPicture(const QString &key) : TGIS_SymbolAbstract(SplitKey(key).first)
{
  const auto [path, flag] = SplitKey(key);
  Load(GisSymbolFileBytes(path), GisExtractFileExt(path).toUpper(), flag);
  FIsFileBased = true;
}

TGIS_SymbolPicture::TGIS_SymbolPicture(const QString &key, TStream *stream) : TGIS_SymbolAbstract(SplitKey(key).first)
{
  const auto [path, flag] = SplitKey(key);
  Load(GisSymbolStreamBytes(stream), GisExtractFileExt(path).toUpper(), flag);
  // Has to follow Load, which creates FPicture and applies the flag to it.
  if (!flag.isEmpty())
    FTransparent = FPicture->Transparent();
  FIsFileBased = false;
}

TGIS_SymbolPicture::~TGIS_SymbolPicture() = default;

void TGIS_SymbolPicture::Load(const QByteArray &bytes, const QString &ext, const QString &flag)
{
  const PictureFormat *format = FormatOf(ext);
  if (!format)
    throw Exception(QStringLiteral("Pictures of type %1 are not supported").arg(ext));
  const QImage image = DecodePicture(bytes, *format);
  // The kind follows the extension and not the data: JPEG bytes named .PNG become a TGraphic of
  // kind gkPng.
  if (format->Kind == gkBitmap) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(image);
    FPicture = std::move(bitmap);
  } else {
    FPicture = std::make_unique<TGraphic>(image, format->Kind);
  }
  if (!flag.isEmpty())
    FPicture->SetTransparent(ParseParamBoolean(flag, true));
  symHeight = FPicture->Height();
}

// Scales the picture's own width: 32 pixels at a scale of 1.5 give 48.
int TGIS_SymbolPicture::MeasureWidth()
{
  return FPicture ? static_cast<int>(Round(FPicture->Width() * symScale)) : 0;
}

int TGIS_SymbolPicture::MeasureHeight()
{
  return FPicture ? static_cast<int>(Round(FPicture->Height() * symScale)) : 0;
}

void TGIS_SymbolPicture::Draw(int x, int y)
{
  if (symSize < 1 || !symCanvas)
    return;
  // Integer halves leave the odd pixel on the right and at the bottom: without an offset, a width
  // of 15 spans 7 to the left of x and 8 to the right.
  const int left = x - FWidth / 2 + symOffset.X;
  const int top = y - FHeight / 2 + symOffset.Y;
  // The shift that brings (x, y) back to its place after a turn about the origin. For (100, 50)
  // and a quarter turn, cosine 0 and sine 1, the turned point is (-50, 100), so the shift is 150
  // and -50.
  const int dx = x - static_cast<int>(Round(x * symCos - y * symSin));
  const int dy = y - static_cast<int>(Round(x * symSin + y * symCos));
  symCanvas->DrawSymbol({left, top, left + FWidth, top + FHeight}, FPicture.get(), FTransparent, symFullRot, dx, dy);
}
