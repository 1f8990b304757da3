#include "gis/core/GisException.h"
#include "gis/core/GisIniFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "tests/gis/viewer/IniTestSupport.h"
#include "tests/support/FatFolderMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using namespace IniTestSupport;

namespace {

// The content as the lines GetStrings gives.
QStringList IniFileContent(const TGIS_IniFile &ini)
{
  TStringList lines;
  ini.GetStrings(lines);
  return lines.Lines();
}

std::unique_ptr<TGIS_IniFile> Parsed(const QStringList &lines)
{
  auto ini = std::make_unique<TGIS_IniFile>(QString());
  ini->SetStrings(Lines(lines));
  return ini;
}

} // namespace

TEST(GisIniFile, ParsesLinesAsTheFormatSays)
{
  struct Case { QStringList input; QStringList output; };
  const Case cases[] = {
      // A header's name is trimmed; text before the first header, comments and empty lines vanish.
      {{"key=before", "; comment", "[  Main  ]", "", "  a  =  1  "}, {"[Main]", "a=1", ""}},
      // "#" is no comment mark; a line starting with "[" without "]" and without "=" is skipped.
      {{"[S]", "#x=1", "[broken", "y"}, {"[S]", "#x=1", ""}},
      // A bracketed line holding "=" is still a header.
      {{"[a=b]", "k=v"}, {"[a=b]", "k=v", ""}},
      // Split at the first "="; a line starting with "=" has an empty key.
      {{"[S]", "k=v=w", "=empty key"}, {"[S]", "=empty key", "k=v=w", ""}},
      // Empty sections stay, also one with an empty name.
      {{"[A]", "[]", "[B]"}, {"[A]", "", "[]", "", "[B]", ""}},
      // Keys come out sorted as whole lines whatever their order, without regard to case.
      {{"[S]", "b=2", "A=1", "c=3"}, {"[S]", "A=1", "b=2", "c=3", ""}},
      {{"[S]", "Name=x", "Name.Field=y", "name_b=z"}, {"[S]", "Name.Field=y", "Name=x", "name_b=z", ""}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(IniFileContent(*Parsed(c.input)), c.output) << c.input.join(QLatin1Char('|')).toStdString();
}

TEST(GisIniFile, RefusesDuplicatesKeepingWhatWasParsedBefore)
{
  struct Case { QStringList input; QStringList kept; };
  const Case cases[] = {
      {{"[A]", "k=1", "[B]", "[a]", "x=2"}, {"[A]", "k=1", "", "[B]", ""}},
      {{"[A]", "Key=1", "other=2", "KEY=3", "z=4"}, {"[A]", "Key=1", "other=2", ""}},
  };
  for (const Case &c : cases) {
    TGIS_IniFile ini{QString()};
    try {
      ini.SetStrings(Lines(c.input));
      ADD_FAILURE() << "no error for " << c.input.join(QLatin1Char('|')).toStdString();
    } catch (const EListError &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Duplicates not allowed"));
    }
    EXPECT_EQ(IniFileContent(ini), c.kept);
    EXPECT_EQ(ini.LastSec(), nullptr);
  }
}

TEST(GisIniFile, NamesCompareWithoutRegardToCase)
{
  const auto parsed = Parsed({"[Main]", "Name=roads"});
  TGIS_IniFile &ini = *parsed;
  EXPECT_EQ(ini.ReadString(QStringLiteral("main"), QStringLiteral("name"), QStringLiteral("d")), QStringLiteral("roads"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("main"), QStringLiteral("none"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("other"), QStringLiteral("Name"), QStringLiteral("d")), QStringLiteral("d"));

  // The key keeps the spelling of its first writing; an empty value reads as empty.
  ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("NAME"), QString());
  ini.WriteString(QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Name"), QStringLiteral("d")), QString());
  EXPECT_EQ(IniFileContent(ini), (QStringList{"[Main]", "Name=", "", "[New]", "k=v", ""}));
  EXPECT_TRUE(ini.TestSection(QStringLiteral("NEW")));
  EXPECT_FALSE(ini.TestSection(QStringLiteral("Newer")));
}

TEST(GisIniFile, ErasingAndDeleting)
{
  const auto parsed = Parsed({"[A]", "k=1", "[B]", "k=2"});
  TGIS_IniFile &ini = *parsed;
  ini.EraseSection(QStringLiteral("a"));
  ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("3"));
  ini.DeleteKey(QStringLiteral("B"), QStringLiteral("K"));
  ini.EraseSection(QStringLiteral("missing"));
  EXPECT_EQ(IniFileContent(ini), (QStringList{"[B]", "", "[A]", "k=3", ""}));

  TStringList names;
  names.Add(QStringLiteral("first"));
  ini.ReadSections(names);  // appends
  EXPECT_EQ(names.Lines(), (QStringList{"first", "B", "A"}));

  TStringList values{QStringLiteral("stale")};
  ini.ReadSectionValues(QStringLiteral("A"), values);
  EXPECT_EQ(values.Lines(), QStringList{"k=3"});
  ini.ReadSection(QStringLiteral("missing"), values);
  EXPECT_TRUE(values.IsEmpty());
}

TEST(GisIniFile, ValueExistsSeesOnlyWholeLines)
{
  // ReadSection gives key=value lines, so no line equals a bare key.
  const auto ini = Parsed({"[S]", "k=v"});
  EXPECT_FALSE(ini->ValueExists(QStringLiteral("S"), QStringLiteral("k")));
  EXPECT_EQ(ini->ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("v"));
}

TEST(GisIniFile, LastSecIsTheSectionLastRead)
{
  const auto parsed = Parsed({"[S]", "a=1", "b=2", "[T]", "c=3"});
  TGIS_IniFile &ini = *parsed;
  EXPECT_EQ(ini.LastSec(), nullptr);
  ini.ReadString(QStringLiteral("S"), QStringLiteral("a"), QString());
  ASSERT_NE(ini.LastSec(), nullptr);
  EXPECT_EQ(ini.LastSec()->size(), 2u);
  ini.ReadString(QStringLiteral("missing"), QStringLiteral("a"), QString());
  ASSERT_NE(ini.LastSec(), nullptr);
  EXPECT_EQ(ini.LastSec()->at(QStringLiteral("B")), QStringLiteral("2"));

  // The cache follows erasures and replacements of the content.
  ini.EraseSection(QStringLiteral("s"));
  EXPECT_EQ(ini.LastSec(), nullptr);
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("gone")), QStringLiteral("gone"));
  ini.ReadString(QStringLiteral("T"), QStringLiteral("c"), QString());
  ini.SetStrings(Lines({"[T]", "c=4"}));
  EXPECT_EQ(ini.LastSec(), nullptr);
  EXPECT_EQ(ini.ReadString(QStringLiteral("T"), QStringLiteral("c"), QString()), QStringLiteral("4"));
  ini.Clear();
  EXPECT_EQ(ini.LastSec(), nullptr);
  EXPECT_TRUE(IniFileContent(ini).isEmpty());
}

