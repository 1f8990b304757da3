#include "gis/render/GisDashPieces.h"

#include "gis/render/GisGdi.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Longer runs would cost more in tests than the pen changes they save.
constexpr std::size_t MaxPiecesInRun = 32;

// Whether two segments meeting at a point go on along the same main axis (the one they move along
// further, x when even) in the same direction: then a thin aliased line sets the pixels of the first
// up to the point and those of the second from it on, and the two share none.
bool GoesStraightOn(TPoint from, TPoint joint, TPoint to)
{
  const int dx1 = joint.X - from.X, dy1 = joint.Y - from.Y;
  const int dx2 = to.X - joint.X, dy2 = to.Y - joint.Y;
  const bool alongY1 = std::abs(dy1) > std::abs(dx1), alongY2 = std::abs(dy2) > std::abs(dx2);
  if (alongY1 != alongY2)
    return false;
  if (alongY1)
    return (dy1 > 0) == (dy2 > 0);
  return dx1 != 0 && dx2 != 0 && (dx1 > 0) == (dx2 > 0);
}

} // namespace

void TGIS_DashPieces::Begin(TGIS_GDI *canvas, int width)
{
  FCanvas = canvas;
  FWidth = width;
  FGrouping = canvas && width >= 0 && width <= 1 && canvas->DrawsOnPixelGrid();
  FPoints.clear();
  FPieces.clear();
  FBoxes.clear();
  FBoxColors.clear();
}

void TGIS_DashPieces::Add(std::span<const TPoint> piece, TColor color)
{
  if (piece.size() < 2)
    return;
  if (!FGrouping) {
    DrawPiece(piece, color);
    return;
  }
  const bool thirdColor =
      !FPieces.empty() && color != FPieces.front().Color &&
      std::any_of(FPieces.begin(), FPieces.end(), [&](const TPiece &p) { return p.Color != FPieces.front().Color; }) &&
      std::none_of(FPieces.begin(), FPieces.end(), [&](const TPiece &p) { return p.Color == color; });
  if (FPieces.size() >= MaxPiecesInRun || thirdColor || MeetsOtherColour(piece, color))
    DrawRun();
  FPieces.push_back({FPoints.size(), piece.size(), color});
  FPoints.insert(FPoints.end(), piece.begin(), piece.end());
  for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
    const TPoint a = piece[i], b = piece[i + 1];
    FBoxes.push_back({std::min(a.X, b.X) - 1, std::min(a.Y, b.Y) - 1, std::max(a.X, b.X) + 1, std::max(a.Y, b.Y) + 1});
    FBoxColors.push_back(color);
  }
}

void TGIS_DashPieces::End()
{
  DrawRun();
}

bool TGIS_DashPieces::MeetsOtherColour(std::span<const TPoint> piece, TColor color) const
{
  if (FPieces.empty())
    return false;
  // The previous piece's last segment may touch the first one of this piece only where the line
  // goes straight on through their common point.
  const TPiece &previous = FPieces.back();
  const TPoint *previousEnd = FPoints.data() + previous.First + previous.Count;
  const bool joinsStraight = previous.Color != color && previousEnd[-1].X == piece[0].X && previousEnd[-1].Y == piece[0].Y &&
                             GoesStraightOn(previousEnd[-2], piece[0], piece[1]);
  const std::size_t lastBox = FBoxes.size() - 1;
  for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
    const TPoint a = piece[i], b = piece[i + 1];
    const int left = std::min(a.X, b.X) - 1, right = std::max(a.X, b.X) + 1;
    const int top = std::min(a.Y, b.Y) - 1, bottom = std::max(a.Y, b.Y) + 1;
    for (std::size_t k = 0; k < FBoxes.size(); ++k) {
      const TBox &box = FBoxes[k];
      if (FBoxColors[k] == color || box.Left > right || left > box.Right || box.Top > bottom || top > box.Bottom)
        continue;
      if (i == 0 && k == lastBox && joinsStraight)
        continue;
      return true;
    }
  }
  return false;
}

void TGIS_DashPieces::DrawRun()
{
  if (FPieces.empty())
    return;
  const TColor first = FPieces.front().Color;
  for (const bool firstColor : {true, false}) {
    bool penSet = false;
    for (const TPiece &piece : FPieces) {
      if ((piece.Color == first) != firstColor)
        continue;
      if (!penSet)
        FCanvas->SetSymbolLinePen(piece.Color, FWidth, 1); // solid (a size of 0 would make it clear)
      penSet = true;
      FCanvas->Polyline({FPoints.data() + piece.First, piece.Count}, static_cast<int>(piece.Count));
    }
  }
  FPoints.clear();
  FPieces.clear();
  FBoxes.clear();
  FBoxColors.clear();
}

void TGIS_DashPieces::DrawPiece(std::span<const TPoint> piece, TColor color)
{
  // A solid pen (a size of 0 would make it clear).
  FCanvas->SetSymbolLinePen(color, FWidth, 1);
  FCanvas->Polyline(piece, static_cast<int>(piece.size()));
}
