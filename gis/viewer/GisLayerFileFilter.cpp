/*
 * Builds the filter text for a file dialog, or a list of extension and description pairs, from the
 * registered layer types. A builder collects one line per format and, alongside, the patterns of
 * each group. For opening, group lines are then put in front of the sorted format lines; for
 * saving, the format lines stand alone. The group lines must come last, because they are made from
 * the patterns gathered while the formats were added.
 */
#include "gis/viewer/GisLayerRegistry.h"

#include "gis/core/GisResource.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QSet>

namespace {

// The bits combine: 12 selects vector and pixel formats. filterMaskAll switches on each kind by
// itself, whatever the other bits are.
enum TFilterMaskBit : std::uint8_t {
  filterMaskAll = 1,
  filterMaskProjects = 2,
  filterMaskVector = 4,
  filterMaskPixel = 8,
  filterMaskGrid = 16,
};

const QString ProjectFileDescription = QStringLiteral("VarovEDE Project File");
const QString ProjectFilePattern = QStringLiteral("*.dezed");
const QString AllFilesPattern = QStringLiteral("*.*");

// Several drivers may share an extension, so a repeated entry is dropped instead of raising or
// being listed twice. Case does not tell entries apart.
TStringList makeSortedUniqueList()
{
  TStringList list;
  list.SetCaseSensitive(false);
  list.SetSorted(true);
  list.SetDuplicates(TStringList::dupIgnore);
  return list;
}

// The lines and pattern lists the filter is made of.
class TLayerFileFilterBuilder
{
public:
  TStringList dialogLines = makeSortedUniqueList();
  // Unlike the other lists this one is neither sorted nor unique: pairs keep the order in which
  // formats were added.
  TStringList pairLines;
  TStringList projectPatterns = makeSortedUniqueList();
  TStringList vectorPatterns = makeSortedUniqueList();
  TStringList pixelPatterns = makeSortedUniqueList();
  TStringList gridPatterns = makeSortedUniqueList();
  TStringList commonPatterns = makeSortedUniqueList();

