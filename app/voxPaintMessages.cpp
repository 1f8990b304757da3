#include "app/voxPaintMessages.h"

#include <QCoreApplication>
#include <QEvent>

void ProcessPaintMessages()
{
  // A widget's update() leaves a posted update request with its window; sending those paints
  // the dirty areas at once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}
