#include "gis/viewer/GisLayerAbstract.h"

#include <gtest/gtest.h>

namespace {

class TPersistentLayer : public TGIS_LayerAbstract
{
public:
  TPersistentLayer() { FSubType = gisLayerSubTypePersistent; }
};

} // namespace

TEST(GisLayerAbstract, SplitsTheDriverFromFilePaths)
{
  struct Case { const char *value; const char *path; const char *driver; };
  const Case cases[] = {
      {"/data/roads.shp?DK-SHP", "/data/roads.shp", "DK-SHP"},
      {"/data/roads.shp", "/data/roads.shp", "DK-SHP"},  // a path without "?" leaves the driver
      {"a?b?c", "a", "b?c"},
      {"https://maps.example.org/wms?SERVICE=WMS", "https://maps.example.org/wms?SERVICE=WMS", "b?c"},
      {"Storage=Native\\nLayer=a?b", "Storage=Native\\nLayer=a?b", "b?c"},
  };
  TGIS_LayerAbstract layer;
  for (const Case &c : cases) {
    layer.SetPath(QString::fromUtf8(c.value));
    EXPECT_EQ(layer.Path(), QString::fromUtf8(c.path)) << c.value;
    EXPECT_EQ(layer.Driver(), QString::fromUtf8(c.driver)) << c.value;
  }
  layer.SetPath(QStringLiteral("/data/roads.shp?DK-SHP"));
  EXPECT_EQ(layer.PathWithDriver(), QStringLiteral("/data/roads.shp?DK-SHP"));
  EXPECT_EQ(TGIS_LayerAbstract().PathWithDriver(), QString());
}

TEST(GisLayerAbstract, SubTypeAndMembers)
{
  TGIS_LayerAbstract plain;
  EXPECT_FALSE(plain.IsPersistent());
  EXPECT_EQ(plain.SubLayers(), nullptr);
  EXPECT_EQ(plain.Viewer(), nullptr);

  TPersistentLayer layer;
  EXPECT_TRUE(layer.IsPersistent());
  EXPECT_FALSE(layer.IsExportable());
  auto members = std::make_unique<TGIS_LayerAbstractList>();
  members->push_back(std::make_unique<TPersistentLayer>());
  layer.SetSubLayers(std::move(members));
  ASSERT_NE(layer.SubLayers(), nullptr);
  EXPECT_EQ(layer.SubLayers()->size(), 1u);

  layer.SetName(QStringLiteral("roads"));
  layer.SetCaption(QStringLiteral("Roads of the city"));
  EXPECT_EQ(layer.Name(), QStringLiteral("roads"));
  EXPECT_EQ(layer.Caption(), QStringLiteral("Roads of the city"));
}
