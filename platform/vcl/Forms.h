#pragma once

// Where a window is placed when it is shown: the monitor it goes to and its position there.

enum TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };

enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter,
};
