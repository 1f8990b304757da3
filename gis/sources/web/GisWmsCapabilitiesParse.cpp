/*
 * Fills the service fields, the layer tree and the flat layer lists, either from the capabilities
 * document or from the values of a GetMap address. Parse reads the service part first, then
 * formats, layers and request addresses. ParseLayer goes down the tree parent first: each layer
 * reads its own values, takes over what its parent offers and only then reads its sublayers, so
 * inheritance needs to look up just one step. ParsePredefined is the other way in, for an address
 * without a document, and builds a tree of the same kind.
 */
#include "gis/sources/web/GisWmsCapabilities.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisTokenizer.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/core/GisVariant.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <QSet>

#include <algorithm>

// Reading the capabilities document into the service fields and the layer tree.

namespace {

using TWmsXml = TGIS_XMLDocument_WMS;

// The largest image a server states, and what counts when it states none.
constexpr int32_t kWmsImageLimit = 4096;
constexpr int32_t kWmsImageDefault = 1999;

// MaxWidth or MaxHeight: the default when absent or empty, else the number up to the limit; a text
// that is not a number raises EConvertError.
int32_t ImageLimit(const _xmlNode *_service, const char *_name)
{
  // A stated 8000 is cut to 4096. An exception from the conversion is not caught in Parse either,
  // so it ends the reading before any layer is made.
  const QString text = TWmsXml::ChildText(_service, _name);
  if (text.isEmpty())
    return kWmsImageDefault;
  return std::min(StrToInt(text), kWmsImageLimit);
}

// Used for the boxes and the code lists alike, so that a code found in a layer's list also matches
// its box. Other codes pass unchanged, letter case included.
QString NormalisedCode(const QString &_code)
{
  if (_code.compare(QLatin1String("EPSG:WGS84(DD)"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("EPSG:4326");
  return _code;
}

// A box from four attributes or child texts; the no-extent value when one does not read.
TGIS_Extent ReadBox(const QString &_xmin, const QString &_ymin, const QString &_xmax, const QString &_ymax)
{
  try {
    return {GisStrToFloatAnySep(_xmin), GisStrToFloatAnySep(_ymin), GisStrToFloatAnySep(_xmax),
            GisStrToFloatAnySep(_ymax)};
  } catch (const EConvertError &) {
    return GisNoExtent();
  }
}

TGIS_Extent LatLonBox(const _xmlNode *_layer)
{
  // The first element holds its box in attributes, the second, of WMS 1.3, in child elements; both
  // are stored longitude first. If the first is present but does not read, the second is not
  // tried.
  if (const _xmlNode *box = TWmsXml::Child(_layer, "LatLonBoundingBox"))
    return ReadBox(TWmsXml::Attribute(box, "minx"), TWmsXml::Attribute(box, "miny"), TWmsXml::Attribute(box, "maxx"),
                   TWmsXml::Attribute(box, "maxy"));
  if (const _xmlNode *box = TWmsXml::Child(_layer, "EX_GeographicBoundingBox"))
    return ReadBox(TWmsXml::ChildText(box, "westBoundLongitude"), TWmsXml::ChildText(box, "southBoundLatitude"),
                   TWmsXml::ChildText(box, "eastBoundLongitude"), TWmsXml::ChildText(box, "northBoundLatitude"));
  return GisNoExtent();
}

bool QueryableOf(const _xmlNode *_layer)
{
  // An attribute that does not convert counts as false. ParseLayer records separately whether it
  // was present, since false alone cannot tell a refusal from silence.
  try {
    return GisVarToBoolean(Variant(TWmsXml::Attribute(_layer, "queryable")));
  } catch (const Exception &) {
    return false;
  }
}

// What a layer takes from its parent, as WMS 1.1.1 and 1.3.0 both say: the parent's codes are
// added to its own, a geographic box or the bounding box of a code it does not state is the
// parent's, and the parent's styles are its own too (the legend is its first own style's, else the
// parent's).
void InheritFromParent(T_wmsLayer &_layer, const T_wmsLayer &_parent, bool _has_own_style)
{
  // A service may list thousands of codes at its root, which every layer below inherits.
  QSet<QString> own;
  // Upper case makes the comparison ignore case, and the set avoids searching the whole list for
  // each of the parent's codes.
  for (const QString &code : _layer.srs)
    own.insert(code.toUpper());
  for (const QString &code : _parent.srs)
    if (!own.contains(code.toUpper()))
      _layer.srs.Add(code);
  if (GisIsNoExtent(_layer.latLonBndBox)) {
    _layer.latLonBndBox = _parent.latLonBndBox;
    _layer.latLonInherited = true;
  }
  // Taken before anything is appended, so the search below sees only the layer's own boxes. Two
  // boxes of the parent with the same code are therefore both taken over.
  const qsizetype ownBoxes = qsizetype(_layer.boundingBox.size());
  for (const T_wmsBoundingBox &box : _parent.boundingBox) {
    // The iterators are fetched anew on each pass, because push_back may move the vector's
    // storage.
    const auto stated = std::find_if(_layer.boundingBox.begin(), _layer.boundingBox.begin() + ownBoxes,
                                     [&](const T_wmsBoundingBox &_own) {
                                       return _own.srs.compare(box.srs, Qt::CaseInsensitive) == 0;
                                     });
    if (stated == _layer.boundingBox.begin() + ownBoxes) {
      _layer.boundingBox.push_back(box);
      _layer.boundingBox.back().inherited = true;
    }
  }
  if (!_has_own_style)
    _layer.legend = _parent.legend;
}

} // namespace

// Walks up the parent pointers and stops at the first layer that states the attribute. Below a
// group with "1", a silent layer answers true, while one stating "0" answers false for itself and
// its silent sublayers.
bool T_wmsLayer::AnswersFeatureInfo() const
{
  for (const T_wmsLayer *layer = this; layer; layer = layer->parent)
    if (layer->queryableStated)
      return layer->isqueryable;
  return false;
}

void T_wmsCapabilities::Parse(TStream *_stream)
{
  // A null stream means that the document already loaded by GetCapabilities is read.
  if (_stream) {
    QByteArray bytes(qsizetype(_stream->Size()), Qt::Uninitialized);
    _stream->SetPosition(0);
    if (!bytes.isEmpty())
      _stream->ReadBuffer(bytes.data(), int32_t(bytes.size()));
    if (!xDoc->Load(bytes))
      sError = GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_SERVER_ERROR), xDoc->Error(), 0);
  }
  const _xmlNode *root = xDoc->DocumentElement();
  // Nothing was loaded: the service fields and the tree stay as they were, and sError keeps the
  // reason set earlier.
  if (!root)
    return;
  const _xmlNode *service = TWmsXml::Child(root, "Service");
  if (!service) {
    // A service exception report.
    sError = TWmsXml::ChildText(root, "ServiceException");
    if (sError.isEmpty())
      sError = QStringLiteral("Unrecognized service type");
    bServiceReport = true;
    return;
  }
  // Has to come after the test for a report above, because it clears sError and bServiceReport.
  ParseService(service, root);

  const _xmlNode *capability = TWmsXml::Child(root, "Capability");
  const _xmlNode *getMap = TWmsXml::Path(capability, {"Request", "GetMap"});
  const _xmlNode *getFeatureInfo = TWmsXml::Path(capability, {"Request", "GetFeatureInfo"});
  for (const _xmlNode *format : TWmsXml::Children(getMap, "Format"))
    oImageFormats.Add(TWmsXml::Text(format));
  // Emptied first, since GetFeatureInfo falls back to the first entry, which must come from this
  // document.
  oFeaFormat.Clear();
  for (const _xmlNode *format : TWmsXml::Children(getFeatureInfo, "Format"))
    oFeaFormat.Add(TWmsXml::Text(format));

  for (const _xmlNode *layer : TWmsXml::Children(capability, "Layer"))
    ParseLayer(layer, nullptr);

  // ServiceAddress takes its address from these lists, so entries of an earlier document must not
  // stay in them.
  oGetMapMethods.Clear();
  ParseMethods(getMap, oGetMapMethods);
  oGetFeatureMethods.Clear();
  ParseMethods(getFeatureInfo, oGetFeatureMethods);
}

void T_wmsCapabilities::ParseService(const _xmlNode *_service, const _xmlNode *_root)
{
  sTitle = TWmsXml::ChildText(_service, "Title");
  sAbstract = TWmsXml::ChildText(_service, "Abstract");
  sFees = TWmsXml::ChildText(_service, "Fees");
  sAccess = TWmsXml::ChildText(_service, "AccessConstraints");
  iMaxWidth = ImageLimit(_service, "MaxWidth");
  iMaxHeight = ImageLimit(_service, "MaxHeight");
  sError.clear();
  bServiceReport = false;
  sVersion = TWmsXml::Attribute(_root, "version");
  if (sVersion.contains(QLatin1String("1.3")))
    sSRSName = QStringLiteral("CRS");
}

// Stores entries of the form "Get=address", which ServiceAddress looks up by name. The address is
// taken as written; whether it may be followed is decided there.
void T_wmsCapabilities::ParseMethods(const _xmlNode *_request, TStringList &_methods) const
{
  const _xmlNode *http = TWmsXml::Path(_request, {"DCPType", "HTTP"});
  for (const char *method : {"Get", "Post"})
    if (const _xmlNode *resource = TWmsXml::Path(http, {method, "OnlineResource"}))
      _methods.Add(QString::fromLatin1(method) + QLatin1Char('=') + TWmsXml::Attribute(resource, "xlink:href"));
}

// The three lists grow together, so one index means the same layer in each. A layer without a name
// is only a heading and cannot be requested in WMS, so it enters none of them.
void T_wmsCapabilities::AddLayerName(const T_wmsLayer &_layer)
{
  if (_layer.name.isEmpty())
    return;
  oAllLayers.Add(_layer.name);
  oAllLayersLevels.push_back(_layer.level);
  oAllLayersCaptions.Add(_layer.title.isEmpty() ? _layer.name : _layer.title);
}

void T_wmsCapabilities::ParseLayer(const _xmlNode *_node, T_wmsLayer *_parent)
{
  auto made = std::make_unique<T_wmsLayer>();
  // The plain pointer stays valid after the move below, since only the ownership passes to the
  // tree.
  T_wmsLayer *layer = made.get();
  layer->parent = _parent;
  layer->level = _parent ? _parent->level + 1 : 0;
  if (_parent)
    _parent->subLayers.push_back(std::move(made));
  else
    oLayers = std::move(made);

  layer->isqueryable = QueryableOf(_node);
  layer->queryableStated = !TWmsXml::Attribute(_node, "queryable").isEmpty();
  layer->title = TWmsXml::ChildText(_node, "Title");
  layer->name = TWmsXml::ChildText(_node, "Name");
  layer->latLonBndBox = LatLonBox(_node);

  for (const _xmlNode *child : TWmsXml::Children(_node)) {
    const QString kind = TWmsXml::Name(child);
    if (kind == QLatin1String("BoundingBox")) {
      // The attribute is called SRS before version 1.3 and CRS from then on; trying both avoids
      // depending on the stated version.
      QString code = TWmsXml::Attribute(child, "SRS");
      if (code.isEmpty())
        code = TWmsXml::Attribute(child, "CRS");
      const TGIS_Extent box = ReadBox(TWmsXml::Attribute(child, "minx"), TWmsXml::Attribute(child, "miny"),
                                      TWmsXml::Attribute(child, "maxx"), TWmsXml::Attribute(child, "maxy"));
      // An unreadable box is dropped instead of stored, so the parent's box for that code can
      // still be inherited.
      if (!GisIsNoExtent(box))
        layer->boundingBox.push_back({box, NormalisedCode(code)});
    } else if (kind == QLatin1String("SRS") || kind == QLatin1String("CRS")) {
      TGIS_Tokenizer tokenizer;
      // One element may list several codes: "EPSG:4326 EPSG:3857" gives two entries.
      tokenizer.Execute(TWmsXml::Text(child), QStringLiteral(", ;\t\r\n"));
      for (const QString &code : tokenizer.Result()) {
        layer->srs.Add(NormalisedCode(code));
        oAllSRS.Add(NormalisedCode(code));
      }
    }
  }

  // Only the first style supplies the legend. A style without a legend still counts as the layer's
  // own, so the parent's legend is then not taken over.
  const _xmlNode *style = TWmsXml::Child(_node, "Style");
  const _xmlNode *legend = TWmsXml::Child(style, "LegendURL");
  layer->legend.format = TWmsXml::ChildText(legend, "Format");
  layer->legend.url = TWmsXml::Attribute(TWmsXml::Child(legend, "OnlineResource"), "xlink:href");
  // The parent finished its own inheritance before reading its sublayers, so a code or box stated
  // at the root reaches the deepest layer step by step.
  if (_parent)
    InheritFromParent(*layer, *_parent, style != nullptr);

  AddLayerName(*layer);
  // Asks AnswersFeatureInfo and not isqueryable, so that a silent layer below a queryable group is
  // listed too.
  if (!layer->name.isEmpty() && layer->AnswersFeatureInfo())
    oQueryableLayers.Add(layer->name);
  // A tree deeper than any service builds is cut rather than followed.
  if (layer->level + 1 >= MaxLayerDepth)
    return;
  // Read last, so in the flat lists a layer stands before its sublayers and the levels beside them
  // describe the tree.
  for (const _xmlNode *sub : TWmsXml::Children(_node, "Layer"))
    ParseLayer(sub, layer);
}

void T_wmsCapabilities::ParsePredefined()
{
  sVersion = sPredefinedVersion;
  if (sVersion.contains(QLatin1String("1.3")))
    sSRSName = QStringLiteral("CRS");
  // PNG is assumed when the address names no format.
  oImageFormats.Add(sPredefinedFormat.isEmpty() ? QStringLiteral("image/png") : sPredefinedFormat);
  oAllLayers = oPredefinedLayers;
  oAllLayersCaptions = oPredefinedLayers;
  // One zero for each name keeps this list in step with oAllLayers; the names of an address have
  // no nesting.
  oAllLayersLevels.assign(size_t(oPredefinedLayers.Count()), 0);
  // With no announced address, ServiceAddress falls back to the service's own path.
  oGetMapMethods.Clear();
  oGetFeatureMethods.Clear();
  iMaxWidth = kWmsImageDefault;
  iMaxHeight = kWmsImageDefault;
  // The loop takes an empty oLayers as the sign of the first layer, so an earlier tree has to go
  // first.
  oLayers.reset();
  for (const QString &name : oPredefinedLayers) {
    auto layer = std::make_unique<T_wmsLayer>();
    layer->isqueryable = true;
    layer->title = name;
    layer->name = name;
    layer->latLonBndBox = ePredefinedBBox;
    layer->boundingBox.push_back({ePredefinedBBox, sPredefinedSRS});
    layer->srs.Add(sPredefinedSRS);
    // The tree has a single root, so the first name becomes it and the others hang directly below:
    // "a,b,c" gives a with sublayers b and c. A search from the root thus reaches every name.
    if (!oLayers) {
      oLayers = std::move(layer);
    } else {
      layer->parent = oLayers.get();
      oLayers->subLayers.push_back(std::move(layer));
    }
  }
}
