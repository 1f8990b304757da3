/*
 * Checks how placeholder tokens, relative names, extensions and leading bytes are turned into
 * paths and file kinds, and how pictures are loaded from streams. The helpers at the top supply
 * the input: byte sequences, encoded images, small files and a rewound stream. The placeholder
 * tests compare with folders asked from the running system, while the tests that write files work
 * in a temporary folder of their own. The picture tests build on the detection of kinds: a
 * stream's content first has to give a picture kind, and then its data have to decode.
 */
#include "app/voxFileLogger.h"
#include "app/voxFilesAndFolders.h"
#include "app/voxProgramFile.h"
#include "gis/core/GisJpegPicture.h"
#include "gis/core/GisUtilsFiles.h"
#include "platform/rtl/FileErrors.h"
#include "platform/rtl/MemoryStream.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString Expanded(const char *text)
{
  return ExpandFolderPlaceholders(QString::fromLatin1(text));
}

// The values are ints so that bytes above 0x7F can stand in a braced list without a narrowing
// error. Zero bytes fill the result up to size; a smaller size, such as the default 0, cuts
// nothing off.
QByteArray Bytes(std::initializer_list<int> values, int size = 0)
{
  QByteArray bytes;
  for (int value : values)
    bytes.append(char(value));
  if (bytes.size() < size)
    bytes.append(QByteArray(size - bytes.size(), '\0'));
  return bytes;
}

// A compound document of the size whose sector data carry the 16-bit value at 512 and the byte
// at 516.
QByteArray CompoundDocument(int size, int value512, int byte516)
{
  // Everything after the eight signature bytes is zero until the fields are set, so size has to
  // exceed 516 for the writes below to stay inside the array. The smallest size used here is 600.
  QByteArray bytes = Bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}, size);
  bytes[512] = char(value512 & 0xFF);
  bytes[513] = char(value512 >> 8);
  bytes[516] = char(byte516);
  return bytes;
}

QByteArray Encoded(const char *format)
{
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // An ASSERT would not compile here, because it returns without a value. After a failure the
  // caller still gets whatever the buffer holds.
  EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
  return buffer.data();
}

// Clearing first keeps the tail of a longer earlier content from staying behind a shorter one.
// Writing leaves the position at the end, hence the rewind.
void Fill(TMemoryStream &stream, const QByteArray &bytes)
{
  stream.Clear();
  stream.WriteBuffer(bytes.constData(), bytes.size());
  stream.SetPosition(0);
}

