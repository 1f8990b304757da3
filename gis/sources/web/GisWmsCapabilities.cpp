/*
 * Talks to one WMS service: it takes the given address apart, fetches the capabilities and later
 * builds and sends the map and feature requests. GetCapabilities comes first, since it sets the
 * base path, credentials and predefined values that the requests use. Parse or ParsePredefined
 * then fills the version, the layer tree and the announced addresses. Each request is joined as
 * text, given its address by ServiceAddress and sent through Fetch. Failures of the capabilities
 * step end up as text in sError with the document cleared or unread, while map and feature
 * requests hand their response back to the caller.
 */
#include "gis/sources/web/GisWmsCapabilities.h"

#include "gis/core/GisException.h"
#include "gis/core/GisFileFetch.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisTokenizer.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/core/GisUtilsUrl.h"
#include "gis/sources/web/GisWmsRequests.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"

namespace {

constexpr int32_t kWmsStatusOk = 200;

// Takes a parameter out of _url: the value of its first occurrence, and _url without any.
QString TakeUrlParam(QString &_url, const char *_name)
{
  const QString name = QString::fromLatin1(_name);
  const QString value = GisUrlParamValue(_url, name);
  // Repeated until the name is gone, so a parameter given twice leaves nothing behind; the value
  // above had to be read first.
  while (GisUrlParams(_url).IndexOfName(name) >= 0)
    _url = GisUrlRemoveParam(_url, name);
  return value;
}

// The error of a capabilities request that did not answer 200, in the service's messages.
QString CapabilitiesErrorText(const TGIS_HttpResponse &_response, const QString &_url)
{
  const QString shown = GisPathForDisplay(_url);
  switch (_response.Status) {
  // GetCapabilities clears the document in this case too, so an empty document beside an empty
  // sError can mean a stopped fetch.
  case 0:
    return QString();  // stopped by the user: nothing to report
  case 2:
  case 3:
    return GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_SERVER_TIMEOUT), shown, 0);
  case 401:
    return GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_SERVER_AUTHORIZATIONREQ), shown, 0);
  case 404:
    return GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_SERVER_WRONGURL), shown, 0);
  default:
    // The server's own text is preferred; without one the bare number is shown, such as "500".
    return GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_SERVER_ERROR),
                                     _response.ErrorText.isEmpty() ? QString::number(_response.Status)
                                                                   : _response.ErrorText,
                                     0);
  }
}

// Reads the stream from its start whatever its position, and rewinds it afterwards so that it can
// be read again. ReadBuffer is given a 32-bit count, so the size has to stay below 2 GB.
QByteArray StreamBytes(TStream &_stream)
{
  QByteArray bytes(qsizetype(_stream.Size()), Qt::Uninitialized);
  _stream.SetPosition(0);
  if (!bytes.isEmpty())
    _stream.ReadBuffer(bytes.data(), int32_t(bytes.size()));
  _stream.SetPosition(0);
  return bytes;
}

} // namespace

// The viewer and the layer are plain pointers that this object does not own. The viewer may be
// null, which Fetch checks; the document is made here, so the methods use it without a test.
T_wmsCapabilities::T_wmsCapabilities(TGIS_Viewer *_viewer, TGIS_Object *_layer)
    : xDoc(std::make_unique<TGIS_XMLDocument_WMS>()), oViewer(_viewer), oLayer(_layer)
{
}

T_wmsCapabilities::~T_wmsCapabilities() = default;

// A plain text search over the whole address, not a reading of its parameters. An address holding
// both texts counts as a capabilities address, because that test comes first.
int32_t T_wmsCapabilities::TestPath(const QString &_url)
{
  if (_url.contains(QLatin1String("request=GetCapabilities"), Qt::CaseInsensitive))
    return 1;
  if (_url.contains(QLatin1String("request=GetMap"), Qt::CaseInsensitive))
    return 2;
  return 0;
}

