#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Outside programs that read what the kernel wrote or give reference values (GDAL's gdalinfo,
// gdallocationinfo and gdalsrsinfo, PROJ's cct, ImageMagick's identify; scripts/deps.sh installs
// them): their standard output for the given standard input, and a failed check (never a skip)
// when the program is missing or fails.
inline QByteArray RunReferenceTool(const QString &_program, const QStringList &_arguments,
                                   const QByteArray &_input = {})
{
  QProcess process;
  process.start(_program, _arguments);
  if (!process.waitForStarted(10000)) {
    ADD_FAILURE() << _program.toStdString() << " did not start (is it installed?)";
    return {};
  }
  process.write(_input);
  process.closeWriteChannel();
  process.waitForFinished(60000);
  const QByteArray out = process.readAllStandardOutput();
  EXPECT_EQ(process.exitCode(), 0) << _program.toStdString() << " " << _arguments.join(' ').toStdString() << ": "
                                   << process.readAllStandardError().toStdString();
  return out;
}

// What gdalinfo -json says of a raster (with -stats, the band statistics too).
inline QJsonObject GdalInfoJson(const QString &_path, bool _stats = false)
{
  QStringList arguments{QStringLiteral("-json")};
  if (_stats)
    arguments << QStringLiteral("-stats");
  arguments << _path;
  return QJsonDocument::fromJson(RunReferenceTool(QStringLiteral("gdalinfo"), arguments)).object();
}

// The value of band 1 at a map point, as gdallocationinfo reads it.
inline double GdalValueAt(const QString &_path, double _x, double _y)
{
  const QByteArray out = RunReferenceTool(QStringLiteral("gdallocationinfo"),
                                          {QStringLiteral("-valonly"), QStringLiteral("-geoloc"), _path,
                                           QString::number(_x, 'g', 17), QString::number(_y, 'g', 17)});
  return out.trimmed().toDouble();
}
