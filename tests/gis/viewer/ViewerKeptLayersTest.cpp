// A repaint after a change of the selection alone lays the kept picture of the layers back and
// gathers only the selection over it; its window must equal, byte for byte, a repaint that draws
// every layer again. Where a layer's drawing depends on the selection the viewer must draw in full.

#include "tests/gis/viewer/ViewerPaintSupport.h"

#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisSelectionChangeScope.h"

#include <functional>
#include <set>

namespace {

// The window has the same size as the map area, so at zoom 1 a map unit is one pixel.
constexpr int32_t MapWidth = 200;
constexpr int32_t MapHeight = 100;

// Three layers over a 200 x 100 map at zoom 1: a grid of outlined cells at the bottom, crossing
// lines in the middle, scattered squares at the top. The one a case selects in is given its style.
struct TKeptMap
{
  // Layers are added from the bottom up, and their index in the array is the number a case gives
  // in its Layer field.
  explicit TKeptMap(TGIS_GdiType _gdi) : viewer(MapWidth, MapHeight)
  {
    viewer.SetGDIType(_gdi);
    layers[0] = AddLayer(QStringLiteral("cells"), 0xC0FFFF, 0x800000);
    // Five rows of ten cells, made row by row, so a shape's index is row * 10 + column. Index 12
    // is row 1, column 2, with its corner at (41, 21); index 49 is the last cell.
    for (int y = 0; y < MapHeight; y += 20)
      for (int x = 0; x < MapWidth; x += 20)
        AddPolygon(*layers[0], x + 1, y + 1, 18);
    layers[1] = AddLayer(QStringLiteral("lines"), 0x00A000, 0x004000);
    // Each line leans 30 units to the right on its way up and so passes over cells of several
    // columns. The last one ends at x = 210, beyond the window.
    for (int i = 0; i < 10; ++i)
      AddLine(*layers[1], {double(i * 20), 0}, {double(i * 20 + 30), double(MapHeight)});
    layers[2] = AddLayer(QStringLiteral("squares"), 0x2040C0, 0x000000);
    // Squares sit at four heights in turn: index 1 has its corner at (26, 30). They overlap the
    // cells below, so a wrong order of layers would be visible.
    for (int i = 0; i < 10; ++i)
      AddPolygon(*layers[2], 7 + i * 19, 10 + (i % 4) * 20, 12);
    viewer.SetRestrictedDrag(false);
    viewer.SetSelectionWidth(-3);
    // FullExtent sets a zoom of its own, so it has to come before SetZoom(1).
    viewer.FullExtent();
    viewer.SetZoom(1);
  }

  // Adds a styled vector layer and returns a plain pointer to it. The viewer owns the layer, so
  // the pointer is good only as long as the layer stays in the viewer. The NAME field must exist
  // before Named writes to it.
  TGIS_LayerVector *AddLayer(const QString &_name, TColor _fill, TColor _outline)
  {
    auto owned = std::make_unique<TGIS_LayerVector>();
    owned->SetName(_name);
    owned->AddField(QStringLiteral("NAME"), gisFieldTypeString, 10, 0);
    TGIS_ParamsSectionVector &section = *owned->Params();
    section.Area()->SetColor(_fill);
    section.Area()->SetOutlineColor(_outline);
    section.Area()->SetOutlineWidth(-2);
    section.Line()->SetColor(_fill);
    section.Line()->SetWidth(-2);
    return static_cast<TGIS_LayerVector *>(viewer.Add(std::move(owned)));
  }

  // Builds the name from the shape's Uid, for example "s7" for Uid 7, so that labelled cases draw
  // different texts.
  TGIS_Shape &Named(TGIS_Shape &_shape)
  {
    _shape.SetField(QStringLiteral("NAME"), Variant(QStringLiteral("s%1").arg(_shape.Uid())));
    return _shape;
  }

  void AddPolygon(TGIS_LayerVector &_layer, double _x, double _y, double _side)
  {
    TGIS_Shape *shape = _layer.CreateShape(gisShapeTypePolygon);
    shape->AddPart();
    for (const TGIS_Point p : {TGIS_Point{_x, _y}, TGIS_Point{_x + _side, _y}, TGIS_Point{_x + _side, _y + _side},
                               TGIS_Point{_x, _y + _side}})
      shape->AddPoint(p);
    Named(*shape);
  }

