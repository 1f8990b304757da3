/*
 * Compiles one expression text through a parser object, then evaluates it shape by shape. Prepare
 * comes first, because it also stores the text that a later error quotes. Parse, ParseAsBoolean
 * and ParseAsFloat share Evaluate and differ in how they treat its False: the first raises, the
 * other two give the caller's default. Those two evaluate into the shared FResult before
 * converting it, so their calls must not overlap.
 */
#include "gis/core/GisSqlQuery.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisVariant.h"
#include "gis/core/GisSqlParser.h"

TGIS_SqlQuery::TGIS_SqlQuery() : FParser(std::make_unique<T_SqlParser>()) {}

TGIS_SqlQuery::~TGIS_SqlQuery() = default;

void TGIS_SqlQuery::RaiseWrongExpression() const
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_SQLQUERY), FQuery, 0);
}

int32_t TGIS_SqlQuery::Prepare(const QString &query)
{
  if (query != FQuery)
    FQuery = query;
  // A syntax error comes back as a token position, not as an exception. A std::exception from the
  // parser is replaced by the error that carries the query text.
  try {
    return FParser->Prepare(FQuery);
  } catch (const std::exception &) {
    RaiseWrongExpression();
  }
}

void TGIS_SqlQuery::RePrepare()
{
  FParser->RePrepare();
}

bool TGIS_SqlQuery::Evaluate(TGIS_Shape *shape, int32_t cursor, Variant &result,
                             const TGIS_SqlQueryFieldBindFun &fieldBindFun, const TGIS_SqlQueryBindFun &bindFun,
                             const TGIS_SqlQueryFieldFun &fieldFun)
{
  // An omitted fieldFun reaches the parser as a non-null pointer to an empty function, so testing
  // the pointer alone does not tell whether a callback was given.
  return FParser->Parse(shape, cursor, result, &fieldBindFun, &bindFun, &fieldFun);
}

void TGIS_SqlQuery::Parse(TGIS_Shape *shape, int32_t cursor, Variant &result,
                          const TGIS_SqlQueryFieldBindFun &fieldBindFun, const TGIS_SqlQueryBindFun &bindFun,
                          const TGIS_SqlQueryFieldFun &fieldFun)
{
  if (!Evaluate(shape, cursor, result, fieldBindFun, bindFun, fieldFun))
    RaiseWrongExpression();
}

bool TGIS_SqlQuery::ParseAsBoolean(TGIS_Shape *shape, bool defaultValue, int32_t cursor,
                                   const TGIS_SqlQueryFieldBindFun &fieldBindFun, const TGIS_SqlQueryBindFun &bindFun,
                                   const TGIS_SqlQueryFieldFun &fieldFun)
{
  if (!Evaluate(shape, cursor, FResult, fieldBindFun, bindFun, fieldFun))
    return defaultValue;
  // Empty counts as no answer here, unlike in ParseAsFloat: with a default of true, a shape whose
  // field is Empty gives true.
  if (FResult.IsEmpty() || FResult.IsNull())
    return defaultValue;
  if (FResult.VarType() == varBoolean)
    return FResult.AsBoolean();
  try {
    return GisVarToBoolean(FResult);
  } catch (const std::exception &) {
    return defaultValue;
  }
}

double TGIS_SqlQuery::ParseAsFloat(TGIS_Shape *shape, int32_t cursor, double defaultValue,
                                   const TGIS_SqlQueryFieldBindFun &fieldBindFun, const TGIS_SqlQueryBindFun &bindFun,
                                   const TGIS_SqlQueryFieldFun &fieldFun)
{
  if (!Evaluate(shape, cursor, FResult, fieldBindFun, bindFun, fieldFun))
    return defaultValue;
  // Only Null takes the default at this point; Empty goes on to the conversion, so with a default
  // of 5 Null gives 5 and Empty gives 0.
  if (FResult.IsNull())
    return defaultValue;
  try {
    return GisVarToDouble(FResult);
  } catch (const std::exception &) {
    return defaultValue;
  }
}
