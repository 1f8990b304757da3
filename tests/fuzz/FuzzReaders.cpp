/*
 * Feeds raw bytes to the program's parsers, one table row for each named reader. A reader either
 * hands the bytes straight to its parser or first writes them as files into one temporary folder
 * shared by the whole process, then touches a bounded part of the result. FuzzReaderNamed finds a
 * row by name, and FuzzRead runs it and swallows the kernel's Exception. FuzzReadersSetUp has to
 * come first, since the layer readers depend on the layer kinds it registers. The file names are
 * fixed, so readings must not overlap within a process.
 */
#include "tests/fuzz/FuzzReaders.h"

#include "gis/core/GisException.h"
#include "gis/core/GisIniFile.h"
#include "gis/core/GisIniSections.h"
#include "gis/core/GisLayerConnector.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/core/GisPictureHeader.h"
#include "gis/core/GisXML.h"
#include "gis/core/GisXMLHandler.h"
#include "gis/raster/GisFileJPEG.h"
#include "gis/raster/GisFileTAB.h"
#include "gis/raster/GisGifDecoder.h"
#include "gis/raster/GisLayerPixel.h"
#include "gis/render/GisFileSVG.h"
#include "gis/render/GisSymbolCGM.h"
#include "gis/render/GisSymbolLineEx.h"
#include "gis/sources/web/GisFileWMS.h"
#include "gis/storage/GisDecodedPicture.h"
#include "gis/vector/GisGDOReader.h"
#include "gis/vector/GisGMLReader.h"
#include "gis/vector/GisJSONReader.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisRTree.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisWKBReader.h"
#include "gis/vector/GisWKTReader.h"
#include "gis/viewer/GisHierarchy.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisTransformPolynomial.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/StringList.h"
#include "project/voxJSONParser.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

// Enough of every reader's output is touched to make it read what it announced, and no more, so
// that one input stays fast.
constexpr int32_t FuzzMostShapes = 2000;
// Bounds columns as well as lines, for grid layers and JPEG pictures alike.
constexpr int32_t FuzzMostLines = 512;
// The decoded size the picture readers are asked to hold, as a caller bounds it first: well within
// the fuzzer's memory limit, with the copies the decoders make.
constexpr qint64 FuzzMostPictureBytes = 64LL * 1024 * 1024;

// The returned reference stays valid until the program ends. The folder is made on the first call
// and removed with its contents when statics are destroyed.
const QString &fuzzFolder()
{
  static const QTemporaryDir folder;
  static const QString path = folder.path();
  return path;
}

QString fuzzPath(const QString &name) { return fuzzFolder() + QLatin1Char('/') + name; }

// The input's files, as many as named, written into the fuzzers' folder; missing ones are empty.
QString writeFuzzFiles(const QByteArray &input, std::initializer_list<const char *> names)
{
  // Start of the next file's bytes, or -1 once the input has run out of separators. With three
  // names and the input "AB", separator, "C", the files get "AB", "C" and nothing. Bytes behind a
  // separator that follows the last named file are dropped.
  qsizetype from = 0;
  QString first;
  for (const char *name : names) {
    const qsizetype at = from < 0 ? -1 : input.indexOf(FuzzFileSeparator, from);
    const QByteArray bytes = from < 0 ? QByteArray() : input.mid(from, at < 0 ? -1 : at - from);
    // The array's size counts its closing zero, hence the minus one: the next file starts 13 bytes
    // after the separator's first.
    from = at < 0 ? -1 : at + qsizetype(sizeof FuzzFileSeparator - 1);
    const QString path = fuzzPath(QString::fromLatin1(name));
    QFile file(path);
    // Truncating matters because the same names come back with every input: a shorter one would
    // otherwise keep the tail of the one before, and a file now missing would keep its old
    // content.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      file.write(bytes);
    if (first.isEmpty())
      first = path;
  }
  // The first name is the main file, the one callers open; the others only have to lie beside it.
  return first;
}

std::unique_ptr<TGIS_MemoryStream> streamOf(const QByteArray &bytes)
{
  auto stream = std::make_unique<TGIS_MemoryStream>();
  stream->Write(bytes.constData(), int32_t(bytes.size()));
  // Writing leaves the position at the end, so without this the parser would start reading there
  // and find nothing.
  stream->Seek(0, soBeginning);
  return stream;
}

// Accepts null, which lets callers pass on a parser's result unchecked. The points are thrown
// away; fetching them is what exposes a part count or size that does not fit the data.
void touchShape(const TGIS_Shape *shape)
{
  if (!shape)
    return;
  for (int32_t part = 0; part < shape->GetNumParts(); ++part)
    for (int32_t pos = 0; pos < shape->GetPartSize(part); ++pos)
      shape->GetPoint3D(part, pos);
}

void touchVectorLayer(TGIS_LayerVector &layer)
{
  // The last uid comes from the input and may be enormous, so it is capped before the loop. Uids
  // start at 1, and one without a shape is passed over.
  const int32_t last = std::min(layer.GetLastUid(), FuzzMostShapes);
  for (int32_t uid = 1; uid <= last; ++uid) {
    TGIS_Shape *shape = layer.GetShape(uid);
    touchShape(shape);
    if (!shape)
      continue;
    for (const auto &field : layer.Fields())
      layer.GetFieldEx(uid, field->NewName());
  }
}

