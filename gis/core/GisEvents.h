#pragma once

#include <cstdint>
#include <functional>

class TGIS_Object;

// Progress of long work: (0, -1) at the start, (position, end) as it goes, (-1, -1) at the end;
// setting _abort asks the work to stop.
using TGIS_BusyEvent = std::function<void(TGIS_Object *_sender, int32_t _pos, int32_t _end, bool &_abort)>;
