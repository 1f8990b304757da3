#include "tests/support/ProgramTestEnvironment.h"

#include <QDir>
#include <QSettings>

namespace {

// The services show boxes and log through the application helper, so the tests run under the
// program's application object, with folders of their own: the home folder too, since folder
// placeholders such as the common documents folder lie under it.
class ServicesTestEnvironment : public ProgramTestEnvironment
{
public:
  ServicesTestEnvironment() : ProgramTestEnvironment("test_services") {}

protected:
  void BeforeApplication(const QString &root) override
  {
    const QString home = root + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + QStringLiteral("/config"));
  }
};

[[maybe_unused]] ::testing::Environment *const servicesEnvironment =
    ::testing::AddGlobalTestEnvironment(new ServicesTestEnvironment);

} // namespace
