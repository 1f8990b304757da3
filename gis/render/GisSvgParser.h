#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisLists.h"
#include "gis/render/GisSvgAttrib.h"
#include "gis/render/GisSvgPath.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/Types.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TGIS_GDI;
class T_SaxAttributes;

// Record kinds of a recording.
enum T_SVGRecordKind { svgRecordEnd = 0, svgRecordLine = 1, svgRecordArea = 2, svgRecordText = 3, svgRecordRings = 4 };

// Reads an SVG drawing, element by element as the SAX reader delivers it, into an in-memory
// recording of drawing commands with their colours, outline and visibility resolved and curves
// flattened; paints the recording scaled, turned and recoloured as often as it is drawn.
//
// The recording is a sequence of records, little-endian and packed: a 23-byte header (kind,
// fill colour, brush style byte, stroke colour, stroke width code, pen style byte, point count,
// visible byte), the points as pairs of doubles, then for a text the length of its block and the
// block (rotation, font size, anchor code, the characters in UTF-8), for an area of several rings
// the ring count and each ring's point count. A record of kind 0 ends a drawing.
class T_SVGParser : public TGIS_Object, public T_SVGPathSink
{
public:
  // Flattening tolerance of curves, in drawing units.
  static constexpr double tol = 0.1;
  // More points than this in one recording fail the reading.
  static constexpr qint64 MaxRecordedPoints = 4'000'000;

  T_SVGParser();
  ~T_SVGParser() override;

  // Paints the recording until its first end record (or the end of its data): each point is
  // centred on the middle of the view box, turned by (symSin, symCos), scaled by symScale and
  // moved by origin and offset. Black fills and texts take symColor1, black outlines symColor2,
  // unless that colour is the RENDER colour. Never raises.
  void Draw(TGIS_GDI *canvas, TPoint origin, TPoint offset, double symSin, double symCos, double symRot,
            double symScale, TColor symColor1, TColor symColor2);

  // The attribute set of the element being read; nil when none is open.
  T_SVGAttrib *svgCurrentAttr() const { return svgAttr.Top().get(); }
  // Pushes a copy of the current set, or the defaults when none is open.
  void svgPushAttr();
  void svgPopAttr();
  int svgAttrDepth() const { return static_cast<int>(svgAttr.Count()); }

  void svgPathPrepare();
  void svgPathStartSubpath() override { setFirst = true; }
  void svgPathAddPoint(double x, double y) override;
  void svgPathClose(double &x, double &y) override;
  void svgPathAddPart() override;
  int svgPathPointCount() const override { return nPoints; }
  void svgPathCreate(int kind);
  void svgPathEnd();

  // Presentation attributes of an element, of a "style" text, and one by name.
  void svgParseAttribs(const T_SaxAttributes &attributes);
  void svgParseStyle(const QString &style);
  void svgParseAttr(const QString &name, const QString &value);

  void svgParseSvg(const T_SaxAttributes &attributes);
  void svgParseRect(const T_SaxAttributes &attributes);
  void svgParseLine(const T_SaxAttributes &attributes);
  void svgParseCircle(const T_SaxAttributes &attributes);
  void svgParseEllipse(const T_SaxAttributes &attributes);
  void svgParsePolyline(const T_SaxAttributes &attributes);
  void svgParsePolygon(const T_SaxAttributes &attributes);
  void svgParseText(const T_SaxAttributes &attributes);
  void svgParsePath(const T_SaxAttributes &attributes);
  // Characters of an open text: kept when they hold more than white space.
  void svgAddText(const QString &data);

  // Depth of open defs elements, and whether a text element is open.
  int defsFlag = 0;
  bool textFlag = false;

  // The view box of the last svg element started.
  const TRect &ViewBox() const { return viewBox; }
  const QByteArray &Recording() const { return metaStream; }

private:
  // Attributes other than the geometric ones go through svgParseAttr; the geometric ones are
  // handed back by name.
  template <typename OnGeometry>
  void ParseElementAttribs(const T_SaxAttributes &attributes, OnGeometry onGeometry);
  void ParsePointList(const T_SaxAttributes &attributes, int kind);
  void AppendHeader(int kind, TColor fill, bool solidBrush, TColor stroke, int widthCode, bool solidPen,
                    int count, bool visible);

  TGIS_Stack<std::shared_ptr<T_SVGAttrib>> svgAttr;
  int nPoints = 0;
  int nPartPoints = 0;
  int nParts = 0;
  bool setFirst = false;
  double firstX = 0;
  double firstY = 0;
  TRect viewBox{0, 0, 0, 0};
  std::vector<double> points;
  std::vector<qint32> parts;
  QByteArray text;
  QByteArray metaStream;
  qint64 recordedPoints = 0;
  // The device points of the record being painted; only grows.
  std::vector<TPoint> devicePoints;
};
