#include "tests/support/MapServerEnvironment.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/TestHttpServer.h"

#include "gis/core/GisException.h"
#include "gis/core/GisGlobalOptions.h"
#include "gis/core/GisResource.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/sources/web/GisFileWMS.h"
#include "gis/sources/web/GisLayerWMS.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisPaintException.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Bitmap.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

// The WMS layer against MapServer behind lighttpd on 127.0.0.1 (opening, drawing, feature
// information), with curl as an independent client of the same requests, and against canned answers
// of a small test server for what MapServer does not answer (HTML, damaged pictures, silence).

namespace {

[[maybe_unused]] const bool kWmsLayerEnvironmentRegistered = (TMapServerEnvironment::Get(), true);

constexpr QRgb kWmsLayerLand = 0xC8C896;  // the mapfile's country fill, 200 200 150
constexpr QRgb kWmsLayerSea = 0xFFFFFF;   // the mapfile's white background

TMapServerEnvironment &WmsLayerEnv() { return TMapServerEnvironment::Get(); }

QString WmsLayerService(const char *_version)
{
  return WmsLayerEnv().PlainUrl(QStringLiteral("/wms?SERVICE=WMS&VERSION=") + QLatin1String(_version));
}

// An off-screen viewer in the coordinate system, white, showing exactly what it is told to.
std::unique_ptr<TGIS_ViewerBmp> WmsLayerViewer(int32_t _epsg, int _width = 400, int _height = 200)
{
  RegisterBuiltinLayerKinds();
  auto viewer = std::make_unique<TGIS_ViewerBmp>(_width, _height);
  viewer->SetColor(TColor(0xFFFFFF));
  viewer->SetRestrictedDrag(false);
  viewer->SetCSByEPSG(_epsg);
  return viewer;
}

// The layer the registry makes for the path, added to (and so opened in) the viewer.
TGIS_LayerWMS *WmsLayerAdd(TGIS_Viewer &_viewer, const QString &_path)
{
  std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(QStringLiteral("wms"), _path);
  EXPECT_NE(dynamic_cast<TGIS_LayerWMS *>(made.get()), nullptr) << _path.toStdString();
  if (!dynamic_cast<TGIS_LayerWMS *>(made.get()))
    return nullptr;
  return static_cast<TGIS_LayerWMS *>(_viewer.Add(std::move(made)));
}

// The message with which opening the path in a 4326 viewer fails; empty when it opens.
QString WmsLayerOpeningError(const QString &_path)
{
  auto viewer = WmsLayerViewer(4326);
  try {
    WmsLayerAdd(*viewer, _path);
  } catch (const EGIS_Exception &e) {
    return e.Message();
  }
  return QString();
}

// Draws the viewer; the paint failures it reported.
QStringList WmsLayerDraw(TGIS_ViewerBmp &_viewer)
{
  QStringList failures;
  _viewer.OnPaintException = [&](TGIS_Object *, const EGIS_PaintException &_e) { failures.append(_e.Message()); };
  _viewer.Draw();
  _viewer.OnPaintException = nullptr;
  return failures;
}

QImage WmsLayerDrawn(const TGIS_ViewerBmp &_viewer)
{
  return _viewer.Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
}

int WmsLayerCount(const QImage &_image, QRgb _colour)
{
  int count = 0;
  for (int y = 0; y < _image.height(); ++y)
    for (int x = 0; x < _image.width(); ++x)
      count += (_image.pixel(x, y) & 0xFFFFFF) == _colour;
  return count;
}

QString WmsLayerConnectorFile(const QTemporaryDir &_dir, const QString &_name, const QStringList &_entries)
{
  const QString path = _dir.filePath(_name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(("[VarovEDE Layer]\n" + _entries.join(QLatin1Char('\n')) + "\n").toUtf8());
  return path;
}

// The answer curl gets for the address.
QByteArray WmsLayerCurl(const QString &_url)
{
  const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
  if (curl.isEmpty()) {
    ADD_FAILURE() << "curl is missing: install the package curl (scripts/deps.sh)";
    return QByteArray();
  }
  QProcess process;
  process.start(curl, {QStringLiteral("-s"), _url});
  process.waitForFinished(60000);
  return process.readAllStandardOutput();
}

int WmsLayerRequests(const QString &_text) { return WmsLayerEnv().CountPlainRequests(_text); }

QByteArray WmsLayerPng(const QImage &_image)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  _image.save(&buffer, "PNG");
  return bytes;
}

// A GetMap address of the test server, which the layer opens without asking for capabilities.
QString WmsLayerCannedMap(const TTestHttpServer &_server, const QString &_extra = QString())
{
  return _server.Url(QStringLiteral("/map?SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&LAYERS=a&SRS=EPSG:4326"
                                    "&BBOX=-10,40,10,55&FORMAT=image/png&WIDTH=10&HEIGHT=10") +
                     _extra);
}

class WmsLayer : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Each test may run alone: the layer kinds a path is made into are registered here.
    RegisterBuiltinLayerKinds();
    const QString error = WmsLayerEnv().Start();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }
};

} // namespace

