#pragma once

// A complex number as the kernel stores it: coefficient tables are arrays of these pairs.
struct TGIS_Complex
{
  double r;
  double i;
};
