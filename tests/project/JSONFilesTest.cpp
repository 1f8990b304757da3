/*
 * Checks how a JSON file in memory is loaded, changed and written back. Loading picks an encoding
 * from the caller, the byte order mark or the content, and the same encoding then serves for
 * writing. Content that is missing or cannot be parsed gives an empty document without an error,
 * whereas a file that exists but cannot be read, or a path that cannot be written, raises with the
 * path in the message. Nothing reaches the disk before UpdateFile is called.
 */
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Stream.h"
#include "project/voxJSONFiles.h"
#include "project/voxJSONHelper.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class JSONFiles : public ::testing::Test
{
protected:
  QString Path(const char *name) const { return FFolder.filePath(QString::fromLatin1(name)); }

  void Write(const QString &path, const QByteArray &bytes)
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  static QByteArray Read(const QString &path)
  {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The compact form lets contents be compared without regard to indentation; a null root gives an
  // empty string.
  static QString RootText(const TvoxMemJSONFile &file) { return JSONToText(file.RootNode()); }

  QTemporaryDir FFolder;
};

// Windows-1252 has the first accented letter but not the second character, and the number ends in
// a zero that a conversion to a floating-point value would lose.
const QString kSample = QStringLiteral("{\"Name\":\"caf\u00E9 \u6771\",\"n\":12.50}");

} // namespace

TEST_F(JSONFiles, AMissingFileIsAnEmptyDocument)
{
  const TvoxMemJSONFile missing(Path("missing.json"));
  EXPECT_EQ(missing.RootNode(), nullptr);
  EXPECT_EQ(missing.Text(), QString());
  // No encoding is chosen when there is nothing to detect it from.
  EXPECT_EQ(missing.Encoding(), nullptr);
  const TvoxMemJSONFile unnamed{QString()};
  EXPECT_EQ(unnamed.RootNode(), nullptr);
  EXPECT_EQ(unnamed.NodeIndentStr(), QStringLiteral("  "));
}

TEST_F(JSONFiles, TextIsIndentedAndAWrongTextEmptiesSilently)
{
  TvoxMemJSONFile file{QString()};
  file.SetText(kSample);
  EXPECT_EQ(file.Text(), QStringLiteral("{\r\n  \"Name\":\r\n    \"caf\\u00E9 \\u6771\",\r\n  \"n\":\r\n    12.50\r\n}"));
  file.SetNodeIndentStr(QStringLiteral("\t"));
  EXPECT_TRUE(file.Text().startsWith(QStringLiteral("{\r\n\t\"Name\"")));
  // Text that does not parse also discards the content set before; the old document is not kept.
  file.SetText(QStringLiteral("{broken"));
  EXPECT_EQ(file.RootNode(), nullptr);
  EXPECT_EQ(file.Text(), QString());
}

TEST_F(JSONFiles, WrittenFilesReadBackInEveryEncoding)
{
  // A null encoding leaves the choice to the class, which then writes no mark.
  const struct { const char *name; const TEncoding *encoding; QByteArray mark; } cases[] = {
      {"none", nullptr, QByteArray()},
      {"utf8", TEncoding::UTF8(), QByteArray("\xEF\xBB\xBF")},
      {"utf16le", TEncoding::Unicode(), QByteArray("\xFF\xFE")},
      {"utf16be", TEncoding::BigEndianUnicode(), QByteArray("\xFE\xFF")},
      {"ansi", TEncoding::GetEncoding(1252), QByteArray()},
  };
  for (const auto &c : cases) {
    const QString path = Path(c.name);
    TvoxMemJSONFile written(path, c.encoding);
    written.SetText(kSample);
    written.UpdateFile();
    const QByteArray bytes = Read(path);
    EXPECT_TRUE(bytes.startsWith(c.mark)) << c.name;
    // The second check catches a mark written twice, once by the encoding and once as part of the
    // text. An empty mark is exempt, because every array starts with an empty one.
    EXPECT_TRUE(c.mark.isEmpty() || !bytes.mid(c.mark.size()).startsWith(c.mark)) << c.name;

    const TvoxMemJSONFile sameEncoding(path, c.encoding);
    EXPECT_EQ(sameEncoding.Text(), written.Text()) << c.name;
    // Detection must manage without a hint, even for the ANSI file. That works because the text
    // escapes everything beyond ASCII, so its bytes are the same in UTF-8 and Windows-1252.
    const TvoxMemJSONFile detected(path);
    EXPECT_EQ(detected.Text(), written.Text()) << c.name;
    EXPECT_EQ(RootText(detected), RootText(written)) << c.name;
  }
}

