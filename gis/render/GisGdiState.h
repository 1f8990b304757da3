#pragma once

#include "gis/core/GisBaseObject.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/Graphics.h"

#include <cstdint>
#include <memory>

class TBitmap;
class TFont;
struct TBrush;
struct TPen;

// The drawing state of a canvas: pen, brush and font. Callers set properties, then call a
// primitive; the back end rebuilds its native object only when the state object is marked changed,
// and every setter marks it only on a real change.

// The brush that paints a wide pen: style 0 solid, 1 null, 2 hatched, 3 pattern; hatch is the hatch
// index 0 to 5 when hatched, the pattern bitmap's handle when pattern.
struct TGIS_LogBrush
{
  std::uint32_t style;
  TColor color;
  HBITMAP hatch;
};

inline bool operator==(const TGIS_LogBrush &a, const TGIS_LogBrush &b)
{
  return a.style == b.style && a.color == b.color && a.hatch == b.hatch;
}

class TGIS_Pen : public TGIS_ObjectDisposable
{
public:
  TGIS_Pen();

  // Black, width 1, solid, copy mode, end cap and join 0, log brush solid in the colour; changed.
  void Reset();
  void Assign(const TGIS_Pen &source);
  void Assign(const TPen &source);
  // Solid, in the pen colour, no hatch.
  TGIS_LogBrush ResetLogBrush() const;

  TColor Color() const { return FColor; }
  // Also the log brush's colour.
  void SetColor(TColor value);
  int Width() const { return FWidth; }
  void SetWidth(int value);
  // The stored platform style code (solid 0 ... user 7, alternate 8).
  int Style() const { return FStyle; }
  void SetStyle(TPenStyle value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode value);
  int EndCap() const { return FEndCap; }
  void SetEndCap(int value);
  int Join() const { return FJoin; }
  const TGIS_LogBrush &LogBrush() const { return FLogBrush; }
  // Also sets Color to the log brush's colour.
  void SetLogBrush(const TGIS_LogBrush &value);

  bool Changed() const { return FChanged; }

protected:
  TColor FColor = clBlack;
  int FWidth = 1;
  int FStyle = 0;
  TPenMode FMode = pmCopy;
  int FEndCap = 0;
  int FJoin = 0;
  TGIS_LogBrush FLogBrush = {0, clBlack, 0};
  bool FChanged = false;
  bool FExSelected = false;
};

class TGIS_Brush : public TGIS_ObjectDisposable
{
public:
  TGIS_Brush();

  // White, solid, hatch 0; changed.
  void Reset();
  void Assign(const TGIS_Brush &source);
  void Assign(const TBrush &source);
  HBITMAP GetHbitmap() const { return FHatch; }
  // A pattern brush of the bitmap the handle names.
  void SetHbitmap(HBITMAP handle);

  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  // A hatched brush reads as hatch + 2; otherwise the stored style (a pattern reads as 3).
  TBrushStyle Style() const;
  void SetStyle(TBrushStyle value);
  // Write only: the bitmap's handle as the pattern.
  void SetBitmap(TBitmap *bitmap);

  // The stored platform style (0 solid, 1 null, 2 hatched, 3 pattern).
  int NativeStyle() const { return FStyle; }
  bool Changed() const { return FChanged; }

protected:
  TColor FColor = clWhite;
  int FStyle = 0;
  HBITMAP FHatch = 0;
  bool FChanged = false;
};

class TGIS_Font : public TGIS_ObjectDisposable
{
public:
  // "MS Sans Serif", character set 1, the window-text colour, 8 points at the resolution (0 or
  // below is taken as 96), upright, bold, default pitch; not changed.
  explicit TGIS_Font(int pixelsPerInch);
  ~TGIS_Font() override;

  // Face, character set, colour, orientation, style and pitch back to the defaults; size and
  // resolution kept; changed.
  void Reset();
  // Name, size, character set, colour (through GisNonZeroColor), pitch, style and orientation.
  void Assign(const TGIS_Font &source);
  void Assign(const TFont &source);

  // Remember and compare the attributes that shape a back end's native font.
  virtual void SaveState();
  virtual bool IsStateChanged() const;

  const TFontName &Name() const { return FName; }
  // An empty name or the current one is ignored.
  void SetName(const TFontName &value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset value);
  TColor Color() const { return FColor; }
  // Never marks the font changed: the colour is applied when drawing.
  void SetColor(TColor value);
  // Pixels, negative (a character height).
  int Height() const { return FHeight; }
  int Orientation() const { return FOrientation; }
  void SetOrientation(int value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch value);
  // Points: -MulDiv(Height, 72, PixelsPerInch); writing sets Height to -MulDiv(size, PixelsPerInch, 72).
  int Size() const;
  void SetSize(int value);
  int PixelsPerInch() const { return FPixelsPerInch; }
  // Keeps the size in points; 0 or below is taken as 96.
  void SetPixelsPerInch(int value);
  // The owned platform font with this font's attributes copied in.
  TFont *Vcl();

  bool Changed() const { return FChanged; }

protected:
  void SetHeight(int value);

  TFontName FName;
  TFontCharset FCharset = 1;
  TColor FColor = clWindowText;
  int FHeight = 0;
  int FOrientation = 0;
  TFontStyles FStyle = fsBold;
  TFontPitch FPitch = fpDefault;
  int FPixelsPerInch = 96;
  bool FChanged = false;
  std::unique_ptr<TFont> FVcl;
};
