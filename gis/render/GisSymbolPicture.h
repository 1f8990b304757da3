#pragma once

#include "gis/render/GisSymbols.h"

#include <memory>

class TGraphic;

// A picture as a symbol: "file[?transparent]". The style size becomes the drawn height.
class TGIS_SymbolPicture : public TGIS_SymbolAbstract
{
public:
  // From the file the key names (absolute path, perhaps followed by "?" and the flag).
  explicit TGIS_SymbolPicture(const QString &key);
  // From the stream, its format chosen by the extension of the key's path.
  TGIS_SymbolPicture(const QString &key, TStream *stream);
  ~TGIS_SymbolPicture() override;

  TGraphic *Picture() const { return FPicture.get(); }
  bool Transparent() const { return FTransparent; }

  int MeasureWidth() override;
  int MeasureHeight() override;
  void Draw(int x, int y) override;

private:
  void Load(const QByteArray &bytes, const QString &ext, const QString &flag);

  std::unique_ptr<TGraphic> FPicture;
  bool FTransparent = false;
};
