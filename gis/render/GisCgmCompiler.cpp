/*
 * Turns the bytes of a CGM file into drawing records by running one CgmCompiler over a binary or
 * clear-text source, chosen by the first bytes. Attribute elements change the state, and shape
 * elements append a record that copies colours, widths and style from the state as it stands then,
 * so the order of elements in the file decides the result. Coordinates are scaled and rounded as
 * they are read, which means the extent has to come before the shapes it applies to. Size limits
 * and values out of range raise EConvertError, and then no drawing is returned.
 */
#include "gis/render/GisCgmArcs.h"
#include "gis/render/GisCgmDrawing.h"
#include "gis/render/GisCgmSource.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

// Executes the elements of a CGM file into the records of a drawing. Only the elements a symbol
// needs are understood; every other one is skipped.

namespace {

constexpr TColor CgmNearBlack = 0x010101;
// What a record header of the packed form takes, counted against the size limit with its points.
constexpr std::size_t CgmRecordHeaderBytes = 22;
constexpr std::size_t CgmPointBytes = 8;

// Blue is the highest byte: 1, 2, 3 gives 0x030201. Black is replaced by CgmNearBlack, so colour 0
// reaches no record.
TColor CgmColourOf(int r, int g, int b)
{
  const TColor colour = TColor(r) + TColor(g) * 256 + TColor(b) * 65536;
  return colour == 0 ? CgmNearBlack : colour;
}

// The attributes in force, starting from the values that hold until the file sets its own. Records
// copy them, so a later change leaves earlier records alone.
struct CgmState
{
  double VdcScale = 1.0;
  int ColourMode = 0;  // 0 indexed, anything else direct
  int LineWidthMode = 0;
  int EdgeWidthMode = 0;
  bool VdcReal = false;
  int IntegerPrec = 16;
  int RealPrec = 9;
  int VdcIntegerPrec = 16;
  int VdcRealPrec = 9;
  std::array<TColor, 256> ColourTable{};
  TBrushStyle IntStyle = bsClear;
  TColor FillColour = CgmNearBlack;
  TColor EdgeColour = CgmNearBlack;
  TColor LineColour = CgmNearBlack;
  int EdgeWidth = 1;
  int LineWidth = 1;
  bool EdgeVisible = true;
  // Colour precision in bits (binary) and the colour value extent, when the file gives them.
  int ColourBits = 8;
  bool ColourExtentSet = false;
  std::array<double, 3> ColourMin{0, 0, 0};
  std::array<double, 3> ColourMax{255, 255, 255};

  CgmState() { ColourTable.fill(CgmNearBlack); }
};

class CgmCompiler
{
public:
  TGIS_CgmDrawing Drawing;

  void Run(TGIS_CgmSource &source, bool insideDefaults)
  {
    for (int code = source.NextElement(); code >= 0; code = source.NextElement())
      execute(source, code, insideDefaults);
  }

private:
  CgmState state;
  // Both totals run over all records of the drawing, including those made from a defaults element.
  std::size_t pointCount = 0;
  std::size_t recordBytes = 0;

  // --- parameters --------------------------------------------------------------------------

  int colourComponent(TGIS_CgmSource &source, int channel)
  {
    const double raw = double(source.ColourComponent(state.ColourBits));
    double value = raw;
    if (state.ColourExtentSet) {
      const double span = state.ColourMax[std::size_t(channel)] - state.ColourMin[std::size_t(channel)];
      // With an extent of 0 to 100, a raw 40 becomes 40 * 255 / 100 = 102. An empty span gives 0
      // instead of a division by zero.
      value = span == 0 ? 0 : (raw - state.ColourMin[std::size_t(channel)]) * 255.0 / span;
    }
    return int(std::clamp<std::int64_t>(Round(value), 0, 255));
  }

  TColor directColour(TGIS_CgmSource &source)
  {
    // Separate statements fix the reading order; as arguments of one call the three reads could
    // happen in any order.
    const int r = colourComponent(source, 0);
    const int g = colourComponent(source, 1);
    const int b = colourComponent(source, 2);
    return CgmColourOf(r, g, b);
  }

