#pragma once

// Pixel store layers over stores written into an SQLite database of a temporary folder, drawn by
// off-screen viewers beside the picture and grid layers drawing the sources the stores came from.

#include "tests/gis/sources/pixelstore/PixelStoreWriterFixture.h"

#include "gis/sources/pixelstore/GisLayerPixelStoreSqlite2.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"

#include <QImage>

#include <memory>

// A store layer with its protected state open to the tests.
class TTestPixelStoreLayer : public TGIS_LayerPixelStoreSqlite2
{
public:
  using TGIS_LayerPixelStoreAbstract2::PrepareCell;
  using TGIS_LayerPixel::colorNoData;
  using TGIS_LayerPixel::gridCol;
  using TGIS_LayerPixel::makeTransparent;
  using TGIS_LayerPixel::scaleX;
  using TGIS_LayerPixel::scaleY;
};

// The mean and largest difference of the colour channels of two images of one size.
struct TStoreImageDifference
{
  double Mean = 0;
  int Largest = 0;
};

class PixelStoreLayerFixture : public PixelStoreWriterFixture
{
protected:
  void SetUp() override
  {
    PixelStoreWriterFixture::SetUp();
    RegisterBuiltinLayerKinds();
  }

  // The layer the registry makes for the connector, opened; nil when no kind takes it.
  static std::unique_ptr<TGIS_LayerAbstract> RegistryLayer(const QString &connector)
  {
    std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QStringLiteral("store"), connector);
    if (layer)
      layer->Open();
    return layer;
  }

  // A connector embedded in a layer path: one line a "\n" (backslash, n), the extension last.
  static QString EmbeddedStoreConnector(const QString &connector)
  {
    return QStringLiteral("[VarovEDE Layer]\\n") +
           QString(connector).replace(QStringLiteral("\r\n"), QStringLiteral("\\n")) + QStringLiteral("\\n.dudiz");
  }

  // A store layer of the test class on the store, opened.
  std::unique_ptr<TTestPixelStoreLayer> OpenStoreLayer(const QString &layer) const
  {
    auto result = std::make_unique<TTestPixelStoreLayer>();
    result->SetPath(Connector(layer));
    result->SetName(layer);
    result->Open();
    return result;
  }

  // An off-screen viewer with a white background showing the extent.
  static std::unique_ptr<TGIS_ViewerBmp> StoreViewer(int width, int height)
  {
    auto viewer = std::make_unique<TGIS_ViewerBmp>(width, height);
    viewer->SetColor(TColor(0xFFFFFF));
    viewer->SetRestrictedDrag(false);
    return viewer;
  }

  static QImage Drawn(const TGIS_ViewerBmp &viewer)
  {
    return viewer.Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
  }

  static TStoreImageDifference Compare(const QImage &first, const QImage &second)
  {
    TStoreImageDifference d;
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size() || a.isNull()) {
      d.Mean = 1e9;
      d.Largest = 1 << 20;
      return d;
    }
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y);
        const QRgb q = b.pixel(x, y);
        for (const int c : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                            std::abs(qBlue(p) - qBlue(q))}) {
          sum += c;
          d.Largest = std::max(d.Largest, c);
        }
      }
    d.Mean = sum / (3.0 * a.width() * a.height());
    return d;
  }

  // Renders kept for looking at: written to the folder CARTEVA_RENDER_DIR names, when it is set.
  static void KeepRender(const QImage &image, const char *name)
  {
    const QByteArray where = qgetenv("CARTEVA_RENDER_DIR");
    if (!where.isEmpty())
      image.save(QString::fromLocal8Bit(where) + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
  }

  // A world file for a picture of the test stores' placement at the pixel size.
  static QByteArray WorldFile(double pixel, int32_t height)
  {
    return QStringLiteral("%1\n0\n0\n%2\n%3\n%4\n")
        .arg(pixel, 0, 'g', 17)
        .arg(-pixel, 0, 'g', 17)
        .arg(kLeft + pixel / 2, 0, 'g', 17)
        .arg(kBottom + height * pixel - pixel / 2, 0, 'g', 17)
        .toLatin1();
  }

  QString WriteFile(const QString &name, const QByteArray &bytes) const
  {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return file.fileName();
  }
};
