#pragma once

#include "gis/render/GisSymbols.h"

#include <vector>

// A dash pattern as a line symbol: any text with "<" whose brackets hold elements such as
// "[10T 5W]": n followed by "T" is a length in twips, by "W" in line widths. Strokes alternate in
// the first colour with gaps painted in the viewer's background colour.
class TGIS_SymbolLine : public TGIS_SymbolAbstract
{
public:
  explicit TGIS_SymbolLine(const QString &name);
  ~TGIS_SymbolLine() override;

  // The elements: positive twips, negative line widths.
  const std::vector<int> &Pattern() const { return arStyle; }

  int MeasureWidth() override { return 1; }
  int MeasureHeight() override { return 1; }

  // Draws the first count points of the buffer with the pattern (prepared symbol).
  void DrawPolyline(IGIS_SymbolViewer *viewer, const std::vector<TPoint> &points, int count);

protected:
  int GetSize() override;

private:
  std::vector<int> arStyle;
};
