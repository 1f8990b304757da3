#pragma once

#include <QString>

#include <cstdint>

class TGIS_LayerAbstract;
class TGIS_LayerVector;

// Steps the layer exports into files and into the SQL store share.

// The resolution raster exports are rendered at.
inline constexpr std::int32_t voxExportDpi = 96;

// Taken at the start of an export: a cancel (2) becomes "not done" (7) when the active state of
// the layer's viewer (false without one) or the layer's MustSave changed meanwhile, since the
// caller can then no longer rely on nothing having happened.
class TvoxLayerExportCancelCheck
{
public:
  explicit TvoxLayerExportCancelCheck(const TGIS_LayerAbstract &ALayer);
  int Apply(int AResult) const;

private:
  const TGIS_LayerAbstract &FLayer;
  bool FActive;
  bool FMustSave;
};

// "Layer '<name>' exist. Overwrite it?" with No as the default; true only for Yes.
bool voxConfirmLayerOverwrite(const QString &AName);

// Raises with the reason when the file cannot take the export: a folder, a folder that is gone or
// cannot be written, or the layer's own file (which it would be reading while it is written).
void voxCheckExportTarget(const TGIS_LayerAbstract &ALayer, const QString &APath);

// The layer's data written into the file (step by step: the target checked, the layer's pending
// changes saved, a layer of the registry made for the file with the layer's coordinate system, the
// project file copied, the shapes exported or the raster copied or rendered). Raises on failure.
void voxExportLayerIntoFile(TGIS_LayerAbstract &ALayer, const QString &AName, const QString &APath);

// Every shape of the layer into a vector target (every shape type, no query, no clipping); the
// target takes the layer's supported shape kinds and dimensions first.
void voxExportVectorLayer(TGIS_LayerVector &ALayer, TGIS_LayerAbstract &ATarget);
