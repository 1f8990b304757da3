#pragma once

#include <QLoggingCategory>

// The kernel's log: warnings about input it refuses or cannot draw ("carteva.gis"). Tests catch
// them with a message handler.
Q_DECLARE_LOGGING_CATEGORY(GisLog)
