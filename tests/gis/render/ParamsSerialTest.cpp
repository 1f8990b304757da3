/*
 * Checks how style changes are tracked and who owns them, with VectorLayer as the layer and
 * TestShape as its shapes. Serial values on an object, its section and its list reveal a change,
 * so each test reads the serials before the write it judges. Writes through a shape's Params must
 * land in a section the shape owns and leave the layer's objects alone. The last test drives
 * sizes, colours and rotations from attribute fields of the shape or its parent.
 */
#include "gis/render/GisParams.h"
#include "tests/gis/render/ParamsTestShape.h"

#include <gtest/gtest.h>

namespace {

// A layer's list with its vector section 0 and the owner's current-section variable.
struct VectorLayer
{
  // Declared before list, which takes its address: members are initialised in declaration order,
  // so the null default cannot overwrite a section pointer that list stores here.
  TGIS_ParamsSection *current = nullptr;
  TGIS_ParamsList list{&current};

  VectorLayer() { list.SetUp(std::make_unique<TGIS_ParamsSectionVector>()); }
  TGIS_ParamsSectionVector *Section(int index) const
  {
    // The cast holds because SetUp was given a vector section and Add copies section 0. GetItem
    // raises EListError for an index outside the list.
    return static_cast<TGIS_ParamsSectionVector *>(list.GetItem(index));
  }
};

} // namespace

TEST(ParamsSerial, SettingThePresentValueChangesNothing)
{
  VectorLayer layer;
  TGIS_ParamsLine *line = layer.Section(0)->Line();
  const int32_t lineSerial = line->Serial();
  const int32_t sectionSerial = layer.Section(0)->Serial();
  const int32_t listSerial = layer.list.Serial();
  // The calls below leave the stored values as they are, so a setter that raised its serial
  // without comparing first would fail the checks.
  line->SetWidth(line->Width());
  line->SetColor(0);  // black is stored as $010101 already
  line->SetStyle(psSolid);
  line->WidthEx()->SetFactor(1);
  layer.Section(0)->SetLegend(QString());
  layer.Section(0)->SetGround(gis3DGroundTypeOnDem);
  layer.Section(0)->SetQuery(QString());
  EXPECT_EQ(line->Serial(), lineSerial);
  EXPECT_EQ(layer.Section(0)->Serial(), sectionSerial);
  EXPECT_EQ(layer.list.Serial(), listSerial);
}

TEST(ParamsSerial, RealChangeRaisesObjectSectionAndList)
{
  VectorLayer layer;
  layer.list.Add();
  TGIS_ParamsSectionVector *section = layer.Section(1);
  TGIS_ParamsArea *area = section->Area();
  const int32_t areaSerial = area->Serial();
  const int32_t sectionSerial = section->Serial();
  const int32_t listSerial = layer.list.Serial();
  area->SetPattern(bsCross);
  EXPECT_GT(area->Serial(), areaSerial);
  EXPECT_GT(section->Serial(), sectionSerial);
  EXPECT_GT(layer.list.Serial(), listSerial);
  // A field-driven value object touches its owner, and so the section and list.
  const int32_t before = layer.list.Serial();
  area->ColorEx()->SetField(QStringLiteral("COLOUR"));
  EXPECT_GT(layer.list.Serial(), before);
  // Pixel parameters touch their section too.
  TGIS_ParamsSectionPixel pixel;
  const int32_t pixelSection = pixel.Serial();
  pixel.Pixel()->SetRed(10);
  EXPECT_GT(pixel.Serial(), pixelSection);
}

TEST(ParamsSerial, ListSerialIsTheSumOfItsSections)
{
  VectorLayer layer;
  layer.list.Add();
  layer.list.Add();
  EXPECT_EQ(layer.list.Serial(), layer.Section(0)->Serial() + layer.Section(1)->Serial() + layer.Section(2)->Serial());
}

TEST(ParamsCopyOnWrite, WritingThroughAShapeGivesItItsOwnLineOnly)
{
  VectorLayer layer;
  TGIS_ParamsSectionVector *layerSection = layer.Section(0);
  layerSection->Line()->SetColor(0x112233);
  TGIS_ParamsLine *layerLine = layerSection->Line();
  TGIS_ParamsArea *layerArea = layerSection->Area();
  TestShape shape(layerSection);
  TestShape other(layerSection);
  const int32_t listSerial = layer.list.Serial();

  // Params returns the layer's section stamped with this shape, since own is still null. The
  // setter finds the shape through that stamp, has a section stored in it with SetParamsInternal
  // and writes the colour to a line copied there, not to layerLine.
  shape.Params()->Line()->SetColor(0x445566);

  ASSERT_TRUE(shape.LocalParams());
  TGIS_ParamsSectionVector *own = shape.own.get();
  // Read from own directly, because another Params call would set the shape itself and hide a
  // missing stamp.
  EXPECT_EQ(own->Shape(), &shape);
  ASSERT_NE(own->OwnParams(TGIS_ParamsVectorKind::Line), nullptr);
  EXPECT_NE(own->OwnParams(TGIS_ParamsVectorKind::Line), layerLine);
  EXPECT_EQ(own->OwnParams(TGIS_ParamsVectorKind::Area), nullptr);
  EXPECT_EQ(own->OwnParams(TGIS_ParamsVectorKind::Marker), nullptr);
  EXPECT_EQ(shape.Params()->Line()->Color(), 0x445566);
  // The copy holds the rest of the layer's line.
  EXPECT_EQ(shape.Params()->Line()->Width(), layerLine->Width());
  // The layer and the other shape keep the old colour and share every other kind.
  EXPECT_EQ(layerLine->Color(), 0x112233);
  EXPECT_EQ(other.Params()->Line(), layerLine);
  EXPECT_FALSE(other.LocalParams());
  // own has no area, so the getter falls back to the layer's section and returns the very same
  // object.
  EXPECT_EQ(shape.Params()->Area(), layerArea);
  // Changes in the shape's own section do not reach the layer's list.
  EXPECT_EQ(layer.list.Serial(), listSerial);
  const int32_t ownSerial = own->Serial();
  shape.Params()->Line()->SetWidth(7);
  EXPECT_GT(own->Serial(), ownSerial);
  EXPECT_EQ(layer.list.Serial(), listSerial);
  EXPECT_EQ(layerLine->Width(), 1);
}

