#include "gis/viewer/GisBuiltinLayerKinds.h"

#include "gis/viewer/GisLayerRegistry.h"

void RegisterBuiltinLayerKindsList()
{
  // Each layer kind of the system adds its RegisterLayerClass(Ex) line here.
}
