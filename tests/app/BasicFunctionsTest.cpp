/*
 * Exercises small free helper functions: compact GUID and boolean texts, repeated replacement,
 * debugger detection, symbol lookup in shared libraries, ini text conversion and a probe for
 * creatable files. The tests share no fixture and no state, so their order does not matter. One
 * forks a child that asks to be traced, and the file probe works in a temporary folder that its
 * QTemporaryDir removes.
 */
#include "app/voxBasicFunctions.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemIniFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(BasicFunctions, CompactGuidTexts)
{
  // A null GUID is valid input: its 38 characters less two braces and four dashes leave 32 zeros.
  EXPECT_EQ(GUIDToCompactString(QUuid()), QString(32, QLatin1Char('0')));
  const QUuid guid(QStringLiteral("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"));
  EXPECT_EQ(GUIDToCompactString(guid), QStringLiteral("0A1B2C3D4E5F60718293A4B5C6D7E8F9"));
  // The text variant keeps the case it is given, whereas the QUuid variant above gives upper case.
  EXPECT_EQ(CompactGUIDString(QStringLiteral("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}")),
            QStringLiteral("0a1b2c3d4e5f60718293a4b5c6d7e8f9"));
  const QString created = CreateCompactGUIDString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(created).hasMatch()) << created.toStdString();
  EXPECT_NE(created, CreateCompactGUIDString());
}

TEST(BasicFunctions, BooleanTextsCompareExactly)
{
  const QString no = QStringLiteral("False"), yes = QStringLiteral("True");
  EXPECT_EQ(BoolToText(true, no, yes), yes);
  EXPECT_EQ(BoolToText(false, no, yes), no);
  struct Case { const char *text; bool defaultValue; bool result; };
  // Where a text must match, the default is the opposite of the result, so an answer taken from
  // the default would show. Lower-case "true" matches neither text and follows the default both
  // ways.
  const Case cases[] = {
      {"True", false, true}, {"False", true, false}, {"true", false, false}, {"true", true, true},
      {"", true, true},      {" True", false, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TextToBoolDef(QString::fromLatin1(c.text), c.defaultValue, no, yes), c.result) << c.text;
  // With equal texts the false one wins, even against a default of true.
  EXPECT_FALSE(TextToBoolDef(QStringLiteral("X"), true, QStringLiteral("X"), QStringLiteral("X")));
}

TEST(BasicFunctions, ReplaceAllRepeatedlyCollapsesRuns)
{
  const TReplaceFlags flags = rfReplaceAll | rfIgnoreCase;
  // Four backslashes take two passes: 4 become 2, then 2 become 1.
  EXPECT_EQ(ReplaceAllRepeatedly(QStringLiteral("\\\\\\\\"), QStringLiteral("\\\\"), QStringLiteral("\\"), flags),
            QStringLiteral("\\"));
  EXPECT_EQ(ReplaceAllRepeatedly(QStringLiteral("C:\\\\\\data\\\\x"), QStringLiteral("\\\\"), QStringLiteral("\\"), flags),
            QStringLiteral("C:\\data\\x"));
  // The loop asks a case-sensitive question: an upper-case run alone is left.
  EXPECT_EQ(ReplaceAllRepeatedly(QStringLiteral("AAAA"), QStringLiteral("aa"), QStringLiteral("a"), flags),
            QStringLiteral("AAAA"));
  // The lower-case pair lets the loop start, and the replacement itself ignores case: aaAA becomes
  // aa, then a.
  EXPECT_EQ(ReplaceAllRepeatedly(QStringLiteral("aaAA"), QStringLiteral("aa"), QStringLiteral("a"), flags),
            QStringLiteral("a"));
  EXPECT_EQ(ReplaceAllRepeatedly(QStringLiteral("text"), QString(), QStringLiteral("x"), flags), QStringLiteral("text"));
  // A new pattern holding the old one would never end.
  EXPECT_THROW(ReplaceAllRepeatedly(QStringLiteral("a\\\\b"), QStringLiteral("\\\\"), QStringLiteral("\\\\\\"), flags),
               EConvertError);
}

// The test itself may run under a debugger or a tracer; a child that asks this process to trace
// it is traced wherever the tests run, unless tracing is not allowed at all.
TEST(BasicFunctions, IsDebuggerAttachedSeesATracer)
{
  EXPECT_EQ(IsDebuggerAttached(), IsDebuggerAttached());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The exit code carries the child's finding: 2 for tracing refused, 1 for tracer seen, 0 for
  // tracer missed. _exit skips the exit handlers and buffered output that fork copied from the
  // parent.
  if (child == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
      _exit(2);
    _exit(IsDebuggerAttached() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS has meaning only after a normal exit, so a child stopped or killed by a signal
  // must fail here.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2)
    GTEST_SKIP() << "this process may not trace its child here";
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(BasicFunctions, ProbesOfTheMachine)
{
  EXPECT_EQ(GetTabletCapabilities(), TTabletCapabilities());
  EXPECT_FALSE(IsTouchReady());
  EXPECT_TRUE(IsDllFunctionAvailable(QStringLiteral("libc.so.6"), QStringLiteral("strlen")));
  EXPECT_FALSE(IsDllFunctionAvailable(QStringLiteral("libc.so.6"), QStringLiteral("UpdateLayeredWindow")));
  EXPECT_FALSE(IsDllFunctionAvailable(QStringLiteral("libnot-a-library.so"), QStringLiteral("strlen")));
  // The offscreen platform of the tests composes no windows.
  EXPECT_FALSE(IsLayeredSplashSupported());
}

TEST(BasicFunctions, MemIniFilesMoveToAndFromText)
{
  TMemIniFile ini;
  // What precedes the first section is dropped, names and values are trimmed, and a line without
  // an equals sign is kept.
  SetMemIniFileText(ini, QStringLiteral("ignored=before any section\r\n; a comment\n\n"
                                        "[ VarovEDE ]\r\n  Name =  Roads  \r\nPath=roads.shp\r\nloose line\r\n"
                                        "[Layer1]\r\nKey=\r\n"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("varovede"), QStringLiteral("NAME"), QString()), QStringLiteral("Roads"));
  EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("VarovEDE"), QStringLiteral("Layer1")}));
  // The writer ends each section with an empty line, though the input had none between the two.
  EXPECT_EQ(GetMemIniFileText(ini), QStringLiteral("[VarovEDE]\r\nName=Roads\r\nPath=roads.shp\r\nloose line\r\n\r\n"
                                                   "[Layer1]\r\nKey=\r\n\r\n"));
  // Setting a text replaces the earlier content instead of merging with it.
  SetMemIniFileText(ini, QString());
  EXPECT_EQ(GetMemIniFileText(ini), QString());
}

TEST(BasicFunctions, CanCreateTextFileProbesWithoutLosingContent)
{
  QTemporaryDir temp;
  const QString fresh = temp.path() + QStringLiteral("/layer.ini");
  EXPECT_TRUE(CanCreateTextFile(fresh));
  EXPECT_TRUE(QFile::exists(fresh));

  const QString existing = temp.path() + QStringLiteral("/kept.ini");
  {
    // The block's end closes the file, so its bytes are written before the probe opens the same
    // path.
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Layer]\r\n");
  }
  EXPECT_TRUE(CanCreateTextFile(existing));
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("[Layer]\r\n"));

  // The probe does not create missing parent folders.
  EXPECT_FALSE(CanCreateTextFile(temp.path() + QStringLiteral("/missing/layer.ini")));
  EXPECT_FALSE(CanCreateTextFile(temp.path()));  // a folder
  EXPECT_FALSE(CanCreateTextFile(QString()));
}
