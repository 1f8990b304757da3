/*
 * Checks which pictures the legend paints in its layer rows, where the picture list comes from,
 * and what is left when a picture cannot be loaded or drawn. The drawing tests show a small legend
 * over one vector layer, change its options or image list, grab the viewport and search the row's
 * rectangle for the expected picture pixel by pixel. The built-in list and a host's list compete
 * for the same place, so the tests also follow which of them the legend holds. Failures are
 * counted in a shared event log, which a test empties before it counts.
 */
#include "tests/ui/legend/LegendTestSupport.h"

#include "ui/legend/voxLegendImages.h"
#include "ui/legend/voxTreeListOptionsGIS.h"

#include "gis/vector/GisLayerVector.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>

namespace {

// Whether the shot shows the picture unscaled somewhere inside the rectangle: every opaque pixel
// of the picture equals the shot's pixel there.
bool ShotShowsPicture(const QImage &AShot, const QRect &AArea, const QImage &APicture)
{
  // Both images go to one format, so that equal colours give equal QRgb values.
  const QImage shot = AShot.convertToFormat(QImage::Format_ARGB32);
  const QImage picture = APicture.convertToFormat(QImage::Format_ARGB32);
  const QRect area = AArea.intersected(shot.rect());
  // QRect's bottom and right are inclusive, hence the minus one: a 16 pixel picture in an area
  // from 0 to 15 is tried at offset 0 only. An area smaller than the picture offers no position,
  // and the answer is false.
  for (int y = area.top(); y + picture.height() - 1 <= area.bottom(); ++y)
    for (int x = area.left(); x + picture.width() - 1 <= area.right(); ++x) {
      bool same = true;
      for (int py = 0; same && py < picture.height(); ++py)
        for (int px = 0; same && px < picture.width(); ++px) {
          const QRgb expected = picture.pixel(px, py);
          // Pixels that are not fully opaque are skipped, since they are blended with whatever
          // lies behind them. The shot's alpha is forced to 255 so that only the colour counts.
          if (qAlpha(expected) == 255 && (shot.pixel(x + px, y + py) | 0xFF000000u) != expected)
            same = false;
        }
      if (same)
        return true;
    }
  return false;
}

// A picture of one colour, told apart from the legend's own.
QIcon LegendSolidPicture(const QColor &AColor)
{
  QImage image(LegendNodeImageSize, LegendNodeImageSize, QImage::Format_ARGB32);
  image.fill(AColor);
  return QIcon(QPixmap::fromImage(image));
}

QImage LegendIconImage(const QIcon &AIcon)
{
  return AIcon.pixmap(LegendNodeImageSize, LegendNodeImageSize).toImage();
}

// A host's image list whose pictures cannot be had.
class FailingLegendImageList : public TvoxLegendImageList
{
public:
  using TvoxLegendImageList::TvoxLegendImageList;
  QIcon Image(int) const override { throw std::runtime_error("picture unavailable"); }
};

// Matches by substring over the whole log, so entries left by earlier steps count too unless the
// caller clears them.
int LegendLogEntriesWith(const QString &AText)
{
  int count = 0;
  for (const TEventLogEntry &entry : LegendEventLog().Entries)
    if (entry.Message.contains(AText))
      ++count;
  return count;
}

// A legend over a vector layer, shown.
struct PictureLegendForm : LegendFixtureForm
{
  PictureLegendForm()
  {
    auto made = std::make_unique<TGIS_LayerVector>();
    made->SetName(QStringLiteral("countries"));
    Vector = Viewer.Add(std::move(made));
    // The layer's row exists only once the viewer has reported a paint. Showing the legend and
    // running the events then gives the row the geometry that the shots rely on.
    Viewer.Painted();
    Legend->resize(300, 200);
    Legend->show();
    QApplication::processEvents();
  }
  TLayerItem *VectorItem() const { return Legend->FindLayerItem(Vector); }
  // Looked up on each call, because a rebuild replaces the nodes.
  QRect VectorRow() const { return Legend->visualItemRect(Legend->FindLayerNode(Vector)); }
  QImage Shot() const
  {
    // Work still waiting in the event queue is handled before the grab, so the shot shows the
    // latest options and rows.
    Legend->viewport()->update();
    QApplication::processEvents();
    return Legend->viewport()->grab().toImage();
  }

