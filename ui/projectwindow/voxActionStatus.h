#pragma once

// The enabled state of a window's commands, worked out in one place. The window's command-state
// groups say whether updates are wanted at all; Update does nothing when they are not.
class TActionStatus
{
public:
  virtual ~TActionStatus() = default;
  virtual void Update(bool ACommandUpdateEnabled) { (void)ACommandUpdateEnabled; }
};
