/*
 * Drives a JSON document through its life: opened from a file, text, bytes, a stream or its own
 * lines, then edited, saved, refreshed and closed. The tests follow the active state, the recorded
 * source and the order of the open and close events, because later calls such as Refresh depend on
 * them. Files live in a temporary folder owned by the fixture. The last test covers the encoding
 * detection, which works on a bare stream without a document.
 */
#include "platform/rtl/MemoryStream.h"
#include "project/voxJSONDocument.h"
#include "project/voxJSONHelper.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh fixture, so neither files nor recorded events carry over from one test to
// the next.
class JSONDocument : public ::testing::Test
{
protected:
  QString Path(const char *name) const { return FFolder.filePath(QString::fromLatin1(name)); }

  static void Write(const QString &path, const QByteArray &bytes)
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // A file that cannot be opened reads as empty, the same as a file without content.
  static QByteArray Read(const QString &path)
  {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Records the events in order.
  void Watch(TvoxJSONDocument &document)
  {
    // The handlers write to the fixture through this, so a watched document must not outlive the
    // test; here it is a local variable of the test body.
    document.BeforeOpen = [this](TvoxJSONDocument *) { FEvents += "BeforeOpen "; };
    document.AfterOpen = [this](TvoxJSONDocument *) { FEvents += "AfterOpen "; };
    document.BeforeClose = [this](TvoxJSONDocument *) { FEvents += "BeforeClose "; };
    document.AfterClose = [this](TvoxJSONDocument *) { FEvents += "AfterClose "; };
  }

  std::string FEvents;
  QTemporaryDir FFolder;
};

// Only EvoxJSONDocError is turned into text. Another exception type passes through and fails the
// test, so each comparison also checks the class of the error.
std::string ErrorOf(const std::function<void()> &action)
{
  try {
    action();
  } catch (const EvoxJSONDocError &error) {
    return error.Message().toStdString();
  }
  return "(nothing raised)";
}

TStringList JsonTextLines(const QString &text)
{
  TStringList lines;
  lines.SetText(text);
  return lines;
}

} // namespace

TEST_F(JSONDocument, ACreatedWithAFileNameOpensAtOnceSettingTheNameDoesNot)
{
  const QString path = Path("doc.json");
  Write(path, "{\"a\":1}");
  TvoxJSONDocument opened(path);
  EXPECT_TRUE(opened.Active());
  EXPECT_EQ(opened.DocSource(), jdsFile);
  EXPECT_EQ(JSONToText(opened.Node()), QStringLiteral("{\"a\":1}"));

  TvoxJSONDocument placed;
  placed.SetFileName(path);
  EXPECT_FALSE(placed.Active());
  placed.SetActive(true);
  EXPECT_TRUE(placed.Active());
  // Automatic saving is off unless a caller adds doAutoSave to these defaults.
  EXPECT_EQ(placed.Options(), TvoxJSONDocOptions(doNodeAutoCreate));
  EXPECT_EQ(placed.NodeIndentStr(), QStringLiteral("  "));
}

TEST_F(JSONDocument, LoadFromJSONReportsWhetherADocumentCameOfIt)
{
  TvoxJSONDocument document;
  Watch(document);
  EXPECT_FALSE(document.LoadFromJSON(QStringLiteral("{invalid")));
  // The opening events come as a pair even when the text does not parse. No close events follow,
  // since the document never became active.
  EXPECT_EQ(FEvents, "BeforeOpen AfterOpen ");
  EXPECT_FALSE(document.Active());
  EXPECT_EQ(document.DocSource(), jdsNone);

  FEvents.clear();
  EXPECT_TRUE(document.LoadFromJSON(QStringLiteral("[1, 2]")));
  EXPECT_EQ(FEvents, "BeforeOpen AfterOpen ");
  EXPECT_EQ(document.DocSource(), jdsJSONData);
  FEvents.clear();
  document.Clear();
  EXPECT_EQ(FEvents, "BeforeClose AfterClose ");
}

