#pragma once

#include "platform/rtl/Types.h"

#include <cstdint>

// The values, records and handles of the platform's drawing interface that the canvas passes and
// receives. Handles are pointers to our own objects (platform/gdi/GdiObjects.h); a bitmap handle is
// an integer because brush records carry either a bitmap or a small hatch index in the same field.

namespace Gdi {
class TDeviceContext;
struct TGdiObject;
struct TPenObject;
struct TBrushObject;
struct TFontObject;
struct TRegionObject;
class TSurface;
} // namespace Gdi

using HDC = Gdi::TDeviceContext *;
using HGDIOBJ = Gdi::TGdiObject *;
using HPEN = Gdi::TPenObject *;
using HBRUSH = Gdi::TBrushObject *;
using HFONT = Gdi::TFontObject *;
using HRGN = Gdi::TRegionObject *;
// A bitmap: the address of the surface a platform bitmap draws on, or 0.
using HBITMAP = std::uintptr_t;
using HPALETTE = void *;
// A window: the program's windows register what invalidating one means (Gdi::SetWindowInvalidator).
struct HWND__;
using HWND = HWND__ *;

// Red in the low byte, then green, then blue; the high byte is 0.
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int red, int green, int blue)
{
  return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF color) { return static_cast<int>(color & 0xFF); }
