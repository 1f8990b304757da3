/*
 * Converts text to bytes and back across code pages, the marked file encodings and several
 * threads. Encodings come from static functions as shared objects, so the tests compare them by
 * pointer and never free them. Undecodable input shows in the result of TryGetString, and
 * GetBufferEncoding returns the length of the mark to skip, filling in the encoding when the
 * pointer passed is null and a mark is found.
 */
#include "platform/rtl/Encoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(Encoding, EveryCodePageOfTheTableHasItsConverter)
{
  const int32_t codePages[] = {
      437,   708,   737,   775,   850,   852,   855,   857,   858,   860,   861,   862,   863,
      864,   865,   866,   869,   874,   932,   936,   949,   950,   1250,  1251,  1252,  1253,
      1254,  1255,  1256,  1257,  1258,  1361,  10000, 10007, 10017, 10029, 10079, 20127, 20866,
      20932, 20936, 21866, 28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599, 28603,
      28605, 38598, 50220, 50225, 51932, 51936, 51949, 54936, 65000, 65001,
  };
  for (const int32_t codePage : codePages) {
    const TEncoding *encoding = TEncoding::GetEncoding(codePage);
    ASSERT_NE(encoding, nullptr) << codePage;
    EXPECT_EQ(encoding->CodePage(), codePage);
    EXPECT_EQ(encoding->DefaultChar(), '?') << codePage;
    // These characters exist in each code page listed, so the round trip must lose nothing.
    const QString text = QStringLiteral("Az09 ?");
    EXPECT_EQ(encoding->GetString(encoding->GetBytes(text)), text) << codePage;
  }
  // Code page 0 gives the very object of the system default, not merely an equal one.
  EXPECT_EQ(TEncoding::GetEncoding(0), TEncoding::GetEncoding(DefaultSystemCodePage()));
}

TEST(Encoding, SingleByteCodePagesDecodeEveryByteAndEncodeItBack)
{
  for (const int32_t codePage : {437, 850, 866, 1250, 1251, 1252, 1253, 1255, 10000, 28591}) {
    const TEncoding *encoding = TEncoding::GetEncoding(codePage);
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
      all[b] = char(b);
    const QString text = encoding->GetString(all);
    // One character per byte is what lets the loop below use the same index for the byte and its
    // character.
    ASSERT_EQ(text.size(), 256) << codePage;
    const QByteArray back = encoding->GetBytes(text);
    // Bytes the code page leaves undefined outside the C1 range read as U+FFFD, which encodes as "?".
    for (int b = 0; b < 256; ++b)
      if (text[b] != QChar(0xFFFD)) {
        // The cast matters where char is signed: byte 255 would otherwise compare as -1.
        EXPECT_EQ(uint8_t(back[b]), b) << codePage << " byte " << b;
      }
  }
}

TEST(Encoding, OnlyUtf8DecodingCanFail)
{
  // The byte 0xFF cannot occur in valid UTF-8, but code page 1252 reads it as U+00FF.
  const QByteArray invalid("a\xff", 2);
  QString text = QStringLiteral("kept");
  EXPECT_FALSE(TEncoding::GetEncoding(65001)->TryGetString(invalid.constData(), invalid.size(), text));
  // A failed decode leaves the caller's text untouched.
  EXPECT_EQ(text, QStringLiteral("kept"));
  EXPECT_TRUE(TEncoding::GetEncoding(65001)->TryGetString("ok", 2, text));
  EXPECT_EQ(text, QStringLiteral("ok"));
  EXPECT_TRUE(TEncoding::GetEncoding(1252)->TryGetString(invalid.constData(), invalid.size(), text));
  EXPECT_EQ(text, QString::fromUtf16(u"a\u00ff"));
  EXPECT_TRUE(TEncoding::GetEncoding(932)->TryGetString(invalid.constData(), invalid.size(), text));
}

