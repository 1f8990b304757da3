#pragma once

// JPEG files made at test time with cjpeg, and djpeg's reading of them (libjpeg-turbo-progs,
// installed by scripts/deps.sh): a missing tool fails the test that needs it.

#include "tests/gis/raster/JpegTestSupport.h"
#include "tests/support/ReferenceTools.h"

#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

class JpegReferenceTools
{
public:
  // The picture cjpeg encodes: the fixture rose_444.png (70 x 46, sizes no MCU divides).
  JpegReferenceTools()
  {
    EXPECT_TRUE(FFolder.isValid());
    const QImage picture(JpegFixturePath(QStringLiteral("rose_444.png")));
    EXPECT_TRUE(picture.convertToFormat(QImage::Format_RGB888).save(Source(), "PPM"));
  }

  // cjpeg's file for the options; a scan script, when given, is written beside and passed with -scans.
  QByteArray Cjpeg(QStringList options, const QByteArray &scans = {}) const
  {
    if (!scans.isEmpty())
      options << QStringLiteral("-scans") << Write(QStringLiteral("scans.txt"), scans);
    return RunReferenceTool(QStringLiteral("cjpeg"), options << Source());
  }

  // What djpeg -dct int -nosmooth makes of the bytes.
  QImage Djpeg(const QByteArray &jpeg) const
  {
    const QString path = Write(QStringLiteral("case.jpg"), jpeg);
    const QStringList options{QStringLiteral("-dct"), QStringLiteral("int"), QStringLiteral("-nosmooth"),
                              QStringLiteral("-pnm"), path};
    return QImage::fromData(RunReferenceTool(QStringLiteral("djpeg"), options), "PPM");
  }

  // The picture's PPM file.
  QString Source() const { return FFolder.filePath(QStringLiteral("source.ppm")); }

private:
  QString Write(const QString &name, const QByteArray &bytes) const
  {
    const QString path = FFolder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
  }

  QTemporaryDir FFolder;
};
