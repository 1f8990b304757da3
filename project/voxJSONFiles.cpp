/*
 * Turns the bytes of a JSON file into a value tree and writes the tree back. Loading runs from raw
 * bytes through decoding to text and then to the parser, and a failure to decode or parse leaves
 * an empty document. Saving goes the opposite way, from indented text to encoded bytes. Both
 * directions share FEncoding: loading fills it when it is unset, and saving uses it, so a file
 * keeps its encoding.
 */
#include "project/voxJSONFiles.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/StringList.h"
#include "project/voxJSONHelper.h"
#include "project/voxJSONParser.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace {

// Reads the whole file; a file too large to be a JSON text gives no bytes (and false).
bool ReadFileBytes(const QString &fileName, QByteArray &bytes)
{
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  const int64_t size = stream.Size();
  // Two bytes a character at most (UTF-16); anything larger could not be parsed anyway.
  if (size > 2 * int64_t(kMaxJSONTextLength))
    return false;
  bytes.resize(qsizetype(size));
  qsizetype filled = 0;
  while (filled < bytes.size()) {
    // Each request is capped at 16 MiB so that its length fits the 32-bit count, and a short read
    // just leads to another round.
    const int32_t read = stream.Read(bytes.data() + filled, int32_t(std::min<qsizetype>(bytes.size() - filled, 1 << 24)));
    if (read <= 0)
      break;
    filled += read;
  }
  // If the data ended before the size measured at the start, the unfilled tail is cut off.
  bytes.truncate(filled);
  return true;
}

[[noreturn]] void RaiseWriteError(const QString &fileName, const QString &reason, int error)
{
  throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason), error);
}

} // namespace

bool DecodeJSONFileBytes(QByteArrayView ABytes, const TEncoding *&AEncoding, QString &AText)
{
  const qsizetype markLength = TEncoding::GetBufferEncoding(ABytes, AEncoding);
  const QByteArrayView content = ABytes.sliced(markLength);
  // Empty or pure ASCII content is valid UTF-8 and so never reaches the ANSI code page.
  if (!AEncoding)
    AEncoding = content.isValidUtf8() ? TEncoding::GetEncoding(65001) : TEncoding::GetEncoding(0);
  return AEncoding->TryGetString(content.data(), content.size(), AText);
}

TvoxCustomJSONFile::TvoxCustomJSONFile(const QString &AFileName) : FFileName(AFileName) {}

TvoxCustomJSONFile::~TvoxCustomJSONFile() = default;

TvoxMemJSONFile::TvoxMemJSONFile(const QString &AFileName, const TEncoding *AEncoding)
    : TvoxCustomJSONFile(AFileName), FEncoding(AEncoding)
{
  LoadFile();
}

TvoxMemJSONFile::~TvoxMemJSONFile()
{
  Clear();
}

void TvoxMemJSONFile::Clear()
{
  FRootNode.reset();
}

void TvoxMemJSONFile::Rename(const QString &AFileName, bool AReload)
{
  FFileName = AFileName;
  if (AReload)
    LoadFile();
}

void TvoxMemJSONFile::LoadFile()
{
  if (FFileName.isEmpty() || !QFileInfo(FFileName).isFile()) {
    Clear();
    return;
  }
  QByteArray bytes;
  QString text;
  // FEncoding is passed by reference, so an encoding detected here stays set and a later reload
  // decodes with it.
  if (!ReadFileBytes(FFileName, bytes) || !DecodeJSONFileBytes(bytes, FEncoding, text)) {
    Clear();
    return;
  }
  SetText(text);
}

QString TvoxMemJSONFile::Text() const
{
  return JSONToIndentedText(FRootNode.get(), 0, FNodeIndentStr);
}

void TvoxMemJSONFile::SetText(const QString &AValue)
{
  // The old tree is freed before the new text is parsed, so pointers taken from RootNode end here
  // even if parsing fails.
  Clear();
  FRootNode = ParseJSONValue(AValue);
}

void TvoxMemJSONFile::UpdateFile()
{
  TStringList lines;
  lines.SetText(Text());
  const TEncoding *encoding = FEncoding ? FEncoding : TEncoding::GetEncoding(65001);
  const QByteArray bytes = encoding->GetPreamble() + encoding->GetBytes(lines.Text());

  const QFileInfo info(FFileName);
  // A read-only file is not replaced, although its folder would allow that.
  if (info.exists() && !info.isWritable())
    RaiseWriteError(FFileName, SysErrorMessage(EACCES), EACCES);
  // The old file stays in place until commit succeeds, so a failed open or an incomplete write
  // does not damage it.
  QSaveFile file(FFileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    RaiseWriteError(FFileName, file.errorString(), int(file.error()));
}
