/*
 * Tests a stream that puts read and write buffers in front of another stream, by comparing what
 * the caller sees with what reaches the stream below. CountingStream plays that lower stream: it
 * counts calls, exposes its bytes and can refuse writes. Expected content comes from Sequence, and
 * ReadBytes turns a read into a comparable array. Pending bytes are written at the latest when the
 * buffered stream is destroyed, so several tests close an inner scope before checking. The lower
 * stream is declared first because locals are destroyed in reverse order and the last flush still
 * needs it.
 */
#include "gis/core/GisBufferedStream.h"
#include "gis/core/GisMemoryStream.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// A memory stream that counts the calls the buffered stream makes of it.
class CountingStream : public TGIS_MemoryStream
{
public:
  explicit CountingStream(const QByteArray &bytes = QByteArray())
  {
    WriteBuffer(bytes.constData(), bytes.size());
    SetPosition(0);
    // Filling the stream may already run through the overrides below, so the counts restart at
    // zero and a test sees just the calls made after construction.
    Reads = Writes = Seeks = 0;
  }
  int32_t Read(void *buffer, int32_t count) override
  {
    ++Reads;
    return TGIS_MemoryStream::Read(buffer, count);
  }
  int32_t Write(const void *buffer, int32_t count) override
  {
    ++Writes;
    // Returning 0 reports that no byte was taken; the call is counted all the same.
    return FailWrites ? 0 : TGIS_MemoryStream::Write(buffer, count);
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override
  {
    ++Seeks;
    return TGIS_MemoryStream::Seek(offset, origin);
  }
  QByteArray Bytes() const { return QByteArray(Memory(), qsizetype(const_cast<CountingStream *>(this)->Size())); }

  int Reads = 0;
  int Writes = 0;
  int Seeks = 0;
  bool FailWrites = false;
};

QByteArray Sequence(int size)
{
  QByteArray bytes(size, Qt::Uninitialized);
  // i * 7 alone would repeat every 256 bytes. Adding i / 251 shifts the pattern, so data from the
  // wrong block is noticed: index 0 gives 0, index 4096 gives 28,672 + 16, whose low byte is 16. A
  // byte depends on its index alone, so a shorter sequence is a prefix of a longer one.
  for (int i = 0; i < size; ++i)
    bytes[i] = char(i * 7 + i / 251);
  return bytes;
}

QByteArray ReadBytes(TStream &stream, int32_t count)
{
  QByteArray bytes(count, Qt::Uninitialized);
  // Cut to the count really read, so a read that meets the end yields a shorter array, down to an
  // empty one.
  bytes.resize(stream.Read(bytes.data(), count));
  return bytes;
}

struct Event
{
  int32_t Position;
  int32_t Count;
  friend bool operator==(const Event &, const Event &) = default;
};

} // namespace

TEST(GisBufferedStream, SmallReadsAndWritesGoThroughTheBuffers)
{
  const QByteArray data = Sequence(10000);
  CountingStream memory(data);
  {
    TGIS_BufferedStream stream(&memory);
    QByteArray read;
    // 4,096 and then 8,192 bytes cover all 10,000, so finding the end must not cost a third read.
    while (!stream.Eof())
      read += ReadBytes(stream, 4);
    EXPECT_EQ(read, data);
    EXPECT_EQ(memory.Reads, 2);  // 4,096 bytes, then a block twice as large for the scan
  }
  CountingStream target;
  {
    TGIS_BufferedStream stream(&target);
    for (int i = 0; i < 1000; ++i)
      stream.WriteBuffer(data.constData() + i * 10, 10);
    // The pieces of 10 bytes have filled the write buffer twice by now; the remainder is still
    // held back.
    EXPECT_EQ(target.Writes, 2);
    EXPECT_EQ(stream.Size(), 10000);
  }
  EXPECT_EQ(target.Writes, 3);  // the rest when the stream goes
  EXPECT_EQ(target.Bytes(), data);
}

