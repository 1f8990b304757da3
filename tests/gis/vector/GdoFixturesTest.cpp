/*
 * Runs the GDO reader and the shapes' writers over blob files listed in a JSON case file, so that
 * the expected results come from data and not from this code. Small helpers load files and turn
 * the names in an entry into enum values, and two nested checks compare a shape with its expected
 * parts, segment by segment. The read test goes from bytes to shape, the write test from a shape
 * built out of the entry to bytes and back, and the last test feeds shortened copies of the same
 * blobs to the reader.
 */
#include "gis/core/GisException.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisGDOReader.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapeMultiPatch.h"
#include "tests/gis/vector/ShapeFromParts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

// The blobs of tools/gdo_fixtures.py, built from the format's byte layouts, and what the script
// says each reads as or is written from.

namespace {

const QString gdoFixtureFolder = QStringLiteral(CARTEVA_TEST_FIXTURES "/gdo/");

// A file that can't be opened is reported here and gives an empty array; a fatal assertion can't
// be used in a function that returns a value.
QByteArray GdoFixtureBytes(const QString &file)
{
  QFile in(gdoFixtureFolder + file);
  EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
  return in.readAll();
}

// A missing or malformed case file ends as an empty object whose groups are empty arrays. That is
// why the read and write tests demand a least number of cases before they loop: without it they
// would pass having checked nothing.
QJsonObject GdoFixtureCases()
{
  return QJsonDocument::fromJson(GdoFixtureBytes(QStringLiteral("cases.json"))).object();
}

// Names not listed fall through to polygon. The read test takes the kinds error and nil aside
// before it gets here.
TGIS_ShapeType GdoFixtureKind(const QString &name)
{
  if (name == u"point")
    return gisShapeTypePoint;
  if (name == u"multipoint")
    return gisShapeTypeMultiPoint;
  if (name == u"arc")
    return gisShapeTypeArc;
  if (name == u"multipatch")
    return gisShapeTypeMultiPatch;
  return gisShapeTypePolygon;
}

TGIS_DimensionType GdoFixtureDimension(const QString &name)
{
  if (name == u"XYZ")
    return gisDimensionXYZ;
  if (name == u"XYM")
    return gisDimensionXYM;
  if (name == u"XYZM")
    return gisDimensionXYZM;
  return gisDimensionXY;
}

// An unknown name is reported as a failure instead of falling through to a default; Flow, which
// none of the nine names stands for, is returned only to complete the call.
TGIS_LabelPosition GdoFixturePosition(const QString &name)
{
  static const std::pair<const char16_t *, TGIS_LabelPosition> names[] = {
      {u"UpLeft", gisLabelPositionUpLeft},         {u"UpCenter", gisLabelPositionUpCenter},
      {u"UpRight", gisLabelPositionUpRight},       {u"MiddleLeft", gisLabelPositionMiddleLeft},
      {u"MiddleCenter", gisLabelPositionMiddleCenter}, {u"MiddleRight", gisLabelPositionMiddleRight},
      {u"DownLeft", gisLabelPositionDownLeft},     {u"DownCenter", gisLabelPositionDownCenter},
      {u"DownRight", gisLabelPositionDownRight}};
  for (const auto &[text, position] : names) {
    if (name == QStringView(text))
      return position;
  }
  ADD_FAILURE() << name.toStdString();
  return gisLabelPositionFlow;
}

// The vertices of one part against the script's segments: listed points exactly (within 1e-9),
// or a stroked arc: its count of vertices, each on the circle, from its first to its last vertex.
void ExpectGdoPart(const TGIS_Shape &shape, std::int32_t part, const QJsonArray &segments, const std::string &where)
{
  const TGIS_ShapeLockLevel stored(shape, gisLockProjection);
  // Index of the next vertex not yet compared. It runs on from segment to segment, so after two
  // listed points an arc of 181 vertices starts at 2 and leaves this at 183.
  std::int32_t at = 0;
  for (const QJsonValue &value : segments) {
    const QJsonObject segment = value.toObject();
    if (segment.contains(u"points")) {
      for (const QJsonValue &point : segment[u"points"].toArray()) {
        const QJsonArray xyz = point.toArray();
        // Leaves this helper before GetPoint3D is asked for a vertex the part doesn't have; the
        // caller goes on with its next part.
        ASSERT_LT(at, shape.GetPartSize(part)) << where;
        const TGIS_Point3D got = shape.GetPoint3D(part, at++);
        EXPECT_NEAR(got.X, xyz[0].toDouble(), 1e-9) << where << " vertex " << at - 1;
        EXPECT_NEAR(got.Y, xyz[1].toDouble(), 1e-9) << where << " vertex " << at - 1;
        EXPECT_NEAR(got.Z, xyz[2].toDouble(), 1e-9) << where << " vertex " << at - 1;
      }
      continue;
    }
    const QJsonObject arc = segment[u"arc"].toObject();
    const QJsonArray centre = arc[u"centre"].toArray();
    const double radius = arc[u"radius"].toDouble();
    const int count = arc[u"count"].toInt();
    // The sum is one past the arc's last vertex, so it may equal the part size: 2 + 181 fits a
    // part of 183.
    ASSERT_LE(at + count, shape.GetPartSize(part)) << where;
    const TGIS_Point3D first = shape.GetPoint3D(part, at);
    const TGIS_Point3D last = shape.GetPoint3D(part, at + count - 1);
    EXPECT_NEAR(first.X, arc[u"first"].toArray()[0].toDouble(), 1e-9) << where;
    EXPECT_NEAR(first.Y, arc[u"first"].toArray()[1].toDouble(), 1e-9) << where;
    EXPECT_NEAR(last.X, arc[u"last"].toArray()[0].toDouble(), 1e-9) << where;
    EXPECT_NEAR(last.Y, arc[u"last"].toArray()[1].toDouble(), 1e-9) << where;
    for (int i = 0; i < count; ++i) {
      const TGIS_Point3D p = shape.GetPoint3D(part, at + i);
      EXPECT_NEAR(std::hypot(p.X - centre[0].toDouble(), p.Y - centre[1].toDouble()), radius, 1e-9)
          << where << " stroked vertex " << i;
      EXPECT_EQ(p.Z, centre[2].toDouble()) << where;
    }
    at += count;
  }
  // The loop only shows that the expected vertices are there; this catches extra ones after the
  // last segment.
  EXPECT_EQ(at, shape.GetPartSize(part)) << where << " part " << part;
}

void ExpectGdoShape(const TGIS_Shape *shape, const QJsonObject &expected, const std::string &where)
{
  ASSERT_TRUE(shape) << where;
  EXPECT_EQ(shape->ShapeType(), GdoFixtureKind(expected[u"kind"].toString())) << where;
  // Shapes come back as XYZ whatever dimension they were written from, so the dimension is not
  // looked up in the expected data.
  EXPECT_EQ(shape->Dimension(), gisDimensionXYZ) << where;
  const QJsonArray parts = expected[u"parts"].toArray();
  ASSERT_EQ(shape->GetNumParts(), parts.size()) << where;
  for (qsizetype part = 0; part < parts.size(); ++part)
    ExpectGdoPart(*shape, std::int32_t(part), parts[part].toArray(), where);
}

// Builds the source shape of a write case. A vertex is an array of X, Y, Z and M in that order,
// and a number left out of it reads as 0.
std::unique_ptr<TGIS_Shape> GdoFixtureShape(const QJsonObject &entry)
{
  ShapeFromPartsForTests::Parts parts;
  for (const QJsonValue &part : entry[u"parts"].toArray()) {
    parts.emplace_back();
    for (const QJsonValue &vertex : part.toArray()) {
      const QJsonArray v = vertex.toArray();
      parts.back().push_back(TGIS_Point3D{v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble()});
    }
  }
  const TGIS_DimensionType dim = GdoFixtureDimension(entry[u"dimension"].toString());
  if (GdoFixtureKind(entry[u"kind"].toString()) != gisShapeTypeMultiPatch)
    return ShapeFromPartsForTests::Make(GdoFixtureKind(entry[u"kind"].toString()), parts, dim);
  auto patch = std::make_unique<TGIS_ShapeMultiPatch>(dim);
  // Parts and vertices go in between Lock and Unlock, so the shape is handed out complete and
  // unlocked.
  patch->Lock(gisLockExtent);
  for (const auto &part : parts) {
    patch->AddPart();
    for (const TGIS_Point3D &p : part)
      patch->AddPoint3D(p);
  }
  patch->Unlock();
  return patch;
}

} // namespace

