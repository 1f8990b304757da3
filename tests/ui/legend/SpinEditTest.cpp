#include "ui/legend/GisSpinEdit.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SpinEditTest : public ::testing::Test
{
protected:
  void SetUp() override { GisSetScreenPixelsPerInch(96); }
  void TearDown() override { GisSetScreenPixelsPerInch(0); }

  bool IsRed(TGIS_SpinEdit &_edit) const { return _edit.palette().color(QPalette::Text) == QColor(Qt::red); }
};

struct SpinEditTypedCase
{
  const char *Text;
  TGIS_SpinEditMode Mode;
  int Precision;
  bool Valid;
  double Value; // expected Value; for an invalid text the previous value
};

} // namespace

// Texts as typed or pasted: a valid one stores its number and keeps the text as it is; an invalid
// one turns red and leaves the last number.
TEST_F(SpinEditTest, ReadsTypedTexts)
{
  const double previous = 7;
  const SpinEditTypedCase cases[] = {
      {"12", spinUNITS, 0, false, previous},
      {"12pt", spinUNITS, 0, true, 240},
      {"12PT", spinUNITS, 0, true, 240},
      {"2m*", spinUNITS, 0, true, 1000113386},
      {"1in", spinUNITS, 0, true, 1440},
      {"4px", spinUNITS, 0, true, 60},
      {"12 pt", spinUNITS, 0, false, previous},
      {"12ptx", spinUNITS, 0, false, previous},
      {"pt", spinUNITS, 0, false, previous},
      {"1:5000", spinSCALE, 0, true, 0.0002},
      {"1/4", spinSCALE, 0, true, 0.25},
      {"2:1", spinSCALE, 0, true, 2},
      {":5", spinSCALE, 0, false, previous},
      {"5:", spinSCALE, 0, false, previous},
      {"1:0", spinSCALE, 0, false, previous},
      {"1e400:1", spinSCALE, 0, false, previous},
      {"1,5", spinVALUE, 1, true, 1.5},
      {"2.25", spinVALUE, 2, true, 2.25},
      {"1.5", spinVALUE, 0, false, previous},
      {"", spinVALUE, 0, false, previous},
      {"-", spinVALUE, 0, false, previous},
      {"e", spinVALUE, 0, false, previous},
      {"1e400", spinVALUE, 0, false, previous},
      {"1e-400", spinVALUE, 0, false, previous},
      {"5e1", spinVALUE, 0, true, 50},
      {"150", spinVALUE, 0, false, previous},
      {"12pt", spinVALUE, 0, false, previous},
  };
  for (const SpinEditTypedCase &c : cases) {
    SCOPED_TRACE(c.Text);
    TGIS_SpinEdit edit;
    edit.SetMode(c.Mode);
    edit.SetMaxVal(c.Mode == spinUNITS ? 1e8 : 100);
    edit.SetValue(previous);
    ASSERT_DOUBLE_EQ(edit.Value(), previous);
    edit.SetPrecision(c.Precision);
    int changes = 0;
    edit.OnChange = [&changes](TGIS_SpinEdit *) { ++changes; };
    edit.setText(QString::fromUtf8(c.Text));
    EXPECT_EQ(edit.Valid(), c.Valid);
    EXPECT_EQ(IsRed(edit), !c.Valid);
    EXPECT_NEAR(edit.Value(), c.Value, 1e-9);
    EXPECT_TRUE(std::isfinite(edit.Value()));
    // The text is kept as typed, and the change is reported either way.
    EXPECT_EQ(edit.text(), QString::fromUtf8(c.Text));
    EXPECT_EQ(changes, 1);
  }
}

TEST_F(SpinEditTest, ShowsWrittenValues)
{
  const struct
  {
    TGIS_SpinEditMode Mode;
    int Precision;
    double Written;
    const char *Shown;
    double Read;
    TGIS_SpinEditUnits Units;
  } cases[] = {
      // A negative size is pixels: 4 px at 96 per inch are 60 twips, shown in points.
      {spinUNITS, 0, -4, "3.0pt", 60, spinPT},
      {spinUNITS, 0, 240, "12.0pt", 240, spinPT},
      // Above the band a size scales with the map, shown in metres.
      {spinUNITS, 0, 1000113386, "2.00m*", 1000113386, spinMScales},
      {spinSCALE, 0, 0.0002, "1:5000", 0.0002, spinPT},
      {spinSCALE, 0, 2, "2:1", 2, spinPT},
      {spinVALUE, 2, 1.5, "1.50", 1.5, spinPT},
      {spinVALUE, 0, 2.5, "2", 2.5, spinPT},
      {spinVALUE, 15, 0.1, "0.1", 0.1, spinPT},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Shown);
    TGIS_SpinEdit edit;
    edit.SetMode(c.Mode);
    edit.SetPrecision(c.Precision);
    edit.SetMaxVal(1e12);
    edit.SetValue(c.Written);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.Shown));
    EXPECT_DOUBLE_EQ(edit.Value(), c.Read);
    EXPECT_EQ(edit.SizeUnits(), c.Units);
    EXPECT_TRUE(edit.Valid());
  }
}

// Written sizes read back exactly, also where the text rounds them: opening a dialog and
// confirming it must not change a size.
TEST_F(SpinEditTest, KeepsWrittenSizesThatTheTextRounds)
{
  TGIS_SpinEdit edit;
  edit.SetMode(spinUNITS);
  edit.SetMaxVal(1e9);
  edit.SetValue(1000000050);
  EXPECT_EQ(edit.text(), QStringLiteral("0.00m*"));
  EXPECT_DOUBLE_EQ(edit.Value(), 1000000050);
  edit.SetValue(75);
  EXPECT_EQ(edit.text(), QStringLiteral("3.8pt"));
  EXPECT_DOUBLE_EQ(edit.Value(), 75);
}

