/*
 * Wraps the native GDI+ brushes, pens, fonts, string formats, images, paths and regions in classes
 * that create the native object in the constructor and free it in the destructor. Constructors do
 * not throw on a native failure; they record it through SetStatus, and the status has to be read
 * to notice it. GisGdiPlusStartup must run before the first object is made, and objects must be
 * gone before GisGdiPlusShutdown, since their destructors still call GDI+. One generic sans serif
 * family and one typographic format are shared by the whole process, and fonts fall back to that
 * family when the requested one cannot be used.
 */
#include "gis/render/GisGdipObjects.h"

#include "gis/render/GisGdipGraphics.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdiplus/GdiPlus.h"

#include <memory>

using namespace GdiPlus;

// The process-wide generic family and typographic format, made together on first use (a first use
// on two threads at once is safe) and freed by GisGdiPlusShutdown.
struct TGIS_GdipShared
{
  // Runs once per process, so GDI+ must already be started: objects that fail to be created here
  // are not tried again.
  TGIS_GdipShared()
      : Family(new TGIS_GdipFontFamily(TGIS_GdipFontFamily::TShared{})),
        Format(new TGIS_GdipStringFormat(TGIS_GdipStringFormat::TShared{}))
  {
  }
  std::unique_ptr<TGIS_GdipFontFamily> Family;
  std::unique_ptr<TGIS_GdipStringFormat> Format;

  static TGIS_GdipShared &Instance()
  {
    static TGIS_GdipShared shared;
    return shared;
  }
};

namespace {

// Returned by reference so that startup can write the token and shutdown can read it. There is
// room for one token only, so a second startup would overwrite the first; call startup and
// shutdown as a single pair.
std::uintptr_t &StartupToken()
{
  static std::uintptr_t token = 0;
  return token;
}

} // namespace

void GisGdiPlusStartup()
{
  const GdiplusStartupInput input{1, nullptr, true, false};
  GdiplusStartupOutput output;
  GdiplusStartup(&StartupToken(), &input, &output);
}

void GisGdiPlusShutdown()
{
  // If nothing used the shared objects before, this call creates them just to free them below.
  TGIS_GdipShared &shared = TGIS_GdipShared::Instance();
  // Both must go before GdiplusShutdown, because their destructors call into GDI+. The static
  // holder itself lives on with null pointers, so the generic getters return null from here on,
  // even after another startup.
  shared.Family.reset();
  shared.Format.reset();
  GdiplusShutdown(StartupToken());
}

// Brushes -----------------------------------------------------------------------------------------

TGIS_GdipBrush::~TGIS_GdipBrush()
{
  if (nativeBrush)
    GdipDeleteBrush(nativeBrush);
}

TGIS_GdipSolidBrush::TGIS_GdipSolidBrush(TColor color)
{
  SetStatus(GdipCreateSolidFill(GisGdipColor(color), &nativeBrush));
}

TGIS_GdipHatchBrush::TGIS_GdipHatchBrush(TGIS_GdipHatchStyle hatchStyle, TColor foreColor, TColor /*backColor*/)
{
  // The background is ARGB with alpha 0, so the gaps between hatch lines let the drawing
  // underneath show through.
  SetStatus(GdipCreateHatchBrush(hatchStyle, GisGdipColor(foreColor), 0x00FFFFFF, &nativeBrush));
}

TGIS_GdipTextureBrush::TGIS_GdipTextureBrush(TGIS_GdipImage *image)
{
  // Tiling repeats the image in both directions without mirroring it.
  SetStatus(GdipCreateTexture(GisGdipNative(image), WrapModeTile, &nativeBrush));
}

// Moves the origin of the tiling, not the filled shape: with a 16 unit tile and dx 4, tiles start
// at 4, 20, 36. Prepending applies the shift before whatever transform the brush already has, so
// repeated calls add up.
void TGIS_GdipTextureBrush::TranslateTransform(float dx, float dy)
{
  SetStatus(GdipTranslateTextureTransform(nativeBrush, dx, dy, MatrixOrderPrepend));
}

