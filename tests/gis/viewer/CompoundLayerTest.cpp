// Compound layers (members drawn, located and reported as one) and sub-layers (light members
// forwarding to their parent).

#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/core/GisException.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisCompoundLayerAbstract.h"
#include "gis/viewer/GisPaintException.h"
#include "gis/viewer/GisSubLayer.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"

namespace {

// A member whose drawing fails, or counts its drawings.
class TCompoundTestMember : public TTestLayer
{
public:
  TCompoundTestMember(const QString &_name, bool _fails) : TTestLayer(_name, GisMakeExtent(0, 0, 100, 100)), fails(_fails)
  {
  }
  // The count goes up before the throw, so a failed drawing is counted too.
  void Paint() override
  {
    ++Painted;
    if (fails)
      throw EGIS_Exception(QStringLiteral("cannot draw"), QString(), 0);
  }
  // Goes through Paint, so a drawing adds one to the count whichever of the two methods starts it.
  bool Draw() override
  {
    Paint();
    return true;
  }
  int Painted = 0;

private:
  bool fails;
};

// Builds a layer with one filled square from (10,10) to (60,60) inside a 100 by 100 extent. The
// caller gets ownership and normally passes it straight on to a compound.
std::unique_ptr<TGIS_LayerVector> squareLayerForCompoundTest(const QString &_name, TColor _color)
{
  auto layer = std::make_unique<TGIS_LayerVector>();
  layer->SetName(_name);
  // Two hidden points in opposite corners stretch the extent to 100 by 100 without drawing
  // anything, so map units can match the pixels of a 100 by 100 bitmap.
  for (const TGIS_Point corner : {TGIS_Point{0, 0}, TGIS_Point{100, 100}}) {
    TGIS_Shape *point = layer->CreateShape(gisShapeTypePoint);
    point->AddPart();
    point->AddPoint(corner);
    point->SetIsHidden(true);
  }
  TGIS_Shape *square = layer->CreateShape(gisShapeTypePolygon);
  square->AddPart();
  for (const TGIS_Point p : {TGIS_Point{10, 10}, TGIS_Point{60, 10}, TGIS_Point{60, 60}, TGIS_Point{10, 60}})
    square->AddPoint(p);
  TGIS_ParamsSectionVector *section = layer->Params();
  section->SetShape(nullptr);
  section->Area()->SetColor(_color);
  // The outline takes the fill colour, so a pixel on the edge cannot differ from one inside.
  section->Area()->SetOutlineColor(_color);
  return layer;
}

} // namespace

TEST(GisCompoundLayer, MembersKeepTheirNamesAndAreFoundByIndexAndDottedName)
{
  TTestViewer viewer;
  auto owned = std::make_unique<TGIS_CompoundLayerVector>();
  owned->SetName(QStringLiteral("C"));
  // The viewer takes ownership; the raw pointer stays usable for as long as the viewer keeps the
  // layer. The cast is sound because Add hands back the object just passed in.
  auto *compound = static_cast<TGIS_CompoundLayerVector *>(viewer.Add(std::move(owned)));
  EXPECT_EQ(compound->FileInfo(), QStringLiteral("Generic Compound Layer"));
  compound->Add(std::make_unique<TTestLayer>(QStringLiteral("roads"), GisMakeExtent(0, 0, 10, 10)));
  compound->Add(std::make_unique<TTestLayer>(QStringLiteral("rivers"), GisMakeExtent(5, -5, 20, 8)));
  EXPECT_EQ(compound->LayersCount(), 2);
  // An index just outside either end gives null rather than an error.
  EXPECT_EQ(compound->GetLayer(-1), nullptr);
  EXPECT_EQ(compound->GetLayer(compound->LayersCount()), nullptr);
  EXPECT_EQ(compound->GetLayer(1)->Name(), QStringLiteral("rivers"));
  EXPECT_EQ(compound->GetLayer(1)->Caption(), QStringLiteral("rivers"));
  EXPECT_EQ(compound->GetLayer(1)->Viewer(), &viewer);
  // The dotted name is the compound's name, a dot and the member's name, matched without regard to
  // case.
  EXPECT_EQ(viewer.Get(QStringLiteral("c.ROADS")), compound->GetLayer(0));
  // The union of both members: x from 0 to 20 and y from -5 to 10.
  EXPECT_TRUE(GisIsSameExtent(compound->Extent(), GisMakeExtent(0, -5, 20, 10)));

  try {
    // Names are compared without case here as well, so "ROADS" clashes with "roads". The refused
    // layer must not be left behind, which the count after the catch confirms.
    compound->Add(std::make_unique<TTestLayer>(QStringLiteral("ROADS")));
    FAIL() << "a duplicate name was taken";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("0080 "))) << e.Message().toStdString();
  }
  EXPECT_EQ(compound->LayersCount(), 2);
}

