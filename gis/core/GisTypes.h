#pragma once

#include "platform/rtl/Types.h"

// The value records every part of the kernel passes around. They are plain aggregates of doubles so
// that arrays of them can be read and written as they lie in memory; the field order is part of that.
// Coordinates are in the units of the map or layer holding them; Z is a height, M a measure value.

struct TGIS_Point
{
  double X;
  double Y;
};

struct TGIS_Point3D
{
  double X;
  double Y;
  double Z;
  double M;
};

struct TGIS_Extent
{
  double XMin;
  double YMin;
  double XMax;
  double YMax;
};

struct TGIS_Extent3D
{
  double XMin;
  double YMin;
  double ZMin;
  double MMin;
  double XMax;
  double YMax;
  double ZMax;
  double MMax;
};

static_assert(sizeof(TGIS_Point) == 2 * sizeof(double));
static_assert(sizeof(TGIS_Point3D) == 4 * sizeof(double));
static_assert(sizeof(TGIS_Extent) == 4 * sizeof(double));
static_assert(sizeof(TGIS_Extent3D) == 8 * sizeof(double));
