#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

// The text `ogrinfo -al` prints for a layer, as recorded beside a fixture: geometry type, feature
// count, extent, and each feature's values and WKT, so that tests compare what GDAL read with what
// the kernel reads or wrote.

struct OgrInfoFeature
{
  // Field name -> (GDAL's type name, value text; "(null)" for null).
  std::map<QString, std::pair<QString, QString>> values;
  // Empty for a feature without geometry.
  QString wkt;
  // The innermost parenthesised coordinate groups of the WKT in order (a point's one tuple, a
  // multipoint's points one by one, a line's parts, a polygon's rings); each tuple as written.
  std::vector<std::vector<std::vector<double>>> parts;
};

struct OgrInfoLayer
{
  QString geometryType;
  int featureCount = -1;
  double extent[4] = {0, 0, 0, 0};
  std::vector<OgrInfoFeature> features;
};

inline std::vector<std::vector<std::vector<double>>> OgrInfoWktParts(const QString &wkt)
{
  std::vector<std::vector<std::vector<double>>> parts;
  static const QRegularExpression groups(QStringLiteral("\\(([^()]*)\\)"));
  for (const auto &match : groups.globalMatch(wkt)) {
    std::vector<std::vector<double>> part;
    for (const QString &tuple : match.captured(1).split(QLatin1Char(','))) {
      std::vector<double> numbers;
      for (const QString &number : tuple.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        numbers.push_back(number.toDouble());
      part.push_back(numbers);
    }
    parts.push_back(part);
  }
  return parts;
}

// The layer the text of `ogrinfo -al` describes.
inline OgrInfoLayer ParseOgrInfoLayer(QString text)
{
  OgrInfoLayer info;
  QTextStream in(&text);
  static const QRegularExpression extent(
      QStringLiteral("^Extent: \\(([-0-9.]+), ([-0-9.]+)\\) - \\(([-0-9.]+), ([-0-9.]+)\\)"));
  static const QRegularExpression geometry(QStringLiteral("^  (MULTI)?(POINT|LINESTRING|POLYGON)\\b"));
  static const QRegularExpression value(QStringLiteral("^  (\\w+) \\((\\w+)\\) = (.*)$"));
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(QLatin1String("Geometry: "))) {
      info.geometryType = line.mid(10);
    } else if (line.startsWith(QLatin1String("Feature Count: "))) {
      info.featureCount = line.mid(15).toInt();
    } else if (const auto m = extent.match(line); m.hasMatch()) {
      for (int i = 0; i < 4; ++i)
        info.extent[i] = m.captured(i + 1).toDouble();
    } else if (line.startsWith(QLatin1String("OGRFeature("))) {
      info.features.emplace_back();
    } else if (info.features.empty()) {
      continue;
    } else if (geometry.match(line).hasMatch()) {
      info.features.back().wkt = line.trimmed();
      info.features.back().parts = OgrInfoWktParts(line);
    } else if (const auto v = value.match(line); v.hasMatch()) {
      info.features.back().values[v.captured(1)] = {v.captured(2), v.captured(3)};
    }
  }
  return info;
}

// Empty (featureCount -1) when the file cannot be read.
inline OgrInfoLayer ReadOgrInfoLayer(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return ParseOgrInfoLayer(QString::fromUtf8(file.readAll()));
}

// The point counts of every ring of each feature, as `ogrinfo -geom=SUMMARY` lists them ("POLYGON :
// 775 points, 2 inner rings (8 points, 7 points)"), sorted; empty when the file cannot be read.
inline std::vector<std::vector<int>> OgrInfoPolygonRingSizes(const QString &path)
{
  std::vector<std::vector<int>> features;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return features;
  QTextStream in(&file);
  static const QRegularExpression points(QStringLiteral("(\\d+) points"));
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(QLatin1String("OGRFeature(")))
      features.emplace_back();
    else if (!features.empty() && line.trimmed().startsWith(QLatin1String("POLYGON :")))
      for (const auto &match : points.globalMatch(line))
        features.back().push_back(match.captured(1).toInt());
  }
  for (auto &rings : features)
    std::sort(rings.begin(), rings.end());
  return features;
}
