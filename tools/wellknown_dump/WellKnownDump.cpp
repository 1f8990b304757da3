// Writes our well-known text and bytes of every case of a recorded geometry file ("case <name>"
// lines, each followed by "input <text>"), as the recording of GDAL's verdicts reads them:
//
//   wellknown_dump tests/fixtures/wellknown/gdal-geometries.txt /tmp/ours.txt

#include "gis/vector/GisWKBWriter.h"
#include "gis/vector/GisWKTReader.h"
#include "gis/vector/GisShape.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: wellknown_dump <gdal-geometries.txt> <output>\n");
    return 2;
  }
  QFile input(QString::fromLocal8Bit(argv[1]));
  QFile output(QString::fromLocal8Bit(argv[2]));
  if (!input.open(QIODevice::ReadOnly | QIODevice::Text) || !output.open(QIODevice::WriteOnly | QIODevice::Text)) {
    std::fprintf(stderr, "wellknown_dump: cannot open the files\n");
    return 1;
  }
  QTextStream in(&input);
  QTextStream out(&output);
  QString name;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    const QString key = line.left(blank);
    const QString value = blank < 0 ? QString() : line.mid(blank + 1);
    if (key == QLatin1String("case")) {
      name = value;
    } else if (key == QLatin1String("input") && !name.isEmpty()) {
      const auto shape = GisShapeFromWKT(value);
      QByteArray wkb;
      shape->ExportToWKB(wkb);
      out << "case " << name << "\nours_wkt " << shape->ExportToWKT() << "\nours_wkb "
          << QString::fromLatin1(wkb.toHex()) << "\n";
    }
  }
  return 0;
}