  TColor colour(TGIS_CgmSource &source)
  {
    if (state.ColourMode != 0)
      return directColour(source);
    const int index = source.ByteValue();
    // An index outside the table falls back to entry 0.
    return state.ColourTable[index >= 0 && index <= 255 ? std::size_t(index) : 0];
  }

  double rawVdc(TGIS_CgmSource &source)
  {
    if (!source.Binary())
      return source.Real(0);
    return state.VdcReal ? source.Real(state.VdcRealPrec) : source.Integer(state.VdcIntegerPrec);
  }

  // Scaling comes before rounding, so small real coordinates keep their detail: at a scale of 500,
  // 0.5 becomes 250 here and -250 in negatedVdc.
  std::int32_t vdc(TGIS_CgmSource &source) { return GisCgmToInt32(rawVdc(source) * state.VdcScale); }
  std::int32_t negatedVdc(TGIS_CgmSource &source) { return GisCgmToInt32(-rawVdc(source) * state.VdcScale); }

  // A point (y turned down); false when the element ran out before it was whole.
  bool point(TGIS_CgmSource &source, TPoint &p)
  {
    // This call drops a short read left over from earlier values, so that the one below reports on
    // this point alone.
    source.TakeShortRead();
    p.X = vdc(source);
    p.Y = negatedVdc(source);
    return !source.TakeShortRead();
  }

  static TPoint Offset(TPoint base, TPoint vector)
  {
    // The sum is formed in double, where two 32-bit values cannot overflow, and raises if it does
    // not fit.
    return {GisCgmToInt32(double(base.X) + vector.X), GisCgmToInt32(double(base.Y) + vector.Y)};
  }

  // --- records -----------------------------------------------------------------------------

  TGIS_CgmRecord &beginRecord(TGIS_CgmRecordKind kind)
  {
    recordBytes += CgmRecordHeaderBytes;
    if (recordBytes > GisCgmMaxRecordBytes)
      throw EConvertError(QStringLiteral("The CGM drawing is too large"));
    TGIS_CgmRecord record;
    record.Kind = kind;
    record.FillColor = state.FillColour;
    record.BrushStyle = state.IntStyle;
    if (kind == gisCgmRecordPolyline) {
      record.PenColor = state.LineColour;
      record.PenWidth = state.LineWidth;
      record.PenStyle = psSolid;
    } else {
      record.PenColor = state.EdgeColour;
      record.PenWidth = state.EdgeWidth;
      record.PenStyle = state.EdgeVisible ? psSolid : psClear;
    }
    Drawing.Records.push_back(std::move(record));
    return Drawing.Records.back();
  }

  void addPoint(TGIS_CgmRecord &record, TPoint p)
  {
    // Counting and checking come before the push, so a hostile or broken file cannot grow the
    // record past the limits.
    ++pointCount;
    recordBytes += CgmPointBytes;
    if (pointCount > GisCgmMaxPoints || recordBytes > GisCgmMaxRecordBytes)
      throw EConvertError(QStringLiteral("The CGM drawing has too many points"));
    record.Points.push_back(p);
  }

  void addPoints(TGIS_CgmRecord &record, const std::vector<TPoint> &points)
  {
    for (const TPoint &p : points)
      addPoint(record, p);
  }

  // --- elements ----------------------------------------------------------------------------

  void readPoints(TGIS_CgmSource &source, TGIS_CgmRecordKind kind, bool edgeFlags)
  {
    TGIS_CgmRecord &record = beginRecord(kind);
    TPoint p;
    while (!source.ElementEnded() && point(source, p)) {
      addPoint(record, p);
      if (edgeFlags)
        rawVdc(source);
    }
  }

  void readRectangles(TGIS_CgmSource &source)
  {
    TGIS_CgmRecord &record = beginRecord(gisCgmRecordPolygon);
    TPoint a;
    TPoint b;
    // Two opposite corners become a closed outline: (0,0) and (4,-3) give (0,0), (4,0), (4,-3),
    // (0,-3), (0,0).
    while (!source.ElementEnded() && point(source, a) && point(source, b))
      addPoints(record, {a, {b.X, a.Y}, b, {a.X, b.Y}, a});
  }

