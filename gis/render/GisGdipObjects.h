#pragma once

#include "gis/render/GisGdipTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Object.h"

#include <QString>

#include <span>

class QIODevice;
class TGIS_GdipGraphics;

// The object layer over the antialiased drawing interface: one class per kind of object, each
// owning exactly one native object made by its constructor and released by its destructor. Every
// call keeps the status of its flat call in the object; nothing is raised. An object whose native
// object could not be made passes nil on, and its calls answer a failure status.

// The native object of a layer object, nil for nil: what the interface is given for an object
// argument that may be nil.
template <typename T>
auto GisGdipNative(const T *object) -> decltype(object->Native())
{
  return object ? object->Native() : nullptr;
}

// What every object of the layer keeps: the status of its last call.
class TGIS_GdipBase : public TObject
{
public:
  // Stores the status and returns it.
  TGIS_GdipStatus SetStatus(TGIS_GdipStatus value)
  {
    lastResult = value;
    return value;
  }
  TGIS_GdipStatus LastResult() const { return lastResult; }

protected:
  TGIS_GdipStatus lastResult = GdiPlus::Ok;
};

class TGIS_GdipBrush : public TGIS_GdipBase
{
public:
  ~TGIS_GdipBrush() override;
  GdiPlus::GpBrush *Native() const { return nativeBrush; }

protected:
  TGIS_GdipBrush() = default;
  GdiPlus::GpBrush *nativeBrush = nullptr;
};

class TGIS_GdipSolidBrush : public TGIS_GdipBrush
{
public:
  explicit TGIS_GdipSolidBrush(TColor color);
};

// Only the lines are drawn: the ground between them stays transparent whatever backColor says.
class TGIS_GdipHatchBrush : public TGIS_GdipBrush
{
public:
  TGIS_GdipHatchBrush(TGIS_GdipHatchStyle hatchStyle, TColor foreColor, TColor backColor);
};

class TGIS_GdipImage;

class TGIS_GdipTextureBrush : public TGIS_GdipBrush
{
public:
  explicit TGIS_GdipTextureBrush(TGIS_GdipImage *image);
  // Moves the first tile's corner to (dx, dy).
  void TranslateTransform(float dx, float dy);
};

class TGIS_GdipPen : public TGIS_GdipBase
{
public:
  TGIS_GdipPen(TColor color, float width);
  TGIS_GdipPen(TGIS_GdipBrush *brush, float width);
  ~TGIS_GdipPen() override;

  TGIS_GdipDashStyle DashStyle();
  void SetDashStyle(TGIS_GdipDashStyle value);
  void SetLineJoin(TGIS_GdipLineJoin value);
  int EndCap();
  void SetEndCap(int value);
  void SetStartCap(int value);
  void SetDashPattern(std::span<const float> dashes);

  GdiPlus::GpPen *Native() const { return nativePen; }

private:
  GdiPlus::GpPen *nativePen = nullptr;
};

class TGIS_GdipFontFamily : public TGIS_GdipBase
{
public:
  explicit TGIS_GdipFontFamily(const QString &name);
  ~TGIS_GdipFontFamily() override;

  // The shared generic sans-serif family (never freed by its users).
  static TGIS_GdipFontFamily *GenericSansSerif();

  bool IsStyleAvailable(int style);
  int GetCellAscent(int style);
  int GetCellDescent(int style);
  // The kept status, which is reset to Ok.
  TGIS_GdipStatus GetLastStatus();

  GdiPlus::GpFontFamily *Native() const { return nativeFamily; }

private:
  struct TShared
  {
  };
  explicit TGIS_GdipFontFamily(TShared);
  friend struct TGIS_GdipShared;
  GdiPlus::GpFontFamily *nativeFamily = nullptr;
};

class TGIS_GdipFont : public TGIS_GdipBase
{
public:
  // A family not installed gives the generic sans-serif family; FontStyleNotFound is left for the
  // caller to try other styles.
  TGIS_GdipFont(const QString &familyName, float emSize, int style, TGIS_GdipUnit unit);
  ~TGIS_GdipFont() override;

  float GetHeight(TGIS_GdipGraphics *graphics);
  TGIS_GdipStatus GetLastStatus();
  TGIS_GdipFontFamily *FontFamily() const { return oFontFamily; }

  GdiPlus::GpFont *Native() const { return nativeFont; }

private:
  GdiPlus::GpFont *nativeFont = nullptr;
  TGIS_GdipFontFamily *oFontFamily = nullptr;
  bool fontFamily_created = false;
};

class TGIS_GdipStringFormat : public TGIS_GdipBase
{
public:
  TGIS_GdipStringFormat(int formatFlags, std::uint16_t language);
  // A copy of the format.
  explicit TGIS_GdipStringFormat(const TGIS_GdipStringFormat *format);
  ~TGIS_GdipStringFormat() override;

  // The shared generic typographic format (never freed by its users).
  static TGIS_GdipStringFormat *GenericTypographic();

