/*
 * Puts one WMS service behind a single object: the parsed document, the request state and the
 * fetching live in a T_wmsCapabilities owned here, to which most methods forward. Load comes
 * first, handing over the settings, having the capabilities fetched or parsed, and copying back
 * the error and the default layer. Settings whose setters only store a value reach the
 * capabilities at the next Load; the viewer, the axis order and the internal address switch are
 * passed on at once. GetMap and GetFeatureInfo use the selected code, which the caller sets
 * beforehand.
 */
#include "gis/sources/web/GisFileWMS.h"

#include "gis/core/GisLayerPaths.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/sources/web/GisWmsCapabilities.h"
#include "gis/sources/web/GisWmsRequests.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <QTextStream>

#include <algorithm>

namespace {

constexpr int32_t kWgs84Code = 4326;

// The coordinate system a code such as "EPSG:3857" names; the unknown system when it names none.
TGIS_CSCoordinateSystem *SystemOfCode(const QString &_code)
{
  // Asked first, because a code such as "CRS:84" would otherwise be split below and its 84 taken
  // for an EPSG number.
  if (const int32_t geographic = GisWmsCrsNamespaceEpsg(_code))
    return TGIS_CSFactory::ByEPSG(geographic);
  // Only the part after the first colon counts: "EPSG:3857" gives 3857, and a text without a colon
  // names no system.
  const QStringList parts = _code.split(QLatin1Char(':'));
  if (parts.size() < 2)
    return nullptr;
  if (parts[1].compare(QLatin1String("WGS84(DD)"), Qt::CaseInsensitive) == 0)
    return TGIS_CSFactory::ByEPSG(kWgs84Code);
  int32_t epsg = 0;
  if (!TryStrToInt(parts[1], epsg))
    return nullptr;
  TGIS_CSCoordinateSystem *cs = TGIS_CSFactory::ByEPSG(epsg);
  // The factory's unknown system is turned into null, so that callers need one test only and
  // GetExtent does not convert a box into it.
  return dynamic_cast<TGIS_CSUnknownCoordinateSystem *>(cs) ? nullptr : cs;
}

std::unique_ptr<TGIS_WMSLayer> CopyOfLayer(const T_wmsCapabilities &_caps, const T_wmsLayer &_layer,
                                           bool _with_sub_layers)
{
  // The copy shares nothing with the capabilities tree, so it stays valid after the service object
  // is gone. Without sub-layers its SubLayers list is simply empty.
  auto copy = std::make_unique<TGIS_WMSLayer>();
  copy->Name = _layer.name;
  copy->Title = _layer.title;
  copy->LatLonBBox = _layer.latLonBndBox;
  // Only the first code is copied. A layer without codes keeps an empty CRS and no box for it.
  if (_layer.srs.Count() > 0) {
    copy->CRS = _layer.srs[0];
    // The box stated for that code, with X the easting whatever order the service writes.
    copy->CRSBBox = _caps.GetMaxBndBox(&_layer, copy->CRS);
  }
  if (_with_sub_layers)
    for (const auto &sub : _layer.subLayers)
      copy->SubLayers.push_back(CopyOfLayer(_caps, *sub, true));
  return copy;
}

// Whether the layer itself states a box in the code (not one of its parent's).
bool StatesBoxFor(const T_wmsLayer &_layer, const QString &_code)
{
  // Codes are compared without regard to case, and a box marked as inherited does not count, which
  // is what sets this apart from HasBoxFor.
  return std::any_of(_layer.boundingBox.begin(), _layer.boundingBox.end(), [&](const T_wmsBoundingBox &_box) {
    return !_box.inherited && _box.srs.compare(_code, Qt::CaseInsensitive) == 0;
  });
}

bool HasBoxFor(const T_wmsLayer &_layer, const QString &_code)
{
  // The layer's own list is searched before its sub-layers, depth first, and the search ends at
  // the first match. Inherited boxes count here.
  for (const T_wmsBoundingBox &box : _layer.boundingBox)
    if (box.srs.compare(_code, Qt::CaseInsensitive) == 0)
      return true;
  for (const auto &sub : _layer.subLayers)
    if (HasBoxFor(*sub, _code))
      return true;
  return false;
}

} // namespace

// The capabilities object is built from the parameters, not from oViewer and oLayer: members are
// initialised in the order of their declaration, and those two come later.
TGIS_FileWMS::TGIS_FileWMS(TGIS_Viewer *_viewer, TGIS_Object *_layer)
    : wmsCapabilities(std::make_unique<T_wmsCapabilities>(_viewer, _layer)), oViewer(_viewer), oLayer(_layer)
{
}

// Defined here and not in the header, which only declares T_wmsCapabilities; the unique_ptr needs
// the complete type to delete it.
TGIS_FileWMS::~TGIS_FileWMS() = default;

