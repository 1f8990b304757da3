/*
 * Writes SVG texts to files or streams, loads them into a TGIS_FileSVG and checks two results: the
 * records left in its parser and the message of the error, if one came. LoadFailureOf joins both,
 * since it returns the message while the caller's object keeps whatever was read before the
 * failure. The accepted drawings also have their view box checked, and the refused ones the error
 * number that opens the message.
 */
#include "gis/core/GisException.h"
#include "gis/render/GisFileSVG.h"
#include "tests/gis/render/SvgTestSupport.h"
#include "tests/gis/render/SymbolFixtures.h"

#include <gtest/gtest.h>

namespace {

// End records are not in this count, as ReadSvgRecording reports them apart from the drawing
// records it returns.
int RecordCountOf(const TGIS_FileSVG &svg)
{
  return static_cast<int>(ReadSvgRecording(svg.Parser()->Recording()).size());
}

// The message of the failure of loading the text from a file of that name.
QString LoadFailureOf(const QByteArray &text, TGIS_FileSVG &svg, QString *path = nullptr)
{
  SymbolFixtureFolder folder;
  const QString file = folder.Text(QStringLiteral("drawing.svg"), text);
  // The path goes out before the load, so that the caller can compare it with the message even
  // when the load throws.
  if (path)
    *path = file;
  // Errors of another type than EGIS_Exception are not caught here and fail the test, so the
  // callers also check that lower-level errors arrive translated.
  try {
    svg.Load(file, nullptr);
  } catch (const EGIS_Exception &error) {
    return error.Message();
  }
  return QString();
}

} // namespace

TEST(SvgFile, LoadsFromAFileOrFromTheRestOfAStream)
{
  SymbolFixtureFolder folder;
  const QByteArray drawing = R"(<?xml version="1.0"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">
<svg xmlns="http://www.w3.org/2000/svg" xmlns:svg="http://www.w3.org/2000/svg" viewBox="0 0 612 792">
  <style>rect { fill: red }</style>
  <title>arrow</title>
  <unknown><svg:rect width="1" height="1"/></unknown>
  <text x="1" y="2">A &amp; B</text>
</svg>)";
  TGIS_FileSVG fromFile;
  fromFile.Load(folder.Text(QStringLiteral("arrow.svg"), drawing), nullptr);
  EXPECT_EQ(fromFile.GetSVGViewBox().Bottom, 792);
  const std::vector<SvgTestRecord> records = ReadSvgRecording(fromFile.Parser()->Recording());
  // The two records are the rect and the text: the style and title elements add none, and the rect
  // counts although it has a prefix and sits in an unknown element.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Kind, svgRecordArea);
  EXPECT_EQ(records[1].Text, QStringLiteral("A & B"));

  // The drawing begins at byte 4, behind "junk", so a load that rewound the stream first would
  // meet text that is not XML.
  auto stream = StreamOf("junk" + drawing, 4);
  TGIS_FileSVG fromStream;
  fromStream.Load(QString(), stream.get());
  EXPECT_EQ(RecordCountOf(fromStream), 2);
  // A second load appends.
  stream->Seek(4, soBeginning);
  // No file of that name was written here, so this load succeeds because the stream is preferred
  // to the path.
  fromStream.Load(folder.Path(QStringLiteral("missing.svg")), stream.get());
  EXPECT_EQ(RecordCountOf(fromStream), 4);

  TGIS_FileSVG nothing;
  // With neither a path nor a stream the load does nothing and raises nothing.
  nothing.Load(QString(), nullptr);
  EXPECT_TRUE(nothing.Parser()->Recording().isEmpty());
}

TEST(SvgFile, MalformedXmlIsAStructureErrorWithLine)
{
  TGIS_FileSVG svg;
  QString path;
  const QString message = LoadFailureOf("<svg>\n<rect/>\n<g>\n</svg>\n", svg, &path);
  EXPECT_TRUE(message.startsWith(QStringLiteral("0090 File structure error in file \"%1\" as line 4; ").arg(path)))
      << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("mismatch"))) << message.toStdString();
  // What was read before the failure stays.
  EXPECT_EQ(RecordCountOf(svg), 1);
}

TEST(SvgFile, BadValuesAreAFormatErrorWithTheReason)
{
  struct Case
  {
    const char *Text;
    const char *Reason;
  };
  const Case cases[] = {
      {R"(<svg><rect/><polygon points="0,0 1,x"/></svg>)", ""},
      {R"(<svg><rect style="fill:red;stroke"/></svg>)", "the style"},
      {R"(<svg><rect style="fill:100%;stroke"/></svg>)", "100%"},
  };
  for (const Case &c : cases) {
    TGIS_FileSVG svg;
    QString path;
    const QString message = LoadFailureOf(c.Text, svg, &path);
    EXPECT_TRUE(message.startsWith(QStringLiteral("0034 File \"%1\" has wrong format or was corrupted; ").arg(path)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromLatin1(c.Reason))) << message.toStdString();
  }
}

TEST(SvgFile, HostileInputEndsInAnErrorOrAnEmptyDrawing)
{
  QByteArray deep = "<svg>";
  // Ten thousand open groups around one rect test the nesting depth. An error and a loaded drawing
  // are both accepted.
  for (int i = 0; i < 10000; ++i)
    deep += "<g>";
  deep += "<rect width=\"1\" height=\"1\"/>";
  for (int i = 0; i < 10000; ++i)
    deep += "</g>";
  deep += "</svg>";
  // The length 11 is given because the bytes contain zeros, at which a plain C string would end.
  const QByteArray inputs[] = {QByteArray(), QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11), deep,
                               R"(<svg><path d="10 20 30"/></svg>)"};
  for (const QByteArray &input : inputs) {
    TGIS_FileSVG svg;
    const QString message = LoadFailureOf(input, svg);
    if (!message.isEmpty()) {
      EXPECT_TRUE(message.startsWith(QStringLiteral("00"))) << message.toStdString();
    }
    // One record is the most that can come out: the nested groups hold a single rect and the other
    // inputs no drawable shape.
    EXPECT_LE(RecordCountOf(svg), 1);
  }
}

TEST(SvgFile, AViewBoxBeyondTheDrawableRangeIsRefused)
{
  // The first two boxes hold the limits of a 32-bit integer, the other two values far beyond them.
  const char *const refused[] = {"-2147483648 0 10 10", "0 0 2147483647 10", "0 -1e300 10 10", "0 0 10 1e40"};
  for (const char *box : refused) {
    TGIS_FileSVG svg;
    const QString message =
        LoadFailureOf(QByteArray("<svg viewBox=\"") + box + "\"><rect width=\"1\" height=\"1\"/></svg>", svg);
    EXPECT_TRUE(message.startsWith(QStringLiteral("0034 "))) << box << ": " << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("view box"))) << box << ": " << message.toStdString();
  }
  TGIS_FileSVG wide;
  EXPECT_EQ(LoadFailureOf(R"(<svg viewBox="-1000000 0 2000000 10"><rect width="1" height="1"/></svg>)", wide), QString());
  EXPECT_EQ(wide.GetSVGViewBox().Left, -1000000);
  // Right is the left edge plus the width: -1000000 + 2000000 = 1000000.
  EXPECT_EQ(wide.GetSVGViewBox().Right, 1000000);
}
