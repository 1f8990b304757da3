#include "tests/ui/mapcontrol/MapControlTestSupport.h"

namespace {

// Every screen of this program has a device-pixel ratio of 2.
[[maybe_unused]] ::testing::Environment *const mapControlRatioTwoApplication =
    ::testing::AddGlobalTestEnvironment(new MapControlApplication("test_ui_mapcontrol_hidpi", "2"));

} // namespace
