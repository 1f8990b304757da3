#pragma once

#include "gis/viewer/GisViewer.h"

#include <QImage>

#include <memory>

enum class TGIS_ScrollStep;

class TGIS_Metafile;

// Whether DrawBorder frames the picture.
enum TGIS_ViewerWMFBorderStyle { wbsNone, wbsSingle };

// A viewer without a window that draws onto a recorded picture of a fixed pixel size: the legend
// draws the symbol sample of a value row with one. Each Draw fills the background (Color or the
// tiled TilePicture) and draws the layers into the picture, which holds the result of the last
// Draw; it tells the zoom and visible-extent listeners what changed since the previous one (a pan
// reports the extent, a zoom change only the zoom).
class TGIS_ViewerWMF : public TGIS_Viewer
{
public:
  // A 320 x 240 picture.
  TGIS_ViewerWMF();
  TGIS_ViewerWMF(int32_t _width, int32_t _height);
  ~TGIS_ViewerWMF() override;

  void ReleaseAll() override;
  // Background and layers into the picture; the picture is closed also when drawing fails.
  void Draw() override;
  void FullExtent() override;

  // Fills the whole picture with the background and resets the label area; draws only while
  // the picture's canvas is open.
  void Clear();
  // Frames the picture in black; only while the picture's canvas is open.
  void DrawBorder();

  void ZoomIn();
  void ZoomOut();
  // Moves the view by 90 % (page) or 20 % of the picture's size, then centres it again.
  void ScrollPgUp();
  void ScrollPgDn();
  void ScrollPgRight();
  void ScrollPgLeft();
  void ScrollUp();
  void ScrollDn();
  void ScrollRight();
  void ScrollLeft();

  TGIS_Metafile *Metafile() const { return FMetafile.get(); }
  // The background tile; a null image means none.
  const QImage &TilePicture() const { return FTilePicture; }
  TGIS_ViewerWMFBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TGIS_ViewerWMFBorderStyle _value) { FBorderStyle = _value; }
  // The visible extent after the last FullExtent.
  const TGIS_Extent &LastExtent() const { return lastExtent; }

private:
  void ScrollBy(int32_t _dx, int32_t _dy);
  // ScrollBy the offset of a page or line step of the surface.
  void ScrollByStep(TGIS_ScrollStep _step);
  int32_t PictureWidth() const;
  int32_t PictureHeight() const;

  std::unique_ptr<TGIS_Metafile> FMetafile;
  TGIS_ViewerWMFBorderStyle FBorderStyle = wbsSingle;
  struct
  {
    double Zoom = 0;
    TGIS_Extent Extent{0, 0, 0, 0};
  } lastDraw;
  TGIS_Extent lastExtent{0, 0, 0, 0};
};
