// The stored extents of a map or view after its system changed, converted into the viewer's
// system, and the fixed start-up extent kept inside the map.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "platform/rtl/Exception.h"
#include "services/GisViewerHelper.h"
#include "services/voxCoordinateSystemUtils.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxProjectSettingsFormWriteBack.h"
#include "ui/projectwindow/voxProjectWindowTexts.h"
#include "ui/projectwindow/voxSettingsNodeAccess.h"

#include <cmath>

namespace {

// Both extents are kept in the client section of a node, while the coordinate system they were
// written in is kept in the common section, so extent and system are read by separate calls.
const QString StoredLastExtentKey = QStringLiteral("Map.LastVisibleExtent");
const QString StoredStartupExtentKey = QStringLiteral("Map.StartupVisibleExtent");
const QString StoredCoordinateSystemKey = QStringLiteral("Map.CoordinateSystem");

// Above this a coordinate stands for a point the system could not convert.
constexpr double UnconvertedCoordinate = 1e30;

// The unknown system stands for none.
bool HasCoordinateSystem(const TGIS_CSCoordinateSystem *cs) { return cs && cs->EPSG() != 0; }

// Every corner a finite coordinate the system could convert: only such an extent reads back.
bool IsStorableExtent(const TGIS_Extent &extent)
{
  // The finite test is needed beside the magnitude test because a comparison with NaN is false and
  // would let it pass. The absolute value catches both signs: -2e30 is refused like 2e30, while
  // exactly 1e30 still passes.
  for (const double value : {extent.XMin, extent.YMin, extent.XMax, extent.YMax})
    if (!std::isfinite(value) || std::abs(value) > UnconvertedCoordinate)
      return false;
  return true;
}

TGIS_Extent ExtentOfDefaultText(const QString &text)
{
  // A default text that does not parse gives the all-zero extent, so the conversion has a fallback
  // to return instead of an exception.
  TGIS_Extent extent{0, 0, 0, 0};
  try {
    StringToExtent(text, extent);
  } catch (const std::exception &) {
    // Set again because parsing may have filled some of the fields before it threw.
    extent = TGIS_Extent{0, 0, 0, 0};
  }
  return extent;
}

// The node's own stored system; a view without one shares its map's, a map without one has the
// main window's default.
QString StoredCoordinateSystemText(TvoxProjectSettingsForm &form, const TvoxSettingsNode &node)
{
  const QString fallback = DefaultMapOrViewCommonSettingsOf(form).MapCoordinateSystem;
  QString text;
  // A view is asked first; when that read returns false, the same key is read again with an empty
  // view name, which addresses the map.
  if (!node.View.isEmpty() &&
      ReadNodeSetting<QString>(*form.ProjectFile(), node, voxCommonSection, StoredCoordinateSystemKey, text, fallback))
    return text;
  ReadNodeSetting<QString>(*form.ProjectFile(), {node.Map, QString()}, voxCommonSection, StoredCoordinateSystemKey,
                           text, fallback);
  return text;
}

// The stored extent text in the viewer's system, or the default extent where that cannot be had
// (reported as told).
TGIS_Extent ConvertedStoredExtent(TvoxProjectSettingsForm &form, const TvoxSettingsNode &node, const QString &stored,
                                  const TGIS_Extent &defaultExtent)
{
  TGIS_CSCoordinateSystem *viewerCS = form.gvwMap->CS();
  // Without a system in the viewer there is nothing to convert into, so the default is taken
  // without a message.
  if (!HasCoordinateSystem(viewerCS))
    return defaultExtent;
  try {
    TGIS_CSCoordinateSystem *storedCS = StringToCoordinateSystem(StoredCoordinateSystemText(form, node));
    // The null test has to come before the error code is read from the object.
    if (!storedCS) {
      voxAppHelper().ShowAndLogErrorMessage(QStringLiteral("Can't create coordinate system, because an error occurred."),
                                            QStringLiteral("Can't create coordinate system, because an error occurred."));
      return defaultExtent;
    }
    if (storedCS->Error() != 0) {
      voxAppHelper().ShowAndLogErrorMessage(
          QStringLiteral("Can't create coordinate system, because an error occurred. Please see the event log!"),
          QStringLiteral("Can't create coordinate system, because an error occurred: ") +
              QString::number(storedCS->Error()));
      return defaultExtent;
    }
    // Systems that do not go together are an expected case: the default is taken and nothing is
    // reported, unlike the failures above.
    if (!IsCoordinateSystemCompatible(viewerCS, storedCS))
      return defaultExtent;
    TGIS_Extent extent;
    StringToExtent(stored, extent);
    // Thrown into the handler below, so an inverted text is reported and replaced like one that
    // does not parse. With XMin 10 and XMax 5 it throws; equal edges, an extent without width or
    // height, go on to the conversion.
    if (extent.XMin > extent.XMax || extent.YMin > extent.YMax)
      throw Exception(QStringLiteral("Inverted extent: ") + stored);
    TGIS_Extent converted;
    ConvertExtentToCoordinateSystem(viewerCS, storedCS, extent, converted, false);
    // A failed conversion is read from the viewer system's error code, not from the stored system,
    // and ends in the default without a message.
    if (viewerCS->Error() != 0)
      return defaultExtent;
    if (!IsStorableExtent(converted)) {
      // Stored as it came out, the next activation could not read it back.
      voxAppHelper().LogErrorMessage(QStringLiteral("Can't convert extent, because a corner could not be converted: ") +
                                     stored);
      return defaultExtent;
    }
    return converted;
  } catch (const std::exception &error) {
    // Failures to read the system, parse the extent or convert it all arrive here. The exception
    // ends here, so the caller still gets an extent to write.
    voxAppHelper().ShowAndLogErrorMessage(
        QStringLiteral("Can't create coordinate system, because an exception occurred. Please see the event log!"),
        QStringLiteral("Can't create coordinate system, because an exception occurred: ") + ExceptionMessage(error));
    return defaultExtent;
  }
}

// Reads the text under the key, converts it and writes it back under the same key. The node's
// stored system must still be the one the extent was written in: if the new system were saved
// first, the old numbers would be taken as already being in it. The result is that of the write,
// so a failed conversion, which replaces the stored extent with the default, can still return
// true.
bool ConvertAndSaveStoredExtent(TvoxProjectSettingsForm &form, const TvoxSettingsNode &node, const QString &key,
                                const QString &defaultText, bool through)
{
  TvoxProjectFile &document = *form.ProjectFile();
  QString stored;
  ReadNodeSetting<QString>(document, node, voxClientSection, key, stored, defaultText);
  const QString text = ExtentToString(ConvertedStoredExtent(form, node, stored, ExtentOfDefaultText(defaultText)));
  return through ? WriteNodeSettingThrough<QString>(document, node, voxClientSection, key, text)
                 : WriteNodeSetting<QString>(document, node, voxClientSection, key, text);
}

} // namespace

