/*
 * Drives the coordinate system setup dialog through its own widgets and checks what its pages
 * show, how it marks input it can't read, and which system it hands back. A test gives RunSetup a
 * starting system and a callback; the callback runs while the dialog is modal and ends by closing
 * it with OK, Cancel or the Return key. Checks on the resulting system come after RunSetup,
 * because OK settles it. The expected codes are those of the catalogue behind TGIS_CSFactory,
 * where 7000000 and above mark systems made at run time.
 */
#include "services/GisControlCsSystemSetup.h"

#include "gis/core/GisDMS.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsProjections.h"
#include "platform/vcl/Dialogs.h"
#include "tests/support/CsDialogTestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The setup run on _cs while _act plays the person; its modal result.
int RunSetup(TGIS_ControlCSSystemSetup &_setup, TGIS_CSCoordinateSystem *_cs,
             const std::function<void(TGIS_ControlCSSystemSetup &)> &_act)
{
  // The callback has to be in place before Execute, which returns only when the dialog has closed.
  // The QDialog argument goes unused because _act needs the typed widgets of _setup. Capturing by
  // reference is enough, as both objects outlive Execute.
  CsWhenModal([&](QDialog &) { _act(_setup); });
  return _setup.Execute(_cs);
}

// A parameter field reports bad text through its background, the Base role of the palette; its
// text colour is not looked at.
bool SetupFieldIsRed(const QLineEdit *_field)
{
  return _field->palette().color(QPalette::Base) == QColor(Qt::red);
}

// The WKT memo reports bad text through its text colour, so this reads the Text role where
// SetupFieldIsRed reads Base.
bool SetupWktIsRed(const TGIS_ControlCSSystemSetup &_setup)
{
  return _setup.memWkt->palette().color(QPalette::Text) == QColor(Qt::red);
}

// OK, Pretty and Export together: all on or all off.
void ExpectWktButtons(const TGIS_ControlCSSystemSetup &_setup, bool _enabled, const std::string &_case)
{
  EXPECT_EQ(_setup.btnOK->isEnabled(), _enabled) << _case;
  EXPECT_EQ(_setup.chkPretty->isEnabled(), _enabled) << _case;
  EXPECT_EQ(_setup.btnSaveWkt->isEnabled(), _enabled) << _case;
  // Red is expected exactly when the buttons are off. That holds for an empty memo too: the
  // palette is red although there is no text to show it.
  EXPECT_EQ(SetupWktIsRed(_setup), !_enabled) << _case;
}

// The first projection the list shows that uses neither the central meridian nor the latitude
// of origin.
int32_t ProjectionWithoutOrigin()
{
  // Walks the list in its own order and takes the first match. A projection with no parameters at
  // all is passed over, because the caller measures where the topmost visible row lies and needs
  // at least one. 0 means that nothing matched.
  for (int32_t i = 0; i < GisCSProjListInstance()->Count(); ++i) {
    const TGIS_CSProjAbstract *p = GisCSProjListInstance()->GetItem(i);
    if (p && p->IsRevertible() && !p->IsGrid() && !p->ParametersSet().Contains(gppCentralMeridian) &&
        !p->ParametersSet().Contains(gppLatitudeOfOrigin) && p->ParametersSet().Mask() != 0)
      return p->EPSG();
  }
  return 0;
}

} // namespace

TEST(CsSetup, AProjectedSystemOverParisShowsItsLongitudesFromThatMeridian)
{
  auto *ntf = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(TGIS_CSFactory::ByEPSG(27572));
  ASSERT_NE(ntf, nullptr);
  // A precondition of the test: the Paris meridian lies about 2.34 degrees east of Greenwich,
  // which is 0.0408 radians. With an offset of zero, the central meridian of 0 expected below
  // would not tell the two meridians apart.
  ASSERT_GT(std::abs(ntf->Geocs()->PrimeMeridian()->Longitude()), 0.04);
  TGIS_ControlCSSystemSetup setup(nullptr);
  const int result = RunSetup(setup, ntf, [](TGIS_ControlCSSystemSetup &s) {
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Coordinate System Setup"));
    EXPECT_TRUE(s.pagMain->isTabVisible(s.pagMain->indexOf(s.tabProjcs)));
    EXPECT_FALSE(s.pagMain->isTabVisible(s.pagMain->indexOf(s.tabGeocs)));
    EXPECT_EQ(s.edtProjcs[gppCentralMeridian]->text(), GisLongitudeToDMS(0));
    // The latitude of origin is 52 grads. A half circle has 200 grads, so 52 * pi / 200 radians is
    // 46.8 degrees, or 46 degrees 48 minutes.
    EXPECT_EQ(s.edtProjcs[gppLatitudeOfOrigin]->text(), GisLatitudeToDMS(52 * M_PI / 200));
    EXPECT_EQ(s.edtProjcsName->text(), QStringLiteral("NTF_Paris_Lambert_zone_II"));
    // The name of a catalogue system can't be edited; it opens for editing only once a part has
    // changed, as the geographic test below shows.
    EXPECT_FALSE(s.edtProjcsName->isEnabled());
    EXPECT_EQ(s.hlpGeocs().SelectedEPSG(), 4807);
    s.btnOK->click();
  });
  EXPECT_EQ(result, mrOk);
  // Nothing changed: OK finds the catalogue's own system again.
  EXPECT_EQ(setup.CS(), ntf);
}

