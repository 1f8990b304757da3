#pragma once

// The style model in one include: params classes, sections and the list of a layer.
#include "gis/render/GisParamsBase.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
