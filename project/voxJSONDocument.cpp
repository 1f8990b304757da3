/*
 * Keeps a parsed JSON tree and counts as active exactly while that tree exists. LoadData fills it
 * from the first source present: the line list, a text, a stream, then the named file. The Load
 * methods close the document, clear the texts that would come before their own source, and open it
 * again through SetActive. FDocSource remembers where the tree came from and so decides what
 * auto-save and Refresh can do. FModified counts edits, and FJSONStrRead holds the count at which
 * the line list was last built from the tree.
 */
#include "project/voxJSONDocument.h"

#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Stream.h"
#include "project/voxJSONFiles.h"
#include "project/voxJSONHelper.h"
#include "project/voxJSONParser.h"

#include <QFileInfo>
#include <QSaveFile>

#include <array>

namespace {

const QString kNoActiveDocument = QStringLiteral("No active document");

struct FourByteRow
{
  std::array<uint8_t, 4> Bytes;
  // Patterns that must follow at k+4, k+8, k+12 (as many as given).
  std::vector<std::array<uint8_t, 4>> Further;
  TvoxJSONEncodingType Result;
};

const std::vector<FourByteRow> &FourByteRows()
{
  static const std::vector<FourByteRow> rows = {
      {{0x00, 0x00, 0xFE, 0xFF}, {}, jetUCS_4BE},
      {{0xFF, 0xFE, 0x00, 0x00}, {}, jetUCS_4LE},
      {{0x00, 0x00, 0xFF, 0xFE}, {}, jetUCS_4Order2134},
      {{0xFE, 0xFF, 0x00, 0x00}, {}, jetUCS_4Order3412},
      {{0x00, 0x3C, 0x00, 0x3F}, {}, jetUTF_16BELike},
      {{0x3C, 0x00, 0x3F, 0x00}, {}, jetUTF_16LELike},
      {{0x3C, 0x3F, 0x78, 0x6D}, {}, jetUTF_8Like},
      {{0x4C, 0x6F, 0xA7, 0x94}, {}, jetEBCDICLike},
      {{0x00, 0x00, 0x00, 0x3C}, {{0x00, 0x00, 0x00, 0x3F}}, jetUCS_4BE},
      {{0x00, 0x00, 0x00, 0x3C},
       {{0x3C, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x3C, 0x00}, {0x00, 0x3C, 0x00, 0x00}},
       jetUCS_4Like},
      {{0x3C, 0x00, 0x00, 0x00}, {{0x3F, 0x00, 0x00, 0x00}}, jetUCS_4LE},
  };
  return rows;
}

bool BytesAt(const QByteArray &bytes, qsizetype at, const std::array<uint8_t, 4> &pattern)
{
  if (at + 4 > bytes.size())
    return false;
  for (int i = 0; i < 4; ++i)
    if (uint8_t(bytes[at + i]) != pattern[size_t(i)])
      return false;
  return true;
}

TvoxJSONEncodingType FourByteTest(const QByteArray &bytes, qsizetype k)
{
  for (const FourByteRow &row : FourByteRows()) {
    if (!BytesAt(bytes, k, row.Bytes))
      continue;
    // A row whose further patterns fail does not end the search, since a later row may begin with
    // the same four bytes.
    bool further = true;
    // Pattern i is sought 4 * (i + 1) bytes on, so a row with three of them needs 16 bytes from k;
    // input that ends sooner is a mismatch.
    for (size_t i = 0; i < row.Further.size() && further; ++i)
      further = BytesAt(bytes, k + 4 * qsizetype(i + 1), row.Further[i]);
    if (further)
      return row.Result;
  }
  return jetUnknown;
}

TvoxJSONEncodingType TwoByteMarkTest(const QByteArray &bytes, qsizetype k)
{
  if (BytesAt(bytes, k, {0xFE, 0xFF, 0x00, 0x00}))
    return jetUTF_16BE;
  if (BytesAt(bytes, k, {0xFF, 0xFE, 0x00, 0x00}))
    return jetUTF_16LE;
  return jetUnknown;
}

// Reads from the start, whatever the stream's position, and leaves the position where reading
// stopped. A stream longer than twice kMaxJSONTextLength bytes is given up and comes back empty.
QByteArray ReadWholeStream(TStream &stream)
{
  stream.SetPosition(0);
  QByteArray bytes;
  char buffer[65536];
  for (;;) {
    const int32_t read = stream.Read(buffer, int32_t(sizeof buffer));
    if (read <= 0)
      break;
    bytes.append(buffer, read);
    if (bytes.size() > 2 * kMaxJSONTextLength)
      return QByteArray();
  }
  return bytes;
}

// Null when the bytes cannot be decoded, which LoadData treats as a document that did not open.
std::unique_ptr<TJSONValue> ParseBytes(const QByteArray &bytes)
{
  const TEncoding *encoding = nullptr;
  QString text;
  if (!DecodeJSONFileBytes(bytes, encoding, text))
    return nullptr;
  return ParseJSONValue(text);
}

} // namespace