TEST(CsSetup, ParameterRowsPackUpwardsFromTheTop)
{
  const int32_t code = ProjectionWithoutOrigin();
  ASSERT_NE(code, 0);
  TGIS_ControlCSSystemSetup setup(nullptr);
  RunSetup(setup, TGIS_CSFactory::ByEPSG(25833), [code](TGIS_ControlCSSystemSetup &s) {
    // The expected positions are built from the size hints, not from fixed pixels, so that they
    // hold for whatever font and style the test runs with.
    const int labelHeight = s.lblProjcs[0]->sizeHint().height();
    const int fieldHeight = s.edtProjcs[0]->sizeHint().height();
    // Transverse Mercator: the first row shows, the second starts below it.
    EXPECT_FALSE(s.lblProjcs[gppCentralMeridian]->isHidden());
    EXPECT_EQ(s.lblProjcs[gppCentralMeridian]->y(), 5);
    EXPECT_EQ(s.edtProjcs[gppCentralMeridian]->y(), labelHeight + 7);
    // With a label 16 high and a field 22 high, the first label is at 5 and its field at 16 + 7 =
    // 23, ending at 45. The next row's label is then at 16 + 2 + 22 + 6 + 5 = 51, which leaves a
    // gap of 6.
    EXPECT_EQ(s.lblProjcs[gppFalseEasting]->y(), labelHeight + 2 + fieldHeight + 6 + 5);
    EXPECT_TRUE(s.lblProjcs[gppAzimuth]->isHidden());
    EXPECT_TRUE(s.edtProjcs[GIS_CS_SETUP_CENTRAL_PARALLEL]->isHidden());

    // Choosing another projection turns the system into a custom one and lays the rows out again.
    // The two rows that were at the top are now hidden, so another one has to move up to 5.
    s.hlpProjcsProj().ByEPSG(code);
    EXPECT_EQ(s.edtProjcsName->text(), QStringLiteral("Custom PCS"));
    EXPECT_TRUE(s.lblProjcs[gppCentralMeridian]->isHidden());
    EXPECT_TRUE(s.lblProjcs[gppLatitudeOfOrigin]->isHidden());
    // Starts far below any real row. If no label were visible, the value would stay there and the
    // comparison with 5 would fail.
    int top = 1 << 30;
    for (QLabel *label : s.lblProjcs)
      if (!label->isHidden())
        top = std::min(top, label->y());
    EXPECT_EQ(top, 5);
    s.btnCancel->click();
  });
}

TEST(CsSetup, ParameterTextsThatDoNotReadTurnTheirFieldRedAndOKOff)
{
  struct TCase
  {
    TGIS_CSProjParameter Parameter;
    const char *Bad;
    const char *Good;
  };
  // The bad texts cover a latitude letter on a longitude and the reverse, a word, two decimal
  // separators, "nan", which common number parsers accept, and an empty field, which does not
  // count as zero. The good ones show that degrees and minutes may stand without a letter, that a
  // comma works as decimal separator and that an exponent is read.
  const TCase cases[] = {
      {gppCentralMeridian, "15 N", "15 E"},     {gppCentralMeridian, "east", "-3 30"},
      {gppLatitudeOfOrigin, "12 E", "12 30 S"}, {gppScaleFactor, "0,9996.1", "0,9996"},
      {gppFalseEasting, "nan", "500000.5"},     {gppFalseNorthing, "", "1e6"},
  };
  TGIS_ControlCSSystemSetup setup(nullptr);
  RunSetup(setup, TGIS_CSFactory::ByEPSG(25833), [&](TGIS_ControlCSSystemSetup &s) {
    EXPECT_TRUE(s.btnOK->isEnabled());
    // Each case ends with its good text, so OK is on again before the next one starts and a
    // failure can be put down to a single field.
    for (const TCase &c : cases) {
      QLineEdit *field = s.edtProjcs[c.Parameter];
      field->setText(QString::fromUtf8(c.Bad));
      EXPECT_TRUE(SetupFieldIsRed(field)) << c.Bad;
      EXPECT_FALSE(s.btnOK->isEnabled()) << c.Bad;
      field->setText(QString::fromUtf8(c.Good));
      EXPECT_FALSE(SetupFieldIsRed(field)) << c.Good;
      EXPECT_TRUE(s.btnOK->isEnabled()) << c.Good;
    }
    // A zone is a whole number (the UTM projection of the catalogue asks for one).
    s.edtProjcs[gppZone]->setText(QStringLiteral("7.5"));
    // The expectation follows the visibility of the row: 7.5 must turn a visible zone field red,
    // while a hidden one has to stay plain.
    EXPECT_EQ(SetupFieldIsRed(s.edtProjcs[gppZone]), !s.edtProjcs[gppZone]->isHidden());
    s.btnCancel->click();
  });
}

