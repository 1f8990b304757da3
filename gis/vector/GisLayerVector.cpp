/*
 * Sets a vector layer up, opens it, moves its options to and from the configuration and tears it
 * down in a fixed order. Opening fills the sets of supported kinds and dimensions, which the
 * default getters and setters and the choice of the 3D view then consult. View defaults are set
 * before the configuration is read. The join setters share one scan state, and each drops only the
 * column binding that its change makes stale.
 */
#include "gis/vector/GisLayerVector.h"

#include "gis/core/GisCodePages.h"
#include "gis/viewer/GisIni.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisSpatialIndex.h"
#include "gis/viewer/GisViewer.h"

// Construction, properties, opening, configuration keys and saving of the vector layer.

TGIS_LayerVector::TGIS_LayerVector()
{
  // The sections live in the base's list, which outlives the items: shapes release their stamp on
  // the section when they go.
  ParamsList()->SetUp(std::make_unique<TGIS_ParamsSectionVector>());
  // Holds until SetJoinCodePage names another page; the configuration keys below do not store it.
  FJoinCodePage = GisSystemCodePage();
  // Slot 0 exists from the start: searches, drawing and lookups by uid of the layer itself use it.
  CursorOpen();
}

// The cast is unchecked and rests on the list holding vector sections, as the constructor sets it
// up. The result can be null, which ApplyConfigParams tests for.
TGIS_ParamsSectionVector *TGIS_LayerVector::Params() const
{
  // The selected section as the list's selection left it: the shape a drawing stamped on it stays.
  return static_cast<TGIS_ParamsSectionVector *>(FParams);
}

TGIS_LayerVector::~TGIS_LayerVector()
{
  // Whoever set a handler may be gone already: the layer's own tear-down notifies nobody.
  OnCursorOpen = nullptr;
  OnCursorClose = nullptr;
  OnCursorBeforeFetch = nullptr;
  OnCursorAfterFetch = nullptr;
  OnShapeGeometryChange = nullptr;
  OnShapeFieldChange = nullptr;
  // CursorClose can cut free slots off the end of the array, so the size is read again on each
  // turn. In a destructor the call reaches this class's version, not a store's override.
  for (std::size_t cursor = 0; cursor < cursorState.size(); ++cursor)
    if (cursorState[cursor].curInUse)
      CursorClose(std::int32_t(cursor));
  // The argument is true when nothing is left to save. MustSave is asked while the items, which
  // hold the edits, still exist.
  if (FRTreeFile)
    FRTreeFile->Commit(!MustSave());
  FRTreeFile.reset();
  // Cleared here so that shapes go while the layer's other members are alive. Left to member
  // destruction, they would go after FFields, which is declared later and so destroyed earlier.
  FItems.clear();
}

// --- properties ------------------------------------------------------------------------------

void TGIS_LayerVector::SetDefaultShapeType(TGIS_ShapeType value)
{
  // An unsupported kind is ignored without notice and the earlier default stays.
  if (FSupportedShapes & GisShapeSetOf(value))
    FDefaultShapeType = value;
}

void TGIS_LayerVector::SetDefaultDimension(TGIS_DimensionType value)
{
  if (FSupportedDimensions & GisDimensionSetOf(value))
    FDefaultDimension = value;
}

TGIS_DimensionType TGIS_LayerVector::GetDefaultDimension() const
{
  if (FDefaultDimension != gisDimensionUnset)
    return FDefaultDimension;
  // Without a stored default the first supported dimension in this order is taken: a layer with
  // XYZ and XYM answers XYZ.
  for (TGIS_DimensionType dim : {gisDimensionXY, gisDimensionXYZ, gisDimensionXYM, gisDimensionXYZM})
    if (FSupportedDimensions & GisDimensionSetOf(dim))
      return dim;
  return gisDimensionUnset;
}

TGIS_ShapeType TGIS_LayerVector::GetDefaultShapeType() const
{
  if (FDefaultShapeType != gisShapeTypeUnknown)
    return FDefaultShapeType;
  // A complex shape is never a default: it holds other kinds.
  for (TGIS_ShapeType type : {gisShapeTypePoint, gisShapeTypeMultiPoint, gisShapeTypeArc, gisShapeTypePolygon,
                              gisShapeTypeMultiPatch})
    if (FSupportedShapes & GisShapeSetOf(type))
      return type;
  // Reached also by a layer that supports complex shapes only.
  return gisShapeTypeUnknown;
}