TEST(GdoFixtures, EveryBlobReadsAsTheScriptSays)
{
  const QJsonArray cases = GdoFixtureCases()[u"read"].toArray();
  ASSERT_GE(cases.size(), 20);
  for (const QJsonValue &value : cases) {
    const QJsonObject entry = value.toObject();
    const std::string where = entry[u"file"].toString().toStdString();
    const QByteArray bytes = GdoFixtureBytes(entry[u"file"].toString());
    const QString kind = entry[u"kind"].toString();
    // An error case has to throw with exactly the message of its entry; a normal return, even of
    // null, ends in ADD_FAILURE.
    if (kind == u"error") {
      try {
        GisShapeFromGDO(bytes);
        ADD_FAILURE() << where << " read";
      } catch (const EGIS_Exception &e) {
        EXPECT_EQ(e.Message(), entry[u"message"].toString()) << where;
      }
      continue;
    }
    if (kind == u"nil") {
      EXPECT_EQ(GisShapeFromGDO(bytes), nullptr) << where;
      continue;
    }
    // Declared before the shape so that it is destroyed after it, as the shape keeps a pointer to
    // its layer.
    TGIS_LayerVector layer;
    const std::unique_ptr<TGIS_Shape> shape = GisShapeFromGDO(bytes, &layer, 7);
    ExpectGdoShape(shape.get(), entry, where);
    EXPECT_EQ(shape->Uid(), 7) << where;
    EXPECT_EQ(shape->Layer(), &layer) << where;
    // The layer is passed in for these cases too, so this shows that a blob without a label gives
    // the shape no parameters of its own.
    if (!entry.contains(u"label")) {
      EXPECT_FALSE(shape->LocalParams()) << where;
      continue;
    }
    const QJsonObject label = entry[u"label"].toObject();
    ASSERT_TRUE(shape->LocalParams()) << where;
    TGIS_ParamsLabel *own = shape->Params()->Labels();
    EXPECT_NEAR(own->Rotate(), label[u"rotate"].toDouble(), 1e-12) << where;
    EXPECT_EQ(own->Position(), TGIS_LabelPositions(GdoFixturePosition(label[u"position"].toString()))) << where;
    EXPECT_EQ(own->Width(), -1000) << where;
    EXPECT_EQ(own->Value(), label[u"text"].toString()) << where;
  }
}

