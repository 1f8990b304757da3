// The .prj texts of the projected catalogue as GDAL reads them, and GDAL's ESRI texts as we read them.
//
// Ours: the .prj of every EPSG system of the catalogue (SaveAsWKTFile), read by GDAL's OSR as GDAL
// reads a shapefile's (OSRImportFromESRI), projects the first ten points the catalogue check draws in
// the code's area from the text's own geographic system within 1 mm of PROJ's answers for the code
// (catalogue_golden.tsv, recorded through PROJ's library: no datum shift on either side).
// Theirs: GDAL's ESRI text of every such code (OSRExportToWktEx with FORMAT=WKT1_ESRI), read by
// TGIS_CSFactory::ByWKT, projects the same points within 1 mm of the catalogue's system of the code:
// the same method, parameters, ellipsoid, prime meridian and unit. (Which datum an ESRI name stands
// for is the datum catalogue's business, not compared here.)
// Codes are excepted only for a method that GDAL lacks; each exception says so.
// Beside a shapefile: GDAL's shapefile reader (that of ogr2ogr and QGIS) opens a shapefile written
// here with our .prj, and one with GDAL's ESRI text of the code, and brings the same point (the
// middle one of the code's points) to EPSG:4326 with each layer's system: datum shift included, so
// that a datum name GDAL does not know (and so shifts nothing for) shows.

#include "tests/gis/cs/e2e/CatalogueGoldenSuite.h"
#include "tests/gis/cs/e2e/PrjPeersGdal.h"

#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsProjections.h"
#include "tests/gis/cs/e2e/CatalogueExceptions.h"
#include "gis/cs/GisCsProjectedList.h"
#include "gis/cs/GisCsUnits.h"
#include "gis/storage/GisLayerSHP.h"
#include "tests/support/NumericConstants.h"

#include <QFile>
#include <QTemporaryDir>

#include <cpl_conv.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace {

constexpr double PrjBound = 0.001;  // metres
constexpr int PrjPointsPerCode = 10;

struct TPrjException
{
  const char *Reason;
  std::set<int32_t> Codes;
};

// Codes whose method GDAL (3.6, on PROJ 9.1) cannot convert in any form of WKT it reads, and codes
// for which GDAL puts EPSG's own definition of the code in place of the text's.
const TPrjException PrjExceptions[] = {
    {"method 9826 (Lambert conic conformal, west orientated): GDAL has no such method",
     {2218, 2221, 2296, 2297, 2298, 2299, 2300, 2301, 2302, 2303, 2304, 2305, 2306, 2307, 3052, 3053, 3144, 3145,
      3173}},
    {"method 9828 (Bonne, south orientated): GDAL has no such method", {2963, 5017}},
    {"method 9830 (polar stereographic variant C): GDAL has no such method", {2985, 2986}},
    {"methods 1042 and 1043 (modified Krovak): GDAL has no such method", {5224, 5225, 5515, 5516}},
    {"EPSG 3752 (Mercator 1SP with a latitude of origin): GDAL converts with EPSG's own definition of the code, "
     "which PROJ has no conversion for",
     {3752}},
    {"GDAL finds the text equivalent to EPSG's own definition of the code its AUTHORITY names, and converts with "
     "that definition, whose axes are northing first, handing it our easting and northing swapped (the text is "
     "ESRI's, east and north)",
     {3907, 3908, 3909, 3910, 3911, 5482, 27492, 32661, 32761}},
};

// Codes whose ESRI text, as GDAL writes it, is not the catalogue's system.
const TPrjException PrjEsriExceptions[] = {
    {"EPSG 3752 (Mercator 1SP with a latitude of origin): GDAL writes EPSG's definition without the latitude of "
     "origin, which PROJ has no conversion for",
     {3752}},
    {"EPSG 5472 (Panama Polyconic, in Clarke's yards): the catalogue's Clarke's yard, 0.914391795 m (EPSG: "
     "0.9143917962), moves its false origin of a million yards by 1.2 mm",
     {5472}},
};

const TPrjException *PrjExceptionIn(const TPrjException *_begin, const TPrjException *_end, int32_t _code)
{
  for (const TPrjException *exception = _begin; exception != _end; ++exception)
    if (exception->Codes.count(_code))
      return exception;
  return nullptr;
}

