#pragma once

#include "gis/render/GisSymbols.h"

#include <cstdint>
#include <vector>

// One compiled entry of a line program: a command, an argument (its unit type and value) or a
// closing parenthesis.
struct T_Command
{
  std::int16_t Token;
  std::int32_t Value;
};

// One point of the polyline a program runs along.
struct T_LineEntry
{
  std::int8_t tp;   // sign of the turn at this point
  double w;         // length of the segment ending here
  double w2;        // length of the polyline before that segment
  double secant;    // half the change of direction here
  double angle;     // direction of the segment starting here, pointing back toward this point
};

// A line symbol defined by a small command language, run along a polyline: DRAW strokes follow the
// line, OUTLINE and FILL place rigid shapes turned with it, GOTO and MOVE move along and across it,
// FOR ... END repeats along its length, COLOR and WIDTH change the pen. The text (with "&" in
// front) is compiled at construction; a syntax error raises EGIS_Exception
// "999 Syntax <what>, line <character position>".
class TGIS_SymbolLineEx : public TGIS_SymbolAbstract
{
public:
  explicit TGIS_SymbolLineEx(const QString &definition);
  ~TGIS_SymbolLineEx() override;

  const std::vector<T_Command> &Program() const { return arDef; }

  int MeasureWidth() override { return 1; }
  int MeasureHeight() override { return 1; }

  // Runs the program along the first count points of the buffer (prepared symbol).
  void DrawPolyline(IGIS_SymbolViewer *viewer, const std::vector<TPoint> &points, int count);

protected:
  int GetSize() override;

private:
  // Compiling.
  QChar CharAt(int position) const;
  bool ReadToken();
  [[noreturn]] void RaiseSyntax(const QString &what) const;
  void Compile();
  void CompileCommand(int command);

  // Running.
  void BuildSegmentTable(const std::vector<TPoint> &points, int count);
  double ArgumentPixels(const T_Command &argument, IGIS_SymbolViewer *viewer) const;
  void MoveAlong(double along, double across);
  TPoint LinePoint() const;
  TPoint FramePoint() const;
  void DrawShape(const std::vector<double> &args, bool filled);

  QString sDefinition;
  int iDefinition = 1;
  int iTokenType = 0;
  int iTokenValue = 0;
  double lineLen = 0;
  std::vector<T_LineEntry> lineBuf;
  std::vector<T_Command> arDef;
  int stLoop = 0;
  double refX = 0, refY = 0;
  double refRot = 0;
  double posX = 0, posY = 0;
  double symrefX = 0, symrefY = 0;
  double symposX = 0, symposY = 0;
  double symFrameRot = 0; // the local frame's direction (symRot of the line program)
  int curNode = 0;
  std::vector<TPoint> outBuf;
  const std::vector<TPoint> *FPoints = nullptr;
};
