/*
 * Checks the viewer's list of layers: how names are derived, kept unique and looked up, and what
 * adding, renaming, detaching and deleting do to the viewer. Names are compared without regard to
 * letter case, and members of a compound layer are reached as "group.member". Operations that fail
 * must raise their numbered error and leave the list, the extent, the modified flag and the lock
 * as they were. The viewer owns the layers it is given, so the tests hold plain pointers to them
 * and get ownership back only by detaching. Subscribers and the name index are tested here too.
 */
#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/core/GisException.h"
#include "gis/core/GisSubscribe.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/viewer/GisViewerNameIndex.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// The layer has no name of its own, so adding it makes the viewer derive one from the path.
std::unique_ptr<TTestLayer> LayerOnFile(const QString &_path)
{
  auto layer = std::make_unique<TTestLayer>(QString(), GisMakeExtent(0, 0, 10, 10));
  layer->SetPath(_path);
  return layer;
}

// The number a kernel message begins with ("0080 Layer ..." gives 80); 0 when nothing is raised.
int ViewerErrorNumber(const std::function<void()> &_call)
{
  // Only kernel exceptions are turned into numbers; any other exception passes through and fails
  // the test.
  try {
    _call();
  } catch (const EGIS_Exception &e) {
    return e.Message().left(4).toInt();
  }
  return 0;
}

// Keeps events and senders side by side, one entry in each per call. The senders serve only for
// comparing addresses, as the last one may already be destroyed.
class TRecordingSubscriber : public IGIS_Subscribe
{
public:
  void SubscribedEvent(TGIS_Object *_sender, int32_t _event, void *) override
  {
    Events.push_back(_event);
    Senders.push_back(_sender);
  }
  std::vector<int32_t> Events;
  std::vector<TGIS_Object *> Senders;
};

} // namespace

TEST(GisViewerLayers, DerivedNamesAreMadeUnique)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("Roads.shp"));
  QFile file(path);
  // The file stays empty, since only its existence matters: the missing .shp further down gets the
  // default name instead of its file name.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  TTestViewer viewer;
  TGIS_LayerAbstract *first = viewer.Add(LayerOnFile(path));
  TGIS_LayerAbstract *second = viewer.Add(LayerOnFile(path));
  EXPECT_EQ(first->Name(), QStringLiteral("Roads"));
  EXPECT_EQ(second->Name(), QStringLiteral("Roads [1]"));
  EXPECT_EQ(second->Caption(), QStringLiteral("Roads [1]"));
  // Both "Roads" and "Roads [1]" are taken whatever the letter case, so the next free number is 2.
  // The letters stay as they were asked for.
  EXPECT_EQ(viewer.UniqueLayerName(QStringLiteral("roads")), QStringLiteral("roads [2]"));

  // Without a file: the connector's Layer entry, a URL's server, else the default name.
  struct Case { const char *path; const char *name; };
  // In the first path the \\n is a backslash followed by an n, not a line break.
  const Case cases[] = {
      {"Storage=Native\\nLayer=parcels", "parcels"},
      {"https://tiles.example.org/wms?SERVICE=WMS", "tiles.example.org"},
      {"/no/such/file.shp", "Layer"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(viewer.Add(LayerOnFile(QString::fromUtf8(c.path)))->Name(), QString::fromUtf8(c.name)) << c.path;
}

// A name set beforehand is not made unique as a derived one is: the second layer is refused with
// error 80. Its larger extent would show in the viewer's extent if any of it had been taken in.
TEST(GisViewerLayers, PresetDuplicateRaisesAndLeavesTheListAlone)
{
  TTestViewer viewer;
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("Roads"), GisMakeExtent(0, 0, 10, 10)));
  const TGIS_Extent extent = viewer.Extent();
  EXPECT_EQ(ViewerErrorNumber([&] {
              viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("ROADS"), GisMakeExtent(0, 0, 99, 99)));
            }),
            80);
  EXPECT_EQ(viewer.Items().size(), 1u);
  EXPECT_TRUE(GisIsSameExtent(viewer.Extent(), extent));
  EXPECT_FALSE(viewer.IsLocked());
}

