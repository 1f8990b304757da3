/*
 * Each override builds a Scope before forwarding to the TGIS_GDI32 method of the same name, so the
 * call is stored first and drawn second. The Scope copies the arguments together with the pen,
 * brush and font state into a TRecordedCall, appends it to one shared list and raises a shared
 * depth counter until the override returns. Primitives that the base class reaches through virtual
 * calls therefore land in the same list, after their caller and one level deeper. Tests draw
 * first, then query the list by name or as a sequence, or read the pixels; clearing the list
 * between steps separates their calls.
 */
#pragma once

#include "gis/render/GisGdi32.h"
#include "platform/vcl/Bitmap.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

// One primitive as a recording canvas received it: its name, its arguments in order by kind, and
// the drawing state it was called with. Depth is 0 for a call from outside the canvas and grows
// for primitives the canvas calls itself (a Pie draws with Polygon at depth 1).
struct TRecordedCall
{
  // Overloads share one name, so tell them apart by the arguments: Polygon leaves Ints empty for
  // the plain form, with one entry for the count form and two for the offset form.
  QString Name;
  int Depth = 0;
  // Integer arguments in their order (coordinates, rectangle sides, offsets, counts, indices).
  std::vector<std::int64_t> Ints;
  // Floating arguments in their order (angles in radians).
  std::vector<double> Reals;
  QString Text;
  // The points the call draws: for offset and count forms only that slice.
  std::vector<TPoint> Points;
  // The parts span as it was passed, not cut to the part count; that count is the single entry in
  // Ints.
  std::vector<int> Parts;

  // The state fields from here on are values copied at the moment of the call, so changing the
  // pen, brush or font afterwards doesn't alter earlier records.
  TColor PenColor = 0;
  int PenWidth = 0;
  int PenStyle = 0;
  TColor BrushColor = 0;
  TBrushStyle BrushStyle = bsSolid;
  QString FontName;
  int FontSize = 0;
  TColor FontColor = 0;
  int FontOrientation = 0;
  TFontStyles FontStyle;
};

// A GDI canvas on its own 24-bit bitmap (white at first) that records each drawing primitive with
// its arguments and state before drawing it, for tests that check what a caller drew (symbols,
// shapes, labels) rather than pixels alone. The pixels are drawn too and read through Image().
class TRecordingCanvas : public TGIS_GDI32
{
public:
  // The cast gives the null pointer a type, which selects the base constructor that takes a
  // bitmap.
  explicit TRecordingCanvas(int width = 100, int height = 100) : TGIS_GDI32(static_cast<TBitmap *>(nullptr))
  {
    // The size is set before the fill so that the white covers the whole image at its final
    // dimensions.
    GetBitmap()->SetSize(width, height);
    GetBitmap()->ImageForWriting().fill(Qt::white);
  }

  // This refers to the live list: further drawing can reallocate it, which invalidates references
  // and iterators to its elements, and Clear() empties it. Copy a record that must outlive more
  // drawing.
  const std::vector<TRecordedCall> &Calls() const { return FCalls; }
  // The calls of one name, in order; with outermostOnly only those made from outside the canvas.
  std::vector<TRecordedCall> CallsNamed(const QString &name, bool outermostOnly = false) const
  {
    // Matches are copied, so the result stays valid while the canvas goes on drawing.
    std::vector<TRecordedCall> calls;
    for (const TRecordedCall &call : FCalls)
      if (call.Name == name && (!outermostOnly || call.Depth == 0))
        calls.push_back(call);
    return calls;
  }
  // Nested calls count too: a single Pie that draws with one Polygon makes Count("Polygon") 1,
  // while CallsNamed("Polygon", true) is empty.
  int Count(const QString &name) const { return static_cast<int>(CallsNamed(name).size()); }
  // The names of the outermost calls in order, joined by blanks ("Polygon TextOut").
  QString Sequence() const
  {
    QStringList names;
    for (const TRecordedCall &call : FCalls)
      if (call.Depth == 0)
        names << call.Name;
    return names.join(QLatin1Char(' '));
  }
  // Forgets the records only; the pixels already drawn stay, as do the pen, brush and font.
  void Clear() { FCalls.clear(); }
  QImage Image() const { return GetBitmapConst()->Image(); }

