#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisPixelCapabilities.h"
#include "platform/rtl/Color.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// The buffers in which a multipatch (3D) shape keeps its textures, materials, normals and part
// descriptors. Reads outside a buffer give a neutral value and writes outside it do nothing, so a
// damaged shape never reaches outside its arrays. Assign copies: the two objects share nothing.

struct TGIS_SingleVector
{
  float X;
  float Y;
  float Z;
};

struct TGIS_PartDescriptor
{
  int32_t PartType;
  int32_t LevelOfDetail;
  int32_t Priority;
  int32_t Material;
};

// A material of a multipatch.
struct TGIS_Material
{
  TGIS_CompressionType CompressionType = gisCompressionTypeNone;
  bool HasColor = false;
  TColor Color = 0;
  bool HasEdgeColor = false;
  TColor EdgeColor = 0;
  bool HasEdgeWidth = false;
  uint8_t EdgeWidth = 0;
  bool HasTransparency = false;
  uint8_t Transparency = 0;
  bool HasShininess = false;
  uint8_t Shininess = 0;
  bool HasTextureMap = false;
  uint8_t Bpp = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Size = 0;
  QByteArray Buffer;  // the texture image
  bool HasSharedTexture = false;
  int32_t SharedTextureIndex = 0;
  bool HasCullBackFaces = false;
};

TGIS_SingleVector GisMakeSingleVector(float x, float y, float z);
TGIS_PartDescriptor GisMakePartDescriptor(int32_t partType, int32_t levelOfDetail, int32_t priority,
                                          int32_t material);

// Texture coordinates of the parts: per part the index of its first texture, and for every
// texture TextureDimension coordinates.
class TGIS_Textures : public TGIS_Object
{
public:
  // Sets the counts and the lengths of both arrays (kept values stay, new ones are 0). Negative
  // counts count as 0.
  void Resize(int32_t numParts, int32_t numTextures, int32_t dimension);
  void Assign(const TGIS_Textures &other);

  // The number of textures of the part: up to the next part's first texture, for the last part
  // up to the texture count; 0 for a part out of range.
  int32_t GetPartSize(int32_t part) const;
  // Sets the part's first texture; nothing for a part out of range.
  void SetPartOffset(int32_t part, int32_t firstTexture);
  // The coordinate at index (relative to the part's first texture); 0 when the part, the index
  // or the position it leads to is out of range.
  float GetTextureCoord(int32_t part, int32_t index) const;
  // Stores the coordinate at the absolute index; nothing out of range.
  void SetTextureCoord(int32_t index, float value);

  int32_t NumParts() const { return FNumParts; }
  int32_t TextureDimension() const { return FTextureDimension; }

private:
  int32_t FNumTextures = 0;
  int32_t FNumParts = 0;
  int32_t FTextureDimension = 0;
  std::vector<int32_t> FTextureParts;
  std::vector<float> FTextureCoords;
  int32_t FTextureCoordsLen = 0;
};

class TGIS_Materials : public TGIS_Object
{
public:
  void Resize(int32_t numMaterials);
  void Assign(const TGIS_Materials &other);
  // A copy of the material; an all-empty record out of range.
  TGIS_Material GetMaterial(int32_t index) const;
  // Stores a copy; nothing out of range.
  void SetMaterial(int32_t index, const TGIS_Material &material);

  int32_t NumMaterials() const { return FNumMaterials; }
  TGIS_CompressionType CompressionType() const { return FCompressionType; }
  void SetCompressionType(TGIS_CompressionType value) { FCompressionType = value; }

private:
  int32_t FNumMaterials = 0;
  TGIS_CompressionType FCompressionType = gisCompressionTypeNone;
  std::vector<TGIS_Material> FMaterials;
};

class TGIS_Normals : public TGIS_Object
{
public:
  void Resize(int32_t numNormals);
  void Assign(const TGIS_Normals &other);
  // The normal; (1, 0, 0) out of range.
  TGIS_SingleVector GetNormal(int32_t index) const;
  void SetNormal(int32_t index, const TGIS_SingleVector &normal);

  int32_t NumNormals() const { return FNumNormals; }

private:
  std::vector<TGIS_SingleVector> FNormals;
  int32_t FNumNormals = 0;
};

class TGIS_PartDescriptors : public TGIS_Object
{
public:
  void Resize(int32_t numPartDescriptors);
  void Assign(const TGIS_PartDescriptors &other);
  // The descriptor; (0, 0, 0, 0) out of range.
  TGIS_PartDescriptor GetPartDescriptor(int32_t index) const;
  void SetPartDescriptor(int32_t index, const TGIS_PartDescriptor &descriptor);

  int32_t NumPartDescriptors() const { return FNumPartDescriptors; }

private:
  std::vector<TGIS_PartDescriptor> FPartDescriptors;
  int32_t FNumPartDescriptors = 0;
};