// A connector file, the same connector embedded in the path and the service's address all open as
// the WMS layer, with a sub-layer per named WMS layer of which the default one is active, in the
// viewer's coordinate system when the service offers it.
TEST_F(WmsLayer, OpensFromConnectorsAndAddresses)
{
  QTemporaryDir dir;
  const QString service = WmsLayerService("1.1.1");
  const QString file = WmsLayerConnectorFile(dir, QStringLiteral("world.ruvuz"),
                                             {QStringLiteral("Storage=WMS"), QStringLiteral("Url=") + service,
                                              QStringLiteral("Info=Sample"), QStringLiteral("Copyright=Natural Earth")});
  const QString embedded = QStringLiteral("[VarovEDE Layer]\\nStorage=WMS\\nUrl=") + service + QStringLiteral("\\n.ruvuz");
  const QString bare = WmsLayerEnv().PlainUrl(QStringLiteral("/wms"));
  for (const QString &path : {file, embedded, service, bare}) {
    for (const int32_t epsg : {4326, 3857}) {
      SCOPED_TRACE(path.toStdString() + " in " + std::to_string(epsg));
      auto viewer = WmsLayerViewer(epsg);
      TGIS_LayerWMS *layer = WmsLayerAdd(*viewer, path);
      ASSERT_NE(layer, nullptr);
      EXPECT_EQ(layer->CS()->EPSG(), epsg);
      EXPECT_EQ(layer->Service()->SelectedSRS(), QStringLiteral("EPSG:%1").arg(epsg));
      EXPECT_FALSE(GisIsEmptyExtent(layer->Extent()));
      const double halfWidth = epsg == 4326 ? 180 : 20037508.34;
      EXPECT_NEAR(layer->Extent().XMin, -halfWidth, halfWidth / 100);
      EXPECT_NEAR(layer->Extent().XMax, halfWidth, halfWidth / 100);
      ASSERT_NE(layer->SubLayers(), nullptr);
      QStringList names;
      QStringList active;
      for (const auto &sub : *layer->SubLayers()) {
        names.append(sub->Name());
        if (sub->Active())
          active.append(sub->Name());
      }
      EXPECT_EQ(names, QStringList({"naturalearth", "world", "countries", "disputed_borders"}));
      EXPECT_EQ(active, QStringList({"countries"}));
      EXPECT_EQ(layer->ImageFormat(), QStringLiteral("image/png"));
      EXPECT_EQ(layer->FoundSRS().Lines().mid(0, 2), QStringList({"EPSG:4326", "EPSG:3857"}));
      EXPECT_EQ(layer->MaxTileSize().X, 1999);  // version 1.1.1 states no limit
      EXPECT_EQ(layer->TimeOut(), 40000);
    }
  }
  auto viewer = WmsLayerViewer(4326);
  TGIS_LayerWMS *layer = WmsLayerAdd(*viewer, file);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->FileInfo(), QStringLiteral("OpenGIS Web Map Service (WMS)\n\rSample\n\rNatural Earth"));
  EXPECT_EQ(layer->FileCopyrights(), QStringLiteral("Natural Earth"));
}

// A coordinate system is taken only when the service states a box for it.
TEST_F(WmsLayer, TakesOnlyTheServicesCoordinateSystems)
{
  auto viewer = WmsLayerViewer(4326);
  TGIS_LayerWMS *layer = WmsLayerAdd(*viewer, WmsLayerService("1.3.0"));
  ASSERT_NE(layer, nullptr);
  layer->SetCS(TGIS_CSFactory::ByEPSG(3857));
  EXPECT_EQ(layer->CS()->EPSG(), 3857);
  EXPECT_EQ(layer->Service()->SelectedSRS(), QStringLiteral("EPSG:3857"));
  EXPECT_GT(layer->Extent().XMax, 1e7);
  layer->SetCS(TGIS_CSFactory::ByEPSG(2180));
  EXPECT_EQ(layer->CS()->EPSG(), 3857);
  layer->SetCS(nullptr);
  EXPECT_EQ(layer->CS()->EPSG(), 3857);
}

// The picture drawn is MapServer's answer to the request the layer made, pixel for pixel.
TEST_F(WmsLayer, DrawsTheServersAnswer)
{
  for (const char *version : {"1.1.1", "1.3.0"}) {
    SCOPED_TRACE(version);
    auto viewer = WmsLayerViewer(4326);
    TGIS_LayerWMS *layer = WmsLayerAdd(*viewer, WmsLayerService(version));
    ASSERT_NE(layer, nullptr);
    viewer->SetVisibleExtent({-20, 30, 20, 50});
    EXPECT_EQ(WmsLayerDraw(*viewer), QStringList());
    const QString url = layer->LastUrl();
    EXPECT_TRUE(url.contains(QStringLiteral("REQUEST=GetMap"))) << url.toStdString();
    EXPECT_TRUE(url.contains(QStringLiteral("WIDTH=400&HEIGHT=200"))) << url.toStdString();
    EXPECT_TRUE(layer->FileInfo().endsWith(QStringLiteral("LastUrl:\r\n") + url));
    // The answer is transparent where no country is: the viewer's white shows through.
    const QImage png = QImage::fromData(WmsLayerCurl(url), "PNG");
    ASSERT_EQ(png.size(), QSize(400, 200));
    EXPECT_TRUE(png.hasAlphaChannel());
    QImage answer(png.size(), QImage::Format_RGB32);
    answer.fill(Qt::white);
    QPainter(&answer).drawImage(0, 0, png);
    const QImage drawn = WmsLayerDrawn(*viewer);
    int differing = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 400; ++x) {
        const QRgb a = answer.pixel(x, y);
        const QRgb d = drawn.pixel(x, y);
        // Blending the edges over the background may round differently by a level or two.
        differing += std::abs(qRed(a) - qRed(d)) > 2 || std::abs(qGreen(a) - qGreen(d)) > 2 ||
                     std::abs(qBlue(a) - qBlue(d)) > 2;
      }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(WmsLayerCount(drawn, kWmsLayerLand), 10000);
    EXPECT_GT(WmsLayerCount(drawn, kWmsLayerSea), 10000);
  }
}

