#pragma once

#include "platform/rtl/Color.h"
#include "platform/rtl/Types.h"

#include <cstddef>
#include <span>
#include <vector>

class TGIS_GDI;

// The pieces of a dashed line, dashes and gaps in their two colours, handed to the canvas grouped by
// colour wherever that cannot change a pixel: a run of pieces is drawn as all its pieces of one
// colour, then all of the other, so the pen changes twice per run instead of at every piece. Each
// piece is still its own polyline with its own pen; only pieces of different colours change order,
// and only while no pixel of one colour can be one of the other's. A piece that may touch a piece of
// the other colour already in the run ends the run first. On a canvas that does not draw its lines
// straight onto the pixel grid (antialiasing, a transform, a recording) or with a wide pen, every
// piece is drawn as it comes.
class TGIS_DashPieces
{
public:
  // Starts a line on the canvas with the pen width; grouping only where the canvas allows it.
  void Begin(TGIS_GDI *canvas, int width);
  // A piece of at least two points in its colour (copied).
  void Add(std::span<const TPoint> piece, TColor color);
  // Draws what the run still holds.
  void End();

private:
  // The pixels a segment of a thin aliased line can set: its end points' box widened by one.
  struct TBox
  {
    int Left, Top, Right, Bottom;
  };
  struct TPiece
  {
    std::size_t First; // into FPoints
    std::size_t Count;
    TColor Color;
  };

  bool MeetsOtherColour(std::span<const TPoint> piece, TColor color) const;
  void DrawRun();
  void DrawPiece(std::span<const TPoint> piece, TColor color);

  TGIS_GDI *FCanvas = nullptr;
  int FWidth = 1;
  bool FGrouping = false;
  std::vector<TPoint> FPoints;
  std::vector<TPiece> FPieces;
  // The segments of the run, each with the colour of its piece.
  std::vector<TBox> FBoxes;
  std::vector<TColor> FBoxColors;
};
