/*
 * Runs a table of argument lists through FindCmdLineSwitch and compares each answer with the
 * expected one.
 */
#include "platform/rtl/CmdLine.h"

#include <gtest/gtest.h>

TEST(FindCmdLineSwitch, TakesANameAfterADashOrSlashInAnyCase)
{
  const struct { QStringList arguments; const char *name; bool found; } cases[] = {
      {{"carteva", "/H"}, "H", true},
      {{"carteva", "-help"}, "Help", true},
      {{"carteva", "/NoAboutForm", "/dm"}, "DM", true},
      {{"carteva", "/?"}, "?", true},
      {{"carteva", "H"}, "H", false},          // no switch character
      {{"carteva", "--help"}, "Help", false},  // one switch character only
      {{"carteva", "/Helper"}, "Help", false},
      {{"/H"}, "H", false},                     // the program itself
      {{}, "H", false},
  };
  // After one switch character the whole remainder must match, so "/Helper" does not answer to
  // "Help"; an empty list simply finds nothing.
  for (const auto &c : cases)
    EXPECT_EQ(FindCmdLineSwitch(c.arguments, QString::fromLatin1(c.name)), c.found)
        << c.arguments.join(' ').toStdString() << " " << c.name;
}
