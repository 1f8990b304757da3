/*
 * Asks the service for an image of the visible part of the layer and draws it, and queries the
 * service about single points. Draw works out the box and pixel size, lets takeMapAnswer turn the
 * answer into the picture held in oImage, then draws whichever picture is held, new or earlier.
 * DrawExtentToBitmap and Alive use that same picture and make no request of their own.
 * GetFeatureInfo computes its own box and size and leaves the picture alone. Both Draw and
 * GetFeatureInfo need a viewer and an opened service, and return at once without them.
 */
#include "gis/sources/web/GisLayerWMS.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisException.h"
#include "gis/core/GisHttpFetch.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsUrl.h"
#include "gis/render/GisParamsList.h"
#include "gis/sources/web/GisFileWMS.h"
#include "gis/sources/web/GisWmsPicture.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <climits>

namespace {

// The viewer's canvas font resolution: logical pixels.
constexpr int32_t kWmsCanvasPixelsPerInch = 96;
// Requests are made only for images larger than this on both sides.
constexpr int32_t kWmsSmallestImage = 10;
constexpr int32_t kWmsLayerStatusOk = 200;

// Clamps before narrowing, so a value beyond the range of int32_t ends at its nearest limit
// instead of wrapping to an unrelated size.
int32_t WmsRoundToInt(double _value) { return int32_t(std::clamp<int64_t>(Round(_value), INT32_MIN, INT32_MAX)); }

// The message of a GetMap answer that carries no picture, by its status; empty when the status asks
// for the picture to be read.
QString WmsStatusMessage(int32_t _status)
{
  // A status not listed here, such as 500, gives an empty text: takeMapAnswer then tries the body
  // as a picture and, if that fails, reports the body's own words.
  switch (_status) {
  case 2:
  case 3:
    return GisLocalizedText(GIS_RS_ERR_SERVER_TIMEOUT);
  case 404:
    return GisLocalizedText(GIS_RS_ERR_SERVER_WRONGURL);
  case 503:
    return GisLocalizedText(GIS_RS_ERR_SERVER_ERROR);
  case 401:
    return GisLocalizedText(GIS_RS_ERR_SERVER_AUTHORIZATIONREQ);
  default:
    return QString();
  }
}

} // namespace

QStringList TGIS_LayerWMS::requestedNames() const
{
  if (!SubLayers())
    return FAllLayers.Lines();
  // With sub-layers present but none active the list stays empty; Draw takes that as the sign to
  // switch the whole layer off.
  QStringList names;
  for (const auto &sub : *SubLayers())
    if (sub->Active())
      names.append(sub->Name());
  return names;
}

double TGIS_LayerWMS::reduceToMaximum(int32_t &_width, int32_t &_height) const
{
  const TPoint limit = MaxTileSize();
  // Leaves empty sizes alone, which also keeps the divisions below away from zero.
  if (_width <= 0 || _height <= 0 || (_width <= limit.X && _height <= limit.Y))
    return 1.0;
  // The tighter side decides, so the proportions stay. With a limit of 2048 by 2048, a request of
  // 4096 by 1024 gives min(0.5, 2) = 0.5 and becomes 2048 by 512.
  const double factor = std::min(double(limit.X) / _width, double(limit.Y) / _height);
  _width = WmsRoundToInt(_width * factor);
  _height = WmsRoundToInt(_height * factor);
  return factor;
}

