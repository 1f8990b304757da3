#pragma once

#include <cstdint>

// The values and records of the antialiased drawing interface (the flat functions of
// platform/gdiplus/GdiPlus.h). Enumerations that the callers name themselves are passed as their
// ordinal numbers; the status is named here once.

namespace GdiPlus {

// The result of every flat function.
enum GpStatus {
  Ok,
  GenericError,
  InvalidParameter,
  OutOfMemory,
  ObjectBusy,
  InsufficientBuffer,
  NotImplemented,
  Win32Error,
  WrongState,
  Aborted,
  FileNotFound,
  ValueOverflow,
  AccessDenied,
  UnknownImageFormat,
  FontFamilyNotFound,
  FontStyleNotFound,
  NotTrueTypeFont,
  UnsupportedGdiplusVersion,
  GdiplusNotInitialized,
  PropertyNotFound,
  PropertyNotSupported,
  ProfileNotFound,
};

// Alpha in the high byte, then red, green, blue.
using ARGB = std::uint32_t;

struct GpPoint
{
  std::int32_t X;
  std::int32_t Y;
};

struct GpRect
{
  std::int32_t X;
  std::int32_t Y;
  std::int32_t Width;
  std::int32_t Height;
};

struct GpRectF
{
  float X;
  float Y;
  float Width;
  float Height;
};

struct GpSizeF
{
  float Width;
  float Height;
};

// The pixels of a locked bitmap: Scan0 is the first row, Stride the bytes from one row to the next.
struct BitmapData
{
  std::uint32_t Width;
  std::uint32_t Height;
  std::int32_t Stride;
  std::int32_t PixelFormat;
  void *Scan0;
  std::uintptr_t Reserved;
};

struct Rect16
{
  std::int16_t Left;
  std::int16_t Top;
  std::int16_t Right;
  std::int16_t Bottom;
};

#pragma pack(push, 2)
// The header of a placeable metafile.
struct WmfPlaceableFileHeader
{
  std::uint32_t Key;
  std::int16_t Hmf;
  Rect16 BoundingBox;
  std::int16_t Inch;
  std::uint32_t Reserved;
  std::int16_t Checksum;
};
#pragma pack(pop)
static_assert(sizeof(WmfPlaceableFileHeader) == 22);

// Colours are transformed as row vectors (R, G, B, A, 1) times this matrix.
struct ColorMatrix
{
  float m[5][5];
};
static_assert(sizeof(ColorMatrix) == 100);

// Pixel formats of bitmaps.
inline constexpr std::int32_t PixelFormat24bppRGB = 0x00021808;
inline constexpr std::int32_t PixelFormat32bppRGB = 0x00022009;
inline constexpr std::int32_t PixelFormat32bppARGB = 0x0026200A;

// Units, fill modes, smoothing modes, text rendering hints, matrix orders, combine modes and
// string alignments, by their numbers.
inline constexpr int UnitWorld = 0;
inline constexpr int UnitPixel = 2;
inline constexpr int UnitPoint = 3;
inline constexpr int FillModeAlternate = 0;
inline constexpr int FillModeWinding = 1;
inline constexpr int SmoothingModeDefault = 0;
inline constexpr int SmoothingModeHighSpeed = 1;
inline constexpr int SmoothingModeHighQuality = 2;
inline constexpr int SmoothingModeNone = 3;
inline constexpr int SmoothingModeAntiAlias = 4;
inline constexpr int TextRenderingHintSingleBitPerPixelGridFit = 1;
inline constexpr int TextRenderingHintSingleBitPerPixel = 2;
inline constexpr int MatrixOrderPrepend = 0;
inline constexpr int MatrixOrderAppend = 1;
inline constexpr int CombineModeReplace = 0;
inline constexpr int CombineModeIntersect = 1;
inline constexpr int CombineModeUnion = 2;
inline constexpr int CombineModeXor = 3;
inline constexpr int CombineModeExclude = 4;
inline constexpr int CombineModeComplement = 5;
inline constexpr int StringAlignmentNear = 0;
inline constexpr int StringAlignmentCenter = 1;
inline constexpr int StringAlignmentFar = 2;
inline constexpr int StringFormatFlagsMeasureTrailingSpaces = 0x0800;
inline constexpr int StringFormatFlagsNoWrap = 0x1000;
inline constexpr int DashStyleSolid = 0;
inline constexpr int DashStyleCustom = 5;
inline constexpr int LineCapFlat = 0;
inline constexpr int LineCapSquare = 1;
inline constexpr int LineCapRound = 2;
inline constexpr int LineCapAnchorMask = 0xF0;
inline constexpr int LineJoinMiter = 0;
inline constexpr int LineJoinBevel = 1;
inline constexpr int LineJoinRound = 2;
inline constexpr int LineJoinMiterClipped = 3;
inline constexpr int WrapModeTile = 0;
inline constexpr int ImageLockModeRead = 1;
inline constexpr int ImageLockModeWrite = 2;
inline constexpr int MetafileTypeEmfPlusOnly = 4;
inline constexpr int MetafileFrameUnitPixel = 2;
inline constexpr int ColorAdjustTypeDefault = 0;
inline constexpr int ColorAdjustTypeBitmap = 1;
inline constexpr int ColorMatrixFlagsDefault = 0;

// Objects the flat functions make and take (platform/gdiplus/GdiPlusObjects.h).
struct GpPen;
struct GpBrush;
struct GpFontFamily;
struct GpFont;
struct GpStringFormat;
struct GpImageAttributes;
struct GpImage;
struct GpPath;
struct GpRegion;
struct GpGraphics;
struct GpFontCollection;

// What starting the interface takes and gives.
struct GdiplusStartupInput
{
  std::uint32_t GdiplusVersion = 1;
  void *DebugEventCallback = nullptr;
  bool SuppressBackgroundThread = false;
  bool SuppressExternalCodecs = false;
};

struct GdiplusStartupOutput
{
  void *NotificationHook = nullptr;
  void *NotificationUnhook = nullptr;
};

} // namespace GdiPlus
