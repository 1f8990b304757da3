#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisHttpFetch.h"
#include "gis/sources/web/GisWmsRequests.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TGIS_Viewer;
class T_wmsCapabilities;
class T_wmsLayer;

// A public copy of one layer of a WMS service.
class TGIS_WMSLayer : public TGIS_ObjectDisposable
{
public:
  QString Name;
  QString Title;
  TGIS_Extent LatLonBBox = GisNoExtent();
  std::vector<std::unique_ptr<TGIS_WMSLayer>> SubLayers;
  QString CRS;                          // the layer's first code (its own, else its parent's)
  TGIS_Extent CRSBBox = GisNoExtent();  // its box in that code, X the easting; none when not stated
};

// A WMS service as the WMS layer uses it: its capabilities (or the values of a GetMap address given
// instead), the layer tree, formats and codes, and the GetMap and GetFeatureInfo requests.
class TGIS_FileWMS : public TGIS_ObjectDisposable
{
public:
  TGIS_FileWMS(TGIS_Viewer *_viewer, TGIS_Object *_layer);
  ~TGIS_FileWMS() override;

  // Reads the service at _path (its capabilities are fetched unless _xml gives them or _path is a
  // GetMap request). Error tells a service exception or a request that failed (the server's
  // messages: wrong address for 404, authorisation for 401, time-out, other errors). Raises EAbort
  // for a SERVICE other than WMS, and EConvertError for a MaxWidth or MaxHeight that is not a
  // number.
  void Load(const QString &_path, TStream *_xml);
  // The image of the box; the response has no stream when the request equals the last one.
  TGIS_HttpResponse GetMap(const TGIS_Extent &_extent, const QString &_format, int32_t _width, int32_t _height,
                           const QStringList &_layers);
  // Feature information at pixel (_x, _y); _layers loses the names that are not queryable. Only
  // queryable layers are asked, and with none nothing is fetched (an empty response).
  TGIS_HttpResponse GetFeatureInfo(const TGIS_Extent &_extent, const QString &_format, int32_t _width,
                                   int32_t _height, QStringList &_layers, const QString &_info_format,
                                   int32_t _feature_count, int32_t _x, int32_t _y);
  // The service's extent in the coordinates of _code (X the easting); with _layer, that layer's
  // (the whole service's when no layer has that name).
  TGIS_Extent GetExtent(const QString &_code, const QString &_layer = QString()) const;
  // Whether some layer states a bounding box for _code.
  bool VerifySRS(const QString &_code) const;
  // A copy of the layer tree (nil without one); the caller owns it.
  std::unique_ptr<TGIS_WMSLayer> GetLayers() const;
  // A copy (without sub-layers) of the first layer of that name, or nil.
  std::unique_ptr<TGIS_WMSLayer> FindLayer(const QString &_name) const;
  void GetHierarchy(TStringList &_hierarchy, TStringList &_layers, TStringList &_categories) const;
  QString MakeUrl(const QString &_query, const QString &_base) const;
  // A diagnostic listing on the standard output.
  void Write() const;

  // The address fetched last, passwords masked.
  QString LastUrl() const;
  const TStringList &ImageFormats() const;
  const TStringList &QueryableLayers() const;
  const TStringList &AllLayers() const;
  // The depth in the tree of each entry of AllLayers.
  const std::vector<int32_t> &AllLayersLevels() const;
  const TStringList &AllSRS() const;
  const TStringList &AllLayersCaptions() const;
  int32_t MaxWidth() const;
  int32_t MaxHeight() const;
  QString PredefinedVersion() const;
  QString PredefinedFormat() const;
  QString PredefinedStyles() const;
  const TStringList &PredefinedLayers() const;
  int64_t TransmittedBytes() const;
  // The service's title, abstract, fees and access constraints, and the protocol version in use.
  QString ServiceTitle() const;
  QString ServiceAbstract() const;
  QString ServiceFees() const;
  QString ServiceAccessConstraints() const;
  QString Version() const;
  // The announced addresses of the two requests, as "Get=..." and "Post=..." entries.
  const TStringList &GetMapMethods() const;
  const TStringList &GetFeatureInfoMethods() const;
  // The layer tree (nil before reading).
  const T_wmsLayer *LayerTree() const;

  // The viewer whose interruption (Esc) ends a request in progress.
  void SetViewer(TGIS_Viewer *_viewer);
  QString SelectedSRS() const { return FSelectedSRS; }
  void SetSelectedSRS(const QString &_value) { FSelectedSRS = _value; }
  QString UserAgent() const { return FUserAgent; }
  void SetUserAgent(const QString &_value) { FUserAgent = _value; }
  QString ProxyUrl() const { return FProxyUrl; }
  void SetProxyUrl(const QString &_value) { FProxyUrl = _value; }
  int32_t TimeOut() const { return iTimeOut; }
  void SetTimeOut(int32_t _value) { iTimeOut = _value; }
  bool InverseXY() const { return bInverseXY; }
  void SetInverseXY(bool _value);
  bool IgnoreInternalURI() const { return FIgnoreInternalURI; }
  void SetIgnoreInternalURI(bool _value);
  const TGIS_WmsPasswordEvent &OnPassword() const { return FOnPassword; }
  void SetOnPassword(const TGIS_WmsPasswordEvent &_value) { FOnPassword = _value; }
  QString Error() const { return FError; }
  // Error is the text of the service's own exception report (not a message of a failed request).
  bool ErrorIsServiceReport() const { return bErrorIsServiceReport; }
  QString DefaultLayer() const { return FDefaultLayer; }
  // The forced code, or the SRS or CRS value of the address when none is forced.
  QString ForcedSRS() const;
  void SetForcedSRS(const QString &_value) { FForcedSRS = _value; }
  QString DefaultSRS() const;

private:
  std::unique_ptr<T_wmsCapabilities> wmsCapabilities;
  QString FError;
  bool bErrorIsServiceReport = false;
  TGIS_WmsPasswordEvent FOnPassword;
  TGIS_Viewer *oViewer;
  TGIS_Object *oLayer;
  QString FUserAgent;
  QString FProxyUrl;
  int32_t iTimeOut = 0;
  QString FDefaultLayer;
  QString FSelectedSRS;
  QString FForcedSRS;
  bool bInverseXY = false;
  bool FIgnoreInternalURI = false;
};
