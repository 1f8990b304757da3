// Every path of the program that decodes a picture, run over pictures whose headers lie, each in a
// child process with a memory ceiling of 300 MB: each path refuses them by what they declare (the
// message gives the declared size, or the chunk that claims more than the file holds), before
// anything of that size is allocated; real small pictures still decode on every path, and a real
// large one (PNG, GIF) is refused by the small paths (symbols, fill bitmaps, tiles, resources) by
// its size and opens as a picture layer.

#include "tests/support/HostilePictures.h"
#include "tests/support/MemoryCeiling.h"
#include "tests/support/ReferenceTools.h"

#include "app/voxFilesAndFolders.h"
#include "gis/core/GisBitmap.h"
#include "gis/render/GisSymbolPicture.h"
#include "gis/sources/pixelstore/GisPixelStoreTiles.h"
#include "gis/storage/GisLayerGIF.h"
#include "gis/storage/GisLayerJPG.h"
#include "gis/storage/GisLayerPNG.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemoryStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr long long DecodeCeilingBytes = 300LL * 1024 * 1024;

enum TPictureKind { pkPng, pkJpeg, pkGif };

struct TPictureCase
{
  const char *Name;
  TPictureKind Kind;
  QByteArray Bytes;
  // A part of the refusal; empty: a real picture, which decodes.
  const char *Refusal;
  // A real picture beyond the small paths' bounds, within the picture layers' bound.
  bool LayerOpens = false;
};

std::string Refused(const QString &_message) { return "refused: " + _message.toStdString(); }

std::string Decoded(const QSize &_size)
{
  return "decoded " + std::to_string(_size.width()) + " x " + std::to_string(_size.height());
}

QString Extension(TPictureKind _kind)
{
  static const char *const extensions[] = {".png", ".jpg", ".gif"};
  return QLatin1String(extensions[_kind]);
}

QString WritePicture(const QTemporaryDir &_folder, const TPictureCase &_case)
{
  const QString path = _folder.filePath(QStringLiteral("picture") + Extension(_case.Kind));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(_case.Bytes);
  return path;
}

template <typename TLayer> std::string OpenLayer(const QString &_path)
{
  TLayer layer;
  layer.SetPath(_path);
  layer.SetName(QStringLiteral("picture"));
  try {
    layer.Open();
  } catch (const Exception &e) {
    return Refused(e.Message());
  }
  return Decoded(QSize(layer.BitWidth(), layer.BitHeight()));
}

// One decode path: the outcome for a picture, or "not a path for this kind".
struct TDecodePath
{
  const char *Name;
  std::function<std::string(const QTemporaryDir &, const TPictureCase &)> Run;
  // Whether the path holds whole pictures as large as a user's picture layers.
  bool Large = false;
  // The kinds this path opens without decoding them whole (the JPEG layer decodes rows as it
  // draws them, reduced): these open under the ceiling.
  std::function<bool(TPictureKind)> LazyKinds;
};

const std::string NotThisPath = "not a path for this kind";

const TDecodePath DecodePaths[] = {
    {"symbol",
     [](const QTemporaryDir &_folder, const TPictureCase &_case) {
       try {
         TGIS_SymbolPicture symbol(WritePicture(_folder, _case));
         return Decoded(QSize(symbol.MeasureWidth(), symbol.MeasureHeight()));
       } catch (const Exception &e) {
         return Refused(e.Message());
       }
     }},
    {"fill bitmap",
     [](const QTemporaryDir &_folder, const TPictureCase &_case) {
       TGIS_Bitmap bitmap;
       try {
         bitmap.LoadFromFile(WritePicture(_folder, _case));
       } catch (const Exception &e) {
         return Refused(e.Message());
       }
       return Decoded(bitmap.size());
     }},
    {"pixel-store tile",
     [](const QTemporaryDir &, const TPictureCase &_case) {
       if (_case.Kind == pkGif)
         return NotThisPath;
       QString why;
       const QImage tile = GisPixelStoreDecodeImageTile(
           _case.Kind == pkPng ? gisPixelStoreTypePNG24 : gisPixelStoreTypeJPEG24, _case.Bytes, why);
       return tile.isNull() ? Refused(why) : Decoded(tile.size());
     }},
    {"picture resource",
     [](const QTemporaryDir &, const TPictureCase &_case) {
       TMemoryStream stream;
       stream.Write(_case.Bytes.constData(), int32_t(_case.Bytes.size()));
       stream.Seek(0, soBeginning);
       QImage picture;
       try {
         LoadPictureFromStream(picture, stream);
       } catch (const Exception &e) {
         return Refused(e.Message());
       }
       return Decoded(picture.size());
     }},
    {"picture layer",
     [](const QTemporaryDir &_folder, const TPictureCase &_case) {
       const QString path = WritePicture(_folder, _case);
       switch (_case.Kind) {
       case pkPng:
         return OpenLayer<TGIS_LayerPNG>(path);
       case pkJpeg:
         return OpenLayer<TGIS_LayerJPG>(path);
       case pkGif:
         return OpenLayer<TGIS_LayerGIF>(path);
       }
       return NotThisPath;
     },
     true,
     [](TPictureKind _kind) { return _kind == pkJpeg; }},
};