TEST(GdoFixtures, EveryWriterGivesTheScriptsBytesWhichReadBackAsXYZ)
{
  const QJsonArray cases = GdoFixtureCases()[u"write"].toArray();
  ASSERT_GE(cases.size(), 10);
  for (const QJsonValue &value : cases) {
    const QJsonObject entry = value.toObject();
    const std::string where = entry[u"file"].toString().toStdString();
    const std::unique_ptr<TGIS_Shape> shape = GdoFixtureShape(entry);
    QByteArray written;
    shape->ExportToGDO(written);
    // Compared as spaced hex so that a mismatch prints readable bytes.
    EXPECT_EQ(written.toHex(' '), GdoFixtureBytes(entry[u"file"].toString()).toHex(' ')) << where;
    // The expected shape is a separate object in the entry, because what is read back can differ
    // from the source, at least in dimension. The temporary shape lives until the end of this
    // statement, long enough for the check.
    ExpectGdoShape(shape->CreateFromGDO(written).get(), entry[u"reads"].toObject(), where + " read back");
  }
}

// Every shorter piece of every fixture fails as damaged (0139), or is an unsupported type (0142)
// or no shape; a point whose unread tail is cut off still reads as its point. Under the
// sanitizer build this also proves that no cut is read past.
TEST(GdoFixtures, EveryTruncationFailsCleanly)
{
  const QJsonObject cases = GdoFixtureCases();
  for (const char16_t *group : {u"read", u"write"}) {
    for (const QJsonValue &value : cases[QStringView(group)].toArray()) {
      const QString file = value.toObject()[u"file"].toString();
      const QByteArray bytes = GdoFixtureBytes(file);
      // Bytes a point's reader does not need: an oriented point's orientation, a text point's
      // label text.
      const qsizetype needed =
          file.startsWith(u"text_point") ? 76 : file.startsWith(u"oriented_point") ? 40 : bytes.size();
      for (qsizetype size = 0; size < bytes.size(); ++size) {
        const std::string where = file.toStdString() + " cut to " + std::to_string(size);
        try {
          TGIS_LayerVector layer;
          // The cut is a byte array of its own and not a view into the whole blob, which is what
          // lets a sanitizer notice a read beyond it.
          const std::unique_ptr<TGIS_Shape> shape = GisShapeFromGDO(bytes.first(size), &layer);
          if (shape) {
            EXPECT_GE(size, needed) << where;
          }
        } catch (const EGIS_Exception &e) {
          EXPECT_TRUE(e.Message().startsWith(u"0139 Parse error at position ") ||
                      e.Message().startsWith(u"0142 "))
              << where << ": " << e.Message().toStdString();
        }
      }
    }
  }
}
