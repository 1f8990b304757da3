/*
 * Exercises the north arrow control by painting it off screen and measuring the pixels that differ
 * from a white background, and by comparing its static north angle with known values. Each test
 * that needs a map builds its own viewer. The helpers below attach an arrow to it and turn it by a
 * given number of degrees. Expected angles are positive when north leans to the right of up. A
 * viewer has to outlive the attachment of its arrows, so they are detached before it goes away.
 */
#include "tests/ui/projectwindow/MapFurnitureTestSupport.h"

#include "gis/core/GisException.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/render/GisFileSVG.h"
#include "gis/render/GisSymbolSVG.h"
#include "gis/render/GisSymbols.h"
#include "platform/resources/ResourceStream.h"
#include "platform/rtl/MemoryStream.h"
#include "ui/projectwindow/GisControlNorthArrow.h"
#include "ui/projectwindow/GisControlScale.h"

#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <memory>

namespace {

// Must be the same colour as the clWhite given to SetColor(), since the pixel helpers measure
// against it; with another value the background itself would count as drawn.
constexpr Rgb NorthArrowWhite = White;

double NorthArrowDegrees(double _radians)
{
  return _radians * 180 / M_PI;
}

// An off-screen north arrow of 90 x 60 pixels on a white panel, attached to the viewer.
struct TNorthArrowFixture
{
  explicit TNorthArrowFixture(TGIS_Viewer *_viewer) : arrow(true)
  {
    arrow.resize(90, 60);
    arrow.SetColor(clWhite);
    arrow.SetGIS_Viewer(_viewer);
  }
  // Detaches before the arrow is destroyed. The viewer is not owned here and must still be alive
  // at this point, so tests declare it before the fixture.
  ~TNorthArrowFixture() { arrow.SetGIS_Viewer(nullptr); }
  // Paints first, so that a symbol or path set since the last call is in the returned picture.
  QImage Drawn()
  {
    arrow.Paint();
    return arrow.Picture();
  }
  TGIS_ControlNorthArrow arrow;
};

// Turns the viewer about its centre until geographic north points _degrees to the right of up.
void TurnNorthTo(TGIS_ViewerBmp &_viewer, double _degrees)
{
  // Turning about the centre leaves that point in place, so the measurement below starts from a
  // fixed spot.
  _viewer.SetRotationPoint(_viewer.Center());
  // The map is drawn turned by the rotation angle; a map point north of the centre moves with it.
  _viewer.SetRotationAngle(-_degrees * M_PI / 180);
  const TGIS_Point centre = _viewer.Center();
  const TGIS_Point a = _viewer.MapToScreenEx(_viewer.RotatedPoint(centre));
  // The probe lies 0.01 map units north of the centre. Screen Y grows downwards, hence a.Y - b.Y
  // for "up"; atan2(right, up) then gives 0 for straight up and +90 for right.
  const TGIS_Point b = _viewer.MapToScreenEx(_viewer.RotatedPoint({centre.X, centre.Y + 0.01}));
  const double shown = NorthArrowDegrees(std::atan2(b.X - a.X, a.Y - b.Y));
  // The sign of the rotation is measured rather than assumed: for 30 degrees, -0.5236 rad is tried
  // first, and +0.5236 replaces it if the probe does not appear at 30. Angles are absolute, so a
  // viewer that is already turned can be passed again.
  if (std::abs(shown - _degrees) > 1e-6)
    _viewer.SetRotationAngle(_degrees * M_PI / 180);
}

} // namespace

TEST(GisControlNorthArrow, SymbolIsClampedToThePictures)
{
  TGIS_ControlNorthArrow arrow(true);
  // The clamping cases below depend on this count: with 12 pictures the highest index is 11, so 12
  // and 1000 both become 11.
  ASSERT_EQ(arrow.SymbolCount(), 12);
  const struct
  {
    int given;
    int kept;
  } cases[] = {{12, 11}, {-3, 0}, {5, 5}, {11, 11}, {1000, 11}, {0, 0}};
  for (const auto &c : cases) {
    arrow.SetSymbol(c.given);
    EXPECT_EQ(arrow.Symbol(), c.kept) << c.given;
  }
}