// Pen ---------------------------------------------------------------------------------------------

TGIS_GdipPen::TGIS_GdipPen(TColor color, float width)
{
  // The width is in world units, so it follows the transform and page unit of the surface drawn
  // on.
  SetStatus(GdipCreatePen1(GisGdipColor(color), width, gisGdipUnitWorld, &nativePen));
}

TGIS_GdipPen::TGIS_GdipPen(TGIS_GdipBrush *brush, float width)
{
  SetStatus(GdipCreatePen2(GisGdipNative(brush), width, gisGdipUnitWorld, &nativePen));
}

TGIS_GdipPen::~TGIS_GdipPen()
{
  if (nativePen)
    GdipDeletePen(nativePen);
}

TGIS_GdipDashStyle TGIS_GdipPen::DashStyle()
{
  int style = 0;
  SetStatus(GdipGetPenDashStyle(nativePen, &style));
  return static_cast<TGIS_GdipDashStyle>(style);
}

void TGIS_GdipPen::SetDashStyle(TGIS_GdipDashStyle value)
{
  SetStatus(GdipSetPenDashStyle(nativePen, value));
}

void TGIS_GdipPen::SetLineJoin(TGIS_GdipLineJoin value)
{
  SetStatus(GdipSetPenLineJoin(nativePen, value));
}

int TGIS_GdipPen::EndCap()
{
  int cap = 0;
  SetStatus(GdipGetPenEndCap(nativePen, &cap));
  return cap;
}

void TGIS_GdipPen::SetEndCap(int value)
{
  SetStatus(GdipSetPenEndCap(nativePen, value));
}

void TGIS_GdipPen::SetStartCap(int value)
{
  SetStatus(GdipSetPenStartCap(nativePen, value));
}

// Lengths alternate between dash and gap and are multiples of the pen width: 3, 1 on a pen of
// width 2 draws 6 units and skips 2. Setting a pattern also switches the pen to the custom dash
// style.
void TGIS_GdipPen::SetDashPattern(std::span<const float> dashes)
{
  SetStatus(GdipSetPenDashArray(nativePen, dashes.data(), static_cast<int>(dashes.size())));
}

// Font family -------------------------------------------------------------------------------------

TGIS_GdipFontFamily::TGIS_GdipFontFamily(const QString &name)
{
  // The null collection means the installed fonts are searched. An unknown name is reported in the
  // status, which TGIS_GdipFont checks before it falls back.
  SetStatus(GdipCreateFontFamilyFromName(reinterpret_cast<const char16_t *>(name.utf16()), nullptr, &nativeFamily));
}

TGIS_GdipFontFamily::TGIS_GdipFontFamily(TShared)
{
  SetStatus(GdipGetGenericFontFamilySansSerif(&nativeFamily));
}

TGIS_GdipFontFamily::~TGIS_GdipFontFamily()
{
  if (nativeFamily)
    GdipDeleteFontFamily(nativeFamily);
}

// The object stays owned by TGIS_GdipShared and must not be deleted by the caller. Null after
// shutdown.
TGIS_GdipFontFamily *TGIS_GdipFontFamily::GenericSansSerif()
{
  return TGIS_GdipShared::Instance().Family.get();
}

bool TGIS_GdipFontFamily::IsStyleAvailable(int style)
{
  int available = 0;
  SetStatus(GdipIsStyleAvailable(nativeFamily, style, &available));
  return available != 0;
}

// In the font's design units, not pixels. Scale by em size over em height: 1800 in an em height of
// 2000 is 18 at size 20.
int TGIS_GdipFontFamily::GetCellAscent(int style)
{
  std::uint16_t ascent = 0;
  SetStatus(GdipGetCellAscent(nativeFamily, style, &ascent));
  return ascent;
}

