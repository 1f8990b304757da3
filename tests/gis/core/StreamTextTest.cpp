/*
 * Checks how the stream classes turn bytes into lines, tokens, strings and byte arrays, and texts
 * back into bytes. Reading tests put bytes into a TextStream and compare the results, for lines
 * and tokens mostly in both reading modes; writing tests collect the output through Written. The
 * code page set on a stream decides the decoding and encoding, and may be changed between calls.
 * Many expectations chain on the position left by the call before, so their order matters.
 */
#include "gis/core/GisCodePages.h"
#include "gis/core/GisBufferedStream.h"
#include "gis/core/GisMemoryStream.h"
#include "platform/rtl/Variant.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

namespace {

// A buffered stream over bytes in memory. Lines and tokens scan the read buffer in place unless an
// OnRead handler is set; with one they read byte by byte. Both ways must give the same texts.
class TextStream
{
public:
  TextStream(const QByteArray &bytes, bool byteByByte)
  {
    FMemory.WriteBuffer(bytes.constData(), bytes.size());
    // Writing leaves the position at the end, where the first read would find nothing.
    FMemory.SetPosition(0);
    FStream = std::make_unique<TGIS_BufferedStream>(&FMemory);
    if (byteByByte)
      FStream->SetOnRead([](TGIS_Stream *, int32_t, void *, int32_t) {});
  }

  TGIS_BufferedStream &operator*() { return *FStream; }
  TGIS_BufferedStream *operator->() { return FStream.get(); }

private:
  // Declared before FStream, so it is destroyed after it: the buffered stream holds a pointer to
  // this memory.
  TGIS_MemoryStream FMemory;
  std::unique_ptr<TGIS_BufferedStream> FStream;
};

// Calls the given method exactly count times instead of stopping at Eof, so a case can also list
// the empty texts that reads past the end return.
QStringList ReadAll(TGIS_Stream &stream, QString (TGIS_Stream::*next)(), int count)
{
  QStringList texts;
  for (int i = 0; i < count; ++i)
    texts << (stream.*next)();
  return texts;
}

QStringList Texts(std::initializer_list<const char *> texts)
{
  QStringList list;
  for (const char *t : texts)
    list << QString::fromUtf8(t);
  return list;
}

// Returns the bytes that the callback wrote. The inner block destroys the buffered stream before
// the memory is looked at, so nothing is still waiting in its buffer.
QByteArray Written(const std::function<void(TGIS_Stream &)> &write, int32_t codePage = 0)
{
  TGIS_MemoryStream memory;
  {
    TGIS_BufferedStream stream(&memory);
    stream.SetCodePage(codePage);
    write(stream);
  }
  return QByteArray(memory.Memory(), memory.Size());
}

} // namespace

TEST(GisStreamText, LinesEndAtLfCrCrLfZeroAndCtrlZ)
{
  // A CR takes a following LF or CR with it, so "A\r\rB" has no empty line in the middle. An LF
  // takes nothing with it: in "A\n\rB\r" the CR ends an empty line of its own. The trailing empty
  // texts are reads at the end of the data. Bytes containing a zero need their explicit length,
  // and "\x1a" "B" is split because the hex escape would otherwise swallow the B.
  const struct { QByteArray Bytes; QStringList Lines; } cases[] = {
      {QByteArray("A\r\nB\n\n"), Texts({"A", "B", "", "", ""})},
      {QByteArray("A\r\rB"), Texts({"A", "B", ""})},
      {QByteArray("A\rB"), Texts({"A", "B", ""})},  // B was kept from the first call
      {QByteArray("AB\0CD\n", 6), Texts({"AB", "CD", ""})},
      {QByteArray("A\x1a" "B"), Texts({"A", "B", ""})},
      {QByteArray("A\n\rB\r"), Texts({"A", "", "B", ""})},
      {QByteArray("\r\nX"), Texts({"", "X", ""})},
      {QByteArray(), Texts({"", ""})},
  };
  for (const bool byteByByte : {false, true})
    for (const auto &c : cases) {
      TextStream stream(c.Bytes, byteByByte);
      EXPECT_EQ(ReadAll(*stream, &TGIS_Stream::ReadLine, int(c.Lines.size())), c.Lines)
          << c.Bytes.toHex().constData() << (byteByByte ? " byte by byte" : "");
      EXPECT_TRUE(stream->Eof());
    }
}

