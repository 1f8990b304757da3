/*
 * Lets tests drive the SVG parser without XML text and inspect what it recorded. SvgEventFeeder
 * turns chained calls into handler events, passing each name as both the local and the qualified
 * name with an empty first argument. ReadSvgRecording then walks the recorded bytes with one
 * running offset. Each record is a header, its points and, for text or rings, one more block. The
 * offset must move past exactly what was read, or every later record is misread.
 */
#pragma once

#include "gis/render/GisSvgParser.h"
#include "gis/render/GisSvgRecording.h"
#include "gis/render/GisSvgSaxHandler.h"

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

// Drives the SVG reader with SAX events, as the XML reader would deliver them.
class SvgEventFeeder
{
public:
  using Attributes = std::initializer_list<std::pair<const char *, const char *>>;

  explicit SvgEventFeeder(T_SVGParser &parser) : FHandler(&parser) {}

  // Nothing here matches Start with End, so the test itself must send the closing event, or use
  // Empty.
  SvgEventFeeder &Start(const char *name, Attributes attributes = {})
  {
    T_SaxAttributes list;
    for (const auto &[attribute, value] : attributes)
      list.Add(QString(), QString::fromLatin1(attribute), QString::fromLatin1(attribute), QString::fromUtf8(value));
    FHandler.StartElement(QString(), QString::fromLatin1(name), QString::fromLatin1(name), list);
    return *this;
  }
  SvgEventFeeder &End(const char *name)
  {
    FHandler.EndElement(QString(), QString::fromLatin1(name), QString::fromLatin1(name));
    return *this;
  }
  // An element without children.
  SvgEventFeeder &Empty(const char *name, Attributes attributes = {}) { return Start(name, attributes).End(name); }
  SvgEventFeeder &Text(const QString &text)
  {
    FHandler.Characters(text);
    return *this;
  }

private:
  T_SAXHandlerSVG FHandler;
};

// One record of a recording, read back.
struct SvgTestRecord
{
  int Kind = 0;
  TColor Fill = 0;
  int BrushStyle = 0;
  TColor Stroke = 0;
  int WidthCode = 0;
  int PenStyle = 0;
  bool Visible = false;
  std::vector<std::pair<double, double>> Points;
  double Rotation = 0;
  double FontSize = 0;
  int Anchor = 0;
  QString Text;
  std::vector<int> Rings;
};

// Every record of the recording but the end records, which are counted in ends.
inline std::vector<SvgTestRecord> ReadSvgRecording(const QByteArray &recording, int *ends = nullptr)
{
  std::vector<SvgTestRecord> records;
  const char *data = recording.constData();
  qsizetype at = 0;
  if (ends)
    *ends = 0;
  // A tail shorter than one header ends the loop without giving a record.
  while (at + svgRecordHeaderSize <= recording.size()) {
    const T_SVGRecordHeader header = T_SVGRecordHeader::Read(data + at);
    at += svgRecordHeaderSize;
    // No payload is read for an end record, so the next header follows at once.
    if (header.Kind == svgRecordEnd) {
      if (ends)
        ++*ends;
      continue;
    }
    SvgTestRecord record;
    record.Kind = header.Kind;
    record.Fill = header.FillColor;
    record.BrushStyle = header.BrushStyle;
    record.Stroke = header.StrokeColor;
    record.WidthCode = header.WidthCode;
    record.PenStyle = header.PenStyle;
    record.Visible = header.Visible != 0;
    // A point is two doubles, x and then y 8 bytes later, so three points move the offset by 48.
    for (int i = 0; i < header.Count; ++i, at += 16)
      record.Points.emplace_back(svgRecordGet<double>(data + at), svgRecordGet<double>(data + at + 8));
    if (header.Kind == svgRecordText) {
      // The length leaves out its own 4 bytes but counts the fixed block header, so the UTF-8 text
      // is the length less that header.
      const int length = svgRecordGet<qint32>(data + at);
      at += 4;
      record.Rotation = svgRecordGet<double>(data + at);
      record.FontSize = svgRecordGet<double>(data + at + 8);
      record.Anchor = svgRecordGet<qint32>(data + at + 16);
      record.Text = QString::fromUtf8(data + at + svgTextBlockHeaderSize, length - svgTextBlockHeaderSize);
      at += length;
    } else if (header.Kind == svgRecordRings) {
      // A count comes first, then that many 32-bit values: two rings take 4 + 8 = 12 bytes.
      const int count = svgRecordGet<qint32>(data + at);
      at += 4;
      for (int i = 0; i < count; ++i, at += 4)
        record.Rings.push_back(svgRecordGet<qint32>(data + at));
    }
    records.push_back(record);
  }
  return records;
}