  // Text
  void TextOut(int x, int y, const QString &text) override
  {
    // The Scope must be a named local: an unnamed temporary would end at once and lower the depth
    // before the drawing starts. The qualified base call below is needed as well, since an
    // unqualified one would dispatch back to this override without end.
    Scope scope(*this, "TextOut", {x, y}, {}, text);
    TGIS_GDI32::TextOut(x, y, text);
  }
  void TextRect(const TRect &rect, int x, int y, const QString &text) override
  {
    Scope scope(*this, "TextRect", {rect.Left, rect.Top, rect.Right, rect.Bottom, x, y}, {}, text);
    TGIS_GDI32::TextRect(rect, x, y, text);
  }
  void TextRect(int left, int top, int right, int bottom, int x, int y, const QString &text) override
  {
    Scope scope(*this, "TextRect", {left, top, right, bottom, x, y}, {}, text);
    TGIS_GDI32::TextRect(left, top, right, bottom, x, y, text);
  }
  void DrawText(const QString &txt, TRect &rect, int align, double angle, TPoint origin, bool shadow,
                bool draw) override
  {
    // The rectangle comes by non-const reference, so its sides are recorded here, before the base
    // call gets a chance to change them. The two flags become 0 or 1 at the end of Ints: shadow on
    // and draw off gives 1, 0 as the eighth and ninth entries.
    Scope scope(*this, "DrawText",
                {rect.Left, rect.Top, rect.Right, rect.Bottom, align, origin.X, origin.Y, shadow, draw}, {angle}, txt);
    TGIS_GDI32::DrawText(txt, rect, align, angle, origin, shadow, draw);
  }

  // Areas and lines
  void FillBackground(const TRect &rect) override
  {
    Scope scope(*this, "FillBackground", Sides(rect));
    TGIS_GDI32::FillBackground(rect);
  }
  void FillRect(const TRect &rect) override
  {
    Scope scope(*this, "FillRect", Sides(rect));
    TGIS_GDI32::FillRect(rect);
  }
  void FrameRect(const TRect &rect) override
  {
    Scope scope(*this, "FrameRect", Sides(rect));
    TGIS_GDI32::FrameRect(rect);
  }
  bool SetTransformation(double angle, int dx, int dy) override
  {
    Scope scope(*this, "SetTransformation", {dx, dy}, {angle});
    return TGIS_GDI32::SetTransformation(angle, dx, dy);
  }
  void ResetTransformation() override
  {
    Scope scope(*this, "ResetTransformation", {});
    TGIS_GDI32::ResetTransformation();
  }
  void DrawLine(int x1, int y1, int x2, int y2) override
  {
    Scope scope(*this, "DrawLine", {x1, y1, x2, y2});
    TGIS_GDI32::DrawLine(x1, y1, x2, y2);
  }
  void DrawLineEx(int x1, int y1, int x2, int y2) override
  {
    Scope scope(*this, "DrawLineEx", {x1, y1, x2, y2});
    TGIS_GDI32::DrawLineEx(x1, y1, x2, y2);
  }
  void Polyline(std::span<const TPoint> points, int count) override
  {
    // Ints keeps the count exactly as passed, even when it exceeds the points available, while
    // Points holds only what Slice could take.
    Scope scope(*this, "Polyline", {count}, {}, {}, Slice(points, 0, count));
    TGIS_GDI32::Polyline(points, count);
  }
  void PolylineEx(std::span<const TPoint> points, int offset, int count) override
  {
    Scope scope(*this, "PolylineEx", {offset, count}, {}, {}, Slice(points, offset, count));
    TGIS_GDI32::PolylineEx(points, offset, count);
  }
  void PolyPolyline(std::span<const TPoint> points, std::span<const int> parts, int partCount) override
  {
    // The points are recorded whole, without checking them against the part lengths or partCount.
    Scope scope(*this, "PolyPolyline", {partCount}, {}, {}, points, parts);
    TGIS_GDI32::PolyPolyline(points, parts, partCount);
  }
  void PolyPolygon(std::span<const TPoint> points, std::span<const int> parts, int partCount) override
  {
    Scope scope(*this, "PolyPolygon", {partCount}, {}, {}, points, parts);
    TGIS_GDI32::PolyPolygon(points, parts, partCount);
  }
  void Rectangle(const TRect &rect) override
  {
    Scope scope(*this, "Rectangle", Sides(rect));
    TGIS_GDI32::Rectangle(rect);
  }
  void Rectangle(int x1, int y1, int x2, int y2) override
  {
    Scope scope(*this, "Rectangle", {x1, y1, x2, y2});
    TGIS_GDI32::Rectangle(x1, y1, x2, y2);
  }
  void Ellipse(int x1, int y1, int x2, int y2) override
  {
    Scope scope(*this, "Ellipse", {x1, y1, x2, y2});
    TGIS_GDI32::Ellipse(x1, y1, x2, y2);
  }
  void Polygon(std::span<const TPoint> points) override
  {
    Scope scope(*this, "Polygon", {}, {}, {}, points);
    TGIS_GDI32::Polygon(points);
  }
  void Polygon(std::span<const TPoint> points, int count) override
  {
    Scope scope(*this, "Polygon", {count}, {}, {}, Slice(points, 0, count));
    TGIS_GDI32::Polygon(points, count);
  }
  void Polygon(std::span<const TPoint> points, int offset, int count) override
  {
    Scope scope(*this, "Polygon", {offset, count}, {}, {}, Slice(points, offset, count));
    TGIS_GDI32::Polygon(points, offset, count);
  }
  void PolygonEx(std::span<const TPoint> points, int offset, int count) override
  {
    Scope scope(*this, "PolygonEx", {offset, count}, {}, {}, Slice(points, offset, count));
    TGIS_GDI32::PolygonEx(points, offset, count);
  }
  void PolygonNew(std::span<const TPoint> points, std::span<const int> parts, int partCount) override
  {
    Scope scope(*this, "PolygonNew", {partCount}, {}, {}, points, parts);
    TGIS_GDI32::PolygonNew(points, parts, partCount);
  }
  void Pie(int centerX, int centerY, int size, double start, double stop) override
  {
    // The two angles go to Reals, start first. The base class draws while this scope is alive,
    // which is why its Polygon appears at depth 1.
    Scope scope(*this, "Pie", {centerX, centerY, size}, {start, stop});
    TGIS_GDI32::Pie(centerX, centerY, size, start, stop);
  }
  void MoveTo(int x, int y) override
  {
    Scope scope(*this, "MoveTo", {x, y});
    TGIS_GDI32::MoveTo(x, y);
  }
  void LineTo(int x, int y) override
  {
    Scope scope(*this, "LineTo", {x, y});
    TGIS_GDI32::LineTo(x, y);
  }
  void LineToEx(int x, int y) override
  {
    Scope scope(*this, "LineToEx", {x, y});
    TGIS_GDI32::LineToEx(x, y);
  }
  void DrawEditingLines(std::span<const TPoint> points, std::span<const int> parts, int partCount) override
  {
    Scope scope(*this, "DrawEditingLines", {partCount}, {}, {}, points, parts);
    TGIS_GDI32::DrawEditingLines(points, parts, partCount);
  }