TEST(GisStreamText, TheByteAfterACrIsKeptForTheNextLine)
{
  TextStream stream("A\rBC\n", false);
  EXPECT_EQ(stream->ReadLine(), QStringLiteral("A"));
  EXPECT_EQ(stream->Position(), 3);  // B is read already
  EXPECT_EQ(stream->ReadLine(), QStringLiteral("BC"));
  // B comes from the kept byte, so only C and LF are read here: 3 + 2 = 5.
  EXPECT_EQ(stream->Position(), 5);
}

TEST(GisStreamText, LinesAreLongUpToTheLimit)
{
  // Far longer than one read block, so a line has to be put together from many of them. The second
  // line has no line end and is finished by the end of the data.
  const QByteArray longLine(40000, 'x');
  for (const bool byteByByte : {false, true}) {
    TextStream stream(longLine + "\r\n" + longLine, byteByByte);
    EXPECT_EQ(stream->ReadLine().size(), 40000);
    EXPECT_EQ(stream->ReadLine().size(), 40000);
    EXPECT_TRUE(stream->Eof());
  }
  // A line of the full length is read; one byte more is a damaged or endless source.
  const QByteArray longest(50000, 'y');
  for (const bool byteByByte : {false, true}) {
    TextStream stream(longest + "\r\n" + longest + "y\n", byteByByte);
    // The limit counts the text without its line end: 50,000 bytes plus CR LF pass, while the
    // second line has 50,001 bytes and raises.
    stream->SetMaxLineLength(50000);
    EXPECT_EQ(stream->ReadLine().size(), 50000);
    EXPECT_THROW(stream->ReadLine(), EReadError);
  }
}

TEST(GisStreamText, ScanningTheBufferMatchesReadingByteByByte)
{
  // Line ends of every kind at random places, many of them across the 4,096-byte blocks.
  std::mt19937 random(7);
  // A char array without a terminating zero, so sizeof gives the number of entries. The fixed seed
  // above repeats the same bytes on every run, which keeps a failure reproducible.
  const char specials[] = {'a', 'b', '\r', '\n', '\0', 0x1a, ' ', '\t', char(0xE9)};
  QByteArray bytes;
  // About a quarter of the bytes come from the specials. The others run from 'c' to 'v', so none
  // of them ends a line or token by accident.
  for (int i = 0; i < 50000; ++i)
    bytes += random() % 4 == 0 ? specials[random() % sizeof specials] : char('c' + random() % 20);
  for (const auto next : {&TGIS_Stream::ReadLine, &TGIS_Stream::ReadToken}) {
    TextStream fastStream(bytes, false);
    TextStream slowStream(bytes, true);
    TGIS_Stream &fast = *fastStream;
    TGIS_Stream &slow = *slowStream;
    while (!fast.Eof()) {
      // Stops at the first difference, since once the two streams are out of step every later
      // comparison would be noise. Comparing positions also catches a reader that returns the
      // right text but consumes too much or too little.
      ASSERT_EQ((fast.*next)(), (slow.*next)());
      ASSERT_EQ(fast.Position(), slow.Position());
    }
    EXPECT_TRUE(slow.Eof());
  }
}

