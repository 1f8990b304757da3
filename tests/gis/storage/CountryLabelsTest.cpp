// The sample countries labelled with the sample collection's label keys (read from
// data/carteva.sql) by the off-screen viewer, at the Europe view and at the world view.

#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/render/GisParamsList.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisLayerVectorRoutines.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/StringList.h"
#include "tests/support/SampleLabelKeys.h"

#include <QHash>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Where a placed label was anchored: the box's position around its anchor gives the anchor back.
struct TPlacedCountryLabel
{
  std::int32_t Uid;
  TGIS_LabelPosition Position;
  // In screen pixels, where Y grows downwards, so Top is smaller than Bottom.
  TRect Box;
};

// Loads the countries, applies the label keys and draws once, all in the constructor; the tests
// then only read the viewer, the layer and the recorded trials. The label callback holds this
// object's address, so a scene must stay where it was built.
struct TCountryLabelScene
{
  explicit TCountryLabelScene(const TGIS_Extent &view) : viewer(1000, 700)
  {
    // Comes first because CreateLayerForPath picks among the registered kinds.
    RegisterBuiltinLayerKinds();
    std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(
        QStringLiteral("countries"), QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/countries.shp"));
    // Taken before the layer moves into the viewer, which owns it from then on; this pointer is
    // good only while the viewer lives.
    layer = dynamic_cast<TGIS_LayerVector *>(made.get());
    EXPECT_NE(layer, nullptr);
    const TStringList keys = SampleCountryLabelKeys();
    EXPECT_GE(keys.Count(), 8);
    layer->ParamsList()->LoadFromStrings(keys);
    viewer.Add(std::move(made));
    viewer.RecalcExtent();
    viewer.SetRestrictedDrag(false);
    viewer.SetVisibleExtent(view);
    // Has to be set before Draw, or no trial is recorded.
    layer->OnLabelPos = [this](TGIS_Object *, TGIS_Shape *shape, TGIS_LabelPosition position, TPoint &corner,
                               const TRect &box) {
      // The box given supplies only its size, and the corner supplies the place. A box 40 wide and
      // 12 high at corner (100, 50) is stored as 100, 50, 140, 62.
      tried.push_back({shape->Uid(), position, {corner.X, corner.Y, corner.X + box.Right - box.Left,
                                                corner.Y + box.Bottom - box.Top}});
    };
    viewer.Draw();
  }
  QString NameOf(std::int32_t uid) const { return layer->GetShape(uid)->GetField(QStringLiteral("NAME")).AsString(); }
  // The last trial of each placed label, in placing order.
  std::vector<TPlacedCountryLabel> Placed()
  {
    // The registry says which labels were placed and in what order, but the positions are only in
    // the trials. Searching those from the end finds the accepted one, since earlier trials of the
    // same shape were turned down. An item without a trial adds nothing, which shows as a
    // difference in size.
    std::vector<TPlacedCountryLabel> placed;
    const std::vector<TGIS_ExtentUid> &items = viewer.LabelsReg().Items();
    for (const TGIS_ExtentUid &item : items)
      for (auto it = tried.rbegin(); it != tried.rend(); ++it)
        if (it->Uid == item.Uid) {
          placed.push_back(*it);
          break;
        }
    return placed;
  }
  // Undoes the placement: a label above its anchor has the anchor at the middle of its bottom
  // edge, one below at the middle of its top edge, and other positions are taken as centred on it.
  // For the box 100, 50, 140, 62 that gives x = 120 and y = 62, 50 or 56.
  TGIS_Point AnchorOf(const TPlacedCountryLabel &label) const
  {
    const int w = label.Box.Right - label.Box.Left, h = label.Box.Bottom - label.Box.Top;
    const int x = label.Box.Left + w / 2;
    const int y = label.Position == gisLabelPositionUpCenter     ? label.Box.Bottom
                  : label.Position == gisLabelPositionDownCenter ? label.Box.Top
                                                                 : label.Box.Top + h / 2;
    return viewer.ScreenToMap(TPoint{x, y});
  }

  TGIS_ViewerBmp viewer;
  TGIS_LayerVector *layer = nullptr;
  std::vector<TPlacedCountryLabel> tried;
};

void ExpectLabelsInsideAndApart(TCountryLabelScene &scene)
{
  const TGIS_Extent view = scene.viewer.VisibleExtent();
  const std::vector<TGIS_ExtentUid> &items = scene.viewer.LabelsReg().Items();
  // Keeps the loops below from passing on an empty or nearly empty drawing.
  ASSERT_GT(items.size(), 10u);
  for (std::size_t a = 0; a < items.size(); ++a) {
    const TGIS_ExtentUid &r = items[a];
    // The registry's rectangles are in map units, like the view, and must lie wholly inside it.
    EXPECT_TRUE(r.XMin >= view.XMin && r.XMax <= view.XMax && r.YMin >= view.YMin && r.YMax <= view.YMax)
        << scene.NameOf(r.Uid).toStdString();
    for (std::size_t b = a + 1; b < items.size(); ++b) {
      const TGIS_ExtentUid &s = items[b];
      // The comparisons include equality, so rectangles that merely touch count as overlapping.
      EXPECT_FALSE(r.XMax >= s.XMin && r.XMin <= s.XMax && r.YMax >= s.YMin && r.YMin <= s.YMax)
          << scene.NameOf(r.Uid).toStdString() << " / " << scene.NameOf(s.Uid).toStdString();
    }
  }
  const std::vector<TPlacedCountryLabel> placed = scene.Placed();
  // Each registered label needs a recorded trial, or the pixel checks below would skip it.
  ASSERT_EQ(placed.size(), items.size());
  for (std::size_t a = 0; a < placed.size(); ++a) {
    for (std::size_t b = a + 1; b < placed.size(); ++b) {
      const TRect &p = placed[a].Box, &q = placed[b].Box;
      // Strict here, unlike the check in map units: pixel boxes may share an edge. With one ending
      // at 140 and the next starting at 140, 140 > 140 is false and they count as apart.
      EXPECT_FALSE(p.Right > q.Left && p.Left < q.Right && p.Bottom > q.Top && p.Top < q.Bottom)
          << scene.NameOf(placed[a].Uid).toStdString() << " / " << scene.NameOf(placed[b].Uid).toStdString();
    }
    // The anchor is known to the pixel only: within a pixel and a half of its country (small
    // islands are narrower than that).
    TGIS_Shape *shape = scene.layer->GetShape(placed[a].Uid);
    const TGIS_Point anchor = scene.AnchorOf(placed[a]);
    // Zoom is in pixels per map unit, so its inverse is the size of one pixel on the map. At a
    // zoom of 2 a pixel is 0.5 units and the allowed distance 0.75.
    const double pixel = 1 / scene.viewer.Zoom();
    EXPECT_TRUE(GisPointInPolygon(anchor, shape) || shape->Distance(anchor, 2 * pixel) <= 1.5 * pixel)
        << scene.NameOf(placed[a].Uid).toStdString();
  }
}

QStringList NamesLabelled(TCountryLabelScene &scene)
{
  // Names keep the placing order and any repeats, which the Europe test relies on to find a
  // country labelled twice.
  QStringList names;
  for (const TGIS_ExtentUid &item : scene.viewer.LabelsReg().Items())
    names << scene.NameOf(item.Uid);
  return names;
}

} // namespace

