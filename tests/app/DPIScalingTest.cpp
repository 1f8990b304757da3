/*
 * Scales a small form from 96 to 144 pixels per inch and back, checking that geometry, layout and
 * font follow and that the form remembers its current resolution.
 */
#include "app/voxDPIScaling.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(ScaleFormToDPI, GrowsTheFormAndWhatItHoldsInPixels)
{
  QWidget form;
  auto *layout = new QVBoxLayout(&form);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(4);
  auto *label = new QLabel(QStringLiteral("Scale"), &form);
  // A fixed width sets both minimum and maximum, so both must scale.
  label->setFixedWidth(50);
  QFont font = label->font();
  font.setPixelSize(12);
  label->setFont(font);
  layout->addWidget(label);
  form.resize(200, 100);
  EXPECT_EQ(FormPixelsPerInch(&form), 96);

  // The factor is 144 / 96 = 1.5, so a margin of 10 becomes 15.
  ScaleFormToDPI(144, 96, &form);
  EXPECT_EQ(form.size(), QSize(300, 150));
  EXPECT_EQ(layout->contentsMargins(), QMargins(15, 15, 15, 15));
  EXPECT_EQ(layout->spacing(), 6);
  EXPECT_EQ(label->minimumWidth(), 75);
  EXPECT_EQ(label->maximumWidth(), 75);
  EXPECT_EQ(label->font().pixelSize(), 18);
  EXPECT_EQ(FormPixelsPerInch(&form), 144);

  ScaleFormToDPI(96, 144, &form);
  EXPECT_EQ(form.size(), QSize(200, 100));
  EXPECT_EQ(label->maximumWidth(), 50);
  EXPECT_EQ(FormPixelsPerInch(&form), 96);

  // A zero resolution or a null form changes nothing.
  ScaleFormToDPI(0, 96, &form);
  ScaleFormToDPI(144, 96, nullptr);
  EXPECT_EQ(form.size(), QSize(200, 100));
}