const TPrjException *PrjExceptionFor(int32_t _code)
{
  return PrjExceptionIn(std::begin(PrjExceptions), std::end(PrjExceptions), _code);
}

const TPrjException *PrjEsriExceptionFor(int32_t _code)
{
  return PrjExceptionIn(std::begin(PrjEsriExceptions), std::end(PrjEsriExceptions), _code);
}

// The EPSG systems of the catalogue with PROJ's answers: blocks of the fixture that are no alias row.
std::vector<const TGoldenBlock *> PrjEpsgBlocks(const std::vector<TGoldenBlock> &_blocks)
{
  std::vector<const TGoldenBlock *> result;
  for (const TGoldenBlock &block : _blocks)
    if (!block.Alias && block.Reference.startsWith(QLatin1String("EPSG:")))
      result.push_back(&block);
  return result;
}

// The first points of the block that PROJ projected.
std::vector<TGoldenPoint> PrjPointsOf(const TGoldenBlock &_block)
{
  std::vector<TGoldenPoint> result;
  for (const TGoldenPoint &point : _block.Points)
    if (point.Projected && int(result.size()) < PrjPointsPerCode)
      result.push_back(point);
  return result;
}

// The catalogue projection of a point (Greenwich degrees on the system's own datum), in the system's
// unit; NaN where it fails.
TGIS_Point PrjOurs(TGIS_CSProjectedCoordinateSystem &_cs, const TGoldenPoint &_point)
{
  TGIS_CSProjAbstract *projection = _cs.Projection();
  TGIS_Point3D p{_point.Lon * Deg, _point.Lat * Deg, 0, 0};
  projection->Project3D_Ref(p);
  const double unit = _cs.Units()->Factor();
  return projection->Error() != 0 ? TGIS_Point{NaN, NaN} : TGIS_Point{p.X / unit, p.Y / unit};
}

// How far a point (in the system's unit) lies from PROJ's answer, in metres; where the catalogue
// check names a difference of the catalogue's own from PROJ at the point (the Madrid meridian, the
// Indian yards...), from the nearer of PROJ's answer and the catalogue's projection: a text carries
// the catalogue's values, and a reader may put EPSG's own definition of the code in their place.
double PrjDistance(const TGoldenBlock &_block, TGIS_CSProjectedCoordinateSystem &_cs, const TGoldenPoint &_point,
                   const TGIS_Point &_got, double _unit)
{
  const double fromProj = std::hypot(_got.X - _point.X, _got.Y - _point.Y) * _unit;
  if (!CatalogueExceptionFor({_block, _cs, _point}, true))
    return fromProj;
  const TGIS_Point ours = PrjOurs(_cs, _point);
  const double unit = _cs.Units()->Factor();
  return std::min(fromProj, std::hypot(_got.X * _unit - ours.X * unit, _got.Y * _unit - ours.Y * unit));
}

std::string PrjCodeList(const std::map<int32_t, std::string> &_codes)
{
  std::string text;
  for (const auto &[code, why] : _codes)
    text += std::to_string(code) + ": " + why + "\n";
  return text;
}

// Degrees: where GDAL's reader places a point through our text and through its own.
constexpr double ShapefilePlaceBound = 1e-6;

