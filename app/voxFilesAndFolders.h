#pragma once

#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QImage;
class TMemoryStream;

// Files and folders of the program: folder placeholders in stored paths, relative names,
// read-only tests, empty files, and the kind of a file told from its first bytes.
//
// Stored paths keep their Windows rules: "\" and "/" both separate, a drive letter with its
// colon is a root, and a name whose exact spelling is missing is looked up without regard to
// case. Paths these functions build are written with "/".

// Picture data that cannot be read: a kind without a picture reader, or damaged data.
class EInvalidGraphic : public Exception
{
public:
  using Exception::Exception;
};

// The kinds of files told apart by content or extension (values are stored as one byte).
enum TFileKind : uint8_t {
  fkUnknown,
  fkBZip2,
  fkGZip,
  fkMsWord,
  fkOctetStream,
  fkPdf,
  fkMsExcel,
  fkMsPowerPoint,
  fk7Zip,
  fkRar,
  fkZip,
  fkWma,
  fkBmp,
  fkGif,
  fkJpeg,
  fkPng,
  fkTiff,
  fkWmv,
};

// The MIME type of the kind ("image/png"; "unknown" for fkUnknown).
QString FileKindMimeType(TFileKind kind);

// Folder placeholders: 40 names between braces ("{AppFolder}", "{LocalAppData}", ...), each
// standing for a folder of the machine or the program. When the text holds "{" and "}", every
// placeholder that occurs in it with exact case is replaced, without regard to case, by its
// folder with a trailing "/". A placeholder whose folder this system does not have (the
// Windows folder, cookies, "send to", ...) stays as it is: it never becomes a root path.
QString ExpandFolderPlaceholders(const QString &text);

// The folders of the program's placeholders, without a trailing separator except for
// GetAppFolder, which ends in "/". The "PlusProg" folders are their base folder, "/" and the
// program file's name without extension; empty when the base folder is.
QString GetAppFolder();
QString GetLocalAppDataPlusProgFolder();
QString GetCommonAppDataPlusProgFolder();
QString GetAppDataPlusProgFolder();
QString GetCommonFilesPlusProgFolder();
QString GetWindowsTempPlusProgFolder();
QString GetPersonalPlusProgFolder();
QString GetCommonDocumentsPlusProgFolder();

// The full path of the name, taken relative to the calling thread's current folder ("\\server"
// names stay network paths).
QString ExpandFileNameOrUNC(const QString &fileName);

// True for an empty text, and for a text that does not begin at a root ("/", "\", or a drive
// letter with its colon). EInOutError "Invalid characters in path" when the text holds
// characters that stored paths may not hold (control characters, '"', '<', '>', '|').
bool IsRelativeFolder(const QString &folder);

// The file name taken relative to the folder of the base file name: a relative folder part is
// appended to the base folder, an absolute one replaces it; "." and ".." are resolved (never
// above a root). "C:\Proj\p.dezed" and "..\Data\a.shp" give "C:/Data/a.shp". Raises as
// IsRelativeFolder.
QString ExpandRelativeFileName(const QString &baseFileName, const QString &fileName);

// Tri-state answers: 0 writable, 1 read-only (nobody may write it, or this process may not),
// 255 undeterminable (missing; for IsFolderReadOnly also not a folder).
uint8_t IsFileReadOnly(const QString &fileName);
uint8_t IsFolderReadOnly(const QString &folder);

// Creates the file empty (an existing one is emptied) with its missing folders. 0 created,
// 1 the file exists and overwrite is off (left untouched), 2 the folder cannot be created,
// 3 the folder is read-only or undeterminable. A failure of the creation itself raises
// EFCreateError.
int CreateEmptyFile(const QString &fileName, bool overwrite);

// The index of the first entry equal to the file name's extension (without its dot, without
// regard to case); -1 when none.
int IndexOfFileExtension(const QString &fileName, const QStringList &extensions);

// The kind by the file name's extension; fkUnknown for an empty name or an unlisted extension.
TFileKind FileKindFromExtension(const QString &fileName);

// The kind by the first bytes of the data (read only when more than 4 bytes are given), else by
// the file name's extension when a name is given, else fkOctetStream. Never fkUnknown.
TFileKind DetectFileKind(const char *data, int64_t size, const QString &fileName = QString());

// Reads a bitmap, GIF, JPEG, PNG or TIFF picture, its kind detected from the stream's whole
// content, from the stream's current position into the picture, and returns the kind.
// EInvalidGraphic "Unknown picture type!" for any other content, or with the reader's reason
// for damaged data, or giving its declared size for a picture that would take more than
// maxDecodedBytes decoded (four bytes a pixel, refused before anything is decoded); in all these
// cases the picture keeps what it had.
TFileKind LoadPictureFromStream(QImage &picture, TMemoryStream &stream, qint64 maxDecodedBytes = 64LL * 1024 * 1024);