// The suffix is added to the whole path, extension included: "roads.shp" gives "roads.shp.fld".
QString TGIS_LayerVector::GetPathFLD() const { return Path() + QStringLiteral(".fld"); }

QString TGIS_LayerVector::GetPathFLDX() const { return Path() + QStringLiteral(".fldx"); }

void TGIS_LayerVector::SetJoinTable(IGIS_JoinTable *value)
{
  FJoinTable = value;
  // Set for a null table as well, so Active alone does not say that there is a table to read.
  rJoin.Active = true;
  rJoin.Reset = false;
  // The column number belonged to the former table and must be looked up again. The primary
  // binding names a field of this layer and stays valid.
  rJoin.Foreign = -1;
}

void TGIS_LayerVector::SetJoinPrimary(const QString &value)
{
  FJoinPrimary = value;
  rJoin.Active = true;
  rJoin.Reset = false;
  // Only the binding of this layer's key field is dropped; the joined table's column is
  // unaffected.
  rJoin.Primary = -1;
}

void TGIS_LayerVector::SetJoinForeign(const QString &value)
{
  FJoinForeign = value;
  rJoin.Active = true;
  rJoin.Reset = false;
  // The reverse of SetJoinPrimary: the table's column is looked up again and this layer's binding
  // kept.
  rJoin.Foreign = -1;
}

// --- set-up ------------------------------------------------------------------------------------

void TGIS_LayerVector::Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type)
{
  // Forwards through the virtual overload, so a store that overrides only the longer form serves
  // both.
  Build(path, extent, type, gisDimensionUnset);
}

// The shape type is not used here; InitializeDirectWrite applies it itself.
void TGIS_LayerVector::Build(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType,
                             TGIS_DimensionType dim)
{
  SetExtent(extent);
  SetPath(path);
  SetDefaultDimension(dim);
}

void TGIS_LayerVector::InitializeDirectWrite(const QString &path, const TGIS_Extent &extent, TGIS_ShapeType type,
                                             TGIS_DimensionType dim)
{
  Build(path, extent, type, dim);
  // Follows Build so that the kind is checked against the supported set as Build leaves it.
  SetDefaultShapeType(type);
}

// AddShape stores a copy, so the caller keeps its own shape.
void TGIS_LayerVector::WriteShapeDirect(TGIS_Shape *shape) { AddShape(shape); }

// --- opening -------------------------------------------------------------------------------------

void TGIS_LayerVector::StampAndReadConfig()
{
  TGIS_LayerAbstract::StampAndReadConfig();
  // Each opening starts again from the full sets, dropping any narrowing made before; a store
  // narrows them afterwards.
  FSupportedShapes = GisAllShapeKinds();
  FSupportedDimensions = GisAllDimensions();
  FFileInfo = QStringLiteral("Generic Vector Layer");
}

void TGIS_LayerVector::PrepareStructure()
{
  TGIS_LayerAbstract::PrepareStructure();
  // Off unless a case below turns it on. An existing index file wins over the viewer's setting,
  // and a layer with neither stays without an index.
  SetUseRTree(false);
  const QString indexPath = GetPathRTree();
  if (!indexPath.isEmpty() && GisFileExists(indexPath))
    SetUseRTree(true);
  else if (Viewer())
    SetUseRTree(Viewer()->UseRTree());
  if (!GisIsSqlLayerConfig(Path()))
    ReadFLD();
  ReadFieldRules();
}

