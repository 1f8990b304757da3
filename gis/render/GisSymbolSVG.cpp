/*
 * Wraps a loaded SVG drawing as a symbol. Both constructors load the drawing, from a file or a
 * stream, then take symHeight from its view box. Later sizes are that box times symScale, and Draw
 * hands the prepared base-class state to the drawing, so preparation must come first.
 */
#include "gis/render/GisSymbolSVG.h"

#include "gis/core/GisUtilsFiles.h"
#include "gis/render/GisFileSVG.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The key without a "?" suffix.
QString PathOfKey(const QString &key)
{
  const qsizetype question = key.indexOf(QLatin1Char('?'));
  return question < 0 ? key : key.left(question);
}

// Restores a stream's position however the reading ends.
class StreamPositionKeeper
{
public:
  // The stream is not owned and must outlive the keeper.
  explicit StreamPositionKeeper(TStream *stream) : FStream(stream), FPosition(stream->Position()) {}
  ~StreamPositionKeeper()
  {
    // An exception leaving a destructor would end the program, so a failed seek is dropped.
    try {
      FStream->Seek(FPosition, soBeginning);
    } catch (...) {
    }
  }
  StreamPositionKeeper(const StreamPositionKeeper &) = delete;
  StreamPositionKeeper &operator=(const StreamPositionKeeper &) = delete;

private:
  TStream *FStream;
  int64_t FPosition;
};

} // namespace

TGIS_SymbolSVG::TGIS_SymbolSVG(const QString &key)
    : TGIS_SymbolAbstract(key), oSvg(std::make_unique<TGIS_FileSVG>())
{
  const QString path = PathOfKey(key);
  if (!GisFileExists(path))
    throw Exception(QStringLiteral("the file does not exist"));
  oSvg->Load(path, nullptr);
  FIsFileBased = true;
  FAutoCenter = true;
  TakeHeightFromViewBox();
}

TGIS_SymbolSVG::TGIS_SymbolSVG(const QString &key, TStream *stream)
    : TGIS_SymbolAbstract(key), oSvg(std::make_unique<TGIS_FileSVG>())
{
  {
    const StreamPositionKeeper keeper(stream);
    // Reads the drawing from its start, wherever the caller left the position.
    stream->Seek(0, soBeginning);
    oSvg->Load(QString(), stream, key);
  }
  FIsFileBased = false;
  FAutoCenter = true;
  TakeHeightFromViewBox();
}

TGIS_SymbolSVG::~TGIS_SymbolSVG() = default;

void TGIS_SymbolSVG::TakeHeightFromViewBox()
{
  const TRect box = oSvg->GetSVGViewBox();
  // The minimum of 1 keeps the ratios from dividing by zero. A 300 by 100 box gives 100; a 300 by
  // 2 box has ratio 150 and gives its diagonal, about 300.
  const double w = std::max(std::abs(double(box.Right) - box.Left), 1.0);
  const double h = std::max(std::abs(double(box.Top) - box.Bottom), 1.0);
  symHeight = (w / h > 100 || h / w > 100) ? std::sqrt(w * w + h * h) : h;
  if (symHeight == 0)
    symHeight = 1.0;
}

// The farthest reach from x = 0, not the drawn extent: a box from -10 to 30 at scale 2 gives 60,
// while MeasureWidth gives 80.
int TGIS_SymbolSVG::GetWidth()
{
  const TRect box = oSvg->GetSVGViewBox();
  return static_cast<int>(Round(std::max(std::abs(double(box.Left)), std::abs(double(box.Right))) * symScale));
}

int TGIS_SymbolSVG::GetHeight()
{
  const TRect box = oSvg->GetSVGViewBox();
  return static_cast<int>(Round(std::max(std::abs(double(box.Top)), std::abs(double(box.Bottom))) * symScale));
}

int TGIS_SymbolSVG::MeasureWidth()
{
  const TRect box = oSvg->GetSVGViewBox();
  return static_cast<int>(Round(box.Right * symScale) - Round(box.Left * symScale));
}

int TGIS_SymbolSVG::MeasureHeight()
{
  const TRect box = oSvg->GetSVGViewBox();
  return static_cast<int>(Round(box.Bottom * symScale) - Round(box.Top * symScale));
}

void TGIS_SymbolSVG::CalculateOffset(TGIS_LabelPosition position)
{
  // Both constructors turn centring on, so the position counts only after SetAutoCenter(false).
  if (FAutoCenter)
    symOffset = {0, 0};
  else
    TGIS_SymbolAbstract::CalculateOffset(position);
}

// The loaded drawing must stay: measuring and drawing use it, and it is not loaded again.
void TGIS_SymbolSVG::ClearCache() {}

void TGIS_SymbolSVG::Draw(int x, int y)
{
  if (symSize < 1 || !symCanvas)
    return;
  oSvg->Draw(symCanvas, {x, y}, symOffset, symSin, symCos, symFullRot, symScale, symColor1, symColor2);
}

std::unique_ptr<TGIS_SymbolAbstract> GisBuildSymbolSVG(const QString &key, TStream *stream)
{
  return stream ? std::make_unique<TGIS_SymbolSVG>(key, stream) : std::make_unique<TGIS_SymbolSVG>(key);
}
