#pragma once

#include "platform/rtl/StringList.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// Files and texts for the INI tests.
namespace IniTestSupport {

inline const QByteArray kBom("\xEF\xBB\xBF", 3);

inline void WriteBytes(const QString &path, const QByteArray &bytes)
{
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("cannot write the test file");
  file.write(bytes);
}

inline QByteArray ReadBytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes a saved INI text has: the byte-order mark and every line followed by CR LF.
inline QByteArray SavedBytes(const QStringList &lines)
{
  QByteArray bytes = kBom;
  for (const QString &line : lines)
    bytes += line.toUtf8() + "\r\n";
  return bytes;
}

inline TStringList Lines(const QStringList &lines)
{
  TStringList list;
  for (const QString &line : lines)
    list.Add(line);
  return list;
}

} // namespace IniTestSupport
