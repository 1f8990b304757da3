// Draws the two pictures the program ships for its splash and about window into a folder:
// AboutFormOldStyleImage (470 x 220, PNG with a palette) and AboutFormNewStyleImage (470 x 220,
// PNG, RGB without alpha). The texts of the window are drawn over the dark band along the bottom.
//
// Run once, the results are committed under app/resources/rcdata:
//   g++ -std=c++20 -fPIC tools/splash_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/splash_pictures
//   QT_QPA_PLATFORM=offscreen /tmp/splash_pictures app/resources/rcdata

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

constexpr int Width = 470;
constexpr int Height = 220;

// A closed, gently wavy ring around the centre, like a contour line.
QPainterPath Contour(QPointF centre, double rx, double ry, double wobble, double phase)
{
  QPainterPath path;
  for (int i = 0; i <= 120; ++i) {
    const double t = 2 * M_PI * i / 120;
    const double r = 1 + wobble * std::sin(3 * t + phase) + wobble / 2 * std::sin(5 * t - phase);
    const QPointF p(centre.x() + rx * r * std::cos(t), centre.y() + ry * r * std::sin(t));
    if (i == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  path.closeSubpath();
  return path;
}

void Graticule(QPainter &painter, const QColor &color)
{
  painter.setPen(QPen(color, 1));
  for (int x = 0; x < Width; x += 47)
    painter.drawLine(x, 0, x, Height);
  for (int y = 0; y < Height; y += 44)
    painter.drawLine(0, y, Width, y);
}

void Title(QPainter &painter, const QPointF &at, const QColor &color, bool shadow)
{
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(46);
  font.setBold(true);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  painter.setFont(font);
  if (shadow) {
    painter.setPen(QColor(0, 0, 0, 110));
    painter.drawText(at + QPointF(2, 2), QStringLiteral("Carteva"));
  }
  painter.setPen(color);
  painter.drawText(at, QStringLiteral("Carteva"));
}

// A compass needle in a ring.
void Compass(QPainter &painter, QPointF centre, double radius, const QColor &color)
{
  painter.setPen(QPen(color, 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(centre, radius, radius);
  QPainterPath north;
  north.moveTo(centre + QPointF(0, -radius * 0.85));
  north.lineTo(centre + QPointF(radius * 0.22, 0));
  north.lineTo(centre + QPointF(-radius * 0.22, 0));
  north.closeSubpath();
  painter.fillPath(north, color);
  QPainterPath south;
  south.moveTo(centre + QPointF(0, radius * 0.85));
  south.lineTo(centre + QPointF(radius * 0.22, 0));
  south.lineTo(centre + QPointF(-radius * 0.22, 0));
  south.closeSubpath();
  painter.setPen(QPen(color, 1));
  painter.drawPath(south);
}

QImage OldStyle()
{
  QImage picture(Width, Height, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, Height);
  sky.setColorAt(0, QColor(18, 72, 96));
  sky.setColorAt(1, QColor(8, 36, 50));
  painter.fillRect(picture.rect(), sky);
  Graticule(painter, QColor(255, 255, 255, 22));
  for (int i = 0; i < 7; ++i)
    painter.strokePath(Contour(QPointF(345, 95), 28 + 19 * i, 18 + 12 * i, 0.06 + 0.01 * i, 0.7 * i),
                       QPen(QColor(120, 200, 210, 150 - 15 * i), 1.2));
  Compass(painter, QPointF(345, 95), 16, QColor(235, 200, 120));
  Title(painter, QPointF(24, 78), Qt::white, false);
  painter.setPen(QPen(QColor(235, 200, 120), 2));
  painter.drawLine(26, 92, 200, 92);
  // The band behind the two text rows (5 pixels from the sides and the bottom).
  painter.fillRect(QRect(0, 176, Width, Height - 176), QColor(4, 20, 28, 210));
  painter.end();
  return picture.convertToFormat(QImage::Format_Indexed8);
}

QImage NewStyle()
{
  QImage picture(Width, Height, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QRadialGradient sea(QPointF(120, 60), 420);
  sea.setColorAt(0, QColor(96, 170, 205));
  sea.setColorAt(1, QColor(32, 88, 128));
  painter.fillRect(picture.rect(), sea);
  // Land with its height bands.
  const QColor bands[] = {QColor(214, 204, 160), QColor(174, 196, 128), QColor(128, 170, 104), QColor(100, 140, 88),
                          QColor(150, 128, 92)};
  for (int i = 0; i < 5; ++i)
    painter.fillPath(Contour(QPointF(330, 110), 150 - 27 * i, 100 - 17 * i, 0.09, 0.5 + 0.4 * i), bands[i]);
  for (int i = 0; i < 5; ++i)
    painter.strokePath(Contour(QPointF(330, 110), 150 - 27 * i, 100 - 17 * i, 0.09, 0.5 + 0.4 * i),
                       QPen(QColor(60, 60, 40, 90), 0.8));
  Graticule(painter, QColor(255, 255, 255, 40));
  Compass(painter, QPointF(430, 36), 15, QColor(255, 255, 255, 220));
  Title(painter, QPointF(25, 70), Qt::white, true);
  // The band behind the two text rows (25 pixels from the sides and the bottom).
  QLinearGradient band(0, 140, 0, Height);
  band.setColorAt(0, QColor(10, 30, 45, 0));
  band.setColorAt(0.25, QColor(10, 30, 45, 200));
  band.setColorAt(1, QColor(10, 30, 45, 235));
  painter.fillRect(QRect(0, 140, Width, Height - 140), band);
  painter.end();
  return picture.convertToFormat(QImage::Format_RGB888);
}

} // namespace

int main(int argc, char **argv)
{
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: splash_pictures <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const bool written = OldStyle().save(folder + QStringLiteral("/AboutFormOldStyleImage"), "PNG") &&
                       NewStyle().save(folder + QStringLiteral("/AboutFormNewStyleImage"), "PNG");
  return written ? 0 : 1;
}
