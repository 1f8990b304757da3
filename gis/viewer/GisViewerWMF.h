#pragma once

#include "gis/viewer/GisViewerOffscreen.h"

#include <memory>

class TGIS_Metafile;

// Whether DrawBorder frames the picture.
enum TGIS_ViewerWMFBorderStyle { wbsNone, wbsSingle };

// A viewer without a window that draws onto a recorded picture of a fixed pixel size: the legend
// draws the symbol sample of a value row with one. Each Draw fills the background (Color or the
// tiled TilePicture) and draws the layers into the picture, which holds the result of the last
// Draw; it tells the zoom and visible-extent listeners what changed since the previous one (a pan
// reports the extent, a zoom change only the zoom).
class TGIS_ViewerWMF : public TGIS_ViewerOffscreen
{
public:
  // A 320 x 240 picture; the last drawing's extent is the no-extent value.
  TGIS_ViewerWMF();
  // The last drawing's zoom and extent start as zero values.
  TGIS_ViewerWMF(int32_t _width, int32_t _height);
  ~TGIS_ViewerWMF() override;

  void ReleaseAll() override;
  void FullExtent() override;

  // Frames the picture in black; only while the picture's canvas is open.
  void DrawBorder();

  TGIS_Metafile *Metafile() const { return FMetafile.get(); }
  TGIS_ViewerWMFBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TGIS_ViewerWMFBorderStyle _value) { FBorderStyle = _value; }
  // The visible extent after the last FullExtent.
  const TGIS_Extent &LastExtent() const { return lastExtent; }

protected:
  // 0 once the picture is released.
  int32_t SurfaceWidth() const override;
  int32_t SurfaceHeight() const override;
  // Only while the picture's canvas is open.
  TGIS_GDI *SurfaceCanvas() const override;
  bool HasSurface() const override;
  // Into a recording of the picture, which is closed also when drawing fails.
  void DrawOnSurface() override;

private:
  std::unique_ptr<TGIS_Metafile> FMetafile;
  TGIS_ViewerWMFBorderStyle FBorderStyle = wbsSingle;
  TGIS_Extent lastExtent{0, 0, 0, 0};
};
