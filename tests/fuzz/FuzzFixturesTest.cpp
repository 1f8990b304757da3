#include "tests/fuzz/FuzzReaders.h"
#include "tests/support/GuiTestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Every input the fuzzers found that crashed, hung or blew memory, kept under
// tests/fixtures/fuzz/<reader>/, goes through its reader again: each must now end in a clean read
// or the reader's refusal.

namespace {

// Pictures and symbols need the application.
[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment("test_fuzz"));

class FuzzFixtures : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { FuzzReadersSetUp(); }
};

TEST_F(FuzzFixtures, EveryFolderNamesAReader)
{
  const QDir root(QStringLiteral(CARTEVA_TEST_FIXTURES "/fuzz"));
  ASSERT_TRUE(root.exists());
  for (const QString &folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    EXPECT_NE(FuzzReaderNamed(folder), nullptr) << folder.toStdString();
}

TEST_F(FuzzFixtures, EveryFoundInputReadsOrIsRefused)
{
  int inputs = 0;
  for (const TFuzzReader &reader : FuzzReaders()) {
    const QDir folder(QStringLiteral(CARTEVA_TEST_FIXTURES "/fuzz/") + QLatin1String(reader.Name));
    for (const QString &name : folder.entryList(QDir::Files)) {
      SCOPED_TRACE(std::string(reader.Name) + "/" + name.toStdString());
      QFile file(folder.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      // Handed over as the fuzzers hand an input: in a block of exactly its size (a read gives
      // spare room), so that the sanitizers see a read past its end.
      const QByteArray read = file.readAll();
      EXPECT_NO_THROW(FuzzRead(reader, QByteArray(read.constData(), read.size())));
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0);
}

} // namespace