TEST(CsSetup, TheWktPageWithAFieldThatDoesNotReadShowsWhyAndNothingElse)
{
  TGIS_ControlCSSystemSetup setup(nullptr);
  const int result = RunSetup(setup, TGIS_CSFactory::ByEPSG(25833), [](TGIS_ControlCSSystemSetup &s) {
    // 95 reads as a number but lies beyond 90 degrees, so the range of a latitude is checked as
    // well as its form. Switching to the WKT page then makes the text from the fields, which fails
    // here and leaves the memo empty with a reason beside it.
    s.edtProjcs[gppLatitudeOfOrigin]->setText(QStringLiteral("95"));
    s.pagMain->setCurrentWidget(s.tabWkt);
    EXPECT_TRUE(s.memWkt->toPlainText().isEmpty());
    EXPECT_FALSE(s.lblWktError->text().isEmpty());
    ExpectWktButtons(s, false, "field that does not read");
    // Back on the projected page a good value makes the text again.
    s.pagMain->setCurrentWidget(s.tabProjcs);
    s.edtProjcs[gppLatitudeOfOrigin]->setText(QStringLiteral("0"));
    s.pagMain->setCurrentWidget(s.tabWkt);
    EXPECT_TRUE(s.memWkt->toPlainText().startsWith(QStringLiteral("PROJCS[")));
    EXPECT_TRUE(s.lblWktError->text().isEmpty());
    ExpectWktButtons(s, true, "good text");
    s.btnOK->click();
  });
  EXPECT_EQ(result, mrOk);
  // The edited name is custom, and the catalogue's first system of the same definition answers
  // (25833 or its twin with the other axis order): no new system was made.
  auto *cs = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(setup.CS());
  ASSERT_NE(cs, nullptr);
  EXPECT_LT(cs->EPSG(), 7000000);
  EXPECT_EQ(cs->Geocs()->EPSG(), 4258);
  // The field shows degrees while the projection holds radians, so 15 degrees is expected as 15 *
  // pi / 180, with a small tolerance for rounding on the way through the text.
  EXPECT_NEAR(cs->Projection()->CentralMeridian(), 15 * M_PI / 180, 1e-12);
}