TEST(GisControlNorthArrow, OffScreenCreationWithoutBitmapIsABadCall)
{
  try {
    TGIS_ControlNorthArrow arrow(false);
    FAIL() << "no exception";
  } catch (const EGIS_Exception &error) {
    // The exception type alone could come from another error, so the message must carry both the
    // code and the name of the call.
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("0006")));
    EXPECT_TRUE(error.Message().contains(QStringLiteral("TGIS_ControlNorthArrow.Create")));
  }
}

TEST(GisControlNorthArrow, EveryPictureLoadsDrawsUprightAndFillsEightNinths)
{
  auto viewer = MakeFurnitureViewer(GisMakeExtent(0, 40, 20, 55), 4326);
  TNorthArrowFixture fixture(viewer.get());
  const std::vector<QString> &names = TGIS_ControlNorthArrow::SymbolResourceNames();
  ASSERT_EQ(names.size(), 12u);
  for (int i = 0; i < int(names.size()); ++i) {
    SCOPED_TRACE(names[i].toStdString());
    // The picture is an SVG drawing of the reader's kind on the agreed view box.
    const QByteArray picture = ReadResource(names[i], QStringLiteral("SVG"));
    TMemoryStream stream;
    stream.Write(picture.constData(), int32_t(picture.size()));
    std::unique_ptr<TGIS_SymbolSVG> symbol;
    ASSERT_NO_THROW(symbol = std::make_unique<TGIS_SymbolSVG>(QStringLiteral("priv://test_%1.svg").arg(i), &stream));
    const TRect box = symbol->Drawing()->GetSVGViewBox();
    EXPECT_EQ(box.Left, 0);
    EXPECT_EQ(box.Top, 0);
    EXPECT_EQ(box.Right, 612);
    EXPECT_EQ(box.Bottom, 792);

    fixture.arrow.SetSymbol(i);
    const QRect drawn = InkBox(fixture.Drawn(), NorthArrowWhite);
    ASSERT_FALSE(drawn.isEmpty());
    // Integer arithmetic: 60 * 8 / 9 is 53, so heights from 52 to 54 pixels pass.
    EXPECT_NEAR(drawn.height(), 60 * 8 / 9, 1);
    // 45 is the middle of the 90 pixel width. An upright arrow has its topmost pixels there,
    // within 3 pixels.
    EXPECT_NEAR(TopmostDrawnColumn(fixture.arrow.Picture(), NorthArrowWhite), 45, 3);
  }
}

TEST(GisControlNorthArrow, NorthUpAndTurnedViewers)
{
  // Both latitudes expect the same angle. The map is drawn in plain degrees, so the shorter ground
  // length of a degree of longitude at 50 N must not alter the result.
  const struct
  {
    double latitude;
    double northDegrees;
  } cases[] = {{0, 0}, {50, 0}, {0, 30}, {50, 30}, {0, -30}, {50, -30}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.latitude << " N, north at " << c.northDegrees);
    auto viewer = MakeFurnitureViewer(GisMakeExtent(10, c.latitude - 1, 12, c.latitude + 1), 4326);
    TurnNorthTo(*viewer, c.northDegrees);
    EXPECT_NEAR(TGIS_ControlNorthArrow::NorthAngle(*viewer), c.northDegrees * M_PI / 180, 1e-6);

    // The drawn picture leans the same way: its tip is right of the centre for north to the right.
    TNorthArrowFixture fixture(viewer.get());
    const int tip = TopmostDrawnColumn(fixture.Drawn(), NorthArrowWhite);
    // The 5 pixel margin exceeds the 3 pixels allowed for an upright arrow, so an arrow that
    // ignored the turn cannot pass as a leaning one.
    if (c.northDegrees > 0)
      EXPECT_GT(tip, 45 + 5);
    else if (c.northDegrees < 0)
      EXPECT_LT(tip, 45 - 5);
    else
      EXPECT_NEAR(tip, 45, 3);
  }
}