QByteArray ReadAll(const QString &name)
{
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The content is flushed when the QFile is destroyed, so it can be read once the call returns. A
// failed ASSERT leaves only this helper; the calling test goes on.
void WriteFile(const QString &name, const QByteArray &content)
{
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

} // namespace

TEST(FolderPlaceholders, TheExamplesExpandAsDescribed)
{
  const QString app = ActualExePath();
  ASSERT_TRUE(app.endsWith(QLatin1Char('/')));
  EXPECT_EQ(Expanded("{AppFolder}Data\\x.shp"), app + QStringLiteral("Data\\x.shp"));
  // A separator after the placeholder doubles it; callers collapse such runs.
  EXPECT_EQ(Expanded("{AppFolder}\\x.shp"), app + QStringLiteral("\\x.shp"));
  // The token is looked for with exact case, then replaced without regard to case.
  EXPECT_EQ(Expanded("{appfolder}x"), QStringLiteral("{appfolder}x"));
  EXPECT_EQ(Expanded("{AppFolder}a {APPFOLDER}b"), app + QStringLiteral("a ") + app + QStringLiteral("b"));
  for (const char *unchanged : {"{AppFolder", "AppFolder}x", "{NoSuchFolder}x", "", "plain"})
    EXPECT_EQ(Expanded(unchanged), QString::fromLatin1(unchanged)) << unchanged;
}

TEST(FolderPlaceholders, FoldersComeFromTheUsersFolders)
{
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString program = ActualExeNameWoExt();
  EXPECT_EQ(Expanded("{LocalAppData}x"), data + QStringLiteral("/x"));
  EXPECT_EQ(GetLocalAppDataPlusProgFolder(), data + QLatin1Char('/') + program);
  EXPECT_EQ(Expanded("{LocalAppDataPlusProgFolder}x.log"), data + QLatin1Char('/') + program + QStringLiteral("/x.log"));
  // The log file lives in that folder.
  EXPECT_EQ(QFileInfo(TvoxFileLogger::DefaultFileName()).path(), GetLocalAppDataPlusProgFolder());
  // GisGetCurrentDir and QDir::tempPath answer without a trailing separator while the placeholder
  // adds one, so {CurrentFolder}a gives the folder and then /a.
  EXPECT_EQ(Expanded("{CurrentFolder}a"), GisGetCurrentDir() + QStringLiteral("/a"));
  EXPECT_EQ(Expanded("{WindowsTempPlusProgFolder}a"), QDir::tempPath() + QLatin1Char('/') + program + QStringLiteral("/a"));
  EXPECT_EQ(GetAppFolder(), ActualExePath());
}

TEST(FolderPlaceholders, NoPlaceholderBecomesARootPath)
{
  const char *const names[] = {
      "CommonFilesFolder",       "CurrentFolder",          "ProgramFilesFolder",           "WindowsFolder",
      "WindowsSystemFolder",     "WindowsTempFolder",      "DesktopFolder",                "ProgramsFolder",
      "PersonalFolder",          "FavoritesFolder",        "StartupFolder",                "RecentFolder",
      "SendToFolder",            "StartMenuFolder",        "DesktopDirectoryFolder",       "CommonDocumentsFolder",
      "NethoodFolder",           "FontsFolder",            "CommonStartMenuFolder",        "CommonStartupFolder",
      "PrinthoodFolder",         "ProfileFolder",          "CommonProgramsFolder",         "CommonDesktopDirectoryFolder",
      "CommonAppDataFolder",     "AppDataFolder",          "LocalAppData",                 "CommonFavoritesFolder",
      "TemplatesFolder",         "InternetCacheFolder",    "CookiesFolder",                "HistoryFolder",
      "AppFolder",               "LocalAppDataPlusProgFolder", "CommonAppDataPlusProgFolder", "AppDataPlusProgFolder",
      "CommonFilesPlusProgFolder", "WindowsTempPlusProgFolder", "PersonalPlusProgFolder",    "CommonDocumentsPlusProgFolder",
  };
  for (const char *name : names) {
    const QString text = QLatin1Char('{') + QLatin1String(name) + QStringLiteral("}x");
    const QString result = ExpandFolderPlaceholders(text);
    if (result == text)
      continue;
    EXPECT_TRUE(result.endsWith(QStringLiteral("/x"))) << name << ": " << result.toStdString();
    // An empty folder would give /x with 2 characters and a bare root //x with 3, so more than 3
    // characters show that something longer than a root stands before the separator.
    EXPECT_GT(result.size(), 3) << name;
  }
  // Folders this system does not have stay as they were written.
  for (const char *kept : {"{CookiesFolder}x", "{SendToFolder}x", "{NethoodFolder}x", "{PrinthoodFolder}x",
                           "{WindowsFolder}x", "{CommonFilesPlusProgFolder}x"})
    EXPECT_EQ(Expanded(kept), QString::fromLatin1(kept));
  EXPECT_TRUE(GetCommonFilesPlusProgFolder().isEmpty());
}

TEST(RelativeNames, NamesAreTakenRelativeToTheBaseFile)
{
  struct Case
  {
    const char *base, *name, *result;
  };
  // The base's file name is dropped and the rest is joined with the name and resolved: C:\Proj and
  // ..\Data\a.shp give C:/Data/a.shp. Steps above a root are ignored, so /p with three steps up
  // gives /a.shp, and the share of a network path counts as a root. A relative base has no root,
  // so proj with two steps up keeps one of them and gives ../a.shp. An absolute name replaces the
  // base.
  const Case cases[] = {
      {"C:\\Proj\\p.dezed", "..\\Data\\a.shp", "C:/Data/a.shp"},
      {"C:\\Proj\\p.dezed", "D:\\b.shp", "D:/b.shp"},
      {"C:\\Proj\\p.dezed", "a.shp", "C:/Proj/a.shp"},
      {"/home/u/proj/p.dezed", "../Data/./a.shp", "/home/u/Data/a.shp"},
      {"/p/q.dezed", "..\\..\\..\\a.shp", "/a.shp"},
      {"/p/q.dezed", "/abs/b.shp", "/abs/b.shp"},
      {"proj/p.dezed", "../../a.shp", "../a.shp"},
      {"\\\\server\\share\\p.dezed", "..\\..\\a.shp", "//server/share/a.shp"},
      {"", "a.shp", "a.shp"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ExpandRelativeFileName(QString::fromLatin1(c.base), QString::fromLatin1(c.name)),
              QString::fromLatin1(c.result))
        << c.base << " + " << c.name;
}

TEST(RelativeNames, RootsAndInvalidCharacters)
{
  for (const char *relative : {"", "Data\\", "..\\x\\", "Data/x/"})
    EXPECT_TRUE(IsRelativeFolder(QString::fromLatin1(relative))) << relative;
  for (const char *rooted : {"\\x\\", "/x/", "C:\\x\\", "c:", "\\\\?\\C:\\x\\"})
    EXPECT_FALSE(IsRelativeFolder(QString::fromLatin1(rooted))) << rooted;
  EXPECT_THROW(IsRelativeFolder(QStringLiteral("a|b\\")), EInOutError);
  EXPECT_THROW(ExpandRelativeFileName(QStringLiteral("/p/q.dezed"), QStringLiteral("x<y\\a.shp")), EInOutError);
}

// The codes covered are 0 for a file created or emptied, 1 for an existing file that may not be
// overwritten, 2 for a folder that cannot be made and 3 for a file that cannot be created in an
// existing folder. The second argument allows overwriting.
TEST(FilesAndFolders, CreateEmptyFileAnswersWithItsCode)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString root = folder.path();

  const QString created = root + QStringLiteral("/sub/deeper/new.txt");
  EXPECT_EQ(CreateEmptyFile(created, false), 0);
  EXPECT_EQ(QFileInfo(created).size(), 0);

  const QString existing = root + QStringLiteral("/Data.TXT");
  WriteFile(existing, "content");
  EXPECT_EQ(CreateEmptyFile(existing, false), 1);
  // Found without regard to case, and left untouched.
  EXPECT_EQ(CreateEmptyFile(root + QStringLiteral("/data.txt"), false), 1);
  EXPECT_EQ(ReadAll(existing), QByteArray("content"));
  EXPECT_EQ(CreateEmptyFile(root + QStringLiteral("/data.txt"), true), 0);
  EXPECT_EQ(ReadAll(existing), QByteArray());
  // Data.TXT was emptied in place, with no second file made beside it. This can only be seen on a
  // file system that distinguishes case.
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/data.txt")));

  // A folder below a file cannot be made.
  EXPECT_EQ(CreateEmptyFile(existing + QStringLiteral("/sub/x.txt"), true), 2);

  const QString readOnly = root + QStringLiteral("/locked");
  ASSERT_TRUE(QDir().mkpath(readOnly));
  // Without write permission on the folder no entry can be added, which gives code 3 even with
  // overwriting allowed. The superuser is not bound by these bits, so the expectation needs an
  // ordinary account.
  ASSERT_EQ(chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
  EXPECT_EQ(CreateEmptyFile(readOnly + QStringLiteral("/x.txt"), true), 3);
  EXPECT_FALSE(QFileInfo::exists(readOnly + QStringLiteral("/x.txt")));
  chmod(QFile::encodeName(readOnly).constData(), 0755);
}

// 0 means writable, 1 read-only and 255 that there is no answer: the file is missing, a file was
// named where a folder is asked for, or the name is empty.
TEST(FilesAndFolders, ReadOnlyAnswersAreTriState)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.path() + QStringLiteral("/f.txt");
  WriteFile(file, "x");
  EXPECT_EQ(IsFileReadOnly(file), 0);
  EXPECT_EQ(IsFolderReadOnly(folder.path()), 0);
  EXPECT_EQ(IsFileReadOnly(folder.path() + QStringLiteral("/missing.txt")), 255);
  EXPECT_EQ(IsFolderReadOnly(file), 255);
  EXPECT_EQ(IsFolderReadOnly(QString()), 255);
  ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0444), 0);
  EXPECT_EQ(IsFileReadOnly(file), 1);
  EXPECT_EQ(IsFileReadOnly(folder.path() + QStringLiteral("/F.TXT")), 1);
}