TvoxJSONEncodingType DetectJSONEncoding(TStream *AStream)
{
  if (!AStream)
    return jetUnknown;
  // Put back after the read, so that detection does not disturb a caller in the middle of the
  // stream.
  const int64_t position = AStream->Position();
  const QByteArray bytes = ReadWholeStream(*AStream);
  AStream->SetPosition(position);
  // The bound keeps the byte tests below in range, and leaves input under four bytes unknown. The
  // four-byte patterns are tried at even offsets, the three-byte mark at every offset.
  for (qsizetype k = 0; k + 4 <= bytes.size(); ++k) {
    TvoxJSONEncodingType found = jetUnknown;
    if (k % 4 == 0 || k % 4 == 2)
      found = FourByteTest(bytes, k);
    if (found == jetUnknown && k % 4 == 2)
      found = TwoByteMarkTest(bytes, k);
    if (found == jetUnknown && uint8_t(bytes[k]) == 0xEF && uint8_t(bytes[k + 1]) == 0xBB &&
        uint8_t(bytes[k + 2]) == 0xBF)
      found = jetUTF_8;
    if (found != jetUnknown)
      return found;
  }
  return jetUnknown;
}

TvoxJSONDocument::TvoxJSONDocument() = default;

TvoxJSONDocument::TvoxJSONDocument(const QString &AFileName) : FFileName(AFileName)
{
  if (!FFileName.isEmpty())
    SetActive(true);
}

TvoxJSONDocument::~TvoxJSONDocument()
{
  try {
    SetActive(false);
  } catch (...) {
    // A handler that fails while the document goes cannot stop it going.
  }
}

bool TvoxJSONDocument::GetActive() const
{
  return FDocumentNode != nullptr;
}

void TvoxJSONDocument::SetActive(bool AValue)
{
  if (AValue == GetActive())
    return;
  if (AValue) {
    Fire(BeforeOpen);
    try {
      LoadData();
    } catch (...) {
      // Clears what was loaded without auto-saving it, then lets the caller see the exception.
      ReleaseDoc(false);
      throw;
    }
    Fire(AfterOpen);
  } else {
    Fire(BeforeClose);
    ReleaseDoc(true);
    Fire(AfterClose);
  }
}

void TvoxJSONDocument::SetFileName(const QString &AValue)
{
  if (AValue != FFileName) {
    // Closing comes before the new name is stored, so an auto-save still goes to the old file.
    // Otherwise the lines are emptied, because LoadData would prefer them to the newly named file.
    if (GetActive() && FDocSource == jdsFile)
      SetActive(false);
    else
      FJSONStrings.Clear();
  }
  FFileName = AValue;
}

