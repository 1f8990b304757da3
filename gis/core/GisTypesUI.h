#pragma once

#include <QFlags>

#include <cstdint>

// Enumerations of the style model: how markers, labels and charts are drawn and how vector shapes
// stand in a 3D view. Values are in their stored order.

enum TGIS_MarkerStyle : std::uint8_t {
  gisMarkerStyleBox,
  gisMarkerStyleCircle,
  gisMarkerStyleCross,
  gisMarkerStyleDiagCross,
  gisMarkerStyleTriangleUp,
  gisMarkerStyleTriangleDown,
  gisMarkerStyleTriangleLeft,
  gisMarkerStyleTriangleRight,
};

enum TGIS_LabelAlignment : std::uint8_t {
  gisLabelAlignmentSingle,
  gisLabelAlignmentLeftJustify,
  gisLabelAlignmentCenter,
  gisLabelAlignmentRightJustify,
  gisLabelAlignmentFollow,
};

// A label position is one bit of the set TGIS_LabelPositions: the n-th position is bit n, so a set
// kept in 16 bits reads as the stored number ($1FE is every box position but the upper left).
enum TGIS_LabelPosition : std::uint16_t {
  gisLabelPositionUpLeft = 0x001,
  gisLabelPositionUpCenter = 0x002,
  gisLabelPositionUpRight = 0x004,
  gisLabelPositionMiddleLeft = 0x008,
  gisLabelPositionMiddleCenter = 0x010,
  gisLabelPositionMiddleRight = 0x020,
  gisLabelPositionDownLeft = 0x040,
  gisLabelPositionDownCenter = 0x080,
  gisLabelPositionDownRight = 0x100,
  gisLabelPositionFlow = 0x200,
};
Q_DECLARE_FLAGS(TGIS_LabelPositions, TGIS_LabelPosition)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGIS_LabelPositions)

enum TGIS_ChartStyle : std::uint8_t {
  gisChartStylePie,
  gisChartStyleBar,
};

enum TGIS_3DGroundType : std::uint8_t {
  gis3DGroundTypeAboveZero,
  gis3DGroundTypeAboveDem,
  gis3DGroundTypeOnDem,
};

enum TGIS_3DBasementType : std::uint8_t {
  gis3DBasementTypeOff,
  gis3DBasementTypeLowest,
};

// The style size that stands for the keyword RENDER: the size comes from the section's thematic
// rendering, shape by shape. (The colour counterpart is GIS_RENDER_COLOR.)
inline constexpr std::int32_t GIS_RENDER_SIZE = static_cast<std::int32_t>(0xF0000001u);