void TGIS_LayerWMS::takeMapAnswer(TGIS_HttpResponse &_response, const TGIS_Extent &_box, const QSize &_asked,
                                  QString &_error)
{
  _error = WmsStatusMessage(_response.Status);
  if (!_error.isEmpty())
    return;
  // The stream is dereferenced here without a test, so callers must pass an answer that has one,
  // as Draw does.
  const QString refusal = GisAnswerPictureRefusal(*_response.Stream, _asked);
  if (!refusal.isEmpty()) {
    _error = GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_SERVER_ERROR), refusal, 0);
    return;
  }
  // The new picture is built completely in a local pointer. An exception on the way leaves oImage
  // and oImageStream as they were, so the previous image can still be drawn.
  try {
    std::unique_ptr<TGIS_LayerPixel> picture = GisNewAnswerPicture(GisImageKindFromMime(_response.ContentType, true));
    if (!picture)
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERBADFORMAT), Name(), 0);
    picture->SetName(Name());
    picture->SetViewer(Viewer());
    picture->SetStream(_response.Stream);
    picture->Open();
    // The picture is placed by the box that was requested, not by anything read from the image.
    // The projected extent is recalculated last, when both box and coordinate system are set.
    picture->SetExtent(_box);
    picture->ParamsList()->Assign(*ParamsList());
    picture->SetCS(CS());
    picture->RecalcProjectedExtent();
    // The old picture goes before the stream it reads; the new one keeps reading the answer's
    // stream (a dormant picture decodes it again), so the layer keeps that stream with it.
    oImage = std::move(picture);
    // Ownership moves only when the answer owns the very stream the picture reads. Otherwise the
    // member is emptied, and in both cases the previous answer's stream is released.
    oImageStream = _response.OwnedStream && _response.OwnedStream.get() == _response.Stream
                       ? std::move(_response.OwnedStream)
                       : nullptr;
  } catch (const Exception &) {
    // Not a picture (an exception report, an HTML page, a damaged image): its text tells why.
    QString body = _response.Stream ? GisBytesToString(GisWmsStreamBytes(*_response.Stream)) : QString();
    if (body.isEmpty())
      body = _response.ErrorText;
    _error = GisFormatExceptionMessage(GisLocalizedText(GIS_RS_ERR_SERVER_ERROR), body, 0);
  }
}

bool TGIS_LayerWMS::Draw()
{
  TGIS_Viewer *viewer = Viewer();
  if (!viewer || !FWMS)
    return false;
  const QStringList names = requestedNames();
  if (names.isEmpty()) {
    SetActive(false);
    return true;
  }
  // Only a size with both sides zero is filled in from the viewer; a size set earlier stays.
  if (FBitWidth == 0 && FBitHeight == 0) {
    FBitWidth = viewer->ClientWidth();
    FBitHeight = viewer->ClientHeight();
  }

  const TGIS_Extent visible = viewer->VisibleExtent();
  const TGIS_Extent inLayer = ViewerToLayerExtent(visible);
  // Converting to layer units and back shows how many screen pixels the layer-unit extent spans
  // after reprojection. If it comes back 1.2 times as wide as the view on a 1000 pixel canvas,
  // pixels is 1200; an extent 2400 units wide then gives 2 units per pixel.
  const TGIS_Extent back = LayerToViewerExtent(inLayer);
  const double visibleWidth = visible.XMax - visible.XMin;
  const int32_t pixels =
      visibleWidth > 0 ? WmsRoundToInt((back.XMax - back.XMin) / visibleWidth * viewer->ClientWidth()) : 0;
  const double unitsPerPixel = pixels > 0 ? (inLayer.XMax - inLayer.XMin) / pixels : 0;

  // Clipped twice: first in viewer units against the projected extent, then in layer units against
  // Extent(), because the conversion between them can widen the box.
  const TGIS_Extent box = GisExtentIntersection(
      ViewerToLayerExtent(viewer->UnrotatedExtent(GisExtentIntersection(visible, ProjectedExtent()))), Extent());
  int32_t width = 0;
  int32_t height = 0;
  if (box.XMax - box.XMin > 0 && box.YMax - box.YMin > 0 && unitsPerPixel > 0) {
    width = WmsRoundToInt((box.XMax - box.XMin) / unitsPerPixel);
    height = WmsRoundToInt((box.YMax - box.YMin) / unitsPerPixel);
    // Scales from logical pixels to the wanted resolution: 800 pixels at 192 dpi become 1600. The
    // product is formed in 64 bits so that it can't overflow before the division.
    if (FDpi >= 1) {
      width = int32_t(int64_t(width) * FDpi / kWmsCanvasPixelsPerInch);
      height = int32_t(int64_t(height) * FDpi / kWmsCanvasPixelsPerInch);
    }
  }
  // Must follow the dpi scaling, or the enlarged size could exceed the service's limit again.
  reduceToMaximum(width, height);

  QString error;
  if (width > kWmsSmallestImage && height > kWmsSmallestImage) {
    TGIS_HttpResponse response = FWMS->GetMap(box, sImageFormat, width, height, names);
    if (response.Stream)
      takeMapAnswer(response, box, QSize(width, height), error);
  }

  bool drawn = false;
  if (Active() && oImage) {
    // Copied at every draw, since the layer's parameters may have changed after the picture was
    // made.
    oImage->ParamsList()->Assign(*ParamsList());
    oImage->Draw();
    drawn = true;
  }

  // Filled in before the exception below, so the information names the latest address even when
  // the request failed.
  FFileInfo = QStringLiteral("OpenGIS Web Map Service (WMS)\r\n") + cInfo + QStringLiteral("\r\n\r\nLastUrl:\r\n") +
              LastUrl();
  if (!error.isEmpty())
    throw EGIS_Exception(error, GisPathForDisplay(Path()), 0);
  return drawn;
}