void TGIS_FileWMS::Load(const QString &_path, TStream *_xml)
{
  T_wmsCapabilities &caps = *wmsCapabilities;
  // The settings are copied on each Load, before any fetching, since setters such as SetTimeOut
  // and SetProxyUrl change only this object.
  caps.FOnPassword = FOnPassword;
  caps.iTimeOut = iTimeOut;
  caps.sUserAgent = FUserAgent;
  caps.sProxyUrl = FProxyUrl;
  caps.bInverseXY = bInverseXY;
  caps.bIgnoreInternalURI = FIgnoreInternalURI;
  if (!_xml)
    caps.GetCapabilities(_path);
  // A GetMap address supplies its own values in place of a capabilities document. The test ignores
  // case, so "REQUEST=GetMap" is recognised as well.
  if (_path.contains(QLatin1String("request=GetMap"), Qt::CaseInsensitive))
    caps.ParsePredefined();
  else
    caps.Parse(_xml);
  // These copies are taken once parsing is done and are changed nowhere else, so a later GetMap or
  // GetFeatureInfo leaves Error() as it was.
  FDefaultLayer = caps.FindDefaultLayer();
  FError = caps.sError;
  bErrorIsServiceReport = caps.bServiceReport;
}

// The box is meant in the coordinates of FSelectedSRS, so the code has to be selected before the
// image is asked for.
TGIS_HttpResponse TGIS_FileWMS::GetMap(const TGIS_Extent &_extent, const QString &_format, int32_t _width,
                                       int32_t _height, const QStringList &_layers)
{
  // The response owns its stream, so an exception on the way frees it.
  return wmsCapabilities->GetMap(_extent, _format, _width, _height, _layers, FSelectedSRS);
}

TGIS_HttpResponse TGIS_FileWMS::GetFeatureInfo(const TGIS_Extent &_extent, const QString &_format, int32_t _width,
                                               int32_t _height, QStringList &_layers, const QString &_info_format,
                                               int32_t _feature_count, int32_t _x, int32_t _y)
{
  return wmsCapabilities->GetFeatureInfo(_extent, _format, _width, _height, _layers, FSelectedSRS, _info_format,
                                         _feature_count, _x, _y);
}

// Tries three sources in turn: a box stated in the code, a geographic box converted to the code's
// system, and the box of a GetMap address, which either limits the result or stands in for it.
TGIS_Extent TGIS_FileWMS::GetExtent(const QString &_code, const QString &_layer) const
{
  const T_wmsCapabilities &caps = *wmsCapabilities;
  const T_wmsLayer *named = _layer.isEmpty() ? nullptr : caps.FindLayerByName(_layer);
  const T_wmsLayer *top = named ? named : caps.oLayers.get();
  // A layer's own geographic box says more of it than a box in the code that it only inherits.
  const bool ownGeographicFirst = named && !named->latLonInherited && !GisIsNoExtent(named->latLonBndBox) &&
                                  !StatesBoxFor(*named, _code);
  // Starting with no extent sends a layer that has its own geographic box, but no box of its own
  // in the code, straight to the conversion below.
  TGIS_Extent extent = ownGeographicFirst ? GisNoExtent() : caps.GetMaxBndBox(top, _code);
  if (GisIsNoExtent(extent)) {
    extent = ownGeographicFirst ? named->latLonBndBox : caps.GetMaxLatLonBndBox(top);
    if (TGIS_CSCoordinateSystem *cs = SystemOfCode(_code); cs && !GisIsNoExtent(extent)) {
      try {
        extent = cs->ExtentFromCS(TGIS_CSFactory::ByEPSG(kWgs84Code), extent);
      } catch (const Exception &) {
        // A box that cannot be converted counts as none, which lets the address's box below take
        // its place.
        extent = GisNoExtent();
      }
    }
  }
  // With both boxes known the result is their common part: X from 0 to 100 limited by 50 to 150
  // gives 50 to 100.
  if (!caps.sPredefinedBBox.isEmpty() && !GisIsNoExtent(caps.ePredefinedBBox))
    extent = GisIsNoExtent(extent) ? caps.ePredefinedBBox : GisExtentIntersection(extent, caps.ePredefinedBBox);
  return extent;
}

bool TGIS_FileWMS::VerifySRS(const QString &_code) const
{
  // False before a layer tree has been read. TGIS_LayerWMS::SetCS relies on this to refuse systems
  // the service gives no box for.
  return wmsCapabilities->oLayers && HasBoxFor(*wmsCapabilities->oLayers, _code);
}

std::unique_ptr<TGIS_WMSLayer> TGIS_FileWMS::GetLayers() const
{
  if (!wmsCapabilities->oLayers)
    return nullptr;
  return CopyOfLayer(*wmsCapabilities, *wmsCapabilities->oLayers, true);
}