// Codes that GDAL's shapefile reader places elsewhere through our text than through its own, for a
// reason other than a name it does not know.
const TPrjException ShapefileExceptions[] = {
    {"deprecated codes: our text names the code in its AUTHORITY, as every .prj of a catalogue code does, and "
     "GDAL (OSR_USE_NON_DEPRECATED=NO) converts it with EPSG's record of the deprecated code "
     "(SAD69 6291, ST87 Ouvea 6635: a deprecated datum without a transformation to WGS 84; NAD27 BLM feet, "
     "DHDN zone 1, Samoa, Garoua: the code's own record, whose area of use selects another transformation or "
     "none); GDAL identifies its own text, which names no code, as the replacement code or datum (32064, 5520, "
     "datum 6618, 6750...) and shifts with that one's transformation; without our AUTHORITY GDAL places them "
     "alike",
     {2155,  2983,  23433, 29100, 29118, 29119, 29120, 29121, 29122, 29177, 29178,
      29179, 29180, 29181, 29182, 29183, 29184, 29185, 31461, 32074, 32076, 32077}},
    {"deprecated codes whose datum is itself deprecated and has no transformation to WGS 84, in EPSG as in our "
     "catalogue: K0 1949 (6631, written K0_1949, EPSG's name) and Mauritania 1999 (6681, written under the "
     "catalogue's name Mauritania_1999_B); our text names the code in its AUTHORITY, and GDAL converts with "
     "EPSG's record of it, shifting nothing; GDAL's own text names ESRI's D_Kerguelen_Island_1949 and "
     "D_Mauritania_1999, which GDAL takes for the replacement datums 6698 and 6702 and shifts with their "
     "transformations (without our AUTHORITY too, GDAL knows no transformation for our datum names)",
     {2979, 3103, 3104, 3105}},
    {"EPSG 2062 (Madrid 1870 (Madrid) / Spain): our PRIMEM is the catalogue's Madrid meridian, -3.6879388889 "
     "(3d41'16.58\"W), GDAL's text EPSG's, -3.687375 (3d41'14.55\"W): 0.00056 degrees, the 50.7 m the catalogue "
     "check names",
     {2062}},
    {"EPSG 27500 (ATF (Paris) / Nord de Guerre): our PRIMEM is the catalogue's Paris meridian, 2.33722917 "
     "(the catalogue takes EPSG's Paris RGS, 8914, as an alias of Paris), GDAL's text Paris_RGS, 2.33720833: "
     "0.00002 degrees, the 1.6 m the catalogue check names",
     {27500}},
    {"EPSG 3752 (WGS 84 / NZGD2000 Mercator 41, deprecated): EPSG defines it as Mercator 1SP with a latitude of "
     "natural origin of -41, which PROJ cannot convert; GDAL's ESRI text drops that latitude (Mercator_Variant_A "
     "true to scale at the equator: degrees away), ours writes the catalogue's system, Mercator with "
     "Standard_Parallel_1 -41 (as EPSG 3994, its replacement)",
     {3752}},
};

// The point of the block that PROJ projected nearest the middle of them all (the median longitude
// and latitude): a point well inside the code's area.
const TGoldenPoint *PrjMiddlePoint(const TGoldenBlock &_block)
{
  std::vector<double> lons, lats;
  for (const TGoldenPoint &point : _block.Points)
    if (point.Projected) {
      lons.push_back(point.Lon);
      lats.push_back(point.Lat);
    }
  if (lons.empty())
    return nullptr;
  std::nth_element(lons.begin(), lons.begin() + lons.size() / 2, lons.end());
  std::nth_element(lats.begin(), lats.begin() + lats.size() / 2, lats.end());
  const double lon = lons[lons.size() / 2], lat = lats[lats.size() / 2];
  const TGoldenPoint *best = nullptr;
  for (const TGoldenPoint &point : _block.Points)
    if (point.Projected && (!best || std::hypot(point.Lon - lon, point.Lat - lat) <
                                         std::hypot(best->Lon - lon, best->Lat - lat)))
      best = &point;
  return best;
}

// An empty point shapefile written by the shapefile layer; the path of the .prj beside it.
QString PrjShapefile(const QString &_shp)
{
  TGIS_LayerSHP layer;
  layer.Build(_shp, {0, 0, 1, 1}, gisShapeTypePoint, gisDimensionXY);
  return _shp.left(_shp.size() - 4) + QStringLiteral(".prj");
}

bool PrjWriteText(const QString &_path, const QString &_text)
{
  QFile file(_path);
  return file.open(QIODevice::WriteOnly) && file.write(_text.toUtf8()) == _text.toUtf8().size();
}

// _work (peer, index) for every index below _count, on up to four threads with a peer each: GDAL
// spends some 15 ms of database look-ups on each text it reads.
template <class Work>
void PrjOnWorkers(std::size_t _count, Work _work)
{
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w)
    threads.emplace_back([&] {
      const TPrjGdal gdal;
      for (std::size_t i = next++; i < _count; i = next++)
        _work(gdal, i);
    });
  for (std::thread &thread : threads)
    thread.join();
}

class PrjPeers : public TCatalogueGoldenSuite
{
};

