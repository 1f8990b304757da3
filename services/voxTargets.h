#pragma once

#include <QFlags>

// Where an operation may read from or write to: a file, the SQL project store or a web service.
// The caller passes the set it allows; a chooser offers only those.
enum TTarget {
  taUnknown = 0x01,
  taFile = 0x02,
  taSQLServer = 0x04,
  taWebService = 0x08,
};
Q_DECLARE_FLAGS(TTargets, TTarget)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTargets)
