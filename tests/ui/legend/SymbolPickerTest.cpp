/*
 * Drives the symbol picker dialog the way a user would, by clicks and keys on its widgets, and
 * checks the symbol it ends up with. Execute blocks until the dialog closes, so a test hands over
 * its step beforehand through OnModalDialog, and the step runs while the dialog is open.
 * RunSymbolDialog wraps that sequence and confirms with OK, after which a test can check what the
 * closed dialog still holds. Preview checks go through the dialog's map control, either to the
 * parameters of its first layer or to the pixels it has drawn.
 */
#include "gis/core/GisColors.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisSymbolFont.h"
#include "gis/render/GisSymbolLineEx.h"
#include "gis/render/GisSymbolPicture.h"
#include "gis/render/GisSymbols.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/vcl/Graphic.h"
#include "gis/vector/GisShape.h"
#include "tests/ui/legend/PickerTestSupport.h"
#include "ui/legend/GisControlLegendFNT.h"
#include "ui/legend/GisControlLegendSYM.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString SymbolFixture(const char *_name)
{
  // The fixtures macro must expand to a string literal, because it is joined to "/legend/" at
  // compile time.
  return QStringLiteral(CARTEVA_TEST_FIXTURES "/legend/") + QLatin1String(_name);
}

// The file is closed, and so flushed, when the local QFile is destroyed on return; callers
// therefore get a path whose bytes are already on disk. The file lives only as long as the
// caller's temporary folder.
QString WriteSymbolFile(const QTemporaryDir &_folder, const char *_name, const QByteArray &_bytes)
{
  const QString path = _folder.filePath(QLatin1String(_name));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(_bytes);
  return path;
}

QString WriteSymbolPicture(const QTemporaryDir &_folder)
{
  // RGB32 carries no alpha channel, so the picture itself brings no transparency into the tests.
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  const QString path = _folder.filePath(QStringLiteral("marker.png"));
  picture.save(path);
  return path;
}

// Gives nullptr both for an empty preview and for a first item that is not a vector layer. The
// layer still belongs to the map control, so the pointer must not be deleted or kept beyond the
// dialog.
TGIS_LayerVector *SymbolPreviewLayer(TGIS_ControlLegendSYM &_dialog)
{
  return _dialog.GIS->Items().empty() ? nullptr : dynamic_cast<TGIS_LayerVector *>(_dialog.GIS->Items()[0].get());
}

// How many pixels of the preview differ from its background once it has been drawn.
int SymbolPreviewInk(TGIS_ControlLegendSYM &_dialog)
{
  // Declared outside the polled lambda so that the last count survives it; a preview that stays
  // blank for 3000 ms gives 0.
  int ink = 0;
  (void)QTest::qWaitFor([&] {
    const QImage &surface = _dialog.GIS->Surface();
    if (surface.isNull())
      return false;
    // The top left pixel stands for the background, which requires a symbol that leaves that
    // corner free.
    const QRgb background = surface.pixel(0, 0);
    // Each poll counts afresh; without the reset, pixels from earlier polls would be added again.
    ink = 0;
    for (int y = 0; y < surface.height(); ++y)
      for (int x = 0; x < surface.width(); ++x)
        ink += surface.pixel(x, y) != background ? 1 : 0;
    return ink > 0;
  }, 3000);
  return ink;
}

// Opens the dialog on the name, runs the step inside it, and confirms it.
void RunSymbolDialog(TGIS_ControlLegendSYM &_dialog, const QString &_name,
                     const std::function<void(TGIS_ControlLegendSYM &)> &_step)
{
  // A failed ASSERT inside the step returns from the step alone, so OK is still clicked and
  // Execute does not hang.
  OnModalDialog(QStringLiteral("GIS_ControlLegendSYM"), [&_dialog, _step](QDialog *) {
    _step(_dialog);
    QTest::mouseClick(_dialog.btnOK, Qt::LeftButton);
  });
  EXPECT_EQ(_dialog.Execute(_name), QDialog::Accepted);
}

} // namespace

