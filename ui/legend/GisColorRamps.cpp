/*
 * Reads named colour ramps from an XML resource and draws any of them as a strip one pixel high.
 * The resource's bytes go to a SAX parse, whose handler appends ramps and steps straight to the
 * caller's list, so what was read before a failure survives it. The preview then works on a
 * finished ramp alone, taking its steps pair by pair in stored order.
 */
#include "ui/legend/GisColorRamps.h"

#include "gis/core/GisUtilsNumbers.h"
#include "gis/core/GisXML.h"
#include "platform/rtl/Math.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

// Collects ColorRamp and step elements as they arrive, so that a document cut short keeps what
// came before the cut.
class TColorRampsHandler : public T_SaxHandler
{
public:
  // The list belongs to the caller and must outlive the handler, which the XML reader owns.
  explicit TColorRampsHandler(std::vector<TGIS_GradientMap> &_ramps) : ramps(_ramps) {}

  void StartElement(const QString &, const QString &_localName, const QString &_qName,
                    const T_SaxAttributes &_attributes) override
  {
    const QString &name = _localName.isEmpty() ? _qName : _localName;
    if (name == QLatin1String("ColorRamp")) {
      const int at = _attributes.IndexOfLocalName(QStringLiteral("name"));
      ramps.push_back(TGIS_GradientMap{at >= 0 ? _attributes.GetValue(at) : QString(), {}});
      inRamp = true;
    } else if (name == QLatin1String("step") && inRamp && !ramps.empty()) {
      const int offset = _attributes.IndexOfLocalName(QStringLiteral("offset"));
      const int rgb = _attributes.IndexOfLocalName(QStringLiteral("rgb"));
      if (offset < 0 || rgb < 0)
        throw Exception(QStringLiteral("A colour ramp step lacks its offset or colour"));
      bool read = false;
      const qlonglong colour = _attributes.GetValue(rgb).trimmed().toLongLong(&read);
      if (!read)
        throw Exception(QStringLiteral("A colour ramp step's colour does not read"));
      // The colour was read in base 10, so 255 is full red and 16711680 full blue, while text such
      // as "0xFF" raises above.
      ramps.back().Map.push_back(TGIS_ColorMap{GisStrToFloatAnySep(_attributes.GetValue(offset)), TColor(colour)});
    }
  }
  void EndElement(const QString &, const QString &_localName, const QString &_qName) override
  {
    if ((_localName.isEmpty() ? _qName : _localName) == QLatin1String("ColorRamp"))
      inRamp = false;
  }

private:
  std::vector<TGIS_GradientMap> &ramps;
  // Keeps a step that stands after a ramp's end from being added to that finished ramp.
  bool inRamp = false;
};

int ColorRampChannel(TColor _color, int _shift)
{
  return int((uint32_t(_color) >> _shift) & 0xFF);
}

} // namespace

QByteArray GisColorRampsResource()
{
  QFile file(QStringLiteral(":/XML/COLORRAMPS"));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return file.readAll();
}

std::vector<TGIS_GradientMap> GisReadColorRamps(const QByteArray &_xml)
{
  // Declared outside the try block so that an exception cannot take the ramps with it.
  std::vector<TGIS_GradientMap> ramps;
  try {
    TGIS_XML reader(std::make_unique<TColorRampsHandler>(ramps));
    reader.SAX()->parse(_xml, QStringLiteral("COLORRAMPS"));
  } catch (...) {
    // A damaged resource leaves the ramps read so far.
  }
  return ramps;
}

QImage GisColorRampPreview(const TGIS_GradientMap &_ramp, int _width)
{
  const int width = std::max(_width, 1);
  QImage preview(width, 1, QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels, so the gaps between steps need this fill.
  preview.fill(Qt::transparent);
  for (std::size_t j = 0; j + 1 < _ramp.Map.size(); ++j) {
    const TGIS_ColorMap &from = _ramp.Map[j];
    const TGIS_ColorMap &to = _ramp.Map[j + 1];
    const int64_t x0 = Round(width * from.Index / 100);
    const int64_t x1 = Round(width * to.Index / 100);
    // Two steps at the same offset give a span of 0: the loop does not run, nothing is divided by
    // zero, and the colour changes abruptly there.
    const int64_t span = x1 - x0;
    for (int64_t k = 0; k < span; ++k) {
      const int64_t x = x0 + k;
      if (x < 0 || x >= width)
        continue;
      int channels[3];
      for (int c = 0; c < 3; ++c) {
        const int a = ColorRampChannel(from.RGB, 8 * c);
        const int b = ColorRampChannel(to.RGB, 8 * c);
        // Rounding up makes the two directions differ: over a span of 4, k = 1 gives 64 when
        // rising from 0 to 255, but 255 - 63 = 192 when falling from 255 to 0.
        channels[c] = std::clamp(a + int(std::ceil(double(k) * (b - a) / double(span))), 0, 255);
      }
      if (channels[0] == 0 && channels[1] == 0 && channels[2] == 0)
        channels[0] = channels[1] = channels[2] = 1;
      preview.setPixel(int(x), 0, qRgb(channels[0], channels[1], channels[2]));
    }
  }
  return preview;
}