  // At least 1, so that a radius that scales and rounds to 0 still spans an ellipse with usable
  // diameters.
  std::int32_t radius(TGIS_CgmSource &source) { return std::max(vdc(source), 1); }

  void readCircle(TGIS_CgmSource &source)
  {
    TGIS_CgmRecord &record = beginRecord(gisCgmRecordPolygon);
    TPoint c;
    if (!point(source, c))
      return;
    const std::int32_t r = radius(source);
    const TPoint first = Offset(c, {-r, 0});
    // Passing the same point as start and end asks for the whole ellipse. Choosing it left of the
    // centre makes the rotation angle 0.
    addPoints(record, GisCgmFlattenArc(c, first, Offset(c, {0, r}), first, first));
  }

  void readArcCentre(TGIS_CgmSource &source)
  {
    TGIS_CgmRecord &record = beginRecord(gisCgmRecordPolyline);
    TPoint c;
    TPoint startVector;
    TPoint endVector;
    // The reads follow the order of the file, with the radius last, and stop at the first point
    // that is cut short.
    if (!point(source, c) || !point(source, startVector) || !point(source, endVector))
      return;
    const std::int32_t r = radius(source);
    addPoints(record, GisCgmFlattenArc(c, Offset(c, {-r, 0}), Offset(c, {0, r}), Offset(c, startVector),
                                       Offset(c, endVector)));
  }

  void readEllipse(TGIS_CgmSource &source)
  {
    TGIS_CgmRecord &record = beginRecord(gisCgmRecordPolygon);
    TPoint c;
    TPoint first;
    TPoint second;
    // The diameter ends are positions, not offsets from the centre, so they are passed on as read.
    if (point(source, c) && point(source, first) && point(source, second))
      addPoints(record, GisCgmFlattenArc(c, first, second, first, first));
  }

  void readEllipticalArc(TGIS_CgmSource &source)
  {
    TGIS_CgmRecord &record = beginRecord(gisCgmRecordPolyline);
    TPoint c;
    TPoint first;
    TPoint second;
    TPoint startVector;
    TPoint endVector;
    // Here the diameter ends are positions but start and end are vectors from the centre, which is
    // why only the latter go through Offset.
    if (point(source, c) && point(source, first) && point(source, second) && point(source, startVector) &&
        point(source, endVector))
      addPoints(record, GisCgmFlattenArc(c, first, second, Offset(c, startVector), Offset(c, endVector)));
  }

  void readVdcExtent(TGIS_CgmSource &source)
  {
    const double x1 = rawVdc(source);
    const double y1 = rawVdc(source);
    const double x2 = rawVdc(source);
    const double y2 = rawVdc(source);
    const double larger = std::max(y2 - y1, x2 - x1);
    // A side of 0 or less would divide by zero or mirror the drawing: the scale stays.
    if (larger > 0 && larger < 1000)
      state.VdcScale = 1000.0 / larger;
    // An extent from (0,0) to (1,2) has a larger side of 2, so the scale is 500 and the stored
    // extent (0,0) to (500,1000). Unlike points, the extent keeps the file's y direction.
    const double s = state.VdcScale;
    TRect &e = Drawing.Extent;
    e = {GisCgmToInt32(x1 * s), GisCgmToInt32(y1 * s), GisCgmToInt32(x2 * s), GisCgmToInt32(y2 * s)};
    const double w = std::max(std::abs(double(e.Right) - e.Left), 1.0);
    const double h = std::max(std::abs(double(e.Top) - e.Bottom), 1.0);
    // Sides of at least 1 keep the ratios defined. For a very flat or narrow drawing the diagonal
    // stands in for the height: 1000 by 5 has a ratio of 200 and gives about 1000.01.
    Drawing.Height = (w / h > 100 || h / w > 100) ? std::sqrt(w * w + h * h) : h;
  }

