// Reads GEOREF requests from standard input and answers them with GeographicLib's Georef class,
// one line each: "F lat lon prec" gives the reference, "R text" the south-west corner of its cell
// as "lat lon prec". Built and run by tools/grid_reference_fixtures.py.
#include <GeographicLib/Georef.hpp>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main()
{
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "F") {
      double lat, lon;
      int prec;
      in >> lat >> lon >> prec;
      std::string georef;
      GeographicLib::Georef::Forward(lat, lon, prec, georef);
      std::cout << georef << "\n";
    } else {
      std::string georef;
      in >> georef;
      double lat, lon;
      int prec;
      GeographicLib::Georef::Reverse(georef, lat, lon, prec, false);
      std::printf("%.12f %.12f %d\n", lat, lon, prec);
    }
  }
  return 0;
}