TEST(GisCompoundLayer, DrawsMembersInOrderAndReportsAFailingOne)
{
  TGIS_ViewerBmp viewer(100, 100);
  auto owned = std::make_unique<TGIS_CompoundLayerVector>();
  owned->SetName(QStringLiteral("C"));
  auto *compound = static_cast<TGIS_CompoundLayerVector *>(viewer.Add(std::move(owned)));
  compound->Add(squareLayerForCompoundTest(QStringLiteral("low"), 0x0000FF));
  // Placed between the two squares, so the test shows that drawing goes on past a member that
  // throws.
  auto *broken = static_cast<TCompoundTestMember *>(
      compound->Add(std::make_unique<TCompoundTestMember>(QStringLiteral("broken"), true)));
  compound->Add(squareLayerForCompoundTest(QStringLiteral("high"), 0xFF0000));
  // The members joined after the compound was already in the viewer, so the extent is worked out
  // again before zoom and viewport are set.
  viewer.RecalcExtent();
  viewer.SetRestrictedDrag(false);
  viewer.SetZoom(1);
  viewer.SetViewport(0, 0);
  std::vector<QString> failed;
  // Collects the layer name carried by each paint error. The expected name is that of the member,
  // not "C", the compound around it.
  viewer.OnPaintException = [&](TGIS_Object *, const EGIS_PaintException &_e) { failed.push_back(_e.Layer); };

  viewer.Draw();
  EXPECT_EQ(broken->Painted, 1);
  EXPECT_EQ(failed, std::vector<QString>{QStringLiteral("broken")});
  // TColor keeps blue in its high byte while the image pixel keeps it in the low one, so 0xFF0000
  // reads back as 0x0000FF. Rows count downwards, so pixel (30,70) is map point (30,30), inside
  // both squares; blue there means "high" was drawn after "low".
  EXPECT_EQ(viewer.Bitmap()->Image().pixel(30, 70) & 0xFFFFFF, 0x0000FFu);  // the upper member's blue
  // Pixel (90,10) is map point (90,90), outside the squares, and keeps the white background.
  EXPECT_EQ(viewer.Bitmap()->Image().pixel(90, 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(GisCompoundLayer, LocationPrefersTheLowerMemberAtEqualDistance)
{
  TGIS_ViewerBmp viewer(100, 100);
  auto owned = std::make_unique<TGIS_CompoundLayerVector>();
  owned->SetName(QStringLiteral("C"));
  auto *compound = static_cast<TGIS_CompoundLayerVector *>(viewer.Add(std::move(owned)));
  auto *low = static_cast<TGIS_LayerVector *>(compound->Add(squareLayerForCompoundTest(QStringLiteral("low"), 0)));
  compound->Add(squareLayerForCompoundTest(QStringLiteral("high"), 0));
  // A third member that was given no shapes must not disturb the search.
  compound->Add(std::make_unique<TCompoundTestMember>(QStringLiteral("other"), false));
  double dist = -1;
  int32_t part = -1;
  TGIS_Point proj{0, 0};
  // (30,30) lies inside both squares, so they are equally near and only the order of the members
  // decides.
  TGIS_Shape *found = compound->LocateEx(TGIS_Point{30, 30}, 5, 7, dist, part, proj, false);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Layer(), low);
  EXPECT_LE(dist, 5);  // inside the square: within the precision
}

TEST(GisSubLayer, ForwardsToTheParentAndKeepsItsOwnIdentity)
{
  TTestViewer viewer;
  auto *parent = viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("parent"), GisMakeExtent(0, 0, 10, 10)));
  // Declared after the viewer, so it is destroyed before the parent it points to.
  TGIS_SubLayer sub;
  sub.SetName(QStringLiteral("part"));
  sub.SetCaption(QStringLiteral("Part"));
  sub.SetParentLayer(parent);

  sub.SetTransparency(40);
  // The setter writes to the parent and the getter reads from there, so both report 40.
  EXPECT_EQ(parent->Transparency(), 40);
  EXPECT_EQ(sub.Transparency(), 40);
  // Active is not forwarded: the sub-layer can be switched off while its parent stays on.
  sub.SetActive(false);
  EXPECT_FALSE(sub.Active());
  EXPECT_TRUE(parent->Active());
  EXPECT_EQ(sub.Path(), parent->Path());
  EXPECT_TRUE(GisIsSameExtent(sub.Extent(), parent->Extent()));
  // A plain sub-layer replaces the parent's extent here, from (0,0,10,10) to (1,1,2,2).
  sub.SetExtent(GisMakeExtent(1, 1, 2, 2));
  EXPECT_TRUE(GisIsSameExtent(parent->Extent(), GisMakeExtent(1, 1, 2, 2)));
  EXPECT_EQ(sub.Name(), QStringLiteral("part"));
  EXPECT_EQ(parent->Name(), QStringLiteral("parent"));

  // Detached: its own field was never touched.
  sub.SetParentLayer(nullptr);
  // The 40 went to the parent alone, so the sub-layer falls back to its own untouched 100.
  EXPECT_EQ(sub.Transparency(), 100);
}

