/*
 * Writes a 24-bit bitmap file row by row, with rows accepted in any order because each position is
 * computed from the row number. The constructor checks the size, writes the georeference files,
 * sizes the file and stores the headers. WriteLine then fills in pixels, and FinalizeWrite or
 * DiscardWrite ends the job. An empty fileStream marks a writer that has nothing open, and the
 * methods do nothing to a file in that state.
 */
#include "gis/raster/GisFileBMP.h"

#include "platform/rtl/FileStream.h"
#include "platform/rtl/Math.h"

#include <QtEndian>

#include <array>
#include <limits>

namespace {

constexpr int32_t BmpHeadersSize = 54;
constexpr int32_t BmpTrailerSize = 2;
// The largest file the 32-bit size field holds.
constexpr int64_t BmpMaxFileSize = std::numeric_limits<uint32_t>::max();

// Rounds the pixel bytes up to a multiple of 4: width 5 needs 15 bytes and gets 16, width 4 needs
// 12 and gets 12.
int32_t bmpLineWidth(int32_t _width) { return int32_t((3 * int64_t(_width) + 3) / 4 * 4); }

// The file must fit the size field: headers, rows and trailer.
const QString &bmpCheckedPath(const QString &_path, int32_t _width, int32_t _height)
{
  // The constructor calls this function inside the arguments for its base class, so a bad size
  // raises before the base is built or a file is made.
  GisCheckWriterSize(_width, _height, 0, 0);
  if (BmpHeadersSize + int64_t(_height) * bmpLineWidth(_width) + BmpTrailerSize > BmpMaxFileSize)
    GisRaiseBadWriterParam(QStringLiteral("size"));
  return _path;
}

template <typename T> void putLE(std::array<char, BmpHeadersSize> &_bytes, int _offset, T _value)
{
  qToLittleEndian(_value, _bytes.data() + _offset);
}

} // namespace

// 96 dots per inch give 3779.6, stored as 3780.
int32_t GisBmpPixelsPerMeter(int32_t _dpi) { return int32_t(Round(_dpi * 39.37085375696372)); }

void TGIS_FileBMP::PrepareCapabilities(TGIS_PixelCapabilitiesList &_capabilities)
{
  _capabilities.push_back(std::make_unique<TGIS_PixelCapabilities>(pf24bit, false, 0, gisCompressionTypeNone));
}

TGIS_FileBMP::TGIS_FileBMP() : TGIS_FilePixel(&TGIS_FileBMP::PrepareCapabilities) {}

TGIS_FileBMP::TGIS_FileBMP(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                           int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs)
    : TGIS_FilePixel(&TGIS_FileBMP::PrepareCapabilities, bmpCheckedPath(_path, _width, _height), _extent, _width,
                     _height, _compression, _subformat, _dpi, _cs)
{
  writeMode = true;
  bitLineWidth = bmpLineWidth(_width);
  imageSize = int64_t(_height) * bitLineWidth;
  SetPixelFormat(pf24bit);
  WriteGeoreferenceFiles(Extent(), QStringLiteral(".BPW"), _cs);

  std::array<char, BmpHeadersSize> headers{};
  putLE<uint16_t>(headers, 0, 19778);
  // The trailer is counted here although it is appended only at the end: 5 x 2 pixels make 54 + 32
  // + 2 = 88 bytes, while SetSize below reserves 86.
  putLE<uint32_t>(headers, 2, uint32_t(BmpHeadersSize + imageSize + BmpTrailerSize));
  putLE<uint32_t>(headers, 10, BmpHeadersSize);
  putLE<uint32_t>(headers, 14, 40);
  putLE<int32_t>(headers, 18, _width);
  putLE<int32_t>(headers, 22, _height);
  putLE<uint16_t>(headers, 26, 1);
  putLE<uint16_t>(headers, 28, 24);
  putLE<uint32_t>(headers, 34, uint32_t(imageSize));
  putLE<int32_t>(headers, 38, GisBmpPixelsPerMeter(Dpi()));
  putLE<int32_t>(headers, 42, GisBmpPixelsPerMeter(Dpi()));
  fileStream = CreateWriteStream(Path());
  fileStream->SetSize(BmpHeadersSize + imageSize);
  fileStream->Seek(0, soBeginning);
  fileStream->WriteBuffer(headers.data(), BmpHeadersSize);
}

TGIS_FileBMP::~TGIS_FileBMP() = default;

// The seek counts back from the end of the rows: in a 5 x 2 image with 16-byte rows, row 0 starts
// at 54 + 32 - 16 = 70 and row 1 at 54. _offset and _bytes are bytes, not pixels, and the caller
// must keep them within one stored row.
int32_t TGIS_FileBMP::WriteLine(const uint8_t *_buffer, int32_t _row, int32_t _offset, int32_t _bytes)
{
  if (!fileStream)
    return 0;
  // A failing disk raises the stream's own error, which names the file and the system's reason.
  fileStream->Seek(BmpHeadersSize + imageSize + _offset - int64_t(_row + 1) * bitLineWidth, soBeginning);
  fileStream->WriteBuffer(_buffer, _bytes);
  return _bytes;
}

void TGIS_FileBMP::FinalizeWrite()
{
  if (!writeMode || !fileStream || finalized)
    return;
  const std::array<char, BmpTrailerSize> trailer{};
  fileStream->Seek(0, soEnd);
  fileStream->WriteBuffer(trailer.data(), BmpTrailerSize);
  // Set before Finish, so that if Finish raises, a second call neither appends another trailer nor
  // commits. The stream is then closed before CommitWrite switches the files.
  finalized = true;
  fileStream->Finish();
  fileStream.reset();
  CommitWrite();
}

void TGIS_FileBMP::DiscardWrite()
{
  fileStream.reset();
  TGIS_FilePixel::DiscardWrite();
}
