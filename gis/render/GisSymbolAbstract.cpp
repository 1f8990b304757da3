/*
 * Holds what the symbol kinds share: the viewer and canvas, the size and scale in pixels, colours,
 * rotation and offset. Prepare fills these in, then UpdateSize measures the symbol through the
 * virtual Measure methods and PrepareForViewer derives the angle and the offset. Unprepare lets go
 * of viewer and canvas. The reference shift from the side file is read once, at construction, and
 * enters each offset calculation.
 */
#include "gis/core/GisColors.h"
#include "gis/core/GisIniFile.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisSymbolViewer.h"
#include "gis/render/GisSymbols.h"
#include "platform/rtl/Math.h"

#include <cmath>

namespace {

const QString SideFileSection = QStringLiteral("VarovEDE Symbol");

// The reference-point shift of a file symbol, in percent of its size, from the file's side file
// ("arrow.png.ini"); (0, 0) without one. A value that does not convert raises.
TGIS_Point ReadSideFileCenter(const QString &path)
{
  TGIS_IniFile ini(path + QStringLiteral(".ini"));
  const QString zero = QStringLiteral("0");
  return {GisStrToFloatAnySep(ini.ReadString(SideFileSection, QStringLiteral("Center.X"), zero)),
          GisStrToFloatAnySep(ini.ReadString(SideFileSection, QStringLiteral("Center.Y"), zero))};
}

} // namespace

TGIS_SymbolAbstract::TGIS_SymbolAbstract(const QString &name) : TGIS_SymbolAbstract(name, true) {}

TGIS_SymbolAbstract::TGIS_SymbolAbstract(const QString &name, bool readSideFile) : FName(name)
{
  if (readSideFile && !GisIsNonFilePath(name) && !GisExtractFileExt(name).isEmpty())
    FCenter = ReadSideFileCenter(name);
}

TGIS_SymbolAbstract::~TGIS_SymbolAbstract() = default;

int TGIS_SymbolAbstract::GetSize()
{
  return std::max(FWidth, FHeight);
}

int TGIS_SymbolAbstract::GetWidth()
{
  return MeasureWidth();
}

int TGIS_SymbolAbstract::GetHeight()
{
  return MeasureHeight();
}

void TGIS_SymbolAbstract::UpdateSize(bool absolute)
{
  // The order matters: GetSize here reads the two extents just stored, and the offset computed in
  // PrepareForViewer needs FSize.
  FWidth = GetWidth();
  FHeight = GetHeight();
  FSize = GetSize();
  PrepareForViewer(absolute, symAngle);
}

void TGIS_SymbolAbstract::CalculateOffset(TGIS_LabelPosition position)
{
  // The position names the side of the reference point on which the symbol lies; a width of 15
  // moves it by 7, as the half is truncated.
  const int halfW = FWidth / 2;
  const int halfH = FHeight / 2;
  TPoint offset{0, 0};
  switch (position) {
  case gisLabelPositionUpLeft: offset = {-halfW, -halfH}; break;
  case gisLabelPositionUpCenter: offset = {0, -halfH}; break;
  case gisLabelPositionUpRight: offset = {halfW, -halfH}; break;
  case gisLabelPositionMiddleLeft: offset = {-halfW, 0}; break;
  case gisLabelPositionMiddleCenter: break;
  case gisLabelPositionMiddleRight: offset = {halfW, 0}; break;
  case gisLabelPositionDownLeft: offset = {-halfW, halfH}; break;
  case gisLabelPositionDownCenter: offset = {0, halfH}; break;
  case gisLabelPositionDownRight: offset = {halfW, halfH}; break;
  default: break;
  }
  // Both axes take their percentage from the larger side: with FSize 40, a Center.X of 25 adds 10
  // pixels.
  if (FWidth != 0)
    offset.X += static_cast<int>(Round(FCenter.X * FSize / 100.0));
  if (FHeight != 0)
    offset.Y += static_cast<int>(Round(FCenter.Y * FSize / 100.0));
  symOffset = offset;
}

void TGIS_SymbolAbstract::PrepareForViewer(bool absolute, double angle)
{
  symRot = symViewer ? symViewer->RotationAngle() : 0.0;
  symFullRot = absolute ? angle : angle + symRot;
  symSin = std::sin(symFullRot);
  symCos = std::cos(symFullRot);
  // The offset is worked out afresh in the unturned frame and then rotated with the symbol, so
  // repeated calls do not add up. At 90 degrees (10, 0) becomes (0, 10).
  CalculateOffset(symPosition);
  const double x = symOffset.X;
  const double y = symOffset.Y;
  symOffset = {static_cast<int>(Round(x * symCos - y * symSin)), static_cast<int>(Round(x * symSin + y * symCos))};
}

void TGIS_SymbolAbstract::Prepare(IGIS_SymbolViewer *viewer, int size, TColor color1, TColor color2, double angle,
                                  int gap, TGIS_LabelPosition position, bool absolute)
{
  Prepare(viewer, size, color1, color2, angle, gap, position, absolute, nullptr);
}

void TGIS_SymbolAbstract::Prepare(IGIS_SymbolViewer *viewer, int size, TColor color1, TColor color2, double angle,
                                  int gap, TGIS_LabelPosition position, bool absolute, TGIS_GDI *canvas)
{
  if (!viewer) {
    // Nothing to draw for: the symbol stays unprepared and draws nothing.
    Unprepare();
    symSize = 0;
    return;
  }
  symViewer = viewer;
  symCanvas = canvas ? canvas : viewer->Canvas();
  symSize = viewer->TwipsToPixels(size);
  symColor1 = GisNonZeroColor(color1);
  symColor2 = GisNonZeroColor(color2);
  symAngle = angle;
  symGap = viewer->TwipsToPixels(gap);
  symPosition = position;
  // The scale maps the drawing's own height to the wanted pixels: 200 over a height of 100 gives
  // 2.
  if (size != 0 && symHeight != 0) {
    symScale = symSize / symHeight;
  } else if (size != 0) {
    // With no height to divide by, the requested size gives way to a fixed one, unscaled.
    symSize = 280;
    symScale = 1;
  } else {
    symSize = 0;
    symScale = 0;
  }
  // Comes last because measuring uses the canvas, scale and angle set above.
  UpdateSize(absolute);
}

void TGIS_SymbolAbstract::Unprepare()
{
  symViewer = nullptr;
  // Font symbols turn the canvas font, so it is set level before the canvas is released; a second
  // call finds no canvas.
  if (symCanvas)
    symCanvas->Font()->SetOrientation(0);
  symCanvas = nullptr;
}

void TGIS_SymbolAbstract::ClearCache() {}

void TGIS_SymbolAbstract::Draw(int /*x*/, int /*y*/) {}