TEST(GisIniFile, LineBreaksNeverSplitALine)
{
  TGIS_IniFile ini{QString()};
  ini.WriteString(QStringLiteral("S\r\n[T]"), QStringLiteral("k\nx"), QStringLiteral("a\r\n[X]\rb\nc"));
  const QStringList lines = IniFileContent(ini);
  EXPECT_EQ(lines, (QStringList{"[S [T]]", "k x=a\\n[X]\\nb\\nc", ""}));
  EXPECT_EQ(IniFileContent(*Parsed(lines)), lines);
}

class GisIniFileOnDisk : public ::testing::Test
{
protected:
  QString PathOf(const QString &name) const { return dir.filePath(name); }

  QTemporaryDir dir;
};

TEST_F(GisIniFileOnDisk, WritesUtf8WithMarkAndCrLf)
{
  TGIS_IniFile ini(PathOf(QStringLiteral("one.ini")));
  ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("one.ini"))), QByteArray("\xEF\xBB\xBF\r\n[S]\r\nk=v\r\n\r\n"));

  TGIS_IniFile empty(PathOf(QStringLiteral("empty.ini")));
  empty.UpdateFile();
  EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("empty.ini"))), kBom);

  // Only the file itself is left in the folder: the temporary file was renamed over it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"empty.ini", "one.ini"}));
}

TEST_F(GisIniFileOnDisk, ReadsEveryEncodingAndLineEnd)
{
  struct Case { const char *name; QByteArray bytes; };
  const QString expected = QStringLiteral("Łódź é");
  const QByteArray utf8 = expected.toUtf8();
  QByteArray utf16le("\xFF\xFE", 2);
  QByteArray utf16be("\xFE\xFF", 2);
  for (const QChar c : QStringLiteral("[S]\r\nk=") + expected) {
    utf16le += char(c.unicode() & 0xFF);
    utf16le += char(c.unicode() >> 8);
    utf16be += char(c.unicode() >> 8);
    utf16be += char(c.unicode() & 0xFF);
  }
  const Case cases[] = {
      {"bom.ini", kBom + "\r\n[S]\r\nk=" + utf8 + "\r\n"},
      {"plain.ini", "[S]\nk=" + utf8},
      {"mac.ini", "[S]\rk=" + utf8 + "\r"},
      {"le.ini", utf16le},
      {"be.ini", utf16be},
  };
  for (const Case &c : cases) {
    WriteBytes(PathOf(QLatin1String(c.name)), c.bytes);
    TGIS_IniFile ini(PathOf(QLatin1String(c.name)));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), expected) << c.name;
  }

  // Without a mark, bytes that are no UTF-8 are text in the ANSI code page.
  WriteBytes(PathOf(QStringLiteral("ansi.ini")), QByteArray("[S]\r\nk=caf\xE9 \x80\r\n"));
  TGIS_IniFile ansi(PathOf(QStringLiteral("ansi.ini")));
  EXPECT_EQ(ansi.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("café €"));
}

