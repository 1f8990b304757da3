#include "platform/rtl/StringReplace.h"

#include <gtest/gtest.h>

TEST(StringReplace, FirstOrAllOccurrencesWithOrWithoutCase)
{
  struct Case { const char *text, *oldPattern, *newPattern; TReplaceFlags flags; const char *result; };
  const Case cases[] = {
      {"a-b-c", "-", "+", 0, "a+b-c"},
      {"a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
      {"Ab ab AB", "ab", "x", rfReplaceAll, "Ab x AB"},
      {"Ab ab AB", "ab", "x", rfReplaceAll | rfIgnoreCase, "x x x"},
      {"Ab ab", "AB", "x", rfIgnoreCase, "x ab"},
      {"abc", "", "x", rfReplaceAll, "abc"},
      {"abc", "z", "x", rfReplaceAll, "abc"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(StringReplace(QString::fromLatin1(c.text), QString::fromLatin1(c.oldPattern),
                            QString::fromLatin1(c.newPattern), c.flags),
              QString::fromLatin1(c.result))
        << c.text << " " << c.oldPattern;
}
