/*
 * Runs the picture writers for BMP, PNG and JPEG and the grid writers for FLT and GRD against real
 * files in a test folder, and reads the results back byte by byte, through Qt, through GDAL or
 * with the identify tool. A writer is constructed with its path, extent, size, compression,
 * sub-format, resolution and coordinate system, takes pieces through Write or WriteGrid, and
 * completes its output in FinalizeWrite; DiscardWrite removes it instead. BMP, FLT and GRD have
 * files on disk from construction on, while PNG and JPEG collect the picture and create it in
 * FinalizeWrite, which decides where a bad target is reported. The helpers at the top build pieces
 * and take written files apart for the tests below them.
 */
#include "tests/gis/raster/PixelTestSupport.h"
#include "tests/support/ReferenceTools.h"

#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/raster/GisFileBMP.h"
#include "gis/raster/GisFileFLT.h"
#include "gis/raster/GisFileGRD.h"
#include "gis/raster/GisFileJPEGWriter.h"
#include "gis/raster/GisFilePNG.h"
#include "platform/vcl/Bitmap.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QtEndian>

#include <zlib.h>

#include <functional>
#include <tuple>

namespace {

// Uses EXPECT because a gtest ASSERT cannot return from a function with a result. If the file does
// not open, the caller gets an empty array and its own size checks fail too.
QByteArray ReadWrittenFile(const QString &_path)
{
  QFile file(_path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << _path.toStdString();
  return file.readAll();
}

// Turns a Qt image into the bitmap type that Write takes. The caller owns the result and must keep
// it alive during the call.
std::unique_ptr<TBitmap> WriterPiece(const QImage &_image)
{
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Assign(_image);
  return bitmap;
}

QImage SolidPiece(int _width, int _height, QRgb _colour)
{
  QImage image(_width, _height, QImage::Format_RGB888);
  image.fill(_colour);
  return image;
}

// Returns GDAL's six numbers: left edge, cell width, row rotation, top edge, column rotation and
// cell height, which is negative for rows running downwards. A missing entry gives an empty list,
// so a comparison with six values fails instead of passing unnoticed.
std::vector<double> GeoTransformOf(const QJsonObject &_info)
{
  std::vector<double> values;
  for (const QJsonValue &v : _info.value(QStringLiteral("geoTransform")).toArray())
    values.push_back(v.toDouble());
  return values;
}

// The chunks of a PNG file: IHDR's bit depth and colour type, and the inflated image data.
struct TPngChunks
{
  // Stays -1 until an IHDR chunk is met, so a file without one cannot match an expected depth.
  int BitDepth = -1;
  int ColorType = -1;
  int Width = 0;
  int Height = 0;
  // The data of the IDAT chunks joined in file order. They form one zlib stream that may be split
  // at any byte, so a single chunk cannot be inflated by itself.
  QByteArray Deflated;
  QByteArray Inflated;
};

TPngChunks ReadPngChunks(const QByteArray &_file)
{
  TPngChunks chunks;
  // The chunks begin after the 8-byte PNG signature.
  qsizetype at = 8;
  // A chunk takes at least 12 bytes: length, type and checksum of 4 bytes each around its data.
  // The walk ends when fewer remain; the checksums are skipped, not compared.
  while (at + 12 <= _file.size()) {
    const quint32 length = qFromBigEndian<quint32>(_file.constData() + at);
    const QByteArray type = _file.mid(at + 4, 4);
    const QByteArray data = _file.mid(at + 8, qsizetype(length));
    if (type == "IHDR") {
      chunks.Width = int(qFromBigEndian<quint32>(data.constData()));
      chunks.Height = int(qFromBigEndian<quint32>(data.constData() + 4));
      chunks.BitDepth = uchar(data[8]);
      chunks.ColorType = uchar(data[9]);
    } else if (type == "IDAT") {
      chunks.Deflated += data;
    }
    at += 12 + qsizetype(length);
  }
  // Goes into uncompress as the room available and comes back as the bytes produced, hence the two
  // resizes. A picture that inflates to more than 64 MiB would fail the Z_OK check.
  uLongf size = 64 * 1024 * 1024;
  chunks.Inflated.resize(qsizetype(size));
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(chunks.Inflated.data()), &size,
                       reinterpret_cast<const Bytef *>(chunks.Deflated.constData()), uLong(chunks.Deflated.size())),
            Z_OK);
  chunks.Inflated.resize(qsizetype(size));
  return chunks;
}