TEST(GisViewerLayers, LayerFailingToOpenIsDroppedAndTheViewerRestored)
{
  TTestViewer viewer;
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("good"), GisMakeExtent(0, 0, 10, 10)));
  viewer.SetIsModified(false);
  auto bad = std::make_unique<TTestLayer>(QStringLiteral("bad"), GisMakeExtent(0, 0, 1e101, 10));
  // Adding a persistent layer marks the map modified, so the flag still being false afterwards
  // shows that the failed Add was undone.
  bad->SetSubTypes(gisLayerSubTypePersistent);
  EXPECT_EQ(ViewerErrorNumber([&] { viewer.Add(std::move(bad)); }), 82);
  EXPECT_EQ(viewer.Items().size(), 1u);
  EXPECT_EQ(viewer.Get(QStringLiteral("bad")), nullptr);
  EXPECT_TRUE(GisIsSameExtent(viewer.Extent(), GisMakeExtent(0, 0, 10, 10)));
  EXPECT_FALSE(viewer.IsModified());
  EXPECT_FALSE(viewer.IsLocked());
}

TEST(GisViewerLayers, GetIgnoresCaseAndReachesCompoundMembers)
{
  TTestViewer viewer;
  TGIS_LayerAbstract *roads = viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("Roads")));
  auto group = std::make_unique<TTestCompound>(QStringLiteral("Group"), QStringList{QStringLiteral("Sub")});
  // Taken before the group is moved into the viewer. The move passes on ownership only, so the
  // member stays at the same address.
  TGIS_LayerAbstract *sub = group->SubLayers()->front().get();
  viewer.Add(std::move(group));
  EXPECT_EQ(viewer.Get(QStringLiteral("rOaDs")), roads);
  EXPECT_EQ(viewer.Get(QStringLiteral("group.SUB")), sub);
  EXPECT_EQ(viewer.Get(QStringLiteral("Group.Other")), nullptr);
  EXPECT_EQ(viewer.Get(QStringLiteral("Roads.Sub")), nullptr);  // not a compound layer
  EXPECT_EQ(sub->Viewer(), &viewer);

  // The member's qualified name is taken: a layer cannot be added under it.
  EXPECT_THROW(viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("Group.Sub"))), EGIS_Exception);

  // A layer itself named "Group.Sub" wins over the member.
  TTestViewer other;
  // The plain layer has to come first here: with the group already present its name would be
  // refused, as shown above.
  TGIS_LayerAbstract *dotted = other.Add(std::make_unique<TTestLayer>(QStringLiteral("Group.Sub")));
  other.Add(std::make_unique<TTestCompound>(QStringLiteral("Group"), QStringList{QStringLiteral("Sub")}));
  EXPECT_EQ(other.Get(QStringLiteral("Group.Sub")), dotted);
}

TEST(GisViewerLayers, RenamingChecksTheViewer)
{
  TTestViewer viewer;
  TGIS_LayerAbstract *roads = viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("Roads")));
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("Rivers")));
  // The viewer finds another layer under that name in different letter case, so the rename is
  // refused and the old name stays.
  EXPECT_EQ(ViewerErrorNumber([&] { roads->SetName(QStringLiteral("RIVERS")); }), 80);
  EXPECT_EQ(roads->Name(), QStringLiteral("Roads"));
  // Only the letter case changes: the search finds the layer itself.
  roads->SetName(QStringLiteral("ROADS"));
  EXPECT_EQ(roads->Name(), QStringLiteral("ROADS"));
}