bool TvoxProjectSettingsForm::ConvertAndSaveMapSettingsClientMapLastClientVisibleExtent(QTreeWidgetItem *AMapNode,
                                                                                        bool AForced)
{
  // Passes 0 for a map node where the view's method passes 1. Without a writer node the result is
  // false and nothing is read or written.
  const std::optional<TvoxSettingsNode> node = SettingsWriterNode(*this, AMapNode, 0, AForced, false);
  return node && ConvertAndSaveStoredExtent(*this, *node, StoredLastExtentKey,
                                            DefaultTemporaryMapOrViewClientSettingsOf(*this).MapLastVisibleExtent, true);
}

bool TvoxProjectSettingsForm::ConvertAndSaveMapViewSettingsClientMapLastClientVisibleExtent(QTreeWidgetItem *AViewNode,
                                                                                            bool AForced)
{
  const std::optional<TvoxSettingsNode> node = SettingsWriterNode(*this, AViewNode, 1, AForced, false);
  return node && ConvertAndSaveStoredExtent(*this, *node, StoredLastExtentKey,
                                            DefaultTemporaryMapOrViewClientSettingsOf(*this).MapLastVisibleExtent, true);
}

bool TvoxProjectSettingsForm::ConvertAndSaveMapSettingsClientStartupVisibleExtentStr(QTreeWidgetItem *AMapNode,
                                                                                     bool AForced)
{
  // The start-up extent has its own default, taken from the client settings and not from the
  // temporary ones used for the last extent, and is written by the plain write, not the one that
  // goes through.
  const std::optional<TvoxSettingsNode> node = SettingsWriterNode(*this, AMapNode, 0, AForced, false);
  return node && ConvertAndSaveStoredExtent(*this, *node, StoredStartupExtentKey,
                                            DefaultMapOrViewClientSettingsOf(*this).MapStartupVisibleExtent, false);
}