// In both versions the countries fall where the shapefile layer draws them: land and sea agree on
// nearly every pixel (a swapped box would show another part of the world).
TEST_F(WmsLayer, CountriesFallWhereTheShapefileDrawsThem)
{
  const TGIS_Extent europe{-10, 30, 30, 50};
  auto shapes = WmsLayerViewer(4326);
  shapes->Add(CreateLayerForPath(QStringLiteral("countries"),
                                 QStringLiteral(CARTEVA_SOURCE_DIR "/data/naturalearth/countries.shp")));
  shapes->SetVisibleExtent(europe);
  shapes->Draw();
  const QImage reference = WmsLayerDrawn(*shapes);
  for (const char *version : {"1.1.1", "1.3.0"}) {
    SCOPED_TRACE(version);
    auto viewer = WmsLayerViewer(4326);
    ASSERT_NE(WmsLayerAdd(*viewer, WmsLayerService(version)), nullptr);
    viewer->SetVisibleExtent(europe);
    EXPECT_EQ(WmsLayerDraw(*viewer), QStringList());
    const QImage drawn = WmsLayerDrawn(*viewer);
    int agreeing = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 400; ++x)
        agreeing += ((drawn.pixel(x, y) & 0xFFFFFF) == kWmsLayerSea) == ((reference.pixel(x, y) & 0xFFFFFF) == kWmsLayerSea);
    EXPECT_GT(agreeing, 400 * 200 * 97 / 100);
    // Probes on either side of coastlines: Sardinia and the sea west of it, Crete and the sea north of
    // it, the Spanish coast at Valencia and the sea east of it.
    const auto pixelOf = [&](double _lon, double _lat) {
      return drawn.pixel(int((_lon - europe.XMin) * 10), int((europe.YMax - _lat) * 10)) & 0xFFFFFF;
    };
    EXPECT_EQ(pixelOf(9.0, 40.0), kWmsLayerLand);
    EXPECT_EQ(pixelOf(7.0, 40.0), kWmsLayerSea);
    EXPECT_EQ(pixelOf(24.9, 35.2), kWmsLayerLand);
    EXPECT_EQ(pixelOf(24.9, 36.5), kWmsLayerSea);
    EXPECT_EQ(pixelOf(-0.8, 39.5), kWmsLayerLand);
    EXPECT_EQ(pixelOf(0.5, 39.5), kWmsLayerSea);
  }
}

// A GetMap address opens without a capabilities request, with its layers, format, box and code.
TEST_F(WmsLayer, AGetMapAddressOpensAsItStands)
{
  const int capabilitiesBefore = WmsLayerRequests(QStringLiteral("REQUEST=GetCapabilities"));
  auto viewer = WmsLayerViewer(4326);
  TGIS_LayerWMS *layer = WmsLayerAdd(
      *viewer, WmsLayerEnv().PlainUrl(QStringLiteral("/wms?SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap"
                                                     "&LAYERS=countries,disputed_borders&SRS=EPSG:4326"
                                                     "&BBOX=-10,40,10,55&FORMAT=image/jpeg&WIDTH=10&HEIGHT=10")));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(WmsLayerRequests(QStringLiteral("REQUEST=GetCapabilities")), capabilitiesBefore);
  EXPECT_EQ(layer->UseLayers().Lines(), QStringList({"countries", "disputed_borders"}));
  ASSERT_NE(layer->SubLayers(), nullptr);
  ASSERT_EQ(layer->SubLayers()->size(), 2u);
  EXPECT_TRUE(layer->SubLayers()->at(1)->Active());
  EXPECT_EQ(layer->ImageFormat(), QStringLiteral("image/jpeg"));
  EXPECT_EQ(layer->CS()->EPSG(), 4326);
  EXPECT_TRUE(GisIsSameExtent(layer->Extent(), TGIS_Extent{-10, 40, 10, 55}));

  // Its picture is a JPEG, read by the kernel's own decoder.
  viewer->SetVisibleExtent({-10, 40, 10, 50});
  EXPECT_EQ(WmsLayerDraw(*viewer), QStringList());
  EXPECT_TRUE(layer->LastUrl().contains(QStringLiteral("FORMAT=image/jpeg")));
  const QImage drawn = WmsLayerDrawn(*viewer);
  const QRgb france = drawn.pixel(int((2.0 + 10) * 20), int((50 - 46.5) * 20));
  EXPECT_NEAR(qRed(france), 200, 12);
  EXPECT_NEAR(qBlue(france), 150, 12);
}

