/*
 * Runs a compiled line program along a polyline. DrawPolyline measures the line with
 * BuildSegmentTable, then steps through the entries: numbers wait in a list until a command takes
 * them, converted to pixels by ArgumentPixels. MoveAlong turns the position, a distance along the
 * line and an offset across it, into a reference point and direction, from which LinePoint and
 * FramePoint compute the points to draw. This state lives in the symbol's fields, so one symbol
 * runs one line at a time.
 */
#include "gis/render/GisGdi.h"
#include "gis/render/GisSymbolLineEx.h"
#include "gis/render/GisSymbolLineExTokens.h"
#include "gis/render/GisSymbolViewer.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using namespace GisSymbolLineExCodes;

int Sign(double value)
{
  return (value > 0) - (value < 0);
}

int RoundToInt(double value)
{
  return static_cast<int>(Round(value));
}

// Twips from 1,000,000,000 on mean a size scaled with the map to the viewer; a step of the program
// is plain twips however long, so its magnitude stops just below.
constexpr double MaxPlainTwips = 999999999;

// A step in twips (of either sign) in pixels, converted with the magnitude's sign kept apart.
double TwipsStep(double twips, const IGIS_SymbolViewer *viewer)
{
  const double magnitude = std::min(std::abs(twips), MaxPlainTwips);
  return Sign(twips) * viewer->TwipsToPixels(static_cast<int>(Round(magnitude)));
}

// Drawn points and loop passes of one run along one line; a program reaching it stops there.
constexpr int MaxStepsPerRun = 1000000;

} // namespace

int TGIS_SymbolLineEx::GetSize()
{
  return RoundToInt(symSize);
}

// Entry i holds the length and start distance of the segment ending at point i, while that
// segment's direction goes into entry i - 1. The points (0,0), (30,40), (30,50) give lengths 50
// and 10, start distances 0 and 50, and a line length of 60.
void TGIS_SymbolLineEx::BuildSegmentTable(const std::vector<TPoint> &points, int count)
{
  lineBuf.assign(static_cast<std::size_t>(count), T_LineEntry{0, 0, 0, 0, 0});
  lineLen = 0;
  for (int i = 1; i < count; ++i) {
    const double dx = points[i].X - points[i - 1].X;
    const double dy = points[i].Y - points[i - 1].Y;
    lineBuf[i].w = std::sqrt(dx * dx + dy * dy);
    lineBuf[i].w2 = lineLen;
    lineLen += lineBuf[i].w;
    lineBuf[i - 1].angle = std::atan2(-dy, -dx);
    if (i >= 2) {
      const double turn = lineBuf[i - 2].angle - lineBuf[i - 1].angle;
      lineBuf[i - 1].tp = static_cast<std::int8_t>(Sign(turn));
      lineBuf[i - 1].secant = turn / 2;
    }
  }
}

double TGIS_SymbolLineEx::ArgumentPixels(const T_Command &argument, IGIS_SymbolViewer *viewer) const
{
  const double value = argument.Value;
  switch (argument.Token) {
  case tkNumber: return value;
  case tkPercent: return value * lineLen / 100;
  case tkPoints: return TwipsStep(value * 15, viewer);
  case tkTwips: return TwipsStep(value, viewer);
  case tkWidths: return Sign(value) * std::abs(value) * symSize / 10;
  case tkSteps: {
    const double ppi = symCanvas ? symCanvas->Font()->PixelsPerInch() : 96;
    // Tenths of a step that grows with the square root of the width. At 96 pixels per inch a width
    // of 11 makes the step 3, so 20S gives 6 pixels; widths up to 3 make it 1.
    return Sign(value) * std::abs(value) * std::sqrt(std::max(symSize * 96 / ppi - 2, 1.0)) * ppi / 96 / 10;
  }
  default: return 0;
  }
}

void TGIS_SymbolLineEx::MoveAlong(double along, double across)
{
  posX += along;
  posY += across;
  const std::vector<TPoint> &p = *FPoints;
  const int last = static_cast<int>(lineBuf.size()) - 1;
  // Places the reference point by the share of the segment already covered; a segment of no length
  // counts as its start.
  auto holdOn = [&](int segmentEnd) {
    const T_LineEntry &segment = lineBuf[segmentEnd];
    const TPoint a = p[segmentEnd - 1];
    const TPoint b = p[segmentEnd];
    const double t = segment.w > 0 ? (posX - segment.w2) / segment.w : 0;
    refX = a.X + (b.X - a.X) * t;
    refY = a.Y + (b.Y - a.Y) * t;
    refRot = lineBuf[segmentEnd - 1].angle;
    curNode = segmentEnd - 1;
  };
  if (along >= 0) {
    // Once at the last point the reference stays there, but posX has already grown, which lets a
    // loop still reach its end.
    if (curNode >= last)
      return;
    // A position exactly on a vertex belongs to the segment starting there, and segments of no
    // length are passed over.
    for (int s = curNode + 1; s <= last; ++s)
      if (lineBuf[s].w2 + lineBuf[s].w > posX) {
        holdOn(s);
        return;
      }
    refX = p[last].X;
    refY = p[last].Y;
    refRot = lineBuf[last - 1].angle;
    curNode = last;
    return;
  }
  for (int s = std::min(curNode + 1, last); s >= 1; --s)
    if (lineBuf[s].w2 <= posX) {
      holdOn(s);
      return;
    }
  refX = p[0].X;
  refY = p[0].Y;
  refRot = lineBuf[0].angle;
  curNode = 0;
}

