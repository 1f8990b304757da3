#include "gis/viewer/GisBuiltinLayerKinds.h"

#include "gis/viewer/GisLayerProject.h"
#include "gis/viewer/GisLayerRegistry.h"

void RegisterBuiltinLayerKindsList()
{
  // Each layer kind of the system adds its RegisterLayerClass(Ex) line here.

  RegisterLayerClass(QStringLiteral("DK-DEZED"), QStringLiteral("Generic Project Layer"),
                     GisLayerClass<TGIS_LayerProject>(), QStringLiteral(".dezed"), gisRegisteredLayerTypeProject,
                     gisRegisteredFormatTypeLocal, gisRegisteredOperationOpen | gisRegisteredOperationSave, true);
}