// A GDAL configuration option for a scope: cleared at its end, also when an assertion ends a test
// early, so that the tests after it see GDAL's defaults.
class TPrjConfigOption
{
public:
  TPrjConfigOption(const char *_name, const char *_value) : Name(_name) { CPLSetConfigOption(_name, _value); }
  ~TPrjConfigOption() { CPLSetConfigOption(Name, nullptr); }
  TPrjConfigOption(const TPrjConfigOption &) = delete;
  TPrjConfigOption &operator=(const TPrjConfigOption &) = delete;

private:
  const char *Name;
};

} // namespace

TEST_F(PrjPeers, GdalReadsEveryWrittenPrjAsEpsgDefinesIt)
{
  ASSERT_TRUE(ReadError.empty()) << ReadError;
  const std::vector<const TGoldenBlock *> blocks = PrjEpsgBlocks(Blocks);
  ASSERT_GT(blocks.size(), 3900u);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());

  // Our texts first (the catalogue converts on one thread), then GDAL's readings of them on several:
  // reading an ESRI text takes GDAL some 15 ms of database look-ups.
  struct TPrjCase
  {
    const TGoldenBlock *Block = nullptr;
    TGIS_CSProjectedCoordinateSystem *System = nullptr;
    std::vector<TGoldenPoint> Points;
    QString Path;
    bool Converted = false;
    std::vector<TPrjGdalPoint> Projected;
    std::string Error;
  };
  std::vector<TPrjCase> cases;
  for (const TGoldenBlock *block : blocks) {
    TGIS_CSProjectedCoordinateSystem *cs = GisCSProjectedCoordinateSystemListInstance()->ByEPSG(block->Code);
    ASSERT_NE(cs, nullptr) << block->Code;
    std::vector<TGoldenPoint> points = PrjPointsOf(*block);
    if (points.empty())
      continue;
    const QString path = folder.filePath(QString::number(block->Code) + QStringLiteral(".prj"));
    cs->SaveAsWKTFile(path);
    TPrjCase c;
    c.Block = block;
    c.System = cs;
    c.Points = std::move(points);
    c.Path = path;
    cases.push_back(std::move(c));
  }
  PrjOnWorkers(cases.size(), [&](const TPrjGdal &_gdal, std::size_t _i) {
    TPrjCase &c = cases[_i];
    c.Converted = _gdal.ProjectFromPrj(c.Path, c.Points, c.Projected, c.Error);
  });

  int supported = 0;
  int within = 0;
  std::map<int32_t, std::string> unusable;  // GDAL cannot convert with the text
  std::map<int32_t, std::string> misplaced;  // GDAL converts, and puts points elsewhere
  std::set<int32_t> exceptedButFine;
  for (const TPrjCase &c : cases) {
    const TGoldenBlock *block = c.Block;
    TGIS_CSProjectedCoordinateSystem *cs = c.System;
    const std::vector<TGoldenPoint> &points = c.Points;
    const std::vector<TPrjGdalPoint> &projected = c.Projected;
    const bool converted = c.Converted;
    const std::string &error = c.Error;
    const bool excepted = PrjExceptionFor(block->Code) != nullptr;
    double worst = converted ? 0 : NaN;
    std::string where;
    if (converted) {
      const double unit = cs->Units()->Factor();
      for (std::size_t i = 0; i < points.size(); ++i) {
        const double size = projected[i].Converted
                                ? PrjDistance(*block, *cs, points[i], {projected[i].X, projected[i].Y}, unit)
                                : NaN;
        if (!(size <= worst)) {
          worst = size;
          char text[96];
          std::snprintf(text, sizeof text, " at (%.6f, %.6f)", points[i].Lon, points[i].Lat);
          where = text;
        }
      }
    }
    const bool fine = converted && worst <= PrjBound;
    if (excepted) {
      if (fine)
        exceptedButFine.insert(block->Code);
      continue;
    }
    ++supported;
    if (fine)
      ++within;
    else if (!converted)
      unusable[block->Code] = error;
    else
      misplaced[block->Code] = "off by " + std::to_string(worst) + " m" + where;
  }
  std::printf("[ PRJ      ] GDAL reads %d of %d written .prj files within 1 mm of EPSG; %zu it cannot use; "
              "%zu codes excepted\n",
              within, supported, unusable.size(), blocks.size() - std::size_t(supported));
  EXPECT_TRUE(unusable.empty()) << unusable.size() << " unusable:\n" << PrjCodeList(unusable);
  EXPECT_TRUE(misplaced.empty()) << misplaced.size() << " misplaced:\n" << PrjCodeList(misplaced);
  EXPECT_TRUE(exceptedButFine.empty()) << "excepted, yet GDAL reads them: "
                                       << testing::PrintToString(exceptedButFine);
}

