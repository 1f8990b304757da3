#pragma once

#include "gis/cs/GisCsProjections.h"

#include <QChar>

#include <array>
#include <memory>
#include <optional>

// The grid alphabet of the grid references: the 24 capital letters without I and O, indices 0 to
// 23. GridLetter gives the letter at (n + offset) rem m, m the modulus when above 0 and 24
// otherwise; nothing for a negative remainder. GridLetterIndex gives (index - offset) rem m with
// the sign of the difference; nothing for a character outside the alphabet.
std::optional<QChar> GridLetter(int _n, int _offset, int _modulus);
std::optional<int> GridLetterIndex(QChar _letter, int _offset, int _modulus);
// The same for GEOREF's letters, without offset and modulus: indices 0 to 23.
std::optional<QChar> GeorefLetter(int _index);
std::optional<int> GeorefLetterIndex(QChar _letter);

// The military grid reference system over the universal transverse Mercator grid (80S to 84N) and
// the universal polar stereographic grid, on WGS 84 with 6-degree zones everywhere (no widened or
// merged zones). Texts carry the zone, the band or polar zone letter, the 100 km square's column
// and row letters and up to five digits of metres each; a text read back gives the south-west
// corner of the cell it names. The point operations are the base's: they leave the point as it is.
// One object reconfigures its inner projections per call: one thread at a time.
class TGIS_CSProjMGRS : public TGIS_CSProjGridAbstract
{
public:
  TGIS_CSProjMGRS(int32_t _epsg, const QString &_wkt);
  ~TGIS_CSProjMGRS() override;

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

  // The reference of a point (X longitude, Y latitude, radians) to the metre; "?" and Error 100 for
  // a coordinate that is not a finite number.
  QString ProjectedTxt(const TGIS_Point &_ptg) override;
  // The same with 0 to 5 digits per coordinate.
  QString ProjectedTxt(const TGIS_Point &_ptg, int32_t _precision) override;
  // The south-west corner of the cell a reference names (spaces and lower case allowed); the
  // marker and Error 100 for a text that is not a reference.
  TGIS_Point UnprojectedTxt(const QString &_txt) override;

protected:
  TGIS_CSProjMGRS(int32_t _epsg, const QString &_wkt, TDeferSetup);

  // The UTM zone's projection (negative zones south) and the polar stereographic of a pole.
  // Each zone keeps a set-up copy of the inner UTM, so that points in changing zones do not set the
  // projection up anew each time.
  TGIS_CSProjAbstract &UtmZone(int32_t _zone);
  TGIS_CSProjAbstract *PolarGrid(bool _north);
  // Projected by the inner projection in metres; false for the marker.
  static bool ProjectWith(TGIS_CSProjAbstract &_proj, double _lon, double _lat, double &_e, double &_n);
  // The same by the polar grid, also nearer the pole than its window reaches.
  static bool PolarProject(TGIS_CSProjAbstract &_ups, double _lon, double _lat, double &_e, double &_n);

  QString UtmText(double _lon, double _lat, int _precision);
  QString PolarText(double _lon, double _lat, int _precision);
  std::optional<TGIS_Point> UtmPoint(int _zone, int _band, QChar _column, QChar _row, double _e0, double _n0);
  std::optional<TGIS_Point> PolarPoint(int _zone_letter, QChar _column, QChar _row, double _e0, double _n0);

  std::unique_ptr<TGIS_CSProjAbstract> Q_utm;
  // Copies of Q_utm by zone: 1 .. 60 north at 0 .. 59, south at 60 .. 119; made on first use.
  std::array<std::unique_ptr<TGIS_CSProjAbstract>, 120> Q_utmZones;
  // Nil while the polar stereographic class is not built into the program: polar references fail.
  std::unique_ptr<TGIS_CSProjAbstract> Q_ups;
};

// MGRS whose texts without digits end in "00" (the 100 km square written as its corner).
class TGIS_CSProjF16GRS final : public TGIS_CSProjMGRS
{
public:
  TGIS_CSProjF16GRS(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

  using TGIS_CSProjMGRS::ProjectedTxt;
  QString ProjectedTxt(const TGIS_Point &_ptg, int32_t _precision) override;
};

// The world geographic reference system: 15-degree and 1-degree quadrangles as four letters, then
// up to five digits of thousandths of a minute of longitude and of latitude.
class TGIS_CSProjGEOREF final : public TGIS_CSProjGridAbstract
{
public:
  TGIS_CSProjGEOREF(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

  QString ProjectedTxt(const TGIS_Point &_ptg) override;
  // "?" and Error 100 for a point outside the ranges (or not a number).
  QString ProjectedTxt(const TGIS_Point &_ptg, int32_t _precision) override;
  TGIS_Point UnprojectedTxt(const QString &_txt) override;
};
