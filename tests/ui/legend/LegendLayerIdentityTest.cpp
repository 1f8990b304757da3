#include "tests/ui/legend/LegendTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace {

// A fixture layer that is always made in one slot of memory, so that a new one takes the address
// of the one freed before it.
class TSameAddressLegendLayer : public TLegendFixtureLayer
{
public:
  using TLegendFixtureLayer::TLegendFixtureLayer;

  static void *operator new(std::size_t _size)
  {
    if (_size > sizeof(Slot) || SlotTaken)
      throw std::bad_alloc();
    SlotTaken = true;
    return Slot;
  }
  static void operator delete(void *) { SlotTaken = false; }

private:
  alignas(TLegendFixtureLayer) static inline std::byte Slot[sizeof(TLegendFixtureLayer)];
  static inline bool SlotTaken = false;
};

} // namespace

TEST(Legend, ALayerMadeAtTheAddressOfARemovedOneIsANewLayer)
{
  LegendFixtureForm form;
  TGIS_LayerAbstract *first = form.Viewer.Add(std::make_unique<TSameAddressLegendLayer>(QStringLiteral("A")));
  const auto firstAddress = reinterpret_cast<std::uintptr_t>(first);
  form.Viewer.Painted();
  form.Legend->SetGIS_Layer(first);
  ASSERT_EQ(form.Legend->GIS_Layer(), first);
  const int built = form.Legend->RebuildCount();

  // Same name, place, style counter and state: only the object differs.
  form.Viewer.Delete(QStringLiteral("A"));
  TGIS_LayerAbstract *successor = form.Viewer.Add(std::make_unique<TSameAddressLegendLayer>(QStringLiteral("A")));
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(successor), firstAddress);
  // Until the legend is rebuilt, neither the old layer row nor the rows under it reach the new layer.
  EXPECT_EQ(form.TopItem(0)->Layer(), nullptr);
  ASSERT_NE(form.TopItem(0)->LegendNode(), nullptr);
  EXPECT_EQ(form.TopItem(0)->LegendNode()->Data()->Layer(), nullptr);
  EXPECT_EQ(form.TopItem(0)->LegendNode()->Data()->GetParentLayer(), nullptr);
  form.Viewer.Painted();

  EXPECT_EQ(form.Legend->RebuildCount(), built + 1) << "the new layer gets rows of its own";
  ASSERT_EQ(form.TopCaptions(), QStringList{QStringLiteral("A")});
  EXPECT_EQ(form.TopItem(0)->GetOldLayerSerial(), successor->Serial());
  EXPECT_EQ(form.Legend->GIS_Layer(), nullptr) << "the removed layer's selection does not pass to the new one";
}
