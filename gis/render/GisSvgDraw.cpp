/*
 * Paints a recorded SVG drawing onto a canvas. Draw walks the records in metaStream one by one: it
 * checks that a record's blocks fit the data, sets brush and pen from its header, turns, scales
 * and shifts its points into devicePoints, and then paints a line, area, ring set or text. Black
 * may be replaced by the symbol's colours on the way. Data that does not fit ends the drawing, and
 * what has been painted so far stays.
 */
#include "gis/core/GisColors.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiState.h"
#include "gis/render/GisSvgParser.h"
#include "gis/render/GisSvgRecording.h"
#include "platform/rtl/Graphics.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>

namespace {

bool IsBlack(TColor color)
{
  return color == 0 || color == GIS_NONZERO_BLACK;
}

// A black colour replaced by the symbol's colour, unless that colour asks to keep the recorded ones.
// Black never reaches the canvas as 0, which some devices take for "nothing drawn".
TColor Substituted(TColor recorded, TColor replacement)
{
  // A recorded blue stays blue, while a recorded black becomes the replacement, or stays black
  // when that is GIS_RENDER_COLOR.
  return GisNonZeroColor(IsBlack(recorded) && replacement != GIS_RENDER_COLOR ? replacement : recorded);
}

// Texts are laid out with a font of this size first, to learn how the canvas turns sizes into
// heights.
constexpr int MeasuringFontSize = 32;
constexpr int TextBoxExtent = 32000;
// Compared with the absolute computed font size; smaller texts are left out.
constexpr int SmallestTextSize = 4;

// A drawing coordinate moved to its place, in 64 bits and kept within what the canvas holds.
std::int32_t DeviceCoordinate(double value, int shift)
{
  // Clamped before rounding and again after the shift: 3e9 with a shift of 10 becomes 2147483647,
  // then 2147483657, then 2147483647 again.
  constexpr double limit = std::numeric_limits<std::int32_t>::max();
  const std::int64_t moved = Round(std::clamp(value, -limit, limit)) + shift;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(moved, -std::int64_t(limit), std::int64_t(limit)));
}

} // namespace