// The filter byte of every row of the inflated data.
std::vector<int> PngRowFilters(const TPngChunks &_chunks)
{
  // Colour type 2 stores three samples a pixel; the palette type 3 stores one index.
  const int bitsPerPixel = _chunks.BitDepth * (_chunks.ColorType == 2 ? 3 : 1);
  // Rows are padded to whole bytes and led by one filter byte. For 5 pixels of 4 bits that is (20
  // + 7) / 8 + 1 = 4 bytes, for 64 pixels of 24 bits it is 193.
  const int rowBytes = (_chunks.Width * bitsPerPixel + 7) / 8 + 1;
  std::vector<int> filters;
  // Stops at the end of the data, so a picture with too few rows gives a shorter list and fails
  // the comparison with the expected row count.
  for (int r = 0; r < _chunks.Height && qsizetype(r) * rowBytes < _chunks.Inflated.size(); ++r)
    filters.push_back(uchar(_chunks.Inflated[qsizetype(r) * rowBytes]));
  return filters;
}

// Lists names in sorted order, so results can be compared with fixed lists. Folders and hidden
// files are left out.
QStringList FilesIn(const PixelFolder &_folder)
{
  return QDir(_folder.Path(QString())).entryList(QDir::Files, QDir::Name);
}

} // namespace

// The 60 bytes are 54 of headers, one row of 3 bytes padded to 4, and a trailer of 2. The size
// field at offset 2 counts the trailer, while the image size at 34 does not.
TEST(GisExportWriters, AOnePixelBitmapHasSixtyBytesWithItsTrailerAndItsResolutionInPixelsPerMetre)
{
  PixelFolder folder;
  const QString path = folder.Path(QStringLiteral("one.bmp"));
  TGIS_FileBMP writer(path, GisMakeExtent(10, 20, 11, 21), 1, 1, 90, 0, 300, nullptr);
  const auto piece = WriterPiece(SolidPiece(1, 1, qRgb(200, 100, 50)));
  writer.Write(0, 0, *piece);
  writer.FinalizeWrite();
  // Comes after FinalizeWrite on purpose: a completed file has to be removed as well, not only one
  // still being written.
  writer.DiscardWrite();
  EXPECT_FALSE(QFile::exists(path)) << "DiscardWrite removes what the writer made";

  // Reuses the path while the first writer still exists, so discarding must also leave the name
  // free for another writer.
  TGIS_FileBMP again(path, GisMakeExtent(10, 20, 11, 21), 1, 1, 90, 0, 300, nullptr);
  again.Write(0, 0, *piece);
  again.FinalizeWrite();
  // The writer is still alive here, so the file must be complete after FinalizeWrite without
  // waiting for the destructor.
  const QByteArray bytes = ReadWrittenFile(path);
  ASSERT_EQ(bytes.size(), 60);
  EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 2), 60u);
  EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 34), 4u);
  // 300 pixels per inch divided by 0.0254 metres per inch is 11811.02, stored as 11811.
  EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 38), 11811);
  EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 42), 11811);
  EXPECT_EQ(bytes.mid(54, 3), QByteArray("\x32\x64\xC8", 3)) << "blue, green, red";
}

TEST(GisExportWriters, BitmapRowsAreStoredBottomUpAndPiecesPastTheEdgesAreCut)
{
  PixelFolder folder;
  const QString path = folder.Path(QStringLiteral("rows.bmp"));
  const QImage picture = PixelTestImage(5, 3);
  {
    TGIS_FileBMP writer(path, GisMakeExtent(0, 0, 50, 30), 5, 3, 90, 0, 96, nullptr);
    const auto left = WriterPiece(picture.copy(0, 0, 3, 3));
    // A piece of 4 x 4 at column 3: only 2 x 3 of it lies inside.
    QImage right(4, 4, QImage::Format_RGB888);
    // The part beyond the edges is black, so cells that spilled into a neighbouring row would show
    // as a difference from the picture.
    right.fill(Qt::black);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 2; ++x)
        right.setPixel(x, y, picture.pixel(3 + x, y));
    const auto rightPiece = WriterPiece(right);
    writer.Write(0, 0, *left);
    writer.Write(3, 0, *rightPiece);
    writer.FinalizeWrite();
  }
  // Rows of 5 pixels take 15 bytes padded to 16; with the headers and the trailer that makes 104.
  EXPECT_EQ(ReadWrittenFile(path).size(), 54 + 3 * 16 + 2);
  const QImage read(path);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read.convertToFormat(QImage::Format_RGB888), picture);
}

