#include "tests/support/TestHttpServer.h"

#include "gis/core/GisMemoryStream.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/sources/web/GisFileWMS.h"
#include "gis/sources/web/GisLayerWMS.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"
#include "gis/sources/web/GisWmsCapabilities.h"
#include "gis/sources/web/GisWmsRequests.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

// Capabilities documents of real services (OWSLib's test resources, tests/fixtures/wms-capabilities
// with their source and licence) read by our reader and by OWSLib at test time
// (tests/support/wms_owslib_reference.py; Debian's python3-owslib, scripts/deps.sh): both must
// agree on the version, formats, addresses, named layers, titles, nesting, stated boxes, the codes
// a layer has with those it inherits, and the queryable attribute.

namespace {

const QString kCorpusFolder = QStringLiteral(CARTEVA_TEST_FIXTURES "/wms-capabilities");

// OWSLib's reading of the document; a failed check when the reference cannot be run.
QJsonObject OwsLibReading(const QString &_file)
{
  // Debian's interpreter, which python3-owslib installs into (a python3 earlier on the PATH may
  // be another installation without it).
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(CARTEVA_TEST_FIXTURES "/../support/wms_owslib_reference.py"), _file});
  if (!process.waitForStarted(10000)) {
    ADD_FAILURE() << "/usr/bin/python3 did not start (scripts/deps.sh installs python3 and python3-owslib)";
    return {};
  }
  process.waitForFinished(120000);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  const QJsonDocument answer = QJsonDocument::fromJson(process.readAllStandardOutput());
  EXPECT_TRUE(answer.isObject()) << _file.toStdString();
  return answer.object();
}

void LoadFile(TGIS_FileWMS &_wms, const QString &_file)
{
  QFile file(_file);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  TGIS_MemoryStream stream;
  stream.Write(bytes.constData(), int32_t(bytes.size()));
  _wms.Load(QStringLiteral("http://localhost/wms"), &stream);
}

const T_wmsLayer *FindNamed(const T_wmsLayer *_layer, const QString &_name)
{
  if (!_layer)
    return nullptr;
  if (_layer->name == _name)
    return _layer;
  for (const auto &sub : _layer->subLayers)
    if (const T_wmsLayer *found = FindNamed(sub.get(), _name))
      return found;
  return nullptr;
}

QString Code(const QString &_code)
{
  const QString upper = _code.trimmed().toUpper();
  return upper == QLatin1String("EPSG:WGS84(DD)") ? QStringLiteral("EPSG:4326") : upper;
}

bool Near(double _a, double _b) { return std::abs(_a - _b) <= 1e-9 * std::max(1.0, std::abs(_b)); }

bool SameBox(const TGIS_Extent &_ours, const QJsonArray &_theirs)
{
  return Near(_ours.XMin, _theirs[0].toDouble()) && Near(_ours.YMin, _theirs[1].toDouble()) &&
         Near(_ours.XMax, _theirs[2].toDouble()) && Near(_ours.YMax, _theirs[3].toDouble());
}

QString GetAddress(const TStringList &_methods) { return _methods.Values(QStringLiteral("Get")); }

