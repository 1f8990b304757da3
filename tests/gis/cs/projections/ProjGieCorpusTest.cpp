// PROJ's own gie files (tests/fixtures/projections/gie/proj-9.1.1), whole: every case of a method
// that a class here stands for is run on that class. The cases that agree with PROJ within their
// tolerance are listed in agreeing.txt beside the files, the others in disagreeing.txt with their
// band (how far off, or what kind of disagreement) and the reason for it. Each listed case must
// still do what its list says (an agreeing one agree, a disagreeing one stay in its band), and
// every case is listed, so that the lists are always what the classes do.
// CARTEVA_GIE_AGREEING_OUT=<file> and CARTEVA_GIE_DISAGREEING_OUT=<file> write the lists of this run
// (a disagreeing case keeps the reason the list gives it; a new one has none, which the test
// refuses until one is given); CARTEVA_GIE_REPORT=1 prints the count of every method and what each
// disagreeing case gives.

#include "ProjGie.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const QString GieCorpusFolder = QStringLiteral(CARTEVA_TEST_FIXTURES "/projections/gie/proj-9.1.1/");
const char *const GieCorpusFiles[] = {"builtins.gie", "more_builtins.gie", "ellipsoid.gie"};

struct TGieCaseResult
{
  std::string Id;      // file and line of the case ("builtins.gie:42")
  std::string Method;  // PROJ's name of the method
  TGieOutcome Outcome;
};

// Why a case disagrees: the class clamps the point to its validity window where PROJ does not; it
// has only the spherical form where PROJ has an ellipsoidal one; it computes by another series or
// formula (Snyder's where PROJ's is exact, or the other way round); it follows another convention
// (a definition or point one of them refuses, a parameter read otherwise); it lacks the form the
// operation asks for (a parameter or an option it holds fixed); it has no inverse.
const char *const GieReasons[] = {"clamp", "sphere-only", "series-form", "convention", "no-form", "no-inverse"};

// A disagreeing case as its list gives it.
struct TGieListedDisagreement
{
  std::string Band;
  std::string Reason;
};

// A definition PROJ refuses: the class must refuse it too, as a user meets it: every point fails with
// the error of unusable parameters (some classes find that out on the first point, not when a
// parameter is set).
TGieOutcome GieRefusalOutcome(TGIS_CSProjAbstract *_proj, const std::string &_why)
{
  if (!_proj)
    return {_why, GieBandNotSetUp};
  TGIS_Point3D p{0.1, 0.2, 0, 0};
  _proj->Project3D_Ref(p);
  if (_proj->Error() == GIS_CS_PROJ_ERROR_PARAMETERS)
    return {};
  return {"PROJ refuses the definition, the class sets it up", GieBandSetUp};
}

std::vector<TGieCaseResult> RunGieCorpus(std::string &_error)
{
  std::vector<TGieCaseResult> results;
  for (const char *file : GieCorpusFiles) {
    QString error;
    const std::vector<TGieOperation> operations = ReadGie(GieCorpusFolder + QLatin1String(file), error);
    if (!error.isEmpty())
      _error += std::string(file) + ": " + error.toStdString() + "\n";
    for (const TGieOperation &operation : operations) {
      const TGieWords words = GieWords(operation.Text);
      if (!GieMethodOf(words))
        continue;
      const std::string method = words.at("proj").toStdString();
      std::string why;
      const std::unique_ptr<TGIS_CSProjAbstract> proj = GieProjection(operation, why);
      const std::string at = std::string(file) + ":";
      if (operation.ExpectFailure) {
        results.push_back({at + std::to_string(operation.Line), method, GieRefusalOutcome(proj.get(), why)});
        continue;
      }
      for (const TGiePoint &point : operation.Points) {
        TGieOutcome outcome;
        if (!proj)
          outcome = {why, GieBandNotSetUp};
        else if (proj->ParamsUnusable())
          outcome = {"refused (parameter " + std::to_string(proj->UnusableParameter()) + ")", GieBandRefused};
        else
          outcome = GieCompare(*proj, point);
        results.push_back({at + std::to_string(point.Line), method, outcome});
      }
    }
  }
  return results;
}

// The lines of a list beside the gie files, without comments, split into their words.
std::vector<QStringList> GieListLines(const char *_name, std::string &_error)
{
  std::vector<QStringList> lines;
  QFile file(GieCorpusFolder + QLatin1String(_name));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    _error = std::string("cannot open ") + _name;
    return lines;
  }
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
      lines.push_back(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
  }
  return lines;
}

std::set<std::string> ListedAgreeingCases(std::string &_error)
{
  std::set<std::string> listed;
  for (const QStringList &words : GieListLines("agreeing.txt", _error))
    listed.insert(words.front().toStdString());
  return listed;
}

// "file:line band reason": the band and the reason of each disagreeing case.
std::map<std::string, TGieListedDisagreement> ListedDisagreeingCases(std::string &_error)
{
  std::map<std::string, TGieListedDisagreement> listed;
  for (const QStringList &words : GieListLines("disagreeing.txt", _error)) {
    if (words.size() != 3)
      _error += "disagreeing.txt: \"" + words.join(QLatin1Char(' ')).toStdString() + "\" is no case, band and reason\n";
    else
      listed[words[0].toStdString()] = {words[1].toStdString(), words[2].toStdString()};
  }
  return listed;
}

