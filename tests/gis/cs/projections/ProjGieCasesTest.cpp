// PROJ's own test vectors (tests/fixtures/projections/gie: excerpts of its gie files, and cases
// recorded with its cct; see the README there) for the projection classes mended after comparing
// with them: each "+proj=" operation is set up on the class of the same method, with PROJ's
// parameters under this kernel's names, and every accept/expect pair must agree within the case's
// tolerance; an operation that PROJ refuses must fail its set-up (Error 101).

#include "ProjGie.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class ProjGieCases : public testing::Test
{
protected:
  static std::vector<TGieOperation> Read()
  {
    QString error;
    std::vector<TGieOperation> operations =
        ReadGie(QStringLiteral(CARTEVA_TEST_FIXTURES "/projections/gie/cases.gie"), error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return operations;
  }
};

} // namespace

TEST_F(ProjGieCases, FixtureHoldsTheCasesOfEveryMendedMethod)
{
  const std::vector<TGieOperation> operations = Read();
  std::map<int32_t, int> perMethod;
  int points = 0;
  for (const TGieOperation &operation : operations) {
    const TGieMethod *method = GieMethodOf(GieWords(operation.Text));
    ASSERT_NE(method, nullptr) << "line " << operation.Line << ": " << operation.Text.toStdString();
    perMethod[method->Code] += int(operation.Points.size()) + (operation.ExpectFailure ? 1 : 0);
    points += int(operation.Points.size());
    EXPECT_TRUE(operation.ExpectFailure || !operation.Points.empty()) << "line " << operation.Line;
  }
  EXPECT_GT(points, 100);
  // imw_p, krovak, ocea (two points, and centre and azimuth), omerc, stere, sterea, lcc, aea, eqdc, laea, aeqd
  for (const int32_t code : {810119, 9819, 810075, 810074, 810044, 810054, 9809, 9802, 9822, 810024, 9821, 810003})
    EXPECT_GT(perMethod[code], 0) << code;
}

TEST_F(ProjGieCases, EveryCaseAgreesWithProjWithinItsTolerance)
{
  int checked = 0;
  for (const TGieOperation &operation : Read()) {
    std::string why;
    const std::unique_ptr<TGIS_CSProjAbstract> proj = GieProjection(operation, why);
    ASSERT_NE(proj, nullptr) << "line " << operation.Line << ": " << why;
    const std::string where = "line " + std::to_string(operation.Line) + ": " + operation.Text.toStdString();
    if (operation.ExpectFailure) {
      ++checked;
      EXPECT_TRUE(proj->ParamsUnusable()) << where << ": PROJ refuses the definition";
      TGIS_Point3D p{0.1, 0.2, 0, 0};
      proj->Project3D_Ref(p);
      EXPECT_EQ(proj->Error(), GIS_CS_PROJ_ERROR_PARAMETERS) << where;
      continue;
    }
    EXPECT_FALSE(proj->ParamsUnusable()) << where << ": refused (parameter " << proj->UnusableParameter() << ")";
    for (const TGiePoint &point : operation.Points) {
      ++checked;
      const std::string disagreement = GieDisagreement(*proj, point);
      EXPECT_TRUE(disagreement.empty()) << where << " (line " << point.Line << "): " << disagreement;
    }
  }
  EXPECT_GT(checked, 100);
}
