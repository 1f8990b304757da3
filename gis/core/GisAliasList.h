#pragma once

#include "gis/core/GisThreadClass.h"
#include "platform/rtl/StringList.h"

// Aliases ("<#NAME#>" tokens) through which path and connection texts are resolved; one list
// per thread (GisThreadAliasList). Names are stored upper-cased; every operation takes the lock.
class TGIS_AliasList : public TGIS_ThreadClass
{
public:
  // Stores the value under the upper-cased alias, replacing an earlier one; an empty value
  // is ignored.
  void Add(const QString &alias, const QString &value);
  // The value stored under the alias, or the empty text.
  QString Get(const QString &alias) const;
  void Clear();
  // The text with every alias token replaced; unknown tokens stay as written.
  QString Resolve(const QString &text) const;

private:
  TStringList oList;
};
