/*
 * Checks how a parameter's text becomes a bitmap owned by the caller: a picture file is loaded, an
 * unusable name gives a copy of the default if there is one, and empty text gives null even when
 * there is a default.
 */
#include "gis/core/GisBitmap.h"
#include "gis/render/GisParamsCodecs.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ParseParamBitmap, LoadsTheNamedFileOrFallsBackToTheDefault)
{
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("pic.png"));
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture, "PNG"));
  const QString junk = dir.filePath(QStringLiteral("junk.png"));
  QFile file(junk);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("no picture");
  // Closing flushes the buffered bytes, so the file has its unreadable content on disk before the
  // cases run.
  file.close();

  TGIS_Bitmap fallback;
  // Loaded from the same picture, so a copy of the default reports that path and size too.
  fallback.LoadFromFile(picture);

  struct Case { QString text; const TGIS_Bitmap *defaultValue; bool loaded; QString path; };
  const Case cases[] = {
      {QString(), &fallback, false, QString()},
      {QStringLiteral("nil"), nullptr, false, QString()},
      {QStringLiteral("nil"), &fallback, true, picture},             // a copy of the default
      {junk, &fallback, true, picture},                              // does not load
      {dir.filePath(QStringLiteral("missing.png")), nullptr, false, QString()},
      {picture, nullptr, true, picture},
  };
  for (const Case &c : cases) {
    const std::unique_ptr<TGIS_Bitmap> bitmap = ParseParamBitmap(c.text, c.defaultValue);
    ASSERT_EQ(bitmap != nullptr, c.loaded) << c.text.toStdString();
    if (bitmap) {
      // The returned pointer deletes its bitmap, so it must not be the default itself, which is a
      // local object here.
      EXPECT_NE(bitmap.get(), c.defaultValue);
      EXPECT_EQ(bitmap->Path(), c.path);
      EXPECT_EQ(bitmap->size(), QSize(3, 2));
    }
  }
}
