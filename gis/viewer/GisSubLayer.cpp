/*
 * Answers a vector sub-layer's spatial-index and field queries from its parent, looked up anew on
 * each call; without a parent, or with one that is not a vector layer, the base class answers.
 */
#include "gis/viewer/GisSubLayer.h"

QString TGIS_SubLayerVector::GetPathRTree() const
{
  const TGIS_LayerVector *p = vectorParent();
  // The qualified base call is not virtual, so it does not come back to this override.
  return p ? p->PathRTree() : TGIS_LayerVector::GetPathRTree();
}

bool TGIS_SubLayerVector::GetUseRTree() const
{
  const TGIS_LayerVector *p = vectorParent();
  return p ? p->UseRTree() : TGIS_LayerVector::GetUseRTree();
}

TGIS_SpatialIndex *TGIS_SubLayerVector::GetRTreeFile() const
{
  const TGIS_LayerVector *p = vectorParent();
  return p ? p->RTreeFile() : TGIS_LayerVector::GetRTreeFile();
}

const TGIS_FieldInfoList &TGIS_SubLayerVector::GetFields() const
{
  const TGIS_LayerVector *p = vectorParent();
  return p ? p->Fields() : TGIS_LayerVector::GetFields();
}

std::int32_t TGIS_SubLayerVector::FindField(const QString &name)
{
  TGIS_LayerVector *p = vectorParent();
  return p ? p->FindField(name) : TGIS_LayerVector::FindField(name);
}