TEST(GisBufferedStream, AScanGetsGrowingBlocksAndASeekElsewhereSmallOnes)
{
  // Records of 460 bytes of which each pass reads the first 44, as a listing of boxes does.
  constexpr int recordSize = 460;
  const QByteArray data = Sequence(recordSize * 4000);
  CountingStream memory(data);
  TGIS_BufferedStream stream(&memory);
  // Each step skips 416 bytes after the 44 it reads. Such small gaps must still count as a scan,
  // or the blocks would not grow. If they double from 4,096, four blocks cover 61,440 bytes and 28
  // of 64 KB the rest: 32 calls.
  for (int record = 0; record < 4000; ++record) {
    stream.SetPosition(int64_t(record) * recordSize);
    ASSERT_EQ(ReadBytes(stream, 44), data.mid(record * recordSize, 44)) << record;
  }
  // 1.8 MB in blocks growing to 64 KB: about 30 calls where 4,096-byte blocks took 450.
  EXPECT_LE(memory.Reads, 35);

  // Back to the start: one record costs a 4,096-byte block again.
  stream.SetPosition(100);
  EXPECT_EQ(ReadBytes(stream, 8), data.mid(100, 8));
  // The lower position shows how much was fetched: one block that starts at the requested byte
  // itself, not at a multiple of 4,096.
  EXPECT_EQ(memory.Position(), 100 + 4096);
  // Far ahead, too.
  stream.SetPosition(1000000);
  EXPECT_EQ(ReadBytes(stream, 8), data.mid(1000000, 8));
  EXPECT_EQ(memory.Position(), 1000000 + 4096);
}

TEST(GisBufferedStream, LargeTransfersBypassTheBuffers)
{
  const QByteArray data = Sequence(20000);
  CountingStream memory(data);
  TGIS_BufferedStream stream(&memory);
  // A large read after small ones starts at the logical position, not after the buffered block.
  EXPECT_EQ(ReadBytes(stream, 10), data.left(10));
  // 4,086 bytes of the first block are still unread here, and the lower stream already stands at
  // 4,096.
  EXPECT_EQ(ReadBytes(stream, 5000), data.mid(10, 5000));
  EXPECT_EQ(stream.Position(), 5010);
  EXPECT_EQ(ReadBytes(stream, 3), data.mid(5010, 3));

  const int writesBefore = memory.Writes;
  stream.WriteBuffer("abc", 3);
  stream.WriteBuffer(data.constData(), 2731);  // the pending 3 bytes, then these straight
  // The pending bytes have to go first because they precede the large piece: they land at 5,013
  // and the large piece at 5,016.
  EXPECT_EQ(memory.Writes - writesBefore, 2);
  EXPECT_EQ(memory.Bytes().mid(5013, 3), QByteArray("abc"));
  EXPECT_EQ(memory.Bytes().mid(5016, 2731), data.left(2731));
}

TEST(GisBufferedStream, PositionArithmeticWithinTheReadBlock)
{
  CountingStream memory(Sequence(10000));
  TGIS_BufferedStream stream(&memory);
  ReadBytes(stream, 10);
  EXPECT_EQ(stream.Position(), 10);
  // The lower stream is a whole block ahead, so its position cannot serve as the logical one.
  EXPECT_EQ(memory.Position(), 4096);

  // Targets inside the block, both ends included, only move the read pointer.
  const int seeks = memory.Seeks;
  // 4,096 is one past the last buffered byte: a valid place for the pointer, with nothing left to
  // read behind it.
  for (const int64_t target : {4000, 0, 4096, 17}) {
    EXPECT_EQ(stream.Seek(target, soBeginning), target);
    EXPECT_EQ(stream.Position(), target);
    EXPECT_EQ(memory.Seeks, seeks);
  }
  stream.SetPosition(4096);
  EXPECT_EQ(ReadBytes(stream, 2), Sequence(4098).mid(4096));
  // 4,098 - 3 = 4,095 lies one byte before the block fetched for the last read, so this seek
  // cannot be met inside it.
  EXPECT_EQ(stream.Seek(-3, soCurrent), 4095);
  EXPECT_EQ(ReadBytes(stream, 1), Sequence(4096).mid(4095));
  EXPECT_EQ(stream.Seek(0, soEnd), 10000);
  EXPECT_TRUE(stream.Eof());
  EXPECT_EQ(stream.Seek(-2, soEnd), 9998);
  EXPECT_FALSE(stream.Eof());
  // A target before the start raises instead of being clamped. From the end, 10,000 - 10,001 = -1
  // is the first such target.
  EXPECT_THROW(stream.Seek(-1, soBeginning), EStreamError);
  EXPECT_THROW(stream.Seek(-10001, soEnd), EStreamError);
}

