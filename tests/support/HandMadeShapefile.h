#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// Shapefiles written byte by byte from the format's published layout, so that a test can give a
// file what some writer puts there (a damaged record, a record without its M block, a header box of
// NaN, an index entry longer than its record, a value text of its own) and compare what the kernel
// reads with what GDAL reads.

inline QByteArray HandLittle32(std::int32_t AValue)
{
  QByteArray bytes(4, '\0');
  qToLittleEndian(AValue, bytes.data());
  return bytes;
}

inline QByteArray HandBig32(std::int32_t AValue)
{
  QByteArray bytes(4, '\0');
  qToBigEndian(AValue, bytes.data());
  return bytes;
}

inline QByteArray HandDoubles(std::initializer_list<double> AValues)
{
  QByteArray bytes;
  for (const double value : AValues) {
    QByteArray one(8, '\0');
    qToLittleEndian(value, one.data());
    bytes += one;
  }
  return bytes;
}

// The content of a point record after its type code.
inline QByteArray HandPoint(double AX, double AY) { return HandDoubles({AX, AY}); }

// The content of a one-part line, polygon (APoints closed by the caller) or, with AMultiPoint, a
// multipoint, after its type code; with AMeasures the M block follows the points.
inline QByteArray HandPoints(const std::vector<std::pair<double, double>> &APoints,
                             const std::vector<double> &AMeasures = {}, bool AMultiPoint = false)
{
  double box[4] = {APoints.front().first, APoints.front().second, APoints.front().first, APoints.front().second};
  for (const auto &[x, y] : APoints) {
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
  }
  QByteArray content = HandDoubles({box[0], box[1], box[2], box[3]});
  if (AMultiPoint) {
    content += HandLittle32(std::int32_t(APoints.size()));
  } else {
    content += HandLittle32(1) + HandLittle32(std::int32_t(APoints.size())) + HandLittle32(0);
  }
  for (const auto &[x, y] : APoints)
    content += HandDoubles({x, y});
  if (!AMeasures.empty()) {
    content += HandDoubles({*std::min_element(AMeasures.begin(), AMeasures.end()),
                            *std::max_element(AMeasures.begin(), AMeasures.end())});
    for (const double m : AMeasures)
      content += HandDoubles({m});
  }
  return content;
}

struct HandRecord
{
  std::int32_t Type;
  QByteArray Content;
};

struct HandField
{
  QByteArray Name;
  char Type;
  int Width;
  int Decimals;
};

struct HandShapefile
{
  std::int32_t Type = 1;
  std::array<double, 8> Box{0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<HandRecord> Records;
  std::vector<HandField> Fields{{"ID", 'N', 5, 0}};
  // One text per field and record; empty: each record's number in the ID field.
  std::vector<std::vector<QByteArray>> Values;
  // Words added to the length of the index entries of these records (from 1).
  std::vector<std::pair<int, std::int32_t>> LongerEntries;

  // Writes base.shp, base.shx and base.dbf.
  void Write(const QString &ABase) const
  {
    QByteArray records;
    QByteArray entries;
    for (std::size_t index = 0; index < Records.size(); ++index) {
      const QByteArray content = HandLittle32(Records[index].Type) + Records[index].Content;
      std::int32_t entryWords = std::int32_t(content.size() / 2);
      for (const auto &[record, words] : LongerEntries)
        if (record == int(index) + 1)
          entryWords += words;
      entries += HandBig32(std::int32_t((100 + records.size()) / 2)) + HandBig32(entryWords);
      records += HandBig32(std::int32_t(index) + 1) + HandBig32(std::int32_t(content.size() / 2)) + content;
    }
    const auto header = [this](qsizetype ALength) {
      QByteArray bytes = HandBig32(9994) + QByteArray(20, '\0') + HandBig32(std::int32_t(ALength / 2)) +
                         HandLittle32(1000) + HandLittle32(Type);
      for (const double value : Box)
        bytes += HandDoubles({value});
      return bytes;
    };
    writeFile(ABase + QStringLiteral(".shp"), header(100 + records.size()) + records);
    writeFile(ABase + QStringLiteral(".shx"), header(100 + entries.size()) + entries);

    QByteArray table;
    int recordSize = 1;
    for (const HandField &field : Fields)
      recordSize += field.Width;
    table += char(3) + QByteArray("\x7c\x01\x01", 3) + HandLittle32(std::int32_t(Records.size()));
    QByteArray sizes(4, '\0');
    qToLittleEndian(std::uint16_t(32 + 32 * Fields.size() + 1), sizes.data());
    qToLittleEndian(std::uint16_t(recordSize), sizes.data() + 2);
    table += sizes + QByteArray(20, '\0');
    for (const HandField &field : Fields) {
      QByteArray descriptor = field.Name.leftJustified(11, '\0', true);
      descriptor += field.Type + QByteArray(4, '\0') + char(field.Width) + char(field.Decimals) + QByteArray(14, '\0');
      table += descriptor;
    }
    table += '\r';
    for (std::size_t index = 0; index < Records.size(); ++index) {
      table += ' ';
      for (std::size_t column = 0; column < Fields.size(); ++column) {
        const HandField &field = Fields[column];
        const QByteArray text = Values.empty() ? QByteArray::number(qsizetype(index) + 1) : Values[index][column];
        table += (field.Type == 'N' || field.Type == 'F') ? text.rightJustified(field.Width, ' ', true)
                                                           : text.leftJustified(field.Width, ' ', true);
      }
    }
    table += '\x1a';
    writeFile(ABase + QStringLiteral(".dbf"), table);
  }

private:
  static void writeFile(const QString &APath, const QByteArray &ABytes)
  {
    QFile file(APath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      file.write(ABytes);
  }
};

// 36 points on a 6 x 6 grid from (0, 0) to (5, 5), each with its number and a name, under the
// header box given.
inline HandShapefile HandGridOfPoints(const std::array<double, 8> &ABox)
{
  HandShapefile file;
  file.Box = ABox;
  file.Fields = {{"ID", 'N', 5, 0}, {"NAME", 'C', 10, 0}};
  for (int index = 0; index < 36; ++index) {
    file.Records.push_back({1, HandPoint(index % 6, index / 6)});
    file.Values.push_back({QByteArray::number(index + 1), "point " + QByteArray::number(index + 1)});
  }
  return file;
}

// Header boxes that leave records of that grid out, as some writers leave them: drawn a little
// short, or left at zeros.
struct HandHeaderBox
{
  const char *Name;
  std::array<double, 8> Box;
};
inline const HandHeaderBox HandBoxesShortOfTheGrid[] = {
    {"box lowered by 1e-6", {-1e-6, -1e-6, 5 - 1e-6, 5 - 1e-6, 0, 0, 0, 0}},
    {"box of zeros", {0, 0, 0, 0, 0, 0, 0, 0}},
};