TGIS_HttpResponse T_wmsCapabilities::Fetch(const QString &_url, int64_t _max_size)
{
  // Kept without the proxy prefix, and set before the fetch, so it names the last address tried
  // even when the fetch fails.
  sLastUrl = _url;
  // The origin is judged on the address itself, not on the proxied one. sPath must already be set,
  // which GetCapabilities does before its own fetch.
  const bool sameOrigin = GisWmsSameOrigin(_url, sPath);
  TGIS_BusyEvent busy;
  // The viewer is asked during the transfer whether the user wants to stop. Without a viewer the
  // event stays empty and the fetch runs to its end or its time limit.
  if (oViewer)
    busy = [this](TGIS_Object *, int32_t, int32_t, bool &_abort) { _abort = oViewer->HourglassShake(); };
  // The service's address is the user's and may name a local capabilities file; the addresses the
  // service announces reach this only as http or https (ServiceAddress).
  TGIS_HttpResponse response =
      GisFetchGivenAddress(sProxyUrl + _url, nullptr, true, busy, iTimeOut, sUserAgent,
                           sameOrigin ? sUserName : QString(), sameOrigin ? sUserPass : QString(), _max_size);
  // A running total over the requests; the body of an error answer counts as well.
  if (response.Stream)
    iBytes += response.Stream->Size();
  return response;
}

// Works on a copy of the address from which the known parameters are removed one by one. Whatever
// is left becomes sPredefinedParams and goes into the requests built later, so a parameter that
// those requests write themselves has to be taken out here, or it would be sent twice.
void T_wmsCapabilities::GetCapabilities(const QString &_path)
{
  QString url = _path;
  const QString service = TakeUrlParam(url, "SERVICE");
  TakeUrlParam(url, "REQUEST");
  sPredefinedVersion = TakeUrlParam(url, "VERSION");
  sPredefinedFormat = TakeUrlParam(url, "FORMAT");
  for (const char *name : {"MODE", "BGCOLOR", "WIDTH", "HEIGHT"})
    TakeUrlParam(url, name);
  sPredefinedBBox = TakeUrlParam(url, "BBOX");
  sPredefinedSRS = TakeUrlParam(url, "SRS");
  const QString crs = TakeUrlParam(url, "CRS");
  // SRS wins when both spellings are given; CRS only fills the gap.
  if (sPredefinedSRS.isEmpty())
    sPredefinedSRS = crs;
  TakeUrlParam(url, "TRANSPARENT");
  sPredefinedStyles = TakeUrlParam(url, "STYLES");
  const QString layers = TakeUrlParam(url, "LAYERS");
  sUserName = TakeUrlParam(url, "USER");
  // Both spellings leave the address, so that no password travels on in the request parameters.
  sUserPass = TakeUrlParam(url, "PASS");
  const QString password = TakeUrlParam(url, "PASSWORD");
  if (sUserPass.isEmpty())
    sUserPass = password;

  // Reset first, so that a box from an earlier call does not remain when this address has none,
  // has fewer than four parts or holds a part that is not a number.
  ePredefinedBBox = GisNoExtent();
  if (!sPredefinedBBox.isEmpty()) {
    TGIS_Tokenizer tokenizer;
    tokenizer.Execute(sPredefinedBBox, QStringLiteral(","));
    const TStringList &parts = tokenizer.Result();
    if (parts.Count() >= 4) {
      try {
        ePredefinedBBox = {GisStrToFloatAnySep(parts[0]), GisStrToFloatAnySep(parts[1]), GisStrToFloatAnySep(parts[2]),
                           GisStrToFloatAnySep(parts[3])};
      } catch (const EConvertError &) {
        ePredefinedBBox = GisNoExtent();
      }
    }
  }

  sPredefinedParams = GisUrlQuery(url);
  // The closing "&" lets the request builders append the next parameter directly: "map=a" becomes
  // "map=a&", then "map=a&VERSION=". An empty text stays empty.
  if (!sPredefinedParams.isEmpty() && !sPredefinedParams.endsWith(QLatin1Char('&')))
    sPredefinedParams += QLatin1Char('&');
  // The address without its query, used as the base of requests and as the origin that may receive
  // the credentials.
  sPath = GisUrlBase(url);

  // FOnPassword has to be assigned before this method is called, since the credentials are
  // expanded here, once, and then kept for every fetch.
  sUserName = GisWmsExpandCredential(sUserName, FOnPassword, oLayer);
  sUserPass = GisWmsExpandCredential(sUserPass, FOnPassword, oLayer);

  oPredefinedLayers.Clear();
  // Splitting an empty text would still give one empty name, hence the test.
  if (!layers.isEmpty())
    for (const QString &name : layers.split(QLatin1Char(',')))
      oPredefinedLayers.Add(name);

  // The default serves this request only. sPredefinedVersion stays empty, so that GetMap can use
  // the version the document states.
  const QString version = sPredefinedVersion.isEmpty() ? QStringLiteral("1.1.0") : sPredefinedVersion;
  // Raised before anything is fetched, though the predefined fields are already filled. A missing
  // SERVICE is accepted.
  if (!service.isEmpty() && service.toUpper() != QLatin1String("WMS"))
    Abort();

  const QString request = sPredefinedParams + QStringLiteral("VERSION=") + GisWmsEncodeValue(version, true) +
                          QStringLiteral("&SERVICE=WMS&REQUEST=GetCapabilities");
  // Tested on the address as given, because REQUEST has already been removed from url. A GetMap
  // address needs no document: its values were stored above for ParsePredefined, and nothing is
  // fetched.
  const int32_t kind = TestPath(_path);
  if (kind == 2)
    return;
  // A capabilities address is fetched as given, except for the credentials, which answer the
  // server's challenge instead of travelling in the query.
  QString given = _path;
  for (const char *name : {"USER", "PASS", "PASSWORD"})
    TakeUrlParam(given, name);
  const QString target = kind == 1 ? given : BuildRequestUrl(request, sPath);
  // The document is cleared on each failure so that a following Parse does not read the one from
  // an earlier service.
  if (target.isEmpty()) {
    xDoc->Clear();
    sError = GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_SERVER_WRONGURL), QString(), 0);
    return;
  }
  // A capabilities answer is read whole into memory: one larger than the document limit is
  // refused while it arrives.
  TGIS_HttpResponse response = Fetch(target, TGIS_XMLDocument_WMS::MaxSize);
  if (response.Status != kWmsStatusOk) {
    xDoc->Clear();
    sError = CapabilitiesErrorText(response, target);
    return;
  }
  if (!xDoc->Load(StreamBytes(*response.Stream)))
    sError = GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_SERVER_ERROR), xDoc->Error(), 0);
}

