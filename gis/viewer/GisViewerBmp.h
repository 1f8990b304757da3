#pragma once

#include "gis/viewer/GisViewerOffscreen.h"

#include <memory>

class TBitmap;

// Whether the off-screen viewer's DrawBorder frames its bitmap.
enum TGIS_ViewerBorderStyle { bsNone, bsSingle };

// A viewer without a window: it draws its layers into a 24-bit bitmap it owns. Used wherever a
// viewer is needed that is never shown: opening and processing a layer outside the project
// window, computing extents in a coordinate system, drawing previews. Each Draw paints the
// background (the viewer's Color or the tiled TilePicture) and then the layers, and tells the
// zoom and visible-extent listeners what changed since the previous drawing. Scrolling does
// nothing on an empty viewer.
class TGIS_ViewerBmp : public TGIS_ViewerOffscreen
{
public:
  // A 320 x 240 bitmap.
  TGIS_ViewerBmp();
  TGIS_ViewerBmp(int32_t _width, int32_t _height);
  ~TGIS_ViewerBmp() override;

  void ReleaseAll() override;

  // Frames the bitmap in black unless BorderStyle is bsNone.
  void DrawBorder();

  TBitmap *Bitmap() const { return FBitmap.get(); }
  TGIS_ViewerBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TGIS_ViewerBorderStyle _value) { FBorderStyle = _value; }

protected:
  // 0 once the bitmap is released.
  int32_t SurfaceWidth() const override;
  int32_t SurfaceHeight() const override;
  TGIS_GDI *SurfaceCanvas() const override;
  bool HasSurface() const override;
  // With the canvas bound to the bitmap; then the subscribers hear code 1.
  void DrawOnSurface() override;
  bool ScrollsWhenEmpty() const override { return false; }

private:
  std::unique_ptr<TBitmap> FBitmap;
  TGIS_ViewerBorderStyle FBorderStyle = bsSingle;
};
