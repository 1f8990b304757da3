/*
 * Exercises a password list keyed by a pair of names, the process-wide instance of it, and the
 * function that recovers a lost password. GisAskLostPassword tries the cache, then the event
 * passed in, then the prompt callback, and leaves a non-empty answer in the cache for later calls.
 * Cache and prompt are global state reached through functions that return references. A test that
 * touches them therefore has to clear the cache, and one that installs a prompt has to unhook it
 * before its captured locals go away.
 */
#include "gis/core/GisPasswordList.h"

#include "gis/core/GisException.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(PasswordList, NamesIgnoreCaseValuesDoNot)
{
  TGIS_PasswordList list;
  list.Add(QStringLiteral("a"), QStringLiteral("b"), QString());
  // An entry added with an empty value reads the same as a missing one, so Get alone cannot tell
  // the two apart.
  EXPECT_EQ(list.Get(QStringLiteral("a"), QStringLiteral("b")), QString());
  list.Add(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x"));
  EXPECT_EQ(list.Get(QStringLiteral("A"), QStringLiteral("B")), QStringLiteral("x"));
  EXPECT_TRUE(list.Check(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")));
  EXPECT_FALSE(list.Check(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("X")));
  // The names differ from the stored ones only in case, so this replaces the value x instead of
  // adding a second entry. The equals sign must come back as part of the value, not act as a
  // separator.
  list.Add(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("p=q"));
  EXPECT_EQ(list.Get(QStringLiteral("a"), QStringLiteral("B")), QStringLiteral("p=q"));
}

TEST(PasswordList, MergeReplacesEqualNamesAndTheCacheIsShared)
{
  TGIS_PasswordList mine, other;
  mine.Add(QStringLiteral("layer"), QStringLiteral("user"), QStringLiteral("old"));
  mine.Add(QStringLiteral("keep"), QStringLiteral("k"), QStringLiteral("1"));
  other.Add(QStringLiteral("LAYER"), QStringLiteral("USER"), QStringLiteral("new"));
  mine.Merge(&other);
  // Merging null must change nothing; the two values checked next depend on it.
  mine.Merge(nullptr);
  EXPECT_EQ(mine.Get(QStringLiteral("layer"), QStringLiteral("user")), QStringLiteral("new"));
  EXPECT_EQ(mine.Get(QStringLiteral("keep"), QStringLiteral("k")), QStringLiteral("1"));
  mine.Clear();
  EXPECT_EQ(mine.Get(QStringLiteral("keep"), QStringLiteral("k")), QString());

  GisPasswordCache().Add(QStringLiteral("db"), QStringLiteral("sa"), QStringLiteral("secret"));
  EXPECT_EQ(&GisPasswordCache(), &GisPasswordCache());
  EXPECT_EQ(GisPasswordCache().Get(QStringLiteral("DB"), QStringLiteral("SA")), QStringLiteral("secret"));
  // The cache outlives the test, so its entry is removed before another test can find it.
  GisPasswordCache().Clear();
}

// A lost password comes from the cache, else the source's password event, else the reader; a reader
// who declines keeps the source closed with the "password protected" error, never an empty password.
TEST(PasswordList, ALostPasswordIsAskedOfTheReaderLastAndDecliningRaises)
{
  GisPasswordCache().Clear();
  QStringList prompted;
  struct TReaderCase
  {
    const char *Label;
    const char *Cached;   // nullptr: nothing cached
    const char *Event;    // the event's answer; "Password" is the key given back
    bool Types;           // the reader answers (else declines)
    const char *Typed;
    const char *Expected; // nullptr: the error
    bool Prompted;
  } cases[] = {
      {"the cache", "cached", "event", true, "typed", "cached", false},
      {"the event", nullptr, "event", true, "typed", "event", false},
      {"the reader", nullptr, "Password", true, "typed", "typed", true},
      {"an event giving nothing", nullptr, "", true, "typed", "typed", true},
      {"the reader types nothing", nullptr, "Password", true, "", "", true},
      {"the reader declines", nullptr, "Password", false, "", nullptr, true},
  };
  for (const TReaderCase &c : cases) {
    SCOPED_TRACE(c.Label);
    GisPasswordCache().Clear();
    prompted.clear();
    if (c.Cached)
      GisPasswordCache().Add(QStringLiteral("roads"), QStringLiteral("Password"), QLatin1String(c.Cached));
    // The callback holds references to prompted and to the loop variable, so it is replaced on
    // each pass. The last two cases both hand back an empty text and differ only in the return
    // value, which alone decides between success and the error.
    GisLostPasswordPrompt() = [&prompted, &c](const QString &name, QString &password) {
      prompted << name;
      password = QLatin1String(c.Typed);
      return c.Types;
    };
    const auto event = [&c](const QString &) { return QString::fromLatin1(c.Event); };
    if (c.Expected) {
      EXPECT_EQ(GisAskLostPassword(QStringLiteral("roads"), event), QLatin1String(c.Expected));
      EXPECT_EQ(GisPasswordCache().Get(QStringLiteral("roads"), QStringLiteral("Password")),
                QLatin1String(c.Expected)) << "kept for the session (an empty one is not)";
    } else {
      try {
        GisAskLostPassword(QStringLiteral("roads"), event);
        ADD_FAILURE() << "no error";
      } catch (const EGIS_Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("0037 File \"roads\" is password protected"));
      }
      EXPECT_EQ(GisPasswordCache().Get(QStringLiteral("roads"), QStringLiteral("Password")), QString());
    }
    EXPECT_EQ(prompted, c.Prompted ? QStringList{QStringLiteral("roads")} : QStringList());
  }
  // Declined once, the source is not asked again while the session's cache lasts.
  GisLostPasswordPrompt() = [&prompted](const QString &name, QString &) {
    prompted << name;
    return false;
  };
  const auto unknown = [](const QString &key) { return key; };
  // The cache still remembers the refusal of the last case, so this call raises without prompting
  // and the list keeps that case's single "roads". After Clear the next call prompts again, which
  // makes it two.
  EXPECT_THROW(GisAskLostPassword(QStringLiteral("roads"), unknown), EGIS_Exception);
  EXPECT_EQ(prompted, QStringList{QStringLiteral("roads")});
  GisPasswordCache().Clear();
  EXPECT_THROW(GisAskLostPassword(QStringLiteral("roads"), unknown), EGIS_Exception);
  EXPECT_EQ(prompted, (QStringList{QStringLiteral("roads"), QStringLiteral("roads")})) << "asked again after Clear";
  // A program without a reader leaves the password empty, as before.
  GisLostPasswordPrompt() = nullptr;
  // The refusal just above is still in the cache, yet with no prompt installed the result is an
  // empty password and no exception.
  EXPECT_EQ(GisAskLostPassword(QStringLiteral("roads"), [](const QString &key) { return key; }), QString());
  GisPasswordCache().Clear();
}