  void AddLine(TGIS_LayerVector &_layer, const TGIS_Point &_from, const TGIS_Point &_to)
  {
    TGIS_Shape *shape = _layer.CreateShape(gisShapeTypeArc);
    shape->AddPart();
    shape->AddPoint(_from);
    shape->AddPoint(_to);
    Named(*shape);
  }

  // The shapes of the layer in the order they were made, selected as listed.
  static void Select(TGIS_LayerVector &_layer, const std::set<int> &_shapes)
  {
    // The shapes are gathered before any is changed, so the layer's FindFirst and FindNext walk is
    // finished by the time the selection is touched.
    const std::vector<TGIS_Shape *> shapes = ShapesOf(_layer);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      // Every shape is set, not just the listed ones: a shape missing from the set is deselected,
      // and an empty set clears the selection.
      shapes[i]->SetIsSelected(_shapes.count(int(i)) != 0);
      shapes[i]->Invalidate(true);
    }
  }

  static std::vector<TGIS_Shape *> ShapesOf(TGIS_LayerVector &_layer)
  {
    std::vector<TGIS_Shape *> shapes;
    for (TGIS_Shape *shape = _layer.FindFirst(GisWholeWorldExtent(), QString()); shape; shape = _layer.FindNext())
      shapes.push_back(shape);
    return shapes;
  }

  TWindowHostViewer viewer;
  TGIS_LayerVector *layers[3] = {nullptr, nullptr, nullptr};
};

// One change of selection, from Before to After, in a single layer. The indices count from 0 in
// the order the shapes were made, including any that Style adds.
struct TKeptCase
{
  const char *Name;
  int Layer;  // 0 bottom, 1 middle, 2 top: where the selection and the style are
  std::set<int> Before;
  std::set<int> After;
  std::function<void(TKeptMap &, TGIS_LayerVector &)> Style;
  bool LaidBack; // whether the kept picture may be used
};

// Stands for "no extra style"; an empty std::function would throw when called.
void Plain(TKeptMap &, TGIS_LayerVector &) {}

