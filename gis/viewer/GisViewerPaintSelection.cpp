// The selection overlay of a pass: the canvas collects the outlines of selected shapes while the
// layers draw, and the viewer fills them at the end, in a colour or with the selection pattern,
// at the selection's transparency.

#include "gis/viewer/GisViewer.h"

#include "gis/render/GisGdi.h"
#include "platform/vcl/Bitmap.h"

#include <memory>

namespace {

// The selection pattern as the canvas takes it: keyed on its bottom-left colour, so that only the
// pattern's dots show. Made once per pattern and thread, as every viewer shares the default pattern
// and the legend makes a viewer for each sample it draws; the caller holds it while it is used.
std::shared_ptr<TBitmap> SelectionPatternBitmap(const QImage &_pattern)
{
  if (_pattern.isNull())
    return nullptr;
  thread_local qint64 madeFor = 0;
  thread_local std::shared_ptr<TBitmap> made;
  if (!made || madeFor != _pattern.cacheKey()) {
    auto bitmap = std::make_shared<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->Assign(_pattern);
    bitmap->SetTransparent(true);
    made = std::move(bitmap);
    madeFor = _pattern.cacheKey();
  }
  return made;
}

int PositiveModulo(int _value, int _modulus)
{
  const int remainder = _value % _modulus;
  return remainder < 0 ? remainder + _modulus : remainder;
}

} // namespace

void TGIS_Viewer::InitSelection()
{
  TGIS_GDI *canvas = GetCanvas();
  if (!canvas)
    return;
  const std::shared_ptr<TBitmap> pattern = SelectionPatternBitmap(FSelectionPattern);
  canvas->InitSelection(FSelectionColor, pattern.get(), FSelectionOutlineOnly, FDevice);
}

void TGIS_Viewer::DrawSelection()
{
  TGIS_GDI *canvas = GetCanvas();
  if (!canvas)
    return;
  canvas->FinishSelection();
  if (canvas->DrawSelection() || canvas->DrawSelectionEx()) {
    const int32_t handle = LockTransparent(FSelectionTransparency);
    TGIS_GDI *target = GetCanvas();
    if (FSelectionColor == TColor(0xFFFFFF)) {
      // A pattern of one pixel row or column would only repeat a colour: white fills nothing.
      if (FSelectionPattern.width() >= 2 && FSelectionPattern.height() >= 2) {
        const std::shared_ptr<TBitmap> pattern = SelectionPatternBitmap(FSelectionPattern);
        const TGIS_Extent visible = VisibleExtent();
        const TPoint corner = MapToScreen({visible.XMin, visible.YMax});
        const TRect area{PositiveModulo(corner.X, pattern->Width()), PositiveModulo(corner.Y, pattern->Height()),
                         GetClientWidth(), GetClientHeight()};
        target->FillSelection(pattern.get(), area, FCachedPaint);
      }
    } else {
      target->FillSelection(FSelectionColor);
    }
    UnlockTransparent(handle);
  }
  canvas->ResetSelection();
}
