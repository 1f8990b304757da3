// The cell geometry of the transformation grid on synthetic corners: how a projected cell is split
// into two triangles, repaired when folded or left out, and how output pixels map into the source;
// the bilinear weights, the no-value sharing of grids and the edge fill.

#include "tests/gis/raster/PixelTestSupport.h"

#include "gis/raster/GisPixelTransClass.h"
#include "gis/viewer/GisViewer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using TCellPoints = T_TransClass::T_PointSet;

// A transformation object over a plain layer in a viewer without coordinate systems: projection is
// the identity, so that the corners given are the projected ones.
class TransCells : public ::testing::Test
{
protected:
  void SetUp() override
  {
    WritePixelSideFile(folder.Path(QStringLiteral("cells.pgw")), "1\n0\n0\n-1\n0.5\n9.5\n");
    layer = static_cast<TTestRasterLayer *>(
      viewer.Add(TTestRasterLayer::Picture(folder.Path(QStringLiteral("cells.png")), PixelTestImage(10, 10))));
    trans = std::make_unique<T_TransClass>(layer);
  }

  // Split of a cell whose source corners are _in and projected corners _tr.
  bool Split(const TCellPoints &_in, const TCellPoints &_tr)
  {
    trans->inPoints = _in;
    trans->trPoints = _tr;
    return trans->SplitCell();
  }

  PixelFolder folder;
  TGIS_Viewer viewer;
  TTestRasterLayer *layer = nullptr;
  std::unique_ptr<T_TransClass> trans;
};

const TCellPoints CellSquare{TGIS_Point{1, 0}, TGIS_Point{1, 1}, TGIS_Point{2, 1}, TGIS_Point{2, 0}};

TCellPoints CellShifted(const TCellPoints &_p, double _dx)
{
  TCellPoints out = _p;
  for (TGIS_Point &p : out)
    p.X += _dx;
  return out;
}

} // namespace

// Regular, mirrored and folded cells: which split they get, or that they are left out.
TEST_F(TransCells, CellsSplitOrAreLeftOut)
{
  struct TCase
  {
    const char *Name;
    TCellPoints Tr;
    bool Drawn;
    T_TransClass::T_IndexSet Cw;
  };
  // Mirror image of the square in x = 3: both triangles turn the other way, with equal areas.
  const TCellPoints mirrored{TGIS_Point{5, 0}, TGIS_Point{5, 1}, TGIS_Point{4, 1}, TGIS_Point{4, 0}};
  // A mirrored trapezoid: the two triangles differ in area.
  const TCellPoints mirroredUneven{TGIS_Point{5, 0}, TGIS_Point{5, 1}, TGIS_Point{4, 1}, TGIS_Point{3, 0}};
  // The cell's corner 2 projected across the line x = 0 (as a corner beyond a projection's edge is).
  const TCellPoints folded{TGIS_Point{1, 0}, TGIS_Point{1, 1}, TGIS_Point{-2, 1}, TGIS_Point{2, 0}};
  // The same fold with every corner across the line: no corner to repair from.
  const TCellPoints foldedAcross = CellShifted(folded, -10);
  // Triangles of areas 2 and 9 along the diagonal 0-2, 5 and 6 along 1-3: the other diagonal.
  const TCellPoints kite{TGIS_Point{0, 0}, TGIS_Point{0, 2}, TGIS_Point{1, 3}, TGIS_Point{3, 0}};
  const TCase cases[] = {
    {"square", CellSquare, true, {0, 2, 3}},
    {"mirrored with equal triangles", mirrored, true, {0, 2, 1}},
    {"mirrored with unequal triangles", mirroredUneven, false, {}},
    {"folded, repaired from a neighbour", folded, true, {0, 2, 3}},
    {"folded with no consistent corner", foldedAcross, false, {}},
    {"uneven, split along the other diagonal", kite, true, {1, 3, 0}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Split(CellSquare, c.Tr), c.Drawn);
    if (c.Drawn) {
      EXPECT_EQ(trans->cwPart, c.Cw);
    }
  }
}

// A folded corner takes the projection of the first position, a twentieth of the way towards its
// consistent neighbour (corner 1 for corner 2), where the identity projection is consistent.
TEST_F(TransCells, AFoldedCornerMovesTowardsItsNeighbour)
{
  const TCellPoints folded{TGIS_Point{1, 0}, TGIS_Point{1, 1}, TGIS_Point{-2, 1}, TGIS_Point{2, 0}};
  ASSERT_TRUE(Split(CellSquare, folded));
  EXPECT_DOUBLE_EQ(trans->trPoints[2].X, 1.95);
  EXPECT_DOUBLE_EQ(trans->trPoints[2].Y, 1);
  EXPECT_DOUBLE_EQ(trans->inPoints[2].X, 2) << "the source corner stays";
}

