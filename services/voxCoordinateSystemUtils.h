#pragma once

#include <QString>

class TGIS_CSCoordinateSystem;

// How the settings keep a coordinate system: an EPSG code and a WKT text. A system of the
// catalogues (code up to 6999999) is kept by its code alone, with an empty WKT; a system made at
// run time (automatic codes from 7000000 up) by code 0 and its full WKT. No system stands for the
// unknown system: code 0 and an empty WKT.
void GetCoordinateSystemEPSGAndWKT(const TGIS_CSCoordinateSystem *ACS, int &AEPSG, QString &AWKT);
