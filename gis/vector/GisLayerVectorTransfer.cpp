/*
 * Copies fields and shapes from one vector layer into another. ImportLayer discards this layer's
 * unsaved state first, while MergeLayer saves it and reconciles the fields; both then hand over to
 * TransferShapes, and ExportLayer is ImportLayer with the roles swapped. TransferShapes walks the
 * source, prepares each shape for the requested extent and type, and adds it through AddShape.
 * During the walk a TransferScope object holds the source's scope cleared and its busy state on,
 * and its destructor undoes both.
 */
#include "gis/vector/GisLayerVector.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLists.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisExportSearchExtent.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Format.h"

// Copying structure and shapes between vector layers.

namespace {

// Progress is reported at the 2nd, 102nd, 202nd ... shape.
constexpr std::int32_t ProgressInterval = 100;

[[noreturn]] void RaiseWrongField() { throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_WRONGFIELD), QString(), 0); }

// Restores the source layer's scope and finishes the busy state however the transfer ends.
class TransferScope
{
public:
  // Changes the source layer for as long as the object lives, so the source and its viewer must
  // outlive it.
  TransferScope(TGIS_LayerVector *target, TGIS_LayerVector *source) : FTarget(target), FSource(source)
  {
    FScope = source->Scope();
    if (TGIS_Viewer *viewer = source->Viewer()) {
      viewer->BusyPrepare(viewer, Format(GisLocalizedText(GIS_RS_BUSY_SAVE), {target->Name()}));
      FBusy = true;
    }
    notify(-1, -1);
    // The old scope is already saved in FScope; clearing it leaves the scope passed to the loop as
    // the only one to filter shapes.
    source->SetScope(QString());
  }
  ~TransferScope()
  {
    FSource->SetScope(FScope);
    // Releases only what the constructor prepared. The viewer is asked for again here, so the
    // source must not lose its viewer during a transfer.
    if (FBusy)
      FSource->Viewer()->BusyRelease(FSource->Viewer());
    notify(-1, -1);
  }
  TransferScope(const TransferScope &) = delete;
  TransferScope &operator=(const TransferScope &) = delete;

  // Whether the user or the source's busy handler asked to stop.
  bool Shake(std::int32_t pos, std::int32_t end, bool notifySource)
  {
    // One flag passes through both handlers, so OnBusy sees what the viewer has already answered.
    // With notifySource false only the viewer is asked, though the opening and closing
    // notifications still reach OnBusy.
    bool abort = false;
    if (FBusy)
      FSource->Viewer()->BusyShake(FSource->Viewer(), pos, end, abort);
    if (notifySource && FSource->OnBusy)
      FSource->OnBusy(nullptr, pos, end, abort);
    return abort;
  }

private:
  void notify(std::int32_t pos, std::int32_t end)
  {
    if (!FSource->OnBusy)
      return;
    bool abort = false;
    FSource->OnBusy(nullptr, pos, end, abort);
  }

  TGIS_LayerVector *FTarget;
  TGIS_LayerVector *FSource;
  QString FScope;
  bool FBusy = false;
};

} // namespace

// Adds the source's fields that this layer lacks and leaves those of the same name as they are.
// AddShape calls it for each shape copied with fields, so a repeated call must add nothing new.
void TGIS_LayerVector::ImportStructure(TGIS_LayerVector *layer)
{
  if (!layer)
    return;
  for (const auto &source : layer->Fields()) {
    // Fields marked FileFormat are left out unless they are the uid field, and temporary ones are
    // left out too.
    if ((source->FileFormat() && !source->IsUID()) || source->Temporary())
      continue;
    if (source->Deleted()) {
      // A field deleted in the source is marked deleted here as well, if it exists.
      const std::int32_t index = FindField(source->NewName());
      if (index >= 0)
        FFields[std::size_t(index)]->SetDeleted(true);
      continue;
    }
    // The source's uid field arrives under the name ORIG_ID; the next call finds that name and
    // does not add it twice.
    const QString name = source->IsUID() ? QStringLiteral("ORIG_ID") : source->NewName();
    if (FindField(name) >= 0)
      continue;
    AddField(name, source->FieldType(), source->NewWidth(), source->NewDecimal());
    // Relies on AddField having appended the new field at the end of FFields.
    FFields.back()->SetIsUID(source->IsUID());
  }
}

