/*
 * Sizes, fills, reads and copies the arrays that hold a multipatch's textures, materials, normals
 * and part descriptors. Resize has to come first: it sets the counts that later calls check an
 * index against, so a setter called on a new object stores nothing. Each vector gets the length of
 * its count, which lets one test against the count guard the vector access. For textures, part
 * offsets and coordinates are stored separately, and reading a coordinate combines the two.
 */
#include "gis/core/GisMultipatchBuffers.h"

#include <algorithm>

namespace {

// Without this a negative count, cast to size_t in the Resize methods, would ask for a huge array.
int32_t NotNegative(int32_t value)
{
  return std::max(value, 0);
}

// True when index addresses one of count elements.
bool InRange(int64_t index, int64_t count)
{
  // The arguments are 64-bit so that a computed position can be tested before it is narrowed. With
  // a count of 0 no index passes.
  return index >= 0 && index < count;
}

} // namespace

TGIS_SingleVector GisMakeSingleVector(float x, float y, float z)
{
  return TGIS_SingleVector{x, y, z};
}

TGIS_PartDescriptor GisMakePartDescriptor(int32_t partType, int32_t levelOfDetail, int32_t priority,
                                          int32_t material)
{
  return TGIS_PartDescriptor{partType, levelOfDetail, priority, material};
}

void TGIS_Textures::Resize(int32_t numParts, int32_t numTextures, int32_t dimension)
{
  FNumParts = NotNegative(numParts);
  FNumTextures = NotNegative(numTextures);
  FTextureDimension = NotNegative(dimension);
  // A product beyond the 32-bit range cannot be addressed by the coordinate index anyway.
  FTextureCoordsLen = int32_t(std::min<int64_t>(int64_t(FNumTextures) * FTextureDimension, INT32_MAX));
  FTextureParts.resize(size_t(FNumParts), 0);
  // Kept coordinates keep their absolute position, not their texture: going from dimension 2 to 3
  // moves the start of texture 1 from position 2 to 3.
  FTextureCoords.resize(size_t(FTextureCoordsLen), 0.0f);
}

void TGIS_Textures::Assign(const TGIS_Textures &other)
{
  FNumParts = other.FNumParts;
  FNumTextures = other.FNumTextures;
  FTextureDimension = other.FTextureDimension;
  FTextureCoordsLen = other.FTextureCoordsLen;
  FTextureParts = other.FTextureParts;
  FTextureCoords = other.FTextureCoords;
}

int32_t TGIS_Textures::GetPartSize(int32_t part) const
{
  if (!InRange(part, FNumParts))
    return 0;
  // Offsets 0, 4, 6 with 10 textures give the sizes 4, 2 and 4. The difference is not clamped, so
  // offsets are expected in ascending order.
  if (part < FNumParts - 1)
    return FTextureParts[size_t(part) + 1] - FTextureParts[size_t(part)];
  return FNumTextures - FTextureParts[size_t(part)];
}

void TGIS_Textures::SetPartOffset(int32_t part, int32_t firstTexture)
{
  // Only the part is checked; GetTextureCoord tests the position that the stored offset leads to.
  if (InRange(part, FNumParts))
    FTextureParts[size_t(part)] = firstTexture;
}

float TGIS_Textures::GetTextureCoord(int32_t part, int32_t index) const
{
  if (!InRange(index, FTextureCoordsLen) || !InRange(part, FNumParts))
    return 0;
  // The offset counts textures while index counts coordinates: offset 4, dimension 2 and index 3
  // lead to position 11. The 64-bit product keeps a large offset from wrapping round into the
  // valid range.
  const int64_t at = int64_t(index) + int64_t(FTextureParts[size_t(part)]) * FTextureDimension;
  return InRange(at, FTextureCoordsLen) ? FTextureCoords[size_t(at)] : 0.0f;
}

void TGIS_Textures::SetTextureCoord(int32_t index, float value)
{
  if (InRange(index, FTextureCoordsLen))
    FTextureCoords[size_t(index)] = value;
}

void TGIS_Materials::Resize(int32_t numMaterials)
{
  FNumMaterials = NotNegative(numMaterials);
  FMaterials.resize(size_t(FNumMaterials));
}

void TGIS_Materials::Assign(const TGIS_Materials &other)
{
  FNumMaterials = other.FNumMaterials;
  FCompressionType = other.FCompressionType;
  FMaterials = other.FMaterials;
}

TGIS_Material TGIS_Materials::GetMaterial(int32_t index) const
{
  return InRange(index, FNumMaterials) ? FMaterials[size_t(index)] : TGIS_Material();
}

void TGIS_Materials::SetMaterial(int32_t index, const TGIS_Material &material)
{
  if (InRange(index, FNumMaterials))
    FMaterials[size_t(index)] = material;
}

void TGIS_Normals::Resize(int32_t numNormals)
{
  FNumNormals = NotNegative(numNormals);
  FNormals.resize(size_t(FNumNormals), TGIS_SingleVector{0, 0, 0});
}

void TGIS_Normals::Assign(const TGIS_Normals &other)
{
  FNumNormals = other.FNumNormals;
  FNormals = other.FNormals;
}

TGIS_SingleVector TGIS_Normals::GetNormal(int32_t index) const
{
  // The fallback differs from the (0, 0, 0) that Resize puts into new elements.
  return InRange(index, FNumNormals) ? FNormals[size_t(index)] : TGIS_SingleVector{1, 0, 0};
}

void TGIS_Normals::SetNormal(int32_t index, const TGIS_SingleVector &normal)
{
  if (InRange(index, FNumNormals))
    FNormals[size_t(index)] = normal;
}

void TGIS_PartDescriptors::Resize(int32_t numPartDescriptors)
{
  FNumPartDescriptors = NotNegative(numPartDescriptors);
  FPartDescriptors.resize(size_t(FNumPartDescriptors), TGIS_PartDescriptor{0, 0, 0, 0});
}

void TGIS_PartDescriptors::Assign(const TGIS_PartDescriptors &other)
{
  FNumPartDescriptors = other.FNumPartDescriptors;
  FPartDescriptors = other.FPartDescriptors;
}

TGIS_PartDescriptor TGIS_PartDescriptors::GetPartDescriptor(int32_t index) const
{
  if (!InRange(index, FNumPartDescriptors))
    return TGIS_PartDescriptor{0, 0, 0, 0};
  return FPartDescriptors[size_t(index)];
}

void TGIS_PartDescriptors::SetPartDescriptor(int32_t index, const TGIS_PartDescriptor &descriptor)
{
  if (InRange(index, FNumPartDescriptors))
    FPartDescriptors[size_t(index)] = descriptor;
}
