/*
 * Reads the header of a table file line by line and, for a raster table, turns its control points
 * into the position and coordinate system of a pixel layer. Prerecognize loads and trims the
 * lines, then walks them once with a shared cursor, keeping the File entry, the kind of table, the
 * CoordSys clause and the lines set aside. ReadRaster and NamesPicture work only from that kept
 * state, so Prerecognize has to run first. A line count moves along with the cursor, which lets
 * structure errors give a line number.
 */
#include "gis/raster/GisFileTAB.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisTokenizer.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/cs/GisCsMapinfoCoordSys.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/raster/GisLayerPixel.h"
#include "gis/viewer/GisTransformPolynomial.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace {

// A control-point line is read up to this many characters after its "(".
constexpr qsizetype TabPointLineLimit = 1024;

bool tabLineStarts(const QString &_line, const QString &_word)
{
  return _line.startsWith(_word, Qt::CaseInsensitive);
}

QStringList tabTokens(const QString &_text, const QString &_delimiters)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.Execute(_text, _delimiters, true);
  QStringList result;
  for (qsizetype i = 0; i < tokenizer.Result().Count(); ++i)
    result << tokenizer.Result()[i];
  return result;
}

} // namespace

TGIS_FileTAB::TGIS_FileTAB(const QString &_path) : tabPath(_path), tabCodePage(GisSystemCodePage()) {}

QString TGIS_FileTAB::takeLine()
{
  // Moves in step with nextLine, so after the call it is the 1-based number of the line just
  // returned.
  ++tabLinesTaken;
  return tabLines[nextLine++];
}

void TGIS_FileTAB::structureError(int32_t _line) const
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_TXTFILESTRUCT), tabPath, _line);
}

bool TGIS_FileTAB::NamesPicture(const QString &_picturePath) const
{
  // The entry is relative to the table's folder: "./" (or ".\") names that folder itself; any
  // other folder in front names another file.
  QStringView entry(tabFilePath);
  while (entry.startsWith(QLatin1String("./")) || entry.startsWith(QLatin1String(".\\")))
    entry = entry.mid(2);
  const qsizetype pictureCut = _picturePath.lastIndexOf(QLatin1Char('/'));
  // An empty entry matches nothing. "./roads.png" matches "/maps/ROADS.PNG", while "old/roads.png"
  // keeps its folder and does not.
  return !entry.isEmpty() && entry.compare(QStringView(_picturePath).mid(pictureCut + 1), Qt::CaseInsensitive) == 0;
}

bool TGIS_FileTAB::PlacesPicture(const QString &_picturePath) const
{
  const QString table = GisExpandFileName(tabPath);
  return NamesPicture(_picturePath) ||
         (GisExtractFileExt(table).compare(QLatin1String(".tab"), Qt::CaseInsensitive) == 0 &&
          GisPathWithoutExt(table).compare(GisPathWithoutExt(GisExpandFileName(_picturePath)), Qt::CaseInsensitive) == 0);
}

bool GisIsRasterTableOf(const QString &_tablePath, const QString &_picturePath)
{
  TGIS_FileTAB table(_tablePath);
  // Prerecognize raises on a bad structure; for this question that simply means no.
  try {
    return table.Prerecognize() == GIS_TAB_RASTER && table.NamesPicture(_picturePath);
  } catch (const Exception &) {
    return false;
  }
}

