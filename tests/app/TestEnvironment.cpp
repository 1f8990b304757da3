#include "tests/support/ProgramTestEnvironment.h"

#include "app/voxAppInstances.h"

#include <QSettings>

namespace {

// Settings in the test's own config folder; the instance group is left as the program ends.
class AppTestEnvironment : public ProgramTestEnvironment
{
public:
  AppTestEnvironment() : ProgramTestEnvironment("test_app") {}

protected:
  void BeforeApplication(const QString &root) override
  {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + QStringLiteral("/config"));
  }
  void BeforeApplicationEnds() override { TvoxAppInstances::Release(); }
};

[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

} // namespace
