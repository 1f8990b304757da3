#pragma once

#include "tests/gis/cs/e2e/CatalogueGolden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A suite over the recorded catalogue: the blocks are read once per suite, and a test that finds
// ReadError set fails with it.
class TCatalogueGoldenSuite : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    QString error;
    Blocks = ReadCatalogueGolden(error);
    ReadError = error.toStdString();
  }
  static void TearDownTestSuite() { Blocks.clear(); }

  static inline std::vector<TGoldenBlock> Blocks;
  static inline std::string ReadError;
};
