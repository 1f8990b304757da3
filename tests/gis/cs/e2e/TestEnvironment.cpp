#include "tests/support/BuiltInCatalogue.h"

// The projected catalogue of this program holds the built-in rows that this build can register.
[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new BuiltInCatalogueEnvironment);