TEST(Encoding, FileEncodingsCarryTheirMarks)
{
  const struct { const TEncoding *encoding; QByteArray mark; int32_t codePage; } cases[] = {
      {TEncoding::UTF8(), QByteArray("\xEF\xBB\xBF"), 65001},
      {TEncoding::Unicode(), QByteArray("\xFF\xFE"), 1200},
      {TEncoding::BigEndianUnicode(), QByteArray("\xFE\xFF"), 1201},
  };
  const QString text = QString::fromUtf16(u"a\u00E9\U0001F600") + QChar(0xD800);
  for (const auto &c : cases) {
    EXPECT_EQ(c.encoding->GetPreamble(), c.mark);
    EXPECT_EQ(c.encoding->CodePage(), c.codePage);
    const QByteArray bytes = c.mark + c.encoding->GetBytes(text) + "tail";
    // Null asks for detection by the mark. The second call then passes the encoding just found, so
    // it tests the case of a given encoding.
    const TEncoding *detected = nullptr;
    EXPECT_EQ(TEncoding::GetBufferEncoding(bytes, detected), c.mark.size());
    EXPECT_EQ(detected, c.encoding);
    // A given encoding skips only its own mark.
    EXPECT_EQ(TEncoding::GetBufferEncoding(bytes, detected), c.mark.size());
    const TEncoding *other = TEncoding::GetEncoding(1252);
    EXPECT_EQ(TEncoding::GetBufferEncoding(bytes, other), 0);
  }
  // The encoding fetched by number carries no mark, although TEncoding::UTF8() reports the same
  // code page and has one.
  EXPECT_TRUE(TEncoding::GetEncoding(65001)->GetPreamble().isEmpty());
  EXPECT_TRUE(TEncoding::GetEncoding(1252)->GetPreamble().isEmpty());
  const TEncoding *none = nullptr;
  EXPECT_EQ(TEncoding::GetBufferEncoding("{}", none), 0);
  // Without a mark nothing is chosen, so the pointer stays null and the caller must pick an
  // encoding.
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(TEncoding::GetBufferEncoding(QByteArrayView(), none), 0);
}

TEST(Encoding, Utf16KeepsEveryCodeUnitAndRefusesAnOddByteCount)
{
  // The two surrogates are in the wrong order and so form no pair, yet both must survive. Four
  // code units make 8 bytes, with no mark added.
  const QString text = QString::fromUtf16(u"x\u6771") + QChar(0xDC00) + QChar(0xD800);
  for (const TEncoding *encoding : {TEncoding::Unicode(), TEncoding::BigEndianUnicode()}) {
    const QByteArray bytes = encoding->GetBytes(text);
    ASSERT_EQ(bytes.size(), 8);
    QString read;
    EXPECT_TRUE(encoding->TryGetString(bytes.constData(), bytes.size(), read));
    EXPECT_EQ(read, text);
    // Seven bytes leave half a code unit at the end.
    EXPECT_FALSE(encoding->TryGetString(bytes.constData(), bytes.size() - 1, read));
  }
  // The explicit length keeps the zero byte, which would otherwise end the literal early.
  EXPECT_EQ(TEncoding::Unicode()->GetBytes(u"A"), QByteArray("A\0", 2));
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetBytes(u"A"), QByteArray("\0A", 2));
}

TEST(Encoding, ConvertersAreSafeToShareBetweenThreads)
{
  // All four threads use this one object in both directions, so conversion state kept in it
  // between calls could corrupt their results.
  const TEncoding *encoding = TEncoding::GetEncoding(932);
  const QString text = QString::fromUtf8("日本語のテキスト").repeated(50);
  const QByteArray bytes = encoding->GetBytes(text);
  std::vector<std::thread> threads;
  // The threads only count mismatches; the check itself waits until they have ended.
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i)
        if (encoding->GetString(bytes) != text || encoding->GetBytes(text) != bytes)
          ++failures;
    });
  // Joining must come before the locals captured by reference go out of scope.
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_EQ(failures, 0);
}
