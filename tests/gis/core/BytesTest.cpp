/*
 * Checks typed access to a memory block that either belongs to the caller or is owned by the
 * object. An access lands at the position plus the given offset and leaves the position alone, so
 * reads can follow in any order. One that does not fit raises an exception, whose message
 * RaisedBytesMessage returns for comparison. Counting supplies known, non-zero bytes, against
 * which reads, copies and unwanted changes show up.
 */
#include "gis/core/GisBytes.h"
#include "gis/core/GisException.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// 1, 2, 3, ... 16.
std::array<uint8_t, 16> Counting()
{
  std::array<uint8_t, 16> block{};
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = uint8_t(i + 1);
  return block;
}

// Runs the access and returns the message it raised with, empty when it raised nothing.
template <typename F>
QString RaisedBytesMessage(F access)
{
  // Exceptions of another type are not caught here and fail the calling test.
  try {
    access();
  } catch (const EGIS_Exception &e) {
    return e.Message();
  }
  return QString();
}

// Reads outside the block raise this text, while writes have a different one that ends in a code.
const QString kBadFormat = QStringLiteral("0034 File \"TGIS_Bytes\" has wrong format or was corrupted");

} // namespace

TEST(TGIS_Bytes, ReadsLittleEndianValuesRelativeToPosition)
{
  auto block = Counting();
  // With position 2, offset 0 is the array's third byte, 3. The word at offset 1 takes bytes 4 and
  // 5, low byte first, hence 0x0504.
  TGIS_Bytes bytes(block.data(), 2, int32_t(block.size()));
  EXPECT_EQ(bytes.ReadByte(0), 3);
  EXPECT_EQ(bytes.ReadWord(1), 0x0504);
  EXPECT_EQ(bytes.ReadInt32(0), 0x06050403);
  EXPECT_EQ(bytes.ReadUInt32(-2), 0x04030201u);  // a negative offset inside the block is fine
  bytes.SetPosition(0);
  const double pi = 3.141592653589793;
  bytes.WriteDouble(8, pi);
  EXPECT_EQ(bytes.ReadDouble(8), pi);
  // The object works on the caller's array directly, so the write can be seen there.
  EXPECT_EQ(block[8], 0x18);  // the low byte of pi's bit pattern comes first
  bytes.WriteInt32(4, -2);
  EXPECT_EQ(bytes.ReadInt32(4), -2);
  EXPECT_EQ(bytes.ReadUInt32(4), 0xFFFFFFFEu);
  bytes.WriteInt32(4, 0x3FC00000);
  // 0x3FC00000 is the IEEE single bit pattern of 1.5, so the same four bytes serve both types.
  EXPECT_EQ(bytes.ReadSingle(4), 1.5f);
}

TEST(TGIS_Bytes, EveryAccessOutsideTheBlockRaisesInsteadOfReading)
{
  auto block = Counting();  // 16 bytes
  struct Case { int32_t Position; int32_t Offset; int Width; };
  // Wrapped to 32 bits, INT32_MIN + INT32_MIN would be 0, a valid index. The range check therefore
  // has to use a wider sum.
  const Case cases[] = {
      {0, 16, 1},          // one past the end
      {12, 0, 8},          // starts inside, ends outside
      {15, 0, 2},
      {0, -1, 1},          // before the block
      {-1, 0, 4},
      {INT32_MAX, INT32_MAX, 8},  // sums that overflow 32 bits
      {INT32_MIN, INT32_MIN, 1},
  };
  for (const Case &c : cases) {
    // The constructor accepts a position outside the block; the error comes with the access.
    TGIS_Bytes bytes(block.data(), c.Position, int32_t(block.size()));
    const QString message = RaisedBytesMessage([&] {
      switch (c.Width) {
      case 1: bytes.ReadByte(c.Offset); break;
      case 2: bytes.ReadWord(c.Offset); break;
      case 4: bytes.ReadSingle(c.Offset); break;
      default: bytes.ReadDouble(c.Offset); break;
      }
    });
    EXPECT_EQ(message, kBadFormat) << c.Position << " " << c.Offset << " " << c.Width;
  }
  TGIS_Bytes bytes(block.data(), 0, int32_t(block.size()));
  // Four bytes from 13 would need byte 16, one past the end; so would eight bytes from 9.
  EXPECT_EQ(RaisedBytesMessage([&] { bytes.ReadInt32(13); }), kBadFormat);
  EXPECT_EQ(RaisedBytesMessage([&] { bytes.WriteDouble(9, 1.0); }),
            QStringLiteral("0032 Error during writing file \"TGIS_Bytes\" (code 9)"));
  EXPECT_EQ(RaisedBytesMessage([&] { bytes.WriteInt32(-1, 1); }),
            QStringLiteral("0032 Error during writing file \"TGIS_Bytes\" (code -1)"));
  EXPECT_EQ(block, Counting());  // nothing was written
  EXPECT_EQ(RaisedBytesMessage([&] { bytes.ReadDouble(8); }), QString());  // the last 8 bytes are fine
}

