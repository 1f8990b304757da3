#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisTypes.h"
#include "gis/core/GisTypesUI.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/Types.h"

#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class IGIS_SymbolViewer;
class TGIS_GDI;
class TStream;

// A named mark that styles draw instead of a plain marker, line or fill: a font character, a
// picture, a drawing, a dash pattern or a small line program. Drawing follows one protocol: Prepare
// for a viewer, a style size, two colours, an angle, a gap and a position; Draw at device points
// (or DrawPolylineWithSymbol along the viewer's point buffer); Unprepare.
//
// A symbol is built by the symbol list (a failing constructor raises; the list then returns nil)
// and lives until the list is cleared. Styles hold plain pointers and never free one.
class TGIS_SymbolAbstract : public TGIS_ObjectDisposable
{
public:
  // The name is the symbol's key. A file path with an extension reads the side file (the name
  // followed by ".ini"): section "VarovEDE Symbol", keys "Center.X" and "Center.Y" in percent of the
  // symbol size; a value that does not convert raises.
  explicit TGIS_SymbolAbstract(const QString &name);
  ~TGIS_SymbolAbstract() override;

  QString Name() const { return FName; }
  void SetName(const QString &value) { FName = value; }
  // Larger of width and height, width and height, in pixels after the last preparation.
  int Size() const { return FSize; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  TGIS_Point Center() const { return FCenter; }
  void SetCenter(const TGIS_Point &value) { FCenter = value; }
  // Loaded from a file (false when it came from a stream).
  bool IsFileBased() const { return FIsFileBased; }
  bool AutoCenter() const { return FAutoCenter; }
  void SetAutoCenter(bool value) { FAutoCenter = value; }

  // Drawn width and height in pixels at the current scale.
  virtual int MeasureWidth() = 0;
  virtual int MeasureHeight() = 0;
  // The size, rotation and offset for the prepared viewer; angle in radians, absolute when it
  // already holds the viewer's rotation.
  virtual void UpdateSize(bool absolute);
  virtual void CalculateOffset(TGIS_LabelPosition position);
  virtual void PrepareForViewer(bool absolute, double angle);

  // size and gap are style sizes; colours with black stored as $010101; angle in radians; canvas
  // nil for the viewer's canvas.
  void Prepare(IGIS_SymbolViewer *viewer, int size, TColor color1, TColor color2, double angle, int gap,
               TGIS_LabelPosition position, bool absolute);
  virtual void Prepare(IGIS_SymbolViewer *viewer, int size, TColor color1, TColor color2, double angle, int gap,
                       TGIS_LabelPosition position, bool absolute, TGIS_GDI *canvas);
  virtual void Unprepare();
  // Lets a symbol drop what it rebuilds on demand.
  virtual void ClearCache();
  // Draws at device point (x, y).
  virtual void Draw(int x, int y);

  // The prepared state, for the line drawing and for inspection.
  IGIS_SymbolViewer *SymViewer() const { return symViewer; }
  TGIS_GDI *SymCanvas() const { return symCanvas; }
  double SymSize() const { return symSize; }
  double SymScale() const { return symScale; }
  double SymHeight() const { return symHeight; }
  double SymAngle() const { return symAngle; }
  double SymFullRot() const { return symFullRot; }
  int SymGap() const { return symGap; }
  TColor SymColor1() const { return symColor1; }
  TColor SymColor2() const { return symColor2; }
  TPoint SymOffset() const { return symOffset; }

protected:
  // Kinds whose name is no file (dash patterns, line programs) read no side file.
  TGIS_SymbolAbstract(const QString &name, bool readSideFile);

  virtual int GetSize();
  virtual int GetWidth();
  virtual int GetHeight();

  QString FName;
  int FSize = 0;
  int FWidth = 0;
  int FHeight = 0;
  TGIS_Point FCenter{0, 0};
  bool FIsFileBased = false;
  bool FAutoCenter = false;

  double symRot = 0;
  double symFullRot = 0;
  double symSin = 0;
  double symCos = 1;
  IGIS_SymbolViewer *symViewer = nullptr;
  TGIS_GDI *symCanvas = nullptr;
  double symInTwips = 0;
  double symHeight = 1.0;
  double symSize = 0;
  double symScale = 1.0;
  TColor symColor1 = 0;
  TColor symColor2 = 0;
  double symAngle = 0;
  int symGap = 0;
  TGIS_LabelPosition symPosition = gisLabelPositionMiddleCenter;
  TPoint symOffset{0, 0};
};

// The process-wide cache of symbols by key (compared without regard to case). It owns the symbols.
class TGIS_SymbolList : public TGIS_Object
{
public:
  TGIS_SymbolList();
  ~TGIS_SymbolList() override;

  // The cached symbol for the name, or one built from the file, from the name itself, or from the
  // stream, and cached; nil (nothing cached, the reason logged) when none can be built.
  TGIS_SymbolAbstract *Prepare(const QString &name);
  TGIS_SymbolAbstract *Prepare(const QString &name, TStream *stream);
  void ClearCache();
  // Frees every symbol.
  void Clear();

  // The point array the line drawings reuse instead of allocating per call.
  std::vector<TPoint> &PointBuffer() { return FPointBuffer; }

private:
  // The symbol for the key: from the file or the stream, from the name itself, or nil when a file
  // kind is refused; raises when a kind fails to build.
  std::unique_ptr<TGIS_SymbolAbstract> Build(const QString &key, const QString &path, const QString &ext,
                                             TStream *stream);
  // Nil for a Windows metafile, the reason logged once per key.
  std::unique_ptr<TGIS_SymbolAbstract> RefuseMetafile(const QString &key);

  struct CaseInsensitiveLess
  {
    bool operator()(const QString &a, const QString &b) const;
  };
  std::map<QString, std::unique_ptr<TGIS_SymbolAbstract>, CaseInsensitiveLess> symbolList;
  std::vector<TPoint> FPointBuffer;
  QSet<QString> FMetafileWarned;
};

// The process-wide list, created on the first call.
TGIS_SymbolList *GlobalSymbolList();
// Frees the process-wide list and every symbol with its fonts and pictures; called at shut-down
// before the application object ends. A later GlobalSymbolList creates a new one.
void GisFreeGlobalSymbolList();

// Draws the first count points of viewer.DrawBuf as a line made of the prepared symbol: a dash
// pattern, a line program, or the symbol repeated along the line; nothing when count <= 0.
void DrawPolylineWithSymbol(IGIS_SymbolViewer *viewer, TGIS_SymbolAbstract *symbol, int count);