TEST_F(JSONDocument, EditingTheLinesClosesAndEmptiesTheFileName)
{
  const QString path = Path("doc.json");
  Write(path, "{\"a\":1}");
  TvoxJSONDocument document(path);
  // The lines hold the indented text, not the file's own bytes, and Text() ends the last line with
  // CR LF as well. Saved output lacks that final line break.
  EXPECT_EQ(document.JSON().Text(), QStringLiteral("{\r\n  \"a\":\r\n    1\r\n}\r\n"));
  // Replacing the lines drops the file as the source. The next activation therefore parses the
  // lines, giving b instead of a, and reports jdsJSONProperty.
  document.SetJSON(JsonTextLines(QStringLiteral("{\"b\":2}")));
  EXPECT_FALSE(document.Active());
  EXPECT_EQ(document.FileName(), QString());
  document.SetActive(true);
  EXPECT_EQ(document.DocSource(), jdsJSONProperty);
  EXPECT_EQ(JSONToText(document.Node()), QStringLiteral("{\"b\":2}"));
}

TEST_F(JSONDocument, AutoSaveWritesAModifiedFileDocumentOnClose)
{
  struct Case
  {
    bool autoSave, modified, written;
  };
  // Writing needs both conditions, the option and the modified flag; either one alone leaves the
  // file as it was.
  const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const Case &c : cases) {
    const QString path = Path("auto.json");
    Write(path, "{\"a\":1}");
    TvoxJSONDocument document(path);
    if (c.autoSave)
      document.SetOptions(document.Options() | doAutoSave);
    if (c.modified)
      document.SetModified(true);
    EXPECT_EQ(document.Modified(), c.modified);
    document.SetActive(false);
    // The indented form proves that the document was written, as the content is otherwise the same
    // as in the untouched compact file.
    const QByteArray expected = c.written ? QByteArray("{\r\n  \"a\":\r\n    1\r\n}") : QByteArray("{\"a\":1}");
    EXPECT_EQ(Read(path), expected) << c.autoSave << c.modified;
  }
}

TEST_F(JSONDocument, RefreshNeedsTheLinesOrAFile)
{
  TMemoryStream stream;
  stream.WriteBuffer("[true]", 6);
  TvoxJSONDocument document;
  document.LoadFromStream(&stream, jetUnknown);
  EXPECT_EQ(document.DocSource(), jdsStream);
  EXPECT_TRUE(document.Active());
  // Refresh closes the document before it finds that a stream cannot be read again, so the error
  // leaves it inactive.
  EXPECT_EQ(ErrorOf([&] { document.Refresh(); }),
            "Refresh is only supported if the FileName or JSON properties are set");
  EXPECT_FALSE(document.Active());

  const QString path = Path("refresh.json");
  Write(path, "[1]");
  document.LoadFromFile(path);
  // The file changes behind the open document; Refresh has to read it from disk again and not
  // reuse the parsed nodes.
  Write(path, "[2]");
  document.Refresh();
  EXPECT_EQ(JSONToText(document.Node()), QStringLiteral("[2]"));
}

