#pragma once

#include "gis/render/GisSymbols.h"

#include <memory>
#include <vector>

struct TGIS_CgmDrawing;

// A Computer Graphics Metafile drawing (binary or clear-text encoding) as a symbol: read once into
// polylines and polygons (GisCgmDrawing.h), drawn scaled so that the style size is the drawing's
// height, rotated and offset, in the file's colours or the style's (unless a style colour is
// RENDER). ClearCache drops the compiled drawing; the next Draw compiles the file again.
class TGIS_SymbolCGM : public TGIS_SymbolAbstract
{
public:
  // From the file the key names; raises when it cannot be read or compiled.
  explicit TGIS_SymbolCGM(const QString &key);
  // From the whole stream (its position is kept); the symbol is not file based.
  TGIS_SymbolCGM(const QString &key, TStream *stream);
  ~TGIS_SymbolCGM() override;

  bool Binary() const { return FBinary; }
  // The compiled drawing; nil after ClearCache until the next Draw.
  const TGIS_CgmDrawing *Drawing() const { return metaStream.get(); }
  // The stored VDC extent (x1, y1, x2, y2 as Left, Top, Right, Bottom).
  TRect VdcExtent() const { return cgmVDCEXT; }

  int MeasureWidth() override;
  int MeasureHeight() override;
  void CalculateOffset(TGIS_LabelPosition position) override;
  void ClearCache() override;
  void Draw(int x, int y) override;

protected:
  int GetWidth() override;
  int GetHeight() override;

private:
  void Compile(const QByteArray &bytes);

  bool FBinary = false;
  std::vector<TPoint> drawBuf;
  std::unique_ptr<TGIS_CgmDrawing> metaStream;
  TRect cgmVDCEXT{0, 0, 0, 0};
};

// The builder the symbol list uses for ".CGM" names.
std::unique_ptr<TGIS_SymbolAbstract> GisBuildSymbolCGM(const QString &key, TStream *stream);
