// The flash animation of a shape: a copy drawn in alternating red and yellow looks straight onto
// the window, with pauses that keep the viewer's busy pump running, so Esc ends a long flash.

#include "gis/core/GisColors.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/core/GisTypesUI.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"

#include <QThread>

#include <algorithm>
#include <chrono>

namespace {

constexpr std::int32_t MaxFlashRounds = 20;
constexpr std::int32_t MaxFlashDelay = 10000;
constexpr TColor FlashRed = 0x0000FF;
constexpr TColor FlashYellow = 0x00FFFF;

// Pixel sizes at least as large as the given minimum (a RENDER size counts as too small).
std::int32_t AtLeastPixels(const TGIS_Viewer &viewer, std::int32_t size, std::int32_t minimum)
{
  if (size == GIS_RENDER_SIZE || viewer.TwipsToPixels(size) < minimum)
    return -minimum;
  return size;
}

void PhaseA(TGIS_ParamsSectionVector &params, const TGIS_Viewer &viewer)
{
  TGIS_ParamsLine &line = *params.Line();
  line.SetWidth(AtLeastPixels(viewer, line.Width(), 3));
  line.SetColor(FlashRed);
  line.SetPattern(bsSolid);
  line.SetBitmap(nullptr);
  line.SetSymbol(nullptr);
  line.SetOutlineColor(FlashYellow);
  params.Area()->SetColor(FlashRed);
  TGIS_ParamsMarker &marker = *params.Marker();
  marker.SetSize(AtLeastPixels(viewer, marker.Size(), 5));
  marker.SetColor(FlashRed);
  marker.SetPattern(bsSolid);
  marker.SetBitmap(nullptr);
  marker.SetSymbol(nullptr);
  marker.SetOutlineColor(FlashYellow);
}

void PhaseB(TGIS_ParamsSectionVector &params)
{
  TGIS_ParamsLine &line = *params.Line();
  line.SetColor(FlashYellow);
  line.SetPattern(bsSolid);
  line.SetBitmap(nullptr);
  line.SetSymbol(nullptr);
  line.SetOutlineColor(FlashRed);
  TGIS_ParamsArea &area = *params.Area();
  area.SetColor(FlashYellow);
  area.SetPattern(bsSolid);
  area.SetBitmap(nullptr);
  area.SetSymbol(nullptr);
  area.SetOutlineColor(FlashRed);
  TGIS_ParamsMarker &marker = *params.Marker();
  marker.SetSize(-8);
  marker.SetColor(FlashYellow);
  marker.SetPattern(bsSolid);
  marker.SetBitmap(nullptr);
  marker.SetSymbol(nullptr);
  marker.SetOutlineColor(FlashRed);
}

} // namespace

void TGIS_Shape::Flash(std::int32_t times, std::int32_t delay)
{
  TGIS_Viewer *viewer = Viewer();
  if (!viewer || viewer->IsLocked())
    return;
  std::unique_ptr<TGIS_Shape> copy = CreateCopy();
  copy->SetLayer(FLayer);
  copy->SetParams(Params());
  copy->SetIsSelected(false);
  TGIS_ParamsSectionVector &params = *copy->Params();
  params.Line()->SetStyle(psSolid);
  params.Area()->SetPattern(bsSolid);
  copy->SetIgnoreSmartSize(true);

  TGIS_GDI *canvas = viewer->Canvas();
  const bool obtained = canvas ? canvas->AssignCanvasEx() : false;
  const bool onWindow = viewer->Device() == gisDeviceWindow;
  // The rounds wait through the viewer's busy pump: Esc (or Interrupt) ends the flash early.
  viewer->HourglassPrepare();
  struct Finish
  {
    TGIS_Viewer *viewer;
    TGIS_GDI *canvas;
    bool obtained;
    ~Finish()
    {
      viewer->HourglassRelease();
      if (canvas)
        canvas->ReleaseCanvas(obtained);
    }
  } finish{viewer, canvas, obtained};

  const std::int32_t pause = std::clamp<std::int32_t>(delay, 0, MaxFlashDelay);
  const auto wait = [&] {
    const std::int64_t start = viewer->Ticks();
    for (;;) {
      if (viewer->HourglassShakeEx())
        return false;
      const std::int64_t left = pause - (viewer->Ticks() - start);
      if (left <= 0)
        return true;
      QThread::msleep(unsigned(std::min<std::int64_t>(left, 10)));
    }
  };
  // Each phase is shown on the window at once: the copy is drawn outside a paint, which the window
  // would show only at its next repaint, after the flash.
  const auto drawCopy = [&] {
    try {
      copy->Draw();
    } catch (const EAbort &) {
    }
    if (onWindow)
      viewer->ControlShowSurface();
  };

  if (onWindow) {
    const std::int32_t rounds = std::clamp<std::int32_t>(times, 0, MaxFlashRounds);
    for (std::int32_t round = 0; round < rounds; ++round) {
      PhaseA(params, *viewer);
      drawCopy();
      if (!wait())
        break;
      PhaseB(params);
      drawCopy();
      if (!wait())
        break;
    }
  } else {
    PhaseA(params, *viewer);
    drawCopy();
  }
  copy->SetIgnoreSmartSize(false);
  if (onWindow && FLayer) {
    // The copy's extent through the layer's transform, the view rotation and into the viewer's
    // system: what its projected extent gives.
    viewer->InvalidateExtent(copy->ProjectedExtent(), false);
  }
}
