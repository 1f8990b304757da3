/*
 * Checks the two resource loaders, one filling a string and one a stream: what they deliver for a
 * present resource, how they fail for an absent one, and what an empty or null argument leaves
 * behind. Outputs start with old content, so a loader that leaves them untouched shows.
 */
#include "app/voxResourceReaders.h"
#include "platform/resources/ResourceStream.h"

#include <QBuffer>
#include <QUuid>

#include <gtest/gtest.h>

TEST(ResourceReaders, ReadTheProgramsResources)
{
  QString guid;
  ASSERT_TRUE(LoadResourceToString(QStringLiteral("ProductGUID"), RT_RCDATA, guid));
  EXPECT_FALSE(QUuid::fromString(guid).isNull()) << guid.toStdString();
  EXPECT_TRUE(guid.startsWith(QLatin1Char('{')));

  QString text = QStringLiteral("stale");
  ASSERT_TRUE(LoadResourceToString(QStringLiteral("TestEmpty"), RT_RCDATA, text));
  EXPECT_EQ(text, QString());
  ASSERT_TRUE(LoadResourceToString(QStringLiteral("TestText"), RT_RCDATA, text));
  // The resource's single byte E9 becomes the character U+00E9 in a string, while the stream below
  // receives the byte itself.
  EXPECT_EQ(text, QStringLiteral("clWhite\u00e9"));

  QBuffer stream;
  stream.setData("old content");
  ASSERT_TRUE(LoadResourceToStream(QStringLiteral("TestText"), RT_RCDATA, &stream));
  // The test never opens the buffer, so the loader has to open it, replace the old bytes and
  // rewind it.
  EXPECT_EQ(stream.pos(), 0);
  EXPECT_EQ(stream.readAll(), QByteArray("clWhite\xe9"));
}

TEST(ResourceReaders, MissingResourcesRaiseAndMissingArgumentsAnswerFalse)
{
  QString text = QStringLiteral("stale");
  try {
    LoadResourceToString(QStringLiteral("NoSuchResource"), RT_RCDATA, text);
    FAIL() << "no failure";
  } catch (const EResNotFound &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Resource NoSuchResource not found"));
  }
  EXPECT_THROW(LoadResourceToString(QStringLiteral("ProductGUID"), QStringLiteral("ICON"), text), EResNotFound);
  EXPECT_THROW(LoadResourceToString(QStringLiteral("../RCDATA/ProductGUID"), RT_RCDATA, text), EResNotFound);

  EXPECT_FALSE(LoadResourceToString(QString(), RT_RCDATA, text));
  // An empty name clears the string, whereas an empty type leaves the stream's bytes alone.
  EXPECT_EQ(text, QString());
  QBuffer stream;
  stream.setData("kept");
  EXPECT_FALSE(LoadResourceToStream(QStringLiteral("ProductGUID"), QString(), &stream));
  EXPECT_EQ(stream.data(), QByteArray("kept"));
  EXPECT_FALSE(LoadResourceToStream(QStringLiteral("ProductGUID"), RT_RCDATA, nullptr));
}