  // For the description "JPEG" and the patterns "*.jpg;*.jpeg" the dialog line is "JPEG
  // (*.jpg;*.jpeg)|*.jpg;*.jpeg|", and the pairs are ".JPG=JPEG|" and ".JPEG=JPEG|". An empty
  // common text leaves the common patterns untouched.
  void AddFormat(const QString &description, const QString &patterns, const QString &common, TStringList &group)
  {
    const QString lower = LowerCase(patterns);
    dialogLines.Add(Format(QStringLiteral("%s (%s)|%s|"), {description, lower, lower}));
    for (const QString &item : UpperCase(patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      // mid(1) drops the leading asterisk, so the key of a pair is the upper-case extension with
      // its dot.
      pairLines.Add(Format(QStringLiteral("%s=%s|"), {item.mid(1), description}));
      addPattern(group, item);
    }
    for (const QString &item : common.split(QLatin1Char(';'), Qt::SkipEmptyParts))
      addPattern(commonPatterns, item);
  }

  // Every kind of the layer type that can do the operation, each driver once.
  void AddKinds(TGIS_RegisteredLayerType type, TGIS_RegisteredOperation operation, TStringList &group)
  {
    // The set lasts for one call, so a driver registered for two layer types is added under both.
    // Within a type the first entry that can do the operation supplies the description and the
    // extensions.
    QSet<QString> driversSeen;
    for (const auto &entry : GisRegisteredLayers()) {
      if (entry->LayerType != type || !entry->Operations.testFlag(operation))
        continue;
      const QString driver = UpperCase(entry->DriverName);
      if (driversSeen.contains(driver))
        continue;
      driversSeen.insert(driver);
      const QString patterns = kindPatterns(entry->Extensions);
      AddFormat(entry->DriverInfo, patterns, entry->Common ? patterns : QString(), group);
    }
  }

  void AddKindGroups(std::uint8_t mask, TGIS_RegisteredOperation operation)
  {
    // The order of these three calls shows in the pair list; the dialog lines are sorted anyway.
    if (mask & (filterMaskAll | filterMaskVector))
      AddKinds(gisRegisteredLayerTypeVector, operation, vectorPatterns);
    if (mask & (filterMaskAll | filterMaskGrid))
      AddKinds(gisRegisteredLayerTypeGrid, operation, gridPatterns);
    if (mask & (filterMaskAll | filterMaskPixel))
      AddKinds(gisRegisteredLayerTypePixel, operation, pixelPatterns);
  }

  // Each group line goes before the ones inserted earlier.
  void InsertGroupLine(const QString &text, const TStringList &patterns)
  {
    // A sorted list chooses positions itself, so sorting goes off before a line is put at index 0.
    // The format lines keep the order they have reached, which means no format may be added after
    // this point.
    dialogLines.SetSorted(false);
    dialogLines.Insert(0, Format(QStringLiteral("%s|%s|"), {text, patterns.Lines().join(QLatin1Char(';'))}));
  }

private:
  static void addPattern(TStringList &list, const QString &item)
  {
    const QString lower = LowerCase(item);
    // "*.*" is kept out of the groups, since a single such pattern would make a group line match
    // every file.
    if (lower != AllFilesPattern)
      list.Add(lower);
  }

  // ".jpg;.jpeg" -> "*.jpg;*.jpeg"; an item without its dot is a whole file name and stays.
  static QString kindPatterns(const QString &extensions)
  {
    QStringList items;
    for (const QString &item : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
      items << (item.startsWith(QLatin1Char('.')) ? QLatin1Char('*') + item : item);
    return items.join(QLatin1Char(';'));
  }
};

} // namespace

void BuildLayerFileFilter(std::uint8_t _mask, bool _forSaving, bool _pairs, QString &_text)
{
  TLayerFileFilterBuilder builder;
  if (_mask & (filterMaskAll | filterMaskProjects))
    builder.AddFormat(ProjectFileDescription, ProjectFilePattern, ProjectFilePattern, builder.projectPatterns);

  if (_forSaving) {
    builder.AddKindGroups(_mask, gisRegisteredOperationSave);
  } else {
    builder.AddKindGroups(_mask, gisRegisteredOperationOpen);
    // Each line goes to the top, so these calls run in reverse of the order shown. With
    // filterMaskAll the dialog lists common files, all files, projects, vector, grid, pixel and
    // then the single formats.
    if (_mask & (filterMaskAll | filterMaskPixel))
      builder.InsertGroupLine(GisLocalizedText(GIS_RS_GENERAL_ALLPIXEL), builder.pixelPatterns);
    if (_mask & (filterMaskAll | filterMaskGrid))
      builder.InsertGroupLine(GisLocalizedText(GIS_RS_GENERAL_ALLGRID), builder.gridPatterns);
    if (_mask & (filterMaskAll | filterMaskVector))
      builder.InsertGroupLine(GisLocalizedText(GIS_RS_GENERAL_ALLVECTOR), builder.vectorPatterns);
    if (_mask & (filterMaskAll | filterMaskProjects))
      builder.InsertGroupLine(GisLocalizedText(GIS_RS_GENERAL_ALLPROJECT), builder.projectPatterns);
    // The mask may have skipped all the group lines above, so sorting is turned off here as well.
    builder.dialogLines.SetSorted(false);
    builder.dialogLines.Insert(0, Format(QStringLiteral("%s (%s)|%s|"),
                                         {GisLocalizedText(GIS_RS_GENERAL_ALLFILES), AllFilesPattern, AllFilesPattern}));
    builder.InsertGroupLine(GisLocalizedText(GIS_RS_GENERAL_COMMONFILES), builder.commonPatterns);
  }

  // The pairs are kept one to a line. The group lines inserted above do not touch them.
  if (_pairs) {
    _text = builder.pairLines.Text();
    return;
  }
  // Each line already ends in a bar, so the lines are joined without a separator. Line breaks that
  // came in with a description or a localised text are removed, as the filter has to be one line.
  QString text = builder.dialogLines.Lines().join(QString());
  text.remove(QLatin1Char('\r'));
  text.remove(QLatin1Char('\n'));
  _text = text;
}
