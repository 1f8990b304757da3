#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisSqlProgram.h"
#include "gis/core/GisSqlTypes.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class T_LikeParser;

// Compiles an attribute expression into a flat token list and evaluates it for one shape at a
// time. The text is scanned only while compiling; evaluation fetches the field values through
// the caller's callbacks and runs the resolved program.
class T_SqlParser : public TGIS_Object
{
public:
  T_SqlParser();
  ~T_SqlParser() override;

  // -1 when the whole text compiled, else the 1-based position where the token that could not be
  // compiled begins (the tokens before it stay compiled). An empty text compiles to nothing.
  int32_t Prepare(const QString &text);
  // Forgets the cached field bindings, so that the next evaluation asks for them again.
  void RePrepare();

  // Evaluates for one shape; false when the evaluation fails. The result stays Empty when a
  // callback leaves a field Empty (a field the caller does not know). Never raises.
  bool Parse(TGIS_Shape *shape, int32_t cursor, Variant &result, const TGIS_SqlQueryFieldBindFun *fieldBindFun,
             const TGIS_SqlQueryBindFun *bindFun, const TGIS_SqlQueryFieldFun *fieldFun);

  // The compiled token list (the leading opBEG included), as evaluation replays it.
  const std::vector<T_SqlItem> &CompiledList() const { return compiledList; }
  // The distinct field names, in order of first appearance.
  const QStringList &FieldNames() const { return fieldNames; }

private:
  void Clear();
  bool ScanToken();
  bool ScanName();
  bool ScanQuotedName(QChar closing);
  bool ScanKeywordOrName();
  bool ScanNumber();
  bool ScanString();
  bool ScanOperator();
  bool ScanDateFunction();

  void Add(T_SqlItemType type, const Variant &value);
  void AddOperator(T_SqlOperator op);
  // The last compiled operator, opUNKNOWN when the last item is none.
  T_SqlOperator LastOperator(qsizetype back = 0) const;
  // Removes the last item; the leading opBEG is never removed.
  void DeleteLast();
  void AddField(const QString &name);

  bool wasLike = false;
  bool wasOperator = true;
  QString queryText;
  qsizetype queryPos = 0;  // 0-based here; reported 1-based
  std::vector<T_SqlItem> compiledList;
  QStringList fieldNames;
  std::vector<int32_t> fieldBindings;  // -1 until the bind callback has been asked
  std::vector<Variant> fieldValues;
  std::vector<std::unique_ptr<T_LikeParser>> likeList;
  T_SqlProgram program;
};