const TStringList &TvoxJSONDocument::JSON()
{
  // The lines are rebuilt only when the count has moved: built at count 0 they serve until
  // SetModified(true) makes it 1. While inactive, the lines are returned as they stand.
  if (GetActive() && FJSONStrRead != FModified) {
    FJSONStrings.SetText(IndentedText());
    FJSONStrRead = FModified;
  }
  return FJSONStrings;
}

void TvoxJSONDocument::SetJSON(const TStringList &AValue)
{
  // What an edit of the lines does: the document they no longer describe closes.
  SetActive(false);
  // Both follow the closing, which may auto-save to the old name and may clear the lines.
  FFileName.clear();
  FJSONStrings = AValue;
}

TJSONValue *TvoxJSONDocument::Node() const
{
  CheckActive();
  return FDocumentNode.get();
}

void TvoxJSONDocument::LoadFromFile(const QString &AFileName)
{
  SetActive(false);
  // An empty name loads the current file again.
  if (!AFileName.isEmpty())
    FFileName = AFileName;
  if (FFileName.isEmpty())
    throw EvoxJSONDocError(QStringLiteral("FileName cannot be blank"));
  FJSONData.clear();
  FJSONStrings.Clear();
  SetActive(true);
}

void TvoxJSONDocument::LoadFromStream(TStream *AStream, TvoxJSONEncodingType)
{
  SetActive(false);
  FJSONStrings.Clear();
  FJSONData.clear();
  // Borrowed: LoadData reads it during the next call and drops the pointer, so LoadFromJSON can
  // pass a stream from its stack.
  FSrcStream = AStream;
  SetActive(true);
}

bool TvoxJSONDocument::LoadFromJSON(const QString &AText)
{
  try {
    SetActive(false);
    FJSONStrings.Clear();
    FJSONData = AText;
    SetActive(true);
  } catch (...) {
    return false;
  }
  // A load can end without a tree and without an exception, so the result is whether the document
  // is active.
  return GetActive();
}

void TvoxJSONDocument::LoadFromJSON(const QByteArray &AText)
{
  TMemoryStream stream;
  stream.WriteBuffer(AText.constData(), AText.size());
  LoadFromStream(&stream, jetUnknown);
}

void TvoxJSONDocument::SaveToFile(const QString &AFileName)
{
  CheckActive();
  const QString fileName = AFileName.isEmpty() ? FFileName : AFileName;
  const QByteArray bytes = IndentedText().toUtf8();
  // Failures to write are silent by design: the caller learns nothing either way.
  if (!fileName.isEmpty()) {
    // QSaveFile writes to a temporary file and replaces the target on commit; after a short write
    // the old file stays.
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
      file.commit();
  }
  SetModified(false);
}

void TvoxJSONDocument::SaveToStream(TStream *AStream)
{
  CheckActive();
  const QByteArray bytes = IndentedText().toUtf8();
  if (AStream)
    AStream->WriteBuffer(bytes.constData(), bytes.size());
  SetModified(false);
}

void TvoxJSONDocument::SaveToJSON(QString &AText)
{
  CheckActive();
  AText = IndentedText();
}

void TvoxJSONDocument::SaveToJSON(QByteArray &AText)
{
  AText.clear();
  if (IsEmptyDoc())
    return;
  TMemoryStream stream;
  // This also resets the modified count, which the QString overload leaves alone.
  SaveToStream(&stream);
  switch (DetectJSONEncoding(&stream)) {
  case jetUnknown:
  case jetUTF_8:
  case jetUTF_8Like: AText = QByteArray(stream.Memory(), qsizetype(stream.Size())); break;
  default: AText = IndentedText().toUtf8(); break;
  }
}

void TvoxJSONDocument::SetModified(bool AValue)
{
  if (AValue) {
    ++FModified;
  } else {
    FModified = 0;
    // The count never takes the value -1, so the next JSON call on an active document rebuilds the
    // lines.
    FJSONStrRead = -1;
  }
}