TEST(FileKinds, ExtensionsDecideWhenAsked)
{
  // TAB and tab both match roads.tab, so the answer 1 shows that case is ignored and that the
  // first match wins.
  const QStringList extensions{QStringLiteral("shp"), QStringLiteral("TAB"), QStringLiteral("tab")};
  EXPECT_EQ(IndexOfFileExtension(QStringLiteral("C:\\x\\roads.tab"), extensions), 1);
  EXPECT_EQ(IndexOfFileExtension(QStringLiteral("roads.SHP"), extensions), 0);
  EXPECT_EQ(IndexOfFileExtension(QStringLiteral("roads.dbf"), extensions), -1);
  EXPECT_EQ(IndexOfFileExtension(QStringLiteral("roads"), extensions), -1);

  struct Case
  {
    const char *name;
    TFileKind kind;
  };
  // A backslash separates path parts too, so the dot in dir.png\a belongs to the folder and gives
  // no extension.
  const Case cases[] = {
      {"a.PNG", fkPng},  {"a.tif", fkTiff},          {"a.TIFF", fkTiff}, {"a.jpeg", fkJpeg}, {"a.docx", fkMsWord},
      {"a.7z", fk7Zip},  {"a.ppt", fkMsPowerPoint},  {"a.gzip", fkGZip}, {"a.gz", fkUnknown}, {"", fkUnknown},
      {"a", fkUnknown},  {"dir.png\\a", fkUnknown},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FileKindFromExtension(QString::fromLatin1(c.name)), c.kind) << c.name;
  EXPECT_EQ(FileKindMimeType(fkPng), QStringLiteral("image/png"));
  EXPECT_EQ(FileKindMimeType(fkUnknown), QStringLiteral("unknown"));
  EXPECT_EQ(FileKindMimeType(fkMsPowerPoint), QStringLiteral("application/vnd.ms-powerpoint"));
}