TEST(GisBufferedStream, AWriteAfterASeekBackIntoTheReadBlockWritesThere)
{
  CountingStream memory("0123456789");
  {
    TGIS_BufferedStream stream(&memory);
    // The lower stream has been read to its end although six bytes were handed out, so a following
    // write must be placed by the logical position.
    EXPECT_EQ(ReadBytes(stream, 6), QByteArray("012345"));
    stream.SetPosition(2);
    // XY replaces bytes 2 and 3, the next read goes on at 4, and Z replaces byte 7, which gives
    // 01XY456Z89 before the end is extended.
    stream.WriteBuffer("XY", 2);
    EXPECT_EQ(stream.Position(), 4);
    EXPECT_EQ(ReadBytes(stream, 3), QByteArray("456"));
    stream.WriteBuffer("Z", 1);
    EXPECT_EQ(stream.Size(), 10);
    stream.Seek(0, soEnd);
    stream.WriteBuffer("!", 1);
    EXPECT_EQ(stream.Size(), 11);
  }
  EXPECT_EQ(memory.Bytes(), QByteArray("01XY456Z89!"));
}

TEST(GisBufferedStream, BehavesAsThePlainStreamUnderMixedOperations)
{
  // The fixed seed and the plain modulo give the same steps on every run, so a step number printed
  // by a failure can be reproduced.
  std::mt19937 random(11);
  const QByteArray initial = Sequence(30000);
  TGIS_MemoryStream plain;
  plain.WriteBuffer(initial.constData(), initial.size());
  CountingStream memory(initial);
  {
    TGIS_BufferedStream stream(&memory);
    plain.SetPosition(0);
    // The sizes lie around the points where the stream changes its way: 2,731 bytes are written
    // directly in the test above, 4,096 is the first read block and 9,000 exceeds it.
    const int32_t sizes[] = {1, 2, 7, 100, 2730, 2731, 4095, 4096, 9000};
    for (int step = 0; step < 3000; ++step) {
      const int32_t count = sizes[random() % std::size(sizes)];
      switch (random() % 4) {
      case 0:
      case 1:
        ASSERT_EQ(ReadBytes(stream, count), ReadBytes(plain, count)) << step;
        break;
      case 2: {
        // The bytes start at index step of the sequence, so neighbouring steps write different
        // data: step 5 with two bytes writes 35 and 42.
        const QByteArray bytes = Sequence(count + step).right(count);
        ASSERT_EQ(stream.Write(bytes.constData(), count), plain.Write(bytes.constData(), count)) << step;
        break;
      }
      default: {
        const TSeekOrigin origin = TSeekOrigin(random() % 3);
        const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? plain.Position() : plain.Size();
        // The target may lie up to 49 bytes past the end. Subtracting the base makes it relative
        // to the origin: at position 100 a target of 30 becomes -70 from the current position.
        const int64_t target = int64_t(random() % uint32_t(plain.Size() + 50));
        ASSERT_EQ(stream.Seek(target - base, origin), plain.Seek(target - base, origin)) << step;
      }
      }
      // These questions are asked after each step, so they must neither lose pending bytes nor
      // move the stream.
      ASSERT_EQ(stream.Position(), plain.Position()) << step;
      ASSERT_EQ(stream.Size(), plain.Size()) << step;
      ASSERT_EQ(stream.Eof(), plain.Position() >= plain.Size()) << step;
    }
  }
  EXPECT_EQ(memory.Bytes(), QByteArray(plain.Memory(), plain.Size()));
}