int32_t TGIS_FileTAB::Prerecognize()
{
  if (!GisFileExists(tabPath))
    return GIS_TAB_NONE;
  // Stays the answer for a header that has no Type line.
  tabType = GIS_TAB_NATIVE;
  QFile file(tabPath);
  if (!file.open(QIODevice::ReadOnly))
    return GIS_TAB_NONE;
  const QByteArray bytes = file.readAll();
  tabLines.clear();
  nextLine = 0;
  tabLinesTaken = 0;
  // Lines end at CR LF, LF or CR.
  for (const QString &line : GisCodePageToWide(bytes, tabCodePage).split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
    tabLines << Trim(line);
  // Text that ends in a line break splits into one extra empty piece: "a\nb\n" gives "a", "b" and
  // "".
  if (!tabLines.isEmpty() && tabLines.last().isEmpty())
    tabLines.removeLast();

  try {
    // Skips the preamble. "Definition Table" is consumed, but a "FIELDS: " line is only looked at,
    // so the next loop still meets it.
    while (!atEnd()) {
      if (tabLineStarts(tabLines[nextLine], QStringLiteral("FIELDS: ")))
        break;
      if (tabLineStarts(takeLine(), QStringLiteral("Definition Table")))
        break;
    }
    while (!atEnd()) {
      const QString line = takeLine();
      if (tabLineStarts(line, QStringLiteral("File"))) {
        const QStringList tokens = tabTokens(line, QStringLiteral(" "));
        tabFilePath = tokens.size() > 1 ? tokens[1] : QString();
      } else if (tabLineStarts(line, QStringLiteral("Type"))) {
        tabTypeLine = tabLinesTaken;
        // Must come before the branches below: the kind decides whether the following lines are
        // taken as fields or as control points.
        classifyType(line);
        if (tabType == GIS_TAB_NATIVE || tabType == GIS_TAB_DBF)
          extractFields();
        else if (tabType == GIS_TAB_RASTER)
          extractControlPoints();
        else if (tabType == GIS_TAB_ACCESS)
          break;
      } else if (tabLineStarts(line, QStringLiteral("FIELDS:"))) {
        // Steps back so that extractFields can take this line itself and read its count; both
        // counters move together to keep line numbers right.
        --nextLine;
        --tabLinesTaken;
        extractFields();
      } else if (tabLineStarts(line, QStringLiteral("CoordSys"))) {
        tabCoordSys = line;
      }
    }
  } catch (const EGIS_Exception &) {
    // Already carries the path and line, so it passes unchanged; other exceptions become structure
    // errors below.
    throw;
  } catch (const Exception &) {
    structureError(tabLinesTaken);
  }
  return tabType;
}

void TGIS_FileTAB::classifyType(const QString &_line)
{
  const QStringList tokens = tabTokens(_line.toUpper(), QStringLiteral(" "));
  // Remains the result for a kind not listed below.
  tabType = GIS_TAB_NONE;
  if (tokens.size() < 2)
    structureError(tabLinesTaken);
  const QString &kind = tokens[1];
  if (kind == QLatin1String("NATIVE") || kind == QLatin1String("LINKED"))
    tabType = GIS_TAB_NATIVE;
  else if (kind == QLatin1String("DBF"))
    tabType = GIS_TAB_DBF;
  else if (kind == QLatin1String("RASTER"))
    tabType = GIS_TAB_RASTER;
  else if (kind == QLatin1String("ACCESS"))
    tabType = GIS_TAB_ACCESS;

  // The charset is the word after "Charset": token 3 in "Type NATIVE Charset x", but token 5 in
  // "Type ACCESS TABLE t Charset x".
  QString charset;
  if (tabType == GIS_TAB_ACCESS) {
    if (tokens.size() < 4)
      structureError(tabLinesTaken);
    if (tokens[2] == QLatin1String("TABLE"))
      tabTableName = tokens[3];
    if (tokens.size() > 5)
      charset = tokens[5];
  } else if (tokens.size() > 3) {
    charset = tokens[3];
  }
  if (charset == QLatin1String("WINDOWSLATIN1"))
    tabCodePage = 1252;
  else if (charset == QLatin1String("WINDOWSLATIN2"))
    tabCodePage = 1250;
}

void TGIS_FileTAB::extractControlPoints()
{
  tabExtracted.clear();
  tabExtractedLine = tabLinesTaken;
  while (!atEnd() && tabLines[nextLine].startsWith(QLatin1Char('(')))
    tabExtracted << takeLine();
}

void TGIS_FileTAB::extractFields()
{
  tabExtracted.clear();
  if (atEnd())
    return;
  const QStringList tokens = tabTokens(takeLine().toUpper(), QStringLiteral(" :"));
  int32_t count = 0;
  if (tokens.size() < 2 || !TryStrToInt(tokens[1], count))
    return;
  tabExtractedLine = tabLinesTaken;
  // A count larger than the lines left stops at the end of the file; a negative one takes nothing.
  for (int32_t i = 0; i < count && !atEnd(); ++i)
    tabExtracted << takeLine();
}

void TGIS_FileTAB::ReadRaster(TGIS_LayerPixel *_layer)
{
  TGIS_TransformPolynomial transform;
  int32_t lineNumber = tabTypeLine;
  try {
    double values[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < tabExtracted.size(); ++i) {
      lineNumber = tabExtractedLine + int32_t(i) + 1;
      const QString text = tabExtracted[i].mid(1, TabPointLineLimit);
      const QStringList tokens = tabTokens(text, QStringLiteral(" (),"));
      // The first four tokens are map x, map y, pixel x, pixel y; a label after them is ignored.
      // "(100,200) (5,7)" pairs pixel (5,7) with map (100,200).
      for (qsizetype t = 0; t < 4 && t < tokens.size(); ++t) {
        const double value = GisStrToFloatAnySep(tokens[t]);
        if (!std::isfinite(value))
          structureError(lineNumber);
        values[t] = value;
      }
      transform.AddPoint(TGIS_Point{values[2], values[3]}, TGIS_Point{values[0], values[1]}, lineNumber);
    }
  } catch (const EGIS_Exception &) {
    throw;
  } catch (const Exception &) {
    structureError(lineNumber);
  }
  transform.Prepare(gisPolynomialOrderFirst);

  const double w = _layer->BitWidth();
  const double h = _layer->BitHeight();
  const TGIS_Point origin = transform.Transform(TGIS_Point{0, 0});
  const double a = w != 0 ? (transform.Transform(TGIS_Point{w, 0}).X - origin.X) / w : 1;
  const double e = h != 0 ? (transform.Transform(TGIS_Point{0, h}).Y - origin.Y) / h : 1;
  const TGIS_Point centre = transform.Transform(TGIS_Point{w / 2, h / 2});
  // At the centre X is origin + a*w/2 + b*h/2, so removing the first two terms leaves b. With w
  // 100, h 50, origin 10, a 2 and centre X 122.5, b is (122.5 - 110) / 25 = 0.5. The next line
  // finds d the same way from Y.
  const double b = h != 0 ? (centre.X - (a * w / 2 + origin.X)) / (h / 2) : 0;
  const double d = w != 0 ? (centre.Y - (e * h / 2 + origin.Y)) / (w / 2) : 0;
  // The world file's origin is the first pixel's centre, half a pixel in from the corner (0, 0).
  const TGIS_Point firstPixelCentre = transform.Transform(TGIS_Point{0.5, 0.5});
  _layer->SetWorld(a, d, b, e, firstPixelCentre.X, firstPixelCentre.Y);

  try {
    _layer->SetCS(GisCSFromMapInfoCoordSys(tabCoordSys));
  } catch (const Exception &) {
    // The layer is given the unknown system before the error is raised, so a caller that catches
    // it still has a layer with its world set.
    _layer->SetCS(GisCSUnknownCoordinateSystemInstance());
    structureError(lineNumber);
  }
}