TPoint TGIS_SymbolLineEx::LinePoint() const
{
  // refRot points back along the line, so a quarter turn more gives the normal: on a line running
  // right, an offset of 5 lowers Y by 5.
  const double across = refRot + std::numbers::pi / 2;
  return {RoundToInt(refX + posY * std::cos(across)), RoundToInt(refY + posY * std::sin(across))};
}

TPoint TGIS_SymbolLineEx::FramePoint() const
{
  const double frame = symFrameRot + std::numbers::pi;
  const double c = std::cos(frame);
  const double s = std::sin(frame);
  return {RoundToInt(symrefX + symposX * c - symposY * s), RoundToInt(symrefY + symposX * s + symposY * c)};
}

void TGIS_SymbolLineEx::DrawShape(const std::vector<double> &args, bool filled)
{
  // Without a pair there is no starting point, and so nothing to draw.
  if (args.size() < 2)
    return;
  outBuf.clear();
  // The frame is fixed once, so the shape stays rigid even where the line bends beside it. It
  // starts from the reference point, without posY, and leaves the position on the line alone.
  symrefX = refX;
  symrefY = refY;
  symFrameRot = refRot;
  symposX = symposY = 0;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    symposX += args[i];
    symposY += args[i + 1];
    outBuf.push_back(FramePoint());
  }
  if (filled)
    symCanvas->Polygon(outBuf, static_cast<int>(outBuf.size()));
  else
    symCanvas->Polyline(outBuf, static_cast<int>(outBuf.size()));
}

void TGIS_SymbolLineEx::DrawPolyline(IGIS_SymbolViewer *viewer, const std::vector<TPoint> &points, int count)
{
  // One point has no segment and so no reference point; such a line draws nothing.
  if (symSize < 1 || !symCanvas || count < 2)
    return;
  TGIS_GDI *canvas = symCanvas;
  FPoints = &points;
  BuildSegmentTable(points, count);
  curNode = 0;
  posX = posY = 0;
  double loopEnd = 0;
  double savedX = 0, savedY = 0;
  std::vector<T_Command> pending;
  std::vector<double> args;

  canvas->Pen()->SetColor(symColor1);
  canvas->Brush()->SetColor(symColor1);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->SetSymbolLinePen(symColor1, 1, 1); // solid (a size of 0 would make the pen clear)
  canvas->Pen()->SetWidth(RoundToInt(symSize));
  MoveAlong(0, 0);

  int steps = 0;
  std::size_t pc = 0;
  while (pc < arDef.size() && steps < MaxStepsPerRun) {
    const T_Command entry = arDef[pc];
    if (entry.Token >= tkNumber && entry.Token <= tkSteps) {
      pending.push_back(entry);
      ++pc;
      continue;
    }
    if (entry.Token == tkEnd) {
      if (posX <= savedX)
        break; // the loop's body does not advance: stop rather than loop for ever
      // The next pass is measured against this position, and the offset across the line returns to
      // what it was at FOR.
      savedX = posX;
      posY = savedY;
      ++steps;
      // The test follows the body, which therefore runs at least once. With a loop end of 100 and
      // passes of 30 it is made at 30, 60, 90 and 120, so there are four passes.
      pc = posX >= loopEnd ? pc + 1 : static_cast<std::size_t>(entry.Value);
      continue;
    }
    args.clear();
    for (const T_Command &argument : pending)
      args.push_back(ArgumentPixels(argument, viewer));
    if (entry.Token == tkDraw || entry.Token == tkOutline || entry.Token == tkFill)
      steps += static_cast<int>(args.size() / 2);
    switch (entry.Token) {
    case tkFor:
      loopEnd = args.empty() ? 0 : args[0];
      // A negative length counts back from the end of the line: -20 on a line of 200 gives 180.
      if (loopEnd < 0)
        loopEnd = Round(lineLen + loopEnd);
      savedX = posX;
      savedY = posY;
      break;
    case tkGoto:
      posX = posY = 0;
      curNode = 0;
      MoveAlong(args.empty() ? 0 : args[0], 0);
      break;
    case tkMove:
      if (args.size() == 2)
        MoveAlong(args[0], args[1]);
      break;
    case tkDraw:
      outBuf.clear();
      outBuf.push_back(LinePoint());
      for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        MoveAlong(args[i], args[i + 1]);
        outBuf.push_back(LinePoint());
      }
      canvas->Polyline(outBuf, static_cast<int>(outBuf.size()));
      break;
    case tkOutline: DrawShape(args, false); break;
    case tkFill: DrawShape(args, true); break;
    case tkColor: {
      TColor color = symColor1;
      // Three numbers are red, green and blue from the low byte up: 255, 128, 0 gives 33023. A
      // single number picks the first colour for 0 and the second otherwise.
      if (pending.size() == 3)
        color = (pending[0].Value & 0xFF) + (pending[1].Value & 0xFF) * 256 + (pending[2].Value & 0xFF) * 65536;
      else if (!pending.empty() && pending[0].Value != 0)
        color = symColor2;
      canvas->Pen()->SetColor(color);
      canvas->Brush()->SetColor(color);
      break;
    }
    case tkWidth:
      if (!pending.empty()) {
        int width = RoundToInt(args[0]);
        if (width == 0 && pending[0].Value != 0)
          width = 1;
        canvas->Pen()->SetWidth(width);
      }
      break;
    default: break; // ")" and anything else
    }
    // The closing entry lies between the arguments and their command, so it must not clear them.
    if (entry.Token >= tkFor && entry.Token <= tkWidth)
      pending.clear();
    ++pc;
  }
  FPoints = nullptr;
}
