#pragma once

#include "gis/viewer/GisViewer.h"

enum class TGIS_ScrollStep;

class TGIS_GDI;

// What the viewers without a window (the bitmap and the recorded picture) do alike: each draws its
// layers onto a surface of a fixed pixel size that it owns, reports what changed since the previous
// drawing, paints the background and a border, and offers stepwise zooming and scrolling measured
// in pixels of its surface. A form supplies the surface: its size, the canvas drawing on it, and
// how a drawing is framed (bound, opened, committed) on it.
class TGIS_ViewerOffscreen : public TGIS_Viewer
{
public:
  // Background, then the layers, onto the surface; the listeners of zoom and visible extent are told
  // what changed since the last drawing (a pan reports the extent, a zoom change only the zoom).
  // While exported or printed the layers go to that device and the surface stays as it is.
  void Draw() override;

  // Paints the background over the whole surface (the tile picture, laid so that it follows the map
  // when it is panned, else the viewer's Color) and resets the label area; paints only while a
  // canvas draws on the surface.
  void Clear();

  void ZoomIn();
  void ZoomOut();

  // Moves the view by 90 % (page) or 20 % (line) of the surface's size, then centres it again.
  void ScrollPgUp();
  void ScrollPgDn();
  void ScrollPgRight();
  void ScrollPgLeft();
  void ScrollUp();
  void ScrollDn();
  void ScrollRight();
  void ScrollLeft();

protected:
  // The device the surface is, selected at once.
  explicit TGIS_ViewerOffscreen(TGIS_Device _surfaceDevice);

  // Cached paint on, incremental paint off, full paint on, a white background: applied once the
  // form has attached its surface.
  void ApplySurfaceDefaults();
  // The release a destructor owes its form: the base destructor would reach only its own release,
  // and the surface must go with its canvas.
  void ReleaseOnDestroy();

  // The surface's size in pixels; 0 once it is released.
  virtual int32_t SurfaceWidth() const = 0;
  virtual int32_t SurfaceHeight() const = 0;
  // The canvas drawing on the surface; null while none does.
  virtual TGIS_GDI *SurfaceCanvas() const = 0;
  // Whether there is a surface to draw on.
  virtual bool HasSurface() const = 0;
  // One drawing on the surface, framed as the surface needs it around DrawBackgroundAndLayers, with
  // the paint events.
  virtual void DrawOnSurface() = 0;
  // Whether a scroll moves a viewer without layers.
  virtual bool ScrollsWhenEmpty() const { return true; }

  // Clear, the layers, and the zoom and visible extent kept as those of the last drawing.
  void DrawBackgroundAndLayers();
  // Frames the surface in black while a canvas draws on it.
  void FrameSurface();

  // The zoom and visible extent of the last drawing.
  struct
  {
    double Zoom = 0;
    TGIS_Extent Extent{0, 0, 0, 0};
  } lastDraw;

private:
  void ScrollByStep(TGIS_ScrollStep _step);

  const TGIS_Device surfaceDevice;
};
