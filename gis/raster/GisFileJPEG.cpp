/*
 * Gives callers a JPEG decoder whose work is done by the T_jpegDecoder object it holds. One of the
 * three Load methods sets the input: it replaces the stream, records a pointer to the bytes when
 * they are in memory, and attaches the piece reader to both. Initialize, DecodeLine and the
 * dormant calls then pass straight through, and the remaining methods read or set the decoder's
 * fields. The input must be loaded before anything that reads from it.
 */
#include "gis/raster/GisFileJPEG.h"

#include "gis/raster/GisJpegCodec.h"
#include "gis/raster/GisJpegResultCodes.h"
#include "gis/core/GisBufferedFileStream.h"
#include "gis/core/GisMemoryStream.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes someone else holds, as a read-only stream over them.
class T_jpegBytesStream final : public TStream
{
public:
  // A negative size counts as 0, so the stream is then simply empty.
  T_jpegBytesStream(const uint8_t *bytes, int64_t size) : FBytes(bytes), FSize(std::max<int64_t>(size, 0)) {}

  int32_t Read(void *buffer, int32_t count) override
  {
    // Gives what is left, at most count: with 10 bytes and position 8, a request for 5 returns 2.
    // A position past the end or a negative count returns 0, and the copy is skipped.
    const int64_t moved = std::clamp<int64_t>(FSize - FPosition, 0, std::max(count, 0));
    if (moved > 0)
      std::memcpy(buffer, FBytes + FPosition, size_t(moved));
    FPosition += moved;
    return int32_t(moved);
  }
  int32_t Write(const void *, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override
  {
    // An origin that is neither soBeginning nor soCurrent counts from the end: with 100 bytes,
    // offset -2 asks for position 98.
    const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize;
    FPosition = CheckedSeekTarget(base + offset);
    return FPosition;
  }
  int64_t Position() override { return FPosition; }
  int64_t Size() override { return FSize; }

private:
  const uint8_t *FBytes;
  int64_t FSize;
  int64_t FPosition = 0;
};

} // namespace

TGIS_JPEGDecoder::TGIS_JPEGDecoder() : oDecoder(std::make_unique<T_jpegDecoder>()) {}

TGIS_JPEGDecoder::~TGIS_JPEGDecoder() = default;

void TGIS_JPEGDecoder::LoadFromFile(const QString &path)
{
  oDecoder->oStream = std::make_unique<TGIS_BufferedFileStream>(path, gisStreamRead);
  // Cleared because a pointer left by an earlier load from memory would no longer belong to the
  // current input.
  oDecoder->inputBytes = nullptr;
  oDecoder->piece.Attach(oDecoder->oStream.get());
}

// The bytes are not copied, so the caller must keep them alive and unchanged for as long as the
// decoder may read them.
void TGIS_JPEGDecoder::LoadFromMemory(const void *bytes, int64_t size)
{
  const auto *data = static_cast<const uint8_t *>(bytes);
  oDecoder->oStream = std::make_unique<T_jpegBytesStream>(data, size);
  oDecoder->inputBytes = data;
  oDecoder->piece.Attach(oDecoder->oStream.get(), data);
}

void TGIS_JPEGDecoder::LoadFromStream(TStream &stream)
{
  auto copy = std::make_unique<TGIS_MemoryStream>();
  // Copying begins at the stream's current position, not at its start. A position past the end is
  // pulled back to the size, which makes the length 0 instead of negative.
  const int64_t start = std::min(stream.Position(), stream.Size());
  const int64_t length = stream.Size() - start;
  copy->SetSize(length);
  stream.Seek(start, soBeginning);
  int64_t done = 0;
  while (done < length) {
    // Read takes a 32-bit count, so long input is fetched in pieces of at most 1 GiB; 2.5 GiB
    // takes at least three calls.
    const int32_t got = stream.Read(copy->Memory() + done, int32_t(std::min<int64_t>(length - done, 1 << 30)));
    if (got <= 0)
      break;
    done += got;
  }
  // Cuts the copy to what really arrived if the source ended early. The data pointer is taken
  // after this, since a resize may move the memory.
  copy->SetSize(done);
  copy->Seek(0, soBeginning);
  // The copy is never written again: its bytes are read in place.
  const auto *data = reinterpret_cast<const uint8_t *>(copy->Memory());
  // Moving the unique_ptr hands over ownership but leaves the stream object where it is, so data
  // stays valid.
  oDecoder->oStream = std::move(copy);
  oDecoder->inputBytes = data;
  oDecoder->piece.Attach(oDecoder->oStream.get(), data);
}

