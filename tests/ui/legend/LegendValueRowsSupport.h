#pragma once

#include "tests/ui/legend/LegendTestSupport.h"

#include "tests/app/RecordingEventLogSink.h"

#include "app/voxAppHelper.h"
#include "app/voxEventLogger.h"

#include "gis/render/GisParams.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "ui/legend/voxLegendGroupItem.h"
#include "ui/legend/voxLegendValueItem.h"

#include <vector>

// A vector layer of the given shape kinds over the square (0, 0) .. (100, 100), whose style list
// can be made to read as empty.
class TLegendVectorFixtureLayer : public TGIS_LayerVector
{
public:
  TLegendVectorFixtureLayer(const QString &_name, TGIS_ShapeSet _shapes)
  {
    SetName(_name);
    SetCaption(_name);
    TGIS_Shape *square = CreateShape(gisShapeTypePolygon);
    square->Lock(gisLockExtent);
    square->AddPart();
    for (const TGIS_Point p : {TGIS_Point{0, 0}, TGIS_Point{100, 0}, TGIS_Point{100, 100}, TGIS_Point{0, 100}})
      square->AddPoint(p);
    square->Unlock();
    FShapes = _shapes;
  }
  // Opening a vector layer allows every shape kind; this one keeps its own.
  void StampAndReadConfig() override
  {
    TGIS_LayerVector::StampAndReadConfig();
    SetSupportedShapes(FShapes);
  }
  TGIS_ParamsList *ParamsList() const override
  {
    return WithoutSections ? &FEmptyList : TGIS_LayerVector::ParamsList();
  }
  // Section i of the style list.
  TGIS_ParamsSectionVector &Section(int32_t _index = 0) const
  {
    return *static_cast<TGIS_ParamsSectionVector *>(TGIS_LayerVector::ParamsList()->GetItem(_index));
  }

  bool WithoutSections = false;

private:
  TGIS_ShapeSet FShapes;
  mutable TGIS_ParamsList FEmptyList;
};

inline constexpr TGIS_ShapeSet LegendPointShapes = GisShapeSetOf(gisShapeTypePoint);
inline constexpr TGIS_ShapeSet LegendArcShapes = GisShapeSetOf(gisShapeTypeArc);
inline constexpr TGIS_ShapeSet LegendPolygonShapes = GisShapeSetOf(gisShapeTypePolygon);

inline TLegendVectorFixtureLayer *AddLegendVectorLayer(LegendFixtureForm &_form, const QString &_name,
                                                       TGIS_ShapeSet _shapes)
{
  return static_cast<TLegendVectorFixtureLayer *>(
      _form.Viewer.Add(std::make_unique<TLegendVectorFixtureLayer>(_name, _shapes)));
}

// The value rows under the layer row of the given top-level index, in order.
inline std::vector<TValueItem *> LegendValueRowsOf(const LegendFixtureForm &_form, int _row)
{
  std::vector<TValueItem *> rows;
  TvoxLegendNode *legendNode = _form.TopItem(_row)->LegendNode();
  for (int i = 0; legendNode && i < legendNode->childCount(); ++i)
    if (auto *item = dynamic_cast<TValueItem *>(legendNode->ChildNode(i)->Data()))
      rows.push_back(item);
  return rows;
}

inline std::vector<int32_t> LegendRenderIndexesOf(const std::vector<TValueItem *> &_rows)
{
  std::vector<int32_t> indexes;
  for (TValueItem *row : _rows)
    indexes.push_back(row->Render());
  return indexes;
}

inline TLegendGroupItem *LegendGroupOf(const LegendFixtureForm &_form, int _row)
{
  TvoxLegendNode *legendNode = _form.TopItem(_row)->LegendNode();
  return legendNode ? dynamic_cast<TLegendGroupItem *>(legendNode->Data()) : nullptr;
}

// A switch cell of a node: 1, 0 or an invalid variant for Null.
inline QVariant LegendSwitchCell(const LegendFixtureForm &_form, TvoxLegendNode *_node, int _builtInColumn)
{
  const int column = _form.Legend->DisplayIndexOfBuiltInColumn(_builtInColumn);
  const QVariant state = _node->data(column, Qt::CheckStateRole);
  if (!state.isValid() || state.toInt() == Qt::PartiallyChecked)
    return QVariant();
  return QVariant(state.toInt() == Qt::Checked ? 1 : 0);
}

// Records the program's event log while it lives: the log registers again, with a recording sink,
// and with the machine's again afterwards.
class LegendRecordedEventLog
{
public:
  LegendRecordedEventLog()
  {
    Sink = std::make_unique<InstalledEventLogSink>();
    Rebind();
  }
  ~LegendRecordedEventLog()
  {
    Sink.reset();
    Rebind();
  }
  RecordingEventLogSink *operator->() const { return Sink->Sink.get(); }

private:
  static void Rebind()
  {
    if (TvoxEventLogger *logger = voxAppHelper().EventLogger()) {
      const QString source = logger->EventSource();
      logger->SetEventSource(source + QStringLiteral(".legend"));
      logger->SetEventSource(source);
    }
  }
  std::unique_ptr<InstalledEventLogSink> Sink;
};