TEST(GisStreamText, Tokens)
{
  // Blanks before a token are skipped and give no empty token: the first case starts with two and
  // yields "12" at once. An empty text at the end of a list is a read that found no further token.
  const struct { QByteArray Bytes; QStringList Tokens; } cases[] = {
      {QByteArray("  12\t34\r\n"), Texts({"12", "34", ""})},
      {QByteArray("a\0b\nc", 5), Texts({"a", "b", "c", ""})},
      {QByteArray("ab\x1a" "cd"), Texts({"ab", "cd", ""})},
      {QByteArray(" \x1a" "x"), Texts({"", "x", ""})},  // Ctrl-Z ends even an empty token
  };
  for (const bool byteByByte : {false, true})
    for (const auto &c : cases) {
      TextStream stream(c.Bytes, byteByByte);
      EXPECT_EQ(ReadAll(*stream, &TGIS_Stream::ReadToken, int(c.Tokens.size())), c.Tokens)
          << c.Bytes.toHex().constData();
    }
}

TEST(GisStreamText, LongTokensAreSplitEvery16384Bytes)
{
  for (const bool byteByByte : {false, true}) {
    TextStream stream(QByteArray(20000, 'z') + " end", byteByByte);
    EXPECT_EQ(stream->ReadToken().size(), 16384);
    // The rest of the same run, 20000 - 16384 = 3616, with no byte lost at the cut. A caller
    // cannot tell such a piece from a token of its own.
    EXPECT_EQ(stream->ReadToken().size(), 3616);
    EXPECT_EQ(stream->ReadToken(), QStringLiteral("end"));
  }
}

TEST(GisStreamText, LinesAndTokensAreDecodedInTheCodePage)
{
  TextStream cyrillic(QByteArray::fromHex("cff0e8e2e5f20d0a8f"), false);
  cyrillic->SetCodePage(1251);
  EXPECT_EQ(cyrillic->ReadLine(), QStringLiteral("Привет"));
  // Decoding happens call by call, so a new code page applies to the bytes not yet read: 8F is П
  // in 866.
  cyrillic->SetCodePage(866);
  EXPECT_EQ(cyrillic->ReadToken(), QStringLiteral("П"));

  // A line that is not UTF-8 switches the stream to the ANSI code page for good.
  TextStream mixed(QByteArray::fromHex("c3a90a") + "\xe9\n\xc3\xa9\n", false);
  // The second line is a lone E9, which is not valid UTF-8, so it is read as ANSI. The third line
  // is the valid pair C3 A9 again, but after the switch each byte becomes a character. The
  // expected texts assume an ANSI code page that, like Windows-1252, has é at E9.
  mixed->SetCodePage(65001);
  EXPECT_EQ(mixed->ReadLine(), QStringLiteral("é"));
  EXPECT_EQ(mixed->CodePage(), 65001);
  EXPECT_EQ(mixed->ReadLine(), QStringLiteral("é"));
  EXPECT_EQ(mixed->CodePage(), GisSystemCodePage());
  EXPECT_EQ(mixed->ReadLine(), QStringLiteral("Ã©"));

  // A code page without a table reads as the ANSI code page and keeps its number.
  TextStream unknown("\x80\n", false);
  unknown->SetCodePage(4242);
  EXPECT_EQ(unknown->ReadLine(), QStringLiteral("€"));
  EXPECT_EQ(unknown->CodePage(), 4242);
}

TEST(GisStreamText, ReadStringDecodesWhatItRead)
{
  TextStream stream(QByteArray::fromHex("cff0e8"), false);
  stream->SetCodePage(1251);
  // The old content shows that the text is replaced even when nothing is read. The result counts
  // the bytes really read, here 2 of 2 and then 1 of the 10 asked for.
  QString text = QStringLiteral("old");
  EXPECT_EQ(stream->ReadString(text, 0), 0);
  EXPECT_EQ(text, QString());
  EXPECT_EQ(stream->ReadString(text, 2), 2);
  EXPECT_EQ(text, QStringLiteral("Пр"));
  EXPECT_EQ(stream->ReadString(text, 10), 1);
  EXPECT_EQ(text, QStringLiteral("и"));
  EXPECT_EQ(stream->ReadString(text, 10), 0);
  EXPECT_EQ(text, QString());
}

