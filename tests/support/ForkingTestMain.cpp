// The entry of every test program. Run plainly it is GoogleTest's own main. With
// --carteva_fork_each it runs each test its filter selects in a child forked from this process:
// every test still starts from a fresh process state (its own application, servers and temporary
// folders, its crash its own), but the program is loaded once. Loading a program that links Qt,
// curl, GEOS and ODBC costs about a quarter of a CPU second, more than most tests, so ctest runs a
// group of tests per process this way (see cmake/CartevaTestGroups.cmake).

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char *kForkEachFlag = "--carteva_fork_each";

// GoogleTest's filter syntax: positive patterns, then after '-' negative ones, ':' between
// patterns, '*' and '?' as wildcards.
bool GlobMatches(const char *pattern, const char *text)
{
  for (;; ++pattern, ++text) {
    switch (*pattern) {
    case '\0':
      return *text == '\0';
    case '*':
      for (;; ++text) {
        if (GlobMatches(pattern + 1, text))
          return true;
        if (*text == '\0')
          return false;
      }
    case '?':
      if (*text == '\0')
        return false;
      break;
    default:
      if (*pattern != *text)
        return false;
    }
  }
}

bool AnyPatternMatches(const std::string &patterns, const std::string &name)
{
  std::size_t start = 0;
  while (start <= patterns.size()) {
    const std::size_t end = std::min(patterns.find(':', start), patterns.size());
    if (end > start && GlobMatches(patterns.substr(start, end - start).c_str(), name.c_str()))
      return true;
    start = end + 1;
  }
  return false;
}

bool FilterSelects(const std::string &filter, const std::string &name)
{
  const std::size_t dash = filter.find('-');
  const std::string positive = dash == std::string::npos ? filter : filter.substr(0, dash);
  const std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
  return AnyPatternMatches(positive.empty() ? std::string("*") : positive, name) &&
         !AnyPatternMatches(negative, name);
}

bool IsDisabled(const std::string &suite, const std::string &test)
{
  return suite.rfind("DISABLED_", 0) == 0 || suite.find("/DISABLED_") != std::string::npos ||
         test.rfind("DISABLED_", 0) == 0;
}

std::vector<std::string> SelectedTests()
{
  const std::string filter = GTEST_FLAG_GET(filter);
  std::vector<std::string> names;
  const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const ::testing::TestSuite &suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const std::string test = suite.GetTestInfo(t)->name();
      const std::string name = std::string(suite.name()) + "." + test;
      if (!IsDisabled(suite.name(), test) && FilterSelects(filter, name))
        names.push_back(name);
    }
  }
  return names;
}

// Runs one test in a forked child; the text of how it ended, empty when it passed.
std::string RunInChild(const std::string &name)
{
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0)
    return std::string("could not fork: ") + std::strerror(errno);
  if (child == 0) {
    GTEST_FLAG_SET(filter, name);
    // exit, not _exit: the test's static objects (temporary folders) clean up as in a process of its own.
    std::exit(RUN_ALL_TESTS());
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR)
      return std::string("lost the child: ") + std::strerror(errno);
  }
  if (WIFSIGNALED(status))
    return "ended by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0)
    return "failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  return {};
}

int RunEachInAChild()
{
  const std::vector<std::string> names = SelectedTests();
  std::vector<std::string> failures;
  for (const std::string &name : names) {
    const std::string outcome = RunInChild(name);
    if (!outcome.empty())
      failures.push_back(name + ": " + outcome);
  }
  std::cout << "[ forked   ] " << names.size() << " tests, each in a child: " << names.size() - failures.size()
            << " passed, " << failures.size() << " failed\n";
  for (const std::string &failure : failures)
    std::cout << "[  FAILED  ] " << failure << '\n';
  std::cout.flush();
  return failures.empty() && !names.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
  bool forkEach = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kForkEachFlag) == 0)
      forkEach = true;
    else
      argv[kept++] = argv[i];
  }
  argv[kept] = nullptr;
  argc = kept;
  ::testing::InitGoogleTest(&argc, argv);
  return forkEach ? RunEachInAChild() : RUN_ALL_TESTS();
}