  // The mode picks the unit. Mode 0 takes a whole number as it is; mode 1 converts millimetres to
  // twips, so 2.54 gives 144; mode 2 takes a fraction of the extent's width, so 0.01 of 1000 gives
  // 10; mode 3 converts millimetres to pixels at 96 an inch, so 2.54 gives 10. Other modes read
  // nothing and give 0.
  int width(TGIS_CgmSource &source, int mode)
  {
    switch (mode) {
    case 0:
      return GisCgmToInt32(source.Integer(state.IntegerPrec));
    case 1:
      return GisCgmToInt32(source.Real(state.RealPrec) * 1440 / 25.4);
    case 2:
      return GisCgmToInt32(source.Real(state.RealPrec) * (double(Drawing.Extent.Right) - Drawing.Extent.Left));
    case 3:
      return GisCgmToInt32(source.Real(state.RealPrec) * 96 / 25.4);
    default:
      return 0;
    }
  }

  static int WidthModeOf(const QString &word, int current)
  {
    const QString upper = word.toUpper();
    if (upper == QLatin1String("ABS"))
      return 0;
    if (upper == QLatin1String("SCALED"))
      return 1;
    if (upper == QLatin1String("FRACTIONAL"))
      return 2;
    if (upper == QLatin1String("MM"))
      return 3;
    // An unknown or missing word leaves the mode unchanged.
    return current;
  }

  void readPrecisions(TGIS_CgmSource &source, int &integerPrec)
  {
    if (source.Binary()) {
      integerPrec = source.SmallValue();
      return;
    }
    // Clear text states a range instead of a bit count; both values are read and dropped, as its
    // numbers need no precision.
    source.Integer(0);
    source.Integer(0);
  }

  void readRealPrecision(TGIS_CgmSource &source, int &realPrec)
  {
    if (source.Binary()) {
      source.SmallValue();
      // Only the second value is kept. It becomes the code that Real of the binary source switches
      // on: 9, 12, 16 or 32.
      realPrec = source.SmallValue();
      return;
    }
    source.Real(0);
    source.Real(0);
    source.Integer(0);
  }

  void readColourExtent(TGIS_CgmSource &source)
  {
    std::array<double, 6> values{};
    source.TakeShortRead();
    for (double &value : values)
      value = double(source.ColourComponent(state.ColourBits));
    // A list cut short changes nothing; the extent is replaced as a whole or not at all.
    if (source.TakeShortRead())
      return;
    state.ColourExtentSet = true;
    state.ColourMin = {values[0], values[1], values[2]};
    state.ColourMax = {values[3], values[4], values[5]};
  }

  void readColourTable(TGIS_CgmSource &source)
  {
    const int start = source.ByteValue();
    if (start < 0 || start > 255)
      return;
    for (int index = start; index <= 255 && !source.ElementEnded(); ++index) {
      source.TakeShortRead();
      const TColor entry = directColour(source);
      // Stores whole entries only. A start index and two 8-bit triples take 7 bytes padded to 8,
      // so a third round begins on the pad byte, runs short and is discarded here.
      if (source.TakeShortRead())
        return;
      state.ColourTable[std::size_t(index)] = entry;
    }
  }

