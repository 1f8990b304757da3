// The raster layer's construction, opening, source stream, configuration keys and the properties
// whose setters do more than store.

#include "gis/raster/GisLayerPixel.h"

#include "gis/core/GisFileStream.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/vector/GisWKTReader.h"
#include "gis/viewer/GisIni.h"
#include "gis/viewer/GisLayerDrawRules.h"
#include "gis/viewer/GisTransform.h"
#include "gis/viewer/GisViewer.h"

#include <QImage>

namespace {

// True for derived raster classes too, since the cast succeeds for any descendant.
bool IsPixelLayerClass(const TGIS_LayerAbstract &_layer) { return dynamic_cast<const TGIS_LayerPixel *>(&_layer); }

} // namespace

TGIS_LayerPixel::TGIS_LayerPixel()
{
  // The viewer tells raster layers by this class.
  GisSetRasterLayerTest(&IsPixelLayerClass);
  // Must come before PixelParams() is used below: Params() casts the section to the pixel type
  // without checking it.
  ParamsList()->SetUp(std::make_unique<TGIS_ParamsSectionPixel>());
  gridValBuf.resize(1);
  FNoDataValue = float(PixelParams()->GridNoValue());
  infoHeader.biSize = sizeof(BITMAPINFOHEADER);
  infoHeader.biPlanes = 1;
  infoHeader.biBitCount = 24;
  FPixelFileInfo = std::make_unique<TGIS_PixelFileInfo>();
}

TGIS_LayerPixel::~TGIS_LayerPixel() { closeFileStream(); }

TGIS_ParamsSectionPixel *TGIS_LayerPixel::Params() const { return static_cast<TGIS_ParamsSectionPixel *>(FParams); }

TGIS_ParamsPixel *TGIS_LayerPixel::PixelParams() const { return Params()->Pixel(); }

// --- Properties ------------------------------------------------------------------------------

void TGIS_LayerPixel::SetIsGridImage(bool _value)
{
  TGIS_ParamsPixel *pixel = PixelParams();
  // The band in the parameters is compared as well, so a call with an unchanged flag still repairs
  // a band that differs.
  const bool changed = _value != FIsGridImage || pixel->GridBand() != FGridBand;
  if (changed) {
    FIsGridImage = _value;
    if (_value) {
      // A band beyond those present falls back to the first: with 3 bands, band 4 becomes 1.
      if (FBandsCount < FGridBand)
        FGridBand = 1;
      pixel->SetGridBand(FGridBand);
    } else {
      // Zero in the parameters stands for no grid band. FGridBand keeps its number, so switching
      // the grid on again can return to it.
      pixel->SetGridBand(0);
    }
    PrepareDrawSettings();
  }
  // Outside the change test on purpose of order: StampAndReadConfig calls this with the flag
  // already set and still needs the elevation mode.
  if (FIsGridImage)
    View3D.Mode = gis3DLayerTypeDem;
}

void TGIS_LayerPixel::SetCuttingPolygon(std::unique_ptr<TGIS_ShapePolygon> _value)
{
  if (_value && _value.get() == FCuttingPolygon.get()) {
    // The caller handed back the polygon the layer holds: keep it, and do not free it twice.
    (void)_value.release();
    return;
  }
  // The layer takes ownership and frees the polygon it held; null simply removes the cut.
  FCuttingPolygon = std::move(_value);
}

void TGIS_LayerPixel::SetTransform(std::unique_ptr<TGIS_Transform> value)
{
  TGIS_LayerAbstract::SetTransform(std::move(value));
  const TGIS_Transform *transform = Transform();
  // A transform without a cutting polygon leaves the layer's present one in place, whereas text
  // that does not give a polygon clears it.
  if (!transform || transform->CuttingPolygon().isEmpty())
    return;
  std::unique_ptr<TGIS_Shape> shape = GisTryShapeFromWKT(transform->CuttingPolygon());
  // The type is tested before release(), so a shape of another kind stays owned by the local
  // pointer and is freed.
  if (dynamic_cast<TGIS_ShapePolygon *>(shape.get()))
    SetCuttingPolygon(std::unique_ptr<TGIS_ShapePolygon>(static_cast<TGIS_ShapePolygon *>(shape.release())));
  else
    SetCuttingPolygon(nullptr);
}