TEST_F(JSONFiles, EveryLineEndsWithCrLf)
{
  const QString path = Path("lines.json");
  TvoxMemJSONFile file(path);
  file.SetText(QStringLiteral("{\"a\":[1,2]}"));
  file.UpdateFile();
  // The file ends with a line break that Text() does not have.
  EXPECT_EQ(Read(path), QByteArray("{\r\n  \"a\":\r\n    [\r\n      1,\r\n      2\r\n    ]\r\n}\r\n"));
  // An empty document writes an empty file.
  file.Clear();
  file.UpdateFile();
  EXPECT_EQ(Read(path), QByteArray());
}

TEST_F(JSONFiles, AUtf8MarkIsDetectedAndWrittenAgain)
{
  const QString path = Path("marked.json");
  Write(path, QByteArray("\xEF\xBB\xBF{\"a\":\"\xC3\xA9\"}"));
  TvoxMemJSONFile file(path);
  EXPECT_EQ(file.Encoding(), TEncoding::UTF8());
  EXPECT_EQ(RootText(file), QStringLiteral("{\"a\":\"\\u00E9\"}"));
  // The detected encoding is kept from loading, so a file that came with a mark gets it back
  // although the caller never named an encoding.
  file.UpdateFile();
  EXPECT_TRUE(Read(path).startsWith("\xEF\xBB\xBF{\r\n"));
}

TEST_F(JSONFiles, Utf16FilesWithMarksLoad)
{
  const QString text = QStringLiteral("{\"a\":\"\u00E9\u6771\"}");
  const struct { const char *name; const TEncoding *encoding; } cases[] = {
      {"le", TEncoding::Unicode()},
      {"be", TEncoding::BigEndianUnicode()},
  };
  for (const auto &c : cases) {
    const QString path = Path(c.name);
    Write(path, c.encoding->GetPreamble() + c.encoding->GetBytes(text));
    const TvoxMemJSONFile file(path);
    EXPECT_EQ(file.Encoding(), c.encoding) << c.name;
    EXPECT_EQ(RootText(file), QStringLiteral("{\"a\":\"\\u00E9\\u6771\"}")) << c.name;
  }
}

TEST_F(JSONFiles, AFileWithoutMarkIsUtf8WhenValidElseAnsi)
{
  const QString utf8 = Path("utf8.json");
  Write(utf8, QByteArray("{\"a\":\"caf\xC3\xA9\"}"));
  const TvoxMemJSONFile fromUtf8(utf8);
  EXPECT_EQ(RootText(fromUtf8), QStringLiteral("{\"a\":\"caf\\u00E9\"}"));
  // The comparison is between pointers, so GetEncoding has to hand out the same object for the
  // same code page each time.
  EXPECT_EQ(fromUtf8.Encoding(), TEncoding::GetEncoding(65001));

  const QString ansi = Path("ansi.json");
  // E9 followed by a space is no valid UTF-8 sequence, so the whole file is read as ANSI. Byte 80
  // then becomes U+20AC, the euro sign of Windows-1252.
  Write(ansi, QByteArray("{\"a\":\"caf\xE9 \x80\"}"));
  const TvoxMemJSONFile fromAnsi(ansi);
  EXPECT_EQ(RootText(fromAnsi), QStringLiteral("{\"a\":\"caf\\u00E9 \\u20AC\"}"));
  EXPECT_EQ(fromAnsi.Encoding(), TEncoding::GetEncoding(0));
}

