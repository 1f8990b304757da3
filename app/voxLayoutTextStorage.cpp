/*
 * Carries a layout control's arrangement between INI content and UTF-8 text in a stream. Restoring
 * parses the stream before the container sees it; storing lets the container fill the writer's INI
 * content first, and the stream receives nothing until EndWrite. The stream is never rewound, so
 * the caller must position it.
 */
#include "app/voxLayoutTextStorage.h"

#include "app/voxLayoutControl.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <QByteArray>

bool TcxTextStreamReader::CanRead() const
{
  return FStream && FStream->Size() > 0;
}

void TcxTextStreamReader::BeginRead()
{
  if (!CanRead()) {
    FIniFile.Clear();
    return;
  }
  // Just the rest is read: size 120 at position 20 gives 100 bytes, and a stream at its end gives
  // none.
  const int64_t count = std::max<int64_t>(0, FStream->Size() - FStream->Position());
  QByteArray bytes(qsizetype(count), Qt::Uninitialized);
  if (count > 0)
    FStream->ReadBuffer(bytes.data(), count);
  // A byte order mark left in place would become part of the first line.
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes.remove(0, 3);
  TStringList lines;
  lines.SetText(QString::fromUtf8(bytes));
  FIniFile.SetStrings(lines);
}

void TcxTextStreamWriter::EndWrite()
{
  if (!FStream)
    return;
  TStringList lines;
  FIniFile.GetStrings(lines);
  const QByteArray bytes = lines.Text().toUtf8();
  FStream->WriteBuffer(bytes.constData(), bytes.size());
}

void RestoreLayoutFromStream(TvoxLayoutControl *AContainer, TStream *AStream, const QString &AStoreName)
{
  if (!AContainer)
    return;
  TcxTextStreamReader reader(AStream);
  reader.BeginRead();
  AContainer->RestoreFromIniFile(reader.IniFile(), AStoreName);
}

void StoreLayoutToStream(TvoxLayoutControl *AContainer, TStream *AStream, const QString &AStoreName)
{
  if (!AContainer)
    return;
  TcxTextStreamWriter writer(AStream);
  AContainer->StoreToIniFile(writer.IniFile(), AStoreName);
  writer.EndWrite();
}