std::unique_ptr<TGIS_WMSLayer> TGIS_FileWMS::FindLayer(const QString &_name) const
{
  // The pointer belongs to the capabilities tree, so callers get a copy of the layer and not the
  // pointer itself.
  const T_wmsLayer *layer = wmsCapabilities->FindLayerByName(_name);
  return layer ? CopyOfLayer(*wmsCapabilities, *layer, false) : nullptr;
}

void TGIS_FileWMS::GetHierarchy(TStringList &_hierarchy, TStringList &_layers, TStringList &_categories) const
{
  wmsCapabilities->Dump(wmsCapabilities->oLayers.get(), _hierarchy, _layers, _categories);
}

QString TGIS_FileWMS::MakeUrl(const QString &_query, const QString &_base) const
{
  return wmsCapabilities->BuildRequestUrl(_query, _base);
}

void TGIS_FileWMS::Write() const
{
  QTextStream out(stdout);
  out << "All layers:\n\n\nQueryable layers:\n\n";
  for (const QString &name : wmsCapabilities->oQueryableLayers)
    out << name << '\n';
}

void TGIS_FileWMS::SetViewer(TGIS_Viewer *_viewer)
{
  oViewer = _viewer;
  // The capabilities object holds a viewer pointer of its own, so both must change together or
  // requests would go on using the former viewer.
  wmsCapabilities->oViewer = _viewer;
}

void TGIS_FileWMS::SetInverseXY(bool _value)
{
  bInverseXY = _value;
  // Passed on at once, so requests made after Load follow the new axis order without reading the
  // service again.
  wmsCapabilities->bInverseXY = _value;
}

void TGIS_FileWMS::SetIgnoreInternalURI(bool _value)
{
  FIgnoreInternalURI = _value;
  wmsCapabilities->bIgnoreInternalURI = _value;
}

QString TGIS_FileWMS::ForcedSRS() const
{
  return FForcedSRS.isEmpty() ? wmsCapabilities->sPredefinedSRS : FForcedSRS;
}

QString TGIS_FileWMS::DefaultSRS() const
{
  // The first code of the service, or an empty text, which the layer treats as a service without a
  // coordinate system.
  return wmsCapabilities->oAllSRS.Count() > 0 ? wmsCapabilities->oAllSRS[0] : QString();
}

QString TGIS_FileWMS::LastUrl() const { return GisPathForDisplay(wmsCapabilities->sLastUrl); }
// The lists returned here and below are references into the capabilities object. They end with
// this object, which TGIS_LayerWMS replaces at each opening, so the layer copies those it wants to
// keep.
const TStringList &TGIS_FileWMS::ImageFormats() const { return wmsCapabilities->oImageFormats; }
const TStringList &TGIS_FileWMS::QueryableLayers() const { return wmsCapabilities->oQueryableLayers; }
const TStringList &TGIS_FileWMS::AllLayers() const { return wmsCapabilities->oAllLayers; }
const std::vector<int32_t> &TGIS_FileWMS::AllLayersLevels() const { return wmsCapabilities->oAllLayersLevels; }
const TStringList &TGIS_FileWMS::AllSRS() const { return wmsCapabilities->oAllSRS; }
const TStringList &TGIS_FileWMS::AllLayersCaptions() const { return wmsCapabilities->oAllLayersCaptions; }
int32_t TGIS_FileWMS::MaxWidth() const { return wmsCapabilities->iMaxWidth; }
int32_t TGIS_FileWMS::MaxHeight() const { return wmsCapabilities->iMaxHeight; }
QString TGIS_FileWMS::PredefinedVersion() const { return wmsCapabilities->sPredefinedVersion; }
QString TGIS_FileWMS::PredefinedFormat() const { return wmsCapabilities->sPredefinedFormat; }
QString TGIS_FileWMS::PredefinedStyles() const { return wmsCapabilities->sPredefinedStyles; }
const TStringList &TGIS_FileWMS::PredefinedLayers() const { return wmsCapabilities->oPredefinedLayers; }
int64_t TGIS_FileWMS::TransmittedBytes() const { return wmsCapabilities->iBytes; }
QString TGIS_FileWMS::ServiceTitle() const { return wmsCapabilities->sTitle; }
QString TGIS_FileWMS::ServiceAbstract() const { return wmsCapabilities->sAbstract; }
QString TGIS_FileWMS::ServiceFees() const { return wmsCapabilities->sFees; }
QString TGIS_FileWMS::ServiceAccessConstraints() const { return wmsCapabilities->sAccess; }
QString TGIS_FileWMS::Version() const { return wmsCapabilities->sVersion; }
const TStringList &TGIS_FileWMS::GetMapMethods() const { return wmsCapabilities->oGetMapMethods; }
const TStringList &TGIS_FileWMS::GetFeatureInfoMethods() const { return wmsCapabilities->oGetFeatureMethods; }
// A view of the tree that stays owned here, unlike the independent copy from GetLayers.
const T_wmsLayer *TGIS_FileWMS::LayerTree() const { return wmsCapabilities->oLayers.get(); }
