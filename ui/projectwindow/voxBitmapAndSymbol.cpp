// The pictures and symbols of the program database applied to a layer's style sections.
#include "ui/projectwindow/voxBitmapAndSymbol.h"

#include "app/voxAppHelper.h"
#include "app/voxBasicFunctions.h"
#include "app/voxFilesAndFolders.h"
#include "gis/core/GisBitmap.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisPictureHeader.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisSymbols.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/MemoryStream.h"
#include "project/voxProjectSettingsDataModul.h"
#include "services/voxCoordinateSystemUtils.h"
#include "services/voxLayerKinds.h"

#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>

#include <optional>

namespace {

// Largest width or height of a picture in pixels, applied separately from the byte limit below.
constexpr int ResourcePictureMaxSide = 8192;
// Counted at four bytes per pixel, this is 67,108,864 bytes or 16,777,216 pixels: 4096 x 4096 just
// fits, while 8192 x 8192 would need 268,435,456 bytes and is refused although each side is
// allowed.
constexpr qint64 ResourcePictureMaxBytes = 64LL * 1024 * 1024;

// Base name of the sections. A style number follows after a space and a sub-layer index after a
// dot, so the endings are " 1" for style 1 of the layer, ".0" for the first sub-layer and ".0 1"
// for that sub-layer's style 1.
const QString ResourceLayerSection = QStringLiteral("VarovEDE Layer");

// A style parameter that takes a resource: its name, whether it takes a bitmap (else a symbol),
// and the style property that receives it.
struct TvoxResourceParameter
{
  // The configuration key is this name with "vox" in front, as in "voxArea.Bitmap".
  QLatin1String Name;
  bool Bitmap;
  // Of the two resource arguments one is null: ApplyBitmapResource passes no symbol and
  // ApplySymbolResource no bitmap. Each entry must therefore use the argument that its Bitmap flag
  // announces.
  void (*Apply)(TGIS_ParamsSectionVector &ASection, const TGIS_Bitmap *ABitmap, TGIS_SymbolAbstract *ASymbol);
};

// The twelve parameters in processing order.
constexpr TvoxResourceParameter voxResourceParameters[] = {
    {QLatin1String("Area.Bitmap"), true,
     [](TGIS_ParamsSectionVector &s, const TGIS_Bitmap *b, TGIS_SymbolAbstract *) { s.Area()->SetBitmap(b); }},
    {QLatin1String("Area.Symbol"), false,
     [](TGIS_ParamsSectionVector &s, const TGIS_Bitmap *, TGIS_SymbolAbstract *y) { s.Area()->SetSymbol(y); }},
    {QLatin1String("Area.OutlineBitmap"), true,
     [](TGIS_ParamsSectionVector &s, const TGIS_Bitmap *b, TGIS_SymbolAbstract *) { s.Area()->SetOutlineBitmap(b); }},
    {QLatin1String("Area.OutlineSymbol"), false,
     [](TGIS_ParamsSectionVector &s, const TGIS_Bitmap *, TGIS_SymbolAbstract *y) { s.Area()->SetOutlineSymbol(y); }},
    {QLatin1String("Label.Bitmap"), true,
     [](TGIS_ParamsSectionVector &s, const TGIS_Bitmap *b, TGIS_SymbolAbstract *) { s.Labels()->SetBitmap(b); }},
    {QLatin1String("Label.OutlineBitmap"), true,
     [](TGIS_ParamsSectionVector &s, const TGIS_Bitmap *b, TGIS_SymbolAbstract *) { s.Labels()->SetOutlineBitmap(b); }},
    {QLatin1String("Marker.Bitmap"), true,
     [](TGIS_ParamsSectionVector &s, const TGIS_Bitmap *b, TGIS_SymbolAbstract *) { s.Marker()->SetBitmap(b); }},
    {QLatin1String("Marker.Symbol"), false,
     [](TGIS_ParamsSectionVector &s, const TGIS_Bitmap *, TGIS_SymbolAbstract *y) { s.Marker()->SetSymbol(y); }},
    {QLatin1String("Marker.OutlineBitmap"), true,
     [](TGIS_ParamsSectionVector &s, const TGIS_Bitmap *b, TGIS_SymbolAbstract *) { s.Marker()->SetOutlineBitmap(b); }},
    {QLatin1String("Line.Bitmap"), true,
     [](TGIS_ParamsSectionVector &s, const TGIS_Bitmap *b, TGIS_SymbolAbstract *) { s.Line()->SetBitmap(b); }},
    {QLatin1String("Line.Symbol"), false,
     [](TGIS_ParamsSectionVector &s, const TGIS_Bitmap *, TGIS_SymbolAbstract *y) { s.Line()->SetSymbol(y); }},
    {QLatin1String("Line.OutlineBitmap"), true,
     [](TGIS_ParamsSectionVector &s, const TGIS_Bitmap *b, TGIS_SymbolAbstract *) { s.Line()->SetOutlineBitmap(b); }},
};

// One parameter met in a configuration: where it applies and what it names.
struct TvoxResourceUse
{
  // Borrowed, like Parameter, which points into the static table; a use lives for one LoadResource
  // call.
  TGIS_LayerAbstract *Layer = nullptr;
  int SubLayer = -1;  // -1: the layer itself
  int Section = 0;    // the style section's index
  const TvoxResourceParameter *Parameter = nullptr;
  QString Name;    // without suffix
  QString Suffix;  // "?TRUE", "?FALSE" or empty
};

QString ResourceWhat(const TvoxResourceUse &AUse)
{
  return AUse.Parameter->Bitmap ? QStringLiteral("bitmap") : QStringLiteral("symbol");
}

QString ResourceWhatCapital(const TvoxResourceUse &AUse)
{
  return AUse.Parameter->Bitmap ? QStringLiteral("Bitmap") : QStringLiteral("Symbol");
}

QString QuotedResource(const TvoxResourceUse &AUse)
{
  return QLatin1Char('\'') + AUse.Name + AUse.Suffix + QLatin1Char('\'');
}

// "Error: Can't create bitmap: 'N?X'<detail>" logged, its box shown.
void ReportCantCreate(const TvoxResourceUse &AUse, const QString &ADetail)
{
  // The box names only the kind of resource and points to the log; the log text carries the quoted
  // name and the detail.
  voxAppHelper().ShowAndLogErrorMessage(
      QStringLiteral("Error: Can't create %1. Please see the event log!").arg(ResourceWhat(AUse)),
      QStringLiteral("Error: Can't create %1: ").arg(ResourceWhat(AUse)) + QuotedResource(AUse) + ADetail);
}

QString ResourceErrorText(const std::exception &AError)
{
  // An Exception brings its text as a QString; the text of other exceptions is read as UTF-8.
  const auto *error = dynamic_cast<const Exception *>(&AError);
  return error ? error->Message() : QString::fromUtf8(AError.what());
}

// The extension with its dot, in lower case; empty without one.
QString ResourceExtension(const QString &AName)
{
  // The directory part is cut off first, so that a dot in a folder name does not count:
  // "set.v2/pin" has no extension, while "icons/Pin.PNG" gives ".png".
  const QString file = QFileInfo(AName).fileName();
  const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : file.mid(dot).toLower();
}

QString ResourceExtID(const QString &AName)
{
  const QString extension = ResourceExtension(AName);
  // Cuts by length, so the case of the extension does not matter and the folder stays:
  // "icons/Pin.PNG" has 13 characters, less 4 leaves "icons/Pin".
  return extension.isEmpty() ? AName : AName.left(AName.size() - extension.size());
}

bool IsResourceBitmapExtension(const QString &AExtension)
{
  // Compared exactly, so the argument must be in lower case with its dot, as ResourceExtension
  // returns it.
  static const QStringList known{QStringLiteral(".bmp"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                 QStringLiteral(".png")};
  return known.contains(AExtension);
}

// The row's Resource; nothing when there is no row (reported), an empty optional value when the
// row holds no content. The connection is closed again whatever happens.
std::optional<QByteArray> ReadResourceRow(const TvoxResourceUse &AUse, TvoxProjectSettingsDataModul &AData,
                                       const QString &ADBFileName, bool &AFound)
{
  // The caller has to tell three results apart: nullopt means the connection failed and was
  // reported here, a value with AFound false means that no row matched, and a value with AFound
  // true may still be empty.
  AFound = false;
  bool connected = false;
  // The engine's reason ("database is locked" once the wait for another program ran out), shown
  // and logged with the failure: the reader can act on it.
  QString reason;
  try {
    AData.PrepareSQLite(ADBFileName);
    connected = AData.Connect();
  } catch (const std::exception &e) {
    // A raised error and a plain false from Connect end in the same report below; only the raised
    // one supplies a reason.
    connected = false;
    reason = ResourceErrorText(e);
  }
  if (!connected) {
    const QString detail = reason.isEmpty() ? QString() : QLatin1Char(' ') + reason;
    voxAppHelper().ShowAndLogErrorMessage(
        QStringLiteral("Error: Can't connect to database. Please see the event log!") +
            (reason.isEmpty() ? QString() : QStringLiteral("\n\nReason: ") + reason),
        QStringLiteral("Error: Can't connect to database: ") +
            GisPathForDisplay(QFileInfo(ADBFileName).absoluteFilePath()) + QLatin1Char('.') + detail);
    return std::nullopt;
  }
  QByteArray content;
  try {
    TSQLiteQuery &query = AData.adqQuery();
    query.SetSQL(voxProgramDatabaseSQL::SelectBitmapAndSymbol);
    // The key has neither suffix nor extension: "Pin.png?TRUE" was split into "Pin.png" before,
    // and "Pin" is looked up here. "Pin.png" and "Pin.bmp" therefore lead to the same row.
    query.ParamByName(QStringLiteral("prmExtID")) = Variant(ResourceExtID(AUse.Name));
    query.Open();
    if (query.RecordCount() > 0) {
      // Set before the content is read, so a row whose Resource is neither bytes nor text counts
      // as found with empty content.
      AFound = true;
      const Variant &resource = query.FieldByName(QStringLiteral("Resource"));
      // A file's content kept as text (an SVG written by hand) reads as its bytes too.
      if (resource.IsByteArray())
        content = resource.Bytes();
      else if (resource.IsText())
        content = resource.AsString().toUtf8();
    }
    query.Close();
  } catch (...) {
    // The query is closed before its connection, in the same order as on the normal path. The
    // error then goes on to LoadResource, which reports it.
    AData.adqQuery().Close();
    AData.Disconnect();
    throw;
  }
  AData.Disconnect();
  return content;
}

TGIS_LayerAbstract *ResourceTargetLayer(const TvoxResourceUse &AUse)
{
  // A negative index stands for the layer itself, which is returned without a test of its kind;
  // the cast in ResourceTargetSection settles that.
  if (AUse.SubLayer < 0)
    return AUse.Layer;
  const TGIS_LayerAbstractList *subLayers = AUse.Layer->SubLayers();
  if (!subLayers || AUse.SubLayer >= int(subLayers->size()))
    return nullptr;
  TGIS_LayerAbstract *subLayer = (*subLayers)[size_t(AUse.SubLayer)].get();
  // A sub-layer that is no vector layer counts as not found, since the parameters apply to vector
  // sections.
  return subLayer && TGIS_LayerAbstractHelper::voxIsVectorLayer(*subLayer) ? subLayer : nullptr;
}

// The style section the parameter applies to, reported when there is none.
TGIS_ParamsSectionVector *ResourceTargetSection(const TvoxResourceUse &AUse)
{
  TGIS_LayerAbstract *target = ResourceTargetLayer(AUse);
  if (!target) {
    ReportCantCreate(AUse, QStringLiteral(", layer not found: ") + QString::number(AUse.SubLayer));
    return nullptr;
  }
  TGIS_ParamsList *styles = target->ParamsList();
  // An index past the end of the list and a section of another type both end as null and share one
  // report.
  auto *section = styles && AUse.Section < styles->Count()
                      ? dynamic_cast<TGIS_ParamsSectionVector *>(styles->GetItem(AUse.Section))
                      : nullptr;
  if (!section)
    ReportCantCreate(AUse, QStringLiteral(", section not found: ") + QString::number(AUse.SubLayer) +
                               QLatin1Char('.') + QString::number(AUse.Section));
  return section;
}

void ApplySymbolResource(const TvoxResourceUse &AUse, const QByteArray &AContent)
{
  TGIS_SymbolAbstract *symbol = nullptr;
  try {
    TMemoryStream stream;
    stream.Write(AContent.constData(), int32_t(AContent.size()));
    // Writing leaves the position at the end; without going back to the start Prepare would find
    // nothing to read.
    stream.Seek(0, soBeginning);
    // The suffix is part of the name handed to the symbol list, although the database row was
    // found without it. The stream ends with this block, while the symbol is used after it.
    symbol = GlobalSymbolList()->Prepare(AUse.Name + AUse.Suffix, &stream);
  } catch (const std::exception &e) {
    ReportCantCreate(AUse, QStringLiteral(". ") + ResourceErrorText(e));
    return;
  }
  // A null symbol leaves the style as it was, without a message.
  if (!symbol)
    return;
  // The section is looked up only once the symbol is ready, so a use reports either the failed
  // symbol or the missing section, not both.
  if (TGIS_ParamsSectionVector *section = ResourceTargetSection(AUse))
    AUse.Parameter->Apply(*section, nullptr, symbol);
}

void ApplyBitmapResource(const TvoxResourceUse &AUse, const QByteArray &AContent)
{
  TGIS_Bitmap bitmap;
  try {
    // The suffix plays no part in decoding a bitmap; it appears only in the messages.
    bitmap.Assign(DecodeResourceBitmap(AContent));
  } catch (const std::exception &e) {
    ReportCantCreate(AUse, QStringLiteral(". ") + ResourceErrorText(e));
    return;
  }
  // The style keeps its own copy; this one goes at the end of the scope.
  if (TGIS_ParamsSectionVector *section = ResourceTargetSection(AUse))
    AUse.Parameter->Apply(*section, &bitmap, nullptr);
}

void LoadResource(const TvoxResourceUse &AUse, TvoxProjectSettingsDataModul &AData, const QString &ADBFileName)
{
  if (AUse.Parameter->Bitmap) {
    const QString extension = ResourceExtension(AUse.Name);
    // Checked before the database is opened. A bitmap name without an extension is refused here
    // too, since the empty string is not in the list; symbol names are not tested.
    if (!IsResourceBitmapExtension(extension)) {
      voxAppHelper().ShowAndLogErrorMessage(QStringLiteral("Error: Can't load bitmap. Please see the event log!"),
                                            QStringLiteral("Error: Can't load bitmap: ") + QuotedResource(AUse) +
                                                QStringLiteral(". Unknown bitmap format: ") + extension);
      return;
    }
  }
  try {
    bool found = false;
    const std::optional<QByteArray> content = ReadResourceRow(AUse, AData, ADBFileName, found);
    // ReadResourceRow has already reported the failed connection, so a second message is avoided.
    if (!content)
      return;
    if (!found) {
      voxAppHelper().ShowAndLogErrorMessage(
          QStringLiteral("Error: %1 not found. Please see the event log!").arg(ResourceWhatCapital(AUse)),
          QStringLiteral("Error: %1 not found: ").arg(ResourceWhatCapital(AUse)) + QuotedResource(AUse) +
              QLatin1Char('.'));
      return;
    }
    // A row without content is no error: the style keeps what it has.
    if (content->isEmpty())
      return;
    if (AUse.Parameter->Bitmap)
      ApplyBitmapResource(AUse, *content);
    else
      ApplySymbolResource(AUse, *content);
  } catch (const std::exception &e) {
    // Takes what the query or the style setter raised. As the error ends here,
    // LoadSectionResources goes on with the next parameter.
    const QString head = QStringLiteral("Error: %1 not loaded: ").arg(ResourceWhatCapital(AUse)) + QuotedResource(AUse);
    voxAppHelper().ShowAndLogErrorMessage(head + QStringLiteral(". Please see the event log!"),
                                          head + QStringLiteral(". ") + ResourceErrorText(e));
  }
}

// The twelve parameters of one section of the configuration.
void LoadSectionResources(TGIS_LayerAbstract &ALayer, const TMemIniFile &AIni, const QString &ASection, int ASubLayer,
                          int AStyleSection, TvoxProjectSettingsDataModul &AData, const QString &ADBFileName)
{
  for (const TvoxResourceParameter &parameter : voxResourceParameters) {
    const QString value = AIni.ReadString(ASection, QStringLiteral("vox") + parameter.Name, QString());
    // A missing key and a key with an empty value are treated alike: the style property is not
    // touched, so an empty value does not clear it.
    if (value.isEmpty())
      continue;
    TvoxResourceUse use;
    use.Layer = &ALayer;
    use.SubLayer = ASubLayer;
    use.Section = AStyleSection;
    use.Parameter = &parameter;
    // The value is split into two parts here: "Pin.svg?TRUE" gives the name "Pin.svg", used for
    // the lookup, and the suffix "?TRUE", which symbols need again later.
    use.Name = RemoveTrueFalseSuffix(value);
    use.Suffix = GetTrueFalseSuffix(value, true);
    LoadResource(use, AData, ADBFileName);
  }
}

} // namespace

void CheckConfigurationText(const QString &AConfiguration)
{
  bool inSection = false;
  // "\r\n" stands first among the alternatives, so that a pair is taken as one line end.
  const QStringList lines = AConfiguration.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  for (const QString &raw : lines) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
      continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      inSection = true;
      continue;
    }
    // A key is accepted only after a section header: "voxArea.Bitmap=Pin.png" raises the error on
    // the first line but passes below a "[...]" line. The message quotes at most 40 characters of
    // the offending line.
    if (!inSection || !line.contains(QLatin1Char('=')))
      throw Exception(QStringLiteral("The layer configuration is no INI text: ") + line.left(40));
  }
}