TEST_F(JSONDocument, OperationsThatNeedADocumentSaySo)
{
  TvoxJSONDocument document;
  QString text;
  TMemoryStream stream;
  EXPECT_EQ(ErrorOf([&] { document.Node(); }), "No active document");
  EXPECT_EQ(ErrorOf([&] { document.SaveToJSON(text); }), "No active document");
  EXPECT_EQ(ErrorOf([&] { document.SaveToStream(&stream); }), "No active document");
  EXPECT_EQ(ErrorOf([&] { document.SaveToFile(Path("x")); }), "No active document");
  EXPECT_EQ(ErrorOf([&] { document.Refresh(); }), "No active document");
  EXPECT_EQ(ErrorOf([&] { document.Resync(); }), "No active document");
  EXPECT_EQ(ErrorOf([&] { document.LoadFromFile(QString()); }), "FileName cannot be blank");
  // The byte form of SaveToJSON differs from the text form above: without a document it empties
  // its argument instead of raising. The starting "x" makes the emptying visible.
  QByteArray bytes = "x";
  document.SaveToJSON(bytes);
  EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(JSONDocument, SavesAndLoadsBytesStreamsAndFiles)
{
  TvoxJSONDocument document;
  ASSERT_TRUE(document.LoadFromJSON(QStringLiteral("{\"t\":\"\u00E9\"}")));
  QByteArray bytes;
  document.SaveToJSON(bytes);
  // Characters beyond ASCII are written as escapes, so the saved bytes are plain ASCII.
  EXPECT_EQ(bytes, QByteArray("{\r\n  \"t\":\r\n    \"\\u00E9\"\r\n}"));
  document.SetModified(true);
  TMemoryStream stream;
  document.SaveToStream(&stream);
  EXPECT_FALSE(document.Modified());
  // Equal sizes show that the stream gets no byte order mark in front.
  EXPECT_EQ(stream.Size(), bytes.size());

  // Bytes load as the Unicode text they are, mark or not.
  TvoxJSONDocument fromBytes;
  fromBytes.LoadFromJSON(QByteArray("\xEF\xBB\xBF{\"t\":\"\xC3\xA9\"}"));
  EXPECT_EQ(JSONToText(fromBytes.Node()), QStringLiteral("{\"t\":\"\\u00E9\"}"));

  const QString path = Path("saved.json");
  document.SaveToFile(path);
  TvoxJSONDocument fromFile(path);
  EXPECT_EQ(JSONToText(fromFile.Node()), JSONToText(document.Node()));
  // A file that cannot be written is silently not written.
  document.SaveToFile(Path("no/such/folder/x.json"));
}

TEST(DetectJSONEncoding, FindsMarksAndPatterns)
{
  // Lengths are given wherever the bytes contain a zero, as QByteArray would otherwise stop at the
  // first one. FF FE 00 00 also begins with the two-byte mark FF FE, so the longer marks must win.
  const struct { QByteArray bytes; TvoxJSONEncodingType expected; } cases[] = {
      {QByteArray("\x00\x00\xFE\xFF", 4), jetUCS_4BE},
      {QByteArray("\xFF\xFE\x00\x00", 4), jetUCS_4LE},
      {QByteArray("\x00\x00\xFF\xFE", 4), jetUCS_4Order2134},
      {QByteArray("\xFE\xFF\x00\x00", 4), jetUCS_4Order3412},
      {QByteArray("\x00\x3C\x00\x3F", 4), jetUTF_16BELike},
      {QByteArray("\x3C\x00\x3F\x00", 4), jetUTF_16LELike},
      {QByteArray("<?xm"), jetUTF_8Like},
      {QByteArray("\x4C\x6F\xA7\x94", 4), jetEBCDICLike},
      {QByteArray("\x00\x00\x00\x3C\x00\x00\x00\x3F", 8), jetUCS_4BE},
      {QByteArray("\x00\x00\x00\x3C\x3C\x00\x00\x00\x00\x00\x3C\x00\x00\x3C\x00\x00", 16), jetUCS_4Like},
      {QByteArray("\x3C\x00\x00\x00\x3F\x00\x00\x00", 8), jetUCS_4LE},
      // A row whose further bytes are missing does not match.
      {QByteArray("\x3C\x00\x00\x00", 4), jetUnknown},
      {QByteArray("\xEF\xBB\xBF{}"), jetUTF_8},
      // The two-byte marks are tested at offsets 2, 6, ... only.
      {QByteArray("ab\xFE\xFF\x00\x00", 6), jetUCS_4Order3412},
      {QByteArray("abcd\xEF\xBB\xBFx"), jetUTF_8},
      {QByteArray("{\"plain\":1}"), jetUnknown},
      {QByteArray("\x00\x00\xFE", 3), jetUnknown},
      {QByteArray(), jetUnknown},
  };
  for (const auto &c : cases) {
    TMemoryStream stream;
    stream.WriteBuffer(c.bytes.constData(), c.bytes.size());
    // Starting at 1 shows two things: the detection looks at the stream from its beginning, and it
    // puts the position back afterwards.
    stream.SetPosition(1);
    EXPECT_EQ(DetectJSONEncoding(&stream), c.expected) << c.bytes.toHex().toStdString();
    EXPECT_EQ(stream.Position(), 1);
  }
}
