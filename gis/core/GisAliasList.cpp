/*
 * Keeps values under upper-cased aliases and expands the aliases in a text, holding the list's
 * lock throughout the expansion so that no Add or Clear changes the list midway.
 */
#include "gis/core/GisAliasList.h"

#include "gis/core/GisTemplate.h"
#include "platform/rtl/SysUtils.h"

void TGIS_AliasList::Add(const QString &alias, const QString &value)
{
  // An earlier value under the alias stays as it was.
  if (value.isEmpty())
    return;
  std::lock_guard guard(*this);
  oList.SetValues(UpperCase(alias), value);
}

QString TGIS_AliasList::Get(const QString &alias) const
{
  std::lock_guard guard(*this);
  return oList.Values(UpperCase(alias));
}

void TGIS_AliasList::Clear()
{
  std::lock_guard guard(*this);
  oList.Clear();
}

QString TGIS_AliasList::Resolve(const QString &text) const
{
  std::lock_guard guard(*this);
  return GisExpandTemplate(text, &oList, true);
}
