#include "gis/sources/GisLayerSqlSqlite.h"
#include "gis/sources/GisLayerWMS.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisLayerRegistry.h"

namespace {

// Elements 1, 2, 4 and 8 of the operations set.
constexpr int ShapefileOperations = 278;
constexpr int SqlLayerOperations = 278;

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
  // The SQL kinds share the driver and extension; each one's PreRecognize takes its connection kind.
  RegisterLayerClass(QStringLiteral("DK-DIVEZ"), QStringLiteral("SQL Layer Connector"),
                     GisLayerClass<TGIS_LayerSqlSqlite>(), QStringLiteral(".divez"), gisRegisteredLayerTypeVector,
                     gisRegisteredFormatTypeServer, TGIS_RegisteredOperations::fromInt(SqlLayerOperations), true);
  // The web kinds share the driver and extension; each one's PreRecognize takes its Storage or
  // service. The registry hands a web address no kind recognizes to the first of them: the WMS
  // layer, registered first.
  RegisterLayerClass(QStringLiteral("DK-RUVUZ"), QStringLiteral("Protocol Layer Connector"),
                     GisLayerClass<TGIS_LayerWMS>(), QStringLiteral(".ruvuz"), gisRegisteredLayerTypePixel,
                     gisRegisteredFormatTypeProtocol, gisRegisteredOperationOpen, false);
}
