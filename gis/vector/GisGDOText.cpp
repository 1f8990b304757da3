/*
 * Turns what a GDO text point says about its text into label settings of the shape itself, and
 * decodes the text bytes. GisGdoTextLabelsShape is the gate: the reader asks it first and, on
 * false, sets neither placement nor text. Both setters then write to the same label, reached
 * through the shape's Params.
 */
#include "gis/vector/GisGDOText.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisTypesUI.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/Encoding.h"

#include <array>
#include <numbers>
#include <utility>

namespace {

// The alignment byte of a text point and the label position it stands for.
constexpr std::array<std::pair<std::uint8_t, TGIS_LabelPosition>, 9> GdoAlignmentPositions{{
    {0, gisLabelPositionMiddleCenter},
    {1, gisLabelPositionMiddleLeft},
    {2, gisLabelPositionMiddleRight},
    {4, gisLabelPositionUpCenter},
    {5, gisLabelPositionUpLeft},
    {6, gisLabelPositionUpRight},
    {8, gisLabelPositionDownCenter},
    {9, gisLabelPositionDownLeft},
    {10, gisLabelPositionDownRight},
}};

// The label width that lets a text point's label run as long as its text.
constexpr std::int32_t GdoTextLabelWidth = -1000;

bool GdoTextLooksLikeUtf16(const QByteArray &bytes)
{
  // An odd length cannot be whole 16-bit units, so such bytes go to the code page.
  if (bytes.size() % 2 != 0)
    return false;
  qsizetype zeros = 0;
  for (qsizetype i = 1; i < bytes.size(); i += 2)
    zeros += bytes[i] == 0 ? 1 : 0;
  // Kept in whole numbers: 12 bytes have 6 odd ones, and 2 zeros among them are enough, as 3 * 2
  // >= 6.
  return 3 * zeros >= bytes.size() / 2;
}

} // namespace

QString GisGdoTextFromBytes(const QByteArray &bytes)
{
  const QString text = GdoTextLooksLikeUtf16(bytes)
                           ? TEncoding::Unicode()->GetString(bytes)
                           : GisCodePageToWide(bytes, 0);
  return text.trimmed();
}

bool GisGdoTextLabelsShape(TGIS_Shape &shape, std::uint8_t format)
{
  TGIS_LayerVector *layer = shape.Layer();
  // Without a layer there is no style to consult, so the answer is false.
  if ((format != 1 && format != 2) || !layer || layer->IgnoreShapeParams())
    return false;
  TGIS_ParamsSectionVector *layerStyle = layer->Params();
  return layerStyle && layerStyle->Labels()->Value().isEmpty();
}

void GisGdoSetTextLabelPlacement(TGIS_Shape &shape, double rotationDegrees, std::uint8_t alignment)
{
  TGIS_ParamsLabel *label = shape.Params()->Labels();
  // 90 degrees becomes -pi/2.
  label->SetRotate(-rotationDegrees * std::numbers::pi / 180);
  for (const auto &[code, position] : GdoAlignmentPositions) {
    if (code == alignment)
      label->SetPosition(position);
  }
  label->SetWidth(GdoTextLabelWidth);
}

void GisGdoSetTextLabelText(TGIS_Shape &shape, const QString &text)
{
  shape.Params()->Labels()->SetValue(text);
}