  // Both sources deliver the same codes, class times 100 plus id, but read some parameters
  // differently, hence the tests for binary. A case may leave parameters unread, since NextElement
  // skips the rest of an element before it goes on.
  void execute(TGIS_CgmSource &source, int code, bool insideDefaults)
  {
    const bool binary = source.Binary();
    switch (code) {
    case 103:
      if (binary)
        state.VdcReal = source.SmallValue() != 0;
      break;
    case 104:
      readPrecisions(source, state.IntegerPrec);
      break;
    case 105:
      readRealPrecision(source, state.RealPrec);
      break;
    case 107:
      if (binary)
        state.ColourBits = source.SmallValue();
      break;
    case 110:
      readColourExtent(source);
      break;
    case 112:
      // Metafile defaults replacement: its bytes hold elements, read one level deep.
      if (binary && !insideDefaults) {
        // The nested run works on the same state and drawing, so its settings last after it
        // returns. With insideDefaults set, a further 112 within these bytes is skipped, which
        // bounds the recursion.
        const std::unique_ptr<TGIS_CgmSource> defaults = GisNewCgmBinarySource(source.RemainingBytes());
        Run(*defaults, true);
      }
      break;
    case 201:
      if (!binary) {
        source.Word();
        // Millimetres to twips: a factor of 0.254 gives 14.4.
        Drawing.InTwips = source.Real(0) * 1440 / 25.4;
      }
      break;
    case 202:
      if (binary)
        state.ColourMode = source.SmallValue();
      else
        state.ColourMode = source.Word().toUpper() == QLatin1String("INDEXED") ? 0 : 1;
      break;
    case 203:
      state.LineWidthMode = binary ? source.SmallValue() : WidthModeOf(source.Word(), state.LineWidthMode);
      break;
    case 205:
      state.EdgeWidthMode = binary ? source.SmallValue() : WidthModeOf(source.Word(), state.EdgeWidthMode);
      break;
    case 206:
      readVdcExtent(source);
      break;
    case 301:
      readPrecisions(source, state.VdcIntegerPrec);
      break;
    case 302:
      readRealPrecision(source, state.VdcRealPrec);
      break;
    case 401:
      readPoints(source, gisCgmRecordPolyline, false);
      break;
    case 407:
      readPoints(source, gisCgmRecordPolygon, false);
      break;
    case 408:
      if (binary)
        readPoints(source, gisCgmRecordPolygon, true);
      break;
    case 411:
      readRectangles(source);
      break;
    case 412:
      readCircle(source);
      break;
    case 415:
      readArcCentre(source);
      break;
    case 417:
      readEllipse(source);
      break;
    case 418:
      readEllipticalArc(source);
      break;
    case 503:
      // Converted with the mode and extent in force now; a later change of either does not alter
      // this width.
      state.LineWidth = width(source, state.LineWidthMode);
      break;
    case 528:
      state.EdgeWidth = width(source, state.EdgeWidthMode);
      break;
    case 504:
      state.LineColour = colour(source);
      break;
    case 523:
      state.FillColour = colour(source);
      break;
    case 529:
      state.EdgeColour = colour(source);
      break;
    case 522:
      if (binary) {
        const int style = source.SmallValue();
        // Styles 0 and 4 match the words HOLLOW and EMPTY below; every other style is filled
        // solid.
        state.IntStyle = style == 0 || style == 4 ? bsClear : bsSolid;
      } else {
        const QString word = source.Word().toUpper();
        state.IntStyle = word == QLatin1String("HOLLOW") || word == QLatin1String("EMPTY") ? bsClear : bsSolid;
      }
      break;
    case 530:
      state.EdgeVisible = binary ? source.SmallValue() != 0 : source.Word().toUpper() == QLatin1String("ON");
      break;
    case 534:
      readColourTable(source);
      break;
    default:
      break;
    }
  }
};

bool IsCgmClearTextStart(const QByteArray &bytes)
{
  return bytes.size() >= 5 && bytes.left(5).toUpper() == "BEGMF";
}

} // namespace

TGIS_CgmDrawing GisCompileCgm(const QByteArray &bytes)
{
  CgmCompiler compiler;
  // The first header byte holds the class and the upper bits of the id, so an opening element of
  // class 0 and id 1 starts with a zero byte. Empty input matches neither form and raises.
  if (!bytes.isEmpty() && bytes[0] == '\0') {
    compiler.Drawing.Binary = true;
    compiler.Run(*GisNewCgmBinarySource(bytes), false);
  } else if (IsCgmClearTextStart(bytes)) {
    compiler.Run(*GisNewCgmClearTextSource(bytes), false);
  } else {
    throw EConvertError(QStringLiteral("The file is neither a clear-text nor a binary CGM file"));
  }
  // A member of a local object is not moved implicitly, so without std::move all records would be
  // copied.
  return std::move(compiler.Drawing);
}
