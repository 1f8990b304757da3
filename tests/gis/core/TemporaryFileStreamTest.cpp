#include "gis/core/GisTemporaryFileStream.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace {

QByteArray Payload(int64_t id, int size)
{
  QByteArray bytes(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i)
    bytes[i] = char(uint64_t(id) * 31 + uint64_t(i));
  return bytes;
}

} // namespace

TEST(GisTemporaryFileStream, FeaturesComeBackByIdInAnyOrder)
{
  std::vector<int64_t> ids = {5, -3, std::numeric_limits<int64_t>::max(), 0, std::numeric_limits<int64_t>::min(),
                              1ll << 40};
  for (int64_t i = 100; i < 400; ++i)
    ids.push_back(i * 7919 % 1000003);
  std::shuffle(ids.begin(), ids.end(), std::mt19937(3));

  TGIS_TemporaryFileStream store;
  for (size_t i = 0; i < ids.size(); ++i) {
    // Sizes around the buffer's, so that records cross its blocks and some bypass it.
    const int size = int(i * 37 % 6000);
    store.AddFeature(Payload(ids[i], size), ids[i]);
    // Lookups between additions: the headers are sorted again each time.
    if (i % 50 == 0) {
      QByteArray back;
      ASSERT_TRUE(store.GetFeature(ids[i / 2], back));
      EXPECT_EQ(back, Payload(ids[i / 2], int(i / 2 * 37 % 6000)));
    }
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    QByteArray back;
    ASSERT_TRUE(store.GetFeature(ids[i], back)) << ids[i];
    EXPECT_EQ(back, Payload(ids[i], int(i * 37 % 6000))) << ids[i];
  }

  QByteArray untouched("keep");
  EXPECT_FALSE(store.GetFeature(42424242, untouched));
  EXPECT_EQ(untouched, QByteArray("keep"));
}

TEST(GisTemporaryFileStream, PointsAndEmptyRecords)
{
  TGIS_TemporaryFileStream store;
  store.AddFeature(2, TGIS_Point{1.5, -2.5});
  store.AddFeature(1, TGIS_Point3D{1, 2, 3, 4});
  store.AddFeature(QByteArray(), 3);
  store.SortHeader();

  TGIS_Point p{};
  ASSERT_TRUE(store.GetFeature(2, p));
  EXPECT_EQ(p.X, 1.5);
  EXPECT_EQ(p.Y, -2.5);
  TGIS_Point3D q{};
  ASSERT_TRUE(store.GetFeature(1, q));
  EXPECT_EQ(q.Z, 3);
  EXPECT_EQ(q.M, 4);
  QByteArray empty("x");
  ASSERT_TRUE(store.GetFeature(3, empty));
  EXPECT_TRUE(empty.isEmpty());

  TGIS_Point missing{9, 9};
  EXPECT_FALSE(store.GetFeature(7, missing));
  EXPECT_EQ(missing.X, 9);
  // A point read as bytes has no length that fits (0.1 begins with the bytes of a negative one): a
  // miss, not a wild read.
  store.AddFeature(4, TGIS_Point{0.1, 1e300});
  QByteArray bytes("keep");
  EXPECT_FALSE(store.GetFeature(4, bytes));
  // The last record is too short to be a 3D point.
  TGIS_Point3D point3D{7, 7, 7, 7};
  EXPECT_FALSE(store.GetFeature(4, point3D));
  EXPECT_EQ(point3D.X, 7);
}

TEST(GisTemporaryFileStream, ClearForgetsFeaturesButKeepsTheBytes)
{
  TGIS_TemporaryFileStream store;
  store.AddFeature(Payload(1, 100), 1);
  store.Clear();
  QByteArray back;
  EXPECT_FALSE(store.GetFeature(1, back));
  store.AddFeature(Payload(2, 10), 2);
  ASSERT_TRUE(store.GetFeature(2, back));
  EXPECT_EQ(back, Payload(2, 10));
  // Written out by the read above; the new record went after the old one.
  EXPECT_EQ(QFileInfo(store.Path()).size(), 4 + 100 + 4 + 10);
}

TEST(GisTemporaryFileStream, TheFileIsANewGuidInTheTemporaryFolderAndGoesWithTheObject)
{
  QString path;
  {
    TGIS_TemporaryFileStream store(QStringLiteral("ignored.bin"));
    path = store.Path();
    const QFileInfo info(path);
    EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_FALSE(QUuid::fromString(info.fileName()).isNull()) << path.toStdString();
    EXPECT_EQ(info.fileName().size(), 36);
    EXPECT_TRUE(info.exists());
    EXPECT_EQ(info.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    store.AddFeature(Payload(1, 10), 1);
    EXPECT_NE(TGIS_TemporaryFileStream().Path(), path);
  }
  EXPECT_FALSE(QFileInfo::exists(path));
}
