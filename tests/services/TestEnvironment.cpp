#include "tests/support/ProgramTestEnvironment.h"

#include <QSettings>

namespace {

// The services show their failures through the application helper: a process with an application
// object and folders of its own.
class ServicesTestEnvironment : public ProgramTestEnvironment
{
public:
  ServicesTestEnvironment() : ProgramTestEnvironment("test_services") {}

protected:
  void BeforeApplication(const QString &root) override
  {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + QStringLiteral("/config"));
  }
};

[[maybe_unused]] ::testing::Environment *const servicesEnvironment =
    ::testing::AddGlobalTestEnvironment(new ServicesTestEnvironment);

} // namespace
