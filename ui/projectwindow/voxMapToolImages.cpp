/*
 * Sets the icons of a window's actions from a table that gives each action either a theme icon
 * name or a drawing function. The drawing functions work in a space of 24 x 24 units and rely on a
 * scope object, created first, that sets up scale and pen and restores the painter at the end. A
 * new image needs a table row and, if it is drawn, a function of the same signature.
 */
#include "ui/projectwindow/voxMapToolImages.h"

#include "app/voxThemeImages.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>

namespace {

// Draws in a box of 24 x 24 units, scaled to the image's size.
struct TImageUnits
{
  TImageUnits(QPainter &APainter, const QRectF &ABox) : Painter(APainter)
  {
    // Saved before any change, as the destructor restores exactly this state. The move to the
    // box's corner precedes the scaling, so it is in the caller's units. In a 48 x 48 box the
    // scale is 2, and the pen of 2 units draws 4 wide.
    Painter.save();
    Painter.translate(ABox.topLeft());
    Painter.scale(ABox.width() / 24.0, ABox.height() / 24.0);
    QPen pen = Painter.pen();
    pen.setWidthF(2.0);
    Painter.setPen(pen);
  }
  ~TImageUnits() { Painter.restore(); }
  QPainter &Painter;
};

void DrawMagnifier(QPainter &APainter, QPointF ACentre, double ARadius)
{
  APainter.drawEllipse(ACentre, ARadius, ARadius);
  // 0.7071 is about the cosine of 45 degrees, so the handle starts on the rim. With centre (13,
  // 12) and radius 5 it runs from about (16.5, 15.5) to (22.5, 21.5), still inside the 24 units.
  const double reach = ARadius * 0.7071;
  APainter.drawLine(ACentre + QPointF(reach, reach), ACentre + QPointF(reach + 6, reach + 6));
}

// A magnifier over a dashed frame: zooming by a dragged rectangle.
void DrawZoomMode(QPainter &APainter, const QRectF &ABox)
{
  TImageUnits units(APainter, ABox);
  QPen dashed = APainter.pen();
  dashed.setWidthF(1.5);
  dashed.setStyle(Qt::DashLine);
  // The inner save and restore confine the dashed pen to the frame; the magnifier is drawn with
  // the solid pen again.
  APainter.save();
  APainter.setPen(dashed);
  APainter.drawRect(QRectF(2, 2, 14, 11));
  APainter.restore();
  DrawMagnifier(APainter, {13, 12}, 5);
}

// Arrows to the four sides: moving the map.
void DrawPanMode(QPainter &APainter, const QRectF &ABox)
{
  TImageUnits units(APainter, ABox);
  APainter.drawLine(QPointF(12, 3), QPointF(12, 21));
  APainter.drawLine(QPointF(3, 12), QPointF(21, 12));
  // One arrowhead is turned about the centre in quarter turns. Its tip at (0, -9) falls on (12,
  // 3), (21, 12), (12, 21) and (3, 12), the ends of the two lines.
  for (int side = 0; side < 4; ++side) {
    APainter.save();
    APainter.translate(12, 12);
    APainter.rotate(90.0 * side);
    APainter.drawPolyline(QPolygonF({QPointF(-3.5, -5.5), QPointF(0, -9), QPointF(3.5, -5.5)}));
    APainter.restore();
  }
}

// A pointer's arrow: selecting and asking about features.
void DrawSelectMode(QPainter &APainter, const QRectF &ABox)
{
  TImageUnits units(APainter, ABox);
  QPainterPath arrow;
  arrow.moveTo(6, 3);
  arrow.lineTo(6, 19);
  arrow.lineTo(10, 15);
  arrow.lineTo(13, 21);
  arrow.lineTo(15.5, 20);
  arrow.lineTo(12.5, 14);
  arrow.lineTo(18, 14);
  // Draws the last edge, from (18, 14) back to the tip at (6, 3).
  arrow.closeSubpath();
  APainter.drawPath(arrow);
}

// A magnifier over a layer's sheet: zooming to the selected layer.
void DrawZoomToLayer(QPainter &APainter, const QRectF &ABox)
{
  TImageUnits units(APainter, ABox);
  APainter.drawPolygon(QPolygonF({QPointF(2, 8), QPointF(9, 4), QPointF(16, 8), QPointF(9, 12)}));
  DrawMagnifier(APainter, {13, 13}, 5);
}

// Rows of a list with their boxes: the table of contents.
void DrawTableOfContents(QPainter &APainter, const QRectF &ABox)
{
  TImageUnits units(APainter, ABox);
  for (const double y : {5.0, 12.0, 19.0}) {
    APainter.drawRect(QRectF(3, y - 2, 4, 4));
    APainter.drawLine(QPointF(10, y), QPointF(21, y));
  }
}

// Action must equal the object name of the QAction. Each row fills one of the other two fields and
// leaves the other null.
struct TMapToolImage
{
  const char *Action;
  const char *ThemeName;
  TvoxDrawnImage Drawn;
};

const TMapToolImage MapToolImages[] = {
    {"actShowOrHideToC", nullptr, DrawTableOfContents},
    {"actChangeMapCoordinateSystem", "applications-internet", nullptr},
    {"actAddLayers", "list-add", nullptr},
    {"actAddLayersFromProjectsFiles", "document-open", nullptr},
    {"actRemoveSelectedLayers", "list-remove", nullptr},
    {"actSetLayerProperties", "document-properties", nullptr},
    {"actResetSelectedLayers", "view-refresh", nullptr},
    {"actClearFormattingOfSelectedLayers", "edit-clear", nullptr},
    {"actZoomToExtent", "zoom-fit-best", nullptr},
    {"actZoomIn", "zoom-in", nullptr},
    {"actZoomOut", "zoom-out", nullptr},
    {"actZoomToLayer", nullptr, DrawZoomToLayer},
    {"actZoomMode", nullptr, DrawZoomMode},
    {"actPanMode", nullptr, DrawPanMode},
    {"actSelectMode", nullptr, DrawSelectMode},
    {"actZoomToFixedClientStartupVisibleExtend", "go-home", nullptr},
    {"actShowData", "x-office-spreadsheet", nullptr},
};

} // namespace

void voxSetMapToolImages(QObject *AOwner)
{
  // An action the owner does not have is skipped, so the table may name more commands than a
  // window offers.
  for (const TMapToolImage &image : MapToolImages)
    if (auto *action = AOwner->findChild<QAction *>(QString::fromLatin1(image.Action)))
      action->setIcon(voxThemeImage(image.ThemeName, image.Drawn));
}
