#pragma once

#include "platform/rtl/MemIniFile.h"

#include <QString>

class TStream;
class TvoxLayoutControl;

// A layout control's arrangement kept as INI text (UTF-8, CR LF line ends) in a stream, so that
// a window can keep its designed arrangement and a changed one side by side in memory.

// Reads the INI text that a stream holds from its current position.
class TcxTextStreamReader
{
public:
  explicit TcxTextStreamReader(TStream *AStream) : FStream(AStream) {}

  // True when there is a stream with content.
  bool CanRead() const;
  // The stream's lines become the INI content; without content the INI content is cleared.
  void BeginRead();
  const TMemIniFile &IniFile() const { return FIniFile; }

private:
  TStream *FStream;
  TMemIniFile FIniFile;
};

// Collects INI content and writes it as lines into a stream at its current position.
class TcxTextStreamWriter
{
public:
  explicit TcxTextStreamWriter(TStream *AStream) : FStream(AStream) {}

  TMemIniFile &IniFile() { return FIniFile; }
  void EndWrite();

private:
  TStream *FStream;
  TMemIniFile FIniFile;
};

// The container takes the arrangement stored under the store name in the stream.
void RestoreLayoutFromStream(TvoxLayoutControl *AContainer, TStream *AStream, const QString &AStoreName);
// The container's arrangement, under the store name, is written into the stream (fresh INI content).
void StoreLayoutToStream(TvoxLayoutControl *AContainer, TStream *AStream, const QString &AStoreName);