void touchPixelLayer(TGIS_LayerPixel &layer)
{
  // Samples a coarse raster of cells instead of reading them all. A height of 512 gives a step of
  // 32 and so 16 lines; a height of 10 gives a step of 1 and all 10. Without the lower bound of 1
  // a size under 16 would give a step of 0 and the loop would never end.
  const int32_t height = std::min(layer.BitHeight(), FuzzMostLines);
  const int32_t width = std::min(layer.BitWidth(), FuzzMostLines);
  for (int32_t line = 0; line < height; line += std::max(1, height / 16))
    for (int32_t left = 0; left < width; left += std::max(1, width / 16))
      layer.ReadGridValue(line, left);
}

// Opens the file as the program opens a path given to it, and reads what the layer holds.
void openAsLayer(const QString &path)
{
  std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QStringLiteral("fuzz"), path);
  if (!layer)
    return;
  layer->Open();
  layer->Extent();
  if (auto *vector = dynamic_cast<TGIS_LayerVector *>(layer.get()))
    touchVectorLayer(*vector);
  else if (auto *pixel = dynamic_cast<TGIS_LayerPixel *>(layer.get()))
    touchPixelLayer(*pixel);
}

// A small PNG the side-file readers place (the world file, the MapInfo table).
const QByteArray &placedPng()
{
  // Drawn and encoded once, then reused, so the repeated runs pay only for writing the file.
  static const QByteArray png = [] {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }();
  return png;
}

// Both files must be on disk before the layer is opened, because the side file is reached through
// the picture and not opened here by its own name.
void readWithPlacedPng(const QByteArray &side, const char *sideName)
{
  writeFuzzFiles(placedPng(), {"placed.png"});
  writeFuzzFiles(side, {sideName});
  openAsLayer(fuzzPath(QStringLiteral("placed.png")));
}

// In these one-line readers the temporary that owns the shape lives until the end of the full
// expression, so the bare pointer stays valid while touchShape runs.
void readWkt(const QByteArray &input) { touchShape(GisShapeFromWKT(QString::fromUtf8(input)).get()); }
void readWkb(const QByteArray &input) { touchShape(GisShapeFromWKB(input).get()); }
void readGeoJson(const QByteArray &input) { touchShape(GisShapeFromJSON(QString::fromUtf8(input)).get()); }
void readGml(const QByteArray &input) { touchShape(GisShapeFromGML(QString::fromUtf8(input)).get()); }
void readGdo(const QByteArray &input) { touchShape(GisShapeFromGDO(input).get()); }
void readJson(const QByteArray &input) { ParseJSONValue(QString::fromUtf8(input)); }

// The input is split into three files in this order, and the layer is opened through the first,
// the .shp.
void readShapefile(const QByteArray &input) { openAsLayer(writeFuzzFiles(input, {"a.shp", "a.shx", "a.dbf"})); }
void readSurferGrid(const QByteArray &input) { openAsLayer(writeFuzzFiles(input, {"a.grd"})); }
void readAsciiGrid(const QByteArray &input) { openAsLayer(writeFuzzFiles(input, {"a.asc"})); }
void readWorldFile(const QByteArray &input) { readWithPlacedPng(input, "placed.pgw"); }

void readTab(const QByteArray &input)
{
  // The table is parsed twice: directly here, then by way of the picture it belongs to. A refusal
  // in the direct parse ends the run before the second.
  TGIS_FileTAB table(writeFuzzFiles(input, {"placed.tab"}));
  table.Prerecognize();
  readWithPlacedPng(input, "placed.tab");
}

void readTrn(const QByteArray &input)
{
  TGIS_TransformPolynomial transform;
  transform.LoadFromFile(writeFuzzFiles(input, {"a.trn"}));
}

void readRTree(const QByteArray &input)
{
  TGIS_RTree tree(writeFuzzFiles(input, {"a.rtree"}));
  // Finite bounds close to the largest double, so that the search takes in practically every box a
  // tree can hold.
  const TGIS_Extent everything{-1e308, -1e308, 1e308, 1e308};
  int32_t found = tree.FindFirst(0, everything);
  // A negative answer ends the search. The step limit ends it too when a damaged tree keeps giving
  // answers.
  for (int32_t step = 0; found >= 0 && step < FuzzMostShapes; ++step)
    found = tree.FindNext(0);
}

void readXml(const QByteArray &input)
{
  T_SaxHandler handler;
  T_SaxErrorHandler errors;
  T_SaxReader(&handler, &errors).parse(input, QStringLiteral("fuzz.xml"));
}

void readSvg(const QByteArray &input)
{
  TGIS_FileSVG svg;
  auto stream = streamOf(input);
  svg.Load(QStringLiteral("fuzz.svg"), stream.get());
  svg.GetSVGViewBox();
}

void readCgm(const QByteArray &input)
{
  auto stream = streamOf(input);
  // Constructing the symbol is the whole exercise; nothing is drawn.
  TGIS_SymbolCGM symbol(QStringLiteral("priv://fuzz.cgm"), stream.get());
}