constexpr int GetGValue(COLORREF color) { return static_cast<int>((color >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF color) { return static_cast<int>((color >> 16) & 0xFF); }

// Pen styles (the low nibble), end caps, joins and the pen type.
inline constexpr std::uint32_t PS_SOLID = 0;
inline constexpr std::uint32_t PS_DASH = 1;
inline constexpr std::uint32_t PS_DOT = 2;
inline constexpr std::uint32_t PS_DASHDOT = 3;
inline constexpr std::uint32_t PS_DASHDOTDOT = 4;
inline constexpr std::uint32_t PS_NULL = 5;
inline constexpr std::uint32_t PS_INSIDEFRAME = 6;
inline constexpr std::uint32_t PS_USERSTYLE = 7;
inline constexpr std::uint32_t PS_ALTERNATE = 8;
inline constexpr std::uint32_t PS_STYLE_MASK = 0x0000000F;
inline constexpr std::uint32_t PS_ENDCAP_ROUND = 0x00000000;
inline constexpr std::uint32_t PS_ENDCAP_SQUARE = 0x00000100;
inline constexpr std::uint32_t PS_ENDCAP_FLAT = 0x00000200;
inline constexpr std::uint32_t PS_ENDCAP_MASK = 0x00000F00;
inline constexpr std::uint32_t PS_JOIN_ROUND = 0x00000000;
inline constexpr std::uint32_t PS_JOIN_BEVEL = 0x00001000;
inline constexpr std::uint32_t PS_JOIN_MITER = 0x00002000;
inline constexpr std::uint32_t PS_JOIN_MASK = 0x0000F000;
inline constexpr std::uint32_t PS_COSMETIC = 0x00000000;
inline constexpr std::uint32_t PS_GEOMETRIC = 0x00010000;
inline constexpr std::uint32_t PS_TYPE_MASK = 0x000F0000;

// Brush styles and hatches.
inline constexpr std::uint32_t BS_SOLID = 0;
inline constexpr std::uint32_t BS_NULL = 1;
inline constexpr std::uint32_t BS_HATCHED = 2;
inline constexpr std::uint32_t BS_PATTERN = 3;
inline constexpr std::uintptr_t HS_HORIZONTAL = 0;
inline constexpr std::uintptr_t HS_VERTICAL = 1;
inline constexpr std::uintptr_t HS_FDIAGONAL = 2;
inline constexpr std::uintptr_t HS_BDIAGONAL = 3;
inline constexpr std::uintptr_t HS_CROSS = 4;
inline constexpr std::uintptr_t HS_DIAGCROSS = 5;

// Raster modes of lines and fills (SetROP2).
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;

// Raster operations of bit blits.
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;
inline constexpr std::uint32_t SRCPAINT = 0x00EE0086;
inline constexpr std::uint32_t SRCAND = 0x008800C6;

// Background modes, polygon fill modes, graphics modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
inline constexpr int GM_COMPATIBLE = 1;
inline constexpr int GM_ADVANCED = 2;

// Text alignment flags.
inline constexpr std::uint32_t TA_NOUPDATECP = 0;
inline constexpr std::uint32_t TA_UPDATECP = 1;
inline constexpr std::uint32_t TA_LEFT = 0;
inline constexpr std::uint32_t TA_RIGHT = 2;
inline constexpr std::uint32_t TA_CENTER = 6;
inline constexpr std::uint32_t TA_TOP = 0;
inline constexpr std::uint32_t TA_BOTTOM = 8;
inline constexpr std::uint32_t TA_BASELINE = 24;
inline constexpr std::uint32_t TA_RTLREADING = 256;
inline constexpr std::uint32_t GDI_ERROR = 0xFFFFFFFF;

// Region results and combinations.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

// Device capabilities.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// Font weights, output precision, quality, pitch, the TrueType metric flag and character sets.
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr std::uint8_t OUT_TT_ONLY_PRECIS = 7;
inline constexpr std::uint8_t CLIP_DEFAULT_PRECIS = 0;
inline constexpr std::uint8_t NONANTIALIASED_QUALITY = 3;
inline constexpr std::uint8_t DEFAULT_PITCH = 0;
inline constexpr std::uint8_t FIXED_PITCH = 1;
inline constexpr std::uint8_t VARIABLE_PITCH = 2;
inline constexpr std::uint8_t TMPF_TRUETYPE = 0x04;
inline constexpr std::uint8_t ANSI_CHARSET = 0;
inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
inline constexpr std::uint8_t SYMBOL_CHARSET = 2;
inline constexpr std::uint8_t MAC_CHARSET = 77;
inline constexpr std::uint8_t SHIFTJIS_CHARSET = 128;
inline constexpr std::uint8_t HANGEUL_CHARSET = 129;
inline constexpr std::uint8_t JOHAB_CHARSET = 130;
inline constexpr std::uint8_t GB2312_CHARSET = 134;
inline constexpr std::uint8_t CHINESEBIG5_CHARSET = 136;
inline constexpr std::uint8_t GREEK_CHARSET = 161;
inline constexpr std::uint8_t TURKISH_CHARSET = 162;
inline constexpr std::uint8_t VIETNAMESE_CHARSET = 163;
inline constexpr std::uint8_t HEBREW_CHARSET = 177;
inline constexpr std::uint8_t ARABIC_CHARSET = 178;
inline constexpr std::uint8_t BALTIC_CHARSET = 186;
inline constexpr std::uint8_t RUSSIAN_CHARSET = 204;
inline constexpr std::uint8_t THAI_CHARSET = 222;
inline constexpr std::uint8_t EASTEUROPE_CHARSET = 238;
inline constexpr std::uint8_t OEM_CHARSET = 255;

// Bitmap-info colour usage and compression.
inline constexpr std::uint32_t DIB_RGB_COLORS = 0;
inline constexpr std::uint32_t BI_RGB = 0;

struct LOGBRUSH
{
  std::uint32_t lbStyle;
  COLORREF lbColor;
  // The hatch index (BS_HATCHED) or the pattern bitmap (BS_PATTERN).
  std::uintptr_t lbHatch;
};

// A logical font. lfHeight below 0 is the character height in pixels, above 0 the cell height.
struct LOGFONTW
{
  std::int32_t lfHeight = 0;
  std::int32_t lfWidth = 0;
  std::int32_t lfEscapement = 0;
  std::int32_t lfOrientation = 0;
  std::int32_t lfWeight = FW_NORMAL;
  bool lfItalic = false;
  bool lfUnderline = false;
  bool lfStrikeOut = false;
  std::uint8_t lfCharSet = DEFAULT_CHARSET;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  char16_t lfFaceName[32] = {};
};

struct TEXTMETRICW
{
  std::int32_t tmHeight;
  std::int32_t tmAscent;
  std::int32_t tmDescent;
  std::int32_t tmInternalLeading;
  std::int32_t tmAveCharWidth;
  std::int32_t tmMaxCharWidth;
  std::int32_t tmWeight;
  char16_t tmBreakChar;
  bool tmItalic;
  bool tmUnderlined;
  bool tmStruckOut;
  std::uint8_t tmPitchAndFamily;
  std::uint8_t tmCharSet;
};

// x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy.
struct XFORM
{
  float eM11;
  float eM12;
  float eM21;
  float eM22;
  float eDx;
  float eDy;
};

struct RGBQUAD
{
  std::uint8_t rgbBlue;
  std::uint8_t rgbGreen;
  std::uint8_t rgbRed;
  std::uint8_t rgbReserved;
};

struct BITMAPINFOHEADER
{
  std::uint32_t biSize;
  std::int32_t biWidth;
  // Positive: rows stored bottom-up; negative: top-down.
  std::int32_t biHeight;
  std::uint16_t biPlanes;
  std::uint16_t biBitCount;
  std::uint32_t biCompression;
  std::uint32_t biSizeImage;
  std::int32_t biXPelsPerMeter;
  std::int32_t biYPelsPerMeter;
  // Palette entries used (0: all 2^biBitCount for 8 bits or less).
  std::uint32_t biClrUsed;
  std::uint32_t biClrImportant;
};

// A header followed by the palette; bmiColors is its first entry, the others follow in memory.
struct BITMAPINFO
{
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