// One named layer against OWSLib's reading of it.
void CompareLayer(const T_wmsLayer &_ours, const QJsonObject &_theirs, const QList<QSet<QString>> &_code_sets,
                  bool _version13)
{
  EXPECT_EQ(_ours.title.trimmed(), _theirs[QLatin1String("title")].toString());
  QStringList ancestors;
  for (const T_wmsLayer *parent = _ours.parent; parent; parent = parent->parent)
    ancestors.prepend(parent->title.trimmed());
  QStringList theirAncestors;
  for (const QJsonValue &title : _theirs[QLatin1String("ancestors")].toArray())
    theirAncestors << title.toString();
  EXPECT_EQ(ancestors, theirAncestors);
  EXPECT_EQ(_ours.isqueryable, _theirs[QLatin1String("queryable")].toBool());

  const QJsonValue wgs84 = _theirs[QLatin1String("wgs84")];
  if (wgs84.isNull())
    EXPECT_TRUE(GisIsNoExtent(_ours.latLonBndBox));
  else
    EXPECT_TRUE(SameBox(_ours.latLonBndBox, wgs84.toArray()))
        << _ours.latLonBndBox.XMin << " " << _ours.latLonBndBox.YMin << " " << _ours.latLonBndBox.XMax;

  for (const QJsonValue &value : _theirs[QLatin1String("boxes")].toArray()) {
    const QJsonObject box = value.toObject();
    const QJsonArray numbers = box[QLatin1String("box")].toArray();
    const QString code = box[QLatin1String("code")].toString();
    // We drop an inverted box as no box at all.
    if (numbers[0].toDouble() > numbers[2].toDouble() || numbers[1].toDouble() > numbers[3].toDouble())
      continue;
    const bool found = std::any_of(_ours.boundingBox.begin(), _ours.boundingBox.end(), [&](const T_wmsBoundingBox &_b) {
      return Code(_b.srs) == Code(code) && SameBox(_b.boundingBox, numbers);
    });
    EXPECT_TRUE(found) << "box in " << code.toStdString();
    if (_version13) {
      EXPECT_EQ(GisWmsSwapsAxes(false, QStringLiteral("CRS"), code), box[QLatin1String("northFirst")].toBool())
          << code.toStdString();
    }
  }

  QSet<QString> ourCodes;
  for (const QString &code : _ours.srs)
    ourCodes.insert(Code(code));
  EXPECT_EQ(ourCodes, _code_sets.value(_theirs[QLatin1String("codes")].toInt()));
}

} // namespace