int TGIS_GdipFontFamily::GetCellDescent(int style)
{
  std::uint16_t descent = 0;
  SetStatus(GdipGetCellDescent(nativeFamily, style, &descent));
  return descent;
}

// Returns the status and resets it to Ok, so each failure is reported once.
TGIS_GdipStatus TGIS_GdipFontFamily::GetLastStatus()
{
  const TGIS_GdipStatus status = lastResult;
  lastResult = Ok;
  return status;
}

// Font --------------------------------------------------------------------------------------------

TGIS_GdipFont::TGIS_GdipFont(const QString &familyName, float emSize, int style, TGIS_GdipUnit unit)
{
  // A character height can come in negative, as TGIS_Font keeps it, while the native size must be
  // positive: -13 becomes 13.
  if (emSize < 0)
    emSize = -emSize;
  oFontFamily = new TGIS_GdipFontFamily(familyName);
  SetStatus(oFontFamily->LastResult());
  if (lastResult == Ok) {
    // Marks the family as owned by this font; the destructor deletes it only when this is set.
    fontFamily_created = true;
  } else {
    // The failed family is deleted at once, and the flag stays unset because its replacement is
    // the shared one.
    delete oFontFamily;
    oFontFamily = TGIS_GdipFontFamily::GenericSansSerif();
    // Happens once GisGdiPlusShutdown has released the shared family.
    if (!oFontFamily) {
      SetStatus(GdiplusNotInitialized);
      return;
    }
    if (SetStatus(oFontFamily->LastResult()) != Ok)
      return;
  }
  SetStatus(GdipCreateFont(oFontFamily->Native(), emSize, style, unit, &nativeFont));
  // A missing style ends here too: the requested family is kept and the caller finds
  // FontStyleNotFound in the status. Other failures go on to the generic family.
  if (lastResult == Ok || lastResult == FontStyleNotFound)
    return;
  // The owned family has to be deleted and the flag cleared before the pointer moves to the shared
  // family; otherwise the destructor would delete an object the whole process uses.
  if (fontFamily_created) {
    delete oFontFamily;
    fontFamily_created = false;
  }
  oFontFamily = TGIS_GdipFontFamily::GenericSansSerif();
  if (oFontFamily && oFontFamily->LastResult() == Ok)
    SetStatus(GdipCreateFont(oFontFamily->Native(), emSize, style, unit, &nativeFont));
}

TGIS_GdipFont::~TGIS_GdipFont()
{
  if (nativeFont)
    GdipDeleteFont(nativeFont);
  if (fontFamily_created)
    delete oFontFamily;
}

// Gives the line spacing as measured for that graphics, which is generally more than the em size.
float TGIS_GdipFont::GetHeight(TGIS_GdipGraphics *graphics)
{
  float height = 0;
  SetStatus(GdipGetFontHeight(nativeFont, GisGdipNative(graphics), &height));
  return height;
}

TGIS_GdipStatus TGIS_GdipFont::GetLastStatus()
{
  const TGIS_GdipStatus status = lastResult;
  lastResult = Ok;
  return status;
}

// String format -----------------------------------------------------------------------------------

TGIS_GdipStringFormat::TGIS_GdipStringFormat(int formatFlags, std::uint16_t language)
{
  SetStatus(GdipCreateStringFormat(formatFlags, language, &nativeFormat));
}

// Makes an independent copy. Use it to start from GenericTypographic and then change flags or
// alignment without touching the shared format.
TGIS_GdipStringFormat::TGIS_GdipStringFormat(const TGIS_GdipStringFormat *format)
{
  SetStatus(GdipCloneStringFormat(GisGdipNative(format), &nativeFormat));
}

TGIS_GdipStringFormat::TGIS_GdipStringFormat(TShared)
{
  SetStatus(GdipStringFormatGetGenericTypographic(&nativeFormat));
}