void TvoxJSONDocument::Refresh()
{
  CheckActive();
  // Drops edits without saving them, and happens before the source is checked: when Refresh
  // refuses, the document is already closed.
  ReleaseDoc(false);
  // ReleaseDoc leaves FDocSource alone, so it still names the origin. For a file it has also
  // emptied the lines that LoadData would otherwise read first.
  if (FDocSource != jdsJSONProperty && FDocSource != jdsFile)
    throw EvoxJSONDocError(QStringLiteral("Refresh is only supported if the FileName or JSON properties are set"));
  try {
    LoadData();
  } catch (...) {
    ReleaseDoc(false);
    throw;
  }
}

void TvoxJSONDocument::Resync()
{
  CheckActive();
  ReleaseDoc(false);
}

void TvoxJSONDocument::Clear()
{
  SetActive(false);
}

void TvoxJSONDocument::Rename(const QString &AFileName, bool AReload)
{
  SetFileName(AFileName);
  if (AReload)
    LoadFromFile(AFileName);
}

void TvoxJSONDocument::UpdateFile()
{
  SaveToFile(FFileName);
}

void TvoxJSONDocument::Fire(const TvoxJSONDocumentNotifyEvent &event)
{
  if (event)
    event(this);
}

void TvoxJSONDocument::CheckActive() const
{
  if (!GetActive())
    throw EvoxJSONDocError(kNoActiveDocument);
}

QString TvoxJSONDocument::IndentedText() const
{
  return JSONToIndentedText(FDocumentNode.get(), 0, FNodeIndentStr);
}

void TvoxJSONDocument::LoadData()
{
  FDocSource = jdsNone;
  FJSONStrRead = -1;
  FDocumentNode.reset();
  if (!FJSONStrings.IsEmpty()) {
    FDocumentNode = ParseJSONValue(FJSONStrings.Text());
    FDocSource = jdsJSONProperty;
  } else if (!FJSONData.isEmpty()) {
    FDocumentNode = ParseJSONValue(FJSONData);
    // A text or a stream is used up by one load, whereas the lines and the file name remain and
    // can be loaded again by Refresh.
    FJSONData.clear();
    FDocSource = jdsJSONData;
  } else if (FSrcStream) {
    FDocumentNode = ParseBytes(ReadWholeStream(*FSrcStream));
    FSrcStream = nullptr;
    FDocSource = jdsStream;
  } else if (!FFileName.isEmpty() && QFileInfo(FFileName).isFile()) {
    QFile file(FFileName);
    // A file that is too large or cannot be opened leaves the tree null and raises nothing here.
    if (file.open(QIODevice::ReadOnly) && file.size() <= 2 * kMaxJSONTextLength)
      FDocumentNode = ParseBytes(file.readAll());
    FDocSource = jdsFile;
  }
  if (!FDocumentNode)
    FDocSource = jdsNone;
  SetModified(false);
}

void TvoxJSONDocument::ReleaseDoc(bool ACheckSaved)
{
  // Must precede the reset, since saving builds its text from the tree.
  if (ACheckSaved)
    CheckAutoSave();
  FDocumentNode.reset();
  SetModified(false);
  // For these sources the lines are only a rendering of the tree. Lines that were the source
  // themselves stay, so activating again parses them.
  if (FDocSource == jdsJSONData || FDocSource == jdsStream || FDocSource == jdsFile)
    FJSONStrings.Clear();
}

void TvoxJSONDocument::CheckAutoSave()
{
  if (!FOptions.testFlag(doAutoSave) || !Modified() || !GetActive())
    return;
  // Edits go back to where the document came from; one loaded from a text or a stream has no such
  // place and is not saved.
  if (FDocSource == jdsJSONProperty) {
    // Forces JSON to rebuild, so the lines take in the edits before the tree is released.
    FJSONStrRead = -1;
    JSON();
  } else if (FDocSource == jdsFile) {
    SaveToFile(FFileName);
  }
}
