#include "tests/support/ProgramTestEnvironment.h"

#include <QLocale>

namespace {

// The program's process set-up for the project window and its add-ons. Numbers in unit texts
// follow the locale, and the tests read them with a ".".
class ProjectWindowTestEnvironment : public ProgramTestEnvironment
{
public:
  ProjectWindowTestEnvironment() : ProgramTestEnvironment("test_ui_projectwindow") {}

protected:
  void BeforeApplication(const QString &) override
  {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
};

[[maybe_unused]] ::testing::Environment *const projectWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProjectWindowTestEnvironment);

} // namespace
