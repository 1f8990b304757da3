#pragma once

#include "gis/core/GisBaseObject.h"

#include <QFlags>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGIS_LayerAbstract;

// What a registered kind is made of.
enum TGIS_RegisteredLayerType {
  gisRegisteredLayerTypeVector,
  gisRegisteredLayerTypePixel,
  gisRegisteredLayerTypeGrid,
  gisRegisteredLayerTypeProject,
};

// Where a registered kind takes its data from.
enum TGIS_RegisteredFormatType {
  gisRegisteredFormatTypeLocal,
  gisRegisteredFormatTypeServer,
  gisRegisteredFormatTypeProtocol,
};

// What a registered kind can do; the dialog filters read only these two bits.
enum TGIS_RegisteredOperation : std::uint16_t {
  gisRegisteredOperationOpen = 1u << 1,
  gisRegisteredOperationSave = 1u << 2,
};
Q_DECLARE_FLAGS(TGIS_RegisteredOperations, TGIS_RegisteredOperation)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGIS_RegisteredOperations)

// The class of a layer kind: its constructor, and for raster kinds the way to hand them the
// path of the raster table that named their image (left empty by other kinds).
struct TGIS_RegisteredLayerAbstract
{
  std::function<std::unique_ptr<TGIS_LayerAbstract>()> Create;
  std::function<void(TGIS_LayerAbstract *_layer, const QString &_tablePath)> SetRasterTablePath;
};

// The class reference of layer kind T (default-constructible).
template <typename T> TGIS_RegisteredLayerAbstract GisLayerClass()
{
  return TGIS_RegisteredLayerAbstract{[] { return std::unique_ptr<TGIS_LayerAbstract>(new T()); }, {}};
}

// One registered kind.
class TGIS_RegistredLayer : public TGIS_BaseObject
{
public:
  TGIS_RegisteredLayerAbstract LayerClass;
  // ";"-separated, each with its dot; ".*" matches every path, an item without a dot a whole
  // file name.
  QString Extensions;
  TGIS_RegisteredLayerType LayerType = gisRegisteredLayerTypeVector;
  TGIS_RegisteredFormatType FormatType = gisRegisteredFormatTypeLocal;
  TGIS_RegisteredOperations Operations;
  // Given after "?" in a path to force the kind.
  QString DriverName;
  // Shown in the dialog filters.
  QString DriverInfo;
  // Lower first.
  int32_t Priority = 0;
  // Listed among the common files of the open dialog.
  bool Common = false;

  // True when one of the extensions matches: the extension itself or, for an empty one, the
  // whole file name; ".*" matches everything.
  bool MatchesExtension(const QString &_extension, const QString &_fileName) const;
};

// Registers with priority 100 when common, else 110.
void RegisterLayerClass(const QString &_driverName, const QString &_driverInfo,
                        const TGIS_RegisteredLayerAbstract &_layerClass, const QString &_extensions,
                        TGIS_RegisteredLayerType _layerType, TGIS_RegisteredFormatType _formatType,
                        TGIS_RegisteredOperations _operations, bool _common);
void RegisterLayerClassEx(const QString &_driverName, const QString &_driverInfo,
                          const TGIS_RegisteredLayerAbstract &_layerClass, const QString &_extensions,
                          TGIS_RegisteredLayerType _layerType, TGIS_RegisteredFormatType _formatType,
                          TGIS_RegisteredOperations _operations, int32_t _priority, bool _common);

// A new, unopened layer for the path with Path and Name set, or nil when no kind takes it. Kinds
// that are asked and decline are freed on the way; their exceptions reach the caller.
std::unique_ptr<TGIS_LayerAbstract> CreateLayerForPath(const QString &_name, const QString &_path);

// The registered kinds, in their sorted order.
const std::vector<std::unique_ptr<TGIS_RegistredLayer>> &GisRegisteredLayers();

// Frees every registration and the extension cache (shut-down, and tests that register their own
// kinds); RegisterBuiltinLayerKinds may then run again.
void UnregisterAllLayerClasses();

// Registers the system's own layer kinds once. Called at start-up and by the test programs that
// need real kinds: registration by static objects would be dropped by the linker from a static
// library.
void RegisterBuiltinLayerKinds();

// The registrations of the system's own layer kinds, one call each, in one place: defined beside
// the file-format layers, above this folder, and run once by RegisterBuiltinLayerKinds.
void RegisterBuiltinLayerKindsList();

// The filter of the open (or, with _forSaving, the save) dialog for the kinds the mask names
// (1 all kinds, 2 projects, 4 vector, 8 pixel, 16 grid), as one text of "description|patterns|"
// items; with _pairs the "EXT=description|" lines instead, one a line.
void BuildLayerFileFilter(std::uint8_t _mask, bool _forSaving, bool _pairs, QString &_text);