// A size below the band is no map-scaled size even while the unit shown is "m*".
TEST_F(SpinEditTest, LeavesMapScaledUnitForPlainSizes)
{
  TGIS_SpinEdit edit;
  edit.SetMode(spinUNITS);
  edit.SetMaxVal(1e9);
  edit.SetValue(1000113386);
  ASSERT_EQ(edit.SizeUnits(), spinMScales);
  edit.SetValue(240);
  EXPECT_EQ(edit.SizeUnits(), spinPT);
  EXPECT_EQ(edit.text(), QStringLiteral("12.0pt"));
  EXPECT_DOUBLE_EQ(edit.Value(), 240);
}

TEST_F(SpinEditTest, ScaleOfZeroShowsNothing)
{
  TGIS_SpinEdit edit;
  edit.SetMode(spinSCALE);
  edit.SetValue(0.5);
  edit.SetValue(0);
  EXPECT_EQ(edit.text(), QString());
  EXPECT_FALSE(edit.Valid());
}

TEST_F(SpinEditTest, RangeChangesRecheckTheText)
{
  TGIS_SpinEdit edit;
  edit.setText(QStringLiteral("50"));
  ASSERT_TRUE(edit.Valid());
  edit.SetMaxVal(40);
  EXPECT_TRUE(IsRed(edit));
  EXPECT_FALSE(edit.Valid());
  edit.SetMaxVal(60);
  EXPECT_FALSE(IsRed(edit));
}

// The key filter by mode and precision; refused keys never reach the text.
TEST_F(SpinEditTest, FiltersTypedKeys)
{
  const struct
  {
    TGIS_SpinEditMode Mode;
    int Precision;
    const char *Typed;
    const char *Kept;
  } cases[] = {
      {spinVALUE, 0, "1.5,2", "152"},
      {spinVALUE, 2, "1.5e3x", "1.5e3"},
      {spinVALUE, 0, "-12a ", "-12"},
      {spinSCALE, 0, "1a:50-00/", "1:5000/"},
      {spinUNITS, 1, "12.5PT", "12.5PT"},
      {spinUNITS, 0, "2m*e", "2m*"},
      {spinUNITS, 0, "3inx", "3inx"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Typed);
    TGIS_SpinEdit edit;
    edit.SetMode(c.Mode);
    edit.SetPrecision(c.Precision);
    QTest::keyClicks(&edit, QString::fromLatin1(c.Typed));
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.Kept));
  }
}

TEST_F(SpinEditTest, WithoutIncrementShowsNoUpDownAndArrowsDoNothing)
{
  TGIS_SpinEdit edit;
  edit.resize(100, 24);
  edit.show();
  edit.SetValue(5);
  auto *upDown = edit.findChild<QWidget *>(QStringLiteral("UpDown"));
  ASSERT_NE(upDown, nullptr);
  EXPECT_FALSE(upDown->isVisible());
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_DOUBLE_EQ(edit.Value(), 5);

  edit.SetIncrement(1);
  EXPECT_TRUE(upDown->isVisible());
  // The button sits against the right edge, and the text stops before it.
  EXPECT_GE(upDown->geometry().right(), edit.width() - 3);
  EXPECT_GE(edit.textMargins().right(), upDown->width());
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_DOUBLE_EQ(edit.Value(), 6);
  QTest::mouseClick(edit.findChild<QToolButton *>(QStringLiteral("btnDown")), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(edit.Value(), 5);

  edit.setEnabled(false);
  EXPECT_FALSE(upDown->isEnabled());
}

// new = round(value / increment +- 1) * increment, halves to even, within the range.
TEST_F(SpinEditTest, SteppingRoundsHalvesToEven)
{
  const struct
  {
    double From;
    int Direction;
    double Increment;
    double To;
  } cases[] = {
      {1.5, 1, 1, 2},   // round(2.5) = 2
      {2.5, 1, 1, 4},   // round(3.5) = 4
      {2.5, -1, 1, 2},  // round(1.5) = 2
      {0.5, -1, 1, 0},  // round(-0.5) = 0
      {99.5, 1, 1, 100}, // clamped to MaxVal
      {0.3, -1, 0.5, 0}, // round(-0.4) = 0
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.From);
    TGIS_SpinEdit edit;
    edit.SetPrecision(2);
    edit.SetIncrement(c.Increment);
    edit.SetValue(c.From);
    edit.Step(c.Direction);
    EXPECT_DOUBLE_EQ(edit.Value(), c.To);
  }
}

TEST_F(SpinEditTest, StepsSizesInTheShownUnit)
{
  TGIS_SpinEdit edit;
  edit.SetMode(spinUNITS);
  edit.SetMaxVal(1e8);
  edit.SetIncrement(1);
  edit.SetValue(240);
  edit.Step(1);
  EXPECT_EQ(edit.text(), QStringLiteral("12.1pt"));
  EXPECT_DOUBLE_EQ(edit.Value(), 242);
  // Map-scaled sizes stay in their band.
  edit.SetValue(1000113386);
  edit.Step(-1);
  EXPECT_EQ(edit.text(), QStringLiteral("1.99m*"));
  EXPECT_EQ(edit.SizeUnits(), spinMScales);
  EXPECT_GT(edit.Value(), 1000000000);
}
