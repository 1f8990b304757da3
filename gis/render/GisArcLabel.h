#pragma once

#include <QString>

#include <cstdint>

class TGIS_LayerVector;
class TGIS_ParamsSectionVector;
class TGIS_Shape;
class TGIS_ShapeArc;
class TGIS_Viewer;

// One attempt to lay a label along one part of a line: the text goes on a straight stretch of
// the part (a chord whose points stay within a third of the text height of it), beside the line
// or centred on it, turned to the chord and kept readable from left to right, and is placed
// through the viewer's label register so that it covers no other label.
//
// The part's points come from the prepared shape (the copy clipped for drawing); the style
// values come from the shape being labelled.
class T_arcLabel
{
public:
  T_arcLabel(TGIS_Shape &shape, const QString &text, std::int32_t part, TGIS_ShapeArc &preparedShape);

  // True when the label was drawn. An empty text, a part of fewer than two device points, a
  // text measured as nothing, and a part with no stretch long and straight enough draw nothing.
  bool DrawLabel();

  TGIS_ShapeArc &Shape() const { return FShape; }
  TGIS_Viewer *Viewer() const { return FViewer; }
  TGIS_LayerVector *Layer() const { return FLayer; }

private:
  TGIS_ShapeArc &FShape;
  TGIS_Viewer *FViewer;
  TGIS_LayerVector *FLayer;
  std::int32_t FUid;
  std::int32_t partNum;
  std::int32_t drawBufSize = 0;
  QString labelTxt;
  std::int32_t lineGap = 0;
  TGIS_ParamsSectionVector &shapeParams;
};

// Lays the text along one part of the prepared copy of shape, styled as shape; False for an
// empty text or when no place along the part was found.
bool DrawLabelAlongArc(TGIS_Shape &shape, TGIS_ShapeArc &preparedShape, std::int32_t part, const QString &text);
