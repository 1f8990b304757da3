#pragma once

#include <cstdint>

class TGIS_Object;

// A control that follows a viewer (scale bar, north arrow, legend). The viewer calls it with
// itself as sender and one of the events: 0 the viewer is being destroyed (forget it), 1 a
// paint has finished, 3 a drag of the map began, 4 a drag or zoom gesture ended, 5 the 3D view
// was switched on.
class IGIS_Subscribe
{
public:
  virtual ~IGIS_Subscribe() = default;
  virtual void SubscribedEvent(TGIS_Object *_sender, int32_t _event, void *_context) = 0;
};
