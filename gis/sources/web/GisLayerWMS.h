#pragma once

#include "gis/raster/GisLayerPixel.h"
#include "platform/rtl/StringList.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

class TGIS_FileWMS;
class TStream;
struct TGIS_HttpResponse;

// A pixel layer showing the map image of an OGC Web Map Service. It opens from the service's
// address (the layer path is a URL, also a GetMap request) or from a web connector (a ".ruvuz" file,
// or the same entries embedded in the path) whose Storage is "WMS". Opening reads the service's
// capabilities, chooses an image format and a coordinate system, sets the extent and makes one
// sub-layer per WMS layer for the legend. Every draw asks for one image of the visible part of the
// layer at screen resolution (smaller when the service's size limit requires), decodes it and draws
// it; a failed request raises after the last good image has been drawn.
//
// Texts the server sends (feature information, exception reports inside messages) are handed out as
// they came: whatever shows them shows them as plain text.
class TGIS_LayerWMS : public TGIS_LayerPixel
{
public:
  TGIS_LayerWMS();
  ~TGIS_LayerWMS() override;

  // Taken only when the service states a bounding box for "EPSG:<code>"; then that code is the one
  // requested and the extent becomes the service's for it. Anything else is ignored.
  void SetCS(TGIS_CSCoordinateSystem *value) override;
  // The service's requests follow the viewer's interruption (a layer opened before it was added
  // to a viewer too).
  void SetViewer(TGIS_Viewer *value) override;
  void StampAndReadConfig() override;
  bool Draw() override;
  void Alive() override;
  // A connector with Storage "WMS", or an address whose SERVICE parameter is WMS.
  bool PreRecognize(const QString &_path, QString &_replacement) override;
  // The last image's part inside the extent; false without an image.
  bool DrawExtentToBitmap(const TGIS_Extent &_extent, TBitmap &_bitmap) override;

  // The server's answer for the point (map coordinates of the viewer); _info is left as it was
  // when the server answered with anything but 200 or no request was made.
  void GetFeatureInfo(const TGIS_Point &_ptg, QString &_info);

  QString UserAgent() const { return FUserAgent; }
  void SetUserAgent(const QString &_value) { FUserAgent = _value; }
  QString ProxyUrl() const { return FProxyUrl; }
  void SetProxyUrl(const QString &_value) { FProxyUrl = _value; }
  int32_t ForcedSRS() const { return FForcedSRS; }
  void SetForcedSRS(int32_t _value) { FForcedSRS = _value; }
  int32_t Dpi() const { return FDpi; }
  void SetDpi(int32_t _value) { FDpi = _value; }
  bool IgnoreInternalURI() const { return FIgnoreInternalURI; }
  void SetIgnoreInternalURI(bool _value) { FIgnoreInternalURI = _value; }
  // The address requested last, passwords masked.
  QString LastUrl() const;
  int64_t TransmittedBytes() const;
  const TStringList &UseLayers() const { return FUseLayers; }
  const TStringList &FoundLayers() const { return FAllLayers; }
  const TStringList &FoundSRS() const { return FAllSRS; }
  const TStringList &FoundImageFormats() const { return FAllImageFormats; }
  // The MIME type requested, the request time-out (ms) and whether box axes are swapped for every
  // code: what opening chose.
  QString ImageFormat() const { return sImageFormat; }
  int32_t TimeOut() const { return iTimeOut; }
  bool InverseXY() const { return FInverseXY; }
  // The service (nil before opening).
  TGIS_FileWMS *Service() const { return FWMS.get(); }

private:
  // Opening steps 2 to 4: where the address comes from, the connector keys, the proxy split and the
  // capabilities.
  void readSourceAndLoad();
  void applyConnectorKeys(const TStringList &_keys);
  void applyAxisOrderSwitch();
  void chooseImageFormat();
  void chooseCoordinateSystem();
  void makeSubLayers();
  void applyGlobalSizeSwitches();
  // The names to request: the active sub-layers', else every name.
  QStringList requestedNames() const;
  // The request box in layer units and the pixels per layer unit of the view.
  TGIS_Extent requestBox() const;
  // The size limit applied: both sides multiplied by the same factor; the factor.
  double reduceToMaximum(int32_t &_width, int32_t &_height) const;
  // Turns a GetMap answer into the new image, or into the error text; a picture larger than the
  // _asked size is refused before it is decoded. The picture takes the answer's own stream with it.
  void takeMapAnswer(TGIS_HttpResponse &_response, const TGIS_Extent &_box, const QSize &_asked, QString &_error);
  // The reference of opening errors: the file's path, else name, caption or class name.
  QString openingReference() const;

  TStringList FUseLayers;
  TStringList FAllLayers;
  TStringList FAllSRS;
  TStringList FAllImageFormats;
  std::unique_ptr<TGIS_FileWMS> FWMS;
  int32_t FForcedSRS = 0;
  int32_t FMaxWidth = -1;
  int32_t FMaxHeight = -1;
  bool FInverseXY = false;
  int32_t FDpi = 96;
  bool FIgnoreInternalURI = false;
  // The answer the picture reads, declared first so that it outlives the picture.
  std::unique_ptr<TStream> oImageStream;
  std::unique_ptr<TGIS_LayerPixel> oImage;
  QString sImageFormat;
  QString cInfo;
  QString cCopyright;
  QString sPath;
  QString FUserAgent;
  QString FProxyUrl;
  int32_t iTimeOut = 40000;
};