  TGIS_LayerAbstract *Vector = nullptr;
};

} // namespace

TEST(LegendImages, TheSixBuiltInPicturesAreResourcesOf16By16Pixels)
{
  const QStringList names = {"LAYER", "LAYER_PROJECT", "LAYER_VECTOR", "LAYER_RASTER", "LAYER_WMS", "LAYER_SUBLAYER"};
  TvoxLegendImageList list(nullptr);
  AddBuiltInLegendNodeImages(list);
  ASSERT_EQ(list.Count(), LegendNodeImageCount);
  for (int i = 0; i < LegendNodeImageCount; ++i) {
    SCOPED_TRACE(names[i].toStdString());
    EXPECT_EQ(LegendNodeImageName(i), names[i]);
    const QImage image(LegendNodeImagePath(i));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_FALSE(list.Image(i).isNull());
  }
  // Six is the first index past the built-in pictures; it gives a null icon and an empty name
  // instead of an error.
  EXPECT_TRUE(list.Image(6).isNull());
  EXPECT_TRUE(LegendNodeImageName(6).isEmpty());
  // The 21 pixel cell leaves 5 pixels over in each direction: 3 go before the picture and 2 after
  // it, so 10 becomes 13 and 20 becomes 23.
  EXPECT_EQ(LegendNodeImageRect(QRect(10, 20, 21, 21)), QRect(13, 23, 16, 16));
}

TEST(LegendImages, AVectorRowShowsTheVectorPictureWhileDefaultLayerPicturesAreOn)
{
  PictureLegendForm form;
  ASSERT_NE(form.VectorItem(), nullptr);
  EXPECT_EQ(form.VectorItem()->ImageIndex(), 2);
  const QImage vectorPicture(LegendNodeImagePath(2));
  // The row already has its index but shows no picture yet, so the match further down can only
  // come from the option.
  EXPECT_FALSE(ShotShowsPicture(form.Shot(), form.VectorRow(), vectorPicture));

  form.Legend->OptionsGIS().SetShowDefaultLayerItemImages(true);
  ASSERT_NE(form.Legend->Images(), nullptr);
  EXPECT_EQ(form.Legend->Images(), form.Legend->BuiltInImages());
  EXPECT_EQ(form.Legend->BuiltInImages()->parent(), &form.Owner) << "a component of the legend's owner";
  EXPECT_TRUE(ShotShowsPicture(form.Shot(), form.VectorRow(), vectorPicture));
  // After a rebuild too.
  form.Legend->ActualizeControlLegend();
  EXPECT_TRUE(ShotShowsPicture(form.Shot(), form.VectorRow(), vectorPicture));
}