TEST(CsSetup, WktTextMustGiveASystemOfTheSameKind)
{
  const QString geographicWkt = TGIS_CSFactory::ByEPSG(4326)->FullWKT();
  const QString projectedWkt = TGIS_CSFactory::ByEPSG(32633)->FullWKT();
  TGIS_ControlCSSystemSetup setup(nullptr);
  const int result = RunSetup(setup, TGIS_CSFactory::ByEPSG(25833), [&](TGIS_ControlCSSystemSetup &s) {
    s.pagMain->setCurrentWidget(s.tabWkt);
    ExpectWktButtons(s, true, "the system's own text");
    // Three ways to fail: a text that reads well but gives a geographic system, a PROJCS that
    // breaks off, and something that is no WKT. The first is refused only because the dialog was
    // opened on a projected system.
    for (const QString &text : {geographicWkt, QStringLiteral("PROJCS[\"broken\""), QStringLiteral("nonsense")}) {
      s.memWkt->setPlainText(text);
      ExpectWktButtons(s, false, text.toStdString());
    }
    s.memWkt->setPlainText(projectedWkt);
    ExpectWktButtons(s, true, "another projected system");
    // The other pages follow the memo as soon as its text is good. Both systems are UTM zone 33,
    // so the central meridian stays at 15 degrees and the geographic system, going from 4258 to
    // 4326, shows the change.
    EXPECT_EQ(s.hlpGeocs().SelectedEPSG(), 4326);
    EXPECT_EQ(s.edtProjcs[gppCentralMeridian]->text(), GisLongitudeToDMS(15 * M_PI / 180));

    s.chkPretty->click();
    EXPECT_GT(s.memWkt->toPlainText().count(QLatin1Char('\n')), 5);
    EXPECT_EQ(s.memWkt->lineWrapMode(), QPlainTextEdit::NoWrap);
    s.btnOK->click();
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(setup.CS()->EPSG(), 32633);
}

TEST(CsSetup, ImportedFilesThatGiveNoSystemLeaveTheTextRed)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QByteArray projected = TGIS_CSFactory::ByEPSG(25833)->FullWKT().toLatin1();
  // Bytes from a formula, so that a failure can be repeated: the first are 13, 151 and 38. As 251
  // is prime, the 4096 bytes take every value from 0 to 250, zero bytes and bytes outside ASCII
  // among them.
  QByteArray random(4096, '\0');
  for (int i = 0; i < random.size(); ++i)
    random[i] = char((i * 7919 + 13) % 251);
  struct TCase
  {
    const char *Name;
    QByteArray Bytes;
    bool Valid;
  };
  // large.prj puts 1048577 spaces, one more than 1 MiB, before a text that is good by itself. A
  // UTF-8 byte order mark and line breaks after the commas must not matter. The two good files
  // come last, so they also show that the dialog recovers after four failures.
  const TCase cases[] = {
      {"empty.prj", QByteArray(), false},
      {"random.prj", random, false},
      {"truncated.prj", projected.left(projected.size() / 2), false},
      {"large.prj", QByteArray(1024 * 1024 + 1, ' ') + projected, false},
      {"bom.prj", QByteArray("\xEF\xBB\xBF") + projected, true},
      {"lines.prj", QByteArray(projected).replace(",", ",\r\n"), true},
  };
  for (const TCase &c : cases) {
    // The file is closed when it goes out of scope at the end of the pass, so its bytes are on
    // disk before the dialog reads them.
    QFile file(folder.filePath(QString::fromLatin1(c.Name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.Bytes);
  }
  TGIS_ControlCSSystemSetup setup(nullptr);
  RunSetup(setup, TGIS_CSFactory::ByEPSG(32633), [&](TGIS_ControlCSSystemSetup &s) {
    s.pagMain->setCurrentWidget(s.tabWkt);
    for (const TCase &c : cases) {
      // RunFileDialog takes the place of showing the file chooser, and the path it returns counts
      // as the person's choice. Comparing addresses makes sure that the open dialog was asked and
      // not the save dialog.
      s.RunFileDialog = [&](QFileDialog &_dialog) {
        EXPECT_EQ(&_dialog, s.dlgOpenWkt);
        return folder.filePath(QString::fromLatin1(c.Name));
      };
      s.btnOpenWkt->click();
      ExpectWktButtons(s, c.Valid, c.Name);
      if (c.Valid) {
        EXPECT_EQ(s.hlpGeocs().SelectedEPSG(), 4258) << c.Name;
      }
    }
    // A cancelled file dialog changes nothing.
    s.RunFileDialog = [](QFileDialog &) { return QString(); };
    // An empty path stands for Cancel. The buttons are expected on because lines.prj, the last
    // file imported, was good.
    s.btnOpenWkt->click();
    ExpectWktButtons(s, true, "cancelled");
    s.btnCancel->click();
  });
}

TEST(CsSetup, AnImportedSystemOfTheOtherKindIsTakenAndExportWritesIt)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString source = folder.filePath(QStringLiteral("geographic.prj"));
  TGIS_CSFactory::ByEPSG(4258)->SaveAsWKTFile(source);
  const QString plain = folder.filePath(QStringLiteral("plain.prj"));
  const QString pretty = folder.filePath(QStringLiteral("pretty.prj"));
  TGIS_ControlCSSystemSetup setup(nullptr);
  const int result = RunSetup(setup, TGIS_CSFactory::ByEPSG(32633), [&](TGIS_ControlCSSystemSetup &s) {
    s.pagMain->setCurrentWidget(s.tabWkt);
    s.RunFileDialog = [&](QFileDialog &) { return source; };
    s.btnOpenWkt->click();
    // A file may change the kind of system, unlike text typed into the memo: the dialog was opened
    // on a projected system, and now the geographic page replaces the projected one.
    EXPECT_TRUE(s.pagMain->isTabVisible(s.pagMain->indexOf(s.tabGeocs)));
    EXPECT_FALSE(s.pagMain->isTabVisible(s.pagMain->indexOf(s.tabProjcs)));
    ExpectWktButtons(s, true, "geographic file");
    s.RunFileDialog = [&](QFileDialog &_dialog) {
      EXPECT_EQ(&_dialog, s.dlgSaveWkt);
      return plain;
    };
    s.btnSaveWkt->click();
    // Pretty is switched on between the two exports, so the first file holds the plain text and
    // the second the text with line breaks. Both must read back as the very same catalogue object.
    s.chkPretty->click();
    s.RunFileDialog = [&](QFileDialog &) { return pretty; };
    s.btnSaveWkt->click();
    s.btnOK->click();
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(setup.CS()->EPSG(), 4258);
  for (const QString &path : {plain, pretty})
    EXPECT_EQ(TGIS_CSFactory::ByWKTFile(path), TGIS_CSFactory::ByEPSG(4258)) << path.toStdString();
  QFile written(pretty);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_GT(written.readAll().count('\n'), 5);
}

TEST(CsSetup, AGeographicSystemIsBuiltFromItsParts)
{
  TGIS_ControlCSSystemSetup setup(nullptr);
  const int result = RunSetup(setup, TGIS_CSFactory::ByEPSG(4326), [](TGIS_ControlCSSystemSetup &s) {
    EXPECT_FALSE(s.pagMain->isTabVisible(s.pagMain->indexOf(s.tabProjcs)));
    EXPECT_EQ(s.hlpGeocsDatum().SelectedEPSG(), 6326);
    EXPECT_EQ(s.hlpGeocsPrimem().SelectedEPSG(), 8901);
    EXPECT_EQ(s.hlpGeocsUnit().SelectedEPSG(), 9122);
    EXPECT_FALSE(s.edtGeocsName->isEnabled());
    // Changing one part means that the system is no longer 4326, so the dialog gives it a custom
    // name and opens the name field.
    s.hlpGeocsPrimem().ByEPSG(8903);  // Paris
    EXPECT_EQ(s.edtGeocsName->text(), QStringLiteral("Custom GCS"));
    EXPECT_TRUE(s.edtGeocsName->isEnabled());
    s.edtGeocsName->setText(QStringLiteral("WGS 84 from Paris"));
    // Return in the name field has to work like a click on OK; nothing else closes the dialog
    // here.
    QTest::keyClick(s.edtGeocsName, Qt::Key_Return);
  });
  EXPECT_EQ(result, mrOk);
  auto *made = dynamic_cast<TGIS_CSGeographicCoordinateSystem *>(setup.CS());
  ASSERT_NE(made, nullptr);
  EXPECT_GE(made->EPSG(), 7000000);
  EXPECT_EQ(made->PrimeMeridian()->EPSG(), 8903);
  // The name is written to WKT with its spaces as underscores.
  EXPECT_EQ(made->WKT(), QStringLiteral("WGS_84_from_Paris"));
}

TEST(CsSetup, TheNestedGeographicSetupChangesTheProjectedPageOnlyOnOK)
{
  TGIS_ControlCSSystemSetup setup(nullptr);
  RunSetup(setup, TGIS_CSFactory::ByEPSG(25833), [](TGIS_ControlCSSystemSetup &s) {
    // The callback for the nested dialog must be set before the click, because the click does not
    // return until that dialog has closed. The cast to a reference throws if another kind of
    // dialog comes up.
    CsWhenModal([](QDialog &_dialog) {
      auto &nested = dynamic_cast<TGIS_ControlCSSystemSetup &>(_dialog);
      EXPECT_EQ(nested.hlpGeocsDatum().SelectedEPSG(), 6258);
      nested.hlpGeocsPrimem().ByEPSG(8903);
      nested.btnCancel->click();
    });
    s.btnGeocs->click();
    EXPECT_EQ(s.hlpGeocs().SelectedEPSG(), 4258);

    CsWhenModal([](QDialog &_dialog) {
      auto &nested = dynamic_cast<TGIS_ControlCSSystemSetup &>(_dialog);
      nested.hlpGeocsPrimem().ByEPSG(8903);
      nested.btnOK->click();
    });
    s.btnGeocs->click();
    // Only the second nested run ended with OK. ETRS89 counted from Paris is not in the catalogue,
    // so a system was made for it and its code comes from the range starting at 7000000.
    EXPECT_GE(s.hlpGeocs().SelectedEPSG(), 7000000);
    s.btnCancel->click();
  });
}