bool TvoxProjectSettingsForm::ConvertAndSaveMapViewSettingsClientStartupVisibleExtentStr(QTreeWidgetItem *AViewNode,
                                                                                         bool AForced)
{
  const std::optional<TvoxSettingsNode> node = SettingsWriterNode(*this, AViewNode, 1, AForced, false);
  return node && ConvertAndSaveStoredExtent(*this, *node, StoredStartupExtentKey,
                                            DefaultMapOrViewClientSettingsOf(*this).MapStartupVisibleExtent, false);
}

// --- The fixed start-up extent --------------------------------------------------------------------

void TvoxProjectSettingsForm::ClearStartupVisibleExtent()
{
  const QString defaultExtent = DefaultMapOrViewClientSettingsOf(*this).MapStartupVisibleExtent;
  // The default text stands for no fixed extent, so a second call neither warns nor writes again.
  if (FMapClientStartupVisibleExtent == defaultExtent)
    return;
  voxAppHelper().ShowWarningMessage(QStringLiteral("Fixed startup visible extent was cleared!"));
  SetMapOrViewClientSettingsMapStartupVisibleExtent(defaultExtent);
}

// Cuts the fixed start-up extent down to the part inside the map, or clears it when no such part
// can be found. It works on the form's current field, so it needs an active map or view and an
// active viewer.
void TvoxProjectSettingsForm::AlignStartupVisibleExtentToMap()
{
  if (FClosed || ProjectModificationLocked() || !MapNode(ActiveMapOrViewNode()) ||
      !TGIS_ViewerHelper::voxActive(*gvwMap))
    return;
  if (FMapClientStartupVisibleExtent == DefaultMapOrViewClientSettingsOf(*this).MapStartupVisibleExtent)
    return;
  // Without a coordinate system the start-up extent cannot be compared with the map, so it is
  // cleared, not kept unchecked.
  if (!HasCoordinateSystem(gvwMap->CS())) {
    ClearStartupVisibleExtent();
    return;
  }
  const TGIS_Extent mapExtent = gvwMap->Extent();
  if (GisIsEmptyExtent(mapExtent)) {
    ClearStartupVisibleExtent();
    return;
  }
  TGIS_Extent startup;
  try {
    StringToExtent(FMapClientStartupVisibleExtent, startup);
  } catch (const std::exception &) {
    ClearStartupVisibleExtent();
    return;
  }
  // A start-up extent with X from 0 to 100 on a map with X from 50 to 200 becomes 50 to 100; with
  // X from 0 to 40 nothing is left and it is cleared.
  const TGIS_Extent inside = GisExtentIntersection(startup, mapExtent);
  if (GisIsEmptyExtent(inside)) {
    ClearStartupVisibleExtent();
    return;
  }
  const QString text = ExtentToString(inside);
  // An extent already inside the map comes out of the intersection unchanged, and the equal text
  // then stops here without a warning or a write. The comparison is of texts, so the same extent
  // written in another form is stored anew.
  if (text == FMapClientStartupVisibleExtent)
    return;
  voxAppHelper().ShowWarningMessage(QStringLiteral("Startup visible extent was aligned to the extent of the map!"));
  SetMapOrViewClientSettingsMapStartupVisibleExtent(text);
}
