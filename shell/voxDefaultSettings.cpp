/*
 * Supplies the built-in values of six kinds of settings records and copies them into the defaults
 * that are read later. FillDefault writes a record only while its IsFilled flag is off, so filling
 * twice changes nothing. FillInitialDefaultSettings clears the flags to force a new fill and lets
 * exceptions through. The reset methods go through the template Reset, which fills an unfilled
 * initial record before copying it, so LoadDefaultSettings also works when
 * FillInitialDefaultSettings has not run or stopped halfway.
 */
#include "shell/voxDefaultSettings.h"

#include "app/voxAppHelper.h"
#include "gis/cs/GisCsUnknown.h"
#include "services/voxCoordinateSystemUtils.h"

namespace {

const QString NoExtent = QStringLiteral("0;0;0;0");
const QString PleaseSeeTheEventLog = QStringLiteral(" Please see the event log!");
constexpr int DegreeUnitEPSG = 9036;

// Copies the initial record (filled first when it is not) into the default one; a failure is
// shown as "<what>. Please see the event log!" and logged as "<what>. <message>".
template <typename Record>
void Reset(Record &initial, Record &target, const QString &what)
{
  // The copy comes last, so when filling throws, the target keeps the values it had before.
  try {
    FillDefault(initial);
    target = initial;
  } catch (const std::exception &error) {
    // The text in what must bring its own full stop, as none is added here: "Can't read default
    // client settings." becomes "Can't read default client settings. Please see the event log!" in
    // the box.
    voxAppHelper().ShowAndLogErrorMessage(what + PleaseSeeTheEventLog,
                                          what + QLatin1Char(' ') + ExceptionMessage(error));
  }
}

} // namespace

void FillDefault(TTemporaryClientSettings &record)
{
  if (record.IsFilled)
    return;
  record.IsFilled = true;
  record.ActiveChapterName.clear();
  record.ChaptersCaptionColumnPositionColIndex = 0;
  record.ChaptersCaptionColumnWidth = 148;
}

void FillDefault(TTemporaryMapOrViewSettings &record)
{
  if (record.IsFilled)
    return;
  record.IsFilled = true;
  record.MapLastVisibleExtent = NoExtent;
}

void FillDefault(TTemporaryMapOrViewCommonSettings &record)
{
  if (record.IsFilled)
    return;
  record.IsFilled = true;
  record.MapCSWasSet = false;
}

void FillDefault(TMapOrViewCommonSettings &record)
{
  if (record.IsFilled)
    return;
  int epsg = 0;
  QString wkt;
  // Runs before IsFilled is set, unlike in the other overloads: if the lookup throws, the record
  // still counts as unfilled and the next call tries again.
  GetCoordinateSystemEPSGAndWKT(GisCSUnknownCoordinateSystemInstance(), epsg, wkt);
  record.IsFilled = true;
  // The number comes first, then a semicolon, then the text: a code of 4326 would give "4326;"
  // followed by the WKT. Only the first semicolon is sure to be the separator.
  record.MapCoordinateSystem = QString::number(epsg) + QLatin1Char(';') + wkt;
  record.MapUnitEPSG = DegreeUnitEPSG;
  record.MapMode = gisZoom;
}

void FillDefault(TMapOrViewClientSettings &record)
{
  if (record.IsFilled)
    return;
  record.IsFilled = true;
  record.MapMode = gisZoom;
  record.MapCoordinateDisplayType = mcdtNone;
  record.MapStartupVisibleExtent = NoExtent;
  record.MapShowNorthArrow = false;
  record.MapShowScale = false;
  record.MapShowLegend = true;
}

void FillDefault(TTemporaryChapterCommonSettings &record)
{
  if (record.IsFilled)
    return;
  record.IsFilled = true;
  record.MapOrViewLink.clear();
}

void TvoxDefaultSettings::FillInitialDefaultSettings()
{
  // Without clearing the flag, FillDefault would return at once on a record filled earlier, and
  // changes made to it since would stay.
  InitialDefaultTemporaryClientSettings.IsFilled = false;
  FillDefault(InitialDefaultTemporaryClientSettings);
  InitialDefaultTemporaryMapOrViewClientSettings.IsFilled = false;
  FillDefault(InitialDefaultTemporaryMapOrViewClientSettings);
  InitialDefaultTemporaryMapOrViewCommonSettings.IsFilled = false;
  FillDefault(InitialDefaultTemporaryMapOrViewCommonSettings);
  InitialDefaultMapOrViewCommonSettings.IsFilled = false;
  FillDefault(InitialDefaultMapOrViewCommonSettings);
  InitialDefaultMapOrViewClientSettings.IsFilled = false;
  FillDefault(InitialDefaultMapOrViewClientSettings);
  InitialDefaultTemporaryChapterCommonSettings.IsFilled = false;
  FillDefault(InitialDefaultTemporaryChapterCommonSettings);
}

void TvoxDefaultSettings::LoadDefaultSettings()
{
  // Each reset catches its own standard exceptions, so a failed one does not keep the later ones
  // from running.
  ResetDefaultTemporaryClientSettings();
  ResetDefaultTemporaryMapOrViewClientSettings();
  ResetDefaultTemporaryMapOrViewCommonSettings();
  ResetDefaultMapOrViewCommonSettings();
  ResetDefaultMapOrViewClientSettings();
  ResetDefaultTemporaryChapterCommonSettings();
}

void TvoxDefaultSettings::ResetDefaultTemporaryClientSettings()
{
  Reset(InitialDefaultTemporaryClientSettings, DefaultTemporaryClientSettings,
        QStringLiteral("Can't read default client settings."));
}

void TvoxDefaultSettings::ResetDefaultTemporaryMapOrViewClientSettings()
{
  Reset(InitialDefaultTemporaryMapOrViewClientSettings, DefaultTemporaryMapOrViewClientSettings,
        QStringLiteral("Can't read default temporary map or view's settings."));
}

void TvoxDefaultSettings::ResetDefaultTemporaryMapOrViewCommonSettings()
{
  Reset(InitialDefaultTemporaryMapOrViewCommonSettings, DefaultTemporaryMapOrViewCommonSettings,
        QStringLiteral("Can't read default temporary map or view's common settings."));
}

void TvoxDefaultSettings::ResetDefaultMapOrViewCommonSettings()
{
  Reset(InitialDefaultMapOrViewCommonSettings, DefaultMapOrViewCommonSettings,
        QStringLiteral("Can't read default common map or view's settings."));
}

void TvoxDefaultSettings::ResetDefaultMapOrViewClientSettings()
{
  Reset(InitialDefaultMapOrViewClientSettings, DefaultMapOrViewClientSettings,
        QStringLiteral("Can't read default client map or view's settings."));
}

void TvoxDefaultSettings::ResetDefaultTemporaryChapterCommonSettings()
{
  Reset(InitialDefaultTemporaryChapterCommonSettings, DefaultTemporaryChapterCommonSettings,
        QStringLiteral("Can't read default temporary chapter's settings."));
}