  int FormatFlags();
  void SetFormatFlags(int value);
  TGIS_GdipStringAlignment Alignment();
  void SetAlignment(TGIS_GdipStringAlignment value);
  TGIS_GdipStringAlignment LineAlignment();
  void SetLineAlignment(TGIS_GdipStringAlignment value);

  GdiPlus::GpStringFormat *Native() const { return nativeFormat; }

private:
  struct TShared
  {
  };
  explicit TGIS_GdipStringFormat(TShared);
  friend struct TGIS_GdipShared;
  GdiPlus::GpStringFormat *nativeFormat = nullptr;
};

class TGIS_GdipImageAttributes : public TGIS_GdipBase
{
public:
  TGIS_GdipImageAttributes();
  ~TGIS_GdipImageAttributes() override;

  void SetColorMatrix(const TGIS_GdipColorMatrix &newColorMatrix, TGIS_GdipColorMatrixFlags mode,
                      TGIS_GdipColorAdjustType type);
  void SetColorKey(TColor colorLow, TColor colorHigh, TGIS_GdipColorAdjustType type);

  GdiPlus::GpImageAttributes *Native() const { return nativeImageAttr; }

private:
  GdiPlus::GpImageAttributes *nativeImageAttr = nullptr;
};

class TGIS_GdipImage : public TGIS_GdipBase
{
public:
  ~TGIS_GdipImage() override;

  int Width();
  int Height();
  int PixelFormat();

  GdiPlus::GpImage *Native() const { return nativeImage; }

protected:
  TGIS_GdipImage() = default;
  GdiPlus::GpImage *nativeImage = nullptr;
};

class TGIS_GdipBitmap : public TGIS_GdipImage
{
public:
  // A missing or unreadable picture gives a bitmap without an image and a failure status.
  explicit TGIS_GdipBitmap(const QString &filename);
  explicit TGIS_GdipBitmap(QIODevice *stream);
  // 32-bit ARGB, fully transparent.
  TGIS_GdipBitmap(int width, int height);
  // A copy of the platform bitmap.
  TGIS_GdipBitmap(HBITMAP hbm, HPALETTE hpal);

  // The rectangle's values are taken as X, Y, width and height (callers lock from (0, 0)).
  TGIS_GdipBitmapData LockBits(const TRect &rect, std::uint32_t flags, int format);
  void UnlockBits(TGIS_GdipBitmapData &lockedBitmapData);
  void SetResolution(int dpi);
  // Physical pixels per logical one: graphics on the bitmap and its drawing count in logical pixels.
  void SetDevicePixelRatio(double ratio);
};

class TGIS_GdipMetafile : public TGIS_GdipImage
{
public:
  // Windows metafiles are not read: NotImplemented.
  TGIS_GdipMetafile(std::uintptr_t hmetafile, const TGIS_GdipWmfPlaceableFileHeader &wmfHeader, bool deleteWmf);
  // A new recording of the frame.
  TGIS_GdipMetafile(HDC referenceDc, const TRect &frame, int frameUnit, int type);
};

class TGIS_GdipGraphicsPath : public TGIS_GdipBase
{
public:
  explicit TGIS_GdipGraphicsPath(TGIS_GdipFillMode fillMode);
  ~TGIS_GdipGraphicsPath() override;

  void AddLines(std::span<const TPoint> points);
  void AddPolygon(std::span<const TPoint> points);
  void AddRectangle(const TRect &rect);
  void CloseFigure();
  void StartFigure();
  void Widen(TGIS_GdipPen *pen);

  GdiPlus::GpPath *Native() const { return nativePath; }

private:
  GdiPlus::GpPath *nativePath = nullptr;
};

class TGIS_GdipRegion : public TGIS_GdipBase
{
public:
  explicit TGIS_GdipRegion(const TRect &rect);
  explicit TGIS_GdipRegion(TGIS_GdipGraphicsPath *path);
  // Takes the area of the platform region and deletes the handle: the caller must not use it again.
  explicit TGIS_GdipRegion(HRGN hrgn);
  // A copy.
  explicit TGIS_GdipRegion(const TGIS_GdipRegion *region);
  ~TGIS_GdipRegion() override;

  TGIS_GdipRegion *Clone() const;
  TRect GetBounds(TGIS_GdipGraphics *g);
  // A new platform region the caller gives back with ReleaseHrgn.
  HRGN GetHrgn(TGIS_GdipGraphics *g);
  void ReleaseHrgn(HRGN hrgn);
  void XorEx(TGIS_GdipRegion *region);

  GdiPlus::GpRegion *Native() const { return nativeRegion; }

private:
  GdiPlus::GpRegion *nativeRegion = nullptr;
};

// Starts the interface when the program starts (nothing to do but to keep the token).
void GisGdiPlusStartup();
// Frees the shared family and format; call at program end while the application object stands.
void GisGdiPlusShutdown();