TEST_F(PrjPeers, WeReadGdalsEsriTextOfEveryCodeAsTheCatalogueSystem)
{
  ASSERT_TRUE(ReadError.empty()) << ReadError;
  const std::vector<const TGoldenBlock *> blocks = PrjEpsgBlocks(Blocks);
  ASSERT_GT(blocks.size(), 3900u);
  TPrjGdal gdal;

  int known = 0;
  int excepted = 0;
  int same = 0;
  std::map<int32_t, std::string> unwritten;  // GDAL writes no ESRI text of the code
  std::map<int32_t, std::string> unread;     // we make no system of it
  std::map<int32_t, std::string> different;  // we make another system of it
  std::set<int32_t> exceptedButSame;
  for (const TGoldenBlock *block : blocks) {
    TGIS_CSProjectedCoordinateSystem *catalogue = GisCSProjectedCoordinateSystemListInstance()->ByEPSG(block->Code);
    ASSERT_NE(catalogue, nullptr) << block->Code;
    const std::vector<TGoldenPoint> points = PrjPointsOf(*block);
    if (points.empty())
      continue;
    std::string error;
    const QString text = gdal.EsriText(block->Code, error);
    if (text.isEmpty()) {
      unwritten[block->Code] = error;
      continue;
    }
    ++known;
    TGIS_CSCoordinateSystem *ours = TGIS_CSFactory::ByWKT(text);
    if (ours->EPSG() == 0) {
      unread[block->Code] = text.toStdString();
      continue;
    }
    auto *projected = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(ours);
    if (!projected) {
      unread[block->Code] = "not a projected system: " + text.toStdString();
      continue;
    }
    double worst = 0;
    const double unit = catalogue->Units()->Factor();
    const double ourUnit = projected->Units()->Factor();
    for (const TGoldenPoint &point : points) {
      const TGIS_Point expected = PrjOurs(*catalogue, point);
      const TGIS_Point got = PrjOurs(*projected, point);
      // The catalogue's system, or EPSG's where the catalogue keeps a difference of its own.
      const double size = std::min(std::hypot(got.X * ourUnit - expected.X * unit, got.Y * ourUnit - expected.Y * unit),
                                   CatalogueExceptionFor({*block, *catalogue, point}, true)
                                       ? std::hypot(got.X * ourUnit - point.X * unit, got.Y * ourUnit - point.Y * unit)
                                       : NaN);
      if (!(size <= worst))
        worst = size;
    }
    if (PrjEsriExceptionFor(block->Code)) {
      ++excepted;
      if (worst <= PrjBound)
        exceptedButSame.insert(block->Code);
      continue;
    }
    if (worst <= PrjBound)
      ++same;
    else
      different[block->Code] = "off by " + std::to_string(worst) + " m: " + text.toStdString();
  }
  std::printf("[ PRJ      ] we read GDAL's ESRI text of %d of %d codes as the catalogue system; GDAL writes "
              "none for %zu; %d codes excepted\n",
              same, known - excepted, unwritten.size(), excepted);
  EXPECT_TRUE(unread.empty()) << unread.size() << " unread:\n" << PrjCodeList(unread);
  EXPECT_TRUE(different.empty()) << different.size() << " different:\n" << PrjCodeList(different);
  EXPECT_TRUE(exceptedButSame.empty()) << "excepted, yet read as the catalogue system: "
                                       << testing::PrintToString(exceptedButSame);
  // GDAL writes an ESRI text of every code, in ESRI's names or, for methods ESRI lacks, in its own.
  EXPECT_TRUE(unwritten.empty()) << PrjCodeList(unwritten);
}