// A window wider than the service's MaxWidth (MAXSIZE 1000) asks for an image reduced by one factor
// on both sides, with the box unchanged; a visible part of 10 pixels or less asks for nothing.
TEST_F(WmsLayer, ImageSizeFollowsTheServiceLimits)
{
  auto wide = WmsLayerViewer(4326, 1600, 800);
  TGIS_LayerWMS *layer = WmsLayerAdd(*wide, WmsLayerService("1.3.0"));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->MaxTileSize().X, 1000);
  wide->SetVisibleExtent({-40, -10, 40, 30});
  EXPECT_EQ(WmsLayerDraw(*wide), QStringList());
  // Version 1.3.0 writes EPSG:4326 boxes latitude first.
  EXPECT_EQ(WmsLayerRequests(QStringLiteral("BBOX=-10,-40,30,40&FORMAT=image/png&WIDTH=1000&HEIGHT=500&")), 1);
  EXPECT_GT(WmsLayerCount(WmsLayerDrawn(*wide), kWmsLayerLand), 100000);

  auto small = WmsLayerViewer(4326);
  ASSERT_NE(WmsLayerAdd(*small, WmsLayerService("1.1.1")), nullptr);
  const int before = WmsLayerRequests(QStringLiteral("REQUEST=GetMap"));
  small->SetVisibleExtent({175, 0, 535, 180});  // the layer ends 5 degrees (6 pixels) into the view
  EXPECT_EQ(WmsLayerDraw(*small), QStringList());
  EXPECT_EQ(WmsLayerRequests(QStringLiteral("REQUEST=GetMap")), before);
}

// The connector's keys and the process-wide size switches shape the requests: Dpi scales the image,
// the switches (which win over the keys) limit it, a text that is no number gives the service's limit.
TEST_F(WmsLayer, ConnectorKeysAndSwitchesShapeTheRequest)
{
  QTemporaryDir dir;
  struct TCase
  {
    QStringList Keys;
    const char *MaxWidthSwitch;
    const char *Request;
    int32_t Limit;
  };
  const TCase cases[] = {
      {{QStringLiteral("Dpi=48")}, "", "WIDTH=200&HEIGHT=100&", 1999},
      {{QStringLiteral("Dpi=0")}, "", "WIDTH=400&HEIGHT=200&", 1999},
      {{QStringLiteral("MaxWidth=100"), QStringLiteral("MaxHeight=100")}, "", "WIDTH=100&HEIGHT=50&", 100},
      {{QStringLiteral("MaxWidth=100"), QStringLiteral("MaxHeight=100")}, "300", "WIDTH=300&HEIGHT=150&", 300},
      {{QStringLiteral("MaxWidth=100"), QStringLiteral("MaxHeight=100")}, "many", "WIDTH=400&HEIGHT=200&", 1999},
  };
  int made = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Keys.join(u',').toStdString() + " / " + c.MaxWidthSwitch);
    GisGlobalOptions().SetValues(QStringLiteral("TGIS_LayerWMS.MaxWidth"), QString::fromLatin1(c.MaxWidthSwitch));
    GisGlobalOptions().SetValues(QStringLiteral("TGIS_LayerWMS.MaxHeight"), QString::fromLatin1(c.MaxWidthSwitch));
    const QString connector = WmsLayerConnectorFile(
        dir, QStringLiteral("keys%1.ruvuz").arg(++made),
        QStringList{QStringLiteral("Storage=WMS"), QStringLiteral("Url=") + WmsLayerService("1.1.1"),
                    QStringLiteral("Caption=World map"), QStringLiteral("IgnoreInternalURI=YES")} +
            c.Keys);
    auto viewer = WmsLayerViewer(4326);
    TGIS_LayerWMS *layer = WmsLayerAdd(*viewer, connector);
    GisGlobalOptions().SetValues(QStringLiteral("TGIS_LayerWMS.MaxWidth"), QString());
    GisGlobalOptions().SetValues(QStringLiteral("TGIS_LayerWMS.MaxHeight"), QString());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Name(), QStringLiteral("World map"));
    EXPECT_EQ(layer->Caption(), QStringLiteral("World map"));
    EXPECT_TRUE(layer->IgnoreInternalURI());
    EXPECT_EQ(layer->MaxTileSize().X, c.Limit);
    viewer->SetVisibleExtent({-20, 30, 20, 50});
    EXPECT_EQ(WmsLayerDraw(*viewer), QStringList());
    EXPECT_TRUE(layer->LastUrl().contains(QLatin1String(c.Request))) << layer->LastUrl().toStdString();
  }

  // An address naming its layers offers those alone, in the system of the first one.
  auto viewer = WmsLayerViewer(3857);
  TGIS_LayerWMS *layer = WmsLayerAdd(*viewer, WmsLayerService("1.1.1") + QStringLiteral("&LAYERS=disputed_borders"));
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->SubLayers()->size(), 1u);
  EXPECT_EQ(layer->SubLayers()->front()->Name(), QStringLiteral("disputed_borders"));
  EXPECT_TRUE(layer->SubLayers()->front()->Active());
  EXPECT_EQ(layer->CS()->EPSG(), 4326);
}

