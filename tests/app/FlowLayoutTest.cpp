// Items in rows that wrap where the width runs out, each at the width it asks for.

#include "app/voxFlowLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A parent of three items of 100 x 20 pixels in a flow layout with 6 pixels between items and 2
// between rows.
struct TFlowTestPanel
{
  TFlowTestPanel()
  {
    Layout = new TvoxFlowLayout(&Panel, 6, 2);
    Layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
      auto *item = new QWidget(&Panel);
      item->setFixedSize(100, 20);
      Layout->addWidget(item);
      Items.push_back(item);
    }
  }
  QWidget Panel;
  TvoxFlowLayout *Layout;
  std::vector<QWidget *> Items;
};

} // namespace

TEST(FlowLayout, ItemsWrapWhereTheWidthRunsOutAndKeepTheirWidths)
{
  struct Case
  {
    int width;
    std::vector<QPoint> positions;
    int height;
  };
  const Case cases[] = {
      {312, {{0, 0}, {106, 0}, {212, 0}}, 20},   // one row, exactly
      {311, {{0, 0}, {106, 0}, {0, 22}}, 42},    // a pixel less: the third starts a row
      {150, {{0, 0}, {0, 22}, {0, 44}}, 64},     // one per row
      {40, {{0, 0}, {0, 22}, {0, 44}}, 64},      // narrower than an item: still one per row, uncut
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.width);
    TFlowTestPanel panel;
    EXPECT_EQ(panel.Layout->heightForWidth(c.width), c.height);
    panel.Layout->setGeometry(QRect(0, 0, c.width, c.height));
    for (std::size_t i = 0; i < panel.Items.size(); ++i) {
      EXPECT_EQ(panel.Items[i]->pos(), c.positions[i]) << i;
      EXPECT_EQ(panel.Items[i]->size(), QSize(100, 20)) << i;
    }
  }
}

TEST(FlowLayout, AsksForOneRowAndNeedsTheWidestItemAndSkipsHiddenOnes)
{
  TFlowTestPanel panel;
  EXPECT_TRUE(panel.Layout->hasHeightForWidth());
  EXPECT_EQ(panel.Layout->sizeHint(), QSize(312, 20));
  EXPECT_EQ(panel.Layout->minimumSize(), QSize(100, 20));
  panel.Items[1]->hide();
  EXPECT_EQ(panel.Layout->sizeHint(), QSize(206, 20));
  panel.Layout->setGeometry(QRect(0, 0, 206, 20));
  EXPECT_EQ(panel.Items[2]->pos(), QPoint(106, 0)) << "the hidden item takes no room";
}
