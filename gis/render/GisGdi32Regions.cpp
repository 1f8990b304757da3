#include "gis/render/GisGdi32.h"

#include "platform/gdi/GdiObjects.h"

// Regions, paths and selections.

void TGIS_GDI32::CreateRectOutRgn(int, int, int, int) {}
void TGIS_GDI32::SetOutRgn(const TRect &) {}
void TGIS_GDI32::FillOutRgn() {}
void TGIS_GDI32::DeleteOutRgn() {}
void TGIS_GDI32::ResetClipRgn() {}
void TGIS_GDI32::SetClipRgn(const TRect &) {}
bool TGIS_GDI32::IsClipRgn()
{
  return clip_rgn != nullptr;
}
void TGIS_GDI32::CreateRectClipRgn(int, int, int, int) {}
void TGIS_GDI32::FillClipRgn(const TRect &, TBitmap *) {}
void TGIS_GDI32::DeleteClipRgn() {}
void TGIS_GDI32::InitSelection(TColor, TBitmap *, bool, TGIS_Device) {}
void TGIS_GDI32::FinishSelection() {}
void TGIS_GDI32::BeginPath() {}
void TGIS_GDI32::EndPath() {}
bool TGIS_GDI32::StrokePath()
{
  return false;
}
void TGIS_GDI32::WidenPath() {}
void TGIS_GDI32::PolygonPathToRegion(int) {}
void TGIS_GDI32::SelectionPolygonPathToRegion(int) {}
void TGIS_GDI32::SelectionPolygonOutlinePathToRegion(int, bool, int, int) {}
void TGIS_GDI32::SelectionArcPathToRegion(int, int, int) {}
void TGIS_GDI32::SelectionPointPathToRegion(bool) {}
void TGIS_GDI32::DrawSelectionRectangle(const TRect &, TColor, bool) {}
void TGIS_GDI32::DrawSelectionPolylineEx(std::span<const TPoint>, int, int, int) {}
void TGIS_GDI32::DrawSelectionPolylineEx(std::span<const TPoint>, int, int, int, bool) {}
void TGIS_GDI32::DrawSelectionPolygonEx(std::span<const TPoint>, int, int, int, bool) {}
void TGIS_GDI32::CreateSelectionRegion() {}
void TGIS_GDI32::DrawSelectionRegion(const TRect &) {}
void TGIS_GDI32::DeleteSelectionRegion(const TRect &) {}
void TGIS_GDI32::DrawPolygonWithRegions(std::span<const TPoint>, int, int, int) {}
void TGIS_GDI32::SelectPolygonWithRegions(std::span<const TPoint>, int, int, int) {}
bool TGIS_GDI32::DrawSelection()
{
  return FRgnSelectionFull != nullptr;
}
bool TGIS_GDI32::DrawSelectionEx()
{
  return false;
}
void TGIS_GDI32::FillSelection(TColor) {}
void TGIS_GDI32::FillSelection(TBitmap *, const TRect &, bool) {}
void TGIS_GDI32::ResetSelection() {}
void TGIS_GDI32::BuildSelectionRegion(bool) {}
void TGIS_GDI32::BuildSelectionRegion(bool, bool) {}
void TGIS_GDI32::BuildSelectionRegion(bool, HRGN) {}
void TGIS_GDI32::BuildSelectionRegion(bool, HRGN, bool) {}
HRGN TGIS_GDI32::CreateRectRgn(int, int, int, int)
{
  return nullptr;
}
void TGIS_GDI32::AccumulateRegion(HRGN &, HRGN, int) {}
HRGN TGIS_GDI32::MarkRegion(int, int)
{
  return nullptr;
}
