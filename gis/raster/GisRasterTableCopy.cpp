/*
 * Renames the picture in a raster table's bytes without parsing and rewriting the rest. The table
 * reader first confirms the kind of table, then the raw bytes are walked line by line and matching
 * lines are replaced in place. The file itself is only read.
 */
#include "gis/raster/GisRasterTableCopy.h"

#include "gis/core/GisCodePages.h"
#include "gis/raster/GisFileTAB.h"
#include "platform/rtl/Exception.h"

#include <QFile>

namespace {

bool startsWithWord(const QByteArray &_line, const char *_word)
{
  const QByteArray word(_word);
  return _line.size() >= word.size() && qstrnicmp(_line.constData(), word.constData(), word.size()) == 0;
}

// Where the line that starts at _from ends (before its CR LF, LF or CR).
qsizetype lineEnd(const QByteArray &_bytes, qsizetype _from)
{
  qsizetype at = _from;
  while (at < _bytes.size() && _bytes[at] != '\n' && _bytes[at] != '\r')
    ++at;
  return at;
}

// Takes CR LF as one line end. It moves on by at least one byte unless the text has ended, so the
// caller's loop finishes.
qsizetype nextLineStart(const QByteArray &_bytes, qsizetype _end)
{
  if (_end < _bytes.size() && _bytes[_end] == '\r')
    ++_end;
  if (_end < _bytes.size() && _bytes[_end] == '\n')
    ++_end;
  return _end;
}

} // namespace

QByteArray GisRasterTableNaming(const QString &_tablePath, const QString &_pictureFileName)
{
  TGIS_FileTAB table(_tablePath);
  try {
    if (table.Prerecognize() != GIS_TAB_RASTER)
      return {};
  } catch (const Exception &) {
    return {};
  }
  QFile file(_tablePath);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QByteArray bytes = file.readAll();
  // readAll cannot report a failure itself and may return only part of the file.
  if (file.error() != QFileDevice::NoError)
    return {};

  // The lines that the reader takes for the File entry: those starting with "File" after the
  // "Definition Table" line, leading blanks aside.
  const QByteArray entry = "File \"" + GisWideToCodePage(_pictureFileName, table.CodePage()) + '"';
  bool inDefinition = false;
  for (qsizetype start = 0; start < bytes.size();) {
    const qsizetype end = lineEnd(bytes, start);
    const QByteArray line = bytes.mid(start, end - start);
    const QByteArray text = line.trimmed();
    qsizetype next = nextLineStart(bytes, end);
    if (!inDefinition) {
      inDefinition = startsWithWord(text, "Definition Table");
    } else if (startsWithWord(text, "File")) {
      const QByteArray indent = line.left(line.indexOf(text));
      bytes.replace(start, end - start, indent + entry);
      // next was computed before the replacement, so it shifts by the change in length: when a
      // line of 14 bytes becomes one of 17, it moves on by 3.
      next += indent.size() + entry.size() - (end - start);
    }
    start = next;
  }
  return bytes;
}