QString T_wmsCapabilities::BuildRequestUrl(const QString &_request, const QString &_base) const
{
  return GisWmsBuildRequestUrl(_request, _base);
}

// Depends on sSRSName, which parsing turns to "CRS" for version 1.3, so the answer for the same
// code can differ before and after the capabilities are read.
bool T_wmsCapabilities::SwapsAxes(const QString &_code) const
{
  return GisWmsSwapsAxes(bInverseXY, sSRSName, _code);
}

QString T_wmsCapabilities::ServiceAddress(const TStringList &_methods) const
{
  if (bIgnoreInternalURI)
    return sPath;
  // Finds the "Get=" entry that ParseMethods wrote. Without an entry the text is empty, fails the
  // test below and gives the service's own address.
  const QString announced = _methods.Values(QStringLiteral("Get"));
  // A server's answer names web addresses only: a local path or another scheme is not followed.
  if (!announced.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
      !announced.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
    return sPath;
  // A server that announces localhost means its own machine, which from here would be the user's.
  // Such an address is followed only when the service itself was reached through localhost.
  if (announced.contains(QLatin1String("://localhost"), Qt::CaseInsensitive) &&
      !sPath.contains(QLatin1String("://localhost"), Qt::CaseInsensitive))
    return sPath;
  return announced;
}

TGIS_HttpResponse T_wmsCapabilities::GetMap(const TGIS_Extent &_extent, const QString &_format, int32_t _width,
                                            int32_t _height, const QStringList &_layers, const QString &_srs)
{
  // A version fixed in the address wins over the one read from the document, and is stored so that
  // later requests agree with it.
  const QString version = sPredefinedVersion.isEmpty() ? sVersion : sPredefinedVersion;
  sVersion = version;
  const QString format = sPredefinedFormat.isEmpty() ? _format : sPredefinedFormat;
  const QString code = _srs.isEmpty() ? QStringLiteral("EPSG:4326") : _srs;
  // Joined by concatenation: the values may hold "%" escapes that a placeholder pass would take.
  const QString request = QStringLiteral("VERSION=") + GisWmsEncodeValue(version, true) +
                          QStringLiteral("&SERVICE=WMS&REQUEST=GetMap&BBOX=") + GisWmsBoxText(_extent, SwapsAxes(code)) +
                          QStringLiteral("&FORMAT=") + GisWmsEncodeValue(format, true) + QStringLiteral("&WIDTH=") +
                          QString::number(_width) + QStringLiteral("&HEIGHT=") + QString::number(_height) +
                          QLatin1Char('&') + sSRSName + QLatin1Char('=') + GisWmsEncodeValue(code, true) +
                          QStringLiteral("&TRANSPARENT=TRUE&STYLES=") + GisWmsEncodeValue(sPredefinedStyles, true) +
                          QLatin1Char('&') + sPredefinedParams + QStringLiteral("LAYERS=") +
                          GisWmsEncodeLayerList(_layers.isEmpty() ? oAllLayers.Lines() : _layers);
  const QString url = BuildRequestUrl(request, ServiceAddress(oGetMapMethods));
  // The same request as the last successful one is not sent again: the caller gets an empty
  // response and has to keep the image it holds. Clearing oldGet forces a new fetch.
  if (url == oldGet)
    return TGIS_HttpResponse();
  TGIS_HttpResponse response = Fetch(url);
  // Only an image that came is kept as the last request: a failed one is asked for again.
  oldGet = response.Status == kWmsStatusOk ? url : QString();
  return response;
}

TGIS_HttpResponse T_wmsCapabilities::GetFeatureInfo(const TGIS_Extent &_extent, const QString &_format,
                                                    int32_t _width, int32_t _height, QStringList &_layers,
                                                    const QString &_srs, const QString &_info_format,
                                                    int32_t _feature_count, int32_t _x, int32_t _y)
{
  const QString version = sPredefinedVersion.isEmpty() ? sVersion : sPredefinedVersion;
  sVersion = version;
  const QString format = sPredefinedFormat.isEmpty() ? _format : sPredefinedFormat;
  const QString code = _srs.isEmpty() ? QStringLiteral("EPSG:4326") : _srs;
  // Copied before _layers is shortened below. LAYERS must still name the whole map, while
  // QUERY_LAYERS names only those that answer: of a, b, c with b silent, the request has
  // LAYERS=a,b,c and QUERY_LAYERS=a,c, and the caller's list comes back as a, c.
  const QStringList requested = _layers.isEmpty() ? oAllLayers.Lines() : _layers;
  const QString layers = GisWmsEncodeLayerList(requested);
  // Runs backwards, so a removal does not shift the names still to be tested.
  for (qsizetype i = _layers.size() - 1; i >= 0; --i)
    if (!IsLayerQueryAble(_layers[i]))
      _layers.removeAt(i);
  // Only layers that answer are asked; without one there is no question to put to the server.
  QStringList queried;
  for (const QString &name : requested)
    if (IsLayerQueryAble(name))
      queried.append(name);
  if (queried.isEmpty())
    return TGIS_HttpResponse();
  const QString queryLayers = GisWmsEncodeLayerList(queried);
  // Version 1.3 names the pixel I and J; servers of that version refuse X and Y.
  const QStringList pixelNames = sSRSName == QLatin1String("CRS") ? QStringList{QStringLiteral("I"), QStringLiteral("J")}
                                                                  : QStringList{QStringLiteral("X"), QStringLiteral("Y")};
  QString infoFormat = _info_format;
  // Without a format from the caller, the first one the service listed is asked for.
  if (infoFormat.isEmpty() && oFeaFormat.Count() > 0)
    infoFormat = oFeaFormat[0];
  const QString request = sPredefinedParams + QStringLiteral("VERSION=") + GisWmsEncodeValue(version, true) +
                          QStringLiteral("&SERVICE=WMS&REQUEST=GetFeatureInfo&BBOX=") +
                          GisWmsBoxText(_extent, SwapsAxes(code)) + QStringLiteral("&FORMAT=") +
                          GisWmsEncodeValue(format, true) + QStringLiteral("&WIDTH=") + QString::number(_width) +
                          QStringLiteral("&HEIGHT=") + QString::number(_height) + QLatin1Char('&') + sSRSName +
                          QLatin1Char('=') + GisWmsEncodeValue(code, true) +
                          // The map part of the request includes its styles; servers of both
                          // versions refuse a GetFeatureInfo without them.
                          QStringLiteral("&STYLES=") + GisWmsEncodeValue(sPredefinedStyles, true) +
                          QStringLiteral("&INFO_FORMAT=") +
                          GisWmsEncodeValue(infoFormat, true) + QStringLiteral("&FEATURE_COUNT=") +
                          QString::number(_feature_count) + QLatin1Char('&') + pixelNames[0] + QLatin1Char('=') +
                          QString::number(_x) + QLatin1Char('&') + pixelNames[1] + QLatin1Char('=') +
                          QString::number(_y) + QStringLiteral("&LAYERS=") + layers + QStringLiteral("&QUERY_LAYERS=") +
                          queryLayers;
  // Unlike GetMap, this keeps no last request: the same question is sent again each time.
  return Fetch(BuildRequestUrl(request, ServiceAddress(oGetFeatureMethods)));
}

// --- the layer tree ------------------------------------------------------------------------------

namespace {

// Searches depth first, a layer before its sublayers, and compares names with regard to case. When
// a name occurs twice, the first in document order is found.
T_wmsLayer *FindWmsLayer(T_wmsLayer *_layer, const QString &_name)
{
  if (!_layer)
    return nullptr;
  if (_layer->name == _name)
    return _layer;
  for (const auto &sub : _layer->subLayers)
    if (T_wmsLayer *found = FindWmsLayer(sub.get(), _name))
      return found;
  return nullptr;
}

// A box the layer holds for the code, inherited ones included, is final and the sublayers are not
// looked at. Only without one are theirs united: widths 0 to 10 and 5 to 20 give 0 to 20.
TGIS_Extent MaxBndBoxOf(const T_wmsLayer *_layer, const QString &_srs)
{
  for (const T_wmsBoundingBox &box : _layer->boundingBox)
    if (box.srs.compare(_srs, Qt::CaseInsensitive) == 0)
      return box.boundingBox;
  TGIS_Extent result = GisNoExtent();
  for (const auto &sub : _layer->subLayers)
    result = GisExtentUnion(result, MaxBndBoxOf(sub.get(), _srs));
  return result;
}

} // namespace

T_wmsLayer *T_wmsCapabilities::FindLayerByName(const QString &_name) const
{
  return FindWmsLayer(oLayers.get(), _name);
}

// A name that is not in the tree counts as not queryable, so GetFeatureInfo leaves it out of the
// question.
bool T_wmsCapabilities::IsLayerQueryAble(const QString &_name) const
{
  const T_wmsLayer *layer = FindLayerByName(_name);
  return layer && layer->AnswersFeatureInfo();
}

// Joins the titles of the ancestors from the root down, leaving out the layer itself: a layer
// below "Roads" below "World" gives "World\Roads". The root and a null layer give an empty text.
QString T_wmsCapabilities::GetLayerPath(const T_wmsLayer *_layer) const
{
  QStringList titles;
  for (const T_wmsLayer *ancestor = _layer ? _layer->parent : nullptr; ancestor; ancestor = ancestor->parent)
    titles.prepend(ancestor->title);
  return titles.join(QLatin1Char('\\'));
}

TGIS_Extent T_wmsCapabilities::GetMaxBndBox(const T_wmsLayer *_layer, const QString &_srs) const
{
  if (!_layer)
    return GisNoExtent();
  const TGIS_Extent found = MaxBndBoxOf(_layer, _srs);
  // Boxes of one code share an axis order, so a single swap after the union is enough: a
  // latitude-first box {50, 10, 60, 20} becomes {10, 50, 20, 60}. The no-extent value is a marker
  // and is returned untouched.
  if (GisIsNoExtent(found) || !SwapsAxes(_srs))
    return found;
  return {found.YMin, found.XMin, found.YMax, found.XMax};
}

// Unlike GetMaxBndBox, this unites the sublayers' boxes even when the layer has its own, so a
// sublayer reaching beyond its parent is covered. No axes are swapped, since LatLonBox stores
// longitude first.
TGIS_Extent T_wmsCapabilities::GetMaxLatLonBndBox(const T_wmsLayer *_layer) const
{
  if (!_layer)
    return GisNoExtent();
  TGIS_Extent result = _layer->latLonBndBox;
  for (const auto &sub : _layer->subLayers)
    result = GisExtentUnion(result, GetMaxLatLonBndBox(sub.get()));
  return result;
}

QString T_wmsCapabilities::FindDefaultLayer() const
{
  const T_wmsLayer *layer = oLayers.get();
  if (!layer)
    return QString();
  // Follows the first sublayer at each level down to a leaf. The result may be empty, as a leaf
  // need not have a name.
  while (!layer->subLayers.empty())
    layer = layer->subLayers.front().get();
  return layer->name;
}

void T_wmsCapabilities::Dump(const T_wmsLayer *_layer, TStringList &_hierarchy, TStringList &_layers,
                             TStringList &_categories) const
{
  if (!_layer)
    return;
  // Only leaves are written; a group appears through the path of its leaves, even when it has a
  // name of its own.
  if (_layer->subLayers.empty()) {
    const QString path = GetLayerPath(_layer);
    // The new name goes in front of those already stored under the path, so leaves a and then b
    // give "b;a;".
    _hierarchy.SetValues(path, _layer->name + QLatin1Char(';') + _hierarchy.Values(path));
    if (!_layer->name.isEmpty()) {
      _layers.Add(_layer->name + QLatin1Char('=') + _layer->title);
      _categories.Add(_layer->name);
    }
  }
  for (const auto &sub : _layer->subLayers)
    Dump(sub.get(), _hierarchy, _layers, _categories);
}
