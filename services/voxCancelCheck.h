#pragma once

class TGIS_Viewer;

// The check every interactive project operation ends with: taken at the start, it turns a
// cancelled result (2) into "not done" (7) when the project's state changed after all, since
// the user can then no longer rely on nothing having happened.
class TvoxCancelCheck
{
public:
  TvoxCancelCheck(const TGIS_Viewer &AViewer, bool AExtChanged);

  // The project counted as changed at the start.
  bool ProjectChangedAtStart() const { return FProjectChanged; }
  // The operation's result, with a 2 turned into 7 when the state moved.
  int Apply(int AResult, bool AExtChanged) const;

private:
  const TGIS_Viewer &FViewer;
  bool FActive;
  bool FProjectChanged;
};
