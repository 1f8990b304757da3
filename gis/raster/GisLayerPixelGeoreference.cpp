// Where a raster lies: its world file, the world file's rotation and flips, the cell size kept in
// step with the extent, the extent and cell count in the viewer's system, and whether drawing must
// go through the transformation grid.

#include "gis/raster/GisLayerPixel.h"

#include "gis/core/GisFileReplacement.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/raster/GisFileTAB.h"
#include "gis/raster/GisPixelTransClass.h"
#include "gis/viewer/GisTransform.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <optional>

namespace {

// Beyond this a coordinate stands for "not on any map"; a world file reaching it is unusable.
constexpr double WorldFileLimit = 1e30;

// One world-file line: trimmed, "." or "," as decimal separator, a finite number.
std::optional<double> WorldFileNumber(const QByteArray &_line)
{
  QByteArray text = _line.trimmed();
  text.replace(',', '.');
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value) || std::abs(value) > WorldFileLimit)
    return std::nullopt;
  return value;
}

// The six numbers A, D, B, E, C, F of a world file; nothing when any is missing or unusable.
std::optional<std::array<double, 6>> ReadWorldNumbers(const QString &_path)
{
  if (!GisFileExists(_path))
    return std::nullopt;
  QFile file(_path);
  if (!file.open(QIODevice::ReadOnly))
    return std::nullopt;
  // Six short lines; anything far longer is no world file.
  constexpr qint64 MaxWorldFileSize = 4096;
  const QByteArray content = file.read(MaxWorldFileSize);
  QList<QByteArray> lines = content.split('\n');
  std::array<double, 6> numbers{};
  int found = 0;
  for (const QByteArray &line : lines) {
    if (found == 6)
      break;
    if (line.trimmed().isEmpty() && found == 0)
      continue;
    const std::optional<double> value = WorldFileNumber(line);
    if (!value)
      return std::nullopt;
    numbers[std::size_t(found++)] = *value;
  }
  if (found < 6)
    return std::nullopt;
  return numbers;
}

TGIS_Extent CornersBoundingBox(const TGIS_Extent &_extent, const std::function<TGIS_Point(TGIS_Point)> &_map)
{
  const TGIS_Point corners[] = {{_extent.XMin, _extent.YMin},
                                {_extent.XMin, _extent.YMax},
                                {_extent.XMax, _extent.YMax},
                                {_extent.XMax, _extent.YMin}};
  TGIS_Extent result{1.7e308, 1.7e308, -1.7e308, -1.7e308};
  for (const TGIS_Point &corner : corners) {
    const TGIS_Point p = _map(corner);
    result.XMin = std::min(result.XMin, p.X);
    result.YMin = std::min(result.YMin, p.Y);
    result.XMax = std::max(result.XMax, p.X);
    result.YMax = std::max(result.YMax, p.Y);
  }
  return result;
}

double ExtentWidth(const TGIS_Extent &_e) { return _e.XMax - _e.XMin; }
double ExtentHeight(const TGIS_Extent &_e) { return _e.YMax - _e.YMin; }

} // namespace

// --- World file ------------------------------------------------------------------------------

void TGIS_LayerPixel::ReadWorldFile(const QString &_ext)
{
  const QString worldPath = GisLocateFile(ChangeFileExt(Path(), _ext));
  std::optional<std::array<double, 6>> numbers;
  if (!Path().isEmpty() && GisFileExists(worldPath))
    numbers = ReadWorldNumbers(worldPath);
  if (numbers) {
    const auto [a, d, b, e, c, f] = *numbers;
    // A zero cell size, or one that carries the raster beyond any map, places nothing.
    const double reach = std::max(std::abs(a) * std::max(FBitWidth, 1), std::abs(e) * std::max(FBitHeight, 1));
    if (a == 0 || e == 0 || reach > WorldFileLimit)
      numbers.reset();
  }
  if (numbers) {
    const auto [a, d, b, e, c, f] = *numbers;
    setWorldState(a, d, b, e, c, f);
    dropNegligibleRotation();
    return;
  }
  // Without a world file, a raster table beside the raster (or PathTAB) places it through its
  // control points: one under the raster's own name whatever picture it names, as other readers
  // take it, another only when it names this raster. A vector table of the name places nothing.
  const QString tablePath = FPathTAB.isEmpty() ? ChangeFileExt(Path(), QStringLiteral(".tab")) : FPathTAB;
  if (!Path().isEmpty() && GisFileExists(tablePath)) {
    TGIS_FileTAB table(tablePath);
    if (table.Prerecognize() == GIS_TAB_RASTER && table.PlacesPicture(Path())) {
      table.ReadRaster(this);
      return;
    }
  }
  scaleX = 0;
  scaleY = 0;
  baseRotation = false;
  scaleXFactor = 1;
  scaleYFactor = 1;
  SetExtent(TGIS_Extent{0, 0, 0, 0});
}

