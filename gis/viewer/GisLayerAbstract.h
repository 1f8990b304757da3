#pragma once

#include "gis/core/GisBaseObject.h"

#include <QFlags>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TGIS_LayerAbstract;
class TGIS_Viewer;

// Sub-type flags of a layer, one bit each, kept in one byte.
enum TGIS_LayerSubType : std::uint8_t {
  // The data lives in a file, database or service, not only in memory: the layer belongs in
  // project files and its addition, removal or move marks the viewer modified.
  gisLayerSubTypePersistent = 0x02,
  // The layer can be written; without it the layer is read-only once prepared.
  gisLayerSubTypeExportable = 0x04,
};
Q_DECLARE_FLAGS(TGIS_LayerSubTypeSet, TGIS_LayerSubType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGIS_LayerSubTypeSet)

// Member layers shown under a layer; the layer owns them.
using TGIS_LayerAbstractList = std::vector<std::unique_ptr<TGIS_LayerAbstract>>;

// The base of every layer: what a layer has whatever its source.
// TODO(viewer): the remaining members of the layer base (extents, coordinate system, styles,
// configuration file, flags, z-order, the open sequence, paint operations) come with the viewer.
class TGIS_LayerAbstract : public TGIS_BaseObjectDisposable
{
public:
  TGIS_LayerAbstract();
  ~TGIS_LayerAbstract() override;

  // The path or connection text of the source, without the driver. Setting a file path that
  // holds "?" takes the text after the first "?" as the driver name; any other text is stored
  // whole and leaves the driver as it was.
  virtual QString Path() const { return FPath; }
  virtual void SetPath(const QString &value);
  // The path, followed by "?" and the driver when there is one.
  virtual QString PathWithDriver() const;
  // The text shown to the reader (legend).
  virtual QString Caption() const { return FCaption; }
  virtual void SetCaption(const QString &value) { FCaption = value; }
  // The layer's name, unique within its viewer.
  virtual QString Name() const { return FName; }
  virtual void SetName(const QString &value);
  virtual TGIS_LayerSubTypeSet SubType() const { return FSubType; }
  virtual TGIS_Viewer *Viewer() const { return FViewer; }
  virtual void SetViewer(TGIS_Viewer *value) { FViewer = value; }
  // The member layers; nil when there are none.
  virtual TGIS_LayerAbstractList *SubLayers() const { return FSubLayers.get(); }
  virtual void SetSubLayers(std::unique_ptr<TGIS_LayerAbstractList> value) { FSubLayers = std::move(value); }

  // Reads the layer's settings from its configuration or, in a project, from its sections.
  virtual void ReadConfig();

  // The driver name given after "?" in the path.
  QString Driver() const { return FDriver; }
  bool IsPersistent() const { return FSubType.testFlag(gisLayerSubTypePersistent); }
  bool IsExportable() const { return FSubType.testFlag(gisLayerSubTypeExportable); }

protected:
  // Each kind sets its flags in its constructor.
  TGIS_LayerSubTypeSet FSubType;

private:
  TGIS_Viewer *FViewer = nullptr;
  QString FPath;
  QString FDriver;
  QString FCaption;
  QString FName;
  std::unique_ptr<TGIS_LayerAbstractList> FSubLayers;
};