TEST(GisViewerLayers, GetFollowsEveryEntryExitAndRename)
{
  TTestViewer viewer;
  // The look-up as a walk of the list gives it: the reference the kept index is held to.
  const auto walked = [&](const QString &_name) -> TGIS_LayerAbstract * {
    // Only the layers of the list itself are walked, not members of compound layers. The member
    // renamed to "parks" must therefore not be found by that name alone.
    for (const auto &layer : viewer.Items())
      if (SameText(layer->Name(), _name))
        return layer.get();
    return nullptr;
  };
  const QStringList probes{"Roads", "ROADS", "rivers", "Streams", "lakes", "parks", "Group", "x"};
  // Holds the layer between the step that detaches it and the step that adds it again.
  std::unique_ptr<TGIS_LayerAbstract> detached;
  struct Step
  {
    const char *What;
    std::function<void()> Change;
  };
  // The steps run on one viewer and build on each other, so their order matters: "Lakes" is free
  // for the detached layer only because the step "deleted" removed the first one.
  const Step steps[] = {
      {"added", [&] {
         for (const char *name : {"Roads", "Rivers", "Lakes"})
           viewer.Add(std::make_unique<TTestLayer>(QString::fromLatin1(name)));
         viewer.Add(std::make_unique<TTestCompound>(QStringLiteral("Group"), QStringList{QStringLiteral("Sub")}));
       }},
      {"renamed", [&] { viewer.Get(QStringLiteral("rivers"))->SetName(QStringLiteral("Streams")); }},
      {"renamed in letter case", [&] { viewer.Get(QStringLiteral("roads"))->SetName(QStringLiteral("ROADS")); }},
      {"a member renamed", [&] { viewer.Get(QStringLiteral("group.sub"))->SetName(QStringLiteral("parks")); }},
      {"deleted", [&] { viewer.Delete(QStringLiteral("LAKES")); }},
      {"detached", [&] { detached = viewer.Detach(viewer.Get(QStringLiteral("roads"))); }},
      {"renamed outside and added again", [&] {
         // The name changes while the layer belongs to no viewer, so the index can learn of it
         // only when the layer is added again.
         detached->SetName(QStringLiteral("Lakes"));
         viewer.Add(std::move(detached));
       }},
      {"refused as a duplicate", [&] {
         // "Rivers" was renamed to "Streams" before, so this name is taken. The refused layer is
         // destroyed and must leave no entry behind.
         EXPECT_THROW(viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("streams"))), EGIS_Exception);
       }},
      {"moved", [&] { viewer.Get(QStringLiteral("lakes"))->SetZOrder(0); }},
      {"closed", [&] { viewer.Close(); }},
      {"added after closing", [&] { viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("Roads"))); }},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.What);
    step.Change();
    // All the names are tried after each step, so an entry left under an old name is noticed as
    // well as a missing new one.
    for (const QString &probe : probes)
      EXPECT_EQ(viewer.Get(probe), walked(probe)) << probe.toStdString();
  }
}

// The index finds layers by name, but the order of equal names comes from the list passed to each
// call. "a" matches the first and third layers, and after the swap the same two come back the
// other way round.
TEST(GisViewerNameIndex, EqualNamesComeInTheListsOrder)
{
  TGIS_ViewerNameIndex index;
  TGIS_ViewerNameIndex::TLayerList items;
  for (const char *name : {"a", "b", "A"})
    items.push_back(std::make_unique<TTestLayer>(QString::fromLatin1(name)));
  for (const auto &item : items)
    index.Added(item.get());
  TGIS_LayerAbstract *const first = items[0].get();
  TGIS_LayerAbstract *const last = items[2].get();
  EXPECT_EQ(index.Named(QStringLiteral("a"), items), (std::vector<TGIS_LayerAbstract *>{first, last}));
  // The list's order moves without telling the index.
  std::swap(items[0], items[2]);
  EXPECT_EQ(index.Named(QStringLiteral("A"), items), (std::vector<TGIS_LayerAbstract *>{last, first}));
  // The index is told before the erase, which destroys the layer; after the swap this layer stands
  // first in the list.
  index.Removed(last);
  items.erase(items.begin());
  EXPECT_EQ(index.Named(QStringLiteral("a"), items), std::vector<TGIS_LayerAbstract *>{first});
  EXPECT_TRUE(index.Named(QStringLiteral("c"), items).empty());
  // An entry the index was not told of is found all the same.
  items.push_back(std::make_unique<TTestLayer>(QStringLiteral("c")));
  EXPECT_EQ(index.Named(QStringLiteral("C"), items), std::vector<TGIS_LayerAbstract *>{items.back().get()});
}