TEST(GisExportWriters, GdalPlacesTheWrittenPicturesByTheirWorldFiles)
{
  PixelFolder folder;
  const TGIS_Extent extent = GisMakeExtent(100, 200, 180, 260);
  for (const QString &name : {QStringLiteral("placed.bmp"), QStringLiteral("placed.png"), QStringLiteral("placed.jpg")}) {
    SCOPED_TRACE(name.toStdString());
    const QString path = folder.Path(name);
    std::unique_ptr<TGIS_FilePixel> writer;
    if (name.endsWith(QStringLiteral(".bmp")))
      writer = std::make_unique<TGIS_FileBMP>(path, extent, 8, 6, 90, 0, 300, nullptr);
    else if (name.endsWith(QStringLiteral(".png")))
      writer = std::make_unique<TGIS_FilePNG>(path, extent, 8, 6, 90, 0, 300, nullptr);
    else
      writer = std::make_unique<TGIS_FileJPEG>(path, extent, 8, 6, 90, 0, 300, nullptr);
    const auto piece = WriterPiece(PixelTestImage(8, 6));
    writer->Write(0, 0, *piece);
    writer->FinalizeWrite();
    // Destroys the writer before GDAL opens the picture, so nothing it might hold until its
    // destructor can affect the reading.
    writer.reset();
    const QJsonObject info = GdalInfoJson(path);
    // The extent of 80 by 60 over 8 by 6 pixels gives cells of 10 by 10. The origin is the
    // top-left corner (100, 260), not the lower-left one the extent starts with.
    EXPECT_EQ(GeoTransformOf(info), (std::vector<double>{100, 10, 0, 260, 0, -10}));
    EXPECT_EQ(info.value(QStringLiteral("size")).toArray(), (QJsonArray{8, 6}));
  }
}

TEST(GisExportWriters, PngLevelsFollowTheCompressionAndNoRowIsFiltered)
{
  struct TLevelCase
  {
    int Compression;
    int Level;
  };
  // The five cases fit (100 - Compression) / 10 rounded down and held to 9: 55 gives 45 / 10 = 4,
  // 95 gives 0, and 0 gives 10, cut to 9.
  for (const TLevelCase c : {TLevelCase{90, 1}, TLevelCase{95, 0}, TLevelCase{100, 0}, TLevelCase{0, 9},
                             TLevelCase{55, 4}}) {
    SCOPED_TRACE(c.Compression);
    PixelFolder folder;
    const QString path = folder.Path(QStringLiteral("level.png"));
    TGIS_FilePNG writer(path, GisMakeExtent(0, 0, 64, 32), 64, 32, c.Compression, 0, 300, nullptr);
    EXPECT_EQ(writer.ZlibLevel(), c.Level);
    const auto piece = WriterPiece(PixelTestImage(64, 32));
    writer.Write(0, 0, *piece);
    writer.FinalizeWrite();
    const TPngChunks chunks = ReadPngChunks(ReadWrittenFile(path));
    // The zlib header takes two bytes, so the first deflate block starts at index 2, which must
    // exist. Its lowest bit marks the last block and the next two bits hold the type.
    ASSERT_GT(chunks.Deflated.size(), 2);
    // The first deflate block's type: 0 stores the bytes as they are.
    const int blockType = (uchar(chunks.Deflated[2]) >> 1) & 3;
    // Level 0 has to store the bytes and the other levels must not, which shows that the level
    // reached zlib and is not just reported by ZlibLevel.
    EXPECT_EQ(blockType == 0, c.Level == 0);
    EXPECT_EQ(PngRowFilters(chunks), std::vector<int>(32, 0));
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB888), PixelTestImage(64, 32));
  }
}

