#pragma once

#include "gis/core/GisThreadClass.h"
#include "platform/rtl/StringList.h"

#include <functional>

// Passwords entered for data sources, kept for the session under NAME.KEY (upper-cased).
// Shared between threads: every operation takes the list's lock.
class TGIS_PasswordList : public TGIS_ThreadClass
{
public:
  // An empty value is ignored; otherwise it replaces what was stored under name and key.
  void Add(const QString &name, const QString &key, const QString &value);
  QString Get(const QString &name, const QString &key) const;
  // Whether the stored value equals value exactly (case-sensitive).
  bool Check(const QString &name, const QString &key, const QString &value) const;
  // Copies every entry of the other list, replacing equal names; nothing for nil.
  void Merge(const TGIS_PasswordList *other);
  void Clear();

private:
  static QString NameOf(const QString &name, const QString &key);
  TStringList oList;
};

// The process-wide cache: data-source layers look a password up here before asking for it,
// and store what they obtain; closing the viewer clears it.
TGIS_PasswordList &GisPasswordCache();

// How the running program asks its reader for a password that neither the cache nor the source's
// password event knew: given the source's name, true with the typed password (possibly empty, as
// typed), false when the reader declined. Unset in a program without a reader; a program with
// windows sets it once, on the thread that shows them.
using TGIS_LostPasswordPrompt = std::function<bool(const QString &name, QString &password)>;
TGIS_LostPasswordPrompt &GisLostPasswordPrompt();

// The password a data source's stored connector lost (its value emptied when the project text was
// written): the cache's entry under the source's name and "Password", else the answer of ask (the
// source's password event) to "Password", else what the reader types into GisLostPasswordPrompt.
// An answer that is the key itself, as a handler gives for keys it does not know, is no password;
// a password found is kept in the cache for the session. A reader who declines raises the
// "password protected" error naming the source, so that the source stays closed rather than
// connecting without its password, and is not asked for that source again until the cache is
// cleared (the map closes); without a prompt the password stays empty.
QString GisAskLostPassword(const QString &name, const std::function<QString(const QString &key)> &ask);
