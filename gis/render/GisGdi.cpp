#include "gis/render/GisGdi.h"

TGIS_GDI::TGIS_GDI() = default;

TGIS_GDI::~TGIS_GDI() = default;
