/*
 * Opens a WMS service as a pixel layer and settles what its image requests will use.
 * StampAndReadConfig drives the work: it creates the TGIS_FileWMS, reads a plain address or a
 * connector, loads the service, then chooses the image format, the coordinate system with its
 * extent, the sub-layers and the tile size. The order matters, because the used layers decide both
 * the coordinate system and the sub-layers, and the switches are applied after the values they
 * override. After the opening, SetCS can move the layer to another system for which the service
 * states a box.
 */
#include "gis/sources/web/GisLayerWMS.h"

#include "gis/core/GisException.h"
#include "gis/core/GisGlobalOptions.h"
#include "gis/core/GisLayerConnector.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisUtilsLists.h"
#include "gis/core/GisUtilsUrl.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/sources/web/GisFileWMS.h"
#include "gis/sources/web/GisWmsRequests.h"
#include "gis/viewer/GisSubLayer.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

constexpr int32_t kWmsDefaultTimeOut = 40000;
constexpr int32_t kWmsWgs84 = 4326;
constexpr qsizetype kWmsMaxServiceUrl = 4096;
const char *const kWmsFileInfo = "OpenGIS Web Map Service (WMS)";

// The EPSG number of a code such as "EPSG:3857" (CRS:84 and the other longitude-first codes of WMS:
// their geographic system); 0 when the part after ":" is no number, -1 when the code has no part
// after ":".
int32_t WmsCodeNumber(const QString &_code)
{
  // Comes before the split at the colon, which would read "CRS:84" as EPSG number 84.
  if (const int32_t geographic = GisWmsCrsNamespaceEpsg(_code))
    return geographic;
  const qsizetype colon = _code.indexOf(QLatin1Char(':'));
  // "EPSG:" with nothing behind the colon counts as having no part, so it gives -1 just like a
  // text without a colon.
  if (colon < 0 || colon + 1 >= _code.size())
    return -1;
  int32_t number = 0;
  // "EPSG: 3857" gives 3857 thanks to the trimming. Callers tell the other results apart: 0 is
  // still a code, only without a usable number, while -1 is no code at all.
  return TryStrToInt(_code.mid(colon + 1).trimmed(), number) ? number : 0;
}

// A GisGlobalOptions switch of this layer kind; empty when not set.
QString WmsGlobalSwitch(const char *_name)
{
  return GisGlobalOptions().Values(QStringLiteral("TGIS_LayerWMS.") + QLatin1String(_name)).trimmed();
}

// The image format texts the layer requests for each known kind (GisImageKindFromMime).
QString WmsRequestFormat(const QString &_format)
{
  switch (GisImageKindFromMime(_format, false)) {
  case 1:
    return QStringLiteral("image/gif");
  case 2:
    return QStringLiteral("image/jpeg");
  case 3:
    return QStringLiteral("image/png");
  case 4:
    return QStringLiteral("image/png; mode=24bit");
  default:
    // An empty text tells chooseImageFormat that the kind is unknown and the search should go on.
    return QString();
  }
}

} // namespace

TGIS_LayerWMS::TGIS_LayerWMS()
{
  FSubType |= gisLayerSubTypePersistent;
  FUserAgent = GisHttpUserAgent(QStringLiteral("ruvUZ"));
}

TGIS_LayerWMS::~TGIS_LayerWMS() = default;

// FWMS exists only from the first opening on, so this and the byte count answer with empty values
// before it.
QString TGIS_LayerWMS::LastUrl() const { return FWMS ? FWMS->LastUrl() : QString(); }

int64_t TGIS_LayerWMS::TransmittedBytes() const { return FWMS ? FWMS->TransmittedBytes() : 0; }

bool TGIS_LayerWMS::PreRecognize(const QString &_path, QString &_replacement)
{
  // The base class has the first word, and its refusal is final.
  if (!TGIS_LayerPixel::PreRecognize(_path, _replacement))
    return false;
  // A connector is recognised by this exact spelling, whereas the SERVICE value of an address
  // below may be in any case.
  if (GisLayerConfigValue(_path, QStringLiteral("Storage")) == QLatin1String("WMS"))
    return true;
  try {
    return GisUrlParamValue(_path, QStringLiteral("SERVICE")).toUpper() == QLatin1String("WMS");
  } catch (const Exception &) {
    return false;  // a bad escape in the address: not ours to judge here
  }
}