TEST(ParamsCopyOnWrite, SecondWriteReusesTheShapesCopyAndSectionSettersCopyTheSection)
{
  VectorLayer layer;
  TGIS_ParamsSectionVector *layerSection = layer.Section(0);
  TestShape shape(layerSection);
  shape.Params()->Marker()->SetSize(300);
  TGIS_ParamsVector *copy = shape.own->OwnParams(TGIS_ParamsVectorKind::Marker);
  shape.Params()->Marker()->SetStyle(gisMarkerStyleCircle);
  EXPECT_EQ(shape.own->OwnParams(TGIS_ParamsVectorKind::Marker), copy);
  EXPECT_EQ(layerSection->Marker()->Style(), gisMarkerStyleBox);

  TestShape second(layerSection);
  layerSection->SetScaleM(2);
  // ScaleM belongs to the section and not to a line or marker, yet writing it through a shape also
  // creates own: 5 goes there and the layer keeps 2.
  second.Params()->SetScaleM(5);
  ASSERT_TRUE(second.LocalParams());
  EXPECT_EQ(second.own->ScaleM(), 5);
  EXPECT_EQ(layerSection->ScaleM(), 2);
  // Section setters of a plain (unstamped) section write it directly.
  layer.Section(0)->SetScaleM(3);
  EXPECT_EQ(layerSection->ScaleM(), 3);
}

TEST(ParamsFieldDriven, ValuesComeFromTheDrivingShape)
{
  VectorLayer layer;
  TGIS_ParamsSectionVector *layerSection = layer.Section(0);
  TGIS_ParamsMarker *marker = layerSection->Marker();
  marker->SetSize(100);
  marker->SizeEx()->SetField(QStringLiteral("SIZE"));
  marker->SizeEx()->SetScalable(true);
  TestShape shape(layerSection);

  struct Case
  {
    Variant value;
    int32_t expected;
  };
  // The first expected size is 1000000000 + 113386, where 113386 is 2 m in twips: 2 / 0.0254 *
  // 1440 = 113385.8, rounded. Numbers in text are accepted, also with a decimal comma. Unreadable
  // text counts as 0, while an empty or Null value leaves the stored 100.
  const Case cases[] = {
      {Variant(2), 1000113386},            // 2 m as a map-scaled size
      {Variant(QStringLiteral("2,0")), 1000113386},
      {Variant(QStringLiteral("abc")), 0},  // no number
      {Variant(), 100},                     // empty: the stored value
      {Variant::Null(), 100},
  };
  for (const Case &c : cases) {
    shape.fields[QStringLiteral("SIZE")] = c.value;
    EXPECT_EQ(shape.Params()->Marker()->Size(), c.expected) << c.value.AsString().toStdString();
  }
  // Without a shape the stored value.
  EXPECT_EQ(layer.Section(0)->Marker()->Size(), 100);

  // A part of a shape takes its values from the parent shape.
  TestShape parent(layerSection);
  parent.fields[QStringLiteral("SIZE")] = Variant(QStringLiteral("3"));
  shape.parent = &parent;
  marker->SizeEx()->SetScalable(false);
  marker->SizeEx()->SetFactor(10);
  // The shape's own SIZE is still Null from the last case and would give 100, so 30 has to come
  // from the parent: 3 times the factor 10, with scaling off.
  EXPECT_EQ(shape.Params()->Marker()->Size(), 30);

  // Colours and rotations.
  TGIS_ParamsLine *line = layerSection->Line();
  line->ColorEx()->SetField(QStringLiteral("C"));
  line->SymbolRotateEx()->SetField(QStringLiteral("R"));
  line->SymbolRotateEx()->SetFactor(2);
  TestShape colored(layerSection);
  colored.fields[QStringLiteral("C")] = Variant(QStringLiteral("$FF"));
  colored.fields[QStringLiteral("R")] = Variant(QStringLiteral("1.5"));
  EXPECT_EQ(colored.Params()->Line()->Color(), 0xFF);
  EXPECT_EQ(colored.Params()->Line()->SymbolRotate(), 3.0);
  // A field value of 0 is raised to 0x010101, just as SetColor(0) stores black.
  colored.fields[QStringLiteral("C")] = Variant(0);
  EXPECT_EQ(colored.Params()->Line()->Color(), 0x010101);
  colored.fields[QStringLiteral("C")] = Variant(QStringLiteral("red"));
  EXPECT_EQ(colored.Params()->Line()->Color(), line->Color());
  colored.fields[QStringLiteral("R")] = Variant(QStringLiteral("x"));
  EXPECT_EQ(colored.Params()->Line()->SymbolRotate(), 0.0);
}