// Each triangle's matrix takes its three projected corners back to their source corners; a point
// on the shared diagonal is mapped, one outside the cell is not.
TEST_F(TransCells, TrianglesMapTheirCornersBack)
{
  const TCellPoints in{TGIS_Point{0, 0}, TGIS_Point{0, 10}, TGIS_Point{10, 10}, TGIS_Point{10, 0}};
  const TCellPoints cases[] = {
    {TGIS_Point{0, 0}, TGIS_Point{0, 6}, TGIS_Point{8, 6}, TGIS_Point{8, 0}},       // scaled
    {TGIS_Point{0, 0}, TGIS_Point{-3, 5}, TGIS_Point{2, 8}, TGIS_Point{5, 3}},      // rotated
    {TGIS_Point{0, 0}, TGIS_Point{1, 7}, TGIS_Point{9, 9}, TGIS_Point{7, 1}},       // not affine
    {TGIS_Point{0, 0}, TGIS_Point{0, 5}, TGIS_Point{0.5, 5.2}, TGIS_Point{12, 0}},  // uneven
  };
  for (const TCellPoints &tr : cases) {
    ASSERT_TRUE(Split(in, tr));
    trans->BuildMatrices();
    for (const auto *part : {&trans->cwPart, &trans->ccwPart})
      for (int32_t corner : *part) {
        TGIS_Point source;
        ASSERT_TRUE(trans->MapPixel(tr[std::size_t(corner)], source)) << corner;
        EXPECT_NEAR(source.X, in[std::size_t(corner)].X, 1e-9) << corner;
        EXPECT_NEAR(source.Y, in[std::size_t(corner)].Y, 1e-9) << corner;
      }
    const TGIS_Point a = tr[std::size_t(trans->ccwPart[0])];
    const TGIS_Point b = tr[std::size_t(trans->ccwPart[1])];
    TGIS_Point source;
    ASSERT_TRUE(trans->MapPixel(TGIS_Point{(a.X + b.X) / 2, (a.Y + b.Y) / 2}, source));
    const TGIS_Point ia = in[std::size_t(trans->ccwPart[0])];
    const TGIS_Point ib = in[std::size_t(trans->ccwPart[1])];
    EXPECT_NEAR(source.X, (ia.X + ib.X) / 2, 1e-9);
    EXPECT_NEAR(source.Y, (ia.Y + ib.Y) / 2, 1e-9);
    EXPECT_FALSE(trans->MapPixel(TGIS_Point{-50, -50}, source));
  }
}

// On the shared diagonal the counter-clockwise triangle's matrix is used, also where the two
// matrices disagree (a diagonal of no length in the projection).
TEST_F(TransCells, TheDiagonalBelongsToTheCounterClockwiseTriangle)
{
  trans->inPoints = TCellPoints{TGIS_Point{0, 0}, TGIS_Point{0, 4}, TGIS_Point{4, 4}, TGIS_Point{4, 0}};
  trans->trPoints = trans->inPoints;
  trans->cwPart = {0, 2, 3};
  trans->ccwPart = {0, 2, 1};
  trans->mpi = TGIS_Point{0, 0};
  trans->mpt = TGIS_Point{0, 0};
  trans->ccwTrMatrix = {2, 0, 0, 2};
  trans->cwTrMatrix = {3, 0, 0, 3};
  TGIS_Point source;
  ASSERT_TRUE(trans->MapPixel(TGIS_Point{1, 1}, source));
  EXPECT_DOUBLE_EQ(source.X, 2);
  ASSERT_TRUE(trans->MapPixel(TGIS_Point{1, 3}, source));
  EXPECT_DOUBLE_EQ(source.X, 2) << "inside the counter-clockwise triangle";
  ASSERT_TRUE(trans->MapPixel(TGIS_Point{3, 1}, source));
  EXPECT_DOUBLE_EQ(source.X, 9) << "inside the clockwise triangle";
}

// Bilinear neighbours and weights at the io image's inside and edges, bottom-up and top-down.
TEST(TransBilinear, NeighboursAndWeights)
{
  struct TCase
  {
    double Sx, Sy;
    bool TopDown;
    bool Mapped;
    std::array<int32_t, 4> Column, Row;
    std::array<double, 4> Weight;
  };
  const TCase cases[] = {
    // Exactly on a pixel: that pixel alone.
    {2, 1, false, true, {2, 2, 2, 2}, {1, 1, 1, 1}, {1, 0, 0, 0}},
    // A quarter right of column 2 and a quarter above row 1 (rows upwards).
    {2.25, 1.25, false, true, {2, 3, 2, 3}, {1, 1, 2, 2}, {0.5625, 0.1875, 0.1875, 0.0625}},
    // The same point in a top-down image of 4 rows: row 4 - 1 - 1 = 2, its neighbour above is 1.
    {2.25, 1.25, true, true, {2, 3, 2, 3}, {2, 2, 1, 1}, {0.5625, 0.1875, 0.1875, 0.0625}},
    // Left of the first column: no neighbour beyond the edge, all weight on the column.
    {-0.3, 0, false, true, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}},
    // Beyond the last column by more than half a pixel: not mapped.
    {4.6, 0, false, false, {}, {}, {}},
    {0, -0.6, false, false, {}, {}, {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Sx << "," << c.Sy << (c.TopDown ? " top-down" : ""));
    TGIS_TransWeights n;
    ASSERT_EQ(GisTransBilinear(c.Sx, c.Sy, 5, 4, c.TopDown, n), c.Mapped);
    if (!c.Mapped)
      continue;
    EXPECT_EQ(n.Column, c.Column);
    EXPECT_EQ(n.Row, c.Row);
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_NEAR(n.Weight[i], c.Weight[i], 1e-12) << i;
  }
  TGIS_TransWeights n;
  EXPECT_FALSE(GisTransBilinear(std::nan(""), 0, 5, 4, false, n));
}

