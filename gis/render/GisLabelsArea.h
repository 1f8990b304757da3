#pragma once

// The register of one viewer's drawing pass: the label rectangles placed and the label texts
// shown, so that labels do not overlap and a text is not repeated. A full redraw and every zoom
// change start it anew. What it records comes with the label drawing; until then there is
// nothing to forget.
class TGIS_LabelsArea
{
public:
  void Reset() {}
};
