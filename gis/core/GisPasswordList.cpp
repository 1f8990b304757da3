#include "gis/core/GisPasswordList.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "platform/rtl/SysUtils.h"

#include <mutex>

QString TGIS_PasswordList::NameOf(const QString &name, const QString &key)
{
  return AnsiUpperCase(name + QLatin1Char('.') + key);
}

void TGIS_PasswordList::Add(const QString &name, const QString &key, const QString &value)
{
  if (value.isEmpty())
    return;
  std::lock_guard guard(*this);
  oList.SetValues(NameOf(name, key), value);
}

QString TGIS_PasswordList::Get(const QString &name, const QString &key) const
{
  std::lock_guard guard(*this);
  return oList.Values(NameOf(name, key));
}

bool TGIS_PasswordList::Check(const QString &name, const QString &key, const QString &value) const
{
  std::lock_guard guard(*this);
  return oList.Values(NameOf(name, key)) == value;
}

void TGIS_PasswordList::Merge(const TGIS_PasswordList *other)
{
  if (!other || other == this)
    return;
  // Only this list's lock is taken: the other list is read as its owner leaves it.
  std::lock_guard guard(*this);
  for (qsizetype i = 0; i < other->oList.Count(); ++i)
    oList.SetValues(other->oList.Names(i), other->oList.ValueFromIndex(i));
}

void TGIS_PasswordList::Clear()
{
  std::lock_guard guard(*this);
  oList.Clear();
}

TGIS_PasswordList &GisPasswordCache()
{
  static TGIS_PasswordList cache;
  return cache;
}

TGIS_LostPasswordPrompt &GisLostPasswordPrompt()
{
  static TGIS_LostPasswordPrompt prompt;
  return prompt;
}

QString GisAskLostPassword(const QString &name, const std::function<QString(const QString &key)> &ask)
{
  const QString key = QStringLiteral("Password");
  const QString cached = GisPasswordCache().Get(name, key);
  // A token "<#Password#>" nobody answered is cached as its own name: no password either.
  if (!cached.isEmpty() && cached.compare(key, Qt::CaseInsensitive) != 0)
    return cached;
  QString answer = ask ? ask(key) : QString();
  if (answer.compare(key, Qt::CaseInsensitive) == 0)
    answer.clear();
  if (answer.isEmpty() && GisLostPasswordPrompt()) {
    // One answer a session: a source opened again in the same step (a map's layers are looked up
    // once more after the open) must not ask a reader who has just declined.
    const QString declined = QStringLiteral("PasswordDeclined");
    if (!GisPasswordCache().Get(name, declined).isEmpty() || !GisLostPasswordPrompt()(name, answer)) {
      GisPasswordCache().Add(name, declined, QStringLiteral("1"));
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEPASSWORD), name, 0);
    }
  }
  GisPasswordCache().Add(name, key, answer);
  return answer;
}
