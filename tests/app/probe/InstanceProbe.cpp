// A second start of the program, as start-up does it: join the group of the GUID given as the
// first argument with room for one instance; when another instance holds it, ask that one to
// come forward and end with 0. Ends with 3 when it found itself first.
#include "app/voxAppHelper.h"

#include <QApplication>

int main(int argc, char **argv)
{
  QApplication application(argc, argv);
  if (argc < 2)
    return 2;
  int result = 3;
  {
    TvoxAppHelper &helper = voxAppHelper();
    helper.SetEnabledInstanceCount(1);
    helper.StartInstancesHandler(QString::fromLocal8Bit(argv[1]), QString());
    if (helper.InstanceCount() > helper.EnabledInstanceCount()) {
      helper.SwitchToPreviousInstance();
      result = 0;
    }
  }
  FreeAppHelper();
  return result;
}