TEST(FileKinds, ContentDecidesBeforeTheExtension)
{
  struct Case
  {
    const char *what;
    QByteArray data;
    const char *name;
    TFileKind kind;
  };
  // A signature decides first, then the two fields of a compound document, then the extension;
  // fkOctetStream is left when nothing fits. Four bytes of a PNG are too few, while five are
  // enough for the shortest entries. A compound document needs more than 600 bytes: 601 with
  // 0xA5EC is Word, but 600 with the same value and the name a.ppt becomes PowerPoint by
  // extension. With 0xFFFD at 512, the byte at 516 chooses between PowerPoint (0x1C) and Excel
  // (0x20).
  const Case cases[] = {
      {"PNG", Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), nullptr, fkPng},
      {"JPEG", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}), nullptr, fkJpeg},
      {"GIF", QByteArray("GIF89a"), nullptr, fkGif},
      {"TIFF II", Bytes({'I', 'I', 0x2A, 0x00, 0x08}), nullptr, fkTiff},
      {"TIFF MM", Bytes({'M', 'M', 0x00, 0x2A, 0x00}), nullptr, fkTiff},
      {"BigTIFF MM", Bytes({'M', 'M', 0x00, 0x2B, 0x00}), nullptr, fkTiff},
      {"TIFF I I", QByteArray("I I xx"), nullptr, fkTiff},
      {"PDF", QByteArray("%PDF-1.4"), "a.png", fkPdf},
      {"ZIP", Bytes({'P', 'K', 3, 4, 20}), nullptr, fkZip},
      {"docx is a zip", Bytes({'P', 'K', 3, 4, 20}), "report.docx", fkZip},
      {"RAR", QByteArray("Rar!\x1a"), nullptr, fkRar},
      {"7z", Bytes({'7', 'z', 0xBC, 0xAF, 0x27}), nullptr, fk7Zip},
      {"ASF", Bytes({0x30, 0x26, 0xB2, 0x75, 0x8E}), "a.wmv", fkWma},
      {"GZip", Bytes({0x1F, 0x8B, 0x08, 0x00, 0x00}), nullptr, fkGZip},
      {"BZip2", QByteArray("BZh91"), nullptr, fkBZip2},
      {"BMP", QByteArray("BM6\0\0", 5), nullptr, fkBmp},
      {"Word", CompoundDocument(601, 0xA5EC, 0), nullptr, fkMsWord},
      {"PowerPoint", CompoundDocument(601, 0xFFFD, 0x1C), nullptr, fkMsPowerPoint},
      {"Excel", CompoundDocument(601, 0xFFFD, 0x20), nullptr, fkMsExcel},
      {"compound, other record", CompoundDocument(601, 0xFFFD, 0x01), "a.xls", fkMsExcel},
      {"compound, other record, nameless", CompoundDocument(601, 0xFFFD, 0x01), nullptr, fkOctetStream},
      {"compound of 600 bytes", CompoundDocument(600, 0xA5EC, 0), "a.ppt", fkMsPowerPoint},
      {"compound of 600 bytes, nameless", CompoundDocument(600, 0xA5EC, 0), nullptr, fkOctetStream},
      {"4-byte PNG", Bytes({0x89, 'P', 'N', 'G'}), "a.png", fkPng},
      {"4-byte PNG, nameless", Bytes({0x89, 'P', 'N', 'G'}), nullptr, fkOctetStream},
      {"text", QByteArray("hello world"), "a.wmv", fkWmv},
      {"text, nameless", QByteArray("hello world"), nullptr, fkOctetStream},
      {"empty", QByteArray(), "a.pdf", fkPdf},
  };
  for (const Case &c : cases)
    EXPECT_EQ(DetectFileKind(c.data.constData(), c.data.size(), c.name ? QString::fromLatin1(c.name) : QString()),
              c.kind)
        << c.what;
  // Null data count as no content whatever the size says, so the name decides.
  EXPECT_EQ(DetectFileKind(nullptr, 100, QStringLiteral("a.gif")), fkGif);
  EXPECT_EQ(DetectFileKind(nullptr, 0), fkOctetStream);
}

