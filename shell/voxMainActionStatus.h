#pragma once

#include "ui/projectwindow/voxActionStatus.h"

class QMdiArea;

// The main window's own command state: whether any open project has unsaved changes.
class TMainActionStatus : public TActionStatus
{
public:
  explicit TMainActionStatus(QMdiArea *area) : FArea(area) {}

  // With updates enabled, SaveAllEnabled becomes whether a project window among the area's
  // windows holds unsaved changes; otherwise nothing changes.
  void Update(bool ACommandUpdateEnabled) override;

  bool SaveAllEnabled = false;

private:
  QMdiArea *FArea;
};
