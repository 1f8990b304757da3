#pragma once

// PROJ's test vectors in its gie format (operation, tolerance, direction, accept, expect), and the
// projection classes that stand for PROJ's methods: each "+proj=" operation is set up on the class
// of the same method, with PROJ's parameters under this kernel's names.

#include "ProjTestSupport.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The words of an operation, "+proj=omerc +lat_1=45 +ellps=GRS80", as name and value (a bare word
// has an empty value).
using TGieWords = std::map<std::string, QString>;

// A method of PROJ and the class that stands for it.
struct TGieMethod
{
  const char *Proj;
  int32_t Code;
  // PROJ's parameters under this kernel's names; a PROJ parameter not listed is ignored, as PROJ
  // ignores one its method does not use (unless GieUnsupportedWord names it).
  std::map<std::string, TGIS_CSProjParameter> Parameters;
  // A PROJ parameter whose presence selects this row among the rows of the same method ("alpha"
  // for the oblique cylindrical equal-area by centre and azimuth); rows with one come first.
  const char *Requires = nullptr;
  // PROJ gives the method defaults of its own (Krovak's Czech and Slovak values, which the class
  // holds too); other methods start with every parameter 0 and the scale 1.
  bool KeepsClassDefaults = false;
  // What a parameter table cannot say (a UTM zone south of the equator...); may be null.
  void (*Adjust)(TGIS_CSProjAbstract &, const TGieWords &) = nullptr;
  // PROJ's parameters of the method that the class holds fixed (blank-separated): an operation
  // with one is not set up.
  const char *Lacks = nullptr;
  // A bare word of PROJ that the class always behaves as if given: an operation without it is not
  // set up.
  const char *Implied = nullptr;
};

// The methods of PROJ that a class stands for (ProjGieMethods.cpp).
const std::vector<TGieMethod> &GieMethods();

// PROJ's names of the origin parameters most methods share.
extern const std::map<std::string, TGIS_CSProjParameter> GieOriginParameters;

// The origin parameters and these.
std::map<std::string, TGIS_CSProjParameter> GieWith(std::map<std::string, TGIS_CSProjParameter> _extra);

struct TGiePoint
{
  int Line = 0;
  bool Inverse = false;
  double Tolerance = 0;  // metres
  // Longitude, latitude (degrees) and height, or easting, northing and height (a geocentric X, Y
  // and Z); a height not given is 0.
  double In[3] = {};
  bool ExpectFailure = false;
  double Out[3] = {};
  // A round trip of gie: the accepted point taken forth and back this many times must come back
  // within the tolerance (Out unused); 0 for an accept/expect pair.
  int Roundtrips = 0;
};

struct TGieOperation
{
  int Line = 0;
  QString Text;
  bool ExpectFailure = false;  // PROJ refuses the definition itself
  std::vector<TGiePoint> Points;
};

// The operations of a gie file: its commands between <gie> (or <gie-strict>) and its closing tag
// (accept, expect, roundtrip, direction, tolerance); other lines are comments, as in gie itself.
// Lines that start with blanks continue an operation.
std::vector<TGieOperation> ReadGie(const QString &_path, QString &_error);

TGieWords GieWords(const QString &_operation);

// The row of the operation's method; nil when no class stands for it.
const TGieMethod *GieMethodOf(const TGieWords &_words);

// The class of the method with PROJ's parameters; nil, with the reason, when the operation has no
// such class or a form the kernel lacks.
std::unique_ptr<TGIS_CSProjAbstract> GieProjection(const TGieOperation &_operation, std::string &_why);

// How far the result lies from the expected one, in metres: in space, or for the inverse along the
// surface of the sphere of the semi-major axis and in height.
double GieMiss(const TGIS_CSProjAbstract &_proj, const TGiePoint &_point, const TGIS_Point3D &_got);

// What a case of PROJ's gives on a class: Disagreement is empty when it agrees with PROJ within the
// case's tolerance (or fails where PROJ fails), else what differs; Band sorts a disagreement by its
// kind or, for a result or round trip off PROJ's, by how far off it is (see GieDistanceBand).
struct TGieOutcome
{
  std::string Disagreement;
  std::string Band;
};

// The bands of disagreements that are no distance.
inline const char *const GieBandNotSetUp = "not-set-up";  // no class set up for the operation's form
inline const char *const GieBandNoInverse = "no-inverse";
inline const char *const GieBandRefused = "refused";      // the class refuses parameters PROJ takes
inline const char *const GieBandSetUp = "set-up";         // the class takes parameters PROJ refuses
inline const char *const GieBandFails = "fails";          // the class fails a point PROJ projects
inline const char *const GieBandResult = "result";        // the class gives a point PROJ fails

// The decade of a distance in metres: "<1mm", "1mm-1cm", ... "100km-1000km", ">1000km".
std::string GieDistanceBand(double _metres);

// One accept/expect pair, or round trip, on the operation's class.
TGieOutcome GieCompare(TGIS_CSProjAbstract &_proj, const TGiePoint &_point);

// The disagreement of GieCompare alone.
std::string GieDisagreement(TGIS_CSProjAbstract &_proj, const TGiePoint &_point);
