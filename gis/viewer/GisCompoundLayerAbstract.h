#pragma once

#include "gis/viewer/GisLayerAbstract.h"

// A layer made of member layers that a viewer reaches by qualified names ("Group.Sub"): the
// viewer's Get asks it for the member named by the part after the first ".".
class TGIS_CompoundLayerAbstract : public TGIS_LayerAbstract
{
public:
  // The member of that name (letter case ignored), nil when there is none.
  virtual TGIS_LayerAbstract *Get(const QString &_name) const = 0;
};
