// Draws the legend's six node pictures (16 x 16 PNG files) into the folder given as the only
// argument: a plain layer, a project, a vector layer, a raster layer, a web map layer and a
// sub-layer. Run once; the pictures are committed in ui/legend/images/.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <cstdio>
#include <functional>

namespace {

constexpr int PictureSize = 16;

const QColor Outline(40, 40, 40);

// A sheet seen at an angle: the shape every layer picture starts from.
QPolygonF SheetAt(double ATop)
{
  return QPolygonF({QPointF(8, ATop), QPointF(15, ATop + 3.5), QPointF(8, ATop + 7), QPointF(1, ATop + 3.5)});
}

void DrawSheet(QPainter &APainter, double ATop, const QColor &AFill)
{
  APainter.setPen(QPen(Outline, 1));
  APainter.setBrush(AFill);
  APainter.drawPolygon(SheetAt(ATop));
}

void DrawLayer(QPainter &APainter)
{
  DrawSheet(APainter, 7.5, QColor(150, 170, 200));
  DrawSheet(APainter, 4.5, QColor(200, 215, 235));
  DrawSheet(APainter, 1.5, QColor(245, 245, 250));
}

void DrawProject(QPainter &APainter)
{
  // A folder holding layers.
  APainter.setPen(QPen(Outline, 1));
  APainter.setBrush(QColor(235, 190, 80));
  APainter.drawPolygon(QPolygonF({QPointF(0.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(15.5, 5),
                                  QPointF(15.5, 14.5), QPointF(0.5, 14.5)}));
  DrawSheet(APainter, 6.5, QColor(150, 170, 200));
  DrawSheet(APainter, 4.5, QColor(245, 245, 250));
}

void DrawVector(QPainter &APainter)
{
  // A polygon with its vertices.
  const QPolygonF ring({QPointF(2, 12), QPointF(4, 3), QPointF(12, 2), QPointF(14, 9), QPointF(8, 14)});
  APainter.setPen(QPen(QColor(20, 110, 40), 1.5));
  APainter.setBrush(QColor(120, 200, 120));
  APainter.drawPolygon(ring);
  APainter.setPen(Qt::NoPen);
  APainter.setBrush(QColor(200, 30, 30));
  for (const QPointF &vertex : ring)
    APainter.drawRect(QRectF(vertex.x() - 1.5, vertex.y() - 1.5, 3, 3));
}

void DrawRaster(QPainter &APainter)
{
  // A grid of cells in a few colours.
  const QColor cells[] = {QColor(40, 120, 200), QColor(90, 170, 90), QColor(230, 200, 90), QColor(180, 110, 60)};
  APainter.setPen(Qt::NoPen);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      APainter.setBrush(cells[(row * 3 + column * 2 + row * column) % 4]);
      APainter.drawRect(column * 4, row * 4, 4, 4);
    }
  APainter.setPen(QPen(Outline, 1));
  APainter.setBrush(Qt::NoBrush);
  APainter.drawRect(QRectF(0.5, 0.5, 15, 15));
}

void DrawWeb(QPainter &APainter)
{
  // A globe with its meridians and parallels.
  APainter.setPen(QPen(QColor(20, 60, 130), 1));
  APainter.setBrush(QColor(110, 170, 230));
  APainter.drawEllipse(QRectF(1, 1, 14, 14));
  APainter.setBrush(Qt::NoBrush);
  APainter.drawEllipse(QRectF(5, 1, 6, 14));
  APainter.drawLine(QPointF(8, 1), QPointF(8, 15));
  APainter.drawLine(QPointF(1, 8), QPointF(15, 8));
  APainter.drawLine(QPointF(2.5, 4.5), QPointF(13.5, 4.5));
  APainter.drawLine(QPointF(2.5, 11.5), QPointF(13.5, 11.5));
}

void DrawSubLayer(QPainter &APainter)
{
  // A branch leading to one sheet.
  APainter.setPen(QPen(Outline, 1));
  APainter.drawLine(QPointF(2.5, 1), QPointF(2.5, 9.5));
  APainter.drawLine(QPointF(2.5, 9.5), QPointF(6, 9.5));
  APainter.setBrush(QColor(200, 215, 235));
  APainter.drawPolygon(QPolygonF({QPointF(11, 5.5), QPointF(15.5, 8.5), QPointF(11, 11.5), QPointF(6.5, 8.5)}));
}

struct TLegendPicture
{
  const char *Name;
  std::function<void(QPainter &)> Draw;
};

} // namespace

int main(int argc, char **argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  const TLegendPicture pictures[] = {{"LAYER", DrawLayer},   {"LAYER_PROJECT", DrawProject},
                                     {"LAYER_VECTOR", DrawVector}, {"LAYER_RASTER", DrawRaster},
                                     {"LAYER_WMS", DrawWeb},    {"LAYER_SUBLAYER", DrawSubLayer}};
  for (const TLegendPicture &picture : pictures) {
    QImage image(PictureSize, PictureSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      picture.Draw(painter);
    }
    const QString path = folder.filePath(QString::fromLatin1(picture.Name) + QStringLiteral(".png"));
    if (!image.save(path, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