TEST(TGIS_Bytes, CopyToCopiesWhatIsLeftAfterTheSourceOffset)
{
  auto block = Counting();
  // The size of 10 hides the last six bytes of the array, so a copy must stop at the object's
  // size.
  TGIS_Bytes bytes(block.data(), 4, 10);
  struct Case { int32_t Count; int32_t SourceOffset; int Copied; };
  const Case cases[] = {
      {10, 2, 4},  // min(10, 10 - 4 - 2)
      {3, 2, 3},
      {10, 6, 0},  // nothing left
      {10, 9, 0},  // beyond the end: nothing, and no error
      {-5, 0, 0},
      {10, -4, 10},  // back to the start of the block
  };
  for (const Case &c : cases) {
    std::array<uint8_t, 20> target{};
    bytes.CopyTo(target.data(), 1, c.Count, c.SourceOffset);
    int copied = 0;
    // The source has no zero byte, so the run of non-zero bytes from index 1 is the number copied.
    // The limit of 19 keeps the index inside the target.
    while (copied < 19 && target[size_t(copied) + 1] != 0)
      ++copied;
    EXPECT_EQ(copied, c.Copied) << c.Count << " " << c.SourceOffset;
    if (c.Copied > 0) {
      EXPECT_EQ(target[1], block[size_t(4 + c.SourceOffset)]);
    }
  }
  std::array<uint8_t, 4> target{};
  // 4 - 5 = -1 lies before the block, which raises, whereas an offset past the end just copies
  // nothing.
  EXPECT_EQ(RaisedBytesMessage([&] { bytes.CopyTo(target.data(), 0, 2, -5); }), kBadFormat);
  EXPECT_FALSE(RaisedBytesMessage([&] { bytes.CopyTo(nullptr, 0, 2, 0); }).isEmpty());
  EXPECT_FALSE(RaisedBytesMessage([&] { bytes.CopyTo(target.data(), -1, 2, 0); }).isEmpty());
}

TEST(TGIS_Bytes, OwnedBlocksResizeResetAndNeverTouchTheCallersBlock)
{
  TGIS_Bytes owned(4);
  EXPECT_EQ(owned.Position(), 0);
  EXPECT_EQ(owned.Size(), 4);
  EXPECT_EQ(owned.ReadInt32(0), 0);
  owned.WriteInt32(0, 0x01020304);
  // Growing keeps the old bytes and fills the new ones with 0.
  owned.ReallocMem(8);
  EXPECT_EQ(owned.ReadInt32(0), 0x01020304);
  EXPECT_EQ(owned.ReadInt32(4), 0);

  owned.Reset();
  EXPECT_EQ(owned.Memory(), nullptr);
  EXPECT_EQ(owned.Position(), -1);
  EXPECT_EQ(owned.Size(), 0);
  // Position -1 plus offset 1 is index 0, but with a size of 0 even that is outside.
  EXPECT_EQ(RaisedBytesMessage([&] { owned.ReadByte(1); }), kBadFormat);

  auto block = Counting();
  TGIS_Bytes view(block.data(), 0, 4);
  view.ReallocMem(6);  // the view becomes a block of its own
  EXPECT_NE(view.Memory(), block.data());
  EXPECT_EQ(view.ReadInt32(0), 0x04030201);
  EXPECT_EQ(view.ReadWord(4), 0);
  view.WriteInt32(0, 0);
  EXPECT_EQ(block, Counting());

  EXPECT_THROW(TGIS_Bytes(-1), EGIS_Exception);
  // A null block is refused when it claims a size; with size 0 it is accepted, and the first read
  // raises.
  EXPECT_THROW(TGIS_Bytes(nullptr, 0, 4), EGIS_Exception);
  TGIS_Bytes empty(nullptr, 0, 0);
  EXPECT_EQ(RaisedBytesMessage([&] { empty.ReadByte(0); }), kBadFormat);
}
