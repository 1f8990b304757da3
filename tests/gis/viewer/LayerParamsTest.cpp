/*
 * Checks which parameter sections of a layer are in force for a view and how one of them becomes
 * the selected one. PrepareParamsCache gathers the sections that match a style name and the
 * current scale or zoom, and needs a viewer to do so. The selecting calls take positions in that
 * cache, while ParamsList reports the index in the full list, so the two numbers often differ. The
 * cache has to be prepared before anything is selected from it.
 */
#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"

namespace {

// A layer of plain sections over (0, 0)-(1000, 500), shown whole in an 800 x 600 window (zoom 0.72).
struct TStyledMap
{
  TStyledMap()
  {
    auto owned = std::make_unique<TTestLayer>(QStringLiteral("styled"), GisMakeExtent(0, 0, 1000, 500));
    owned->ParamsList()->SetUp(std::make_unique<TGIS_ParamsSection>());
    layer = viewer.Add(std::move(owned));
    viewer.SetRestrictedDrag(false);
    viewer.FullExtent();
  }
  // Appends a copy of the first section, styled and ranged by the caller.
  TGIS_ParamsSection *AddSection(const QString &_style)
  {
    TGIS_ParamsList *list = layer->ParamsList();
    list->Add();
    // The new section is the last one, so sections are numbered 1, 2, 3 and so on in the order of
    // the calls, after the initial section 0.
    TGIS_ParamsSection *section = list->GetItem(list->Count() - 1);
    section->SetStyle(_style);
    return section;
  }
  // Returns list indices in cache order, so a test sees both which sections were taken and how
  // they are arranged.
  std::vector<int32_t> Cached() const
  {
    std::vector<int32_t> indices;
    for (const TGIS_ParamsSection *section : layer->ParamsCache())
      indices.push_back(section->InternalIndex);
    return indices;
  }
  TTestViewer viewer;
  TGIS_LayerAbstract *layer = nullptr;
};

} // namespace

TEST(GisLayerParams, SectionsInForceByStyleAndRange)
{
  TStyledMap map;
  // Limits are derived from the actual scale and zoom, so each section lies clearly inside or
  // outside its range whatever the screen resolution.
  const double scale = map.viewer.ScaleAsFloat();
  const double zoomEx = map.viewer.ZoomEx();
  map.AddSection(QString())->SetMinScale(scale / 2);                 // 1: scale within
  map.AddSection(QString())->SetMaxScale(scale / 2);                 // 2: scale above its range
  map.AddSection(QStringLiteral("Night"));                           // 3: another style
  // A negative limit is compared by its size with the plain zoom, a positive one with ZoomEx.
  map.AddSection(QString())->SetMinZoom(-0.5);                       // 4: zoom 0.72 >= 0.5
  map.AddSection(QString())->SetMinZoom(-1);                         // 5: zoom 0.72 < 1
  map.AddSection(QString())->SetMaxZoom(-0.7);                       // 6: zoom 0.72 > 0.7
  map.AddSection(QString())->SetMaxZoom(zoomEx * 2);                 // 7: ZoomEx within
  map.AddSection(QString())->SetMinZoom(zoomEx * 2);                 // 8: ZoomEx below
  TGIS_ParamsSection *both = map.AddSection(QString());               // 9: the scale range decides
  both->SetMinScale(scale / 2);
  // Alone this limit would exclude the section, as 0.72 is below 100; it stays in force because it
  // also has a scale range.
  both->SetMinZoom(-100);

  map.layer->PrepareParamsCache(QString());
  EXPECT_EQ(map.Cached(), (std::vector<int32_t>{0, 1, 4, 7, 9}));
  EXPECT_EQ(map.layer->ParamsList()->Selected(), 0);

  // Style names match regardless of letter case, and sections without a style drop out.
  map.layer->PrepareParamsCache(QStringLiteral("night"));
  EXPECT_EQ(map.Cached(), (std::vector<int32_t>{3}));
}

TEST(GisLayerParams, SelectingCachedSections)
{
  TStyledMap map;
  map.AddSection(QString());
  map.AddSection(QStringLiteral("other"));
  map.AddSection(QString());
  map.layer->PrepareParamsCache(QString());
  ASSERT_EQ(map.Cached(), (std::vector<int32_t>{0, 1, 3}));

  // Position 2 in the cache {0, 1, 3} is section 3 of the list.
  map.layer->SelectCachedParams(2);
  EXPECT_EQ(map.layer->ParamsList()->Selected(), 3);
  EXPECT_EQ(map.layer->Params(), map.layer->ParamsList()->GetItem(3));
  // Selects section 1 and moves it to the end of the cache, turning {0, 1, 3} into {0, 3, 1}.
  map.layer->SelectCachedParamsEx(1, true);
  EXPECT_EQ(map.layer->ParamsList()->Selected(), 1);
  EXPECT_EQ(map.Cached(), (std::vector<int32_t>{0, 3, 1}));
  // Positions outside the cache, here -1 and 9, leave the selection as it was.
  map.layer->SelectCachedParamsEx(-1, true);
  map.layer->SelectCachedParamsEx(9, true);
  EXPECT_EQ(map.layer->ParamsList()->Selected(), 1);

  // Without a viewer nothing is prepared.
  TTestLayer alone;
  alone.ParamsList()->SetUp(std::make_unique<TGIS_ParamsSection>());
  alone.PrepareParamsCache(QString());
  EXPECT_TRUE(alone.ParamsCache().empty());
}

TEST(GisLayerParams, SelectedSectionAndItsCodePages)
{
  TTestLayer layer;
  EXPECT_EQ(layer.Params(), nullptr);
  layer.ParamsList()->SetUp(std::make_unique<TGIS_ParamsSection>());
  ASSERT_NE(layer.Params(), nullptr);
  EXPECT_EQ(layer.ParamsList()->Layer(), &layer);

  TGIS_ParamsSection source;
  source.SetStyle(QStringLiteral("copied"));
  layer.SetParams(&source);
  EXPECT_EQ(layer.Params()->Style(), QStringLiteral("copied"));

  // Code pages set on the layer reach the section that is already selected.
  layer.SetCodePage(1250);
  layer.SetOutCodePage(1257);
  EXPECT_EQ(layer.Params()->CodePage(), 1250);
  EXPECT_EQ(layer.Params()->OutCodePage(), 1257);
}