TGIS_3DLayerType TGIS_LayerPixel::Default3DLayerType() const
{
  return FIsGridImage ? gis3DLayerTypeDem : gis3DLayerTypeOff;
}

// --- Opening ---------------------------------------------------------------------------------

void TGIS_LayerPixel::StampAndReadConfig()
{
  TGIS_LayerAbstract::StampAndReadConfig();

  // Zero means not set yet. Here and below, only missing values are filled in, so what a derived
  // layer has set before calling this is kept.
  if (FCellWidth == 0)
    FCellWidth = FBitWidth;
  if (FCellHeight == 0)
    FCellHeight = FBitHeight;
  // A grid band in the parameters makes the layer a grid; this must be settled before the band
  // count and file information are derived from the flag.
  if (!FIsGridImage && PixelParams()->GridBand() > 0)
    FIsGridImage = true;
  InitLineReading();
  if (FPagesCount == 0) {
    FPagesCount = 1;
    FCurrentPage = 1;
  }
  if (FBandsCount == 0)
    FBandsCount = (isGrayScaleImage || FIsNativeGridImage) ? 1 : 3;
  if (FPixelFileInfo->BitsPerPixel == 0) {
    if (FBandsCount == 1) {
      FPixelFileInfo->BitsPerPixel = 8;
      if (!FIsGridImage)
        isGrayScaleImage = true;
    } else {
      FPixelFileInfo->BitsPerPixel = realBitCount;
    }
    FPixelFileInfo->BandsNumber = FBandsCount;
    FPixelFileInfo->GridImage = FIsGridImage;
    FPixelFileInfo->GrayScaleImage = isGrayScaleImage;
  }
  // Recorded once: a later pass keeps the first cell size even if FCellWidth has changed.
  if (baseCellWidth == 0) {
    baseCellWidth = FCellWidth;
    baseCellHeight = FCellHeight;
  }

  TGIS_Extent reference{0, 0, 0, 0};
  if (scaleX == 0 || scaleY == 0) {
    scaleX = 1;
    scaleY = -1;
  } else {
    reference = Extent();
  }
  if (GisIsEmptyExtent(Extent())) {
    // The reference point is the first pixel's centre: the raster reaches half a cell beyond it.
    TGIS_Extent outer;
    // With no scales given they are 1 and -1, so a 4 x 3 raster at reference 0, 0 spans x from
    // -0.5 to 3.5 and y from -2.5 to 0.5. The negative scaleY makes the subtraction move YMax up.
    outer.XMin = reference.XMin - scaleX / 2;
    outer.YMax = reference.YMax - scaleY / 2;
    outer.XMax = outer.XMin + FCellWidth * scaleX;
    outer.YMin = outer.YMax + FCellHeight * scaleY;
    SetExtent(outer);
  }
  if (realBitCount != 24)
    RaisePaletteZeros();
  MakeOthersDormant();
  PrepareDrawSettings();

  if (FIsGridImage) {
    // The flag is already true; the call is for its side effects, the grid band in the parameters
    // and the elevation view mode.
    SetIsGridImage(true);
    if (FFileInfo.isEmpty())
      FFileInfo = QStringLiteral("Generic Pixel-Grid Layer\r\n%1 x %2").arg(FBitWidth).arg(FBitHeight);
  } else if (FFileInfo.isEmpty()) {
    FFileInfo = QStringLiteral("Generic Pixel Layer\r\n%1 x %2").arg(FBitWidth).arg(FBitHeight);
  }
}