TEST(LegendImages, ARowWhoseIndexIsNotOneOfTheSixIsDrawnByTheStyle)
{
  PictureLegendForm form;
  form.Legend->OptionsGIS().SetShowDefaultLayerItemImages(true);
  // A host's list with eight pictures of their own colours.
  auto *list = new TvoxLegendImageList(&form.Owner);
  // The hues run from 0 to 280 in steps of 40, so no picture can be mistaken for another.
  for (int i = 0; i < 8; ++i)
    list->Add(LegendSolidPicture(QColor::fromHsv(i * 40, 255, 200)));
  form.Legend->SetImages(list);
  EXPECT_EQ(form.Legend->BuiltInImages(), nullptr) << "the host's list replaces the built-in one";
  struct Case
  {
    int Index;
    bool Drawn;
  };
  // The list does hold pictures 6 and 7, so their absence shows that the limit is the six built-in
  // positions and not the list's length. Index 5 is the last one drawn, and -1 lies below the
  // range.
  for (const Case &c : {Case{5, true}, Case{6, false}, Case{7, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.Index);
    form.VectorItem()->SetImageIndex(c.Index);
    // Rows are laid out again for their new pictures.
    form.Legend->doItemsLayout();
    const QImage shot = form.Shot();
    bool anyShown = false;
    // All eight are searched for, so that a wrong picture in the row would be noticed as well.
    for (int i = 0; i < 8; ++i)
      anyShown = anyShown || ShotShowsPicture(shot, form.VectorRow(), LegendIconImage(list->Image(i)));
    EXPECT_EQ(anyShown, c.Drawn);
    if (c.Drawn) {
      EXPECT_TRUE(ShotShowsPicture(shot, form.VectorRow(), LegendIconImage(list->Image(c.Index))));
    }
  }
}

TEST(LegendImages, WithoutDefaultPicturesTheLegendHasNoImageListAfterARebuildUnlessAHostGaveOne)
{
  PictureLegendForm form;
  TvoxTreeListOptionsGIS &options = form.Legend->OptionsGIS();
  // Turned on first, so that there is a built-in list to be freed.
  options.SetShowDefaultLayerItemImages(true);
  ASSERT_NE(form.Legend->BuiltInImages(), nullptr);
  options.SetShowDefaultLayerItemImages(false);
  options.SetShowDefaultValueItemImages(false);
  form.Legend->ActualizeControlLegend();
  EXPECT_EQ(form.Legend->Images(), nullptr);
  EXPECT_EQ(form.Legend->BuiltInImages(), nullptr);
  // The built-in list is a child of the owner, so finding none among the children shows that it
  // was deleted and not merely detached.
  const QObjectList children = form.Owner.children();
  EXPECT_TRUE(std::none_of(children.begin(), children.end(),
                           [](QObject *child) { return dynamic_cast<TvoxLegendImageList *>(child) != nullptr; }))
      << "the built-in list was freed";

  auto *list = new TvoxLegendImageList(&form.Owner);
  form.Legend->SetImages(list);
  form.Legend->ActualizeControlLegend();
  EXPECT_EQ(form.Legend->Images(), list);

  // The host's list goes: with pictures wanted, the built-in one takes its place on the next turn.
  options.SetShowDefaultLayerItemImages(true);
  delete list;
  // The legend lets go of the deleted list at once; the replacement comes only with the queued
  // step.
  EXPECT_EQ(form.Legend->Images(), nullptr);
  RunLegendQueuedSteps();
  EXPECT_NE(form.Legend->Images(), nullptr);
  EXPECT_EQ(form.Legend->Images(), form.Legend->BuiltInImages());
}

TEST(LegendImages, AMissingOrDamagedPictureGivesNoIconAndIsLoggedOnce)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString damaged = folder.filePath(QStringLiteral("damaged.png"));
  QFile file(damaged);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The bytes start with the PNG signature but no chunk follows, so there is no image to decode.
  file.write("\x89PNG\r\n\x1a\n but nothing more");
  file.close();
  for (const QString &path : {QStringLiteral(":/PNG/LAYER_MISSING"), damaged}) {
    SCOPED_TRACE(path.toStdString());
    LegendEventLog().Entries.clear();
    EXPECT_TRUE(LoadLegendNodeImage(path).isNull());
    // The second load fails like the first but must add no entry of its own.
    EXPECT_TRUE(LoadLegendNodeImage(path).isNull());
    EXPECT_EQ(LegendLogEntriesWith(path), 1);
  }
}

TEST(LegendImages, APictureThatFailsToDrawIsLoggedOncePerRowAndTheStyleDrawsTheCell)
{
  PictureLegendForm form;
  form.Legend->OptionsGIS().SetShowDefaultLayerItemImages(true);
  auto *list = new FailingLegendImageList(&form.Owner);
  form.Legend->SetImages(list);
  LegendEventLog().Entries.clear();
  const QImage first = form.Shot();
  const QImage second = form.Shot();
  EXPECT_EQ(LegendLogEntriesWith(QStringLiteral("Can't draw a legend row's picture")), 1);
  EXPECT_FALSE(first.isNull());
  EXPECT_EQ(first, second);
  // The cell is the style's: the same as without pictures.
  form.Legend->OptionsGIS().SetShowDefaultLayerItemImages(false);
  // Only the row's rectangle is compared, with the picture option now off.
  EXPECT_EQ(form.Shot().copy(form.VectorRow()), second.copy(form.VectorRow()));
}