TGIS_GdipStringFormat::~TGIS_GdipStringFormat()
{
  if (nativeFormat)
    GdipDeleteStringFormat(nativeFormat);
}

// Shared and owned by TGIS_GdipShared: a setter called on it changes the format for every user in
// the process. Null after shutdown.
TGIS_GdipStringFormat *TGIS_GdipStringFormat::GenericTypographic()
{
  return TGIS_GdipShared::Instance().Format.get();
}

int TGIS_GdipStringFormat::FormatFlags()
{
  int flags = 0;
  SetStatus(GdipGetStringFormatFlags(nativeFormat, &flags));
  return flags;
}

void TGIS_GdipStringFormat::SetFormatFlags(int value)
{
  SetStatus(GdipSetStringFormatFlags(nativeFormat, value));
}

TGIS_GdipStringAlignment TGIS_GdipStringFormat::Alignment()
{
  int align = 0;
  SetStatus(GdipGetStringFormatAlign(nativeFormat, &align));
  return static_cast<TGIS_GdipStringAlignment>(align);
}

void TGIS_GdipStringFormat::SetAlignment(TGIS_GdipStringAlignment value)
{
  SetStatus(GdipSetStringFormatAlign(nativeFormat, value));
}

// Places the block of lines within the layout rectangle, across the reading direction, while
// Alignment works along it.
TGIS_GdipStringAlignment TGIS_GdipStringFormat::LineAlignment()
{
  int align = 0;
  SetStatus(GdipGetStringFormatLineAlign(nativeFormat, &align));
  return static_cast<TGIS_GdipStringAlignment>(align);
}

void TGIS_GdipStringFormat::SetLineAlignment(TGIS_GdipStringAlignment value)
{
  SetStatus(GdipSetStringFormatLineAlign(nativeFormat, value));
}

// Image attributes and images ---------------------------------------------------------------------

TGIS_GdipImageAttributes::TGIS_GdipImageAttributes()
{
  SetStatus(GdipCreateImageAttributes(&nativeImageAttr));
}

TGIS_GdipImageAttributes::~TGIS_GdipImageAttributes()
{
  if (nativeImageAttr)
    GdipDisposeImageAttributes(nativeImageAttr);
}

void TGIS_GdipImageAttributes::SetColorMatrix(const TGIS_GdipColorMatrix &newColorMatrix,
                                              TGIS_GdipColorMatrixFlags mode, TGIS_GdipColorAdjustType type)
{
  const TGIS_GdipColorMatrix copy = newColorMatrix;
  // The true switches the matrix on for the given adjust type; the null stands for the separate
  // grey matrix, which is not used.
  SetStatus(GdipSetImageAttributesColorMatrix(nativeImageAttr, type, true, &copy, nullptr, mode));
}

// Pixels whose components all lie between the two colours are drawn transparent; passing the same
// colour twice knocks out just that one.
void TGIS_GdipImageAttributes::SetColorKey(TColor colorLow, TColor colorHigh, TGIS_GdipColorAdjustType type)
{
  SetStatus(
      GdipSetImageAttributesColorKeys(nativeImageAttr, type, true, GisGdipColor(colorLow), GisGdipColor(colorHigh)));
}

// Serves bitmaps and metafiles alike, since their constructors store the handle in the same
// nativeImage.
TGIS_GdipImage::~TGIS_GdipImage()
{
  if (nativeImage)
    GdipDisposeImage(nativeImage);
}

int TGIS_GdipImage::Width()
{
  std::uint32_t width = 0;
  SetStatus(GdipGetImageWidth(nativeImage, &width));
  return static_cast<int>(width);
}

int TGIS_GdipImage::Height()
{
  std::uint32_t height = 0;
  SetStatus(GdipGetImageHeight(nativeImage, &height));
  return static_cast<int>(height);
}

