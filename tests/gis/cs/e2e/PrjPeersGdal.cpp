/*
 * Drives GDAL's C API to project points through a .prj text, to write the ESRI text of a code and
 * to bring a point to WGS 84 through a shapefile's own system. Each call clears GDAL's last error
 * first, so the message added to a failure belongs to that call. The constructor pushes a quiet
 * error handler and the destructor pops it; GDAL keeps these handlers per thread, so an object
 * should be made, used and destroyed on one thread. Handles sit in owning pointers, which release
 * them on the early returns too.
 */
#include "tests/gis/cs/e2e/PrjPeersGdal.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <memory>
#include <mutex>

namespace {

struct TPrjSrsFree
{
  void operator()(OGRSpatialReferenceH _srs) const { OSRDestroySpatialReference(_srs); }
};
using TPrjSrs = std::unique_ptr<std::remove_pointer_t<OGRSpatialReferenceH>, TPrjSrsFree>;

struct TPrjTransformFree
{
  void operator()(OGRCoordinateTransformationH _transform) const { OCTDestroyCoordinateTransformation(_transform); }
};
using TPrjTransform = std::unique_ptr<std::remove_pointer_t<OGRCoordinateTransformationH>, TPrjTransformFree>;

struct TPrjLinesFree
{
  void operator()(char **_lines) const { CSLDestroy(_lines); }
};

TPrjSrs PrjNewSrs()
{
  TPrjSrs srs(OSRNewSpatialReference(nullptr));
  // Without this, systems that EPSG defines with latitude first, such as 4326, would take and give
  // latitude before longitude.
  OSRSetAxisMappingStrategy(srs.get(), OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

// Must be called before another GDAL call can replace the last error. With no message pending,
// only the given words are returned.
std::string PrjGdalMessage(const char *_what)
{
  const char *message = CPLGetLastErrorMsg();
  return std::string(_what) + (message && *message ? std::string(": ") + message : std::string());
}

} // namespace

TPrjGdal::TPrjGdal()
{
  CPLPushErrorHandler(CPLQuietErrorHandler);
  // The drivers once for the process: peers are made on several threads at once.
  static std::once_flag registered;
  std::call_once(registered, [] { GDALAllRegister(); });
}

TPrjGdal::~TPrjGdal()
{
  CPLPopErrorHandler();
}

bool TPrjGdal::ProjectFromPrj(const QString &_path, const std::vector<TGoldenPoint> &_points,
                              std::vector<TPrjGdalPoint> &_projected, std::string &_error) const
{
  CPLErrorReset();
  const std::unique_ptr<char *, TPrjLinesFree> lines(CSLLoad(_path.toLocal8Bit().constData()));
  TPrjSrs srs = PrjNewSrs();
  if (!lines || OSRImportFromESRI(srs.get(), lines.get()) != OGRERR_NONE) {
    _error = PrjGdalMessage("not read");
    return false;
  }
  // The source system is taken from the text itself, so both ends of the conversion share one
  // datum and no shift enters.
  TPrjSrs geographic(OSRCloneGeogCS(srs.get()));
  if (!geographic) {
    _error = PrjGdalMessage("no geographic system");
    return false;
  }
  OSRSetAxisMappingStrategy(geographic.get(), OAMS_TRADITIONAL_GIS_ORDER);
  const TPrjTransform transform(OCTNewCoordinateTransformation(geographic.get(), srs.get()));
  if (!transform) {
    _error = PrjGdalMessage("no conversion");
    return false;
  }
  // The geographic system's longitudes are counted from its prime meridian, in its angular unit.
  const double meridian = OSRGetPrimeMeridian(geographic.get(), nullptr);
  // GDAL gives the unit in radians; a grad, pi / 200, becomes 0.9 degrees.
  const double degreesPerUnit = OSRGetAngularUnits(geographic.get(), nullptr) * 180 / M_PI;
  // Results keep the index of their points, and a point that fails stays marked as not converted.
  _projected.assign(_points.size(), {});
  bool any = false;
  for (std::size_t i = 0; i < _points.size(); ++i) {
    // The meridian is subtracted in degrees before the change of unit: longitude 3.23722917 with a
    // meridian of 2.33722917 is 0.9 degrees, or 1 grad.
    double x = (_points[i].Lon - meridian) / degreesPerUnit;
    double y = _points[i].Lat / degreesPerUnit;
    int success = FALSE;
    if (OCTTransformEx(transform.get(), 1, &x, &y, nullptr, &success) && success) {
      _projected[i] = {true, x, y};
      any = true;
    }
  }
  // GDAL makes the conversion before it knows the method; a method it lacks fails every point.
  if (!any)
    _error = PrjGdalMessage("no point converted");
  return any;
}

QString TPrjGdal::EsriText(int32_t _code, std::string &_error) const
{
  CPLErrorReset();
  // The code asked for, also a deprecated one (GDAL would give its replacement).
  CPLSetThreadLocalConfigOption("OSR_USE_NON_DEPRECATED", "NO");
  TPrjSrs srs = PrjNewSrs();
  const OGRErr imported = OSRImportFromEPSG(srs.get(), _code);
  // Cleared before the result is tested, so the failure return does not leave the setting on the
  // thread.
  CPLSetThreadLocalConfigOption("OSR_USE_NON_DEPRECATED", nullptr);
  if (imported != OGRERR_NONE) {
    _error = PrjGdalMessage("unknown code");
    return QString();
  }
  char *wkt = nullptr;
  const char *const options[] = {"FORMAT=WKT1_ESRI", nullptr};
  if (OSRExportToWktEx(srs.get(), &wkt, options) != OGRERR_NONE || !wkt) {
    // The buffer belongs to the caller and is freed on failure as well; freeing null does nothing.
    CPLFree(wkt);
    _error = PrjGdalMessage("no ESRI text");
    return QString();
  }
  // Copies the text into a string of its own, so the buffer can be freed before returning.
  const QString text = QString::fromUtf8(wkt);
  CPLFree(wkt);
  return text;
}

bool TPrjGdal::ToWgs84ThroughShapefile(const QString &_shp, double _x, double _y, double &_lon, double &_lat,
                                       std::string &_error) const
{
  CPLErrorReset();
  // Limits GDAL to this one driver, so no other format can claim the file.
  const char *const drivers[] = {"ESRI Shapefile", nullptr};
  const std::unique_ptr<void, void (*)(void *)> dataset(
      GDALOpenEx(_shp.toLocal8Bit().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr),
      [](void *_ds) { GDALClose(_ds); });
  if (!dataset) {
    _error = PrjGdalMessage("shapefile not opened");
    return false;
  }
  OGRLayerH layer = GDALDatasetGetLayer(dataset.get(), 0);
  // This handle is borrowed from the layer and must not be destroyed here.
  OGRSpatialReferenceH layerSrs = layer ? OGR_L_GetSpatialRef(layer) : nullptr;
  if (!layerSrs) {
    _error = PrjGdalMessage("the layer has no system");
    return false;
  }
  // A copy is changed instead of the layer's own system, and the copy can be owned and released
  // here.
  TPrjSrs source(OSRClone(layerSrs));
  OSRSetAxisMappingStrategy(source.get(), OAMS_TRADITIONAL_GIS_ORDER);
  TPrjSrs wgs84 = PrjNewSrs();
  if (OSRImportFromEPSG(wgs84.get(), 4326) != OGRERR_NONE) {
    _error = PrjGdalMessage("no EPSG:4326");
    return false;
  }
  const TPrjTransform transform(OCTNewCoordinateTransformation(source.get(), wgs84.get()));
  if (!transform) {
    _error = PrjGdalMessage("no conversion");
    return false;
  }
  // The conversion overwrites its arguments, so it works on copies, and the caller's outputs are
  // set only once it has succeeded.
  double x = _x, y = _y;
  int success = FALSE;
  if (!OCTTransformEx(transform.get(), 1, &x, &y, nullptr, &success) || !success) {
    _error = PrjGdalMessage("point not converted");
    return false;
  }
  _lon = x;
  _lat = y;
  return true;
}