// "NE" swaps the box for every code, from the connector or the process-wide switch, which wins.
TEST_F(WmsLayer, AxisOrderNESwapsEveryCode)
{
  QTemporaryDir dir;
  struct TCase
  {
    const char *Key;
    const char *Switch;
    bool Swapped;
  };
  const TCase cases[] = {{"NE", "", true}, {"EN", "", false}, {"EN", "NE", true}, {"NE", "EN", false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Key) + "/" + c.Switch);
    GisGlobalOptions().SetValues(QStringLiteral("TGIS_LayerWMS.AxisOrder"), QString::fromLatin1(c.Switch));
    const QString connector = WmsLayerConnectorFile(
        dir, QStringLiteral("swap.ruvuz"),
        {QStringLiteral("Storage=WMS"), QStringLiteral("Url=") + WmsLayerService("1.1.1"),
         QStringLiteral("AxisOrder=") + QLatin1String(c.Key)});
    auto viewer = WmsLayerViewer(3857);
    TGIS_LayerWMS *layer = WmsLayerAdd(*viewer, connector);
    GisGlobalOptions().SetValues(QStringLiteral("TGIS_LayerWMS.AxisOrder"), QString());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->InverseXY(), c.Swapped);
    viewer->SetVisibleExtent({0, 4000000, 2000000, 5000000});
    WmsLayerDraw(*viewer);
    const QString box = c.Swapped ? QStringLiteral("BBOX=4000000,0,5000000,2000000&")
                                  : QStringLiteral("BBOX=0,4000000,2000000,5000000&");
    EXPECT_TRUE(layer->LastUrl().contains(box)) << layer->LastUrl().toStdString();
  }
}

// With every sub-layer switched off the layer switches itself off and asks for nothing.
TEST_F(WmsLayer, AllSubLayersOffMakeTheLayerInactive)
{
  auto viewer = WmsLayerViewer(4326);
  TGIS_LayerWMS *layer = WmsLayerAdd(*viewer, WmsLayerService("1.1.1"));
  ASSERT_NE(layer, nullptr);
  for (const auto &sub : *layer->SubLayers())
    sub->SetActive(false);
  const int before = WmsLayerRequests(QStringLiteral("REQUEST=GetMap"));
  EXPECT_TRUE(layer->Draw());
  EXPECT_FALSE(layer->Active());
  EXPECT_EQ(WmsLayerRequests(QStringLiteral("REQUEST=GetMap")), before);
}

// A GetMap answered with a service exception raises 0171 holding the exception's text, after the
// previous picture has been drawn again.
TEST_F(WmsLayer, AServiceExceptionRaisesAfterTheOldPicture)
{
  auto viewer = WmsLayerViewer(4326);
  TGIS_LayerWMS *layer = WmsLayerAdd(*viewer, WmsLayerService("1.1.1"));
  ASSERT_NE(layer, nullptr);
  viewer->SetVisibleExtent({-20, 30, 20, 50});
  ASSERT_EQ(WmsLayerDraw(*viewer), QStringList());
  const int land = WmsLayerCount(WmsLayerDrawn(*viewer), kWmsLayerLand);
  ASSERT_GT(land, 10000);
  for (const auto &sub : *layer->SubLayers())
    if (sub->Active())
      sub->SetName(QStringLiteral("nosuchlayer"));
  const QStringList failures = WmsLayerDraw(*viewer);
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].contains(QStringLiteral("0171 Server reports error"))) << failures[0].toStdString();
  EXPECT_TRUE(failures[0].contains(QStringLiteral("ServiceException"))) << failures[0].toStdString();
  EXPECT_TRUE(failures[0].contains(QStringLiteral("LAYERS"))) << failures[0].toStdString();
  EXPECT_EQ(WmsLayerCount(WmsLayerDrawn(*viewer), kWmsLayerLand), land);
}

// Feature information at a point inside Brazil is MapServer's text naming Brazil.
TEST_F(WmsLayer, FeatureInformationNamesBrazil)
{
  for (const char *version : {"1.1.1", "1.3.0"}) {
    SCOPED_TRACE(version);
    auto viewer = WmsLayerViewer(4326);
    TGIS_LayerWMS *layer = WmsLayerAdd(*viewer, WmsLayerService(version));
    ASSERT_NE(layer, nullptr);
    viewer->SetVisibleExtent({-80, -40, -20, -10});
    QString info = QStringLiteral("untouched");
    layer->GetFeatureInfo(TGIS_Point{-47.9, -15.8}, info);
    EXPECT_TRUE(info.contains(QStringLiteral("Brazil"))) << info.toStdString();
    EXPECT_TRUE(layer->LastUrl().contains(QStringLiteral("REQUEST=GetFeatureInfo")));
    EXPECT_TRUE(layer->LastUrl().contains(QStringLiteral("QUERY_LAYERS=countries")));
  }
}