void WriteAgreeingCases(const std::vector<TGieCaseResult> &_results, const char *_path)
{
  QFile file(QString::fromLocal8Bit(_path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) << _path;
  file.write("# The cases of PROJ's gie files that the classes agree with (file:line of the accept line, of the\n"
             "# roundtrip line for a round trip, or of the operation for a refused definition).\n");
  for (const TGieCaseResult &result : _results)
    if (result.Outcome.Disagreement.empty())
      file.write((result.Id + "\n").c_str());
}

void WriteDisagreeingCases(const std::vector<TGieCaseResult> &_results,
                           const std::map<std::string, TGieListedDisagreement> &_listed, const char *_path)
{
  QFile file(QString::fromLocal8Bit(_path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) << _path;
  file.write("# The cases of PROJ's gie files that the classes disagree with (file:line as in agreeing.txt), each\n"
             "# with its band (a distance off PROJ's result, or not-set-up, no-inverse, refused, set-up, fails,\n"
             "# result: see ProjGie.h) and its reason (clamp, sphere-only, series-form, convention, no-form,\n"
             "# no-inverse: see ProjGieCorpusTest.cpp).\n");
  for (const TGieCaseResult &result : _results) {
    if (result.Outcome.Disagreement.empty())
      continue;
    const auto listed = _listed.find(result.Id);
    const std::string reason = listed == _listed.end() ? "?" : listed->second.Reason;
    file.write((result.Id + " " + result.Outcome.Band + " " + reason + "\n").c_str());
  }
}

void ReportGieCorpus(const std::vector<TGieCaseResult> &_results)
{
  std::map<std::string, std::pair<int, int>> perMethod;  // agreeing, all
  for (const TGieCaseResult &result : _results) {
    perMethod[result.Method].second += 1;
    perMethod[result.Method].first += result.Outcome.Disagreement.empty() ? 1 : 0;
    if (!result.Outcome.Disagreement.empty())
      std::cout << result.Id << " " << result.Method << " [" << result.Outcome.Band << "]: "
                << result.Outcome.Disagreement << "\n";
  }
  for (const auto &[method, counts] : perMethod)
    std::cout << method << " " << counts.first << "/" << counts.second << "\n";
}

} // namespace

TEST(ProjGieCorpus, EveryCaseDoesWhatItsListSays)
{
  std::string error;
  const std::vector<TGieCaseResult> results = RunGieCorpus(error);
  EXPECT_TRUE(error.empty()) << error;
  std::string listError;
  const std::set<std::string> agreeing = ListedAgreeingCases(listError);
  const std::map<std::string, TGieListedDisagreement> disagreeing = ListedDisagreeingCases(listError);
  ASSERT_TRUE(listError.empty()) << listError;
  if (const char *out = std::getenv("CARTEVA_GIE_AGREEING_OUT"))
    WriteAgreeingCases(results, out);
  if (const char *out = std::getenv("CARTEVA_GIE_DISAGREEING_OUT"))
    WriteDisagreeingCases(results, disagreeing, out);
  if (std::getenv("CARTEVA_GIE_REPORT"))
    ReportGieCorpus(results);

  std::set<std::string> seen;
  std::set<std::string> methods;
  int agreeingNow = 0;
  for (const TGieCaseResult &result : results) {
    seen.insert(result.Id);
    methods.insert(result.Method);
    const TGieOutcome &outcome = result.Outcome;
    const bool agrees = outcome.Disagreement.empty();
    agreeingNow += agrees ? 1 : 0;
    const auto listed = disagreeing.find(result.Id);
    if (agreeing.count(result.Id)) {
      EXPECT_TRUE(agrees) << result.Id << " (" << result.Method << ") agreed with PROJ and no longer does: "
                          << outcome.Disagreement;
      EXPECT_TRUE(listed == disagreeing.end()) << result.Id << " is listed as agreeing and as disagreeing";
    } else if (listed != disagreeing.end()) {
      EXPECT_FALSE(agrees) << result.Id << " (" << result.Method
                           << ") now agrees with PROJ: move it to agreeing.txt (CARTEVA_GIE_AGREEING_OUT)";
      if (!agrees)
        EXPECT_EQ(outcome.Band, listed->second.Band)
            << result.Id << " (" << result.Method << ") left its band: " << outcome.Disagreement;
      EXPECT_TRUE(std::find(std::begin(GieReasons), std::end(GieReasons), listed->second.Reason) !=
                  std::end(GieReasons))
          << result.Id << ": no reason given (\"" << listed->second.Reason << "\")";
    } else {
      ADD_FAILURE() << result.Id << " (" << result.Method << ") is in neither list: "
                    << (agrees ? "it agrees" : outcome.Disagreement + " [" + outcome.Band + "]");
    }
  }
  for (const std::string &id : agreeing)
    EXPECT_TRUE(seen.count(id)) << id << " is listed but is no case of a method with a class";
  for (const auto &[id, listed] : disagreeing)
    EXPECT_TRUE(seen.count(id)) << id << " is listed but is no case of a method with a class";
  std::cout << "PROJ's gie cases of " << methods.size() << " methods with a class here: " << agreeingNow << " of "
            << results.size() << " agree\n";
  EXPECT_GT(results.size(), 1000u);
}