void T_SVGParser::Draw(TGIS_GDI *canvas, TPoint origin, TPoint offset, double symSin, double symCos, double symRot,
                       double symScale, TColor symColor1, TColor symColor2)
{
  if (!canvas)
    return;
  try {
    // Half the size of the view box, not its centre: with coordinates recorded from 0, the drawing
    // turns about its middle, which lands on origin plus offset.
    const double halfWidth = (viewBox.Right - viewBox.Left) / 2.0;
    const double halfHeight = (viewBox.Bottom - viewBox.Top) / 2.0;
    const int shiftX = origin.X + offset.X;
    const int shiftY = origin.Y + offset.Y;
    canvas->Pen()->Reset();

    const char *data = metaStream.constData();
    const qsizetype size = metaStream.size();
    qsizetype at = 0;
    while (at + svgRecordHeaderSize <= size) {
      const T_SVGRecordHeader header = T_SVGRecordHeader::Read(data + at);
      if (header.Kind == svgRecordEnd)
        break;
      at += svgRecordHeaderSize;
      const qsizetype count = header.Count;
      // A point takes 16 bytes, two doubles. Dividing the remaining bytes avoids multiplying an
      // unchecked count: with 40 bytes left, at most 2 points are accepted.
      if (count < 0 || count > (size - at) / 16)
        break;
      const char *pointData = data + at;
      at += count * 16;

      const char *textData = nullptr;
      qint32 textLength = 0;
      const char *ringData = nullptr;
      qint32 ringCount = 0;
      if (header.Kind == svgRecordText) {
        if (at + 4 > size)
          break;
        textLength = svgRecordGet<qint32>(data + at);
        at += 4;
        // The length covers the block's fixed header as well, so a smaller one would leave a
        // negative number of text bytes.
        if (textLength < svgTextBlockHeaderSize || textLength > size - at)
          break;
        textData = data + at;
        at += textLength;
      } else if (header.Kind == svgRecordRings) {
        if (at + 4 > size)
          break;
        ringCount = svgRecordGet<qint32>(data + at);
        at += 4;
        if (ringCount < 0 || ringCount > (size - at) / 4)
          break;
        ringData = data + at;
        at += qsizetype(ringCount) * 4;
      }

      // Brush and pen are set anew for each record, so the cases below may change them without
      // restoring anything.
      const TColor fill = Substituted(header.FillColor, symColor1);
      const bool solidBrush = header.BrushStyle == bsSolid;
      const bool solidPen = header.PenStyle == psSolid;
      canvas->Brush()->SetColor(fill);
      canvas->Brush()->SetStyle(solidBrush ? bsSolid : bsClear);
      // The width is recorded in thousandths: 1500 at a scale of 2 gives 3. Anything that rounds
      // below 1 is drawn 1 wide.
      const int penWidth = static_cast<int>(Round(header.WidthCode / 1000.0 * symScale));
      canvas->Pen()->SetWidth(penWidth < 1 ? 1 : penWidth);
      canvas->Pen()->SetStyle(solidPen ? psSolid : psClear);
      canvas->Pen()->SetColor(solidPen ? Substituted(header.StrokeColor, symColor2) : GisNonZeroColor(header.StrokeColor));

      // Checked only now, when the position is already past all of the record's blocks, so a
      // skipped record does not upset the reading of the next one.
      if (count < 1 || !header.Visible)
        continue;
      // The buffer is a member reused between records and only grows here. It may hold points of a
      // longer record behind the current ones, hence the span limited to count below.
      if (devicePoints.size() < static_cast<std::size_t>(count))
        devicePoints.resize(static_cast<std::size_t>(count));
      for (qsizetype i = 0; i < count; ++i) {
        // Centre, rotate, scale, then shift. With symSin 1, symCos 0 and scale 2, a point 10 right
        // of the middle ends up at x 0, y 20 from the shift.
        const double x = svgRecordGet<double>(pointData + i * 16) - halfWidth;
        const double y = svgRecordGet<double>(pointData + i * 16 + 8) - halfHeight;
        devicePoints[static_cast<std::size_t>(i)] = {DeviceCoordinate((x * symCos - y * symSin) * symScale, shiftX),
                                                     DeviceCoordinate((x * symSin + y * symCos) * symScale, shiftY)};
      }
      const std::span<const TPoint> shape(devicePoints.data(), static_cast<std::size_t>(count));

      switch (header.Kind) {
      case svgRecordLine: {
        if (!solidPen && !solidBrush)
          break;
        // A closed line goes out as a polygon, so the brush applies to it. The ends are compared
        // after rounding, so ends that meet only on the device count as closed, and so does a
        // single point.
        const TPoint first = shape.front();
        const TPoint last = shape.back();
        if (first.X == last.X && first.Y == last.Y)
          canvas->Polygon(shape);
        else
          canvas->Polyline(shape, static_cast<int>(count));
        break;
      }
      case svgRecordArea:
      case svgRecordRings: {
        if (!solidPen && !solidBrush)
          break;
        if (!solidPen) {
          // A filled area without an outline is outlined thinly in its own colour.
          canvas->Pen()->SetStyle(psSolid);
          canvas->Pen()->SetWidth(1);
          canvas->Pen()->SetColor(fill);
        }
        if (header.Kind == svgRecordArea) {
          canvas->Polygon(shape);
        } else {
          std::vector<int> rings(static_cast<std::size_t>(ringCount));
          // Summed in 64 bits. Rings that together claim more points than the record has end the
          // whole drawing.
          qint64 total = 0;
          for (qint32 i = 0; i < ringCount; ++i) {
            rings[static_cast<std::size_t>(i)] = svgRecordGet<qint32>(ringData + qsizetype(i) * 4);
            total += rings[static_cast<std::size_t>(i)];
          }
          if (total > count)
            return;
          canvas->PolyPolygon(shape, rings, ringCount);
        }
        break;
      }
      case svgRecordText: {
        // The text block holds the angle at 0, the font size at 8 and the UTF-8 bytes after its
        // header; the text stops at the first zero byte.
        const double fontSize = svgRecordGet<double>(textData + 8);
        QByteArray bytes(textData + svgTextBlockHeaderSize, textLength - svgTextBlockHeaderSize);
        const qsizetype zero = bytes.indexOf('\0');
        if (zero >= 0)
          bytes.truncate(zero);
        const QString value = QString::fromUtf8(bytes);
        if (value.isEmpty())
          break;
        TGIS_Font *font = canvas->Font();
        font->SetColor(fill);
        font->SetStyle(TFontStyles());
        canvas->Brush()->SetStyle(bsClear);
        font->SetName(QStringLiteral("Verdana"));
        font->SetSize(MeasuringFontSize);
        const int measured = canvas->TextHeight(QStringLiteral("Wy"));
        const int readBack = font->Size();
        const int ppi = font->PixelsPerInch() > 0 ? font->PixelsPerInch() : 96;
        // Line height per unit of font size. At 96 pixels per inch, a size of 32 measured as 52
        // gives 1.21875; a recorded size of 12 at scale 1 then becomes -10.97, rounded to -11, and
        // p below becomes 15.
        const double k = readBack != 0 ? double(measured) / readBack * 72 / ppi : 1;
        const int textSize = static_cast<int>(Round(-fontSize * 72 / ppi * symScale * k));
        font->SetSize(textSize);
        const int p = static_cast<int>(Round(std::abs(textSize) * ppi / 72.0));
        const TPoint anchor = shape.front();
        const double angle = svgRecordGet<double>(textData) + symRot;
        // For a turned text the box is relative to 0, 0 and the anchor passed along gives the
        // place; otherwise the box itself holds canvas coordinates. Either way it begins p above
        // the anchor.
        TRect box = angle != 0 ? TRect{0, -p, TextBoxExtent, TextBoxExtent + p}
                               : TRect{anchor.X, anchor.Y - p, anchor.X + TextBoxExtent, anchor.Y + TextBoxExtent};
        if (std::abs(textSize) >= SmallestTextSize)
          canvas->DrawText(value, box, 1, angle, anchor, false, true);
        break;
      }
      default:
        // An unknown kind ends the drawing, since any further data it carries could not be stepped
        // over.
        return;
      }
    }
  } catch (...) {
    // A drawing that cannot be painted further simply ends.
  }
}
