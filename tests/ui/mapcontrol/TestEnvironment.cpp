/*
 * Registers the tests' global environment during static initialization, before main.
 */
#include "tests/ui/mapcontrol/MapControlTestSupport.h"

namespace {

// GoogleTest owns this pointer; never delete it.
[[maybe_unused]] ::testing::Environment *const mapControlApplication =
    ::testing::AddGlobalTestEnvironment(new MapControlApplication);

} // namespace
