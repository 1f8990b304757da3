/*
 * Turns stored Windows-style paths into paths of this machine, tests and creates files, and tells
 * what kind of data a file holds. Constant tables drive the placeholder expansion and the kind
 * detection, while the functions keep no state between calls. A kind is sought in the leading
 * bytes first, then in the extension, and ends as fkOctetStream when neither helps. Picture
 * loading builds on that answer: the detected kind decides whether the data may be decoded at all
 * and which reader gets it.
 */
#include "app/voxFilesAndFolders.h"

#include "app/voxProgramFile.h"
#include "gis/core/GisJpegPicture.h"
#include "gis/core/GisPictureHeader.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "platform/rtl/FileErrors.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/StringReplace.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/FileAccess.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>


namespace {

// Indexed by the numeric value of TFileKind, so the order must be that of the enum: fkGif is 13
// and "image/gif" stands at index 13. The assertion below catches a missing entry but not two
// swapped ones.
const char *const MimeTypes[] = {
    "unknown",
    "application/bzip2",
    "application/gzip",
    "application/msword",
    "application/octet-stream",
    "application/pdf",
    "application/vnd.ms-excel",
    "application/vnd.ms-powerpoint",
    "application/x-7z-compressed",
    "application/x-rar-compressed",
    "application/zip",
    "audio/x-ms-wma",
    "image/bmp",
    "image/gif",
    "image/jpeg",
    "image/png",
    "image/tiff",
    "video/x-ms-wmv",
};
static_assert(std::size(MimeTypes) == fkWmv + 1);

struct ExtensionKind
{
  const char *Extension;
  TFileKind Kind;
};

// Extensions are written without their dot and compared without regard to case. Several may share
// a kind, but each is listed once, so the order of the rows does not matter.
constexpr ExtensionKind ExtensionKinds[] = {
    {"png", fkPng},  {"gif", fkGif},     {"tiff", fkTiff},        {"tif", fkTiff},     {"jpg", fkJpeg},
    {"jpeg", fkJpeg}, {"bmp", fkBmp},    {"doc", fkMsWord},       {"docx", fkMsWord},  {"zip", fkZip},
    {"pdf", fkPdf},  {"rar", fkRar},     {"7z", fk7Zip},          {"wma", fkWma},      {"wmv", fkWmv},
    {"ppt", fkMsPowerPoint}, {"xls", fkMsExcel}, {"bzip2", fkBZip2}, {"gzip", fkGZip},
};

struct Signature
{
  unsigned char Bytes[4];
  TFileKind Kind;
};

// Four-byte signatures; fkUnknown marks the compound document, decided by its sector data.
constexpr Signature Signatures[] = {
    {{0x50, 0x4B, 0x03, 0x04}, fkZip}, {{0x52, 0x61, 0x72, 0x21}, fkRar},  {{0x47, 0x49, 0x46, 0x38}, fkGif},
    {{0x25, 0x50, 0x44, 0x46}, fkPdf}, {{0x89, 0x50, 0x4E, 0x47}, fkPng},  {{0x30, 0x26, 0xB2, 0x75}, fkWma},
    {{0x37, 0x7A, 0xBC, 0xAF}, fk7Zip}, {{0x49, 0x49, 0x2A, 0x00}, fkTiff}, {{0x4D, 0x4D, 0x00, 0x2A}, fkTiff},
    {{0x4D, 0x4D, 0x00, 0x2B}, fkTiff}, {{0xD0, 0xCF, 0x11, 0xE0}, fkUnknown},
};

// Length tells how many of the three bytes count. The fkBmp entry fills two; its third is
// zero-initialized and must not be compared.
struct ShortSignature
{
  unsigned char Bytes[3];
  int Length;
  TFileKind Kind;
};

constexpr ShortSignature ShortSignatures[] = {
    {{0x1F, 0x8B, 0x08}, 3, fkGZip}, {{0x49, 0x20, 0x49}, 3, fkTiff}, {{0x42, 0x5A, 0x68}, 3, fkBZip2},
    {{0xFF, 0xD8, 0xFF}, 3, fkJpeg}, {{0x42, 0x4D}, 2, fkBmp},
};

// The record types at offset 516 of a compound document's first directory sector.
constexpr unsigned char PowerPointRecords[] = {14, 28, 67};
// No value stands in both record lists, so the order in which CompoundDocumentKind tests them does
// not change its answer.
constexpr unsigned char ExcelRecords[] = {16, 31, 32, 34, 35, 40, 41};

template <size_t N>
bool Contains(const unsigned char (&values)[N], unsigned char value)
{
  return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

// The caller must have made sure that data holds at least length bytes. The cast to unsigned
// matters where char is signed: a byte 0xD0 would otherwise read as -48 and never equal the
// table's 208.
bool StartsWith(const char *data, const unsigned char *bytes, int length)
{
  return std::equal(bytes, bytes + length, reinterpret_cast<const unsigned char *>(data));
}

TFileKind CompoundDocumentKind(const char *data, int64_t size)
{
  // Offsets up to 516 are read below, so short data has to be turned away first. The answer
  // fkUnknown lets DetectFileKind still go by the extension.
  if (size <= 600)
    return fkUnknown;
  const auto *bytes = reinterpret_cast<const unsigned char *>(data);
  // Put together low byte first, whatever the machine's byte order: 0xEC at offset 512 and 0xA5 at
  // 513 give 0xA5EC.
  const unsigned value = bytes[512] | (unsigned(bytes[513]) << 8);
  if (value == 0xA5EC)
    return fkMsWord;
  if (value == 0xFFFD) {
    if (Contains(PowerPointRecords, bytes[516]))
      return fkMsPowerPoint;
    if (Contains(ExcelRecords, bytes[516]))
      return fkMsExcel;
  }
  return fkUnknown;
}

TFileKind KindFromContent(const char *data, int64_t size)
{
  // The signature loops read up to four bytes without checking the size again, so they depend on
  // this test. Data of exactly four bytes is also left undecided.
  if (!data || size <= 4)
    return fkUnknown;
  // The first match ends the search. A compound document that CompoundDocumentKind cannot place
  // returns fkUnknown from here and is not tried against the short signatures.
  for (const Signature &signature : Signatures)
    if (StartsWith(data, signature.Bytes, 4))
      return signature.Kind == fkUnknown ? CompoundDocumentKind(data, size) : signature.Kind;
  for (const ShortSignature &signature : ShortSignatures)
    if (StartsWith(data, signature.Bytes, signature.Length))
      return signature.Kind;
  return fkUnknown;
}

// Folders of the placeholders. A folder this system does not have is the empty text.

QString Writable(QStandardPaths::StandardLocation location)
{
  return QStandardPaths::writableLocation(location);
}

// The first folder of the location that is shared by every user of the machine (an XDG data or
// config folder after the user's own), followed by the sub-folder.
QString Shared(QStandardPaths::StandardLocation location, const QString &subFolder = QString())
{
  // The user's own folder is skipped by comparison, not by its place in the list. When no other
  // folder is listed the answer is empty, without the sub-folder, so no path such as "/autostart"
  // arises from it.
  const QString own = Writable(location);
  for (const QString &folder : QStandardPaths::standardLocations(location))
    if (folder != own)
      return folder + subFolder;
  return QString();
}

QString None()
{
  return QString();
}

// An empty base folder has to stay empty: joining it would give "/" and the program's name, a path
// at the file system's root.
QString PlusProgram(const QString &folder)
{
  return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + ActualExeNameWoExt();
}

QString CommonFilesFolder() { return None(); }
QString CurrentFolder() { return GisGetCurrentDir(); }
// Programs installed apart from the system's own packages.
QString ProgramFilesFolder() { return QStringLiteral("/opt"); }
QString TempFolder() { return QDir::tempPath(); }
QString DesktopFolder() { return Writable(QStandardPaths::DesktopLocation); }
QString ApplicationsFolder() { return Writable(QStandardPaths::ApplicationsLocation); }
QString PersonalFolder() { return Writable(QStandardPaths::DocumentsLocation); }
QString StartupFolder() { return Writable(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart"); }
QString CommonDocumentsFolder() { return Writable(QStandardPaths::PublicShareLocation); }
QString FontsFolder() { return Writable(QStandardPaths::FontsLocation); }
QString CommonApplicationsFolder() { return Shared(QStandardPaths::ApplicationsLocation); }
QString CommonStartupFolder() { return Shared(QStandardPaths::GenericConfigLocation, QStringLiteral("/autostart")); }
QString ProfileFolder() { return Writable(QStandardPaths::HomeLocation); }
QString CommonAppDataFolder() { return Shared(QStandardPaths::GenericDataLocation); }
QString AppDataFolder() { return Writable(QStandardPaths::GenericConfigLocation); }
// The folder of the program's log and other per-user data (see voxFileLogger.h).
QString LocalAppDataFolder() { return Writable(QStandardPaths::GenericDataLocation); }
QString TemplatesFolder() { return Writable(QStandardPaths::TemplatesLocation); }
QString CacheFolder() { return Writable(QStandardPaths::GenericCacheLocation); }

// Holding a function rather than a text means that a folder is worked out only when its
// placeholder occurs in the text, and anew on each expansion.
struct Placeholder
{
  const char *Name;
  QString (*Folder)();
};

// In the order of replacement.
constexpr Placeholder Placeholders[] = {
    {"CommonFilesFolder", CommonFilesFolder},
    {"CurrentFolder", CurrentFolder},
    {"ProgramFilesFolder", ProgramFilesFolder},
    {"WindowsFolder", None},
    {"WindowsSystemFolder", None},
    {"WindowsTempFolder", TempFolder},
    {"DesktopFolder", DesktopFolder},
    {"ProgramsFolder", ApplicationsFolder},
    {"PersonalFolder", PersonalFolder},
    {"FavoritesFolder", None},
    {"StartupFolder", StartupFolder},
    {"RecentFolder", None},
    {"SendToFolder", None},
    {"StartMenuFolder", ApplicationsFolder},
    {"DesktopDirectoryFolder", DesktopFolder},
    {"CommonDocumentsFolder", CommonDocumentsFolder},
    {"NethoodFolder", None},
    {"FontsFolder", FontsFolder},
    {"CommonStartMenuFolder", CommonApplicationsFolder},
    {"CommonStartupFolder", CommonStartupFolder},
    {"PrinthoodFolder", None},
    {"ProfileFolder", ProfileFolder},
    {"CommonProgramsFolder", CommonApplicationsFolder},
    {"CommonDesktopDirectoryFolder", None},
    {"CommonAppDataFolder", CommonAppDataFolder},
    {"AppDataFolder", AppDataFolder},
    {"LocalAppData", LocalAppDataFolder},
    {"CommonFavoritesFolder", None},
    {"TemplatesFolder", TemplatesFolder},
    {"InternetCacheFolder", CacheFolder},
    {"CookiesFolder", None},
    {"HistoryFolder", None},
    {"AppFolder", GetAppFolder},
    {"LocalAppDataPlusProgFolder", GetLocalAppDataPlusProgFolder},
    {"CommonAppDataPlusProgFolder", GetCommonAppDataPlusProgFolder},
    {"AppDataPlusProgFolder", GetAppDataPlusProgFolder},
    {"CommonFilesPlusProgFolder", GetCommonFilesPlusProgFolder},
    {"WindowsTempPlusProgFolder", GetWindowsTempPlusProgFolder},
    {"PersonalPlusProgFolder", GetPersonalPlusProgFolder},
    {"CommonDocumentsPlusProgFolder", GetCommonDocumentsPlusProgFolder},
};
static_assert(std::size(Placeholders) == 40);

bool IsSeparator(QChar c)
{
  return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Only ASCII letters count as drives. QChar::isLetter also accepts letters such as "ä", which the
// limit of 128 shuts out.
bool HasDrive(const QString &path)
{
  return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter() && path[0].unicode() < 128;
}

void CheckPathCharacters(const QString &path)
{
  for (QChar c : path)
    if (c.unicode() < 32 || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
        c == QLatin1Char('|'))
      throw EInOutError(QStringLiteral("Invalid characters in path"));
}

// The path with "/" separators and its "." and ".." segments resolved in text. A root (a drive,
// "/", or the server and share of a network path) is never climbed above; a relative path
// keeps the ".." segments that lead out of it.
QString CanonicalPath(const QString &path)
{
  // Traced for "C:\Proj\..\..\Data\": the root becomes "C:/", "Proj" is added and removed by the
  // first "..", the second finds nothing to remove and is dropped because the path is rooted, and
  // "Data" with the kept trailing separator gives "C:/Data/".
  QString rest = path;
  rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QString root;
  if (HasDrive(rest)) {
    root = rest.left(2);
    rest = rest.mid(2);
  }
  // Number of leading segments that ".." may not remove. For a network path these are the server
  // and the share, so "//srv/share/../x" becomes "//srv/share/x".
  qsizetype fixedSegments = 0;
  if (root.isEmpty() && rest.startsWith(QLatin1String("//"))) {
    root = QStringLiteral("//");
    fixedSegments = 2;
  } else if (rest.startsWith(QLatin1Char('/'))) {
    root += QLatin1Char('/');
  }
  const bool rooted = !root.isEmpty();
  QStringList segments;
  for (const QString &segment : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (segment == QLatin1String("."))
      continue;
    if (segment == QLatin1String("..")) {
      // A ".." already kept must not be cancelled by the next one: "../../a" stays as it is, while
      // "a/../../b" becomes "../b".
      if (segments.size() > fixedSegments && segments.last() != QLatin1String(".."))
        segments.removeLast();
      else if (!rooted)
        segments.append(segment);
      continue;
    }
    segments.append(segment);
  }
  QString result = root + segments.join(QLatin1Char('/'));
  // A bare root is left alone, as "/" would otherwise come out as "//", the start of a network
  // path.
  if (!segments.isEmpty() && rest.endsWith(QLatin1Char('/')))
    result += QLatin1Char('/');
  return result;
}

// Read-only: nobody may write it (no write permission bit, which holds even for the superuser's
// processes), or this process may not.
uint8_t ReadOnlyAnswer(const QString &path, bool folderOnly)
{
  bool isFolder = false;
  const TWriteAccess access = WriteAccessOf(path, &isFolder);
  // For a folder test, an existing plain file gets the same answer as a missing path.
  if (access == TWriteAccess::Missing || (folderOnly && !isFolder))
    return 255;
  return access == TWriteAccess::Writable ? 0 : 1;
}

// Gives the format name QImageReader expects. A null result is how LoadPictureFromStream learns
// that the kind is no picture.
const char *PictureFormat(TFileKind kind)
{
  switch (kind) {
  case fkBmp:
    return "bmp";
  case fkGif:
    return "gif";
  case fkJpeg:
    return "jpeg";
  case fkPng:
    return "png";
  case fkTiff:
    return "tiff";
  default:
    return nullptr;
  }
}

} // namespace

QString FileKindMimeType(TFileKind kind)
{
  // A stored byte may lie beyond the last kind; such a value reads as "unknown" instead of
  // indexing past the table.
  return kind <= fkWmv ? QString::fromLatin1(MimeTypes[kind]) : QString::fromLatin1(MimeTypes[fkUnknown]);
}

QString ExpandFolderPlaceholders(const QString &text)
{
  QString result = text;
  if (text.isEmpty() || !text.contains(QLatin1Char('{')) || !text.contains(QLatin1Char('}')))
    return result;
  for (const Placeholder &placeholder : Placeholders) {
    // The braces belong to the token, so "{AppDataFolder}" is not found inside
    // "{CommonAppDataFolder}".
    const QString token = QLatin1Char('{') + QLatin1String(placeholder.Name) + QLatin1Char('}');
    // Looks in the given text, not in the result, so a token that comes in only with an inserted
    // folder does not start another replacement.
    if (!text.contains(token, Qt::CaseSensitive))
      continue;
    QString folder = placeholder.Folder();
    if (folder.isEmpty())
      continue;
    // The separator comes with the folder, so the text goes on directly after the brace:
    // "{ProgramFilesFolder}maps" becomes "/opt/maps".
    if (!IsSeparator(folder.back()))
      folder += QLatin1Char('/');
    result = StringReplace(result, token, folder, rfReplaceAll | rfIgnoreCase);
  }
  return result;
}

QString GetAppFolder()
{
  return ActualExePath();
}

QString GetLocalAppDataPlusProgFolder()
{
  return PlusProgram(LocalAppDataFolder());
}

QString GetCommonAppDataPlusProgFolder()
{
  return PlusProgram(CommonAppDataFolder());
}

QString GetAppDataPlusProgFolder()
{
  return PlusProgram(AppDataFolder());
}

QString GetCommonFilesPlusProgFolder()
{
  return PlusProgram(CommonFilesFolder());
}

QString GetWindowsTempPlusProgFolder()
{
  return PlusProgram(TempFolder());
}

QString GetPersonalPlusProgFolder()
{
  return PlusProgram(PersonalFolder());
}

QString GetCommonDocumentsPlusProgFolder()
{
  return PlusProgram(CommonDocumentsFolder());
}

QString ExpandFileNameOrUNC(const QString &fileName)
{
  return GisExpandFileName(fileName);
}

bool IsRelativeFolder(const QString &folder)
{
  if (folder.isEmpty())
    return true;
  CheckPathCharacters(folder);
  return !IsSeparator(folder[0]) && !HasDrive(folder);
}

QString ExpandRelativeFileName(const QString &baseFileName, const QString &fileName)
{
  const QString baseFolder = GisExtractFilePath(baseFileName);
  const QString folder = GisExtractFilePath(fileName);
  // The header's example joins to "C:\Proj\..\Data\" here, and CanonicalPath makes "C:/Data/" of
  // it. A name without a folder part counts as relative and lands in the base folder.
  QString path = IsRelativeFolder(folder) ? baseFolder + folder : folder;
  if (!path.isEmpty()) {
    path = CanonicalPath(path);
    // An empty path stays empty, or the bare file name would move to the root. A lone drive such
    // as "C:" takes no separator either, since "C:a" and "C:/a" are different paths on Windows.
    if (!path.isEmpty() && !IsSeparator(path.back()) && !path.endsWith(QLatin1Char(':')))
      path += QLatin1Char('/');
  }
  return path + GisExtractFileName(fileName);
}

uint8_t IsFileReadOnly(const QString &fileName)
{
  return ReadOnlyAnswer(GisLocateFile(fileName), false);
}

uint8_t IsFolderReadOnly(const QString &folder)
{
  return ReadOnlyAnswer(GisLocateFile(folder), true);
}

int CreateEmptyFile(const QString &fileName, bool overwrite)
{
  const QString name = GisLocateFile(ExpandFileNameOrUNC(fileName));
  const QString folder = QFileInfo(name).path();
  // Tested before a folder is made, so a refusal changes nothing on disk.
  if (!overwrite && GisFileExists(name))
    return 1;
  if (name.isEmpty() || (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)))
    return 2;
  // Any answer but 0 stops here, 255 included. Folders made by the step above are not removed
  // again.
  if (IsFolderReadOnly(folder) != 0)
    return 3;
  // Nothing is written through the stream: opening it with fmCreate creates or empties the file,
  // and leaving the function closes it.
  TFileStream file(name, fmCreate);
  return 0;
}

int IndexOfFileExtension(const QString &fileName, const QStringList &extensions)
{
  // Drops the leading dot, so the entries must be given as "shp", not ".shp".
  const QString extension = GisExtractFileExt(fileName).mid(1);
  for (qsizetype i = 0; i < extensions.size(); ++i)
    if (SameText(extensions[i], extension))
      return int(i);
  return -1;
}

TFileKind FileKindFromExtension(const QString &fileName)
{
  if (fileName.isEmpty())
    return fkUnknown;
  const QString extension = GisExtractFileExt(fileName).mid(1);
  for (const ExtensionKind &entry : ExtensionKinds)
    if (SameText(QLatin1String(entry.Extension), extension))
      return entry.Kind;
  return fkUnknown;
}

TFileKind DetectFileKind(const char *data, int64_t size, const QString &fileName)
{
  // Content wins over the name: data with a ZIP signature is fkZip even in "a.png". No signature
  // gives fkWmv, so that kind comes from the extension alone.
  TFileKind kind = KindFromContent(data, size);
  if (kind == fkUnknown && !fileName.isEmpty())
    kind = FileKindFromExtension(fileName);
  return kind == fkUnknown ? fkOctetStream : kind;
}

TFileKind LoadPictureFromStream(QImage &picture, TMemoryStream &stream, qint64 maxDecodedBytes)
{
  // No file name is passed, so an extension can never make unrecognised data count as a picture.
  const TFileKind kind = DetectFileKind(stream.Memory(), stream.Size());
  const char *format = PictureFormat(kind);
  if (!format)
    throw EInvalidGraphic(QStringLiteral("Unknown picture type!"));
  // A position past the end is pulled back to it, which keeps the length below from going
  // negative.
  const int64_t start = std::min(stream.Position(), stream.Size());
  // The array refers to the stream's memory without copying it, so the stream must not be changed
  // while the bytes are in use.
  QByteArray bytes = QByteArray::fromRawData(stream.Memory() + start, qsizetype(stream.Size() - start));
  // Has to come before both decoders, as it goes by the declared size. The default limit is
  // reached exactly by 4096 x 4096 pixels at four bytes each.
  const QString refusal = GisPictureRefusal(bytes, maxDecodedBytes);
  if (!refusal.isEmpty())
    throw EInvalidGraphic(refusal);
  // JPEG data goes through the kernel's own decoder, which reads the data to its end.
  if (GisIsJpegData(bytes)) {
    uint16_t code = 0;
    QImage image = GisDecodeJpegPicture(bytes, &code);
    if (image.isNull())
      throw EInvalidGraphic(QStringLiteral("JPEG error #%1: %2").arg(code).arg(GisJpegResultSentence(code)));
    stream.Seek(stream.Size(), soBeginning);
    picture = std::move(image);
    return kind;
  }
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setDecideFormatFromContent(false);
  QImage image = reader.read();
  if (image.isNull())
    throw EInvalidGraphic(reader.errorString());
  // The reader counts from the start of the buffer, so the offset is added back: started at 100
  // with 250 bytes read, the stream moves to 350. A failed read throws earlier and leaves the
  // position alone.
  stream.Seek(start + buffer.pos(), soBeginning);
  picture = std::move(image);
  return kind;
}
