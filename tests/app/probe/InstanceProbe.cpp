// A second start of the program, as start-up does it: join the group of the GUID given as the
// first argument with room for one instance; when another instance holds it, ask that one to
// come forward and end with 0, or with 1 when that could not be delivered. Ends with 3 when it
// found itself first (and, with a second argument "stay", stays first until its input closes or
// it is stopped), 4 when the first instance does not answer in time, 5 when the group cannot be
// reached; the reason goes to standard error.
#include "app/voxAppHelper.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
  QApplication application(argc, argv);
  if (argc < 2)
    return 2;
  int result = 3;
  {
    TvoxAppHelper &helper = voxAppHelper();
    helper.SetEnabledInstanceCount(1);
    try {
      helper.StartInstancesHandler(QString::fromLocal8Bit(argv[1]), QString());
      if (helper.InstanceCount() > helper.EnabledInstanceCount()) {
        result = helper.SwitchToPreviousInstance() ? 0 : 1;
        if (result != 0)
          std::fprintf(stderr, "%s\n", helper.Instances()->ActivationError().toLocal8Bit().constData());
      } else if (argc > 2 && qstrcmp(argv[2], "stay") == 0) {
        std::printf("first\n");
        std::fflush(stdout);
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [] {
          char byte;
          if (::read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
        });
        application.exec();
      }
    } catch (const EvoxAppInstanceBusy &error) {
      std::fprintf(stderr, "%s\n", error.Message().toLocal8Bit().constData());
      result = 4;
    } catch (const Exception &error) {
      std::fprintf(stderr, "%s\n", error.Message().toLocal8Bit().constData());
      result = 5;
    }
  }
  FreeAppHelper();
  return result;
}
