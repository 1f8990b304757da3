#pragma once

#include "gis/viewer/GisViewer.h"

#include <memory>

enum class TGIS_ScrollStep;

class TBitmap;

// Whether the off-screen viewer's DrawBorder frames its bitmap.
enum TGIS_ViewerBorderStyle { bsNone, bsSingle };

// A viewer without a window: it draws its layers into a 24-bit bitmap it owns. Used wherever a
// viewer is needed that is never shown: opening and processing a layer outside the project
// window, computing extents in a coordinate system, drawing previews. Each Draw paints the
// background (the viewer's Color or the tiled TilePicture) and then the layers, and tells the
// zoom and visible-extent listeners what changed since the previous drawing.
class TGIS_ViewerBmp : public TGIS_Viewer
{
public:
  // A 320 x 240 bitmap.
  TGIS_ViewerBmp();
  TGIS_ViewerBmp(int32_t _width, int32_t _height);
  ~TGIS_ViewerBmp() override;

  void ReleaseAll() override;
  // Background, then the layers, into the bitmap; see the class comment for the events.
  void Draw() override;

  // Paints the background over the whole bitmap: the tile picture, laid so that it follows the
  // map when it is panned, else the viewer's Color.
  void Clear();
  // Frames the bitmap in black unless BorderStyle is bsNone.
  void DrawBorder();

  void ZoomIn();
  void ZoomOut();

  // Moves the view by 90 % (page) or 20 % of the bitmap's size; nothing on an empty viewer.
  void ScrollPgUp();
  void ScrollPgDn();
  void ScrollPgRight();
  void ScrollPgLeft();
  void ScrollUp();
  void ScrollDn();
  void ScrollRight();
  void ScrollLeft();

  TBitmap *Bitmap() const { return FBitmap.get(); }
  TGIS_ViewerBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TGIS_ViewerBorderStyle _value) { FBorderStyle = _value; }

private:
  // Moves the viewport by the pixel offsets, then centres the view on the bitmap's middle.
  void ScrollBy(int32_t _dx, int32_t _dy);
  // ScrollBy the offset of a page or line step of the surface.
  void ScrollByStep(TGIS_ScrollStep _step);
  void RecenterOnBitmap();
  // 0 once the bitmap is released.
  int32_t BitmapWidth() const;
  int32_t BitmapHeight() const;

  std::unique_ptr<TBitmap> FBitmap;
  TGIS_ViewerBorderStyle FBorderStyle = bsSingle;
  // The zoom and visible extent of the last drawing.
  struct
  {
    double Zoom = 0;
    TGIS_Extent Extent;
  } lastDraw;
};