TEST(WmsCorpus, RealCapabilitiesReadAsOwsLibReadsThem)
{
  const QStringList files = QDir(kCorpusFolder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
  ASSERT_EQ(files.size(), 22);
  int compared = 0;
  for (const QString &name : files) {
    SCOPED_TRACE(name.toStdString());
    const QString file = QDir(kCorpusFolder).filePath(name);
    TGIS_FileWMS wms(nullptr, nullptr);
    LoadFile(wms, file);
    const QJsonObject reference = OwsLibReading(file);
    // OWSLib refuses two documents (one starts with a UTF-16 mark before 8-bit text, one puts
    // 1.1.1 elements in the 1.3.0 namespace): nothing to compare them with.
    if (reference.contains(QLatin1String("error")))
      continue;
    ++compared;
    EXPECT_EQ(wms.Version(), reference[QLatin1String("version")].toString());
    const QJsonObject getMap = reference[QLatin1String("getMap")].toObject();
    QStringList formats;
    for (const QJsonValue &format : getMap[QLatin1String("formats")].toArray())
      formats << format.toString();
    EXPECT_EQ(wms.ImageFormats().Lines(), formats);
    EXPECT_EQ(GetAddress(wms.GetMapMethods()), getMap[QLatin1String("get")].toString());
    EXPECT_EQ(GetAddress(wms.GetFeatureInfoMethods()),
              reference[QLatin1String("getFeatureInfo")].toObject()[QLatin1String("get")].toString());

    // Named layers in document order; a name given twice is compared by its place only, as
    // OWSLib keeps the last layer of that name where we find the first.
    QStringList ours;
    QSet<QString> repeated;
    for (const QString &layer : wms.AllLayers()) {
      if (ours.contains(layer))
        repeated.insert(layer);
      else
        ours << layer;
    }
    const QJsonArray layers = reference[QLatin1String("layers")].toArray();
    QStringList theirs;
    for (const QJsonValue &layer : layers)
      theirs << layer.toObject()[QLatin1String("name")].toString();
    EXPECT_EQ(ours, theirs);
    const bool version13 = wms.Version().startsWith(QLatin1String("1.3"));
    QList<QSet<QString>> codeSets;
    for (const QJsonValue &set : reference[QLatin1String("codeSets")].toArray()) {
      QSet<QString> codes;
      for (const QJsonValue &code : set.toArray())
        codes.insert(Code(code.toString()));
      codeSets << codes;
    }
    for (const QJsonValue &value : layers) {
      const QJsonObject layer = value.toObject();
      const QString layerName = layer[QLatin1String("name")].toString();
      if (repeated.contains(layerName))
        continue;
      SCOPED_TRACE(layerName.toStdString());
      const T_wmsLayer *found = FindNamed(wms.LayerTree(), layerName);
      ASSERT_NE(found, nullptr);
      CompareLayer(*found, layer, codeSets, version13);
    }
  }
  EXPECT_EQ(compared, 20);
}

// A layer opened with LAYERS=x takes x's own first code as its system (CRS:84 is WGS 84, longitude
// first), its box in that code as its extent (X the easting, whichever order the service writes; the
// layer's own geographic box before a box it only inherits), and requests maps in that code.
TEST(WmsCorpus, ALayerOpenedByNameRequestsItsOwnSystemAndBox)
{
  const struct
  {
    const char *File;
    const char *Layer;
    int32_t Epsg;
    const char *Code;  // the code the requests name
    TGIS_Extent Extent;
    const char *Box;  // the BBOX of a GetMap for the extent, in the code's axis order
  } cases[] = {
      {"wms_dov_getcapabilities_130.xml", "meetnetten", 31370, "EPSG:31370", {22512.0, 154145.0, 258199.43, 242848.38},
       "22512,154145,258199.43,242848.38"},
      // Latitude first in EPSG:4674 (SIRGAS 2000): near Sao Paulo, not in the South Atlantic.
      {"wms_datageo_caps_130.xml", "Risco_Louveira", 4674, "EPSG:4674",
       {-46.9813729807882, -23.10269890629693, -46.94205848792482, -23.07664560804442},
       "-23.1026989062969,-46.9813729807882,-23.0766456080444,-46.9420584879248"},
      // CRS:84 first: WGS 84 with the longitude first, in Oregon (not the service's whole box).
      {"wms-aasggeothermal-orwellheads-130.xml", "Wellheader", 4326, "CRS:84",
       {-124.399896, 41.999877, -116.779783, 46.162222}, "-124.399896,41.999877,-116.779783,46.162222"},
      // EPSG:4326 inherited with the root's world box; the layer's own geographic box is North America.
      {"wms_geomet_radar_caps_130.xml", "RADAR_1KM_RRAI", 4326, "EPSG:4326", {-170.32, 16.93, -50, 67.19},
       "16.93,-170.32,67.19,-50"},
  };
  RegisterBuiltinLayerKinds();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.File);
    QFile file(QDir(kCorpusFolder).filePath(QString::fromLatin1(c.File)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TTestHttpServer server;
    server.AnswerAnyQuery("/wms", HttpAnswer(200, file.readAll(), "text/xml"));
    server.AnswerAnyQuery("/map", HttpAnswer(200, "no picture", "text/plain"));
    TGIS_ViewerBmp viewer(200, 100);
    viewer.SetCSByEPSG(4326);
    std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(
        QStringLiteral("wms"), server.Url(QStringLiteral("/wms?SERVICE=WMS&VERSION=1.3.0&LAYERS=") +
                                          QLatin1String(c.Layer)));
    ASSERT_NE(dynamic_cast<TGIS_LayerWMS *>(made.get()), nullptr);
    auto *layer = static_cast<TGIS_LayerWMS *>(viewer.Add(std::move(made)));
    EXPECT_EQ(layer->CS()->EPSG(), c.Epsg);
    EXPECT_NEAR(layer->Extent().XMin, c.Extent.XMin, 1e-9);
    EXPECT_NEAR(layer->Extent().YMin, c.Extent.YMin, 1e-9);
    EXPECT_NEAR(layer->Extent().XMax, c.Extent.XMax, 1e-9);
    EXPECT_NEAR(layer->Extent().YMax, c.Extent.YMax, 1e-9);

    // The service's announced address is elsewhere: the map is asked of the test server.
    TGIS_FileWMS *service = layer->Service();
    service->SetIgnoreInternalURI(true);
    service->GetMap(layer->Extent(), QStringLiteral("image/png"), 100, 50, {QString::fromLatin1(c.Layer)});
    const QString asked = service->LastUrl();
    EXPECT_TRUE(asked.contains(QStringLiteral("&CRS=%1&").arg(QLatin1String(c.Code)))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("&BBOX=") + QLatin1String(c.Box) + QLatin1Char('&')))
        << asked.toStdString();
  }
}
