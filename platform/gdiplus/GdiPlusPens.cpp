#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/GdiPlusObjects.h"

#include <algorithm>

namespace GdiPlus {

namespace {

Qt::PenCapStyle QtCap(int cap)
{
  switch (cap) {
  case LineCapSquare: return Qt::SquareCap;
  case LineCapRound: return Qt::RoundCap;
  default: return Qt::FlatCap;
  }
}

Qt::PenJoinStyle QtJoin(int join)
{
  switch (join) {
  case LineJoinBevel: return Qt::BevelJoin;
  case LineJoinRound: return Qt::RoundJoin;
  default: return Qt::MiterJoin;
  }
}

// The dash patterns of the named styles, in pen widths.
QList<qreal> NamedDashes(int style)
{
  switch (style) {
  case 1: return {3, 1};
  case 2: return {1, 1};
  case 3: return {3, 1, 1, 1};
  case 4: return {3, 1, 1, 1, 1, 1};
  default: return {};
  }
}

Qt::BrushStyle QtHatch(int hatchStyle)
{
  static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::BDiagPattern,
                                               Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  return hatches[hatchStyle];
}

template <typename T>
GpStatus Deliver(T *made, T **out)
{
  *out = made;
  return Ok;
}

} // namespace

void GpPen::Rebuild()
{
  Qt = Paint ? QPen(*Paint, Width) : QPen(QColor::fromRgba(Color), Width);
  Qt.setCapStyle(QtCap(EndCap));
  Qt.setJoinStyle(QtJoin(LineJoin));
  if (DashStyle == DashStyleCustom && !Dashes.empty()) {
    QList<qreal> pattern(Dashes.begin(), Dashes.end());
    if (pattern.size() % 2)
      pattern << pattern.back();
    for (qreal &length : pattern)
      length = std::max<qreal>(length, 0.01);
    Qt.setDashPattern(pattern);
  } else if (DashStyle > DashStyleSolid && DashStyle < DashStyleCustom) {
    Qt.setDashPattern(NamedDashes(DashStyle));
  }
}

GpStatus GdipCreatePen1(ARGB color, float width, int /*unit*/, GpPen **pen)
{
  if (!pen)
    return InvalidParameter;
  *pen = nullptr;
  auto *made = new GpPen;
  made->Color = color;
  made->Width = width;
  made->Rebuild();
  return Deliver(made, pen);
}

GpStatus GdipCreatePen2(GpBrush *brush, float width, int /*unit*/, GpPen **pen)
{
  if (!pen)
    return InvalidParameter;
  *pen = nullptr;
  if (!brush)
    return InvalidParameter;
  auto *made = new GpPen;
  made->Paint = brush->Paint;
  made->Color = brush->Paint.color().rgba();
  made->Width = width;
  made->Rebuild();
  return Deliver(made, pen);
}

GpStatus GdipDeletePen(GpPen *pen)
{
  if (!pen)
    return InvalidParameter;
  delete pen;
  return Ok;
}

GpStatus GdipGetPenDashStyle(GpPen *pen, int *dashStyle)
{
  if (!dashStyle)
    return InvalidParameter;
  *dashStyle = 0;
  if (!pen)
    return InvalidParameter;
  *dashStyle = pen->DashStyle;
  return Ok;
}

GpStatus GdipSetPenDashStyle(GpPen *pen, int dashStyle)
{
  if (!pen || dashStyle < DashStyleSolid || dashStyle > DashStyleCustom)
    return InvalidParameter;
  pen->DashStyle = dashStyle;
  pen->Rebuild();
  return Ok;
}

GpStatus GdipSetPenLineJoin(GpPen *pen, int lineJoin)
{
  if (!pen)
    return InvalidParameter;
  pen->LineJoin = lineJoin;
  pen->Rebuild();
  return Ok;
}

GpStatus GdipGetPenEndCap(GpPen *pen, int *endCap)
{
  if (!endCap)
    return InvalidParameter;
  *endCap = 0;
  if (!pen)
    return InvalidParameter;
  *endCap = pen->EndCap;
  return Ok;
}

GpStatus GdipSetPenEndCap(GpPen *pen, int endCap)
{
  if (!pen)
    return InvalidParameter;
  pen->EndCap = endCap;
  pen->Rebuild();
  return Ok;
}

GpStatus GdipSetPenStartCap(GpPen *pen, int startCap)
{
  if (!pen)
    return InvalidParameter;
  pen->StartCap = startCap;
  return Ok;
}

GpStatus GdipSetPenDashArray(GpPen *pen, const float *dashes, int count)
{
  if (!pen || !dashes || count <= 0)
    return InvalidParameter;
  pen->Dashes.assign(dashes, dashes + count);
  pen->DashStyle = DashStyleCustom;
  pen->Rebuild();
  return Ok;
}

GpStatus GdipCreateSolidFill(ARGB color, GpBrush **brush)
{
  if (!brush)
    return InvalidParameter;
  auto *made = new GpBrush;
  made->Kind = GpBrush::Solid;
  made->Paint = QBrush(QColor::fromRgba(color));
  return Deliver(made, brush);
}

GpStatus GdipCreateHatchBrush(int hatchStyle, ARGB foreColor, ARGB /*backColor*/, GpBrush **brush)
{
  if (!brush)
    return InvalidParameter;
  *brush = nullptr;
  if (hatchStyle < 0 || hatchStyle > 52)
    return InvalidParameter;
  if (hatchStyle > 5)
    return NotImplemented;
  auto *made = new GpBrush;
  made->Kind = GpBrush::Hatch;
  // The ground between the hatch lines stays transparent.
  made->Paint = QBrush(QColor::fromRgba(foreColor), QtHatch(hatchStyle));
  return Deliver(made, brush);
}

GpStatus GdipCreateTexture(GpImage *image, int /*wrapMode*/, GpBrush **brush)
{
  if (!brush)
    return InvalidParameter;
  *brush = nullptr;
  if (!image || image->Kind != GpImage::Bitmap || image->Read().isNull())
    return InvalidParameter;
  auto *made = new GpBrush;
  made->Kind = GpBrush::Texture;
  made->Paint = QBrush(image->Read());
  return Deliver(made, brush);
}

GpStatus GdipTranslateTextureTransform(GpBrush *brush, float dx, float dy, int order)
{
  if (!brush || brush->Kind != GpBrush::Texture)
    return InvalidParameter;
  const QTransform shift = QTransform::fromTranslate(dx, dy);
  const QTransform current = brush->Paint.transform();
  brush->Paint.setTransform(order == MatrixOrderAppend ? current * shift : shift * current);
  return Ok;
}

GpStatus GdipDeleteBrush(GpBrush *brush)
{
  if (!brush)
    return InvalidParameter;
  delete brush;
  return Ok;
}

} // namespace GdiPlus
