// PROJ's own gie files (tests/fixtures/projections/gie/proj-9.1.1), whole: every case of a method
// that a class here stands for is run on that class. The cases that agree with PROJ within their
// tolerance are listed in agreeing.txt beside the files; each of them must still agree, and a case
// that comes to agree must join the list, so that the list is always what the classes do.
// CARTEVA_GIE_AGREEING_OUT=<file> writes the list of this run; CARTEVA_GIE_REPORT=1 prints the count
// of every method and what each disagreeing case gives.

#include "ProjGie.h"

#include <gtest/gtest.h>

#include <QFile>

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
  std::string Disagreement;  // empty when the class agrees
};

// A definition PROJ refuses: the class must refuse it too, as a user meets it: every point fails with
// the error of unusable parameters (some classes find that out on the first point, not when a
// parameter is set).
std::string GieRefusalDisagreement(TGIS_CSProjAbstract *_proj, const std::string &_why)
{
  if (!_proj)
    return _why;
  TGIS_Point3D p{0.1, 0.2, 0, 0};
  _proj->Project3D_Ref(p);
  return _proj->Error() == GIS_CS_PROJ_ERROR_PARAMETERS ? std::string()
                                                         : "PROJ refuses the definition, the class sets it up";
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
        results.push_back({at + std::to_string(operation.Line), method, GieRefusalDisagreement(proj.get(), why)});
        continue;
      }
      for (const TGiePoint &point : operation.Points) {
        std::string disagreement;
        if (!proj)
          disagreement = why;
        else if (proj->ParamsUnusable())
          disagreement = "refused (parameter " + std::to_string(proj->UnusableParameter()) + ")";
        else
          disagreement = GieDisagreement(*proj, point);
        results.push_back({at + std::to_string(point.Line), method, disagreement});
      }
    }
  }
  return results;
}

std::set<std::string> ListedAgreeingCases(std::string &_error)
{
  std::set<std::string> listed;
  QFile file(GieCorpusFolder + QStringLiteral("agreeing.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    _error = "cannot open agreeing.txt";
    return listed;
  }
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
      listed.insert(line.toStdString());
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
    if (result.Disagreement.empty())
      file.write((result.Id + "\n").c_str());
}

void ReportGieCorpus(const std::vector<TGieCaseResult> &_results)
{
  std::map<std::string, std::pair<int, int>> perMethod;  // agreeing, all
  for (const TGieCaseResult &result : _results) {
    perMethod[result.Method].second += 1;
    perMethod[result.Method].first += result.Disagreement.empty() ? 1 : 0;
    if (!result.Disagreement.empty())
      std::cout << result.Id << " " << result.Method << ": " << result.Disagreement << "\n";
  }
  for (const auto &[method, counts] : perMethod)
    std::cout << method << " " << counts.first << "/" << counts.second << "\n";
}

} // namespace

TEST(ProjGieCorpus, EveryListedCaseStillAgreesAndEveryAgreeingCaseIsListed)
{
  std::string error;
  const std::vector<TGieCaseResult> results = RunGieCorpus(error);
  EXPECT_TRUE(error.empty()) << error;
  if (const char *out = std::getenv("CARTEVA_GIE_AGREEING_OUT"))
    WriteAgreeingCases(results, out);
  if (std::getenv("CARTEVA_GIE_REPORT"))
    ReportGieCorpus(results);
  std::string listError;
  const std::set<std::string> listed = ListedAgreeingCases(listError);
  ASSERT_TRUE(listError.empty()) << listError;

  std::set<std::string> seen;
  std::set<std::string> methods;
  int agreeing = 0;
  for (const TGieCaseResult &result : results) {
    seen.insert(result.Id);
    methods.insert(result.Method);
    const bool agrees = result.Disagreement.empty();
    agreeing += agrees ? 1 : 0;
    if (listed.count(result.Id))
      EXPECT_TRUE(agrees) << result.Id << " (" << result.Method << ") agreed with PROJ and no longer does: "
                          << result.Disagreement;
    else
      EXPECT_FALSE(agrees) << result.Id << " (" << result.Method
                           << ") now agrees with PROJ: add it to agreeing.txt (CARTEVA_GIE_AGREEING_OUT)";
  }
  for (const std::string &id : listed)
    EXPECT_TRUE(seen.count(id)) << id << " is listed but is no case of a method with a class";
  std::cout << "PROJ's gie cases of " << methods.size() << " methods with a class here: " << agreeing << " of "
            << results.size() << " agree\n";
  EXPECT_GT(results.size(), 1000u);
}