TEST(GisControlNorthArrow, TransverseMercatorShowsTheMeridianConvergence)
{
  auto viewer = std::make_unique<TGIS_ViewerBmp>(300, 200);
  viewer->SetCSByWKTFile(QStringLiteral(CARTEVA_TEST_FIXTURES "/cs/32633_esri.prj"));
  ASSERT_NE(viewer->CS(), nullptr);
  // The coordinate system has to be set before this, because it projects the centre; FromWGS()
  // takes longitude and latitude in radians.
  const TGIS_Point centre = viewer->CS()->FromWGS({17 * M_PI / 180, 50 * M_PI / 180});
  viewer->Add(std::make_unique<TMapFurnitureLayer>(
      GisMakeExtent(centre.X - 5000, centre.Y - 5000, centre.X + 5000, centre.Y + 5000), 0));
  // Set again after adding a layer with code 0, so the angle is measured in this system whatever
  // Add() does to the viewer's own.
  viewer->SetCSByWKTFile(QStringLiteral(CARTEVA_TEST_FIXTURES "/cs/32633_esri.prj"));
  viewer->FullExtent();
  viewer->SetCenter(centre);
  // As a rough check, 2 degrees east of a central meridian at 15 E the convergence is about 2 *
  // sin(50°) = 1.53 degrees, so the arrow should lean about 1.53 degrees to the left.
  const double convergence = FurnitureReference(QStringLiteral("convergence_deg"));
  ASSERT_FALSE(std::isnan(convergence));
  // East of the zone's central meridian true north lies left of grid north.
  EXPECT_NEAR(NorthArrowDegrees(TGIS_ControlNorthArrow::NorthAngle(*viewer)), -convergence, 0.01);
}

TEST(GisControlNorthArrow, UnknowableNorthKeepsTheArrowUpright)
{
  TGIS_ViewerBmp empty(300, 200);
  EXPECT_EQ(TGIS_ControlNorthArrow::NorthAngle(empty), 0);
  auto withoutCS = MakeFurnitureViewer(GisMakeExtent(0, 0, 1000, 1000), 0);
  // Without a coordinate system north is unknown, so even this rotation of 0.5 rad must not tilt
  // the arrow.
  withoutCS->SetRotationAngle(0.5);
  EXPECT_EQ(TGIS_ControlNorthArrow::NorthAngle(*withoutCS), 0);
  // Centred at the pole, and far outside the globe.
  auto pole = MakeFurnitureViewer(GisMakeExtent(-10, 80, 10, 90), 4326);
  pole->SetCenter({0, 90});
  EXPECT_EQ(TGIS_ControlNorthArrow::NorthAngle(*pole), 0);
  auto outside = MakeFurnitureViewer(GisMakeExtent(400, 100, 500, 200), 4326);
  EXPECT_EQ(TGIS_ControlNorthArrow::NorthAngle(*outside), 0);
}