TEST(GisStreamText, FixedWidthFields)
{
  // The result is the width of the field in bytes, not the length of the text. A negative width
  // counts as 0 and writes nothing.
  const struct { const char *Text; int32_t Count; QByteArray Bytes; int32_t Result; } cases[] = {
      {"ABC", 5, "ABC  ", 5},
      {"ABCDEF", 4, "ABCD", 4},
      {"ABC", 0, "", 0},
      {"ABC", -2, "", 0},
      {"", 3, "   ", 3},
  };
  for (const auto &c : cases) {
    int32_t result = -1;
    EXPECT_EQ(Written([&](TGIS_Stream &s) { result = s.WriteStringCnt(QString::fromUtf8(c.Text), c.Count); }), c.Bytes);
    EXPECT_EQ(result, c.Result);
  }
  // Zero bytes become spaces; the cut counts bytes of the encoded text.
  EXPECT_EQ(Written([](TGIS_Stream &s) { s.WriteStringCnt(QString::fromUtf16(u"a\0b", 3), 4); }), QByteArray("a b "));
  EXPECT_EQ(Written([](TGIS_Stream &s) { s.WriteStringCnt(QStringLiteral("Пр"), 3); }, 1251).toHex(),
            QByteArray("cff020"));
  // In UTF-8 the text is D0 9F D1 80, so a width of 3 cuts the second letter in half.
  EXPECT_EQ(Written([](TGIS_Stream &s) { s.WriteStringCnt(QStringLiteral("Пр"), 3); }, 65001).toHex(),
            QByteArray("d09fd1"));

  EXPECT_EQ(Written([](TGIS_Stream &s) { s.WriteVarAsString(Variant(42), 4); }), QByteArray("42  "));
  // Empty and Null both fill the field with spaces, so they look the same when read back.
  EXPECT_EQ(Written([](TGIS_Stream &s) { s.WriteVarAsString(Variant(), 3); }), QByteArray("   "));
  EXPECT_EQ(Written([](TGIS_Stream &s) { s.WriteVarAsString(Variant::Null(), 2); }), QByteArray("  "));
}

TEST(GisStreamText, WritingTexts)
{
  int32_t count = 0;
  EXPECT_EQ(Written([&](TGIS_Stream &s) { count = s.WriteLine(QStringLiteral("Пр")); }, 1251).toHex(),
            QByteArray("cff00d0a"));
  // Two encoded bytes plus CR LF.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(Written([&](TGIS_Stream &s) { count = s.WriteString(QString()); }), QByteArray());
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Written([&](TGIS_Stream &s) { count = s.WriteString(QStringLiteral("€")); }).toHex(), QByteArray("80"));
  EXPECT_EQ(count, 1);
}