// A null system, a layer not opened yet and a system without a stated box are ignored silently:
// the layer keeps the system it had.
void TGIS_LayerWMS::SetCS(TGIS_CSCoordinateSystem *value)
{
  if (!value || !FWMS)
    return;
  const QString code = QStringLiteral("EPSG:") + QString::number(value->EPSG());
  if (!FWMS->VerifySRS(code))
    return;
  // The requests' code, the layer's system and its extent change together, since a box in one
  // system sent with the code of another would ask for the wrong area.
  FWMS->SetSelectedSRS(code);
  TGIS_LayerAbstract::SetCS(value);
  SetExtent(FWMS->GetExtent(code));
}

void TGIS_LayerWMS::SetViewer(TGIS_Viewer *value)
{
  TGIS_LayerPixel::SetViewer(value);
  if (FWMS)
    FWMS->SetViewer(value);
}

// Names the source in an opening error: the file if there is one, else the layer's name, its
// caption or the class name. The path, name and caption pass through GisPathForDisplay.
QString TGIS_LayerWMS::openingReference() const
{
  if (!GisIsNonFilePath(Path()) && GisFileExists(Path()))
    return GisPathForDisplay(Path());
  // A name or caption may be the address itself, with its password.
  if (!Name().isEmpty())
    return GisPathForDisplay(Name());
  if (!Caption().isEmpty())
    return GisPathForDisplay(Caption());
  return QStringLiteral("TGIS_LayerWMS");
}

void TGIS_LayerWMS::applyConnectorKeys(const TStringList &_keys)
{
  sPath = GisListString(_keys, QStringLiteral("Url"), QString());
  // The address is the one entry a connector cannot do without; the others have defaults.
  if (sPath.isEmpty())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), QStringLiteral("Url="), 0);
  const QString caption = GisListString(_keys, QStringLiteral("Caption"), QString());
  if (!caption.isEmpty()) {
    SetName(caption);
    SetCaption(caption);
  }
  cInfo = GisListString(_keys, QStringLiteral("Info"), QString());
  cCopyright = GisListString(_keys, QStringLiteral("Copyright"), QString());
  FUserAgent = GisListString(_keys, QStringLiteral("UserAgent"), FUserAgent);
  FProxyUrl = GisListString(_keys, QStringLiteral("ProxyUrl"), FProxyUrl);
  // The proxy prefix has to end with "?", the same form that readSourceAndLoad cuts out of a
  // combined address.
  if (!FProxyUrl.isEmpty() && !FProxyUrl.endsWith(QLatin1Char('?')))
    FProxyUrl += QLatin1Char('?');
  iTimeOut = GisListInteger(_keys, QStringLiteral("TimeOut"), kWmsDefaultTimeOut);
  // -1 stands for no limit given, and StampAndReadConfig then turns to the limits of the service.
  FMaxWidth = GisListInteger(_keys, QStringLiteral("MaxWidth"), -1);
  FMaxHeight = GisListInteger(_keys, QStringLiteral("MaxHeight"), -1);
  FInverseXY = GisListString(_keys, QStringLiteral("AxisOrder"), QStringLiteral("EN")) == QLatin1String("NE");
  FDpi = GisListInteger(_keys, QStringLiteral("Dpi"), 96);
  FIgnoreInternalURI = ParseParamBoolean(GisListString(_keys, QStringLiteral("IgnoreInternalURI"), QStringLiteral("False")), false);
}

// A global switch wins over the layer's configuration, and either wins over the connector. An
// order that is given but is not exactly "NE" switches the inversion off; with none given the
// connector's choice stays.
void TGIS_LayerWMS::applyAxisOrderSwitch()
{
  QString order = WmsGlobalSwitch("AxisOrder");
  if (order.isEmpty())
    order = ReadConfigParam(QStringLiteral("AxisOrder")).trimmed();
  if (!order.isEmpty())
    FInverseXY = order == QLatin1String("NE");
}

void TGIS_LayerWMS::readSourceAndLoad()
{
  // An address, or a connector: a file, or its entries embedded in the path. An embedded connector
  // holds "://" in its Url, so it is told from an address by its Storage entry.
  if (GisIsNonFilePath(Path()) && !GisIsSqlLayerConfig(Path())) {
    sPath = Path();
    iTimeOut = kWmsDefaultTimeOut;
  } else {
    TStringList keys;
    GisReadLayerConfig(Path(), keys);
    applyConnectorKeys(keys);
  }

  for (const QLatin1String scheme : {QLatin1String("?http://"), QLatin1String("?https://")}) {
    const qsizetype at = sPath.indexOf(scheme, 1, Qt::CaseInsensitive);
    if (at > 0) {
      FProxyUrl = sPath.left(at + 1);
      sPath = sPath.mid(at + 1).left(kWmsMaxServiceUrl);
      break;
    }
  }

  // Everything is set before Load, which copies these settings into the object that does the
  // fetching.
  FWMS->SetUserAgent(FUserAgent);
  FWMS->SetProxyUrl(FProxyUrl);
  FWMS->SetTimeOut(iTimeOut);
  sPath = GisUrlFixSeparators(sPath);
  // Has to follow the connector's entries, whose AxisOrder it may override, and precede the
  // handover to FWMS.
  applyAxisOrderSwitch();
  FWMS->SetInverseXY(FInverseXY);
  FWMS->SetIgnoreInternalURI(FIgnoreInternalURI);
  FWMS->Load(sPath, nullptr);
  // A request that failed (wrong address, server error, time-out) fails the opening as a broken
  // source would; a service's own exception report is told below.
  if (!FWMS->Error().isEmpty() && !FWMS->ErrorIsServiceReport())
    throw Exception(FWMS->Error());
}

