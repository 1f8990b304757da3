#pragma once

#include "ui/legend/voxLegendTypes.h"

#include <QFont>
#include <QString>

#include <cstdint>

class TGIS_CSCoordinateSystem;
class TGIS_LayerAbstract;
class TGIS_ParamsSectionVector;
class TLayerItem;
class TvoxGISControlLegend;
class TvoxLegendNode;

// What a node of the legend stands for: it fills the row's cells and tells the tree which cells
// may be edited. The node owns its item (see TvoxLegendNode).
class TLegendItem
{
public:
  // Attaches itself to ANode (which must stand in the legend's tree already).
  explicit TLegendItem(TvoxLegendNode *ANode);
  // May raise; the legend deletes the node anyway.
  virtual ~TLegendItem() noexcept(false);
  TLegendItem(const TLegendItem &) = delete;
  TLegendItem &operator=(const TLegendItem &) = delete;

  // --- Virtual operations in slot order ---
  // The nearest ancestor (below the root) whose item is a layer item.
  virtual TLayerItem *GetParentLayerItem() const;
  virtual TGIS_LayerAbstract *GetParentLayer() const;
  virtual uint64_t GetOldLayerSerial() const;
  virtual TGIS_LayerAbstract *GetLayer() const;
  virtual TvoxGISControlLegend *GetControlLegend() const;
  // Stores the caption and writes it into the Caption column.
  virtual void SetItemCaption(const QString &AValue);
  virtual TCellTypeEx GetCaptionCellTypeEx() const { return cteDisabledEmpty; }
  virtual TCellTypeEx GetNameCellTypeEx() const { return cteDisabledEmpty; }
  virtual TCellTypeEx GetPathCellTypeEx() const { return cteDisabledEmpty; }
  virtual TCellTypeEx GetCoordinateSystemCellTypeEx() const { return cteDisabledEmpty; }
  virtual TCellTypeEx GetIncludeInLegendCellTypeEx() const { return cteDisabledEmpty; }
  virtual TCellTypeEx GetSectionVisibleCellTypeEx() const { return cteDisabledEmpty; }
  virtual TCellTypeEx GetLabelVisibleCellTypeEx() const { return cteDisabledEmpty; }
  virtual TCellTypeEx GetAllowToSetLayerPropertiesPerLayerCellTypeEx() const { return cteDisabledEmpty; }
  virtual void SetDefaultNodeImageIndexes();

  // The kind of the cell of a built-in column (0 .. 7); cteDisabledEmpty outside.
  TCellTypeEx CellTypeEx(int ABuiltInColumn) const;

  TvoxLegendNode *Node() const { return FNode; }
  const QString &ItemCaption() const { return FItemCaption; }
  QFont &Font() { return FFont; }
  // The character set of the row's texts (the layer's).
  int32_t FontCharset() const { return FFontCharset; }
  int32_t AbsoluteIndex() const { return FAbsoluteIndex; }
  void SetAbsoluteIndex(int32_t AValue) { FAbsoluteIndex = AValue; }
  TGIS_LayerAbstract *Layer() const { return GetLayer(); }
  TvoxGISControlLegend *ControlLegend() const { return GetControlLegend(); }

protected:
  friend class TvoxGISControlLegend;
  // The kind of an editable cell of a row that works on ALayer (nullptr once that layer has left
  // the viewer): AEnabled where the legend lets every layer's properties be set, otherwise where
  // the cell is quick-edited and the legend allows it for the layer; without a legend, empty.
  TCellTypeEx PermittedCellType(TGIS_LayerAbstract *ALayer, bool AQuickEdit, TCellTypeEx AEnabled,
                                TCellTypeEx ADisabled) const;

  TvoxLegendNode *FNode;
  QFont FFont;
  QString FItemCaption;
  int32_t FAbsoluteIndex = 0;
  int32_t FFontCharset = 0;
};

// The row of one layer, with the "Legend:" node (value rows) and the "Sub layers:" node under it.
class TLayerItem : public TLegendItem
{
public:
  // Fills the row from the layer; a nil layer leaves the row empty. AShowsIncludeInLegend: the
  // row's Include in legend cell shows the layer's flag (the rows of the layers mode) instead
  // of Null; the row is filled while it is made, so its class says so here.
  TLayerItem(TGIS_LayerAbstract *ALayer, TvoxLegendNode *ANode, bool AShowsIncludeInLegend = false);
  ~TLayerItem() override;

  TGIS_LayerAbstract *GetLayer() const override;
  uint64_t GetOldLayerSerial() const override { return FOldLayerSerial; }
  TCellTypeEx GetCaptionCellTypeEx() const override;
  TCellTypeEx GetCoordinateSystemCellTypeEx() const override;
  TCellTypeEx GetIncludeInLegendCellTypeEx() const override;
  TCellTypeEx GetSectionVisibleCellTypeEx() const override;
  TCellTypeEx GetLabelVisibleCellTypeEx() const override;
  TCellTypeEx GetAllowToSetLayerPropertiesPerLayerCellTypeEx() const override;
  void SetDefaultNodeImageIndexes() override;