TEST(GisExportWriters, PngSubFormatsWritePalettesOfEightFourAndOneBits)
{
  struct TSubformatCase
  {
    int Subformat;
    int BitDepth;
    int ColorType;
    // The colour handed to the writer.
    QRgb Written;
    // The colour found in the file, after mapping to the palette of the sub-format.
    QRgb Read;
  };
  // The last two cases lie close to the border between black and white: (140, 130, 120) averages
  // 130 and becomes white, (120, 130, 120) averages about 123 and becomes black. The grey case for
  // sub-format 1 reads as 118, so its palette holds greys besides steps of 51 such as 102 and 255.
  for (const TSubformatCase c : {TSubformatCase{0, 8, 2, qRgb(12, 34, 56), qRgb(12, 34, 56)},
                                 TSubformatCase{1, 8, 3, qRgb(250, 5, 100), qRgb(255, 0, 102)},
                                 TSubformatCase{1, 8, 3, qRgb(120, 121, 119), qRgb(118, 118, 118)},
                                 TSubformatCase{2, 4, 3, qRgb(200, 20, 30), qRgb(255, 0, 0)},
                                 TSubformatCase{2, 4, 3, qRgb(100, 110, 140), qRgb(128, 128, 128)},
                                 TSubformatCase{3, 1, 3, qRgb(140, 130, 120), qRgb(255, 255, 255)},
                                 TSubformatCase{3, 1, 3, qRgb(120, 130, 120), qRgb(0, 0, 0)}}) {
    SCOPED_TRACE(c.Subformat);
    PixelFolder folder;
    const QString path = folder.Path(QStringLiteral("palette.png"));
    TGIS_FilePNG writer(path, GisMakeExtent(0, 0, 5, 3), 5, 3, 90, c.Subformat, 300, nullptr);
    const auto piece = WriterPiece(SolidPiece(5, 3, c.Written));
    writer.Write(0, 0, *piece);
    writer.FinalizeWrite();
    const TPngChunks chunks = ReadPngChunks(ReadWrittenFile(path));
    EXPECT_EQ(chunks.BitDepth, c.BitDepth);
    EXPECT_EQ(chunks.ColorType, c.ColorType);
    EXPECT_EQ(PngRowFilters(chunks), std::vector<int>(3, 0));
    const QImage read(path);
    // The last pixel of the last row lies in a partly filled byte at 4 bits and at 1 bit, so wrong
    // packing or row padding would show here.
    EXPECT_EQ(read.pixel(4, 2), c.Read) << std::hex << read.pixel(4, 2);
  }
}

// The red piece at (16, 16) keeps only its first 16 by 16 pixels. The blue one covers 0 to 23 both
// ways, so the two overlap from 16 to 23, and the top-right corner gets neither and stays white.
TEST(GisExportWriters, LaterPiecesWinAndPiecesPastTheEdgesAreCutInCollectedPictures)
{
  PixelFolder folder;
  for (const QString &name : {QStringLiteral("pieces.png"), QStringLiteral("pieces.jpg")}) {
    SCOPED_TRACE(name.toStdString());
    const QString path = folder.Path(name);
    std::unique_ptr<TGIS_FilePixel> writer;
    if (name.endsWith(QStringLiteral(".png")))
      writer = std::make_unique<TGIS_FilePNG>(path, GisMakeExtent(0, 0, 32, 32), 32, 32, 90, 0, 300, nullptr);
    else
      writer = std::make_unique<TGIS_FileJPEG>(path, GisMakeExtent(0, 0, 32, 32), 32, 32, 100, 0, 300, nullptr);
    const auto red = WriterPiece(SolidPiece(32, 32, qRgb(255, 0, 0)));
    const auto blue = WriterPiece(SolidPiece(24, 24, qRgb(0, 0, 255)));
    writer->Write(16, 16, *red);
    writer->Write(0, 0, *blue);
    EXPECT_FALSE(QFile::exists(path)) << "nothing of the picture before FinalizeWrite";
    writer->FinalizeWrite();
    const QImage read = QImage(path).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(read.size(), QSize(32, 32));
    // JPEG changes colours slightly even at quality 100, so a channel may differ by up to 23. The
    // pixels compared below lie inside the solid areas, away from the edges where the loss is
    // greatest.
    const auto near = [](QRgb _a, QRgb _b) {
      return std::abs(qRed(_a) - qRed(_b)) < 24 && std::abs(qGreen(_a) - qGreen(_b)) < 24 &&
             std::abs(qBlue(_a) - qBlue(_b)) < 24;
    };
    EXPECT_TRUE(near(read.pixel(4, 4), qRgb(0, 0, 255)));
    EXPECT_TRUE(near(read.pixel(20, 20), qRgb(0, 0, 255))) << "the later piece over the earlier";
    EXPECT_TRUE(near(read.pixel(28, 28), qRgb(255, 0, 0)));
    EXPECT_TRUE(near(read.pixel(28, 4), qRgb(255, 255, 255))) << "no piece there";
  }
}