void TGIS_LayerVector::MergeStructure(TGIS_LayerVector *layer, bool restrict)
{
  MergeStructure(layer, restrict, false);
}

// Adds missing fields and reconciles those of the same name. With restrict, any difference in
// width or type raises an error; without it, widths may grow. Fields handled before an error keep
// their changes.
void TGIS_LayerVector::MergeStructure(TGIS_LayerVector *layer, bool restrict, bool exportNames)
{
  if (!layer)
    return;
  for (const auto &source : layer->Fields()) {
    if (!source->Flags().Contains(1))
      continue;
    const QString name = exportNames ? source->ExportName() : source->NewName();
    const std::int32_t index = FindField(name);
    if (index < 0) {
      AddField(name, source->FieldType(), source->NewWidth(), source->NewDecimal());
      continue;
    }
    TGIS_FieldInfo &field = *FFields[std::size_t(index)];
    if (field.NewWidth() != source->NewWidth()) {
      if (restrict)
        RaiseWrongField();
      // Widths only grow: 10 here against 20 in the source becomes 20, while 20 against 10 stays
      // 20.
      if (source->NewWidth() > field.NewWidth()) {
        field.SetNewWidth(source->NewWidth());
        IsModified = true;
      }
    }
    if (restrict && field.FieldType() != source->FieldType())
      RaiseWrongField();
    // Without restrict other type differences pass, but a boolean source field is accepted only by
    // a boolean or string field.
    if (!restrict && source->FieldType() == gisFieldTypeBoolean && field.FieldType() != gisFieldTypeBoolean &&
        field.FieldType() != gisFieldTypeString)
      RaiseWrongField();
  }
}

void TGIS_LayerVector::ImportLayer(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type,
                                   const QString &scope, bool truncated)
{
  if (!layer)
    return;
  // Reverting comes before ImportStructure, as it would remove the unsaved fields just added.
  RevertAll();
  ImportStructure(layer);
  TransferShapes(layer, extent, type, scope, truncated, false);
  IsModified = false;
  // Marked as closed so that Open runs anew on the imported content.
  FIsOpened = false;
  Open();
}

void TGIS_LayerVector::MergeLayer(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type,
                                  const QString &scope, bool truncated, bool restrict)
{
  if (!layer)
    return;
  // Pending edits are saved before the merge, where ImportLayer would drop them. The layer is left
  // marked as closed, and here it is not opened again.
  SaveData();
  MergeStructure(layer, restrict);
  TransferShapes(layer, extent, type, scope, truncated, true);
  IsModified = false;
  FIsOpened = false;
}

void TGIS_LayerVector::ExportLayer(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type,
                                   const QString &scope, bool truncated)
{
  if (layer)
    layer->ImportLayer(this, extent, type, scope, truncated);
}

// Shapes added before a stop are kept, as the break only ends the loop. With notifySource the
// source's OnBusy can ask for the stop too.
void TGIS_LayerVector::TransferShapes(TGIS_LayerVector *layer, const TGIS_Extent &extent, TGIS_ShapeType type,
                                      const QString &scope, bool truncated, bool notifySource)
{
  const std::int32_t end = layer->GetLastUid();
  const TGIS_Extent searchExtent = GisExportSearchExtent(*layer, extent);
  TransferScope transfer(this, layer);
  std::int32_t count = 0;
  for (TGIS_Shape *shape : layer->Loop(searchExtent, scope)) {
    // No target system: AddShape converts into this layer's system.
    const TGIS_ShapeResult candidate = shape->PrepareExportShape(nullptr, extent, truncated, true);
    // An unknown type accepts every shape type. The type is checked on the prepared candidate,
    // which may be missing or differ from the source shape.
    if (candidate && !candidate->IsDeleted() && (type == gisShapeTypeUnknown || candidate->ShapeType() == type))
      AddShape(candidate.get(), true);
    ++count;
    if (count % ProgressInterval == 2 && transfer.Shake(shape->Uid(), end, notifySource))
      break;
  }
}