TEST_F(GisIniFileOnDisk, AMissingFileIsEmpty)
{
  TGIS_IniFile ini(PathOf(QStringLiteral("missing.ini")));
  EXPECT_TRUE(IniFileContent(ini).isEmpty());
  EXPECT_EQ(ini.FileName(), PathOf(QStringLiteral("missing.ini")));
}

TEST_F(GisIniFileOnDisk, RefusesWhatIsNoIniText)
{
  struct Case { const char *name; QByteArray bytes; };
  const Case cases[] = {
      {"nul.ini", QByteArray("[S]\r\nk=\0v\r\n", 11)},
      {"utf16nul.ini", QByteArray("\xFF\xFE[\0S\0]\0\0\0", 10)},
      {"broken.ini", kBom + "[S]\r\nk=\xC3\x28\r\n"},
  };
  for (const Case &c : cases) {
    WriteBytes(PathOf(QLatin1String(c.name)), c.bytes);
    try {
      TGIS_IniFile ini(PathOf(QLatin1String(c.name)));
      ADD_FAILURE() << "no error for " << c.name;
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0034 File \""))) << e.Message().toStdString();
    }
  }
}

TEST_F(GisIniFileOnDisk, RefusesAHugeFileWithoutReadingIt)
{
  const QString path = PathOf(QStringLiteral("huge.ini"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(GIS_INI_MAX_FILE_SIZE + 1));  // sparse: no disk space taken
  }
  EXPECT_THROW(TGIS_IniFile{path}, EGIS_Exception);
}

TEST_F(GisIniFileOnDisk, AFailedWriteKeepsTheContentAndTheOldFile)
{
  // A folder that cannot exist: its parent is a file.
  WriteBytes(PathOf(QStringLiteral("file")), "x");
  TGIS_IniFile ini(PathOf(QStringLiteral("file/sub.ini")));
  ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
  try {
    ini.UpdateFile();
    ADD_FAILURE() << "no error";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0032 Error during writing file"))) << e.Message().toStdString();
  }
  EXPECT_EQ(IniFileContent(ini), (QStringList{"[S]", "k=v", ""}));
}

// Refused also to the superuser: no write permission for anyone is the file's owner's word.
TEST_F(GisIniFileOnDisk, AReadOnlyFileIsNotReplaced)
{
  const QString path = PathOf(QStringLiteral("ro.ini"));
  WriteBytes(path, "[S]\r\nk=old\r\n");
  QFile::setPermissions(path, QFileDevice::ReadOwner);
  TGIS_IniFile ini(path);
  ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new"));
  EXPECT_THROW(ini.UpdateFile(), EGIS_Exception);
  EXPECT_EQ(ReadBytes(path), QByteArray("[S]\r\nk=old\r\n"));
}

// A project saved over an existing one on a drive that refuses to change modes (FAT) is saved.
TEST(GisIniFile, AProjectIsSavedOverAnotherOnADriveWithoutModes)
{
  TFatFolderMount drive;
  ASSERT_TRUE(drive.Error().isEmpty()) << drive.Error().toStdString();
  const QString path = QDir(drive.Path()).filePath(QStringLiteral("p.dezed"));
  for (const char *value : {"old", "new"}) {
    TGIS_IniFile ini(path);
    ini.WriteString(QStringLiteral("VarovEDE"), QStringLiteral("k"), QString::fromLatin1(value));
    EXPECT_NO_THROW(ini.UpdateFile()) << value;
  }
  EXPECT_EQ(TGIS_IniFile(path).ReadString(QStringLiteral("VarovEDE"), QStringLiteral("k"), QString()),
            QStringLiteral("new"));
}

// Letter case is ignored to find a file to read, never to choose the file to write: a project
// saved as "OTHER.dezed" beside "other.dezed" is a file of its own, and the neighbour keeps its
// bytes. A folder found in another case still takes the file.
TEST(GisIniFile, AWriterWritesTheNameItWasGiven)
{
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("maps")));
  const QString neighbour = dir.filePath(QStringLiteral("maps/other.dezed"));
  {
    TGIS_IniFile ini(neighbour);
    ini.WriteString(QStringLiteral("TatukGIS"), QStringLiteral("Name"), QStringLiteral("neighbour"));
    ini.UpdateFile();
  }
  QFile neighbourFile(neighbour);
  ASSERT_TRUE(neighbourFile.open(QIODevice::ReadOnly));
  const QByteArray neighbourBytes = neighbourFile.readAll();
  neighbourFile.close();

  TGIS_IniFile saved(dir.filePath(QStringLiteral("MAPS/OTHER.dezed")));
  saved.WriteString(QStringLiteral("TatukGIS"), QStringLiteral("Name"), QStringLiteral("saved"));
  saved.UpdateFile();

  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("maps"))).entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("OTHER.dezed"), QStringLiteral("other.dezed")}));
  ASSERT_TRUE(neighbourFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(neighbourFile.readAll(), neighbourBytes);
  EXPECT_EQ(TGIS_IniFile(dir.filePath(QStringLiteral("maps/OTHER.dezed")))
                .ReadString(QStringLiteral("TatukGIS"), QStringLiteral("Name"), QString()),
            QStringLiteral("saved"));
}