TEST(GisExportWriters, JpegQualityIsTheCompressionAtLeastOneSubFormatOneIsGreyAndTheResolutionIsTheExports)
{
  struct TJpegCase
  {
    int Compression;
    int Subformat;
    const char *Identified;
  };
  // Compression 0 must come out as quality 1, while 75 and 100 pass unchanged.
  for (const TJpegCase c : {TJpegCase{0, 0, "1 sRGB 8 300x300 PixelsPerInch"},
                            TJpegCase{100, 0, "100 sRGB 8 300x300 PixelsPerInch"},
                            TJpegCase{75, 1, "75 Gray 8 300x300 PixelsPerInch"}}) {
    SCOPED_TRACE(c.Compression);
    PixelFolder folder;
    const QString path = folder.Path(QStringLiteral("quality.jpg"));
    TGIS_FileJPEG writer(path, GisMakeExtent(0, 0, 16, 16), 16, 16, c.Compression, c.Subformat, 300, nullptr);
    const auto piece = WriterPiece(PixelTestImage(16, 16));
    writer.Write(0, 0, *piece);
    writer.FinalizeWrite();
    // Asks for quality, colour space, bits per sample, horizontal and vertical resolution, and its
    // unit, in the order of the expected strings.
    const QByteArray identified = RunReferenceTool(
        QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%Q %[colorspace] %z %xx%y %U"), path});
    EXPECT_EQ(identified.trimmed(), QByteArray(c.Identified));
    EXPECT_EQ(QImage(path).isGrayscale(), c.Subformat == 1);
  }
}

TEST(GisExportWriters, JpegThatCannotBeWrittenFailsWithItsPath)
{
  PixelFolder folder;
  const QString path = folder.Path(QStringLiteral("taken.jpg"));
  TGIS_FileJPEG writer(path, GisMakeExtent(0, 0, 16, 16), 16, 16, 75, 0, 300, nullptr);
  writer.Write(0, 0, *WriterPiece(PixelTestImage(16, 16)));
  // The folder is made after construction and Write, both of which succeed because nothing is at
  // the path yet. The failure can then come only from FinalizeWrite.
  ASSERT_TRUE(QDir().mkdir(path)) << "a folder now holds the picture's name";
  try {
    writer.FinalizeWrite();
    // Reached only if no exception came; the handler below accepts just the library's own type, so
    // another exception also fails the test.
    FAIL() << "a write onto a folder reported success";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("taken.jpg"))) << e.Message().toStdString();
  }
}

// A writer made without a path serves only to be asked for its formats. Calls to write must then
// pass without an error and leave no file behind.
TEST(GisExportWriters, WritersMadeForTheirFormatsListThemAndWriteNothing)
{
  struct TFormatsCase
  {
    std::function<std::unique_ptr<TGIS_FilePixel>()> Make;
    // Pixel format, compression type, sub-format number and whether it is grey. The order counts,
    // because the lists are compared entry by entry.
    std::vector<std::tuple<TPixelFormat, TGIS_CompressionType, int32_t, bool>> Formats;
  };
  const std::vector<TFormatsCase> cases{
      {[] { return std::make_unique<TGIS_FileBMP>(); }, {{pf24bit, gisCompressionTypeNone, 0, false}}},
      {[] { return std::make_unique<TGIS_FilePNG>(); },
       {{pf24bit, gisCompressionTypePNG, 0, false},
        {pf8bit, gisCompressionTypePNG, 1, false},
        {pf4bit, gisCompressionTypePNG, 2, false},
        {pf1bit, gisCompressionTypePNG, 3, false}}},
      {[] { return std::make_unique<TGIS_FileJPEG>(); },
       {{pf24bit, gisCompressionTypeJPEG, 0, false}, {pf8bit, gisCompressionTypeJPEG, 1, true}}},
      {[] { return std::make_unique<TGIS_FileFLT>(); }, {{pfCustom, gisCompressionTypeNone, 0, false}}},
      {[] { return std::make_unique<TGIS_FileGRD>(); }, {{pfCustom, gisCompressionTypeNone, 0, false}}},
  };
  PixelFolder folder;
  const QString before = QDir::currentPath();
  // A writer without a path could only create files relative to the current folder, so the empty
  // test folder is made current and inspected at the end.
  ASSERT_TRUE(QDir::setCurrent(folder.Path(QString())));
  for (const TFormatsCase &c : cases) {
    std::unique_ptr<TGIS_FilePixel> writer = c.Make();
    std::vector<std::tuple<TPixelFormat, TGIS_CompressionType, int32_t, bool>> listed;
    for (const auto &capability : writer->Capabilities())
      listed.emplace_back(capability->PixelFormat(), capability->Compression(), capability->Subformat(),
                          capability->GrayScale());
    EXPECT_EQ(listed, c.Formats);
    // Picture writers are also given a grid and grid writers a picture, so both calls have to be
    // harmless on the five writers.
    writer->Write(0, 0, *std::make_unique<TBitmap>(4, 4, pf24bit));
    writer->WriteGrid(0, 0, TGIS_GridArray(2, TGIS_SingleArray(2, 1.0f)));
    writer->FinalizeWrite();
  }
  // The current folder belongs to the whole process, so it is put back for the tests that run
  // later.
  QDir::setCurrent(before);
  EXPECT_EQ(FilesIn(folder), QStringList());
}