void TGIS_LayerPixel::MakeOthersDormant()
{
  TGIS_Viewer *viewer = Viewer();
  if (!viewer)
    return;
  // One raster file at a time stays open; each reopens on its next Alive. While a project adds its
  // layers, the raster opened before this one is the only one awake (it put the others to rest),
  // once the first has put to rest what was there before.
  if (viewer->AddingInBulk()) {
    // The previous layer is fetched before this one takes its place. Putting only that one to rest
    // spares a walk over all the layers for each one added.
    TGIS_LayerAbstract *const awake = viewer->BulkAwakeLayer();
    viewer->SetBulkAwakeLayer(this);
    if (awake) {
      if (auto *other = dynamic_cast<TGIS_LayerPixel *>(awake); other && other != this)
        other->Dormant();
      return;
    }
  }
  for (const auto &item : viewer->Items())
    if (auto *other = dynamic_cast<TGIS_LayerPixel *>(item.get()); other && other != this)
      other->Dormant();
}

// --- Source stream ---------------------------------------------------------------------------

void TGIS_LayerPixel::Alive()
{
  TGIS_LayerAbstract::Alive();
  // Repeated calls keep the open stream and its position.
  if (fileStream)
    return;
  // A stream given to the layer takes precedence over the path. It is rewound and used but not
  // owned, so closeFileStream only forgets it.
  if (TStream *given = Stream()) {
    given->SetPosition(0);
    fileStream = given;
    ownsFileStream = false;
    return;
  }
  if (Path().isEmpty() || !GisFileExists(Path()))
    return;
  try {
    fileStream = new TGIS_FileStream(Path(), fmOpenRead | fmShareDenyNone);
    ownsFileStream = true;
  } catch (...) {
    // A file that vanished or cannot be read leaves the layer without a source: its rows are empty.
    fileStream = nullptr;
  }
}

void TGIS_LayerPixel::Dormant()
{
  TGIS_LayerAbstract::Dormant();
  closeFileStream();
}

// Can be called repeatedly: the pointer and the ownership flag are cleared together, so nothing is
// deleted twice.
void TGIS_LayerPixel::closeFileStream()
{
  if (ownsFileStream)
    delete fileStream;
  fileStream = nullptr;
  ownsFileStream = false;
}

// --- Configuration ---------------------------------------------------------------------------

void TGIS_LayerPixel::ReadConfigOptions()
{
  TGIS_LayerAbstract::ReadConfigOptions();
  // The current page is passed as the default, so a configuration without the key changes nothing.
  if (TGIS_Ini *ini = ConfigSection())
    SetCurrentPage(ini->ReadInteger(QStringLiteral("CurrentPage"), FCurrentPage));
}

void TGIS_LayerPixel::WriteConfigOptions()
{
  TGIS_LayerAbstract::WriteConfigOptions();
  if (TGIS_Ini *ini = ConfigSection())
    ini->WriteInteger(QStringLiteral("CurrentPage"), FCurrentPage, 0);
}

// --- Drawing and levels ----------------------------------------------------------------------

void TGIS_LayerPixel::Paint()
{
  if (!Viewer() || Viewer()->Zoom() == 0)
    return;
  // A handler replaces the built-in drawing completely; it has to call Draw itself if it wants the
  // raster as well.
  if (OnPaintLayer)
    OnPaintLayer(Viewer(), this);
  else
    Draw();
}

bool TGIS_LayerPixel::Draw()
{
  if (!Viewer())
    return false;
  return DrawExtent(ViewerScreenExtent());
}

double TGIS_LayerPixel::GetZoomFactor(double, double) { return 1.0; }

// One factor, taken from the widths, serves both axes; the heights are ignored.
double TGIS_LayerPixel::SetupExtZoom(double _dwidth, double _swidth, double, double)
{
  const double zoom = GetZoomFactor(_dwidth, _swidth);
  extZoomX = zoom;
  extZoomY = zoom;
  return zoom;
}

// Reports a layer that is ready with nothing pending; the first argument is left as the caller set
// it.
void TGIS_LayerPixel::GetRefreshState(bool &, bool &_ready, bool &_pending)
{
  _ready = true;
  _pending = false;
}