int TGIS_GdipImage::PixelFormat()
{
  std::int32_t format = 0;
  SetStatus(GdipGetImagePixelFormat(nativeImage, &format));
  return format;
}

TGIS_GdipBitmap::TGIS_GdipBitmap(const QString &filename)
{
  SetStatus(GdipCreateBitmapFromFile(reinterpret_cast<const char16_t *>(filename.utf16()), &nativeImage));
}

TGIS_GdipBitmap::TGIS_GdipBitmap(QIODevice *stream)
{
  SetStatus(GdipCreateBitmapFromStream(stream, &nativeImage));
}

TGIS_GdipBitmap::TGIS_GdipBitmap(int width, int height)
{
  // Stride 0 with no pixel pointer makes GDI+ allocate and own the pixels.
  SetStatus(GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &nativeImage));
}

// Both handles remain the caller's to delete, unlike the region constructor below, which consumes
// its handle.
TGIS_GdipBitmap::TGIS_GdipBitmap(HBITMAP hbm, HPALETTE hpal)
{
  SetStatus(GdipCreateBitmapFromHBITMAP(hbm, hpal, &nativeImage));
}

TGIS_GdipBitmapData TGIS_GdipBitmap::LockBits(const TRect &rect, std::uint32_t flags, int format)
{
  const GpRect area = {rect.Left, rect.Top, rect.Right, rect.Bottom};
  TGIS_GdipBitmapData data = {};
  SetStatus(GdipBitmapLockBits(nativeImage, &area, static_cast<int>(flags), format, &data));
  return data;
}

// Pass the same data that LockBits returned; its pixel pointer must not be used afterwards.
void TGIS_GdipBitmap::UnlockBits(TGIS_GdipBitmapData &lockedBitmapData)
{
  SetStatus(GdipBitmapUnlockBits(nativeImage, &lockedBitmapData));
}

void TGIS_GdipBitmap::SetResolution(int dpi)
{
  SetStatus(GdipBitmapSetResolution(nativeImage, static_cast<float>(dpi), static_cast<float>(dpi)));
}

void TGIS_GdipBitmap::SetDevicePixelRatio(double ratio)
{
  SetStatus(GdipBitmapSetDevicePixelRatio(nativeImage, ratio));
}

// With deleteWmf true the native metafile takes over the handle and deletes it with itself; with
// false the caller must still free it.
TGIS_GdipMetafile::TGIS_GdipMetafile(std::uintptr_t hmetafile, const TGIS_GdipWmfPlaceableFileHeader &wmfHeader,
                                     bool deleteWmf)
{
  SetStatus(GdipCreateMetafileFromWmf(hmetafile, deleteWmf, &wmfHeader, &nativeImage));
}

// Opens a metafile for recording. Drawing goes in through a TGIS_GdipGraphics made on this object,
// and that graphics must be destroyed to finish the recording before the metafile is played.
TGIS_GdipMetafile::TGIS_GdipMetafile(HDC referenceDc, const TRect &frame, int frameUnit, int type)
{
  const GpRect rect = GisGdipRect(frame);
  SetStatus(GdipRecordMetafileI(referenceDc, type, &rect, frameUnit, nullptr, &nativeImage));
}

// Paths and regions -------------------------------------------------------------------------------

TGIS_GdipGraphicsPath::TGIS_GdipGraphicsPath(TGIS_GdipFillMode fillMode)
{
  SetStatus(GdipCreatePath(fillMode, &nativePath));
}

TGIS_GdipGraphicsPath::~TGIS_GdipGraphicsPath()
{
  if (nativePath)
    GdipDeletePath(nativePath);
}

// Continues the open figure: if it already has points, a line joins its last point to the first
// new one. Call StartFigure first to keep the pieces apart.
void TGIS_GdipGraphicsPath::AddLines(std::span<const TPoint> points)
{
  SetStatus(GdipAddPathLine2I(nativePath, GisGdipPoints(points), static_cast<int>(points.size())));
}

