/*
 * Checks how a bitmap parameter is read from a text holding a file path and written back as one.
 * Small single-colour PNG files are made in a temporary folder, so the colour of a pixel and the
 * stored path together show which file a bitmap came from. An empty text gives no bitmap at all,
 * while "nil" or a file that can't be loaded gives a copy of the default, or nothing when there is
 * no default.
 */
#include "gis/core/GisBitmap.h"
#include "gis/core/GisParamsCodecs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A 2 x 2 PNG picture of one colour in the folder.
QString WritePng(const QTemporaryDir &dir, const QString &name, QRgb color)
{
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.fill(color);
  const QString path = dir.filePath(name);
  // PNG is lossless, so the tests can compare pixels exactly. EXPECT is used because ASSERT can't
  // return from a function with a result.
  EXPECT_TRUE(picture.save(path, "PNG"));
  return path;
}

} // namespace

TEST(ParseParamBitmap, Table)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString red = WritePng(dir, QStringLiteral("red.png"), qRgb(255, 0, 0));
  const QString blue = WritePng(dir, QStringLiteral("blue.png"), qRgb(0, 0, 255));
  QFile junk(dir.filePath(QStringLiteral("junk.png")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // This file exists but can't be decoded, a different failure from a missing file. It is closed
  // before the reads so that its bytes are on disk.
  junk.write("no picture");
  junk.close();
  TGIS_Bitmap defaultBitmap;
  defaultBitmap.LoadFromFile(blue);

  enum Result { None, CopyOfDefault, Loaded };
  const struct
  {
    QString Text;
    bool WithDefault;
    Result Expected;
  } cases[] = {
      {QStringLiteral("nil"), true, CopyOfDefault},
      {QStringLiteral("nil"), false, None},
      {QString(), true, None},
      {QString(), false, None},
      {red, true, Loaded},
      {red, false, Loaded},
      {dir.filePath(QStringLiteral("missing.png")), true, CopyOfDefault},
      {dir.filePath(QStringLiteral("missing.png")), false, None},
      {junk.fileName(), true, CopyOfDefault},
      {junk.fileName(), false, None},
      {dir.filePath(QStringLiteral("NIL")), true, CopyOfDefault},  // only "nil" itself is special
  };
  for (const auto &c : cases) {
    const auto bitmap = ParseParamBitmap(c.Text, c.WithDefault ? &defaultBitmap : nullptr);
    const QString what = c.Text + (c.WithDefault ? QStringLiteral(" with default") : QString());
    switch (c.Expected) {
    case None:
      EXPECT_EQ(bitmap, nullptr) << what.toStdString();
      break;
    case CopyOfDefault:
      // The lines below dereference the pointer, so a null result has to end the test here.
      ASSERT_NE(bitmap, nullptr) << what.toStdString();
      // The caller gets an object of its own, not a pointer to the default it passed in.
      EXPECT_NE(bitmap.get(), &defaultBitmap) << what.toStdString();
      EXPECT_EQ(bitmap->Path(), blue) << what.toStdString();
      EXPECT_EQ(bitmap->pixel(1, 1), qRgb(0, 0, 255)) << what.toStdString();
      break;
    case Loaded:
      ASSERT_NE(bitmap, nullptr) << what.toStdString();
      EXPECT_EQ(bitmap->Path(), red) << what.toStdString();
      EXPECT_EQ(bitmap->pixel(1, 1), qRgb(255, 0, 0)) << what.toStdString();
      break;
    }
  }
}

TEST(FormatParamBitmap, WritesThePath)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = WritePng(dir, QStringLiteral("p.png"), qRgb(0, 255, 0));
  TGIS_Bitmap loaded;
  loaded.LoadFromFile(path);
  TGIS_Bitmap drawn;
  drawn.Assign(QImage(3, 3, QImage::Format_RGB32));

  const struct
  {
    const TGIS_Bitmap *Value;
    QString Expected;
  } cases[] = {
      {&loaded, path},
      {&drawn, QString()},  // a bitmap that came from no file
      {nullptr, QString()},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FormatParamBitmap(c.Value), c.Expected) << c.Expected.toStdString();

  // What is written reads back as the same picture.
  const auto back = ParseParamBitmap(FormatParamBitmap(&loaded), nullptr);
  // With no default passed, a failed read would give null and could not pass for the loaded
  // picture.
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->pixel(0, 0), qRgb(0, 255, 0));
}
