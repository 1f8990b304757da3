/*
 * Lets tests inspect what symbols draw as data, not just as pixels. Each override stores its
 * arguments first and then calls the base class, so the bitmap is still painted. Text, lines and
 * polygons also keep the font or the pen and brush values of that moment, which later changes to
 * the canvas do not touch.
 */
#pragma once

#include "gis/render/GisGdi32.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Graphic.h"

#include <QString>

#include <memory>
#include <vector>

// A GDI canvas on a bitmap that also records the primitives symbols call, with the pen and font
// state at the time of each call.
class RecordingCanvas : public TGIS_GDI32
{
public:
  struct Text
  {
    int X, Y;
    QString Value;
    TColor Color;
    int Size;
    QString Face;
  };
  struct Shape
  {
    std::vector<TPoint> Points;
    TColor PenColor;
    int PenWidth;
    TColor BrushColor;
  };
  struct Picture
  {
    TRect Rect;
    bool Transparent;
    double Angle;
    int Dx, Dy;
  };

  explicit RecordingCanvas(TBitmap *bitmap) : TGIS_GDI32(bitmap) {}

  void TextOut(int x, int y, const QString &text) override
  {
    Texts.push_back({x, y, text, Font()->Color(), Font()->Size(), Font()->Name()});
    TGIS_GDI32::TextOut(x, y, text);
  }
  void Polyline(std::span<const TPoint> points, int count) override
  {
    Lines.push_back(Record(points, count));
    TGIS_GDI32::Polyline(points, count);
  }
  // The using declaration below keeps any other Polygon overloads of the base class visible, which
  // this override would hide.
  void Polygon(std::span<const TPoint> points, int count) override
  {
    Polygons.push_back(Record(points, count));
    TGIS_GDI32::Polygon(points, count);
  }
  using TGIS_GDI32::Polygon;
  void DrawSymbol(const TRect &rect, TGraphic *graphic, bool transparent, double angle, int dx, int dy) override
  {
    Pictures.push_back({rect, transparent, angle, dx, dy});
    TGIS_GDI32::DrawSymbol(rect, graphic, transparent, angle, dx, dy);
  }

  std::vector<Text> Texts;
  std::vector<Shape> Lines;
  std::vector<Shape> Polygons;
  std::vector<Picture> Pictures;

private:
  Shape Record(std::span<const TPoint> points, int count)
  {
    // Copies the points, as the span need not outlive the call; count must not exceed its size.
    return {std::vector<TPoint>(points.begin(), points.begin() + count), Pen()->Color(), Pen()->Width(),
            Brush()->Color()};
  }
};

// A recording canvas on its own 24-bit bitmap, white at first.
struct RecordingCanvasOnBitmap
{
  explicit RecordingCanvasOnBitmap(int width = 200, int height = 120) : Bitmap(width, height, pf24bit)
  {
    Bitmap.ImageForWriting().fill(Qt::white);
    Canvas = std::make_unique<RecordingCanvas>(&Bitmap);
  }

  // Declared before Canvas, which draws on it, so that the canvas is destroyed first.
  TBitmap Bitmap;
  std::unique_ptr<RecordingCanvas> Canvas;
};