// The cases fall into two groups. In the first the layers look the same whatever is selected, so
// the kept picture may be used. In the second the selection changes, or may change, what the
// layers themselves draw, so a kept picture would be stale.
std::vector<TKeptCase> KeptCases()
{
  const auto labelled = [](TKeptMap &, TGIS_LayerVector &_layer) {
    _layer.Params()->Labels()->SetField(QStringLiteral("NAME"));
  };
  return {
      {"bottom layer, selection grown", 0, {1, 12}, {1, 12, 13, 30, 49}, Plain, true},
      {"bottom layer, selection shrunk", 0, {1, 12, 13, 30, 49}, {12}, Plain, true},
      {"bottom layer, selection cleared", 0, {1, 12, 13}, {}, Plain, true},
      {"bottom layer, first selection", 0, {}, {2, 22, 42}, Plain, true},
      {"middle layer of lines", 1, {0}, {3, 4, 9}, Plain, true},
      {"top layer", 2, {0, 1}, {1, 5, 6}, Plain, true},
      {"a transparent layer", 0, {4}, {4, 5, 25},
       [](TKeptMap &, TGIS_LayerVector &_layer) { _layer.SetTransparency(50); }, true},
      {"labels kept on top", 0, {7}, {8, 9, 28}, labelled, true},
      {"labels on top of lines", 1, {}, {2, 7}, labelled, true},
      {"outline only selection", 2, {3}, {3, 4},
       [](TKeptMap &_map, TGIS_LayerVector &) { _map.viewer.SetSelectionOutlineOnly(true); }, true},
      {"squares left out below their smart size, selection unchanged among them", 0, {1}, {2, 3},
       [](TKeptMap &_map, TGIS_LayerVector &) { _map.layers[2]->Params()->Area()->SetSmartSize(-30); }, true},
      // Where the layer's drawing depends on the selection, the full pass draws.
      {"cells below the smart size are drawn only when selected", 0, {1}, {1, 2, 3},
       [](TKeptMap &, TGIS_LayerVector &_layer) { _layer.Params()->Area()->SetSmartSize(-50); }, false},
      {"a selected square below its smart size deselected", 2, {1, 2}, {2},
       [](TKeptMap &, TGIS_LayerVector &_layer) { _layer.Params()->Area()->SetSmartSize(-30); }, false},
      {"a section for selected shapes", 0, {1}, {2, 3},
       [](TKeptMap &, TGIS_LayerVector &_layer) {
         // The query ties the style section to the selection, so shapes 1, 2 and 3 change their
         // own drawing and not only the highlight over it.
         _layer.Params()->SetQuery(QStringLiteral("GIS_SELECTED = TRUE"));
       },
       false},
      {"the selected flag as the label", 0, {1}, {2, 3},
       [](TKeptMap &, TGIS_LayerVector &_layer) {
         // The label text itself changes with the selection, so the labels already drawn would be
         // wrong.
         _layer.Params()->Labels()->SetField(QStringLiteral("GIS_SELECTED"));
       },
       false},
      {"labels drawn between the layers", 0, {1}, {2, 3},
       [](TKeptMap &map, TGIS_LayerVector &_layer) {
         // These labels belong between the layers and not above them, while the squares higher up
         // carry labels too.
         _layer.SetLabelsOnTop(false);
         _layer.Params()->Labels()->SetField(QStringLiteral("NAME"));
         map.layers[2]->Params()->Labels()->SetField(QStringLiteral("NAME"));
       },
       false},
      {"a smart size from a field", 0, {1}, {2},
       [](TKeptMap &, TGIS_LayerVector &_layer) {
         _layer.Params()->Area()->SetSmartSizeField(QStringLiteral("NAME"));
       },
       false},
      {"a thematic render", 0, {1}, {2},
       [](TKeptMap &, TGIS_LayerVector &_layer) { _layer.Params()->Render()->SetExpression(QStringLiteral("GIS_UID")); },
       false},
      {"shapes drawn by an event", 2, {1}, {2},
       [](TKeptMap &, TGIS_LayerVector &_layer) {
         // A handler can draw anything, also by the selection, so the viewer cannot count on the
         // layer's picture staying the same.
         _layer.OnPaintShape = [](TGIS_Object *, TGIS_Shape *_shape) { _shape->Draw(); };
       },
       false},
      {"a selected point thins the markers after it", 2, {1}, {1, 10},
       [](TKeptMap &, TGIS_LayerVector &_layer) {
         // The ten squares have indices 0 to 9, so these points are 10 and 11. They lie 0.4 pixels
         // apart at zoom 1, and After selects the first of them, which affects whether the second
         // marker is drawn.
         for (const double x : {100.0, 100.4}) {
           TGIS_Shape *point = _layer.CreateShape(gisShapeTypePoint);
           point->AddPart();
           point->AddPoint(TGIS_Point{x, 50});
         }
       },
       false},
  };
}

// Paints once with the old selection to have a picture to keep, changes the selection, and paints
// again. The number of repaints that used kept layers comes back through _laidBack.
QImage WindowAfterSelectionChange(TKeptMap &_map, const TKeptCase &_case, int32_t &_laidBack)
{
  TGIS_LayerVector &layer = *_map.layers[_case.Layer];
  TKeptMap::Select(layer, _case.Before);
  _map.viewer.PaintFull();
  const int32_t before = _map.viewer.SelectionRepaintsOverKeptLayers();
  {
    // Both the change and the Update must happen while this scope lives, as it tells the viewer
    // that only the selection is changing. An Update outside it asks for every layer to be drawn
    // again, as WindowOfFullRepaint does.
    const TGIS_SelectionChangeScope selectionOnly(_map.viewer);
    TKeptMap::Select(layer, _case.After);
    _map.viewer.Update();
  }
  // Pixels of the first paint would otherwise remain and could hide something the second one
  // failed to draw.
  _map.viewer.ClearWindow();
  _map.viewer.PaintFull();
  _laidBack = _map.viewer.SelectionRepaintsOverKeptLayers() - before;
  // A deep copy, because later paints go to the same window image.
  return _map.viewer.WindowImage().copy();
}

