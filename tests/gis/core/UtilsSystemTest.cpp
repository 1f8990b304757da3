/*
 * Checks helpers that depend on the operating system: error texts, the measurement system, the
 * data folder and the loading of shared libraries. The tests steer them through state of the whole
 * process, namely errno, Qt's default locale, an environment variable and the library subfolder
 * settings. That state has to be set before the call under test.
 */
#include "gis/core/GisUtilsSystem.h"
#include "platform/system/DynamicLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

TEST(GisUtilsSystem, LastErrorTextNamesTextAndNumber)
{
  // Set directly before the call, since library calls in between could change errno.
  errno = ENOENT;
  EXPECT_EQ(GisLastErrorText(), QStringLiteral("No such file or directory (errno 2)"));
}

TEST(GisUtilsSystem, MetricUnlessTheUsSystem)
{
  struct Case { QLocale locale; bool metric; };
  // Language does not decide: both English locales are listed, and only the United States one is
  // not metric.
  const Case cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), false},
      {QLocale(QLocale::English, QLocale::UnitedKingdom), true},
      {QLocale(QLocale::German, QLocale::Germany), true},
  };
  for (const Case &c : cases) {
    QLocale::setDefault(c.locale);
    EXPECT_EQ(GisIsMetricLocale(), c.metric) << c.locale.name().toStdString();
  }
  QLocale::setDefault(QLocale::c());
}

TEST(GisUtilsSystem, KitFolderLiesInTheXdgDataFolder)
{
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  setenv("XDG_DATA_HOME", QFile::encodeName(data.path()).constData(), 1);
  EXPECT_EQ(GisKitCommonFolder(), data.path() + QStringLiteral("/VarovEDE"));
  unsetenv("XDG_DATA_HOME");
}

TEST(GisUtilsSystem, LoadsLibrariesByAbsolutePathOrFromTheProgramsBinFolder)
{
  Dl_info info{};
  // Looks up which file holds strlen, giving a library that is present on any system without a
  // fixed path.
  ASSERT_NE(dladdr(reinterpret_cast<void *>(&strlen), &info), 0);
  const QString libc = QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
  ASSERT_TRUE(libc.startsWith(QLatin1Char('/')));

  EXPECT_EQ(GisLoadLibrary(QString()), nullptr);
  EXPECT_EQ(GisLoadLibrary(QStringLiteral("/nonexistent/libnothing.so")), nullptr);
  EXPECT_EQ(GisLoadLibrary(QStringLiteral("libnothing.so")), nullptr);
  // No search path: a system library is not found by its bare name.
  EXPECT_EQ(GisLoadLibrary(QFileInfo(libc).fileName()), nullptr);

  void *byPath = GisLoadLibrary(libc);
  ASSERT_NE(byPath, nullptr);
  EXPECT_NE(DynamicLibrarySymbol(byPath, "strlen"), nullptr);
  FreeDynamicLibrary(byPath);

  EXPECT_EQ(GisLibrarySubfolder32(), QStringLiteral("bin"));
  EXPECT_EQ(GisLibrarySubfolder64(), QStringLiteral("bin"));
  // A bare name is taken from the library subfolder of the program folder.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The link gives the C library a name of its own inside the temporary folder, so a successful
  // load proves that this folder was used.
  ASSERT_TRUE(QFile::link(libc, folder.path() + QStringLiteral("/libprobe.so")));
  const QString programFolder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
  const QString saved = GisLibrarySubfolder64();
  // The subfolder is joined to the program's folder, so the temporary folder has to be given
  // relative to it.
  GisLibrarySubfolder32() = GisLibrarySubfolder64() = QDir(programFolder).relativeFilePath(folder.path());
  void *byName = GisLoadLibrary(QStringLiteral("libprobe.so"));
  // Restored before the assertion, because a failed ASSERT leaves the test at once.
  GisLibrarySubfolder32() = GisLibrarySubfolder64() = saved;
  ASSERT_NE(byName, nullptr);
  FreeDynamicLibrary(byName);
}