  // Caption, value rows and sublayer rows again (AClearItems), and the font's charset.
  void FillContent(bool AClearItems);
  // This row and, first, its sublayer rows.
  void ActualizeLayers();
  void SetActive(bool AActive);
  // Notes the layer's coordinate system and writes its name into the Coordinate system column.
  void ActualizeCoordinateSystem();
  bool HasSubLayerNodes() const;
  void ClearValueItems();
  void ClearSubLayerItems();

  // --- Value rows of one style section, under the "Legend:" node (none without it) ---
  void AddMarkerValueItems(int32_t AParamsIdx, TGIS_ParamsSectionVector *ASection);
  void AddLineValueItems(int32_t AParamsIdx, TGIS_ParamsSectionVector *ASection);
  void AddAreaValueItems(int32_t AParamsIdx, TGIS_ParamsSectionVector *ASection);
  void AddLabelValueItems(int32_t AParamsIdx, TGIS_ParamsSectionVector *ASection);
  void AddChartValueItems(int32_t AParamsIdx, TGIS_ParamsSectionVector *ASection);

  bool ShowsIncludeInLegend() const { return FShowsIncludeInLegend; }
  // The layer as it was given, whether or not it still belongs to the viewer.
  TGIS_LayerAbstract *LayerObject() const { return FLayer; }
  TGIS_CSCoordinateSystem *SavedCS() const { return FSavedCS; }
  TvoxLegendNode *LegendNode() const { return FLegendNode; }
  TvoxLegendNode *SubLayersNode() const { return FSubLayersNode; }
  // The node index the item had in the tree's image list (0 .. 5), -1 without one.
  int ImageIndex() const { return FImageIndex; }
  // A host may give the row another picture of the legend's image list (OnAfterAddLayer).
  void SetImageIndex(int AValue) { FImageIndex = AValue; }

protected:
  // The object at the row's layer address while one of the viewer's layers stands there.
  TGIS_LayerAbstract *FindLayerByAddress() const;

  TGIS_LayerAbstract *FLayer;
  uint64_t FOldLayerSerial = 0;
  TGIS_CSCoordinateSystem *FSavedCS = nullptr;
  TvoxLegendNode *FLegendNode = nullptr;
  TvoxLegendNode *FSubLayersNode = nullptr;
  int FImageIndex = -1;
  bool FConstructing = false;
  // The legend's build in which the row was filled while it was made: that build's refresh of the
  // layers need not fill it (and draw its samples) again.
  int FFilledInBuild = -1;
  bool FShowsIncludeInLegend;

public:
  // The layer the row's content is read from: the given one while the row is being made, else
  // the layer while it still belongs to the viewer (nullptr once it has left).
  TGIS_LayerAbstract *ContentLayer() const;

private:
  void FillCells();
  void AddGroupNodes();
  void AddSubLayerItems();
  void ApplyCollapsed();
  void DeleteChildItemsOf(TvoxLegendNode *AGroupNode, bool ALayerItems);
  // Value rows: every section of a vector layer, one row each, a look's render ranges.
  void AddVectorValueItems(TGIS_LayerAbstract &ALayer);
  // Value rows of a grid raster: one for every altitude zone with a legend text.
  void AddGridValueItems(TGIS_LayerAbstract &ALayer);
  void AddValueItem(int32_t AParamsIdx, int32_t ARender, int32_t AChart, TLegendValueType AKind);
  void AddLookValueItems(int32_t AParamsIdx, TGIS_ParamsSectionVector *ASection, TLegendValueType AKind,
                         bool ARendered, bool AOneMoreZone);
  void SummarizeLegendGroup();
};

class TNormalLayerItem : public TLayerItem
{
public:
  TNormalLayerItem(TGIS_LayerAbstract *ALayer, TvoxLegendNode *ANode) : TLayerItem(ALayer, ANode, true) {}
};

class TNormalProjectLayerItem : public TNormalLayerItem
{
public:
  using TNormalLayerItem::TNormalLayerItem;
};

class TNormalSubLayerItem : public TLayerItem
{
public:
  using TLayerItem::TLayerItem;
};

class THierarchyLayerItem : public TLayerItem
{
public:
  using TLayerItem::TLayerItem;
};

class THierarchyGroupLayerItem : public THierarchyLayerItem
{
public:
  using THierarchyLayerItem::THierarchyLayerItem;
};

class THierarchySimpleLayerItem : public THierarchyLayerItem
{
public:
  using THierarchyLayerItem::THierarchyLayerItem;
};

// A node that only groups other nodes under a layer row.
class TGroupItem : public TLegendItem
{
public:
  using TLegendItem::TLegendItem;
};

// The "Sub layers:" node.
class TSubLayerGroupItem : public TGroupItem
{
public:
  using TGroupItem::TGroupItem;
};

// The "Legend:" node, which holds the layer's value rows, is TLegendGroupItem
// (voxLegendGroupItem.h).

// The path shown for a layer: a virtual project layer's original path when it has one, else the
// path with its driver; line breaks as the two characters backslash and n, passwords masked.
QString LegendLayerPathText(TGIS_LayerAbstract &ALayer);