TEST(GisControlNorthArrow, UnusablePathFallsBackToTheFontSymbol)
{
  auto viewer = MakeFurnitureViewer(GisMakeExtent(0, 40, 20, 55), 4326);
  TNorthArrowFixture font(viewer.get());
  // This glyph is the reference for the fallback. Drawing it in the same run, rather than storing
  // pixels, keeps the comparison independent of how the font is rendered here.
  font.arrow.SetPath(QStringLiteral("Wingdings:225:NORMAL"));
  const QImage glyph = font.Drawn();
  ASSERT_FALSE(InkBox(glyph, NorthArrowWhite).isEmpty());

  QTemporaryDir folder;
  const QString broken = folder.filePath(QStringLiteral("broken.svg"));
  {
    // The enclosing block closes the file, so its content is on disk before an arrow reads it.
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Ends inside the points attribute: it starts like a drawing but cannot be parsed to the end,
    // unlike the next file, which is not XML at all.
    file.write("<svg viewBox=\"0 0 10 10\"><polygon points=\"0,0 10,");
  }
  const QString notSvg = folder.filePath(QStringLiteral("picture.svg"));
  {
    QFile file(notSvg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("GIF89a not a drawing");
  }
  for (const QString &path : {folder.filePath(QStringLiteral("missing.svg")), broken, notSvg}) {
    SCOPED_TRACE(path.toStdString());
    // A new arrow for each path, so a picture left from the previous one cannot satisfy the
    // comparison.
    TNorthArrowFixture fixture(viewer.get());
    fixture.arrow.SetPath(path);
    EXPECT_EQ(fixture.Drawn(), glyph);
  }
}

TEST(GisControlNorthArrow, AHiddenPanelIsPaintedWhenShownAsItWouldHaveBeenAtOnce)
{
  auto viewer = MakeFurnitureViewer(GisMakeExtent(0, 40, 20, 55), 4326);
  TurnNorthTo(*viewer, 30);
  QWidget window;
  window.resize(300, 200);
  window.show();
  // As a project window makes its north arrow: attached, hidden, given its size; and one shown.
  const auto make = [&](bool _hidden) {
    auto arrow = std::make_unique<TGIS_ControlNorthArrow>(&window);
    arrow->SetColor(clWhite);
    arrow->setFixedSize(90, 60);
    if (_hidden)
      arrow->SetVisible(false);
    arrow->SetGIS_Viewer(viewer.get());
    return arrow;
  };
  const auto atOnce = make(false);
  // No Paint() is called here, so the picture must already exist once the arrow is sized and
  // attached.
  const QImage expected = atOnce->Picture();
  ASSERT_FALSE(InkBox(expected, NorthArrowWhite).isEmpty());

  const auto later = make(true);
  EXPECT_TRUE(InkBox(later->Picture(), NorthArrowWhite).isEmpty()) << "not drawn while hidden";
  viewer->Draw();  // the viewer's repaints do not draw it either
  EXPECT_TRUE(InkBox(later->Picture(), NorthArrowWhite).isEmpty());
  later->SetVisible(true);
  EXPECT_EQ(later->Picture(), expected);

  // Hidden again and shown after the map turned: the picture follows the map.
  later->SetVisible(false);
  TurnNorthTo(*viewer, -45);
  viewer->Draw();
  // Brings the reference up to date explicitly, so the comparison does not depend on the viewer's
  // repaint reaching it.
  atOnce->Paint();
  later->SetVisible(true);
  EXPECT_EQ(later->Picture(), atOnce->Picture());
  // Rules out that both arrows merely kept the picture from the 30 degree turn.
  EXPECT_NE(later->Picture(), expected);
  later->SetGIS_Viewer(nullptr);
  atOnce->SetGIS_Viewer(nullptr);
}

TEST(GisControlNorthArrow, DrawsNothingButBackgroundWithoutViewerAndNeverThrows)
{
  TGIS_ControlNorthArrow arrow;
  arrow.SetColor(clWhite);
  arrow.resize(90, 60);
  arrow.Paint();
  EXPECT_TRUE(InkBox(arrow.Picture(), NorthArrowWhite).isEmpty());

  auto viewer = MakeFurnitureViewer(GisMakeExtent(0, 40, 20, 55), 4326);
  arrow.SetGIS_Viewer(viewer.get());
  // Covers no area at all, a single pixel, and a picture far larger than the other tests use.
  for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(4000, 3000)}) {
    arrow.resize(size);
    EXPECT_NO_THROW(arrow.Paint());
  }
  // Needed here because the viewer is declared after the arrow and so is destroyed first; the
  // arrow would otherwise keep a pointer to a dead viewer.
  arrow.SetGIS_Viewer(nullptr);
}
