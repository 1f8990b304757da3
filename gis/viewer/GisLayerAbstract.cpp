#include "gis/viewer/GisLayerAbstract.h"

#include "gis/core/GisLayerPaths.h"

TGIS_LayerAbstract::TGIS_LayerAbstract() = default;

// TODO(viewer): a layer leaves its viewer's layer list when it is destroyed.
TGIS_LayerAbstract::~TGIS_LayerAbstract() = default;

void TGIS_LayerAbstract::SetPath(const QString &value)
{
  const qsizetype query = value.indexOf(QLatin1Char('?'));
  if (query >= 0 && !GisIsNonFilePath(value)) {
    FPath = value.left(query);
    FDriver = value.mid(query + 1);
  } else {
    FPath = value;
  }
}

QString TGIS_LayerAbstract::PathWithDriver() const
{
  return FDriver.isEmpty() ? FPath : FPath + QLatin1Char('?') + FDriver;
}

void TGIS_LayerAbstract::SetName(const QString &value)
{
  if (value == FName)
    return;
  // TODO(viewer): with a viewer that already holds a layer of that name (TGIS_Viewer::Get,
  // without regard to case), raise EGIS_Exception (GIS_RS_ERR_LAYEREXIST) with the new name.
  FName = value;
}

void TGIS_LayerAbstract::ReadConfig()
{
  // TODO(viewer): the layer's configuration keys are read with the viewer.
}
