/*
 * Gives the antialiased drawing layer its vocabulary: enumerations, short names for the
 * interface's records, and conversions from the platform's colours, rectangles and points. The
 * enumeration members carry no explicit numbers, so one inserted in the middle would shift the
 * value of those after it. The colour and rectangle conversions return plain values, while the
 * point conversion lends a buffer that the thread's next call overwrites.
 */
#pragma once

#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/Types.h"

#include <cstdint>
#include <span>

// The enumerations and records of the antialiased drawing layer (GisGdipObjects.h). Each
// enumeration keeps the interface's members in their order, so that an ordinal is the interface's
// value; the records have the interface's layout.

using TGIS_GdipStatus = GdiPlus::GpStatus;

enum TGIS_GdipUnit {
  gisGdipUnitWorld,
  gisGdipUnitDisplay,
  gisGdipUnitPixel,
  gisGdipUnitPoint,
  gisGdipUnitInch,
  gisGdipUnitDocument,
  gisGdipUnitMillimeter,
};

// Alternate counts the crossings, winding adds up their directions: of two nested rectangles
// running the same way, the inner one is a hole in the first mode and filled in the second.
enum TGIS_GdipFillMode { gisGdipFillModeAlternate, gisGdipFillModeWinding };

enum TGIS_GdipDashStyle {
  gisGdipDashStyleSolid,
  gisGdipDashStyleDash,
  gisGdipDashStyleDot,
  gisGdipDashStyleDashDot,
  gisGdipDashStyleDashDotDot,
  // The dash lengths come from the pen's own pattern instead of from a ready-made style.
  gisGdipDashStyleCustom,
};

enum TGIS_GdipLineJoin {
  gisGdipLineJoinMiter,
  gisGdipLineJoinBevel,
  gisGdipLineJoinRound,
  gisGdipLineJoinMiterClipped,
};

// Matrix products do not commute, so the order decides the result: with prepend the new
// transformation acts on the coordinates before the existing one.
enum TGIS_GdipMatrixOrder { gisGdipMatrixOrderPrepend, gisGdipMatrixOrderAppend };

enum TGIS_GdipCombineMode {
  gisGdipCombineModeReplace,
  gisGdipCombineModeIntersect,
  gisGdipCombineModeUnion,
  gisGdipCombineModeXor,
  // Exclude and complement mirror each other: exclude keeps the old area without the new one,
  // complement the new area without the old one.
  gisGdipCombineModeExclude,
  gisGdipCombineModeComplement,
};

enum TGIS_GdipTextRenderingHint {
  gisGdipTextRenderingHintSystemDefault,
  gisGdipTextRenderingHintSingleBitPerPixelGridFit,
  gisGdipTextRenderingHintSingleBitPerPixel,
  gisGdipTextRenderingHintAntiAliasGridFit,
  gisGdipTextRenderingHintAntiAlias,
  gisGdipTextRenderingHintClearTypeGridFit,
};

enum TGIS_GdipStringAlignment {
  gisGdipStringAlignmentNear,
  gisGdipStringAlignmentCenter,
  gisGdipStringAlignmentFar,
};

enum TGIS_GdipColorMatrixFlags {
  gisGdipColorMatrixFlagsDefault,
  gisGdipColorMatrixFlagsSkipGrays,
  gisGdipColorMatrixFlagsAltGray,
};

enum TGIS_GdipColorAdjustType {
  gisGdipColorAdjustTypeDefault,
  gisGdipColorAdjustTypeBitmap,
  gisGdipColorAdjustTypeBrush,
  gisGdipColorAdjustTypePen,
  gisGdipColorAdjustTypeText,
  // Equals 5, the number of categories before it; it is not a category itself.
  gisGdipColorAdjustTypeCount,
  gisGdipColorAdjustTypeAny,
};

