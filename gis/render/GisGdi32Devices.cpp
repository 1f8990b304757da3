#include "gis/render/GisGdi32.h"

// The off-screen devices of the viewer and the rubber bands.

void TGIS_GDI32::DrawCache(const TRect &, TGIS_GDI *, const TRect &, bool, TColor) {}
void TGIS_GDI32::DrawRectangleFrame(int, int, int, int) {}
void TGIS_GDI32::DrawEllipseFrame(int, int, int, int) {}
void TGIS_GDI32::DrawLineFrame(int, int, int, int) {}
void TGIS_GDI32::StartZooming() {}
void TGIS_GDI32::DrawZoomingFrame(HWND, int, int, int, int) {}
void TGIS_GDI32::DrawZoomingLine(HWND, int, int, int, int) {}
bool TGIS_GDI32::PrepareGhostDevice(TGIS_GDI *, int, int, const TGIS_Extent &, const TGIS_Extent &)
{
  return true;
}
void TGIS_GDI32::CleanGhostDevice() {}
void TGIS_GDI32::SetGhostFormat(int, int) {}
void TGIS_GDI32::LockTransparent(TGIS_GDI *, int, int, TColor) {}
void TGIS_GDI32::UnlockTransparent(TGIS_GDI *) {}
void TGIS_GDI32::PrepareCache(TGIS_GDI *) {}
void TGIS_GDI32::PostCache(TGIS_GDI *) {}
void TGIS_GDI32::LockCache(TGIS_GDI *) {}
void TGIS_GDI32::InitCopyCache() {}
void TGIS_GDI32::AssignCopyCache(bool) {}