  // Pictures
  void DrawSymbol(const TRect &rect, TGraphic *graphic, bool transparent, double angle, int dx, int dy) override
  {
    // The graphic itself is not recorded, here or in the other picture calls; transparent sits as
    // 0 or 1 between the rectangle sides and the offsets.
    Scope scope(*this, "DrawSymbol", {rect.Left, rect.Top, rect.Right, rect.Bottom, transparent, dx, dy}, {angle});
    TGIS_GDI32::DrawSymbol(rect, graphic, transparent, angle, dx, dy);
  }
  void Draw(int x, int y, TImageList *images, int index) override
  {
    // This form and the metafile form both give three integers, the last being an image index here
    // and a colour there, so the length of Ints does not tell them apart. The graphic form gives
    // two.
    Scope scope(*this, "Draw", {x, y, index});
    TGIS_GDI32::Draw(x, y, images, index);
  }
  void Draw(int x, int y, TGraphic *graphic) override
  {
    Scope scope(*this, "Draw", {x, y});
    TGIS_GDI32::Draw(x, y, graphic);
  }
  void Draw(int x, int y, TGIS_Metafile *metafile, TColor color) override
  {
    Scope scope(*this, "Draw", {x, y, color});
    TGIS_GDI32::Draw(x, y, metafile, color);
  }
  void StretchDraw(const TRect &rect, TGraphic *graphic) override
  {
    Scope scope(*this, "StretchDraw", Sides(rect));
    TGIS_GDI32::StretchDraw(rect, graphic);
  }
  void StretchDraw(int left, int top, int right, int bottom, TGraphic *graphic) override
  {
    Scope scope(*this, "StretchDraw", {left, top, right, bottom});
    TGIS_GDI32::StretchDraw(left, top, right, bottom, graphic);
  }
  void StretchDraw(const TRect &rect, TGraphic *graphic, double angle, int dx, int dy) override
  {
    Scope scope(*this, "StretchDraw", {rect.Left, rect.Top, rect.Right, rect.Bottom, dx, dy}, {angle});
    TGIS_GDI32::StretchDraw(rect, graphic, angle, dx, dy);
  }
  void StretchDrawSimple(const TRect &rect, TGraphic *graphic) override
  {
    Scope scope(*this, "StretchDrawSimple", Sides(rect));
    TGIS_GDI32::StretchDrawSimple(rect, graphic);
  }
  void StretchDrawOnCanvas(const TRect &rect, TObject *bitmap, TColor color) override
  {
    Scope scope(*this, "StretchDrawOnCanvas", {rect.Left, rect.Top, rect.Right, rect.Bottom, color});
    TGIS_GDI32::StretchDrawOnCanvas(rect, bitmap, color);
  }
  void Print(int x, int y, TGraphic *image) override
  {
    Scope scope(*this, "Print", {x, y});
    TGIS_GDI32::Print(x, y, image);
  }
  int StretchDIBits(int destX, int destY, int destWidth, int destHeight, int srcX, int srcY, int srcWidth,
                    int srcHeight, const void *bits, BITMAPINFO &bitsInfo, std::uint32_t usage,
                    std::uint32_t rop) override
  {
    // The unsigned usage and rop values widen to 64 bits without turning negative. The pixel data
    // and the bitmap header are left out of the record.
    Scope scope(*this, "StretchDIBits",
                {destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight, usage, rop});
    return TGIS_GDI32::StretchDIBits(destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight, bits,
                                     bitsInfo, usage, rop);
  }

