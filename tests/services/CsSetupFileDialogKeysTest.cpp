// The Setup's own Import... and Export... file dialogs, shown for real, take their own keys: the
// Setup's key preview (Esc cancels, Enter presses OK) stays out of them.
#include "services/GisControlCsSystemSetup.h"

#include "gis/cs/GisCsFactory.h"
#include "platform/vcl/Dialogs.h"
#include "tests/support/CsDialogTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// What the person saw of the file dialog the Setup opened, and what became of both windows.
struct TFileDialogSeen
{
  bool Shown = false;
  bool SetupVisibleAfter = false;
  bool FileDialogVisibleAfter = true;
};

// Once the file dialog the button opens is showing, _keys plays the person in it (the shown
// dialog, not a stand-in); the Setup is cancelled afterwards however the keys ended.
TFileDialogSeen PressInFileDialog(TGIS_ControlCSSystemSetup &_setup, QPushButton *_button,
                                  const std::function<void(QFileDialog &)> &_keys)
{
  TFileDialogSeen seen;
  CsWhenModal([&](QDialog &) {
    _setup.pagMain->setCurrentWidget(_setup.tabWkt);
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      seen.Shown = true;
      // Shown on a desktop, the file dialog is the active window, where the keys go.
      dialog->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
      _keys(*dialog);
      QApplication::processEvents();
      seen.FileDialogVisibleAfter = dialog->isVisible();
      seen.SetupVisibleAfter = _setup.isVisible();
      if (dialog->isVisible())
        dialog->reject();
    });
    _button->click();
    if (_setup.isVisible())
      _setup.btnCancel->click();
  });
  EXPECT_EQ(_setup.Execute(TGIS_CSFactory::ByEPSG(4326)), mrCancel);
  return seen;
}

// Types the path into the file dialog's name field as a person does, closes the completion list
// that typing opens (with Esc, as a person does) and presses Enter.
void TypeNameAndEnter(QFileDialog &_dialog, const QString &_path)
{
  auto *name = _dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  name->clear();
  QTest::keyClicks(name, _path);
  QApplication::processEvents();
  if (QWidget *completions = QApplication::activePopupWidget())
    QTest::keyClick(completions, Qt::Key_Escape);
  ASSERT_TRUE(_dialog.isVisible()) << "Esc closed the completion list only";
  QTest::keyClick(name, Qt::Key_Return);
}

} // namespace

TEST(CsSetupFileDialogKeys, EscClosesTheFileDialogAndLeavesTheSetupOpen)
{
  for (const bool importing : {true, false}) {
    TGIS_ControlCSSystemSetup setup(nullptr);
    QPushButton *button = importing ? setup.btnOpenWkt : setup.btnSaveWkt;
    const TFileDialogSeen seen = PressInFileDialog(setup, button, [](QFileDialog &_dialog) {
      QWidget *focus = _dialog.focusWidget() ? _dialog.focusWidget() : &_dialog;
      QTest::keyClick(focus, Qt::Key_Escape);
    });
    EXPECT_TRUE(seen.Shown) << importing;
    EXPECT_FALSE(seen.FileDialogVisibleAfter) << importing;
    EXPECT_TRUE(seen.SetupVisibleAfter) << importing;
  }
}

TEST(CsSetupFileDialogKeys, EnterInExportWritesTheTypedFile)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString target = folder.filePath(QStringLiteral("typed.prj"));
  TGIS_ControlCSSystemSetup setup(nullptr);
  const TFileDialogSeen seen =
      PressInFileDialog(setup, setup.btnSaveWkt, [&](QFileDialog &_dialog) { TypeNameAndEnter(_dialog, target); });
  EXPECT_TRUE(seen.Shown);
  EXPECT_FALSE(seen.FileDialogVisibleAfter);
  EXPECT_TRUE(seen.SetupVisibleAfter) << "Enter belongs to the file dialog, not to the Setup's OK";
  ASSERT_TRUE(QFile::exists(target));
  EXPECT_EQ(TGIS_CSFactory::ByWKTFile(target), TGIS_CSFactory::ByEPSG(4326));
}

TEST(CsSetupFileDialogKeys, EnterInImportReadsTheTypedFile)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString source = folder.filePath(QStringLiteral("source.prj"));
  TGIS_CSFactory::ByEPSG(4258)->SaveAsWKTFile(source);
  TGIS_ControlCSSystemSetup setup(nullptr);
  const TFileDialogSeen seen =
      PressInFileDialog(setup, setup.btnOpenWkt, [&](QFileDialog &_dialog) { TypeNameAndEnter(_dialog, source); });
  EXPECT_TRUE(seen.Shown);
  EXPECT_FALSE(seen.FileDialogVisibleAfter);
  EXPECT_TRUE(seen.SetupVisibleAfter);
  EXPECT_EQ(setup.hlpGeocsDatum().SelectedEPSG(), 6258) << "the pages show the file's system";
}