// --- Coordinate-system file -------------------------------------------------------------------

void TGIS_LayerPixel::Open()
{
  const bool opening = !IsOpened();
  // An export that a stopped process left between its renames is put back to its old files, so
  // that the raster read is one whole set of files.
  if (opening && !Path().isEmpty() && !GisIsSqlLayerConfig(Path()) && !Stream())
    GisRecoverReplacedFiles(GisExpandFileName(Path()));
  TGIS_LayerAbstract::Open();
  if (opening)
    readSharedPrjFile();
}

void TGIS_LayerPixel::readSharedPrjFile()
{
  if (Path().isEmpty() || GisIsSqlLayerConfig(Path()) || Stream() || GisFileExists(Path() + QStringLiteral(".prj")))
    return;
  const QString shared = GisLocateFile(ChangeFileExt(Path(), QStringLiteral(".prj")));
  if (!SameText(shared, Path()) && GisFileExists(shared))
    SetCSByWKTFile(shared);
}

void TGIS_LayerPixel::ReadWorldFiles(const QStringList &_exts)
{
  if (Stream()) {
    SetExtent(TGIS_Extent{0, 0, 0, 0});
    return;
  }
  for (const QString &extension : _exts) {
    ReadWorldFile(extension);
    const TGIS_Extent e = Extent();
    if (e.XMin != 0 || e.YMin != 0 || e.XMax != 0 || e.YMax != 0)
      return;
  }
}

void TGIS_LayerPixel::SetWorld(double _a, double _d, double _b, double _e, double _c, double _f)
{
  setWorldState(_a, _d, _b, _e, _c, _f);
  dropNegligibleRotation();
}

void TGIS_LayerPixel::setWorldState(double _a, double _d, double _b, double _e, double _c, double _f)
{
  scaleXFactor = 1;
  scaleYFactor = 1;
  baseRotation = false;
  scaleX = _a;
  if (_a < 0) {
    scaleX = -_a;
    scaleXFactor = -1;
    baseRotation = true;
  }
  scaleY = _e;
  if (_e > 0) {
    scaleY = -_e;
    scaleYFactor = -1;
    baseRotation = true;
  }
  if (_b != 0 || _d != 0 || baseRotation) {
    yRotDivSc = _d / scaleX;
    xRotDivSc = _b / scaleY;
    scxF_yRotDivScxRotDivSMcsyF = scaleXFactor - yRotDivSc * xRotDivSc * scaleYFactor;
    scyF_yRotDivScxRotDivSMcsxF = scaleYFactor - yRotDivSc * xRotDivSc * scaleXFactor;
    baseRotation = scxF_yRotDivScxRotDivSMcsyF != 0 && scyF_yRotDivScxRotDivSMcsxF != 0;
  } else {
    yRotDivSc = 0;
    xRotDivSc = 0;
    scxF_yRotDivScxRotDivSMcsyF = 1;
    scyF_yRotDivScxRotDivSMcsxF = 1;
  }
  // The rotation turns about the first pixel's centre, which the world file gives.
  cntrRotX = _c;
  cntrRotY = _f;
  cntrRotFactX = (1 - scaleXFactor) * cntrRotX;
  cntrRotFactY = (1 - scaleYFactor) * cntrRotY;
  rotationCentreFromWorld = true;
  // The point is widened into the raster's extent when the layer opens.
  FExtent = TGIS_Extent{_c, _f, _c, _f};
  FProjectedExtent = FExtent;
}

void TGIS_LayerPixel::dropNegligibleRotation()
{
  if (!baseRotation)
    return;
  const TGIS_Extent e = Extent();
  const TGIS_Point far{e.XMin + FBitWidth * scaleX, e.YMin - FBitHeight * scaleY};
  const TGIS_Point moved = RotatePoint(far);
  if (std::abs(moved.X - far.X) < scaleX / 4 && std::abs(moved.Y - far.Y) < -scaleY / 4)
    baseRotation = false;
}

// --- Base rotation ---------------------------------------------------------------------------

TGIS_Point TGIS_LayerPixel::RotatePoint(const TGIS_Point &_ptg) const
{
  return {scaleXFactor * _ptg.X + cntrRotFactX + (_ptg.Y - cntrRotY) * xRotDivSc,
          scaleYFactor * _ptg.Y + cntrRotFactY + (_ptg.X - cntrRotX) * yRotDivSc};
}

