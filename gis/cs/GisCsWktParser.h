#pragma once

#include "gis/cs/GisCsProjParameters.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <variant>

// The reader of coordinate systems written as OGC WKT version 1 (the text of .prj files). It reads
// what it knows, skips what it does not, and resolves every component against the catalogues,
// adding what they do not hold yet, so that the result is always a catalogue entry.

enum T_TokenType { tknString, tknFloat, tknSection, tknEndOfSection, tknEof, tknUnknown };

// A token: the text of strings, unquoted words and section names (upper case), or a number.
struct T_Token
{
  T_TokenType SubType = tknEof;
  std::variant<QString, double> Value;

  QString Text() const;
  double Number() const;
};

// The parts of a system as read and, after resolution, as the catalogues hold them. Codes are 0
// where none was read; numbers 0 where none was read.
struct T_Units
{
  QString WKT;
  int32_t EPSG = 0;
  double Factor = 0;  // radians or metres per unit
};

struct T_Spheroid
{
  QString WKT;
  int32_t EPSG = 0;
  double SemiMajor = 0;
  double InverseFlattering = 0;
};

struct T_Primem
{
  QString WKT;
  int32_t EPSG = 0;
  double Longitude = 0;  // degrees, as read
};

// A TOWGS84 clause: translations in metres, rotations in radians, the scale difference as a fraction.
struct T_ToWgs84
{
  bool Any = false;
  double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0, G = 0;
};

struct T_Datum
{
  QString WKT;
  int32_t EPSG = 0;
  T_ToWgs84 TOWGS84;
};

struct T_Geogcs
{
  QString WKT;
  int32_t EPSG = 0;
  T_Datum Datum;
  T_Primem Primem;
  T_Spheroid Spheroid;
  T_Units Units;
};

struct T_Projection
{
  QString WKT;
  int32_t EPSG = 0;
};

// Parameters as read: NaN (Zone 0) for what the text did not give; after resolution angles in
// radians and the false origin in metres.
struct T_Projcs
{
  QString WKT;
  int32_t EPSG = 0;
  T_Projection Projection;
  TGIS_CSProjParameters Parameters{};
  T_Units Units;
};

// One reading of one text. Parse reads the top-level sections (PROJCS, GEOGCS; others skipped) up to
// the first token that is no section, and resolves each known section when its closing bracket is
// read. Afterwards Projcs.EPSG is the code of the resolved projected system (or the code of its
// AUTHORITY when it could not be resolved), and, without a PROJCS, Geogcs.EPSG that of the
// geographic system. A required number that is missing, or unknown sections nested more than 64
// deep, stop the reading with EAbort; the catalogues may raise when a resolved definition cannot be
// made into a system.
class T_Parser
{
public:
  QString srcWKT;
  int32_t iPos = 1;  // the next character, from 1
  T_Geogcs Geogcs;
  T_Projcs Projcs;
  // A PROJCS section was read (whether or not it resolved).
  bool ProjcsRead = false;
  // The projection method and the parameters the PROJCS names and the reader does not know, such
  // as 'projection method "X"' and 'parameter "Y"'. A PROJCS that its AUTHORITY does not resolve is
  // not resolved while it names one.
  QStringList UnknownNames;
  // Why a PROJCS whose method is known was not made a system: a parameter its projection cannot
  // take, as 'parameter "Standard_Parallel_1" (91) is out of the domain of projection "X"'.
  QString Refusal;

  void Parse(const QString &_wkt);

  // The next token from iPos: "," and line ends and blanks between tokens are skipped; a double
  // quote (also U+201C, U+201D) opens a string, a sign or digit a number, "]" ends a section, any
  // other character starts a word, which "[" turns into a section name and "]" into an unquoted
  // value. The end of the text, also inside a string or number, gives tknEof.
  T_Token getToken();

  void parsePROJCS();
  void parseGEOGCS();
  void parseGEOGCS_DATUM();
  void parseGEOGCS_SPHEROID();
  void parseGEOGCS_TOWGS84();
  void parseGEOGCS_PRIMEM();
  void parseGEOGCS_UNIT();
  void parsePROJCS_PROJECTION();
  void parsePROJCS_PARAMETER();
  void parsePROJCS_UNIT();
  void parseGEOGCS_AUTHORITY();
  void parseGEOGCS_DATUM_AUTHORITY();
  void parseGEOGCS_SPHEROID_AUTHORITY();
  void parseGEOGCS_PRIMEM_AUTHORITY();
  void parseGEOGCS_UNIT_AUTHORITY();
  void parsePROJCS_AUTHORITY();
  void parsePROJCS_UNIT_AUTHORITY();
  void parsePROJCS_PROJECTION_AUTHORITY();
  void parsePROJCS_PARAMETER_AUTHORITY();
  // Skips a section that is not read, with everything nested in it.
  void parseUNKNOWN();

private:
  // A section of the form [name, required numbers..., AUTHORITY, ...]: the first string is the
  // name, the numbers follow it at once (EAbort when one is missing); AUTHORITY is read by
  // _authority, other nested sections are skipped. The numbers start at 0.
  void parseNamedSection(QString &_name, double *const *_numbers, int _count, void (T_Parser::*_authority)());
  // An AUTHORITY section: the code of an "EPSG" authority into _code (nil: ignored).
  void parseAuthority(int32_t *_code);
  // Reads to the end of the current section; false at the end of the text.
  template <class OnSection, class OnString>
  bool readSection(OnSection _on_section, OnString _on_string);

  void resolveGeogcs();
  void resolveProjcs();

  bool bGeogcsRead = false;
  bool bGeogcsResolved = false;
};
