/*
 * Checks the text made from the open project: empty without a project, otherwise in the current
 * layer order and with the current parameters. Making the text has to leave the project's mark for
 * unsaved changes as it was, so the test tries it once with the mark clear and once with it set.
 * The text is parsed as INI and read by section and key.
 */
#include "tests/services/ViewerHelperTestSupport.h"

#include "app/voxBasicFunctions.h"
#include "gis/viewer/GisIniProject.h"
#include "platform/rtl/MemIniFile.h"

#include <QDir>

using namespace viewer_helper_test;

namespace {

using ViewerHelperProjectText = ViewerHelperFixture;

TMemIniFile ProjectTextAsIni(const QString &AText)
{
  TMemIniFile ini;
  SetMemIniFileText(ini, AText);
  return ini;
}

} // namespace

TEST_F(ViewerHelperProjectText, WithoutAnOpenProjectTheTextIsEmpty)
{
  EXPECT_TRUE(TGIS_ViewerHelper::voxProjectAsString(*Viewer, false).isEmpty());
}

TEST_F(ViewerHelperProjectText, TheOpenProjectIsWrittenInLayerOrderAndItsChangedMarkStaysAsItWas)
{
  ASSERT_EQ(OpenText(ProjectText({QStringLiteral("voxDenomination=World")},
                                 {{QStringLiteral("countries"), CountriesShp(), {}},
                                  {QStringLiteral("borders"), BordersShp(), {}}})),
            6);
  ASSERT_FALSE(Viewer->ProjectFile()->MustSave());
  // Moves countries behind borders, so the sections must follow the viewer's order and not that of
  // the opened text.
  Viewer->Items().front()->Move(-1);
  // Starts from a clear mark, so a mark found after the call could only come from writing the
  // text.
  Viewer->ProjectFile()->ClearSave();

  const TMemIniFile text = ProjectTextAsIni(TGIS_ViewerHelper::voxProjectAsString(*Viewer, false));

  EXPECT_EQ(text.ReadString(QStringLiteral("VarovEDE"), QStringLiteral("voxDenomination"), QString()),
            QStringLiteral("World"));
  EXPECT_EQ(text.ReadString(QStringLiteral("VarovEDE Layer1"), QStringLiteral("Name"), QString()),
            QStringLiteral("borders"));
  EXPECT_EQ(text.ReadString(QStringLiteral("VarovEDE Layer2"), QStringLiteral("Path"), QString()),
            QDir::cleanPath(CountriesShp()));
  EXPECT_FALSE(Viewer->ProjectFile()->MustSave());

  // Writing a parameter sets the mark, which gives the second half its starting point.
  TGIS_ViewerHelper::voxWriteProjectParam(*Viewer, QStringLiteral("voxDenomination"), QStringLiteral("Earth"));
  ASSERT_TRUE(Viewer->ProjectFile()->MustSave());
  EXPECT_EQ(ProjectTextAsIni(TGIS_ViewerHelper::voxProjectAsString(*Viewer, false))
                .ReadString(QStringLiteral("VarovEDE"), QStringLiteral("voxDenomination"), QString()),
            QStringLiteral("Earth"));
  EXPECT_TRUE(Viewer->ProjectFile()->MustSave());
}