TEST_F(PrjPeers, GdalShapefileReaderPlacesOurPrjAsItsOwnEsriTextOfTheCode)
{
  ASSERT_TRUE(ReadError.empty()) << ReadError;
  const std::vector<const TGoldenBlock *> blocks = PrjEpsgBlocks(Blocks);
  ASSERT_GT(blocks.size(), 3900u);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Deprecated codes keep their own records when GDAL identifies a text or writes one.
  const TPrjConfigOption keepDeprecated("OSR_USE_NON_DEPRECATED", "NO");

  struct TShapefileCase
  {
    const TGoldenBlock *Block = nullptr;
    const TGoldenPoint *Point = nullptr;
    QString Ours, Theirs;  // the two shapefiles
    bool OursPlaced = false, TheirsPlaced = false;
    double OursLon = 0, OursLat = 0, TheirsLon = 0, TheirsLat = 0;
    std::string OursError, TheirsError;
  };
  std::vector<TShapefileCase> cases;
  TPrjGdal writer;
  for (const TGoldenBlock *block : blocks) {
    TGIS_CSProjectedCoordinateSystem *cs = GisCSProjectedCoordinateSystemListInstance()->ByEPSG(block->Code);
    ASSERT_NE(cs, nullptr) << block->Code;
    const TGoldenPoint *point = PrjMiddlePoint(*block);
    std::string error;
    const QString theirs = writer.EsriText(block->Code, error);
    if (!point || theirs.isEmpty())
      continue;
    TShapefileCase c;
    c.Block = block;
    c.Point = point;
    c.Ours = folder.filePath(QStringLiteral("ours_%1.shp").arg(block->Code));
    c.Theirs = folder.filePath(QStringLiteral("theirs_%1.shp").arg(block->Code));
    // Ours as the shapefile layer writes it when it saves, GDAL's text as GDAL writes it.
    cs->SaveAsWKTFile(PrjShapefile(c.Ours));
    ASSERT_TRUE(PrjWriteText(PrjShapefile(c.Theirs), theirs)) << block->Code;
    cases.push_back(std::move(c));
  }
  PrjOnWorkers(cases.size(), [&](const TPrjGdal &_gdal, std::size_t _i) {
    TShapefileCase &c = cases[_i];
    c.OursPlaced = _gdal.ToWgs84ThroughShapefile(c.Ours, c.Point->X, c.Point->Y, c.OursLon, c.OursLat, c.OursError);
    c.TheirsPlaced =
        _gdal.ToWgs84ThroughShapefile(c.Theirs, c.Point->X, c.Point->Y, c.TheirsLon, c.TheirsLat, c.TheirsError);
  });

  int compared = 0;
  int same = 0;
  int excepted = 0;
  std::map<int32_t, std::string> elsewhere;
  std::map<int32_t, std::string> theirsOnly;  // GDAL places its own text and not ours
  std::set<int32_t> exceptedButSame;
  for (const TShapefileCase &c : cases) {
    if (!c.TheirsPlaced)
      continue;  // GDAL places no point with its own text: nothing to be where it is
    ++compared;
    const double off = c.OursPlaced ? std::max(std::fabs(std::remainder(c.OursLon - c.TheirsLon, 360.0)),
                                               std::fabs(c.OursLat - c.TheirsLat))
                                    : NaN;
    if (PrjExceptionIn(std::begin(ShapefileExceptions), std::end(ShapefileExceptions), c.Block->Code)) {
      ++excepted;
      if (off <= ShapefilePlaceBound)
        exceptedButSame.insert(c.Block->Code);
      continue;
    }
    if (!c.OursPlaced) {
      theirsOnly[c.Block->Code] = c.OursError;
      continue;
    }
    if (off <= ShapefilePlaceBound) {
      ++same;
      continue;
    }
    char text[160];
    std::snprintf(text, sizeof text, "ours (%.8f, %.8f), GDAL's text (%.8f, %.8f)", c.OursLon, c.OursLat,
                  c.TheirsLon, c.TheirsLat);
    elsewhere[c.Block->Code] = text;
  }
  std::printf("[ PRJ      ] GDAL's shapefile reader places %d of %d codes where its own ESRI text places them; "
              "%d codes excepted; %zu codes where it places no point with its own text\n",
              same, compared - excepted, excepted, cases.size() - std::size_t(compared));
  EXPECT_GT(compared, 3800);
  EXPECT_TRUE(exceptedButSame.empty()) << "excepted, yet placed alike: " << testing::PrintToString(exceptedButSame);
  EXPECT_TRUE(elsewhere.empty()) << elsewhere.size() << " elsewhere:\n" << PrjCodeList(elsewhere);
  EXPECT_TRUE(theirsOnly.empty()) << theirsOnly.size() << " not placed through our text:\n"
                                  << PrjCodeList(theirsOnly);
}