void TGIS_LayerWMS::GetFeatureInfo(const TGIS_Point &_ptg, QString &_info)
{
  TGIS_Viewer *viewer = Viewer();
  if (!viewer || !FWMS)
    return;
  const TGIS_Extent visible = viewer->VisibleExtent();
  const TGIS_Extent shown = GisExtentIntersection(ProjectedExtent(), visible);
  // The upper left corner of the visible part of the layer on screen is the origin for the queried
  // pixel. With the corner at (100, 50), a point at (340, 250) becomes (240, 200).
  const TPoint corner = viewer->MapToScreen(TGIS_Point{shown.XMin, shown.YMax});
  const TPoint at = viewer->MapToScreen(_ptg);
  int32_t x = at.X - corner.X;
  int32_t y = at.Y - corner.Y;

  const TGIS_Extent unrotated = ViewerToLayerExtent(viewer->UnrotatedExtent(visible));
  const TGIS_Extent box = GisExtentIntersection(unrotated, Extent());
  int32_t width = 0;
  int32_t height = 0;
  if (box.XMax - box.XMin > 0 && box.YMax - box.YMin > 0 && unrotated.XMax > unrotated.XMin &&
      unrotated.YMax > unrotated.YMin) {
    // The size is in canvas pixels, without the dpi scaling of Draw, to match x and y, which are
    // also canvas pixels.
    width = WmsRoundToInt((box.XMax - box.XMin) * viewer->ClientWidth() / (unrotated.XMax - unrotated.XMin));
    height = WmsRoundToInt((box.YMax - box.YMin) * viewer->ClientHeight() / (unrotated.YMax - unrotated.YMin));
  }
  // A reduced image moves the point too: with a factor of 0.5, (240, 200) becomes (120, 100).
  const double factor = reduceToMaximum(width, height);
  x = WmsRoundToInt(x * factor);
  y = WmsRoundToInt(y * factor);
  if (width <= kWmsSmallestImage || height <= kWmsSmallestImage)
    return;

  // Sub-layers replace the list of queried names; without them, whatever FUseLayers already holds
  // is sent.
  if (SubLayers()) {
    FUseLayers.Clear();
    for (const auto &sub : *SubLayers())
      if (sub->Active())
        FUseLayers.Add(sub->Name());
  }
  QStringList layers = FUseLayers.Lines();
  const TGIS_HttpResponse response =
      FWMS->GetFeatureInfo(box, sImageFormat, width, height, layers, QString(), 1, x, y);
  // Refilled from the list passed to the service, so any change the call makes to it shows in
  // UseLayers().
  FUseLayers.Clear();
  for (const QString &name : layers)
    FUseLayers.Add(name);
  // An answer of 200 without a stream clears _info, unlike other statuses, which leave it
  // untouched.
  if (response.Status == kWmsLayerStatusOk)
    _info = response.Stream ? GisBytesToString(GisWmsStreamBytes(*response.Stream)) : QString();
}

void TGIS_LayerWMS::Alive()
{
  TGIS_LayerAbstract::Alive();
  if (oImage)
    oImage->Alive();
}

bool TGIS_LayerWMS::DrawExtentToBitmap(const TGIS_Extent &_extent, TBitmap &_bitmap)
{
  return oImage && oImage->DrawExtentToBitmap(_extent, _bitmap);
}