// Opening failures are named errors; passwords never show in them.
TEST_F(WmsLayer, OpeningFailuresAreNamed)
{
  TTestHttpServer canned;
  canned.AnswerAnyQuery("/broken", HttpAnswer(500, "internal trouble"));
  canned.AnswerAnyQuery("/silent", TTestHttpAnswer{QByteArray(), true});
  canned.AnswerAnyQuery("/nocodes", HttpAnswer(200,
                                               "<?xml version=\"1.0\"?><WMT_MS_Capabilities version=\"1.1.1\"><Service>"
                                               "<Title>No codes</Title></Service><Capability><Request><GetMap>"
                                               "<Format>image/png</Format></GetMap></Request><Layer><Name>a</Name>"
                                               "<Title>A</Title></Layer></Capability></WMT_MS_Capabilities>",
                                               "text/xml"));
  quint16 closedPort = 0;
  {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    closedPort = probe.serverPort();
  }
  QTemporaryDir dir;
  int connectors = 0;
  const auto connector = [&](const QStringList &_entries) {
    return WmsLayerConnectorFile(dir, QStringLiteral("bad%1.ruvuz").arg(++connectors),
                                 QStringList{QStringLiteral("Storage=WMS")} + _entries);
  };
  struct TCase
  {
    QString Path;
    QStringList Expected;
  };
  const TCase cases[] = {
      {QStringLiteral("http://127.0.0.1:%1/wms?SERVICE=WMS").arg(closedPort), {"0084", "0171 Server reports error"}},
      {WmsLayerEnv().PlainUrl(QStringLiteral("/nothere?SERVICE=WMS")), {"0084", "0170 Server not recognized"}},
      {canned.Url(QStringLiteral("/broken?SERVICE=WMS")), {"0084", "0171 Server reports error \"500\""}},
      {connector({QStringLiteral("Url=") + canned.Url(QStringLiteral("/silent?SERVICE=WMS")), QStringLiteral("TimeOut=1000")}),
       {"0084", "0172 Server timeout"}},
      {canned.Url(QStringLiteral("/nocodes?SERVICE=WMS")), {"0171 Server reports error", "no coordinate system"}},
      {connector({QStringLiteral("Url=") + WmsLayerService("1.1.1"), QStringLiteral("TimeOut=abc")}),
       {"0084", "0110 Invalid parameter \"TimeOut=abc\""}},
      {connector({QStringLiteral("Url=")}), {"0084", "0110 Invalid parameter \"Url=\""}},
      {WmsLayerEnv().PlainUrl(QStringLiteral("/nothere?SERVICE=WMS&USER=bob&PASS=hidden-word")), {"0084", "0170"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    const QString message = WmsLayerOpeningError(c.Path);
    for (const QString &expected : c.Expected)
      EXPECT_TRUE(message.contains(expected)) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("hidden-word")));
  }

  // A size limit below zero takes the service's; a 5,000-character address opens or fails by name.
  const QString negative = connector({QStringLiteral("Url=") + WmsLayerService("1.1.1"), QStringLiteral("MaxWidth=-5"),
                                      QStringLiteral("MaxHeight=-5")});
  auto viewer = WmsLayerViewer(4326);
  TGIS_LayerWMS *layer = WmsLayerAdd(*viewer, negative);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->MaxTileSize().X, 1999);
  viewer->SetVisibleExtent({-20, 30, 20, 50});
  EXPECT_EQ(WmsLayerDraw(*viewer), QStringList());
  const QString longMessage =
      WmsLayerOpeningError(WmsLayerService("1.1.1") + QStringLiteral("&PADDING=") + QString(5000, QLatin1Char('x')));
  EXPECT_TRUE(longMessage.isEmpty() || longMessage.startsWith(QStringLiteral("0084"))) << longMessage.toStdString();
}

// The proxy part of a connector's address is split off and every request goes through it.
TEST_F(WmsLayer, AProxyPrefixIsSplitFromTheServiceAddress)
{
  QTemporaryDir dir;
  const QString proxy = WmsLayerEnv().PlainUrl(QStringLiteral("/proxy?"));
  const QString connector = WmsLayerConnectorFile(
      dir, QStringLiteral("proxied.ruvuz"),
      {QStringLiteral("Storage=WMS"), QStringLiteral("Url=") + proxy + WmsLayerService("1.1.1")});
  std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(QStringLiteral("proxied"), connector);
  auto *layer = dynamic_cast<TGIS_LayerWMS *>(made.get());
  ASSERT_NE(layer, nullptr);
  // The test server has no proxy: the request through it fails, and says so.
  EXPECT_THROW(layer->Open(), EGIS_Exception);
  EXPECT_EQ(layer->ProxyUrl(), proxy);
  EXPECT_EQ(WmsLayerRequests(QStringLiteral("/proxy?http://127.0.0.1:%1/wms?").arg(WmsLayerEnv().PlainPort())), 1);
}

