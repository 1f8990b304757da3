/*
 * Translates pens, brushes, hatches and raster operations into their Qt counterparts. QtPen sorts
 * out null pens and sends the rest to GeometricPen or CosmeticPen, which both take their colour or
 * texture from PenPaint. The results depend on the arguments alone, so an object's Qt pen or brush
 * can be made once and kept.
 */
#include "platform/gdi/GdiPainting.h"

#include <algorithm>

namespace Gdi {

namespace {

// Dashes of the cosmetic styles 1 to 4 (dash, dot, dash-dot, dash-dot-dot), on and off in pixels.
const QList<qreal> CosmeticDashes[] = {
    {18, 6},
    {3, 3},
    {9, 6, 3, 6},
    {9, 3, 3, 3, 3, 3},
};

// Round is the platform's zero value, so a style word with no end cap bits lands in the default;
// joins work the same way.
Qt::PenCapStyle QtCap(std::uint32_t style)
{
  switch (style & PS_ENDCAP_MASK) {
  case PS_ENDCAP_SQUARE: return Qt::SquareCap;
  case PS_ENDCAP_FLAT: return Qt::FlatCap;
  default: return Qt::RoundCap;
  }
}

Qt::PenJoinStyle QtJoin(std::uint32_t style)
{
  switch (style & PS_JOIN_MASK) {
  case PS_JOIN_BEVEL: return Qt::BevelJoin;
  case PS_JOIN_MITER: return Qt::MiterJoin;
  default: return Qt::RoundJoin;
  }
}

QBrush PenPaint(const TPenObject &pen)
{
  switch (pen.Brush.lbStyle) {
  case BS_HATCHED: return QBrush(QtColor(pen.Brush.lbColor), QtHatch(pen.Brush.lbHatch));
  case BS_PATTERN: return QBrush(pen.Pattern);
  default: return QBrush(QtColor(pen.Brush.lbColor));
  }
}

QPen CosmeticPen(const TPenObject &pen)
{
  const std::uint32_t style = pen.BaseStyle();
  // Only CreatePen leads here, since ExtCreatePen refuses a cosmetic pen of any width but 1. This
  // pen is not marked cosmetic, so its width scales with the painter's transform, unlike the thin
  // one below.
  if (pen.Width > 1) {
    // Wide pens of the plain kind draw solid with round ends, whatever dash style they were asked for.
    QPen wide(PenPaint(pen), pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return wide;
  }
  // Flat caps keep each dash at its length; other caps would run into the gaps. Being one wide,
  // the pen has its dash lengths, which Qt counts in pen widths, come out in pixels.
  QPen thin(PenPaint(pen), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  thin.setCosmetic(true);
  // The four styles are consecutive, so the difference indexes the table: PS_DASHDOT is two past
  // PS_DASH and takes 9, 6, 3, 6.
  if (style >= PS_DASH && style <= PS_DASHDOTDOT)
    thin.setDashPattern(CosmeticDashes[style - PS_DASH]);
  else if (style == PS_ALTERNATE)
    thin.setDashPattern({1, 1});
  return thin;
}

QPen GeometricPen(const TPenObject &pen)
{
  // At least 1, because the user dash lengths are divided by it.
  const qreal width = std::max(pen.Width, 1);
  QPen geometric(PenPaint(pen), width, Qt::SolidLine, QtCap(pen.Style), QtJoin(pen.Style));
  switch (pen.BaseStyle()) {
  case PS_DASH: geometric.setStyle(Qt::DashLine); break;
  case PS_DOT: geometric.setStyle(Qt::DotLine); break;
  case PS_DASHDOT: geometric.setStyle(Qt::DashDotLine); break;
  case PS_DASHDOTDOT: geometric.setStyle(Qt::DashDotDotLine); break;
  case PS_USERSTYLE: {
    // Qt measures dashes in pen widths, the platform in pixels.
    QList<qreal> dashes;
    // For a pen 4 wide, lengths 8 and 4 become 2 and 1. A length of 0 is raised to a hundredth of
    // a pixel so that no entry is zero.
    for (const std::uint32_t length : pen.UserDashes)
      dashes << std::max<qreal>(length, 0.01) / width;
    // Qt expects pairs of dash and gap, so an odd list repeats its last entry: 8, 4, 2 becomes 8,
    // 4, 2, 2 before scaling.
    if (dashes.size() % 2)
      dashes << dashes.back();
    geometric.setDashPattern(dashes);
    break;
  }
  default: break;
  }
  if (pen.Width <= 1)
    geometric.setCapStyle(Qt::FlatCap); // a one-pixel line ends where it ends
  return geometric;
}

} // namespace

QPen QtPen(const TPenObject &pen)
{
  // A hollow brush leaves the lines nothing to paint with, so such a pen draws nothing, like a
  // null one.
  if (pen.Null() || pen.Brush.lbStyle == BS_NULL)
    return QPen(Qt::NoPen);
  return pen.Geometric() ? GeometricPen(pen) : CosmeticPen(pen);
}

Qt::BrushStyle QtHatch(std::uintptr_t hatch)
{
  switch (hatch) {
  case HS_HORIZONTAL: return Qt::HorPattern;
  case HS_VERTICAL: return Qt::VerPattern;
  case HS_FDIAGONAL: return Qt::BDiagPattern;
  case HS_BDIAGONAL: return Qt::FDiagPattern;
  case HS_CROSS: return Qt::CrossPattern;
  case HS_DIAGCROSS: return Qt::DiagCrossPattern;
  // An index outside the six hatches fills solidly with the brush colour, and SetPainting then
  // counts the brush as solid.
  default: return Qt::SolidPattern;
  }
}

QBrush QtBrush(const TBrushObject &brush)
{
  switch (brush.Brush.lbStyle) {
  case BS_NULL: return QBrush(Qt::NoBrush);
  case BS_HATCHED: return QBrush(QtColor(brush.Brush.lbColor), QtHatch(brush.Brush.lbHatch));
  case BS_PATTERN: return QBrush(brush.Pattern);
  default: return QBrush(QtColor(brush.Brush.lbColor));
  }
}

// The platform's pen is Qt's source, whether a line or a fill is drawn. The raster operations
// combine colour bits: a source of 0x0F XORed onto 0x3C gives 0x33, and a second time gives 0x3C
// back, so drawing twice erases. R2_COPYPEN and unknown codes fall to the default and paint
// normally.
QPainter::CompositionMode CompositionForRop2(int rop2)
{
  switch (rop2) {
  case R2_BLACK: return QPainter::RasterOp_ClearDestination;
  case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
  case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
  case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
  case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
  case R2_NOT: return QPainter::RasterOp_NotDestination;
  case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
  case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
  case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
  case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
  case R2_NOP: return QPainter::CompositionMode_Destination;
  case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
  case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
  case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
  case R2_WHITE: return QPainter::RasterOp_SetDestination;
  default: return QPainter::CompositionMode_SourceOver;
  }
}

} // namespace Gdi
