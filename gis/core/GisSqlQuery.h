#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisSqlTypes.h"

#include <QString>

#include <memory>

class T_SqlParser;

// An SQL-like attribute expression (a layer scope, a search filter, a style section's query, a
// render or chart expression), compiled once and evaluated per shape against attribute values
// the caller supplies through callbacks.
//
// Precedence follows the operator ranks, which stored expressions depend on: OR binds tighter than
// AND ("a AND b OR c" is "a AND (b OR c)"); BETWEEN binds looser than AND; NOT binds looser than
// the comparisons; unary minus looser than the arithmetic operators ("-a + b" is "-(a + b)").
// Not re-entrant: one evaluation at a time.
class TGIS_SqlQuery : public TGIS_Object
{
public:
  TGIS_SqlQuery();
  ~TGIS_SqlQuery() override;

  // Compiles the text: -1 on success, else the 1-based position of the token at which compiling
  // stopped. Only a failure beyond the text's syntax raises (EGIS_Exception).
  int32_t Prepare(const QString &query);
  // Forgets the cached field bindings; the compiled expression stays.
  void RePrepare();
  const QString &Query() const { return FQuery; }

  // Evaluates for one shape (nullptr allowed). The result is Empty when a callback leaves a field
  // Empty. An evaluation error raises EGIS_Exception "Wrong expression" with the query text.
  void Parse(TGIS_Shape *shape, int32_t cursor, Variant &result, const TGIS_SqlQueryFieldBindFun &fieldBindFun,
             const TGIS_SqlQueryBindFun &bindFun, const TGIS_SqlQueryFieldFun &fieldFun = {});
  // The result as a Boolean; the default when it is Empty or Null or the evaluation fails.
  bool ParseAsBoolean(TGIS_Shape *shape, bool defaultValue, int32_t cursor, const TGIS_SqlQueryFieldBindFun &fieldBindFun,
                      const TGIS_SqlQueryBindFun &bindFun, const TGIS_SqlQueryFieldFun &fieldFun = {});
  // The result as a Double; the default when it is Null or the evaluation fails, 0 when Empty.
  double ParseAsFloat(TGIS_Shape *shape, int32_t cursor, double defaultValue, const TGIS_SqlQueryFieldBindFun &fieldBindFun,
                      const TGIS_SqlQueryBindFun &bindFun, const TGIS_SqlQueryFieldFun &fieldFun = {});

private:
  bool Evaluate(TGIS_Shape *shape, int32_t cursor, Variant &result, const TGIS_SqlQueryFieldBindFun &fieldBindFun,
                const TGIS_SqlQueryBindFun &bindFun, const TGIS_SqlQueryFieldFun &fieldFun);
  [[noreturn]] void RaiseWrongExpression() const;

  std::unique_ptr<T_SqlParser> FParser;
  QString FQuery;
  Variant FResult;  // reused between evaluations
};