TGIS_Point TGIS_LayerPixel::UnrotatePoint(const TGIS_Point &_ptg) const
{
  const double x = _ptg.X;
  const double y = _ptg.Y;
  return {(x - cntrRotFactX - ((y - cntrRotFactY + yRotDivSc * cntrRotX) * scaleYFactor - cntrRotY) * xRotDivSc) /
            scxF_yRotDivScxRotDivSMcsyF,
          (y - cntrRotFactY - ((x - cntrRotFactX + xRotDivSc * cntrRotY) * scaleXFactor - cntrRotX) * yRotDivSc) /
            scyF_yRotDivScxRotDivSMcsxF};
}

TGIS_Extent TGIS_LayerPixel::RotateExtent(const TGIS_Extent &_extent) const
{
  return CornersBoundingBox(_extent, [this](TGIS_Point p) { return RotatePoint(p); });
}

TGIS_Extent TGIS_LayerPixel::UnrotateExtent(const TGIS_Extent &_extent) const
{
  return CornersBoundingBox(_extent, [this](TGIS_Point p) { return UnrotatePoint(p); });
}

// --- Extent and cell size ----------------------------------------------------------------------

void TGIS_LayerPixel::SetExtent(const TGIS_Extent &value)
{
  TGIS_LayerAbstract::SetExtent(value);
  if (GisIsEmptyExtent(value) || FBitWidth == 0 || FBitHeight == 0)
    return;
  if (FCellWidth <= 1) {
    FCellWidth = FBitWidth;
    FCellHeight = FBitHeight;
  }
  if (!Viewer()) {
    scaleX = ExtentWidth(value) / FBitWidth;
    scaleY = -ExtentHeight(value) / FBitHeight;
  }
}

bool TGIS_LayerPixel::IsCSConversionNeeded() const
{
  const TGIS_Viewer *viewer = Viewer();
  if (!viewer)
    return false;
  const int32_t viewerEPSG = viewer->CS()->EPSG();
  const int32_t layerEPSG = CS()->EPSG();
  return viewerEPSG > 0 && layerEPSG > 0 && viewerEPSG != layerEPSG;
}

bool TGIS_LayerPixel::IsViewerRotated() const { return Viewer() && Viewer()->RotationAngle() != 0; }

void TGIS_LayerPixel::RecalcProjectedExtent()
{
  const TGIS_Extent extent = Extent();
  if (GisIsNoExtent(extent))
    return;
  activeTransform = Transform() && Transform()->Active();
  TGIS_Viewer *viewer = Viewer();
  if (viewer) {
    const TProjectedExtentKeys &keys = FProjectedExtentKeys;
    const bool unchanged = keys.ViewerEPSG == viewer->CS()->EPSG() && keys.LayerEPSG == CS()->EPSG() &&
                           keys.RotationAngle == viewer->RotationAngle() &&
                           GisIsSamePoint(keys.RotationPoint, viewer->RotationPoint()) && !activeTransform &&
                           !wasTransform && GisIsSameExtent(keys.Base, extent);
    if (unchanged)
      return;
  }
  if (!(extent.XMax > extent.XMin))
    return;
  wasTransform = activeTransform;

  const bool reprojected = IsCSConversionNeeded() || activeTransform;
  const bool rotated = IsViewerRotated();
  if (reprojected || rotated || baseRotation) {
    T_TransClass trans(this);
    baseProjectedExtent = (reprojected || baseRotation) ? trans.LayerToMapExtent(extent) : extent;
    if (FBitWidth == 0 || FBitHeight == 0)
      return;
    scaleX = ExtentWidth(baseProjectedExtent) / FBitWidth;
    scaleY = -ExtentHeight(baseProjectedExtent) / FBitHeight;
    if (rotated)
      FProjectedExtent = reprojected ? viewer->RotatedExtent(baseProjectedExtent)
                                     : CornersBoundingBox(extent, [&trans](TGIS_Point p) { return trans.ProjectPoint(p); });
    else
      FProjectedExtent = baseProjectedExtent;
    // The recount divides by the projected size: an empty projected extent keeps the counts.
    if (!GisIsEmptyExtent(FProjectedExtent))
      recountCells(rotated);
  } else {
    baseProjectedExtent = extent;
    FProjectedExtent = extent;
    if (baseCellWidth == 0) {
      baseCellWidth = FBitWidth;
      baseCellHeight = FBitHeight;
    }
    FCellWidth = baseCellWidth;
    FCellHeight = baseCellHeight;
    if (FBitWidth != 0)
      scaleX = ExtentWidth(extent) / FBitWidth;
    if (FBitHeight != 0)
      scaleY = -ExtentHeight(extent) / FBitHeight;
  }

  TProjectedExtentKeys &keys = FProjectedExtentKeys;
  if (viewer) {
    keys.ViewerEPSG = viewer->CS()->EPSG();
    keys.RotationAngle = viewer->RotationAngle();
    keys.RotationPoint = viewer->RotationPoint();
  }
  keys.LayerEPSG = CS()->EPSG();
  keys.Base = extent;
}