TEST(GisExportWriters, BadSizesAndSubFormatsAreRefusedBeforeAnythingIsWritten)
{
  PixelFolder folder;
  TGIS_CSCoordinateSystem *cs = TGIS_CSFactory::ByEPSG(4326);
  const TGIS_Extent extent = GisMakeExtent(0, 0, 10, 10);
  struct TRefusedCase
  {
    const char *Name;
    // Constructs a writer and drops it at once, so the error must come from the constructor.
    std::function<void(const QString &)> Make;
    int ErrNo; // of 0110, the invalid parameter
  };
  // A BMP of 40000 by 40000 pixels needs 120000 * 40000 = 4.8 billion bytes, more than its 32-bit
  // size field can hold. The JPEG width of 65501 is one above the largest side libjpeg accepts.
  const std::vector<TRefusedCase> cases{
      {"negative.bmp", [&](const QString &p) { TGIS_FileBMP(p, extent, -1, 10, 90, 0, 300, cs); }, 11},
      {"negative.flt", [&](const QString &p) { TGIS_FileFLT(p, extent, 10, -3, 90, 0, 300, cs); }, 11},
      {"huge.bmp", [&](const QString &p) { TGIS_FileBMP(p, extent, 40000, 40000, 90, 0, 300, cs); }, 11},
      {"wide.jpg", [&](const QString &p) { TGIS_FileJPEG(p, extent, 65501, 2, 90, 0, 300, cs); }, 11},
      {"high.jpg", [&](const QString &p) { TGIS_FileJPEG(p, extent, 2, 70000, 90, 0, 300, cs); }, 11},
  };
  for (const TRefusedCase &c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      c.Make(folder.Path(QString::fromLatin1(c.Name)));
      ADD_FAILURE() << "no error";
    } catch (const EGIS_Exception &e) {
      EXPECT_EQ(e.ErrNo, c.ErrNo) << e.Message().toStdString();
    }
  }
  // The cases pass a coordinate system, whose .prj files a writer creates during construction, so
  // an empty folder shows that the sizes are checked before that.
  EXPECT_EQ(FilesIn(folder), QStringList());
  // A sub-format the writer does not offer: only the coordinate system's file may be there.
  EXPECT_THROW(TGIS_FileBMP(folder.Path(QStringLiteral("sub.bmp")), extent, 2, 2, 90, 1, 300, nullptr), EGIS_Exception);
  // The numbers tried are the first ones past those offered: PNG has 0 to 3, JPEG 0 and 1, BMP
  // only 0.
  EXPECT_THROW(TGIS_FilePNG(folder.Path(QStringLiteral("sub.png")), extent, 2, 2, 90, 4, 300, nullptr), EGIS_Exception);
  EXPECT_THROW(TGIS_FileJPEG(folder.Path(QStringLiteral("sub.jpg")), extent, 2, 2, 90, 2, 300, nullptr), EGIS_Exception);
  EXPECT_EQ(FilesIn(folder), QStringList());
}

TEST(GisExportWriters, AFolderAsTargetGivesTheFileSystemsError)
{
  PixelFolder folder;
  ASSERT_TRUE(QDir().mkpath(folder.Path(QStringLiteral("taken.bmp"))));
  ASSERT_TRUE(QDir().mkpath(folder.Path(QStringLiteral("taken.png"))));
  // BMP opens its target in the constructor, so the error comes from there. EXPECT_THROW also
  // accepts types derived from Exception.
  EXPECT_THROW(TGIS_FileBMP(folder.Path(QStringLiteral("taken.bmp")), GisMakeExtent(0, 0, 1, 1), 1, 1, 90, 0, 300,
                            nullptr),
               Exception);
  // Construction succeeds even though a folder holds the name, because PNG touches the target only
  // in FinalizeWrite.
  TGIS_FilePNG png(folder.Path(QStringLiteral("taken.png")), GisMakeExtent(0, 0, 1, 1), 1, 1, 90, 0, 300, nullptr);
  EXPECT_THROW(png.FinalizeWrite(), Exception);
  EXPECT_THROW(TGIS_FileFLT(folder.Path(QStringLiteral("missing/grid.flt")), GisMakeExtent(0, 0, 1, 1), 1, 1, 90, 0,
                            300, nullptr),
               Exception);
}