void TGIS_LayerWMS::chooseImageFormat()
{
  const auto choose = [this](const TStringList &_formats) {
    for (const QString &format : _formats) {
      const QString known = WmsRequestFormat(format);
      // The first known kind ends the search. An unknown format is kept only until a later one
      // replaces it, so a list without a known kind ends with its last entry, and an empty list
      // changes nothing.
      sImageFormat = known.isEmpty() ? format : known;
      if (!known.isEmpty())
        return;
    }
  };
  choose(FWMS->ImageFormats());
  FAllImageFormats = FWMS->ImageFormats();
  // The format of a GetMap address is applied last and so wins over the service's list, even when
  // its kind is unknown.
  if (!FWMS->PredefinedFormat().isEmpty())
    choose(TStringList{FWMS->PredefinedFormat()});
}

void TGIS_LayerWMS::chooseCoordinateSystem()
{
  TGIS_CSCoordinateSystem *cs = GisCSUnknownCoordinateSystemInstance();
  const QString forced = FWMS->ForcedSRS();
  // The layer whose box is the layer's extent: the first used one when its own system is taken,
  // else the whole service.
  QString extentLayer;
  // A forced code skips this step; otherwise the first used layer may bring its own system.
  if (forced.isEmpty() && FUseLayers.Count() > 0) {
    if (const std::unique_ptr<TGIS_WMSLayer> used = FWMS->FindLayer(FUseLayers[0])) {
      const QString code = used->CRS.split(QLatin1Char('\n')).value(0);
      const int32_t number = WmsCodeNumber(code);
      if (number >= 0) {
        // A code whose number cannot be read is taken as WGS 84; a layer without a code gives -1
        // and is passed over above.
        cs = TGIS_CSFactory::ByEPSG(number > 0 ? number : kWmsWgs84);
        // The system taken is the one the requests name, and the extent the layer's box in it.
        if (cs->EPSG() != 0) {
          FWMS->SetSelectedSRS(code);
          extentLayer = FUseLayers[0];
        }
      }
    }
  }
  // Reached when no layer settled the system. The order is the forced code, then a code of the
  // service equal to the viewer's system, then the service's first code.
  if (cs->EPSG() == 0) {
    QString chosen = forced;
    const int32_t viewerCode = Viewer() ? Viewer()->CS()->EPSG() : 0;
    for (qsizetype i = 0; chosen.isEmpty() && viewerCode > 0 && i < FWMS->AllSRS().Count(); ++i)
      if (WmsCodeNumber(FWMS->AllSRS()[i]) == viewerCode)
        chosen = FWMS->AllSRS()[i];
    if (chosen.isEmpty()) {
      chosen = FWMS->DefaultSRS();
      // Only a missing code fails the opening. One without a readable number goes on and is caught
      // by the WGS 84 fallback below.
      if (WmsCodeNumber(chosen) < 0)
        throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_SERVER_ERROR),
                             QStringLiteral("The service offers no coordinate system"), 0);
    }
    // The factory is given 0 and not -1 for a forced code that has no number.
    cs = TGIS_CSFactory::ByEPSG(std::max(WmsCodeNumber(chosen), 0));
    FWMS->SetSelectedSRS(chosen);
  }
  // The base method is called directly, since this class's own SetCS would refuse a system for
  // which the service states no box.
  TGIS_LayerAbstract::SetCS(cs);

  TGIS_Extent extent = FWMS->GetExtent(FWMS->SelectedSRS(), extentLayer);
  // Without a usable box or a known system the layer falls back to WGS 84 in degrees, and to the
  // whole world if the service states no box there either. Code, extent and system are again
  // changed together.
  if (GisIsEmptyExtent(extent) || CS()->EPSG() == 0) {
    FWMS->SetSelectedSRS(QStringLiteral("EPSG:4326"));
    extent = FWMS->GetExtent(FWMS->SelectedSRS(), extentLayer);
    if (GisIsEmptyExtent(extent))
      extent = TGIS_Extent{-180, -90, 180, 90};
    TGIS_LayerAbstract::SetCS(TGIS_CSFactory::ByEPSG(kWmsWgs84));
  }
  SetExtent(extent);
}

