#pragma once

#include "gis/render/GisSymbols.h"

#include <memory>

class TGIS_FileSVG;

// An SVG drawing as a symbol: the style size becomes the drawing's height (its diagonal for a
// drawing more than 100 times wider than high, or higher than wide), and the drawing is centred
// on the anchor point. Black parts take the symbol's colours.
class TGIS_SymbolSVG : public TGIS_SymbolAbstract
{
public:
  // From the file the key names (an absolute path); raises when it is missing or unreadable.
  explicit TGIS_SymbolSVG(const QString &key);
  // From the whole stream; its position is kept.
  TGIS_SymbolSVG(const QString &key, TStream *stream);
  ~TGIS_SymbolSVG() override;

  TGIS_FileSVG *Drawing() const { return oSvg.get(); }

  int MeasureWidth() override;
  int MeasureHeight() override;
  void CalculateOffset(TGIS_LabelPosition position) override;
  void ClearCache() override;
  void Draw(int x, int y) override;

protected:
  int GetWidth() override;
  int GetHeight() override;

private:
  void TakeHeightFromViewBox();

  std::unique_ptr<TGIS_FileSVG> oSvg;
};

// The builder the symbol list uses for ".SVG" names.
std::unique_ptr<TGIS_SymbolAbstract> GisBuildSymbolSVG(const QString &key, TStream *stream);