// Repaints with the selection the map has now, so it must be called after the change whose result
// it is compared with.
QImage WindowOfFullRepaint(TKeptMap &_map)
{
  _map.viewer.Update();
  _map.viewer.ClearWindow();
  _map.viewer.PaintFull();
  return _map.viewer.WindowImage().copy();
}

} // namespace

TEST(GisViewerKeptLayers, ARepaintOfTheSelectionOverTheKeptLayersEqualsAFullRepaint)
{
  for (const TGIS_GdiType gdi : {gisGDI32, gisGDIPLUS})
    for (const TKeptCase &c : KeptCases()) {
      SCOPED_TRACE(std::string(c.Name) + (gdi == gisGDI32 ? ", plain canvas" : ", antialiased canvas"));
      // Each case gets a new map, so no style, selection or repaint count is carried over from
      // another case.
      TKeptMap map(gdi);
      c.Style(map, *map.layers[c.Layer]);
      int32_t laidBack = 0;
      const QImage kept = WindowAfterSelectionChange(map, c, laidBack);
      EXPECT_EQ(laidBack, c.LaidBack ? 1 : 0);
      const QImage full = WindowOfFullRepaint(map);
      // The full repaint must not have raised the count; otherwise the reference image would
      // itself come from the kept picture and the comparison would prove nothing.
      EXPECT_EQ(map.viewer.SelectionRepaintsOverKeptLayers(), laidBack) << "an update keeps no picture";
      EXPECT_TRUE(kept == full) << "the windows differ";

      // The selection shows: the picture before the change is another one.
      TKeptMap reference(gdi);
      // A second map with the same style but the old selection shows the window as it was before
      // the change. Without this check, two repaints that both left the selection out would pass
      // as equal.
      c.Style(reference, *reference.layers[c.Layer]);
      TKeptMap::Select(*reference.layers[c.Layer], c.Before);
      reference.viewer.PaintFull();
      // A case with equal sets would rightly give the same window.
      if (c.Before != c.After) {
        EXPECT_FALSE(reference.viewer.WindowImage() == full) << "the change of selection drew nothing";
      }
    }
}

// Makes another change between the first paint and a change of selection, with no repaint in
// between. The selection scope that follows must not hide the earlier change.
TEST(GisViewerKeptLayers, AnyOtherChangeDropsTheKeptPicture)
{
  const std::vector<std::pair<const char *, std::function<void(TKeptMap &)>>> changes = {
      {"a style changed and the cache invalidated",
       [](TKeptMap &map) {
         map.layers[0]->Params()->Area()->SetColor(0x00FF00);
         map.viewer.InvalidateCache();
       }},
      {"the view moved", [](TKeptMap &map) { map.viewer.SetZoom(2); }},
      {"a layer switched off", [](TKeptMap &map) { map.layers[2]->SetActive(false); }},
      {"a layer made transparent", [](TKeptMap &map) { map.layers[1]->SetTransparency(40); }},
      {"the labels of a layer drawn between the layers", [](TKeptMap &map) { map.layers[1]->SetLabelsOnTop(false); }},
  };
  for (const auto &[name, change] : changes) {
    SCOPED_TRACE(name);
    TKeptMap map(gisGDI32);
    TKeptMap::Select(*map.layers[0], {1});
    // This paint leaves a picture that could be kept; without it there would be nothing to drop.
    map.viewer.PaintFull();
    change(map);
    {
      const TGIS_SelectionChangeScope selectionOnly(map.viewer);
      TKeptMap::Select(*map.layers[0], {2});
      map.viewer.Update();
    }
    map.viewer.ClearWindow();
    map.viewer.PaintFull();
    // The map is new, so 0 means that no repaint at all went over kept layers.
    EXPECT_EQ(map.viewer.SelectionRepaintsOverKeptLayers(), 0);
    // Copied before the full repaint on the next line draws over the window.
    const QImage drawn = map.viewer.WindowImage().copy();
    EXPECT_TRUE(drawn == WindowOfFullRepaint(map));
  }
}