enum TGIS_GdipHatchStyle {
  gisGdipHatchStyleHorizontal,
  gisGdipHatchStyleVertical,
  gisGdipHatchStyleForwardDiagonal,
  gisGdipHatchStyleBackwardDiagonal,
  gisGdipHatchStyleCross,
  gisGdipHatchStyleDiagonalCross,
  gisGdipHatchStyle05Percent,
  gisGdipHatchStyle10Percent,
  gisGdipHatchStyle20Percent,
  gisGdipHatchStyle25Percent,
  gisGdipHatchStyle30Percent,
  gisGdipHatchStyle40Percent,
  gisGdipHatchStyle50Percent,
  gisGdipHatchStyle60Percent,
  gisGdipHatchStyle70Percent,
  gisGdipHatchStyle75Percent,
  gisGdipHatchStyle80Percent,
  gisGdipHatchStyle90Percent,
  gisGdipHatchStyleLightDownwardDiagonal,
  gisGdipHatchStyleLightUpwardDiagonal,
  gisGdipHatchStyleDarkDownwardDiagonal,
  gisGdipHatchStyleDarkUpwardDiagonal,
  gisGdipHatchStyleWideDownwardDiagonal,
  gisGdipHatchStyleWideUpwardDiagonal,
  gisGdipHatchStyleLightVertical,
  gisGdipHatchStyleLightHorizontal,
  gisGdipHatchStyleNarrowVertical,
  gisGdipHatchStyleNarrowHorizontal,
  gisGdipHatchStyleDarkVertical,
  gisGdipHatchStyleDarkHorizontal,
  gisGdipHatchStyleDashedDownwardDiagonal,
  gisGdipHatchStyleDashedUpwardDiagonal,
  gisGdipHatchStyleDashedHorizontal,
  gisGdipHatchStyleDashedVertical,
  gisGdipHatchStyleSmallConfetti,
  gisGdipHatchStyleLargeConfetti,
  gisGdipHatchStyleZigZag,
  gisGdipHatchStyleWave,
  gisGdipHatchStyleDiagonalBrick,
  gisGdipHatchStyleHorizontalBrick,
  gisGdipHatchStyleWeave,
  gisGdipHatchStylePlaid,
  gisGdipHatchStyleDivot,
  gisGdipHatchStyleDottedGrid,
  gisGdipHatchStyleDottedDiamond,
  gisGdipHatchStyleShingle,
  gisGdipHatchStyleTrellis,
  gisGdipHatchStyleSphere,
  gisGdipHatchStyleSmallGrid,
  gisGdipHatchStyleSmallCheckerBoard,
  gisGdipHatchStyleLargeCheckerBoard,
  gisGdipHatchStyleOutlinedDiamond,
  gisGdipHatchStyleSolidDiamond,
  // One past the last style, so 53: a bound, not a style to draw with.
  gisGdipHatchStyleTotal,
};
// Stops the build when a member above is added or lost, which would shift the later styles. Two
// members swapped would still pass.
static_assert(gisGdipHatchStyleSolidDiamond == 52);

using TGIS_GdipBitmapData = GdiPlus::BitmapData;
using TGIS_GdipSizeF = GdiPlus::GpSizeF;
using TGIS_GdipRect16 = GdiPlus::Rect16;
using TGIS_GdipWmfPlaceableFileHeader = GdiPlus::WmfPlaceableFileHeader;
using TGIS_GdipColorMatrix = GdiPlus::ColorMatrix;

// A colour as the layer draws it: system colours resolved, fully opaque.
GdiPlus::ARGB GisGdipColor(TColor color);
// (X, Y, width, height) of a rectangle given by its sides.
GdiPlus::GpRect GisGdipRect(const TRect &rect);
// A float holds every whole number only up to 16777216, so larger coordinates may come out
// rounded.
GdiPlus::GpRectF GisGdipRectF(const TRect &rect);
// The points as the interface takes them, in a buffer reused by the calling thread.
const GdiPlus::GpPoint *GisGdipPoints(std::span<const TPoint> points);
// The sides of a floating rectangle, each rounded half to even.
TRect GisGdipRectFToRect(const GdiPlus::GpRectF &rect);
