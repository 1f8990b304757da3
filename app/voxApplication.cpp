#include "app/voxApplication.h"

#include "app/voxMessageDialog.h"
#include "platform/rtl/Exception.h"

#include <algorithm>
#include <vector>

namespace {

// Never destroyed: application-event components may be destroyed by other objects' static
// destructors at exit (the application helper among them), after this list would be gone.
std::vector<TvoxAppEvents *> &Components()
{
  static auto *components = new std::vector<TvoxAppEvents *>;
  return *components;
}

} // namespace

TvoxAppEvents::TvoxAppEvents()
{
  Components().push_back(this);
}

TvoxAppEvents::~TvoxAppEvents()
{
  std::vector<TvoxAppEvents *> &components = Components();
  components.erase(std::remove(components.begin(), components.end(), this), components.end());
}

bool HandleApplicationException(QObject *sender, const std::exception &error)
{
  if (dynamic_cast<const EAbort *>(&error))
    return true;
  bool handled = false;
  // A handler may create or free components; it works on a copy of the list.
  const std::vector<TvoxAppEvents *> components = Components();
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    const std::vector<TvoxAppEvents *> &current = Components();
    if (std::find(current.begin(), current.end(), *it) == current.end())
      continue;
    if ((*it)->OnException) {
      (*it)->OnException(sender, error);
      handled = true;
    }
  }
  return handled;
}

bool TvoxApplication::notify(QObject *receiver, QEvent *event)
{
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception &error) {
    if (!HandleApplicationException(receiver, error)) {
      const auto *own = dynamic_cast<const Exception *>(&error);
      ShowClassicMessageDialog(own ? own->Message() : QString::fromLocal8Bit(error.what()), mtError, mbOK, 0, mbOK);
    }
  }
  return false;
}