TEST(GisExportWriters, FloatGridsWriteTheHeaderAndTheValuesWhereGdalReadsThem)
{
  PixelFolder folder;
  const QString path = folder.Path(QStringLiteral("cells.flt"));
  {
    // Sub-format 5 is accepted here although the writer lists only 0; unlike the picture writers,
    // this one does not refuse the number.
    TGIS_FileFLT writer(path, GisMakeExtent(0, 0, 30, 20), 3, 2, 90, 5, 300, nullptr);
    const QStringList temporaries =
        QDir(QFileInfo(path).path()).entryList({QStringLiteral("cells.flt~*~tmp")}, QDir::Files | QDir::Hidden);
    // Found while the writer is open: the temporary already has its final size of 3 * 2 * 4 = 24
    // bytes before any value is written.
    ASSERT_EQ(temporaries.size(), 1) << temporaries.join(u' ').toStdString();
    EXPECT_EQ(ReadWrittenFile(folder.Path(temporaries.front())).size(), 24)
        << "sized in full at once, beside the target";
    EXPECT_FALSE(QFile::exists(path)) << "the target appears when the write completes";
    // The block has a column and a row more than the grid. The 99s lie outside and must not reach
    // the file, where they would overwrite cells of the next row or lengthen it.
    writer.WriteGrid(0, 0, {{1.5f, 2.5f, 3.5f, 99}, {-4, GIS_GRID_NOVALUE, 6.25f, 99}, {99, 99, 99, 99}});
    writer.FinalizeWrite();
  }
  EXPECT_EQ(ReadWrittenFile(folder.Path(QStringLiteral("cells.HDR"))),
            QByteArray("NCOLS        3\r\nNROWS        2\r\nXLLCORNER    0\r\nYLLCORNER    0\r\nCELLSIZE     10\r\n"
                       "NODATA_VALUE -99999\r\nBYTEORDER LSBFIRST"));
  const QByteArray data = ReadWrittenFile(path);
  ASSERT_EQ(data.size(), 24);
  // Values are stored row by row from the top, so the third cell of the second row has index 5 and
  // starts at byte 20.
  EXPECT_EQ(qFromLittleEndian<float>(data.constData() + 20), 6.25f);
  const QJsonObject info = GdalInfoJson(path);
  EXPECT_EQ(GeoTransformOf(info), (std::vector<double>{0, 10, 0, 20, 0, -10}));
  EXPECT_EQ(info.value(QStringLiteral("bands")).toArray().at(0).toObject().value(QStringLiteral("noDataValue")).toDouble(),
            -99999);
  // The point (5, 15) is the centre of the top-left cell, as y runs upwards from 0 to 20; (25, 5)
  // is the centre of the bottom-right one.
  EXPECT_EQ(GdalValueAt(path, 5, 15), 1.5);
  EXPECT_EQ(GdalValueAt(path, 25, 5), 6.25);
}

TEST(GisExportWriters, AsciiGridCellsAreEightCharactersAndValuesTooWideLoseDecimals)
{
  struct TCellCase
  {
    float Value;
    const char *Text;
  };
  // Three decimals are used if they fit, then fewer: 12345.678 would need 9 characters and becomes
  // 12345.68, while 1234567 has room for none and is padded to 8. The missing value becomes -9999,
  // the number the header of a GRD file names.
  for (const TCellCase c : {TCellCase{1.5f, "   1.500"}, TCellCase{GIS_GRID_NOVALUE, "-9999.00"},
                            TCellCase{-12.25f, " -12.250"}, TCellCase{9999.999f, "9999.999"},
                            TCellCase{12345.678f, "12345.68"}, TCellCase{-1234.567f, "-1234.57"},
                            TCellCase{-99999.5f, "-99999.5"}, TCellCase{1234567.f, " 1234567"}})
    EXPECT_EQ(GisGrdCellText(c.Value), QByteArray(c.Text)) << c.Value;
  // Even without decimals 1000000000 takes 10 characters, so it is refused instead of widening the
  // cell and shifting what follows.
  EXPECT_THROW(GisGrdCellText(1e9f), EGIS_Exception) << "fits in no cell";
}