TEST(SymbolPicker, TransparentFollowsThePictureName)
{
  QTemporaryDir folder;
  const QString picture = WriteSymbolPicture(folder);
  const auto transparent = [](TGIS_SymbolAbstract *symbol) {
    // The cast gives nullptr for no symbol and for other kinds of symbol, so both count as not
    // transparent.
    auto *pictureSymbol = dynamic_cast<TGIS_SymbolPicture *>(symbol);
    return pictureSymbol && pictureSymbol->Picture()->Transparent();
  };
  TGIS_ControlLegendSYM dialog;
  TGIS_SymbolAbstract *opaque = nullptr;
  RunSymbolDialog(dialog, picture + QStringLiteral("?TRUE"), [&](TGIS_ControlLegendSYM &d) {
    EXPECT_TRUE(d.chkTransparent->isChecked());
    EXPECT_TRUE(d.chkTransparent->isEnabled());
    EXPECT_TRUE(transparent(d.Symbol()));
    QTest::mouseClick(d.chkTransparent, Qt::LeftButton);
    EXPECT_FALSE(d.chkTransparent->isChecked());
    // The same file without the parameter: the list's symbol of the bare name.
    opaque = d.Symbol();
    // Compares pointers, not names: the dialog must hold the very object the shared list returns
    // for the bare path.
    EXPECT_EQ(opaque, GlobalSymbolList()->Prepare(picture));
    EXPECT_FALSE(transparent(opaque));
    // The action toggles it back.
    d.actTransparent->trigger();
    EXPECT_TRUE(d.chkTransparent->isChecked());
    EXPECT_TRUE(transparent(d.Symbol()));
  });
  EXPECT_TRUE(transparent(dialog.Symbol()));
  // The transparent and opaque forms are separate symbols, though the next check shows the name
  // without its parameter.
  EXPECT_NE(dialog.Symbol(), opaque);
  EXPECT_EQ(dialog.Symbol()->Name(), picture);
}

TEST(SymbolPicker, PictureWithoutParameterOpensOpaque)
{
  QTemporaryDir folder;
  const QString picture = WriteSymbolPicture(folder);
  TGIS_ControlLegendSYM dialog;
  RunSymbolDialog(dialog, picture, [](TGIS_ControlLegendSYM &d) {
    EXPECT_FALSE(d.chkTransparent->isChecked());
    EXPECT_TRUE(d.actTransparent->isEnabled());
  });
}

TEST(SymbolPicker, ResetGivesNoSymbol)
{
  TGIS_ControlLegendSYM dialog;
  RunSymbolDialog(dialog, SymbolFixture("star.svg"), [](TGIS_ControlLegendSYM &d) {
    // Makes sure there is a symbol to clear, otherwise the reset would prove nothing.
    ASSERT_NE(d.Symbol(), nullptr);
    QTest::mouseClick(d.btnReset, Qt::LeftButton);
    EXPECT_EQ(d.Symbol(), nullptr);
    EXPECT_TRUE(d.lblNone->isVisible());
    EXPECT_EQ(d.lblNone->text(), QStringLiteral("None"));
    EXPECT_FALSE(d.actTransparent->isEnabled());
  });
  EXPECT_EQ(dialog.Symbol(), nullptr);
}