// The first layer gives the viewer its coordinate system. In the second viewer the first layer
// brings no code, and a later one that has a code no longer changes anything.
TEST(GisViewerLayers, OnlyLayerLendsItsCoordinateSystem)
{
  TTestViewer viewer;
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("a"), GisMakeExtent(10, 50, 20, 55), 4326));
  EXPECT_EQ(viewer.CS()->EPSG(), 4326);
  TTestViewer second;
  second.Add(std::make_unique<TTestLayer>(QStringLiteral("a"), GisMakeExtent(0, 0, 1, 1)));
  second.Add(std::make_unique<TTestLayer>(QStringLiteral("b"), GisMakeExtent(10, 50, 20, 55), 4326));
  EXPECT_EQ(second.CS()->EPSG(), 0);
}

TEST(GisViewerLayers, PersistentLayersMarkTheMapModified)
{
  TTestViewer viewer;
  // A layer that is not persistent leaves the map unmodified, both when added and when deleted.
  viewer.Add(std::make_unique<TTestLayer>(QStringLiteral("memory")));
  EXPECT_FALSE(viewer.IsModified());
  auto persistent = std::make_unique<TTestLayer>(QStringLiteral("file"));
  persistent->SetSubTypes(gisLayerSubTypePersistent);
  viewer.Add(std::move(persistent));
  EXPECT_TRUE(viewer.IsModified());

  viewer.SetIsModified(false);
  viewer.Delete(QStringLiteral("MEMORY"));
  EXPECT_FALSE(viewer.IsModified());
  std::vector<TGIS_LayerAbstract *> deleted;
  // Set after the first deletion, so only the persistent layer is recorded.
  viewer.OnLayerDelete = [&](TGIS_Object *, TGIS_LayerAbstract *_layer) { deleted.push_back(_layer); };
  // The editor must let go of its snap layer when that layer is deleted, or it would keep a
  // pointer to a destroyed object.
  viewer.Editor().SetSnapLayer(viewer.Get(QStringLiteral("file")));
  viewer.Delete(QStringLiteral("file"));
  EXPECT_TRUE(viewer.IsModified());
  EXPECT_EQ(deleted.size(), 1u);
  EXPECT_EQ(viewer.Editor().SnapLayer(), nullptr);
  EXPECT_TRUE(viewer.Items().empty());
  EXPECT_EQ(ViewerErrorNumber([&] { viewer.Delete(QStringLiteral("file")); }), 81);
}

// Subscribing twice still gives one call per event, and a null subscriber is ignored. The viewer's
// destruction at the end of the block sends event 0, so the record reads 1, 0.
TEST(GisViewerLayers, SubscribersHearOfTheEnd)
{
  TRecordingSubscriber subscriber;
  TGIS_Object *sender = nullptr;
  {
    auto viewer = std::make_unique<TTestViewer>();
    // Kept to compare the address after the viewer is gone; it is not dereferenced.
    sender = viewer.get();
    viewer->Subscribe(&subscriber);
    viewer->Subscribe(&subscriber);
    viewer->Subscribe(nullptr);
    viewer->NotifySubscribers(1, nullptr);
  }
  EXPECT_EQ(subscriber.Events, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(subscriber.Senders.back(), sender);

  TRecordingSubscriber gone;
  // Declared after the subscriber, so the viewer is destroyed first, while the subscriber still
  // exists.
  TTestViewer viewer;
  viewer.Subscribe(&gone);
  viewer.UnSubscribe(&gone);
  viewer.NotifySubscribers(3, nullptr);
  EXPECT_TRUE(gone.Events.empty());
}