void TGIS_GdipGraphicsPath::AddPolygon(std::span<const TPoint> points)
{
  SetStatus(GdipAddPathPolygonI(nativePath, GisGdipPoints(points), static_cast<int>(points.size())));
}

void TGIS_GdipGraphicsPath::AddRectangle(const TRect &rect)
{
  const GpRect r = GisGdipRect(rect);
  SetStatus(GdipAddPathRectangleI(nativePath, r.X, r.Y, r.Width, r.Height));
}

// Joins the last point to the first and ends the figure, while StartFigure begins a new one and
// leaves the old one open.
void TGIS_GdipGraphicsPath::CloseFigure()
{
  SetStatus(GdipClosePathFigure(nativePath));
}

void TGIS_GdipGraphicsPath::StartFigure()
{
  SetStatus(GdipStartPathFigure(nativePath));
}

void TGIS_GdipGraphicsPath::Widen(TGIS_GdipPen *pen)
{
  // Replaces the path with the outline of its stroke. Curves become line segments that stray at
  // most 0.25 from the true curve; no matrix is applied.
  SetStatus(GdipWidenPath(nativePath, GisGdipNative(pen), nullptr, 0.25f));
}

TGIS_GdipRegion::TGIS_GdipRegion(const TRect &rect)
{
  const GpRect r = GisGdipRect(rect);
  SetStatus(GdipCreateRegionRectI(&r, &nativeRegion));
}

// What counts as inside follows the fill mode the path was created with.
TGIS_GdipRegion::TGIS_GdipRegion(TGIS_GdipGraphicsPath *path)
{
  SetStatus(GdipCreateRegionPath(GisGdipNative(path), &nativeRegion));
}

TGIS_GdipRegion::TGIS_GdipRegion(HRGN hrgn)
{
  SetStatus(GdipCreateRegionHrgn(hrgn, &nativeRegion));
  // Takes ownership of the handle: the native region holds its own copy, and the handle is deleted
  // even if that copy failed. The caller must not use or delete it again.
  Gdi::DeleteObject(hrgn);
}

TGIS_GdipRegion::TGIS_GdipRegion(const TGIS_GdipRegion *region)
{
  SetStatus(GdipCloneRegion(GisGdipNative(region), &nativeRegion));
}

TGIS_GdipRegion::~TGIS_GdipRegion()
{
  if (nativeRegion)
    GdipDeleteRegion(nativeRegion);
}

// The caller owns the returned object and must delete it.
TGIS_GdipRegion *TGIS_GdipRegion::Clone() const
{
  return new TGIS_GdipRegion(this);
}

// The graphics is needed because its transform and page unit determine the bounds.
TRect TGIS_GdipRegion::GetBounds(TGIS_GdipGraphics *g)
{
  GpRectF bounds = {};
  SetStatus(GdipGetRegionBounds(nativeRegion, GisGdipNative(g), &bounds));
  return GisGdipRectFToRect(bounds);
}

// The handle is a new platform region in device coordinates that the caller must hand to
// ReleaseHrgn. It is null for an infinite region.
HRGN TGIS_GdipRegion::GetHrgn(TGIS_GdipGraphics *g)
{
  HRGN hrgn = nullptr;
  SetStatus(GdipGetRegionHRgn(nativeRegion, GisGdipNative(g), &hrgn));
  return hrgn;
}

void TGIS_GdipRegion::ReleaseHrgn(HRGN hrgn)
{
  Gdi::DeleteObject(hrgn);
}

// Keeps what lies in exactly one of the two regions: x 0 to 10 with 5 to 15 leaves 0 to 5 and 10
// to 15. Only this region changes.
void TGIS_GdipRegion::XorEx(TGIS_GdipRegion *region)
{
  SetStatus(GdipCombineRegionRegion(nativeRegion, GisGdipNative(region), CombineModeXor));
}