void TGIS_LayerVector::ApplyConfigParams()
{
  TGIS_ParamsSectionVector *section = Params();
  // The mode belongs to the layer, ground and basement to the selected section; without a section
  // only the mode is set.
  const auto setView = [&](TGIS_3DLayerType mode, TGIS_3DGroundType ground, TGIS_3DBasementType basement) {
    View3D.Mode = mode;
    if (section) {
      section->SetGround(ground);
      section->SetBasement(basement);
    }
  };
  // The first match decides, so the order matters: a layer supporting all four dimensions is
  // placed above zero, while one with XYZ and XYM but not XYZM takes the XYM case and stands on
  // the terrain.
  if (FSupportedDimensions & GisDimensionSetOf(gisDimensionXYZM))
    setView(gis3DLayerTypeShapes, gis3DGroundTypeAboveZero, gis3DBasementTypeOff);
  else if (FSupportedDimensions & GisDimensionSetOf(gisDimensionXYM))
    setView(gis3DLayerTypeShapes, gis3DGroundTypeOnDem, gis3DBasementTypeLowest);
  else if (FSupportedDimensions & GisDimensionSetOf(gisDimensionXYZ))
    setView(gis3DLayerTypeShapes, gis3DGroundTypeAboveZero, gis3DBasementTypeOff);
  else
    setView(gis3DLayerTypeOff, gis3DGroundTypeOnDem, gis3DBasementTypeOff);
  FIsPrepared = false;
  // Runs after the defaults above, which would otherwise overwrite what it reads.
  ReadConfig();
}

// --- configuration keys -------------------------------------------------------------------------

TGIS_3DLayerType TGIS_LayerVector::Default3DLayerType() const
{
  constexpr TGIS_DimensionSet withHeightOrMeasure = GisDimensionSetOf(gisDimensionXYZ) |
                                                    GisDimensionSetOf(gisDimensionXYM) |
                                                    GisDimensionSetOf(gisDimensionXYZM);
  // Gives the same mode as ApplyConfigParams chooses for the same dimensions; a change to one
  // needs the other.
  return (FSupportedDimensions & withHeightOrMeasure) ? gis3DLayerTypeShapes : gis3DLayerTypeOff;
}

void TGIS_LayerVector::ReadConfigOptions()
{
  TGIS_LayerAbstract::ReadConfigOptions();
  TGIS_Ini *ini = ConfigSection();
  if (!ini)
    return;
  // Each side falls back separately to that of the "no extent" value, so with all four keys absent
  // the search extent is not limited.
  const TGIS_Extent none = GisNoExtent();
  FIgnoreShapeParams = ini->ReadBoolean(QStringLiteral("IgnoreShapeParams"), false);
  FScope = ini->ReadString(QStringLiteral("Scope"), QString());
  TGIS_Extent scopeExtent;
  scopeExtent.XMin = ini->ReadFloat(QStringLiteral("ScopeExtent.XMin"), none.XMin);
  scopeExtent.XMax = ini->ReadFloat(QStringLiteral("ScopeExtent.XMax"), none.XMax);
  scopeExtent.YMin = ini->ReadFloat(QStringLiteral("ScopeExtent.YMin"), none.YMin);
  scopeExtent.YMax = ini->ReadFloat(QStringLiteral("ScopeExtent.YMax"), none.YMax);
  FScopeExtent = scopeExtent;
  // The keys go through the setters, not straight into the fields, so that bindings made for
  // earlier names are dropped.
  SetJoinPrimary(ini->ReadString(QStringLiteral("JoinPrimary"), QString()));
  SetJoinForeign(ini->ReadString(QStringLiteral("JoinForeign"), QString()));
}

void TGIS_LayerVector::WriteConfigOptions()
{
  TGIS_LayerAbstract::WriteConfigOptions();
  TGIS_Ini *ini = ConfigSection();
  if (!ini)
    return;
  // The last argument of each write is the default ReadConfigOptions uses for that key; the two
  // must stay equal for a value to survive saving and reading.
  const TGIS_Extent none = GisNoExtent();
  ini->WriteBoolean(QStringLiteral("IgnoreShapeParams"), FIgnoreShapeParams, false);
  ini->WriteString(QStringLiteral("Scope"), FScope, QString());
  ini->WriteFloat(QStringLiteral("ScopeExtent.XMin"), FScopeExtent.XMin, none.XMin);
  ini->WriteFloat(QStringLiteral("ScopeExtent.XMax"), FScopeExtent.XMax, none.XMax);
  ini->WriteFloat(QStringLiteral("ScopeExtent.YMin"), FScopeExtent.YMin, none.YMin);
  ini->WriteFloat(QStringLiteral("ScopeExtent.YMax"), FScopeExtent.YMax, none.YMax);
  // Only the key names are kept; the joined table itself has to be set again by the application.
  ini->WriteString(QStringLiteral("JoinPrimary"), FJoinPrimary, QString());
  ini->WriteString(QStringLiteral("JoinForeign"), FJoinForeign, QString());
}