TEST(CountryLabels, EuropeViewNamesTheCountriesApartAndInsideThem)
{
  TCountryLabelScene scene(TGIS_Extent{-25, 34, 45, 72});
  ExpectLabelsInsideAndApart(scene);
  QStringList names = NamesLabelled(scene);
  for (const char *name : {"Germany", "Spain", "Italy", "Poland", "Norway", "Sweden", "Finland", "Ireland",
                           "United Kingdom", "France", "Russia"})
    EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name << " in " << names.join(QLatin1Char(',')).toStdString();
  // removeDuplicates returns how many entries it took out, so 0 means no country was named twice.
  EXPECT_EQ(names.removeDuplicates(), 0);
  // France on its mainland.
  for (const TPlacedCountryLabel &label : scene.Placed())
    if (scene.NameOf(label.Uid) == QLatin1String("France")) {
      // The country's shape may include overseas parts, so lying inside the shape is not enough.
      // An anchor in South America, near longitude -53, would fail the X > -5 bound.
      const TGIS_Point anchor = scene.AnchorOf(label);
      EXPECT_TRUE(anchor.X > -5 && anchor.X < 10 && anchor.Y > 41 && anchor.Y < 51) << anchor.X << " " << anchor.Y;
    }
}

TEST(CountryLabels, WorldViewKeepsLettersAndLeavesNamelessCountriesOut)
{
  TCountryLabelScene scene(TGIS_Extent{-180, -90, 180, 84});
  ExpectLabelsInsideAndApart(scene);
  const QStringList names = NamesLabelled(scene);
  // Its label keeps its letters (the names are read as UTF-8); at this view its neighbours' names
  // leave it no room.
  for (TGIS_Shape *shape = scene.layer->FindFirst(GisWholeWorldExtent()); shape; shape = scene.layer->FindNext())
    if (shape->GetField(QStringLiteral("ISO_A3")).AsString() == QLatin1String("CIV")) {
      // Reads the label text from the shape itself, so the check holds whether or not the label
      // was placed. The country is found by its ISO code, which does not depend on how accented
      // letters are read.
      EXPECT_EQ(shape->GetLabel(), QStringLiteral("Côte d'Ivoire"));
    }
  // A country without a name would show up here as an empty string.
  EXPECT_FALSE(names.contains(QString()));
  EXPECT_TRUE(names.contains(QStringLiteral("Brazil")));
  // Too small to carry a name at this view.
  EXPECT_FALSE(names.contains(QStringLiteral("Luxembourg")));
}