TEST(SymbolPicker, DrawingShowsAsAMarkerHalfThePreviewWide)
{
  TGIS_ControlLegendSYM dialog;
  RunSymbolDialog(dialog, SymbolFixture("star.svg"), [](TGIS_ControlLegendSYM &d) {
    EXPECT_TRUE(d.GIS->isVisible());
    EXPECT_FALSE(d.chkTransparent->isEnabled());
    TGIS_LayerVector *layer = SymbolPreviewLayer(d);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Params()->Marker()->Symbol(), d.Symbol());
    // A negative size is in pixels. The halving is integer division, so a preview 101 wide expects
    // -50.
    EXPECT_EQ(layer->Params()->Marker()->Size(), -(d.GIS->width() / 2));
    EXPECT_EQ(layer->Params()->Marker()->Color(), GIS_RENDER_COLOR);
    EXPECT_EQ(layer->GetShape(1)->ShapeType(), gisShapeTypePoint);
    EXPECT_GT(SymbolPreviewInk(d), 400);
  });
}

TEST(SymbolPicker, LineProgramShowsAsALineThreePixelsWide)
{
  TGIS_ControlLegendSYM dialog;
  RunSymbolDialog(dialog, SymbolFixture("dashes.sym"), [](TGIS_ControlLegendSYM &d) {
    ASSERT_NE(dynamic_cast<TGIS_SymbolLineEx *>(d.Symbol()), nullptr);
    TGIS_LayerVector *layer = SymbolPreviewLayer(d);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetShape(1)->ShapeType(), gisShapeTypeArc);
    EXPECT_EQ(layer->Params()->Line()->Symbol(), d.Symbol());
    EXPECT_EQ(layer->Params()->Line()->Width(), -3);
    EXPECT_GT(SymbolPreviewInk(d), 0);
  });
}

