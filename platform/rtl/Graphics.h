#pragma once

#include <QFlags>
#include <QString>

#include <cstdint>

// The platform's pen, brush and font style values that styles store and canvases take. The order of
// the pen and brush styles is part of stored data and of the hatch numbering (hatch = style - 2).

enum TPenStyle : std::uint8_t {
  psSolid,
  psDash,
  psDot,
  psDashDot,
  psDashDotDot,
  psClear,
  psInsideFrame,
  psUserStyle,
  psAlternate,
};

enum TBrushStyle : std::uint8_t {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross,
};

// How a pen's colour combines with what lies beneath it (the platform's raster modes, in its order).
enum TPenMode : std::uint8_t {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor,
};

enum TFontPitch : std::uint8_t {
  fpDefault,
  fpVariable,
  fpFixed,
};

// A character set number as fonts carry it (0 ANSI, 1 the default set, 2 symbol, 128 Shift-JIS ...).
using TFontCharset = std::uint8_t;
using TFontName = QString;

// A font style is one bit of the set TFontStyles (bit n for the n-th style).
enum TFontStyle : std::uint8_t {
  fsBold = 0x1,
  fsItalic = 0x2,
  fsUnderline = 0x4,
  fsStrikeOut = 0x8,
};
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)