// A no-value cell's weight is shared out to the others in proportion to theirs; more than half the
// weight on no-value cells keeps the output cell as it was.
TEST(TransGridValues, NoValueWeightsAreSharedOut)
{
  struct TCase
  {
    const char *Name;
    std::array<double, 4> Weights;
    std::array<float, 4> Values;
    bool Written;
    float Expected;
  };
  const TCase cases[] = {
    {"all values", {0.4, 0.3, 0.2, 0.1}, {10, 20, 30, 40}, true, 20},
    // 0.3 on no value: 0.4, 0.2, 0.1 grow by their share of 0.3 (0.7 in all): 4/7, 2/7, 1/7.
    {"one no-value neighbour of weight 0.3",
     {0.4, 0.3, 0.2, 0.1},
     {10, -99999, 30, 40},
     true,
     float((4 * 10 + 2 * 30 + 1 * 40) / 7.0)},
    {"a no-value cell of weight 0 changes nothing", {1, 0, 0, 0}, {10, -99999, -99999, -99999}, true, 10},
    {"more than half on no value", {0.3, 0.3, 0.2, 0.2}, {10, -99999, -99999, 40}, false, 0},
    {"the near cell without value", {0.6, 0.2, 0.1, 0.1}, {-99999, 20, 30, 40}, false, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    float value = -1;
    ASSERT_EQ(GisTransGridValue(c.Weights, c.Values, value), c.Written);
    if (c.Written) {
      EXPECT_NEAR(value, c.Expected, 1e-4);
    }
  }
}

// The edge fill copies a black first or last column from its neighbour and a black first or last
// row from the row next to it, as the probes decide.
TEST(TransFillEdges, BlackEdgesTakeTheirNeighbours)
{
  constexpr int32_t width = 6, height = 8;
  const int32_t pitch = (3 * width + 3) / 4 * 4;
  std::vector<uint8_t> buffer(std::size_t(pitch) * height, 0);
  const auto at = [&](int32_t _row, int32_t _col) { return buffer.data() + _row * pitch + 3 * _col; };
  for (int32_t row = 0; row < height; ++row)
    for (int32_t col = 1; col < width - 1; ++col) {
      uint8_t *p = at(row, col);
      p[0] = uint8_t(10 + col);
      p[1] = uint8_t(20 + row);
      p[2] = 200;
    }
  // The last row black from column 0 on (a black row at the top of the bottom-up image).
  std::memset(at(height - 1, 0), 0, std::size_t(3 * width));
  T_TransClass::FillEdges(buffer.data(), width, height);
  for (int32_t row = 0; row < height - 1; ++row) {
    EXPECT_EQ(0, std::memcmp(at(row, 0), at(row, 1), 3)) << "first column of row " << row;
    EXPECT_EQ(0, std::memcmp(at(row, width - 1), at(row, width - 2), 3)) << "last column of row " << row;
  }
  EXPECT_EQ(0, std::memcmp(at(height - 1, 0), at(height - 2, 0), std::size_t(3 * width))) << "last row";
  // A buffer with colour up to its edges stays as it was.
  std::vector<uint8_t> full(std::size_t(pitch) * height, 77);
  const std::vector<uint8_t> before = full;
  T_TransClass::FillEdges(full.data(), width, height);
  EXPECT_EQ(full, before);
}

// A corner whose projection is not a number or infinite is out of range, like one beyond 1e30; a
// cell with such a corner is left out.
TEST_F(TransCells, CornersThatDoNotProjectLeaveTheCellOut)
{
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  for (const TGIS_Point &p : {TGIS_Point{nan, 1}, TGIS_Point{1, inf}, TGIS_Point{-2e30, 1}}) {
    trans->ProjectPoint(p);
    EXPECT_TRUE(trans->RangeError) << p.X << "," << p.Y;
  }
  trans->ProjectPoint(TGIS_Point{1, 1});
  EXPECT_FALSE(trans->RangeError);
  trans->Prepare(TGIS_Extent{0, 0, 10, 10}, 10, 10);
  ASSERT_GT(trans->iowidth, 0);
  EXPECT_FALSE(trans->PrepareCell(TCellPoints{TGIS_Point{1, 1}, TGIS_Point{1, 2}, TGIS_Point{nan, 2}, TGIS_Point{2, 1}}));
  EXPECT_TRUE(trans->PrepareCell(TCellPoints{TGIS_Point{1, 1}, TGIS_Point{1, 2}, TGIS_Point{2, 2}, TGIS_Point{2, 1}}));
}