TEST(GisExportWriters, AsciiGridsStoreCellsInPlaceAndGdalReadsThem)
{
  PixelFolder folder;
  const QString path = folder.Path(QStringLiteral("cells.grd"));
  {
    TGIS_FileGRD writer(path, GisMakeExtent(0, 0, 30, 20), 3, 2, 90, 0, 300, nullptr);
    // With cells of one width, a row is 3 * 8 characters, 2 separating spaces and a line end of 2,
    // or 28 bytes. Cell c of row r therefore starts 28 * r + 9 * c bytes after the header, and a
    // block can be written without its neighbours.
    writer.WriteGrid(0, 0, {{1.5f, 2, 3}, {4, GIS_GRID_NOVALUE, 6}});
    writer.FinalizeWrite();
  }
  const QByteArray header("NCOLS        3\r\nNROWS        2\r\nXLLCORNER    0\r\nYLLCORNER    0\r\nCELLSIZE     10\r\n"
                          "NODATA_VALUE -9999\r\n");
  EXPECT_EQ(ReadWrittenFile(path),
            header + "   1.500    2.000    3.000\r\n   4.000 -9999.00    6.000\r\n");
  EXPECT_EQ(GdalValueAt(path, 5, 15), 1.5);
  EXPECT_EQ(GdalInfoJson(path).value(QStringLiteral("driverShortName")).toString(), QStringLiteral("AAIGrid"));
}

TEST(GisExportWriters, AGridBlockAtTheLastColumnWritesOneValueARow)
{
  PixelFolder folder;
  // Far larger than the grid of 3 by 2: written at column 2, only its first column and first two
  // rows lie inside.
  const TGIS_GridArray block(512, TGIS_SingleArray(512, 7.0f));
  {
    TGIS_FileGRD grd(folder.Path(QStringLiteral("edge.grd")), GisMakeExtent(0, 0, 3, 2), 3, 2, 90, 0, 300, nullptr);
    grd.WriteGrid(2, 0, block);
    grd.FinalizeWrite();
    TGIS_FileFLT flt(folder.Path(QStringLiteral("edge.flt")), GisMakeExtent(0, 0, 3, 2), 3, 2, 90, 0, 300, nullptr);
    flt.WriteGrid(2, 0, block);
    flt.FinalizeWrite();
  }
  const QByteArray grd = ReadWrittenFile(folder.Path(QStringLiteral("edge.grd")));
  // The 18 zero bytes are the two cells no block reached, each of 8 characters with its separator.
  // The file has its full length even where nothing was written.
  EXPECT_TRUE(grd.endsWith(QByteArray(18, '\0') + "   7.000\r\n" + QByteArray(18, '\0') + "   7.000\r\n"))
      << grd.toStdString();
  const QByteArray flt = ReadWrittenFile(folder.Path(QStringLiteral("edge.flt")));
  ASSERT_EQ(flt.size(), 24);
  // Indices 2 and 5 are the last column; the cells left out read as 0, not as the missing value.
  for (int cell = 0; cell < 6; ++cell)
    EXPECT_EQ(qFromLittleEndian<float>(flt.constData() + 4 * cell), cell % 3 == 2 ? 7.0f : 0.0f) << cell;
}

TEST(GisExportWriters, DiscardingAGridRemovesItsFiles)
{
  PixelFolder folder;
  TGIS_CSCoordinateSystem *cs = TGIS_CSFactory::ByEPSG(4326);
  // Both writers stay open side by side with the same base name. This one accounts for five of the
  // nine files below and the GRD writer for four, since a GRD header lies in the data file itself.
  TGIS_FileFLT flt(folder.Path(QStringLiteral("gone.flt")), GisMakeExtent(0, 0, 3, 2), 3, 2, 90, 0, 300, cs);
  TGIS_FileGRD grd(folder.Path(QStringLiteral("gone.grd")), GisMakeExtent(0, 0, 3, 2), 3, 2, 90, 0, 300, cs);
  // Each writer's data, header, "<path>.prj", its own temporary of the "gone.prj" both write, and
  // the lock each holds on its set.
  EXPECT_EQ(FilesIn(folder).size(), 9) << FilesIn(folder).join(u' ').toStdString();
  // The two sets share the final name gone.prj, so separate temporaries keep one writer from
  // overwriting what the other has not completed.
  EXPECT_EQ(FilesIn(folder).filter(QRegularExpression(QStringLiteral("^gone\\.prj~.*~tmp$"))).size(), 2);
  EXPECT_EQ(FilesIn(folder).filter(QStringLiteral("~lock")),
            (QStringList{QStringLiteral("gone.flt~lock"), QStringLiteral("gone.grd~lock")}));
  // No FinalizeWrite came before, so discarding has to clear the temporaries and locks too, and no
  // gone.prj may appear. The folder is empty only once both writers have removed their own files.
  flt.DiscardWrite();
  grd.DiscardWrite();
  EXPECT_EQ(FilesIn(folder), QStringList());
}