// Answers that are no picture raise 0171 with the answer's text (or the status's message), after the
// last good picture has been drawn again; the address in messages has its password masked.
TEST(WmsLayerAnswers, AnswersWithoutAPictureRaiseAfterTheOldPicture)
{
  TTestHttpServer canned;
  QImage green(40, 30, QImage::Format_RGB32);
  green.fill(qRgb(20, 160, 40));
  canned.AnswerAnyQuery("/map", HttpAnswer(200, WmsLayerPng(green), "image/png"));
  auto viewer = WmsLayerViewer(4326);
  TGIS_LayerWMS *layer = WmsLayerAdd(*viewer, WmsLayerCannedMap(canned, QStringLiteral("&USER=bob&PASS=hidden-word")));
  ASSERT_NE(layer, nullptr);
  viewer->SetVisibleExtent({-10, 40, 10, 50});
  ASSERT_EQ(WmsLayerDraw(*viewer), QStringList());
  const int greenPixels = WmsLayerCount(WmsLayerDrawn(*viewer), 0x14A028);
  ASSERT_GT(greenPixels, 400 * 200 / 2);

  const QByteArray png = WmsLayerPng(green);
  struct TCase
  {
    TTestHttpAnswer Answer;
    const char *Expected;
  };
  const TCase cases[] = {
      {HttpAnswer(200, "<html><body>Maintenance until noon</body></html>", "text/html"),
       "0171 Server reports error \"<html><body>Maintenance until noon</body></html>\""},
      {HttpAnswer(200, png.left(png.size() / 2), "image/png"), "0171 Server reports error"},
      {HttpAnswer(404, "gone"), "0170 Server not recognized upon accessing"},
      {HttpAnswer(401, "who?"), "0173 Server authorization required"},
      {HttpAnswer(503, "busy"), "0171 Server reports error"},
  };
  double shift = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Expected);
    canned.AnswerAnyQuery("/map", c.Answer);
    // A new view, so that a new request is made.
    shift += 0.5;
    viewer->SetVisibleExtent({-10 + shift, 40, 10 + shift, 50});
    const QStringList failures = WmsLayerDraw(*viewer);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QLatin1String(c.Expected))) << failures[0].toStdString();
    EXPECT_FALSE(failures[0].contains(QStringLiteral("hidden-word"))) << failures[0].toStdString();
    EXPECT_GT(WmsLayerCount(WmsLayerDrawn(*viewer), 0x14A028), greenPixels / 2);
  }

  // A stalled answer ends with the time-out message, not a frozen window.
  canned.AnswerAnyQuery("/map", TTestHttpAnswer{QByteArray(), true});
  QTemporaryDir dir;
  const QString connector = WmsLayerConnectorFile(
      dir, QStringLiteral("slow.ruvuz"),
      {QStringLiteral("Storage=WMS"), QStringLiteral("Url=") + WmsLayerCannedMap(canned), QStringLiteral("TimeOut=1000")});
  auto slow = WmsLayerViewer(4326);
  ASSERT_NE(WmsLayerAdd(*slow, connector), nullptr);
  slow->SetVisibleExtent({-10, 40, 10, 50});
  const QStringList failures = WmsLayerDraw(*slow);
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].contains(QStringLiteral("0172 Server timeout upon accessing"))) << failures[0].toStdString();
}

// A map answer can need no more pixels than the request asked for: a picture whose header declares
// more is refused before it is decoded, with a message that says so, and the old picture stays.
TEST(WmsLayerAnswers, PicturesLargerThanAskedForAreRefusedUndecoded)
{
  TTestHttpServer canned;
  QImage green(40, 30, QImage::Format_RGB32);
  green.fill(qRgb(20, 160, 40));
  canned.AnswerAnyQuery("/map", HttpAnswer(200, WmsLayerPng(green), "image/png"));
  auto viewer = WmsLayerViewer(4326);
  TGIS_LayerWMS *layer = WmsLayerAdd(*viewer, WmsLayerCannedMap(canned));
  ASSERT_NE(layer, nullptr);
  viewer->SetVisibleExtent({-10, 40, 10, 50});
  ASSERT_EQ(WmsLayerDraw(*viewer), QStringList());
  const int greenPixels = WmsLayerCount(WmsLayerDrawn(*viewer), 0x14A028);

  const struct
  {
    const char *ContentType;
    QByteArray Body;
  } cases[] = {
      {"image/png", PngDeclaringSize(HostileSmallPng(), 15000, 15000)},
      {"image/jpeg", JpegDeclaringSize(15000, 15000)},
  };
  double shift = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ContentType);
    canned.AnswerAnyQuery("/map", HttpAnswer(200, c.Body, c.ContentType));
    shift += 0.5;
    viewer->SetVisibleExtent({-10 + shift, 40, 10 + shift, 50});
    const QStringList failures = WmsLayerDraw(*viewer);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QLatin1String("0171 Server reports error")));
    EXPECT_TRUE(failures[0].contains(QLatin1String("The server's picture is 15000 x 15000 pixels, larger than the")))
        << failures[0].toStdString();
    EXPECT_GT(WmsLayerCount(WmsLayerDrawn(*viewer), 0x14A028), greenPixels / 2);
  }
}