TEST(GisBufferedStream, FlushBufferWritesPendingBytesAndGoesToTheStart)
{
  CountingStream memory("abcdef");
  TGIS_BufferedStream stream(&memory);
  ReadBytes(stream, 2);
  stream.WriteBuffer("XY", 2);
  // XY is still pending, so the lower stream shows its old content.
  EXPECT_EQ(memory.Bytes(), QByteArray("abcdef"));
  stream.FlushBuffer();
  EXPECT_EQ(memory.Bytes(), QByteArray("abXYef"));
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(ReadBytes(stream, 3), QByteArray("abX"));
}

TEST(GisBufferedStream, AFailedWriteOfPendingBytesIsReported)
{
  CountingStream memory;
  TGIS_BufferedStream stream(&memory);
  memory.FailWrites = true;
  EXPECT_EQ(stream.Write("abc", 3), 3);  // buffered
  // Even a seek that moves nowhere has to write the pending bytes, and so it meets the failure
  // that Write could not report.
  EXPECT_THROW(stream.Seek(0, soCurrent), EWriteError);
  // Writes keep failing until the test ends, so the stream must also be destroyed without raising.
  EXPECT_THROW(stream.WriteBuffer(Sequence(3000).constData(), 3000), EWriteError);
}

TEST(GisBufferedStream, ReadNotificationsSeeThePositionAndMayChangeTheBytes)
{
  CountingStream memory(Sequence(9000));
  std::vector<Event> events;
  TGIS_BufferedStream stream(&memory, [&](TGIS_Stream *sender, int32_t pos, void *buffer, int32_t count) {
    // The handler runs when the position has already moved past the bytes; the minimum covers a
    // read cut off at byte 9,000.
    EXPECT_EQ(sender->Position(), pos + std::min<int64_t>(count, 9000 - pos));
    events.push_back({pos, count});
    auto *bytes = static_cast<char *>(buffer);
    for (int32_t i = 0; i < count; ++i)
      bytes[i] = char(bytes[i] ^ 0x5A);
  });
  char byte;
  EXPECT_EQ(stream.Read(&byte, 1), 1);
  // The handler changes the caller's bytes: the sequence starts with 0, which arrives as 0x5A.
  EXPECT_EQ(byte, char(Sequence(1)[0] ^ 0x5A));
  EXPECT_EQ(ReadBytes(stream, 5000).size(), 5000);
  EXPECT_EQ(ReadBytes(stream, 3000).size(), 3000);
  stream.SetPosition(8990);
  // A buffered read that meets the end returns what it got, without a notification.
  EXPECT_EQ(ReadBytes(stream, 20).size(), 10);
  EXPECT_EQ(stream.Read(&byte, 1), 0);
  EXPECT_EQ(events, (std::vector<Event>{{0, 1}, {1, 5000}, {5001, 3000}}));
}

TEST(GisBufferedStream, WriteNotificationsChangeACopy)
{
  CountingStream memory;
  std::vector<Event> events;
  {
    TGIS_BufferedStream stream(&memory, {}, [&](TGIS_Stream *, int32_t pos, void *buffer, int32_t count) {
      events.push_back({pos, count});
      static_cast<char *>(buffer)[0] = '*';
    });
    QByteArray mine("abc");
    stream.WriteBuffer(mine.constData(), 3);
    EXPECT_EQ(mine, QByteArray("abc"));
    stream.SetPosition(1);
    stream.WriteBuffer("xy", 2);
  }
  // The first write stores *bc, and the second puts *y over its bytes 1 and 2.
  EXPECT_EQ(memory.Bytes(), QByteArray("**y"));
  EXPECT_EQ(events, (std::vector<Event>{{0, 3}, {1, 2}}));
}
