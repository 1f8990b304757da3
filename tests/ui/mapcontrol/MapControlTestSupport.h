#pragma once

#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisSubscribe.h"
#include "gis/render/GisGdi.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisPaintException.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// One offscreen widget application for the map control's tests; with a scale factor, its screens
// have that device-pixel ratio (the factor must be in place before the application exists).
class MapControlApplication : public ::testing::Environment
{
public:
  explicit MapControlApplication(const char *_name = "test_ui_mapcontrol", const char *_scaleFactor = nullptr)
      : FName(_name), FScaleFactor(_scaleFactor)
  {
  }
  void SetUp() override
  {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!FScaleFactor.isEmpty())
      qputenv("QT_SCALE_FACTOR", FScaleFactor);
    FArgv[0] = FName.data();
    FApplication = std::make_unique<QApplication>(FArgc, FArgv);
  }
  void TearDown() override { FApplication.reset(); }

private:
  QByteArray FName;
  QByteArray FScaleFactor;
  char *FArgv[2] = {nullptr, nullptr};
  int FArgc = 1;
  std::unique_ptr<QApplication> FApplication;
};

// An in-memory layer: a rectangle of one colour over its extent, with a record of its paints.
class TMapControlTestLayer : public TGIS_LayerAbstract
{
public:
  TMapControlTestLayer(const QString &_name, const TGIS_Extent &_extent, TColor _color)
      : SourceExtent(_extent), FillColor(_color)
  {
    SetName(_name);
    SetIncrementalPaint(true);
  }

  void StampAndReadConfig() override
  {
    TGIS_LayerAbstract::StampAndReadConfig();
    SetExtent(SourceExtent);
  }
  void RevertAll() override {}
  bool Draw() override { return false; }
  void Paint() override
  {
    (Viewer()->InIncrementalPaint() ? QuickPaints : FullPaints)++;
    if (BeforePaint)
      BeforePaint();
    TGIS_GDI *canvas = Viewer()->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FillColor);
    canvas->FillBackground(Viewer()->MapToScreenRect(SourceExtent));
  }

  TGIS_Extent SourceExtent;
  TColor FillColor;
  int QuickPaints = 0;
  int FullPaints = 0;
  std::function<void()> BeforePaint;
};

// Records what a viewer tells its subscribers.
class TMapControlTestSubscriber : public IGIS_Subscribe
{
public:
  void SubscribedEvent(TGIS_Object *, int32_t _event, void *) override { Events.push_back(_event); }
  std::vector<int32_t> Events;
};

// A shown map control of 400 x 300 client pixels without a frame, on a clock the test moves.
class MapControlTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Wnd = std::make_unique<TGIS_ViewerWnd>();
    Wnd->SetTickSource([this] { return Now; });
    Wnd->SetBorderStyle(gisBorderNone);
    Wnd->resize(400, 300);
    Wnd->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Wnd.get()));
    Settle();
  }
  void TearDown() override { Wnd.reset(); }

  TMapControlTestLayer *AddMapLayer(const QString &_name, const TGIS_Extent &_extent, TColor _color)
  {
    auto *layer = static_cast<TMapControlTestLayer *>(
        Wnd->Add(std::make_unique<TMapControlTestLayer>(_name, _extent, _color)));
    return layer;
  }
  // A map of 4000 x 3000 units (full zoom 0.1) shown at zoom 1 about its middle.
  TMapControlTestLayer *AddWorldAndZoomIn()
  {
    TMapControlTestLayer *layer = AddMapLayer("world", {0, 0, 4000, 3000}, clGreen);
    Wnd->FullExtent();
    Wnd->SetVisibleExtent({1800, 1350, 2200, 1650});
    Settle();
    return layer;
  }
  // Runs what the control queued (its render).
  void Settle()
  {
    for (int i = 0; i < 3; ++i)
      QCoreApplication::processEvents();
  }
  void Press(QPoint _pt, Qt::MouseButton _button = Qt::LeftButton)
  {
    QTest::mousePress(Wnd.get(), _button, Qt::NoModifier, _pt);
    Settle();
  }
  void MoveTo(QPoint _pt, Qt::MouseButtons _buttons = Qt::LeftButton)
  {
    QMouseEvent move(QEvent::MouseMove, QPointF(_pt), Wnd->mapToGlobal(QPointF(_pt)), Qt::NoButton, _buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(Wnd.get(), &move);
    Settle();
  }
  void Release(QPoint _pt, Qt::MouseButton _button = Qt::LeftButton)
  {
    QTest::mouseRelease(Wnd.get(), _button, Qt::NoModifier, _pt);
    Settle();
  }
  // The map point at the middle of the window.
  TGIS_Point MiddlePoint() const { return Wnd->ScreenToMapEx({200, 150}); }

  int64_t Now = 1'000'000;
  std::unique_ptr<TGIS_ViewerWnd> Wnd;
};
