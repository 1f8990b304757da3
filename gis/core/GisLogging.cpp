/*
 * Holds the one definition of the log category the header declares.
 */
#include "gis/core/GisLogging.h"

Q_LOGGING_CATEGORY(GisLog, "carteva.gis")