// A real picture of 5000 x 5000 pixels: 100 MB at four bytes a pixel, a few kilobytes as a file.
QByteArray LargeBlankPng()
{
  QImage image(5000, 5000, QImage::Format_Mono);
  image.fill(0);
  return HostileEncoded(image, "PNG");
}

// The same as a GIF, written by GDAL from a palette PNG (the platform's writer writes no GIF).
QByteArray LargeBlankGif()
{
  QTemporaryDir folder;
  QImage image(5000, 5000, QImage::Format_Indexed8);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  image.fill(0);
  const QString png = folder.filePath(QStringLiteral("blank.png"));
  const QString gif = folder.filePath(QStringLiteral("blank.gif"));
  EXPECT_TRUE(image.save(png, "PNG"));
  RunReferenceTool(QStringLiteral("gdal_translate"),
                   {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("GIF"), png, gif});
  QFile file(gif);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray SmallJpeg()
{
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(qRgb(30, 200, 30));
  return HostileEncoded(image, "JPG");
}

} // namespace

TEST(PictureDecodePaths, HostileHeadersAreRefusedOnEveryPathUnderAMemoryCeiling)
{
  const TPictureCase cases[] = {
      {"a real PNG", pkPng, HostileSmallPng(), ""},
      {"a real JPEG", pkJpeg, SmallJpeg(), ""},
      {"a real GIF", pkGif, GifDeclaringSize(1, 1), ""},
      {"a PNG declaring 15000 x 15000", pkPng, PngDeclaringSize(HostileSmallPng(), 15000, 15000), "15000 x 15000"},
      {"a 66-byte PNG whose text chunk claims 1.2 GB", pkPng, PngWithLongTextChunk(HostileSmallPng(), 0x48000000u),
       "\"tEXt\" at byte 33 declares 1207959552 bytes"},
      {"a PNG whose text chunk claims 2 GB", pkPng, PngWithLongTextChunk(HostileSmallPng(), 0x80000000u),
       "\"tEXt\" at byte 33 declares 2147483648 bytes"},
      {"a JPEG declaring 60000 x 60000", pkJpeg, JpegDeclaringSize(60000, 60000), "60000 x 60000"},
      {"a GIF declaring 60000 x 60000", pkGif, GifDeclaringSize(60000, 60000), "60000 x 60000"},
      {"a GIF declaring 9000 x 9000 over 2 bytes of image data", pkGif, GifDeclaringSize(9000, 9000), "9000 x 9000"},
      {"a real PNG of 5000 x 5000", pkPng, LargeBlankPng(), "5000 x 5000", true},
      {"a real GIF of 5000 x 5000", pkGif, LargeBlankGif(), "5000 x 5000", true},
      {"a 1 x 1 GIF on a 60000 x 60000 screen", pkGif, GifPixelOnScreen(60000, 60000, 7, 5, true), "60000 x 60000",
       true},
  };
  for (const TDecodePath &path : DecodePaths)
    for (const TPictureCase &c : cases) {
      SCOPED_TRACE(std::string(path.Name) + ", " + c.Name);
      const TMemoryCeilingRun run = RunUnderMemoryCeiling(DecodeCeilingBytes, [&] {
        QTemporaryDir folder;
        return path.Run(folder, c);
      });
      ASSERT_TRUE(run.Returned) << run.Outcome;
      if (run.Outcome == NotThisPath)
        continue;
      if (*c.Refusal == '\0' || (c.LayerOpens && path.Large) || (path.LazyKinds && path.LazyKinds(c.Kind))) {
        EXPECT_EQ(run.Outcome.rfind("decoded ", 0), 0u) << run.Outcome;
      } else {
        EXPECT_EQ(run.Outcome.rfind("refused: ", 0), 0u) << run.Outcome;
        EXPECT_NE(run.Outcome.find(c.Refusal), std::string::npos) << run.Outcome;
      }
    }
}