QImage DecodeResourceBitmap(const QByteArray &AContent)
{
  // A picture exactly at a limit passes, as both comparisons ask for more than the limit.
  const auto tooLarge = [](const QSize &ASize) {
    return ASize.width() > ResourcePictureMaxSide || ASize.height() > ResourcePictureMaxSide ||
           qint64(ASize.width()) * ASize.height() * 4 > ResourcePictureMaxBytes;
  };
  const auto refuse = [](const QSize &ASize) {
    throw EInvalidGraphic(QStringLiteral("Picture too large: %1 x %2 pixels").arg(ASize.width()).arg(ASize.height()));
  };
  // The size the picture declares is checked before anything of it is decoded.
  const QSize declared = GisPictureDeclaredSize(AContent);
  // A size that cannot be read from the header is not refused here; the byte limit given to the
  // loader and the second size check below still apply.
  if (declared.isValid() && tooLarge(declared))
    refuse(declared);
  TMemoryStream stream;
  stream.Write(AContent.constData(), int32_t(AContent.size()));
  stream.Seek(0, soBeginning);
  QImage picture;
  LoadPictureFromStream(picture, stream, ResourcePictureMaxBytes);
  // Covers pictures that declared no size or whose decoded size differs from the declared one.
  if (tooLarge(picture.size()))
    refuse(picture.size());
  // This format has no alpha channel, so the picture is painted over white: transparent parts come
  // out white and half-transparent ones are blended with it.
  QImage opaque(picture.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  QPainter painter(&opaque);
  painter.drawImage(0, 0, picture);
  // The painter must let go of the image before it is returned.
  painter.end();
  return opaque;
}

void ApplyConfigurationBitmapsAndSymbols(TGIS_LayerAbstract &ALayer, const QString &AConfiguration,
                                         TvoxProjectSettingsDataModul &AData, const QString &ADBFileName)
{
  try {
    // The whole text is checked before the first resource is applied, so a malformed line near the
    // end leaves the layer unchanged.
    CheckConfigurationText(AConfiguration);
    TMemIniFile ini;
    SetMemIniFileText(ini, AConfiguration);
    QString section = ResourceLayerSection;
    // Starts with the layer itself at -1 and goes on with ".0", ".1" and so on until a section is
    // missing. Without the base section nothing is applied, and sub-layers after a gap in the
    // numbering are not reached.
    for (int subLayer = -1; ini.SectionExists(section);) {
      LoadSectionResources(ALayer, ini, section, subLayer, 0, AData, ADBFileName);
      // Section 0 is the one without a number, handled just above; numbered ones start at 1. The
      // first gap ends the search: with styles 1 and 3 present, 3 is not read.
      for (int i = 1;; ++i) {
        const QString style = section + QLatin1Char(' ') + QString::number(i);
        if (!ini.SectionExists(style))
          break;
        LoadSectionResources(ALayer, ini, style, subLayer, i, AData, ADBFileName);
      }
      // Raised before the name is built, so the first pass turns -1 into ".0", matching the
      // zero-based index used in ResourceTargetLayer.
      ++subLayer;
      section = ResourceLayerSection + QLatin1Char('.') + QString::number(subLayer);
    }
  } catch (const std::exception &e) {
    // Failures of single resources were already reported in LoadResource; what arrives here is
    // mainly the error from CheckConfigurationText, and the caller gets no exception for it.
    voxAppHelper().ShowAndLogErrorMessage(QStringLiteral("Error: Configuration error. Please see the event log!"),
                                          QStringLiteral("Error: Configuration error. ") + ResourceErrorText(e));
  }
}