  // Paths
  void BeginPath() override
  {
    Scope scope(*this, "BeginPath", {});
    TGIS_GDI32::BeginPath();
  }
  void EndPath() override
  {
    Scope scope(*this, "EndPath", {});
    TGIS_GDI32::EndPath();
  }
  bool StrokePath() override
  {
    Scope scope(*this, "StrokePath", {});
    return TGIS_GDI32::StrokePath();
  }
  void WidenPath() override
  {
    Scope scope(*this, "WidenPath", {});
    TGIS_GDI32::WidenPath();
  }

  // Clipping
  void SetClip(const TRect &rect) override
  {
    Scope scope(*this, "SetClip", Sides(rect));
    TGIS_GDI32::SetClip(rect);
  }
  void IntersectClip(const TRect &rect) override
  {
    Scope scope(*this, "IntersectClip", Sides(rect));
    TGIS_GDI32::IntersectClip(rect);
  }
  void ResetClip() override
  {
    Scope scope(*this, "ResetClip", {});
    TGIS_GDI32::ResetClip();
  }

private:
  // Records the call when made and keeps the depth for the calls it makes itself.
  class Scope
  {
  public:
    // Ints and reals are taken by value and moved into the record; points and parts come as views
    // and are copied, so the record does not depend on the caller's arrays.
    Scope(TRecordingCanvas &canvas, const char *name, std::vector<std::int64_t> ints, std::vector<double> reals = {},
          const QString &text = {}, std::span<const TPoint> points = {}, std::span<const int> parts = {})
        : FCanvas(canvas)
    {
      TRecordedCall call;
      call.Name = QLatin1String(name);
      // Read before the increment below, so an outermost call gets 0 and one made during it gets
      // 1.
      call.Depth = canvas.FDepth;
      call.Ints = std::move(ints);
      call.Reals = std::move(reals);
      call.Text = text;
      call.Points.assign(points.begin(), points.end());
      call.Parts.assign(parts.begin(), parts.end());
      call.PenColor = canvas.Pen()->Color();
      call.PenWidth = canvas.Pen()->Width();
      call.PenStyle = canvas.Pen()->Style();
      call.BrushColor = canvas.Brush()->Color();
      call.BrushStyle = canvas.Brush()->Style();
      call.FontName = canvas.Font()->Name();
      call.FontSize = canvas.Font()->Size();
      call.FontColor = canvas.Font()->Color();
      call.FontOrientation = canvas.Font()->Orientation();
      call.FontStyle = canvas.Font()->Style();
      // Storing before drawing keeps the list in order of entry: a Pie comes before the Polygon it
      // draws with.
      canvas.FCalls.push_back(std::move(call));
      // Raised last, because the destructor does not run when a constructor throws; a failed
      // append thus leaves the depth unchanged.
      ++canvas.FDepth;
    }
    // Runs after the base call, also when that returns a value or throws, so the depth returns to
    // its previous level.
    ~Scope() { --FCanvas.FDepth; }
    // A copy would lower the depth a second time on its destruction.
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

  private:
    TRecordingCanvas &FCanvas;
  };

  // The order is left, top, right, bottom, the same as in the overrides that list the sides
  // themselves.
  static std::vector<std::int64_t> Sides(const TRect &rect) { return {rect.Left, rect.Top, rect.Right, rect.Bottom}; }

  // The part of the points that a count or offset form covers, clipped to what exists: with 5
  // points, offset 3 and count 4, it is the last 2. The result is a view into the caller's points.
  static std::span<const TPoint> Slice(std::span<const TPoint> points, int offset, int count)
  {
    // Negative values are caught before the casts to an unsigned type. A count of -1 would
    // otherwise become huge, and the minimum below would then select all remaining points.
    if (offset < 0 || count <= 0 || static_cast<std::size_t>(offset) >= points.size())
      return {};
    // The subtraction cannot wrap around, since the check above ensures that the offset is below
    // the size.
    return points.subspan(static_cast<std::size_t>(offset),
                          std::min(points.size() - static_cast<std::size_t>(offset), static_cast<std::size_t>(count)));
  }

  const TBitmap *GetBitmapConst() const { return Bitmap(); }

  std::vector<TRecordedCall> FCalls;
  // The number of Scopes currently alive, hence 0 between calls from outside.
  int FDepth = 0;
};