void TGIS_LayerPixel::recountCells(bool _rotated)
{
  TGIS_Viewer *viewer = Viewer();
  double factorX = 1;
  double factorY = 1;
  if (viewer && CS()->EPSG() != 0 && !dynamic_cast<TGIS_CSUnknownCoordinateSystem *>(CS()) && !activeTransform &&
      dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(viewer->CS())) {
    // The part of the raster that the viewer's system can show keeps its share of the cells.
    const TGIS_Extent layerWGS = CS()->ExtentToWGS(Extent());
    const TGIS_Extent common = GisExtentIntersection(viewer->CS()->ValidityExtentWGS(), layerWGS);
    if (ExtentWidth(common) > 0 && ExtentWidth(layerWGS) > 0)
      factorX = ExtentWidth(common) / ExtentWidth(layerWGS);
    if (ExtentHeight(common) > 0 && ExtentHeight(layerWGS) > 0)
      factorY = ExtentHeight(common) / ExtentHeight(layerWGS);
  }
  double rotX = 1;
  double rotY = 1;
  if (_rotated) {
    const TGIS_Extent turned = viewer->RotatedExtent(baseProjectedExtent);
    if (ExtentHeight(baseProjectedExtent) != 0)
      rotY = ExtentHeight(turned) / ExtentHeight(baseProjectedExtent);
    if (ExtentWidth(baseProjectedExtent) != 0)
      rotX = ExtentWidth(turned) / ExtentWidth(baseProjectedExtent);
  }
  if (baseCellWidth == 0) {
    baseCellWidth = FBitWidth;
    baseCellHeight = FBitHeight;
  }
  const double c = baseCellWidth <= 0 ? 1.0 : baseCellWidth * factorX * rotX;
  const double d = baseCellHeight <= 0 ? 1.0 : baseCellHeight * factorY * rotY;
  const double e = c * d;
  const double width = ExtentWidth(FProjectedExtent);
  const double height = ExtentHeight(FProjectedExtent);
  const double f = std::sqrt(e * width / height);
  const double g = e / f;
  // A projected extent with next to no width or height has no area to share the cells over: the
  // counts stay (and never divide the cell size by 0 or overflow).
  constexpr double MaxCells = 2147483647.0;
  if (!(width > 0 && height > 0 && f > 0.5 && g > 0.5 && f <= MaxCells && g <= MaxCells))
    return;
  FCellWidth = int32_t(Round(f));
  FCellHeight = int32_t(Round(g));
  scaleX = width / FCellWidth;
  scaleY = -height / FCellHeight;
}

// --- Transformed drawing -----------------------------------------------------------------------

bool TGIS_LayerPixel::NeedsTransformedDraw()
{
  if (baseRotation || FCuttingPolygon || activeTransform)
    return true;
  if (!Viewer() || !(IsCSConversionNeeded() || IsViewerRotated()))
    return false;
  return !isNegligibleTransformation();
}

bool TGIS_LayerPixel::isNegligibleTransformation()
{
  const TGIS_Extent projected = ProjectedExtent();
  const TGIS_Extent extent = Extent();
  const double dx = std::abs(scaleX);
  const double dy = std::abs(scaleY);
  if (!(std::abs(projected.XMin - extent.XMin) < dx && std::abs(projected.XMax - extent.XMax) < dx &&
        std::abs(projected.YMin - extent.YMin) < dy && std::abs(projected.YMax - extent.YMax) < dy))
    return false;
  const double m = std::min(ExtentWidth(extent), ExtentHeight(extent)) / 10;
  const TGIS_Point centre = GisExtentCenter(extent);
  const TGIS_Point probe{centre.X + m, centre.Y + m};
  T_TransClass trans(this);
  const TGIS_Point moved = trans.ProjectPoint(probe);
  return std::abs(moved.X - probe.X) < dx / 10 && std::abs(moved.Y - probe.Y) < dy / 10;
}
