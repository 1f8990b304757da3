/*
 * Checks the array holders for textures, normals, part descriptors and materials. Each test sizes
 * a holder with Resize, fills it through the setters and reads it back with indexes inside and
 * outside the range. Writes past the end must leave no trace and reads there must give a fixed
 * neutral value. Textures and materials are also copied with Assign, and the texture test then
 * changes the source to show that the copy is independent.
 */
#include "gis/core/GisMultipatchBuffers.h"

#include <gtest/gtest.h>

TEST(TGIS_Textures, PartSizesAndCoordinatesRelativeToTheirPart)
{
  TGIS_Textures textures;
  textures.Resize(2, 10, 2);  // 20 coordinates
  textures.SetPartOffset(0, 0);
  textures.SetPartOffset(1, 4);
  textures.SetPartOffset(2, 7);  // no such part: nothing
  for (int i = 0; i < 21; ++i)
    textures.SetTextureCoord(i, float(i) + 0.5f);  // the 21st is out of range

  // A part ends where the next one starts, and the last part ends at the texture count: 4 - 0 = 4
  // and 10 - 4 = 6 textures.
  const struct { int Part; int Size; } sizes[] = {{-1, 0}, {0, 4}, {1, 6}, {2, 0}};
  for (const auto &c : sizes)
    EXPECT_EQ(textures.GetPartSize(c.Part), c.Size) << c.Part;

  const struct { int Part; int Index; float Coord; } coords[] = {
      {1, 0, 8.5f},    // part 1 starts at texture 4, coordinate 8
      {0, 0, 0.5f},
      {1, 11, 19.5f},  // the last coordinate
      {1, 12, 0},      // leads past the coordinates
      {0, 20, 0},      // index at the coordinate count, valid part
      {0, -1, 0},
      {2, 0, 0},
      {-1, 0, 0},
  };
  // The position read is offset * dimension + index, so part 1 with index 11 reads 4 * 2 + 11 =
  // 19, and index 12 leads to 20, one too far.
  for (const auto &c : coords)
    EXPECT_EQ(textures.GetTextureCoord(c.Part, c.Index), c.Coord) << c.Part << " " << c.Index;

  TGIS_Textures copy;
  copy.Assign(textures);
  textures.SetTextureCoord(8, -1);
  EXPECT_EQ(copy.GetTextureCoord(1, 0), 8.5f);  // the copy holds its own arrays
  EXPECT_EQ(copy.NumParts(), 2);
  EXPECT_EQ(copy.TextureDimension(), 2);

  textures.Resize(3, 12, 2);  // kept values stay, new ones are 0
  // Part 0 holds only 4 textures, yet index 19 still reads: the upper limit is the coordinate
  // count, not the end of the part.
  EXPECT_EQ(textures.GetTextureCoord(0, 19), 19.5f);
  EXPECT_EQ(textures.GetTextureCoord(0, 22), 0);
  // The added part has offset 0, so as the last part it spans all 12 textures.
  EXPECT_EQ(textures.GetPartSize(2), 12);

  textures.Resize(-1, -5, 3);
  EXPECT_EQ(textures.NumParts(), 0);
  EXPECT_EQ(textures.GetTextureCoord(0, 0), 0);
}

TEST(MultipatchBuffers, OutOfRangeReadsGiveNeutralValuesAndWritesDoNothing)
{
  TGIS_Normals normals;
  normals.Resize(2);
  normals.SetNormal(1, GisMakeSingleVector(0, 0, 1));
  normals.SetNormal(2, GisMakeSingleVector(5, 5, 5));
  // Index 0 is valid but was not set and reads as zeros; an index outside gives (1, 0, 0) instead.
  const struct { int Index; float X, Y, Z; } vectors[] = {{-1, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 1}, {2, 1, 0, 0}};
  for (const auto &c : vectors) {
    const TGIS_SingleVector v = normals.GetNormal(c.Index);
    EXPECT_EQ(v.X, c.X) << c.Index;
    EXPECT_EQ(v.Y, c.Y) << c.Index;
    EXPECT_EQ(v.Z, c.Z) << c.Index;
  }

  TGIS_PartDescriptors parts;
  parts.Resize(1);
  parts.SetPartDescriptor(0, GisMakePartDescriptor(1, 2, 3, 4));
  EXPECT_EQ(parts.GetPartDescriptor(0).Material, 4);
  const TGIS_PartDescriptor none = parts.GetPartDescriptor(parts.NumPartDescriptors());
  EXPECT_EQ(none.PartType + none.LevelOfDetail + none.Priority + none.Material, 0);

  TGIS_Materials materials;
  materials.Resize(1);
  materials.SetCompressionType(gisCompressionTypePNG);
  TGIS_Material material;
  material.HasColor = true;
  material.Color = 0x123456;
  material.Buffer = QByteArray("texture");
  materials.SetMaterial(0, material);
  materials.SetMaterial(1, material);
  TGIS_Materials copy;
  copy.Assign(materials);
  EXPECT_EQ(copy.NumMaterials(), 1);
  EXPECT_EQ(copy.CompressionType(), gisCompressionTypePNG);
  EXPECT_EQ(copy.GetMaterial(0).Buffer, QByteArray("texture"));
  EXPECT_EQ(copy.GetMaterial(0).Color, 0x123456);
  const TGIS_Material empty = copy.GetMaterial(1);
  EXPECT_FALSE(empty.HasColor);
  EXPECT_TRUE(empty.Buffer.isEmpty());
}