TEST(GisSubLayer, DrawDrawsTheWholeParent)
{
  TCompoundTestMember parent(QStringLiteral("parent"), false);
  TGIS_SubLayer sub;
  sub.SetParentLayer(&parent);
  EXPECT_TRUE(sub.Draw());
  sub.Paint();
  // Draw and Paint each reached the parent once.
  EXPECT_EQ(parent.Painted, 2);
}

TEST(GisSubLayer, WithoutAParentForwardedOperationsDoNothing)
{
  TGIS_SubLayer sub;
  EXPECT_FALSE(sub.Draw());
  EXPECT_FALSE(sub.DrawLabel());
  EXPECT_FALSE(sub.DrawChart());
  EXPECT_FALSE(sub.MustSave());
  QString replacement = QStringLiteral("x");
  EXPECT_FALSE(sub.PreRecognize(QStringLiteral("a.shp"), replacement));
  // Without a parent, Project returns the zero point, whereas Project_Ref below leaves its
  // argument as it was.
  const TGIS_Point projected = sub.Project(TGIS_Point{5, 6});
  EXPECT_EQ(projected.X, 0);
  EXPECT_EQ(projected.Y, 0);
  TGIS_Point inPlace{5, 6};
  sub.Project_Ref(inPlace);
  EXPECT_EQ(inPlace.X, 5);
  EXPECT_NO_THROW(sub.Open());
  EXPECT_FALSE(sub.IsOpened());
  // With nothing to forward to, the value lands in the sub-layer's own field and is read back from
  // it.
  sub.SetTransparency(30);
  EXPECT_EQ(sub.Transparency(), 30);
}

TEST(GisSubLayer, AVectorSubLayerWidensItsParentsExtent)
{
  TGIS_LayerVector parent;
  parent.SetExtent(GisMakeExtent(0, 0, 10, 10));
  TGIS_SubLayerVector sub;
  sub.SetParentLayer(&parent);
  sub.SetExtent(GisMakeExtent(5, -5, 20, 5));
  // The result is the union of both boxes: x runs from 0 to 20, y from -5 to 10.
  EXPECT_TRUE(GisIsSameExtent(parent.Extent(), GisMakeExtent(0, -5, 20, 10)));
  const TGIS_LayerVector &readSub = sub;
  const TGIS_LayerVector &readParent = parent;
  // Equal addresses show that the sub-layer hands out the parent's own field list and not a copy.
  EXPECT_EQ(&readSub.Fields(), &readParent.Fields());
  EXPECT_EQ(sub.Params(), parent.Params());
}