void readLineSymbol(const QByteArray &input) { TGIS_SymbolLineEx symbol(QString::fromUtf8(input)); }

// Every scale the picture layers ask for, each read line by line.
void readJpeg(const QByteArray &input)
{
  // Each scale gets a fresh stream and decoder, so nothing carries over from the one before. A
  // failed Initialize or an empty size also ends the remaining scales.
  for (int scale : {1, 2, 4, 8}) {
    auto stream = streamOf(input);
    TGIS_JPEGDecoder decoder;
    decoder.LoadFromStream(*stream);
    decoder.SetScale(scale);
    if (decoder.Initialize(gisLayerDormantOff) != 0)
      return;
    const int width = std::min(decoder.Width(), FuzzMostLines);
    const int height = decoder.Height();
    if (width <= 0 || height <= 0)
      return;
    // Three bytes for each pixel of the capped width, 1536 at most.
    std::vector<uint8_t> line(size_t(width) * 3);
    // Lines are taken in rising order with a step that keeps them under 1024: a height of 2000
    // gives a step of 3 and 667 lines.
    for (int y = 0; y < height; y += std::max(1, height / FuzzMostLines))
      decoder.DecodeLine(line.data(), y, 0, width);
  }
}

void readPicture(const QByteArray &input)
{
  // An empty refusal means the picture may be decoded. Asking first keeps a header that announces
  // a huge size from reaching the decoder and its allocations.
  if (GisPictureRefusal(input, FuzzMostPictureBytes).isEmpty())
    GisDecodePicture(input);
}

void readGif(const QByteArray &input)
{
  if (GisPictureRefusal(input, FuzzMostPictureBytes).isEmpty())
    GisDecodeGif(input);
}

void readWmsCapabilities(const QByteArray &input)
{
  TGIS_FileWMS wms(nullptr, nullptr);
  auto stream = streamOf(input);
  wms.Load(QStringLiteral("http://maps.example/wms"), stream.get());
}

// A connector is read, never used: its text may name any database or server.
void readConnector(const QByteArray &input)
{
  const QString path = writeFuzzFiles(input, {"a.divez"});
  TStringList entries;
  // The same list passes through both calls, so the second starts with whatever the first left in
  // it.
  GisSqlConnectionKindEx(path, entries, false);
  GisReadLayerConfig(path, entries);
}

// A project is read, never opened: its layers may name any file or server. Its hierarchy goes
// into a viewer's tree as opening would put it.
void readProject(const QByteArray &input)
{
  TGIS_IniProject project(nullptr, writeFuzzFiles(input, {"a.ttkproject"}));
  // Project layers are numbered from 1. Their count comes from the input, hence the cap.
  for (int32_t n = 1; n <= std::min(project.PrjLayersCount(), FuzzMostShapes); ++n) {
    project.GetPrjLayerName(n);
    project.GetPrjLayerPath(n);
    project.GetPrjLayerConfig(n);
  }
  TStringList hierarchy;
  project.IniObj()->ReadSectionValues(GIS_INI_HIERARCHY_HEADER, hierarchy);
  TGIS_ViewerBmp viewer;
  viewer.Hierarchy()->ParseHierarchy(hierarchy.Lines());
  viewer.Hierarchy()->GetHierarchy();
}

// The names are a contract: fixture folders and the build's reader setting are matched against
// them exactly, so renaming a row means renaming those too.
constexpr TFuzzReader FuzzReaderTable[] = {
    {"shapefile", readShapefile},
    {"rtree", readRTree},
    {"wkt", readWkt},
    {"wkb", readWkb},
    {"geojson", readGeoJson},
    {"gml", readGml},
    {"gdo", readGdo},
    {"json", readJson},
    {"xml", readXml},
    {"svg", readSvg},
    {"cgm", readCgm},
    {"linesymbol", readLineSymbol},
    {"jpeg", readJpeg},
    {"picture", readPicture},
    {"gif", readGif},
    {"world", readWorldFile},
    {"tab", readTab},
    {"trn", readTrn},
    {"surfergrid", readSurferGrid},
    {"asciigrid", readAsciiGrid},
    {"wmscapabilities", readWmsCapabilities},
    {"connector", readConnector},
    {"project", readProject},
};

} // namespace

std::span<const TFuzzReader> FuzzReaders() { return FuzzReaderTable; }

// The match is exact, case included. The result points into the static table, so nobody frees it,
// and null means the name is unknown.
const TFuzzReader *FuzzReaderNamed(const QString &name)
{
  for (const TFuzzReader &reader : FuzzReaderTable)
    if (name == QLatin1String(reader.Name))
      return &reader;
  return nullptr;
}

void FuzzRead(const TFuzzReader &reader, const QByteArray &input)
{
  try {
    reader.Read(input);
  } catch (const Exception &) {
    // The reader's refusal: a clean answer.
  }
}

void FuzzReadersSetUp()
{
  RegisterBuiltinLayerKinds();
  // Makes the folder now, so that the first input does not carry its cost.
  fuzzFolder();
}
