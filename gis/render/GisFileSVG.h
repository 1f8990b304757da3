#pragma once

#include "gis/core/GisBaseObject.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/Types.h"

#include <QString>

#include <memory>

class TGIS_GDI;
class TStream;
class T_SVGParser;

// An SVG drawing read once into a recording and painted as often as a symbol is drawn.
class TGIS_FileSVG : public TGIS_ObjectDisposable
{
public:
  TGIS_FileSVG();
  ~TGIS_FileSVG() override;

  // Reads the file when path names an existing one, else the stream from its position to its
  // end, else nothing. A document that cannot be read raises EGIS_Exception naming the path (or
  // name, for a stream): 0090 with the reader's line and message for XML that is not well formed,
  // 0034 with the reason for anything else. Records read before a failure stay. A second load
  // appends to the recording.
  void Load(const QString &path, TStream *stream, const QString &name = QString());

  // Left, top, right, bottom of the view box of the last svg element read.
  TRect SVGViewBox() const { return GetSVGViewBox(); }
  TRect GetSVGViewBox() const;

  // See T_SVGParser::Draw.
  void Draw(TGIS_GDI *canvas, TPoint origin, TPoint offset, double symSin, double symCos, double symRot,
            double symScale, TColor symColor1, TColor symColor2);

  T_SVGParser *Parser() const { return oSvg.get(); }

private:
  std::unique_ptr<T_SVGParser> oSvg;
};
