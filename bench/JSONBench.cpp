// Parsing and writing a project document of about 1 MB (maps with their GIS project texts, views,
// nested layers with configurations, chapters) with our ordered JSON against Qt's QJsonDocument on
// the same text, measured in the same run. Qt reads UTF-8 bytes, ours the UTF-16 text; each gets
// its input ready-made.

#include "bench/AgainstReference.h"
#include "project/voxJSONHelper.h"
#include "project/voxJSONParser.h"

#include <QJsonDocument>
#include <QString>

namespace {

// Takes raw text: escaping comes before the outer quotes are added, so those two quotes stay plain
// JSON delimiters. Text that is already escaped would be escaped twice.
QString Quoted(const QString &text)
{
  return QLatin1Char('"') + EscapeJSONString(text) + QLatin1Char('"');
}

// Keys are the prefix plus a number from 1, so they stay unique within the object; zero sections
// give an empty object.
QString IniSections(int sections, const QString &prefix)
{
  QStringList parts;
  for (int s = 1; s <= sections; ++s) {
    // Chained arg calls each fill the lowest placeholder still left, so their order must stay
    // path, number, caption. A value containing a percent sign and a digit would be taken for a
    // placeholder by the next call.
    parts << Quoted(prefix + QString::number(s)) +
                 QStringLiteral(":{\"Path\":%1,\"Name\":\"Layer %2\",\"Pen.Color\":\"RGB(12,34,56)\","
                                "\"Brush.Pattern\":\"SOLID\",\"Extent\":\"-12.5;40.25;13.75;52.125\","
                                "\"Caption\":%3}")
                     .arg(Quoted(QStringLiteral("C:\\Data\\Layers\\roads_%1.shp").arg(s)))
                     .arg(s)
                     .arg(Quoted(QStringLiteral("Stra\u00DFen und Wege %1").arg(s)));
  }
  return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The result is a finished JSON object, so callers insert it without Quoted, which would turn it
// into a string value.
QString Settings()
{
  return QStringLiteral("{\"Editor\":{},\"Client\":{\"Map.ShowLegend\":\"True\",\"Map.StartupVisibleExtent\":"
                        "\"0;0;0;0\"},\"Common\":{\"Map.UnitEPSG\":\"9036\",\"Map.Mode\":\"gisZoom\"}}");
}

// Recursion doubles the layers at each level down: Layers(4, 2) yields 4 + 8 + 16 = 28 layers,
// Layers(3, 1) yields 3 + 6 = 9.
QString Layers(int count, int depth)
{
  QStringList parts;
  for (int l = 1; l <= count; ++l) {
    // Depth 0 ends the recursion with an empty object. The depth in a layer's name therefore
    // counts down to 0 at the innermost layers, and names repeat under different parents but not
    // within one object.
    const QString sub = depth > 0 ? Layers(2, depth - 1) : QStringLiteral("{}");
    // One arg call with all four strings substitutes them in a single pass, so the nested JSON is
    // not searched for placeholders.
    parts << Quoted(QStringLiteral("Layer %1.%2").arg(depth).arg(l)) +
                 QStringLiteral(":{\"Configuration\":%1,\"Layers\":%2,\"PathWithoutDriver\":%3,\"Settings\":%4}")
                     .arg(IniSections(2, QStringLiteral("Section ")), sub,
                          Quoted(QStringLiteral("C:\\Data\\Layers\\layer_%1.shp").arg(l)), Settings());
  }
  return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// About 1 MB of compact text.
const QString &ProjectText()
{
  // Built on the first call and kept, so the benchmarks share one text and callers may hold the
  // reference.
  static const QString text = [] {
    QStringList maps;
    QStringList chapters;
    for (int m = 1; m <= 30; ++m) {
      const QString name = QStringLiteral("Map %1").arg(m);
      QStringList views;
      for (int v = 1; v <= 2; ++v)
        views << Quoted(QStringLiteral("View %1").arg(v)) +
                     QStringLiteral(":{\"Caption\":\"View\",\"Layers\":%1,\"Settings\":%2}")
                         .arg(Layers(3, 1), Settings());
      maps << Quoted(name) + QStringLiteral(":{\"Caption\":%1,\"Project\":%2,\"Views\":{%3},\"Layers\":%4,"
                                            "\"Settings\":%5}")
                                 .arg(Quoted(name), IniSections(12, QStringLiteral("VarovEDE Layer")),
                                      views.join(QLatin1Char(',')), Layers(4, 2), Settings());
      // The link repeats the map's key, so each chapter points to a map that exists in the
      // document.
      chapters << Quoted(QStringLiteral("Chapter %1").arg(m)) +
                      QStringLiteral(":{\"Caption\":\"Chapter\",\"Chapters\":{},\"Settings\":{\"Common\":"
                                     "{\"MapOrViewLink\":%1}}}")
                          .arg(Quoted(name));
    }
    return QStringLiteral("{\"Version\":\"1.0.0.0\",\"Name\":\"Editor\",\"Settings\":%1,\"Maps\":{%2},"
                          "\"Chapters\":{%3}}")
        .arg(Settings(), maps.join(QLatin1Char(',')), chapters.join(QLatin1Char(',')));
  }();
  return text;
}

void JSON_Parse(benchmark::State &state)
{
  const QString &text = ProjectText();
  const QByteArray utf8 = text.toUtf8();
  state.counters["bytes"] = double(utf8.size());
  // Each lambda drops its parsed tree before returning, so freeing the tree counts towards both
  // sides.
  AgainstReference(
      state, 1, [&] { return ParseJSONValue(text) != nullptr; },
      [&] { return !QJsonDocument::fromJson(utf8).isNull(); });
}

void JSON_WriteCompact(benchmark::State &state)
{
  const auto ours = ParseJSONValue(ProjectText());
  const QJsonDocument reference = QJsonDocument::fromJson(ProjectText().toUtf8());
  // Both trees are parsed beforehand, leaving only the writing inside the lambdas. Qt's size
  // counts UTF-8 bytes and its objects sort their keys, so the two outputs need not match.
  AgainstReference(
      state, 1, [&] { return JSONToText(ours.get()).size(); },
      [&] { return reference.toJson(QJsonDocument::Compact).size(); });
}

void JSON_WriteIndented(benchmark::State &state)
{
  const auto ours = ParseJSONValue(ProjectText());
  const QJsonDocument reference = QJsonDocument::fromJson(ProjectText().toUtf8());
  // This extra write happens once, ahead of the comparison. Ours indents by two spaces and Qt by
  // four, so the texts differ in length.
  state.counters["chars"] = double(JSONToIndentedText(ours.get(), 0, QStringLiteral("  ")).size());
  AgainstReference(
      state, 1, [&] { return JSONToIndentedText(ours.get(), 0, QStringLiteral("  ")).size(); },
      [&] { return reference.toJson(QJsonDocument::Indented).size(); });
}

} // namespace

// With manual time the library reports what the benchmark hands it, not the whole loop, in which
// the reference runs too.
BENCHMARK(JSON_Parse)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(JSON_WriteCompact)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(JSON_WriteIndented)->Unit(benchmark::kMillisecond)->UseManualTime();
