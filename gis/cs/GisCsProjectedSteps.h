#pragma once

#include "gis/cs/GisCsProjectedList.h"

#include <span>

// The rows the set-up of the projected catalogue registers, one ordered table per step (Init runs
// the steps in this order). The division of a table into blocks carries no behaviour, so each step
// is one table.
struct TGIS_CSProjectedSteps
{
  // The EPSG projected systems, ascending codes: Add rows.
  std::span<const TGIS_CSProjectedRow> EpsgSystems;
  // The systems ESRI defines (Add rows) and the ESRI codes of EPSG systems (Alias rows), ascending.
  std::span<const TGIS_CSProjectedRow> EsriSystems;
  // The ESRI names of EPSG systems that are no EPSG name: Alias rows with automatic codes.
  std::span<const TGIS_CSProjectedRow> EsriAliases;
  // The web-mercator codes and names (Alias rows of 3785), then the Fix that gives 3785 method 9804.
  std::span<const TGIS_CSProjectedRow> WebMercator;
};

// The built-in tables.
const TGIS_CSProjectedSteps &GisCSProjectedBuiltInSteps();

// The tables the next set-up of a projected catalogue registers: the built-in ones unless other
// tables were put in their place (tests do, to see a set-up that fails or a small catalogue).
const TGIS_CSProjectedSteps &GisCSProjectedSteps();
// Puts _steps in place of the tables the next set-up registers (nil: the built-in ones again) and
// returns the previous ones (nil for the built-in). _steps must outlive its use.
const TGIS_CSProjectedSteps *GisCSUseProjectedSteps(const TGIS_CSProjectedSteps *_steps);