TEST_F(JSONFiles, DamagedFilesGiveAnEmptyDocument)
{
  // The mark plus seven UTF-16 units make 16 bytes. One more byte gives an odd length, while
  // cutting two removes exactly the closing brace and leaves whole units that no longer form valid
  // JSON.
  const QByteArray valid = TEncoding::Unicode()->GetPreamble() + TEncoding::Unicode()->GetBytes(u"{\"a\":1}");
  const struct { const char *name; QByteArray bytes; } cases[] = {
      {"odd utf-16", valid + QByteArray("\x7D", 1)},
      {"truncated", valid.left(valid.size() - 2)},
      {"nul bytes", QByteArray("{\"a\":\0}", 7)},
      {"bad utf-8 after mark", QByteArray("\xEF\xBB\xBF{\"a\":\"\xFF\"}")},
      {"lone escape", QByteArray("\"\\u")},
      {"half escape", QByteArray("\"\\uD8")},
      {"empty", QByteArray()},
  };
  for (const auto &c : cases) {
    const QString path = Path("damaged");
    // All cases share one path; opening with WriteOnly truncates what the previous case left.
    Write(path, c.bytes);
    const TvoxMemJSONFile file(path);
    EXPECT_EQ(file.RootNode(), nullptr) << c.name;
  }
}

TEST_F(JSONFiles, RenameWithoutReloadKeepsTheContent)
{
  const QString first = Path("first.json");
  const QString second = Path("second.json");
  Write(first, "{\"from\":\"first\"}");
  Write(second, "{\"from\":\"second\"}");
  TvoxMemJSONFile file(first);
  // Without a reload only the name changes, so the next UpdateFile puts the first file's content
  // over the second file.
  file.Rename(second, false);
  EXPECT_EQ(RootText(file), QStringLiteral("{\"from\":\"first\"}"));
  EXPECT_EQ(file.FileName(), second);
  file.UpdateFile();
  EXPECT_EQ(RootText(TvoxMemJSONFile(second)), QStringLiteral("{\"from\":\"first\"}"));
  file.Rename(first, true);
  EXPECT_EQ(RootText(file), QStringLiteral("{\"from\":\"first\"}"));
  // Reloading from a path without a file empties the document, just as constructing one there
  // does.
  file.Rename(Path("none.json"), true);
  EXPECT_EQ(file.RootNode(), nullptr);
}

TEST_F(JSONFiles, WriteFailuresRaiseWithThePath)
{
  TvoxMemJSONFile file(Path("no/such/folder/doc.json"));
  file.SetText(QStringLiteral("{}"));
  try {
    file.UpdateFile();
    FAIL() << "nothing raised";
  } catch (const EFCreateError &error) {
    EXPECT_TRUE(error.Message().contains(Path("no/such/folder/doc.json")));
  }
}

TEST_F(JSONFiles, ReadFailuresRaiseWithThePath)
{
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not bind the superuser";
  const QString path = Path("locked.json");
  Write(path, "{}");
  // The file exists but its owner may not read it. This must not pass for a missing file, which
  // would load as an empty document and could later overwrite the content.
  QFile::setPermissions(path, QFileDevice::WriteOwner);
  try {
    TvoxMemJSONFile file(path);
    FAIL() << "nothing raised";
  } catch (const EFOpenError &error) {
    EXPECT_TRUE(error.Message().contains(path));
  }
}

TEST_F(JSONFiles, AReadOnlyFileIsNotReplaced)
{
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not bind the superuser";
  const QString path = Path("readonly.json");
  Write(path, "{}");
  QFile::setPermissions(path, QFileDevice::ReadOwner);
  TvoxMemJSONFile file(path);
  file.SetText(QStringLiteral("[1]"));
  // The folder itself is still writable, so an update that renamed a new file over this one would
  // succeed despite the read-only flag. The error and the unchanged bytes rule that out.
  EXPECT_THROW(file.UpdateFile(), EFCreateError);
  EXPECT_EQ(Read(path), QByteArray("{}"));
}