void TGIS_LayerWMS::makeSubLayers()
{
  if (!SubLayers())
    SetSubLayers(std::make_unique<TGIS_LayerAbstractList>());
  TGIS_LayerAbstractList &list = *SubLayers();
  // Opened again: the service's layers are read anew.
  list.clear();
  FAllLayers.Clear();
  const auto add = [&](const QString &_name, const QString &_caption, bool _active) {
    auto sub = std::make_unique<TGIS_SubLayer>();
    sub->SetName(_name);
    sub->SetCaption(_caption);
    sub->SetParentLayer(this);
    sub->TGIS_LayerAbstract::SetViewer(Viewer());
    sub->SetActive(_active);
    list.push_back(std::move(sub));
    // FAllLayers gets one name for each sub-layer added, so both lists run in the same order.
    FAllLayers.Add(_name);
  };
  // With no layers chosen, all of the service's layers are offered but only the default one is
  // active. Chosen layers are the only ones listed, all active, with their names as captions.
  if (FUseLayers.Count() == 0) {
    const TStringList &names = FWMS->AllLayers();
    const TStringList &captions = FWMS->AllLayersCaptions();
    for (qsizetype i = 0; i < names.Count(); ++i)
      add(names[i], i < captions.Count() ? captions[i] : names[i], names[i] == FWMS->DefaultLayer());
  } else {
    for (const QString &name : FUseLayers)
      add(name, name, true);
  }
}

void TGIS_LayerWMS::applyGlobalSizeSwitches()
{
  const auto read = [](const char *_name, int32_t &_value) {
    if (!GisGlobalOptions().Values(QStringLiteral("TGIS_LayerWMS.") + QLatin1String(_name)).isEmpty()) {
      int32_t number = 0;
      // A switch that is present but not a number gives -1, which leaves the limit to the service;
      // "2048" gives 2048, and an absent switch keeps the value already held.
      _value = TryStrToInt(WmsGlobalSwitch(_name), number) ? number : -1;
    }
  };
  read("MaxWidth", FMaxWidth);
  read("MaxHeight", FMaxHeight);
}

void TGIS_LayerWMS::StampAndReadConfig()
{
  // Layers are no kernel objects: the password event gets no sender, as with the SQL layers.
  FWMS = std::make_unique<TGIS_FileWMS>(Viewer(), nullptr);
  FWMS->SetOnPassword(OnPassword);
  try {
    readSourceAndLoad();
  } catch (const Exception &e) {
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERBADFORMAT), e, openingReference(), 0);
  }

  chooseImageFormat();
  FUseLayers.Clear();
  for (const QString &name : FWMS->PredefinedLayers())
    FUseLayers.Add(name);
  // Failed requests have already been raised while loading, so what is left here is the service's
  // own exception report.
  if (!FWMS->Error().isEmpty())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_SERVER_ERROR), FWMS->Error(), 0);

  if (TGIS_Viewer *viewer = Viewer()) {
    FBitWidth = viewer->ClientWidth();
    FBitHeight = viewer->ClientHeight();
  }
  try {
    TGIS_LayerPixel::StampAndReadConfig();
  } catch (const Exception &e) {
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_SERVER_ERROR), e.Message(), 0);
  }

  // Must come before the system is chosen. With 0 or less nothing is forced from here, and a code
  // in the address may still count as the forced one.
  if (FForcedSRS >= 1)
    FWMS->SetForcedSRS(QStringLiteral("EPSG:") + QString::number(FForcedSRS));
  chooseCoordinateSystem();

  FAllSRS = FWMS->AllSRS();
  SetIncrementalPaint(false);
  makeSubLayers();

  ReadConfig();
  // Runs after ReadConfig so that the global switches have the last word on the size limits.
  applyGlobalSizeSwitches();

  // The layer's own limits count only as a pair: 2048 by -1 takes both values from the service.
  if (FMaxWidth > 0 && FMaxHeight > 0)
    FMaxTileSize = TPoint{FMaxWidth, FMaxHeight};
  else
    FMaxTileSize = TPoint{FWMS->MaxWidth(), FWMS->MaxHeight()};

  FFileInfo = QString::fromLatin1(kWmsFileInfo);
  if (!cInfo.isEmpty())
    FFileInfo += QStringLiteral("\n\r") + cInfo;
  if (!cCopyright.isEmpty())
    FFileInfo += QStringLiteral("\n\r") + cCopyright;
  FFileCopyright = cCopyright;
}
