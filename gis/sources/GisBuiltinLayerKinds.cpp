#include "gis/raster/GisLayerGRD.h"
#include "gis/sources/pixelstore/GisLayerPixelStoreAdo2.h"
#include "gis/sources/pixelstore/GisLayerPixelStoreDbx2.h"
#include "gis/sources/pixelstore/GisLayerPixelStoreSqlite2.h"
#include "gis/sources/sqllayer/GisLayerSqlAdo.h"
#include "gis/sources/sqllayer/GisLayerSqlDbx.h"
#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"
#include "gis/sources/web/GisLayerWMS.h"
#include "gis/sources/web/GisLayerWebTiles.h"
#include "gis/storage/GisLayerGIF.h"
#include "gis/storage/GisLayerJPG.h"
#include "gis/storage/GisLayerPNG.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisLayerRegistry.h"

namespace {

// Elements 1, 2, 4 and 8 of the operations set.
constexpr int ShapefileOperations = 278;
constexpr int SqlLayerOperations = 278;
// Elements 1, 2 and 4; element 1 alone.
constexpr int PictureOperations = 22;
constexpr int PictureOpenOperations = 2;

// A picture kind: a raster table that names a picture of the kind hands its path to the layer.
template <typename T> TGIS_RegisteredLayerAbstract PictureLayerClass()
{
  TGIS_RegisteredLayerAbstract kind = GisLayerClass<T>();
  kind.SetRasterTablePath = [](TGIS_LayerAbstract *_layer, const QString &_tablePath) {
    static_cast<TGIS_LayerPixel *>(_layer)->SetPathTAB(_tablePath);
  };
  return kind;
}
// Elements 1, 2 and 4 of the operations set.
constexpr int PixelStoreOperations = 22;
// Element 1 of the operations set, and elements 1, 2 and 4.
constexpr int GridOpenOperations = 2;
constexpr int GridAsciiOperations = 22;

} // namespace

