/*
 * Loads an SVG drawing from a file or stream and draws it. Load runs an XML parse whose handler
 * fills the parser object held in oSvg; GetSVGViewBox and Draw then pass straight through to that
 * object, so Load comes first. Failures derived from the caught types leave Load as EGIS_Exception
 * with the drawing's name.
 */
#include "gis/render/GisFileSVG.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisXML.h"
#include "gis/render/GisSvgParser.h"
#include "gis/render/GisSvgSaxHandler.h"
#include "platform/rtl/Stream.h"

#include <QByteArray>

#include <limits>

namespace {

QByteArray RestOfStream(TStream *stream)
{
  const qint64 available = stream->Size() - stream->Position();
  if (available <= 0)
    return QByteArray();
  // Read is given a 32-bit count, so a larger size must be refused before the cast.
  if (available > std::numeric_limits<int32_t>::max())
    throw Exception(QStringLiteral("the drawing is too large"));
  QByteArray bytes(static_cast<qsizetype>(available), Qt::Uninitialized);
  // Read may deliver less than asked; shrinking to its count keeps the uninitialized tail away
  // from the parser.
  bytes.resize(stream->Read(bytes.data(), static_cast<int32_t>(available)));
  return bytes;
}

// The message with "; " and the reason, whose own percent signs are no placeholders.
QString WithReason(TGIS_MessageId id, const QString &reason)
{
  QString literal = reason;
  // A reason with "50%" is passed on as "50%%".
  literal.replace(QLatin1Char('%'), QLatin1String("%%"));
  return GisLocalizedText(id) + QStringLiteral("; ") + literal;
}

} // namespace

TGIS_FileSVG::TGIS_FileSVG() : oSvg(std::make_unique<T_SVGParser>()) {}

TGIS_FileSVG::~TGIS_FileSVG() = default;

void TGIS_FileSVG::Load(const QString &path, TStream *stream, const QString &name)
{
  TGIS_XML xml(std::make_unique<T_SAXHandlerSVG>(oSvg.get()));
  const QString shownName = path.isEmpty() ? name : path;
  try {
    // An existing file wins over the stream. With neither, nothing is parsed and no error is
    // raised.
    if (!path.isEmpty() && GisFileExists(path))
      xml.SAX()->parseURL(path);
    else if (stream)
      xml.SAX()->parse(RestOfStream(stream), name);
  } catch (const EGIS_XMLParseError &) {
    // Only a parse error has a line to report; the other handlers give 0.
    throw EGIS_Exception(WithReason(GIS_RS_ERR_TXTFILESTRUCT, xml.ErrorMessage()), shownName, xml.ErrorLine());
  } catch (const Exception &error) {
    throw EGIS_Exception(WithReason(GIS_RS_ERR_FILEBADFORMAT, error.Message()), shownName, 0);
  } catch (const std::exception &error) {
    throw EGIS_Exception(WithReason(GIS_RS_ERR_FILEBADFORMAT, QString::fromLocal8Bit(error.what())), shownName, 0);
  }
}

TRect TGIS_FileSVG::GetSVGViewBox() const
{
  return oSvg->ViewBox();
}

void TGIS_FileSVG::Draw(TGIS_GDI *canvas, TPoint origin, TPoint offset, double symSin, double symCos, double symRot,
                        double symScale, TColor symColor1, TColor symColor2)
{
  oSvg->Draw(canvas, origin, offset, symSin, symCos, symRot, symScale, symColor1, symColor2);
}
