#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The path of the SQLite library mapped into this process (GDAL's), empty when none is. GDAL
// brings the system's SQLite library into the benchmark program; a second SQLite library (the
// program's engine) would have its calls bound to the first one's symbols and crash, so the
// benchmarks that run our SQLite engine beside GDAL load this one.
inline QString BenchLoadedSqlite()
{
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly))
    return QString();
  for (const QByteArray &line : maps.readAll().split('\n')) {
    const qsizetype at = line.indexOf('/');
    if (at >= 0 && line.contains("/libsqlite3.so"))
      return QString::fromLocal8Bit(line.mid(at));
  }
  return QString();
}