void RegisterBuiltinLayerKindsList()
{
  // Each layer kind of the system adds its RegisterLayerClass(Ex) line here.

  // Priority 1: a .shp path finds this kind before the kinds registered at 100 and 110.
  RegisterLayerClassEx(QStringLiteral("DK-SHP"), QStringLiteral("ArcView Shape Files"),
                       GisLayerClass<TGIS_LayerSHP>(), QStringLiteral(".shp"), gisRegisteredLayerTypeVector,
                       gisRegisteredFormatTypeLocal, TGIS_RegisteredOperations::fromInt(ShapefileOperations), 1,
                       true);
  RegisterLayerClass(QStringLiteral("DK-DEZED"), QStringLiteral("Generic Project Layer"),
                     GisLayerClass<TGIS_LayerProject>(), QStringLiteral(".dezed"), gisRegisteredLayerTypeProject,
                     gisRegisteredFormatTypeLocal, gisRegisteredOperationOpen | gisRegisteredOperationSave, true);
  // The SQL kinds share the driver and extension; each one's PreRecognize takes its connection
  // kind (SQLite, ADO, dbExpress).
  const TGIS_RegisteredLayerAbstract sqlKinds[] = {GisLayerClass<TGIS_LayerSqlSqlite>(),
                                                   GisLayerClass<TGIS_LayerSqlAdo>(),
                                                   GisLayerClass<TGIS_LayerSqlDbx>()};
  for (const TGIS_RegisteredLayerAbstract &kind : sqlKinds)
    RegisterLayerClass(QStringLiteral("DK-DIVEZ"), QStringLiteral("SQL Layer Connector"), kind,
                       QStringLiteral(".divez"), gisRegisteredLayerTypeVector, gisRegisteredFormatTypeServer,
                       TGIS_RegisteredOperations::fromInt(SqlLayerOperations), true);
  // The pixel store kinds share the driver and extension in the same way.
  const TGIS_RegisteredLayerAbstract storeKinds[] = {GisLayerClass<TGIS_LayerPixelStoreSqlite2>(),
                                                     GisLayerClass<TGIS_LayerPixelStoreAdo2>(),
                                                     GisLayerClass<TGIS_LayerPixelStoreDbx2>()};
  for (const TGIS_RegisteredLayerAbstract &kind : storeKinds)
    RegisterLayerClass(QStringLiteral("DK-DUDIZ"), QStringLiteral("VarovEDE PixelStore"), kind,
                       QStringLiteral(".dudiz"), gisRegisteredLayerTypePixel, gisRegisteredFormatTypeServer,
                       TGIS_RegisteredOperations::fromInt(PixelStoreOperations), true);
  RegisterLayerClass(QStringLiteral("DK-JPEG"), QStringLiteral("JPEG File Interchange Format"),
                     PictureLayerClass<TGIS_LayerJPG>(), QStringLiteral(".jpg;.jpeg"), gisRegisteredLayerTypePixel,
                     gisRegisteredFormatTypeLocal, TGIS_RegisteredOperations::fromInt(PictureOperations), true);
  // Oblique aerial pictures are JPEG files under their own extension.
  RegisterLayerClass(QStringLiteral("DK-PSI"), QStringLiteral("Pictometry Oblique Images"),
                     PictureLayerClass<TGIS_LayerJPG>(), QStringLiteral(".psi"), gisRegisteredLayerTypePixel,
                     gisRegisteredFormatTypeLocal, TGIS_RegisteredOperations::fromInt(PictureOpenOperations), false);
  RegisterLayerClass(QStringLiteral("DK-PNG"), QStringLiteral("Portable Network Graphic"),
                     PictureLayerClass<TGIS_LayerPNG>(), QStringLiteral(".png"), gisRegisteredLayerTypePixel,
                     gisRegisteredFormatTypeLocal, TGIS_RegisteredOperations::fromInt(PictureOperations), true);
  RegisterLayerClass(QStringLiteral("DK-GIF"), QStringLiteral("Graphic Interchange Format"),
                     PictureLayerClass<TGIS_LayerGIF>(), QStringLiteral(".gif"), gisRegisteredLayerTypePixel,
                     gisRegisteredFormatTypeLocal, TGIS_RegisteredOperations::fromInt(PictureOpenOperations), true);
  // Grids: ".asc" is always Arc/Info; a ".grd" is offered to Surfer first (100), then to Arc/Info (110),
  // and each one's PreRecognize looks at the file's first bytes.
  RegisterLayerClass(QStringLiteral("DK-GRD_AI"), QStringLiteral("Arcinfo Ascii Grid"), GisLayerClass<TGIS_LayerGRD>(),
                     QStringLiteral(".asc"), gisRegisteredLayerTypeGrid, gisRegisteredFormatTypeLocal,
                     TGIS_RegisteredOperations::fromInt(GridOpenOperations), true);
  RegisterLayerClass(QStringLiteral("DK-GRD_AI"), QStringLiteral("Arcinfo Ascii Grid"), GisLayerClass<TGIS_LayerGRD>(),
                     QStringLiteral(".grd;.agr"), gisRegisteredLayerTypeGrid, gisRegisteredFormatTypeLocal,
                     TGIS_RegisteredOperations::fromInt(GridAsciiOperations), false);
  RegisterLayerClass(QStringLiteral("DK-GRD_GSS"), QStringLiteral("Golden Software Surfer Grid"),
                     GisLayerClass<TGIS_LayerGRD>(), QStringLiteral(".grd"), gisRegisteredLayerTypeGrid,
                     gisRegisteredFormatTypeLocal, TGIS_RegisteredOperations::fromInt(GridOpenOperations), true);
  // The binary float grid the viewer's grid export writes (".flt" with its ".hdr") opens again.
  RegisterLayerClass(QStringLiteral("DK-GRD_FLT"), QStringLiteral("Arcinfo Binary Float Grid"),
                     GisLayerClass<TGIS_LayerGRD>(), QStringLiteral(".flt"), gisRegisteredLayerTypeGrid,
                     gisRegisteredFormatTypeLocal, TGIS_RegisteredOperations::fromInt(GridOpenOperations), true);
  // The web kinds share the driver and extension; each one's PreRecognize takes its Storage or
  // service. The registry hands a web address no kind recognizes to the first of them: the WMS
  // layer, registered first.
  RegisterLayerClass(QStringLiteral("DK-RUVUZ"), QStringLiteral("Protocol Layer Connector"),
                     GisLayerClass<TGIS_LayerWMS>(), QStringLiteral(".ruvuz"), gisRegisteredLayerTypePixel,
                     gisRegisteredFormatTypeProtocol, gisRegisteredOperationOpen, false);
  RegisterLayerClass(QStringLiteral("DK-RUVUZ"), QStringLiteral("Protocol Layer Connector"),
                     GisLayerClass<TGIS_LayerWebTiles>(), QStringLiteral(".ruvuz"), gisRegisteredLayerTypePixel,
                     gisRegisteredFormatTypeProtocol, gisRegisteredOperationOpen, false);
}