// Names and files that give no symbol: the dialog shows "None" and reports nothing.
TEST(SymbolPicker, UnreadableSymbolsGiveNone)
{
  QTemporaryDir folder;
  const QString picture = WriteSymbolPicture(folder);
  QFile png(picture);
  png.open(QIODevice::ReadOnly);
  // The valid picture is read back so that its first half can serve as a file that starts
  // correctly and breaks off.
  const QByteArray pngBytes = png.readAll();
  const QByteArray noise = QByteArray::fromHex("8f13c2aa0051ff7e3d29b0c4e1d8");
  const QString cases[] = {
      WriteSymbolFile(folder, "unknown.xyz", noise),
      WriteSymbolFile(folder, "noise.svg", noise),
      WriteSymbolFile(folder, "cut.svg", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" wid"),
      WriteSymbolFile(folder, "cut.sym", "FOR(100%) DRAW(10,"),
      WriteSymbolFile(folder, "noise.sym", noise),
      WriteSymbolFile(folder, "cut.png", pngBytes.left(pngBytes.size() / 2)),
      WriteSymbolFile(folder, "noise.png", noise),
      WriteSymbolFile(folder, "noise.bmp", noise),
      WriteSymbolFile(folder, "noise.jpg", QByteArray::fromHex("ffd8ffe000104a464946") + noise),
      SymbolFixture("huge.png"),
      folder.filePath(QStringLiteral("missing.png")),
  };
  for (const QString &name : cases) {
    SCOPED_TRACE(name.toStdString());
    // A new dialog for each name, so no symbol carries over from the previous case.
    TGIS_ControlLegendSYM dialog;
    RunSymbolDialog(dialog, name, [](TGIS_ControlLegendSYM &d) {
      EXPECT_EQ(d.Symbol(), nullptr);
      EXPECT_TRUE(d.lblNone->isVisible());
    });
    EXPECT_EQ(dialog.Symbol(), nullptr);
    // Would catch a message box left open after the picker has closed.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST(SymbolPicker, NameWithSeveralParametersIsTakenUpToTheFirst)
{
  QTemporaryDir folder;
  const QString picture = WriteSymbolPicture(folder);
  TGIS_ControlLegendSYM dialog;
  RunSymbolDialog(dialog, picture + QStringLiteral("?TRUE?X?Y"), [&picture](TGIS_ControlLegendSYM &d) {
    // Repeats the check on the open dialog, where a symbol is already set. Only the start of the
    // name is compared, so the test does not fix what may follow the path.
    d.SetSymbolByName(picture + QStringLiteral("?A?B"));
    ASSERT_NE(d.Symbol(), nullptr);
    EXPECT_TRUE(d.Symbol()->Name().startsWith(picture));
  });
}

TEST(SymbolPicker, FileButtonTakesTheChosenFile)
{
  TGIS_ControlLegendSYM dialog;
  RunSymbolDialog(dialog, QString(), [](TGIS_ControlLegendSYM &d) {
    EXPECT_EQ(d.Symbol(), nullptr);
    // Registered before the click, because the click does not return until the file dialog has
    // closed.
    OnModalDialog(QStringLiteral("dlgOpen"), [](QDialog *open) {
      auto *files = static_cast<QFileDialog *>(open);
      EXPECT_TRUE(files->nameFilters().first().startsWith(QStringLiteral("All Supported Files (*.cgm *.bmp")));
      PickFileInDialog(*files, SymbolFixture("star.svg"));
      open->accept(); // QDialog's accept runs the file dialog's own
    });
    QTest::mouseClick(d.btnFile, Qt::LeftButton);
    ASSERT_NE(d.Symbol(), nullptr);
    EXPECT_TRUE(d.Symbol()->Name().endsWith(QStringLiteral("/star.svg")));
  });
}

TEST(SymbolPicker, FontButtonTakesTheFontCharacter)
{
  TGIS_ControlLegendSYM dialog;
  RunSymbolDialog(dialog, QStringLiteral("Wingdings:74:NORMAL"), [](TGIS_ControlLegendSYM &d) {
    ASSERT_NE(dynamic_cast<TGIS_SymbolFont *>(d.Symbol()), nullptr);
    OnModalDialog(QStringLiteral("GIS_ControlLegendFNT"), [](QDialog *font) {
      auto *fonts = static_cast<TGIS_ControlLegendFNT *>(font);
      // Opened on the current font symbol.
      EXPECT_EQ(fonts->lstFonts->currentItem()->text(), QStringLiteral("Wingdings"));
      // The character list starts at code 32, so code 74 sits in row 42, and row 193 chosen below
      // gives code 225.
      EXPECT_EQ(fonts->lstChars->currentRow(), 74 - 32);
      fonts->lstChars->setCurrentRow(225 - 32);
      QTest::mouseClick(fonts->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(d.btnFont, Qt::LeftButton);
    ASSERT_NE(d.Symbol(), nullptr);
    EXPECT_EQ(d.Symbol()->Name(), QStringLiteral("Wingdings:225:NORMAL"));
    TGIS_LayerVector *layer = SymbolPreviewLayer(d);
    ASSERT_NE(layer, nullptr);
    // Black, which the style keeps as $010101; drawings and pictures take the render colour.
    EXPECT_NE(layer->Params()->Marker()->Color(), GIS_RENDER_COLOR);
    // The mask drops the lowest bit of each channel, so both 0x000000 and 0x010101 pass while
    // 0x020202 fails.
    EXPECT_EQ(layer->Params()->Marker()->Color() & 0xFEFEFE, 0U);
  });
}

TEST(SymbolPicker, HelpAsksWithTheDialogsName)
{
  QStringList asked;
  TGIS_ControlLegendSYM dialog;
  // Does not use RunSymbolDialog, since this dialog is left with Escape and must report Rejected.
  // F1 has to come first, while the dialog is still open.
  OnModalDialog(QStringLiteral("GIS_ControlLegendSYM"), [&dialog](QDialog *) {
    EXPECT_TRUE(dialog.btnHelp->isVisible());
    QTest::keyClick(&dialog, Qt::Key_F1);
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(dialog.Execute(QString(), [&asked](QObject *, const QString &name) { asked << name; }), QDialog::Rejected);
  // Comparing the whole list also proves that help was asked for exactly once.
  EXPECT_EQ(asked, QStringList{QStringLiteral("GIS_ControlLegendSYM")});
}