// Answers of every picture kind are decoded by their picture layer and drawn over the box; the
// picture is drawn again, from the answer it keeps, when the view asks for the same image.
TEST(WmsLayerAnswers, GifJpegAndPngAnswersDraw)
{
  QImage orange(40, 30, QImage::Format_RGB32);
  orange.fill(qRgb(240, 140, 20));
  QByteArray jpeg;
  QBuffer jpegBuffer(&jpeg);
  jpegBuffer.open(QIODevice::WriteOnly);
  orange.save(&jpegBuffer, "JPG", 95);
  QFile gifFile(QStringLiteral(CARTEVA_TEST_FIXTURES "/raster/picture-plain.gif"));
  ASSERT_TRUE(gifFile.open(QIODevice::ReadOnly));
  const QByteArray gif = gifFile.readAll();
  const QImage gifImage = QImage::fromData(gif, "GIF").convertToFormat(QImage::Format_RGB32);
  struct TCase
  {
    const char *ContentType;
    QByteArray Body;
    QRgb Centre;
    int Tolerance;
  };
  const TCase cases[] = {
      {"image/png", WmsLayerPng(orange), orange.pixel(20, 15), 0},
      {"image/jpeg", jpeg, orange.pixel(20, 15), 6},
      // The fixture's colours change gently: a neighbouring pixel may be the one drawn at the centre.
      {"image/gif", gif, gifImage.pixel(gifImage.width() / 2, gifImage.height() / 2), 3},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.ContentType);
    TTestHttpServer canned;
    canned.AnswerAnyQuery("/map", HttpAnswer(200, c.Body, c.ContentType));
    auto viewer = WmsLayerViewer(4326);
    TGIS_LayerWMS *layer = WmsLayerAdd(*viewer, WmsLayerCannedMap(canned));
    ASSERT_NE(layer, nullptr);
    viewer->SetVisibleExtent({-10, 40, 10, 55});
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(WmsLayerDraw(*viewer), QStringList());
      const QRgb centre = WmsLayerDrawn(*viewer).pixel(200, 100);
      EXPECT_LE(std::abs(qRed(centre) - qRed(c.Centre)), c.Tolerance) << round;
      EXPECT_LE(std::abs(qGreen(centre) - qGreen(c.Centre)), c.Tolerance) << round;
      EXPECT_LE(std::abs(qBlue(centre) - qBlue(c.Centre)), c.Tolerance) << round;
      layer->Dormant();
      layer->Alive();
    }
    EXPECT_EQ(canned.Requests().size(), 1u);
  }
}

// Esc while the server keeps a GetMap waiting ends the request at once, long before its time-out,
// and the map window is free again.
TEST(WmsLayerAnswers, EscEndsAStalledRequest)
{
  TTestHttpServer canned;
  canned.AnswerAnyQuery("/map", TTestHttpAnswer{QByteArray(), true});
  QTemporaryDir dir;
  const QString connector = WmsLayerConnectorFile(
      dir, QStringLiteral("stalled.ruvuz"),
      {QStringLiteral("Storage=WMS"), QStringLiteral("Url=") + WmsLayerCannedMap(canned), QStringLiteral("TimeOut=60000")});
  auto viewer = WmsLayerViewer(4326);
  ASSERT_NE(WmsLayerAdd(*viewer, connector), nullptr);
  viewer->SetVisibleExtent({-10, 40, 10, 50});
  // The reader presses Esc once the server holds the request.
  bool pressed = false;
  int64_t clock = 0;
  viewer->SetTickSource([&] {
    if (!pressed && canned.Requests().size() == 1) {
      viewer->Interrupt();
      pressed = true;
    }
    return clock += 1000;
  });
  const auto start = std::chrono::steady_clock::now();
  viewer->HourglassPrepare();
  WmsLayerDraw(*viewer);
  viewer->HourglassRelease();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_TRUE(pressed);
  EXPECT_LT(took.count(), 10000);
}

// The registry tells the kinds of DK-RUVUZ apart by PreRecognize: a connector by its Storage, an
// address by its SERVICE.
TEST(WmsLayerRecognition, StorageOrServiceDecides)
{
  struct TCase
  {
    const char *Path;
    bool Taken;
  };
  const TCase cases[] = {{"Storage=WMS\\nUrl=http://example.invalid/wms", true},
                         {"Storage=WEBTILES\\nUrl=http://example.invalid/{level}/{col}/{row}.png", false},
                         {"Storage=wms\\nUrl=http://example.invalid/wms", false},
                         {"http://example.invalid/wms?service=wms&request=GetCapabilities", true},
                         {"http://example.invalid/wms?SERVICE=WFS", false},
                         {"http://example.invalid/tiles/1/2/3.png", false}};
  for (const TCase &c : cases) {
    TGIS_LayerWMS layer;
    QString replacement;
    EXPECT_EQ(layer.PreRecognize(QString::fromLatin1(c.Path), replacement), c.Taken) << c.Path;
  }
}