TEST(Pictures, EachPictureKindLoadsFromAStream)
{
  // The GIF comes as literal bytes because Qt reads the format but has no writer for it, so
  // Encoded cannot make one.
  const QByteArray gif = Bytes({0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
                                0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                                0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
  struct Case
  {
    QByteArray data;
    TFileKind kind;
    QSize size;
  };
  const Case cases[] = {
      {Encoded("png"), fkPng, QSize(3, 2)},   {Encoded("jpeg"), fkJpeg, QSize(3, 2)},
      {Encoded("bmp"), fkBmp, QSize(3, 2)},   {Encoded("tiff"), fkTiff, QSize(3, 2)},
      {gif, fkGif, QSize(1, 1)},
  };
  TMemoryStream stream;
  for (const Case &c : cases) {
    QImage picture;
    Fill(stream, c.data);
    EXPECT_EQ(LoadPictureFromStream(picture, stream), c.kind) << FileKindMimeType(c.kind).toStdString();
    EXPECT_EQ(picture.size(), c.size) << FileKindMimeType(c.kind).toStdString();
  }
}

TEST(Pictures, JpegDataIsReadByTheKernelsDecoder)
{
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/jpeg/rose_422.jpg"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  TMemoryStream stream;
  Fill(stream, bytes);
  QImage picture;
  EXPECT_EQ(LoadPictureFromStream(picture, stream), fkJpeg);
  // JPEG decoders may differ slightly in their pixels, so equality ties the loader to
  // GisDecodeJpegPicture. Converting both sides to RGB888 keeps the storage format out of the
  // comparison.
  EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB888),
            GisDecodeJpegPicture(bytes).convertToFormat(QImage::Format_RGB888));
  EXPECT_EQ(picture.size(), QSize(70, 46));
}

TEST(Pictures, OtherContentIsRefusedAndThePictureKept)
{
  QImage picture(4, 4, QImage::Format_RGB32);
  TMemoryStream stream;
  for (const QByteArray &data : {QByteArray("%PDF-1.4 ..."), QByteArray("hello"), QByteArray()}) {
    Fill(stream, data);
    try {
      LoadPictureFromStream(picture, stream);
      ADD_FAILURE() << data.constData();
    } catch (const EInvalidGraphic &error) {
      EXPECT_EQ(error.Message(), QStringLiteral("Unknown picture type!"));
    }
  }
  // A picture of a known kind whose data are damaged.
  Fill(stream, Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4, 5, 6}));
  // The signature is enough for the kind to be PNG, so the error here comes from decoding. The 4 x
  // 4 size below then has to hold after four failed loads.
  EXPECT_THROW(LoadPictureFromStream(picture, stream), EInvalidGraphic);
  EXPECT_EQ(picture.size(), QSize(4, 4));
}