uint16_t TGIS_JPEGDecoder::Initialize(TGIS_LayerDormantMode mode)
{
  // An empty oDecoder is answered with the code 85 instead of being dereferenced; the accessors
  // below need it to be set.
  return oDecoder ? oDecoder->Initialize(mode) : 85;
}

uint16_t TGIS_JPEGDecoder::Reinitialize(TGIS_LayerDormantMode mode)
{
  return oDecoder ? oDecoder->Reinitialize(mode) : 85;
}

void TGIS_JPEGDecoder::LoadDefaultTables(double factor)
{
  oDecoder->LoadDefaultTables(factor, false);
}

int TGIS_JPEGDecoder::Width() const
{
  return oDecoder->stDecoder.iWidth;
}

int TGIS_JPEGDecoder::Height() const
{
  return oDecoder->stDecoder.iHeight;
}

int TGIS_JPEGDecoder::MemoryThreshold() const
{
  return oDecoder->FMemoryThreshold;
}

void TGIS_JPEGDecoder::SetMemoryThreshold(int megapixels)
{
  oDecoder->FMemoryThreshold = megapixels;
}

void TGIS_JPEGDecoder::SetComponentsJpeg(int value)
{
  oDecoder->FComponentsJpeg = value;
}

void TGIS_JPEGDecoder::SetDecodeMode(int value)
{
  oDecoder->FDecodeMode = value;
}

int TGIS_JPEGDecoder::Scale() const
{
  return oDecoder->FScale;
}

void TGIS_JPEGDecoder::SetScale(int value)
{
  // Goes through the decoder's own setter, unlike the plain assignments above, so FScale should
  // not be set directly from here.
  oDecoder->SetScale(value);
}

bool TGIS_JPEGDecoder::JpegInitialized() const
{
  // The emptiness test protects the access to entry 0. A first checkpoint that exists but still
  // has offset 0 counts as not initialized.
  return !oDecoder->arCheckpoints.empty() && oDecoder->arCheckpoints[0].Offset > 0;
}

int TGIS_JPEGDecoder::DecodeLine(uint8_t *buffer, int line, int skip, int count)
{
  return oDecoder->DecodeLine(buffer, line, skip, count);
}

void TGIS_JPEGDecoder::Alive()
{
  oDecoder->Alive();
}

void TGIS_JPEGDecoder::Dormant()
{
  oDecoder->Dormant();
}

int64_t TGIS_JPEGDecoder::StripDecodes() const
{
  return oDecoder->StripDecodes;
}

uint16_t TGIS_JPEGDecoder::LastParseResult() const
{
  return oDecoder->lastParseResult;
}

int64_t TGIS_JPEGDecoder::StripReads() const
{
  return oDecoder->StripReads;
}

uint16_t TGIS_JPEGDecoder::DamageCode() const
{
  return oDecoder->damageCode;
}

int64_t TGIS_JPEGDecoder::SkippedBytes() const
{
  return oDecoder->skippedBytes;
}

QString TGIS_JPEGDecoder::DamageNote() const
{
  // Built anew on each call from the same two fields that DamageCode and SkippedBytes return, so
  // the text matches them at that moment.
  return JpegDamageNote(oDecoder->damageCode, oDecoder->skippedBytes);
}
