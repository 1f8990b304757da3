#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

TEST(StringList, NameValueAccessIgnoresCase)
{
  TStringList list;
  list.Add(QStringLiteral("Path=C:\\data"));
  list.Add(QStringLiteral("plain line"));
  list.Add(QStringLiteral("Empty="));
  EXPECT_EQ(list.Values(QStringLiteral("PATH")), QStringLiteral("C:\\data"));
  EXPECT_EQ(list.IndexOfName(QStringLiteral("empty")), 2);
  EXPECT_EQ(list.Names(1), QString());
  EXPECT_EQ(list.ValueFromIndex(0), QStringLiteral("C:\\data"));

  list.SetValues(QStringLiteral("path"), QStringLiteral("x=y"));
  EXPECT_EQ(list[0], QStringLiteral("path=x=y"));  // the line takes the name as given
  list.SetValues(QStringLiteral("New"), QStringLiteral("1"));
  EXPECT_EQ(list.Count(), 4);
  list.SetValues(QStringLiteral("PATH"), QString());  // an empty value deletes the line
  EXPECT_EQ(list.IndexOfName(QStringLiteral("Path")), -1);
  EXPECT_EQ(list.Count(), 3);
}

TEST(StringList, IndexesOutOfRangeRaiseTheListError)
{
  TStringList list{QStringLiteral("a")};
  EXPECT_THROW(list.Strings(1), EListError);
  EXPECT_THROW(list.Strings(-1), EListError);
  EXPECT_THROW(list.Delete(5), EListError);
  EXPECT_THROW(list.Insert(3, QStringLiteral("x")), EListError);
  try {
    list.Strings(7);
  } catch (const EListError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (7)"));
  }
}

TEST(StringList, SortedListsKeepOrderUnderTheDuplicatePolicy)
{
  TStringList list;
  list.SetSorted(true);
  for (const char *s : {"pear", "Apple", "fig", "apple"})
    list.Add(QString::fromLatin1(s));
  EXPECT_EQ(list.Count(), 3);  // "apple" equals "Apple" without regard to case: ignored
  EXPECT_EQ(list.Lines(), (QStringList{"Apple", "fig", "pear"}));
  qsizetype at = -1;
  EXPECT_FALSE(list.Find(QStringLiteral("grape"), at));
  EXPECT_EQ(at, 2);

  list.SetDuplicates(TStringList::dupError);
  EXPECT_THROW(list.Add(QStringLiteral("FIG")), EListError);
  list.SetDuplicates(TStringList::dupAccept);
  list.Add(QStringLiteral("FIG"));
  EXPECT_EQ(list.Count(), 4);
}

TEST(StringList, TextSplitsAnyLineBreakAndJoinsWithCrLf)
{
  TStringList list;
  list.SetText(QStringLiteral("a\r\nb\nc\rd"));
  EXPECT_EQ(list.Lines(), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(list.Text(), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
  list.SetText(QStringLiteral("x\r\n\r\n"));
  EXPECT_EQ(list.Lines(), (QStringList{"x", ""}));
  list.SetText(QString());
  EXPECT_EQ(list.Count(), 0);
}
