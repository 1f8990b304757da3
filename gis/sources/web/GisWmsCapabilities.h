#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisHttpFetch.h"
#include "gis/sources/web/GisWmsRequests.h"
#include "gis/sources/web/GisWmsXmlDocument.h"
#include "platform/rtl/StringList.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TGIS_Viewer;

// One bounding box of a layer, in the coordinates of its code.
struct T_wmsBoundingBox
{
  TGIS_Extent boundingBox = GisNoExtent();
  QString srs;
  // Taken from a parent layer, not stated by the layer itself.
  bool inherited = false;
};

// The legend picture of a layer's first style.
struct T_wmsLayerLegend
{
  QString format;
  QString url;
};

// One node of the service's layer tree.
class T_wmsLayer : public TGIS_ObjectDisposable
{
public:
  int32_t level = 0;  // 0 for the root, the parent's level + 1 below
  T_wmsLayer *parent = nullptr;
  bool isqueryable = false;
  // Whether the layer states the attribute; one that does not takes its parent's answer.
  bool queryableStated = false;
  QString title;
  QString name;
  TStringList srs;
  TGIS_Extent latLonBndBox = GisNoExtent();
  // The geographic box is a parent's: the layer states none.
  bool latLonInherited = false;
  std::vector<std::unique_ptr<T_wmsLayer>> subLayers;
  std::vector<T_wmsBoundingBox> boundingBox;
  T_wmsLayerLegend legend;

  // Whether the layer answers GetFeatureInfo: as the nearest of it and its ancestors that states
  // "queryable" says (WMS lets a layer replace its parent's value); false when none states it.
  bool AnswersFeatureInfo() const;
};

// The client side of one WMS service: its capabilities document and what was read from it (or
// from a GetMap address given in its place), and the GetMap and GetFeatureInfo requests.
class T_wmsCapabilities : public TGIS_ObjectDisposable
{
public:
  // The deepest layer level read; deeper layers are left out.
  static constexpr int32_t MaxLayerDepth = 64;

  T_wmsCapabilities(TGIS_Viewer *_viewer, TGIS_Object *_layer);
  ~T_wmsCapabilities() override;

  // Takes the service address apart (the predefined values, the credentials) and fetches the
  // capabilities, unless the address is a GetMap request. Raises EAbort for a SERVICE other than
  // WMS.
  void GetCapabilities(const QString &_path);
  // Reads the document (loaded from _stream first, when given).
  void Parse(TStream *_stream);
  // Builds the tree from the address's own GetMap values.
  void ParsePredefined();
  TGIS_HttpResponse GetMap(const TGIS_Extent &_extent, const QString &_format, int32_t _width, int32_t _height,
                           const QStringList &_layers, const QString &_srs);
  TGIS_HttpResponse GetFeatureInfo(const TGIS_Extent &_extent, const QString &_format, int32_t _width,
                                   int32_t _height, QStringList &_layers, const QString &_srs,
                                   const QString &_info_format, int32_t _feature_count, int32_t _x, int32_t _y);

  // "request=GetCapabilities" or "request=GetMap" in _url, without regard to case: 1 and 2, else 0.
  static int32_t TestPath(const QString &_url);
  T_wmsLayer *FindLayerByName(const QString &_name) const;
  bool IsLayerQueryAble(const QString &_name) const;
  QString GetLayerPath(const T_wmsLayer *_layer) const;
  TGIS_Extent GetMaxBndBox(const T_wmsLayer *_layer, const QString &_srs) const;
  TGIS_Extent GetMaxLatLonBndBox(const T_wmsLayer *_layer) const;
  QString FindDefaultLayer() const;
  void Dump(const T_wmsLayer *_layer, TStringList &_hierarchy, TStringList &_layers, TStringList &_categories) const;
  QString BuildRequestUrl(const QString &_request, const QString &_base) const;
  // Whether the box of a request in _code is written latitude first.
  bool SwapsAxes(const QString &_code) const;
  // The address a request goes to: the announced "Get" address of _methods when it is an http or
  // https address, else the service's.
  QString ServiceAddress(const TStringList &_methods) const;

  // Fetches _url (the proxy prefix first); credentials go along only to the service's own origin.
  TGIS_HttpResponse Fetch(const QString &_url, int64_t _max_size = GIS_HTTP_MAX_BODY);

  std::unique_ptr<TGIS_XMLDocument_WMS> xDoc;
  QString oldGet;
  QString sTitle, sAbstract, sFees, sAccess;
  int32_t iMaxWidth = 0;
  int32_t iMaxHeight = 0;
  TStringList oImageFormats;
  TStringList oFeaFormat;
  QString sVersion;
  QString sPath;
  QString sError;
  // sError holds the text of a service exception report.
  bool bServiceReport = false;
  TGIS_Viewer *oViewer = nullptr;
  TGIS_Object *oLayer = nullptr;
  QString sPredefinedVersion, sPredefinedFormat, sPredefinedParams, sPredefinedBBox;
  TGIS_Extent ePredefinedBBox = GisNoExtent();
  QString sPredefinedStyles;
  TStringList oPredefinedLayers;
  QString sPredefinedSRS;
  QString sLastUrl;
  QString sSRSName = QStringLiteral("SRS");
  QString sUserName, sUserPass, sUserAgent, sProxyUrl;
  int32_t iTimeOut = 0;
  int64_t iBytes = 0;
  bool bInverseXY = false;
  bool bIgnoreInternalURI = false;
  std::unique_ptr<T_wmsLayer> oLayers;
  TStringList oQueryableLayers, oAllLayers, oAllSRS, oAllLayersCaptions, oGetMapMethods, oGetFeatureMethods;
  // Each entry's depth in the tree, beside oAllLayers.
  std::vector<int32_t> oAllLayersLevels;
  TGIS_WmsPasswordEvent FOnPassword;

private:
  void ParseService(const _xmlNode *_service, const _xmlNode *_root);
  void ParseLayer(const _xmlNode *_node, T_wmsLayer *_parent);
  void ParseMethods(const _xmlNode *_request, TStringList &_methods) const;
  void AddLayerName(const T_wmsLayer &_layer);
};