TEST(GisStreamText, ByteArrays)
{
  TextStream stream("0123456789", false);
  // ReadBytesCnt fills this array without resizing it, so the count is limited to the room after
  // the offset: 4 of 9 at offset 0, 1 of 9 at offset 3.
  QByteArray bytes(4, '-');
  EXPECT_EQ(stream->ReadBytesCnt(bytes, 2), 2);
  EXPECT_EQ(bytes, QByteArray("01--"));
  EXPECT_EQ(stream->ReadBytesCnt(bytes, 9), 4);  // never past the array
  EXPECT_EQ(bytes, QByteArray("2345"));
  EXPECT_EQ(stream->ReadBytesCnt(bytes, 9, 3), 1);
  EXPECT_EQ(bytes, QByteArray("2346"));
  // An offset at or outside the array's bounds reads nothing and leaves the stream where it was:
  // the next read starts with "7".
  EXPECT_EQ(stream->ReadBytesCnt(bytes, 1, 4), 0);
  EXPECT_EQ(stream->ReadBytesCnt(bytes, 1, -1), 0);
  // ReadBytesSafe, by contrast, resizes the array to what it read, from four bytes down to two.
  EXPECT_EQ(stream->ReadBytesSafe(bytes, 2), 2);
  EXPECT_EQ(bytes, QByteArray("78"));
  EXPECT_EQ(stream->ReadBytesSafe(bytes, 5), 1);
  EXPECT_EQ(bytes, QByteArray("9"));  // never more than the stream still holds

  EXPECT_EQ(Written([](TGIS_Stream &s) { s.WriteBytes("abc"); }), QByteArray("abc"));
  EXPECT_EQ(Written([](TGIS_Stream &s) { s.WriteBytesCnt("abc", 2); }), QByteArray("ab"));
  // The count is limited to the size of the array, and a negative one writes nothing.
  EXPECT_EQ(Written([](TGIS_Stream &s) { s.WriteBytesCnt("abc", 10); }), QByteArray("abc"));
  EXPECT_EQ(Written([](TGIS_Stream &s) { s.WriteBytesCnt("abc", -1); }), QByteArray());
}

namespace {

// A source that cannot tell its size (as a pipe): every seek fails.
class UnsizedStream : public TGIS_Stream
{
public:
  explicit UnsizedStream(qsizetype bytes) : FLeft(bytes) {}
  int32_t Read(void *_buffer, int32_t _count) override
  {
    // A negative count is taken as 0, and no more is given than is left, so FLeft never falls
    // below 0.
    const auto n = int32_t(std::min<qsizetype>(std::max(_count, 0), FLeft));
    std::memset(_buffer, 'u', size_t(n));
    FLeft -= n;
    return n;
  }
  int32_t Write(const void *, int32_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { throw EStreamError(QStringLiteral("not seekable")); }
  // Answered from the bytes left, because a position or size would need a seek, which throws here.
  bool Eof() override { return FLeft == 0; }

private:
  qsizetype FLeft;
};

} // namespace

// A damaged count (as a record length read from a broken file) must not allocate what the data
// cannot fill.
TEST(GisStreamText, ADamagedByteCountTakesOnlyWhatTheStreamHolds)
{
  TextStream stream(QByteArray(100, 'b'), false);
  // Old content that must be gone after each call, even when the call reads nothing or gets a
  // negative count.
  QByteArray bytes("stale");
  EXPECT_EQ(stream->ReadBytesSafe(bytes, 0x7FFFFFFF), 100);
  EXPECT_EQ(bytes, QByteArray(100, 'b'));
  EXPECT_EQ(stream->ReadBytesSafe(bytes, 0x7FFFFFFF), 0);
  EXPECT_TRUE(bytes.isEmpty());
  EXPECT_EQ(stream->ReadBytesSafe(bytes, -5), 0);
  EXPECT_TRUE(bytes.isEmpty());

  // The source gives only 'u' and so no line end. The line length limit is what ends ReadLine long
  // before 2^63 - 1 bytes are used up.
  UnsizedStream endless(0x7FFFFFFFFFFFFFFF);
  endless.SetMaxLineLength(1000000);
  EXPECT_THROW(endless.ReadLine(), EReadError);

  // Without a size to limit the count in advance, the read has to go on until the source runs dry.
  // After the first 10 bytes, 3 MiB + 17 - 10 = 3 MiB + 7 are left, and the array must end up at
  // exactly that size.
  UnsizedStream unsized(3 * 1024 * 1024 + 17);
  EXPECT_EQ(unsized.ReadBytesSafe(bytes, 10), 10);
  EXPECT_EQ(bytes, QByteArray(10, 'u'));
  EXPECT_EQ(unsized.ReadBytesSafe(bytes, 0x7FFFFFFF), 3 * 1024 * 1024 + 7);
  EXPECT_EQ(bytes.size(), 3 * 1024 * 1024 + 7);
}
