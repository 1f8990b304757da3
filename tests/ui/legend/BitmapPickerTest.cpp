/*
 * Drives the bitmap dialog as a user would: a test writes whole or broken picture files into a
 * temporary folder and runs the dialog on a path, and the step it hands to RunBitmapDialog checks
 * the dialog while it is open, before OK is clicked. The bitmap and its path are then read from
 * the dialog object, which outlives its closing. The last test does without the modal run and sets
 * the bitmap directly.
 */
#include "gis/core/GisBitmap.h"
#include "tests/ui/legend/PickerTestSupport.h"
#include "ui/legend/GisControlLegendBMP.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString WriteBitmapFile(const QTemporaryDir &_folder, const char *_name, const QByteArray &_bytes)
{
  const QString path = _folder.filePath(QLatin1String(_name));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(_bytes);
  return path;
}

QString WriteBitmapPicture(const QTemporaryDir &_folder, const char *_name)
{
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  const QString path = _folder.filePath(QLatin1String(_name));
  // With no format given, save takes it from the suffix, so this one helper makes both PNG and BMP
  // files.
  picture.save(path);
  return path;
}

bool BitmapShowsNone(const TGIS_ControlLegendBMP &_dialog)
{
  return _dialog.imgBitmap->text() == QStringLiteral("None") && _dialog.imgBitmap->pixmap().isNull();
}

void RunBitmapDialog(TGIS_ControlLegendBMP &_dialog, const QString &_path,
                     const std::function<void(TGIS_ControlLegendBMP &)> &_step)
{
  // Set up before Execute, which returns only once the dialog is closed: the step and the click on
  // OK have to run inside it.
  OnModalDialog(QStringLiteral("GIS_ControlLegendBMP"), [&_dialog, _step](QDialog *) {
    _step(_dialog);
    QTest::mouseClick(_dialog.btnOK, Qt::LeftButton);
  });
  EXPECT_EQ(_dialog.Execute(_path), QDialog::Accepted);
}

} // namespace

TEST(BitmapPicker, ShowsTheBitmapOfTheFile)
{
  QTemporaryDir folder;
  const QString path = WriteBitmapPicture(folder, "pattern.png");
  TGIS_ControlLegendBMP dialog;
  RunBitmapDialog(dialog, path, [](TGIS_ControlLegendBMP &d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Bitmap"));
    EXPECT_FALSE(BitmapShowsNone(d));
  });
  ASSERT_NE(dialog.Bitmap(), nullptr);
  EXPECT_EQ(dialog.Bitmap()->size(), QSize(8, 8));
  EXPECT_EQ(dialog.Bitmap()->Path(), path);
}

// Paths that give no bitmap: the dialog shows "None" and reports nothing.
TEST(BitmapPicker, UnreadableFilesGiveNone)
{
  QTemporaryDir folder;
  const QString png = WriteBitmapPicture(folder, "whole.png");
  QFile whole(png);
  whole.open(QIODevice::ReadOnly);
  const QByteArray pngBytes = whole.readAll();
  const QByteArray noise = QByteArray::fromHex("8f13c2aa0051ff7e3d29b0c4e1d8");
  // The cut file keeps just the first half of a PNG; noise.png and noise.bmp hold the same bytes
  // and differ only in suffix.
  const QString cases[] = {
      QString(),
      folder.filePath(QStringLiteral("missing.bmp")),
      WriteBitmapFile(folder, "cut.png", pngBytes.left(pngBytes.size() / 2)),
      WriteBitmapFile(folder, "noise.png", noise),
      WriteBitmapFile(folder, "noise.bmp", noise),
      WriteBitmapFile(folder, "noise.jpg", QByteArray::fromHex("ffd8ffe000104a464946") + noise),
      QStringLiteral(CARTEVA_TEST_FIXTURES "/legend/huge.png"),
  };
  for (const QString &path : cases) {
    SCOPED_TRACE(path.toStdString());
    // A new dialog for each path, so that nothing left by one case can decide the next.
    TGIS_ControlLegendBMP dialog;
    RunBitmapDialog(dialog, path, [](TGIS_ControlLegendBMP &d) { EXPECT_TRUE(BitmapShowsNone(d)); });
    EXPECT_EQ(dialog.Bitmap(), nullptr);
  }
}

TEST(BitmapPicker, ResetAndSelect)
{
  QTemporaryDir folder;
  const QString first = WriteBitmapPicture(folder, "first.png");
  const QString second = WriteBitmapPicture(folder, "second.bmp");
  TGIS_ControlLegendBMP dialog;
  RunBitmapDialog(dialog, first, [&second](TGIS_ControlLegendBMP &d) {
    // Reset takes effect at once, without waiting for OK.
    QTest::mouseClick(d.btnReset, Qt::LeftButton);
    EXPECT_EQ(d.Bitmap(), nullptr);
    EXPECT_TRUE(BitmapShowsNone(d));
    // The handler has to be in place before the click on Select, which returns only after the file
    // dialog has closed; the label is checked right after it.
    OnModalDialog(QStringLiteral("dlgOpen"), [&second](QDialog *open) {
      auto *files = static_cast<QFileDialog *>(open);
      EXPECT_TRUE(files->nameFilters().first().startsWith(QStringLiteral("All Supported Files (*.bmp *.jpg *.png)")));
      PickFileInDialog(*files, second);
      open->accept(); // QDialog's accept runs the file dialog's own
    });
    QTest::mouseClick(d.btnSelect, Qt::LeftButton);
    EXPECT_FALSE(BitmapShowsNone(d));
  });
  ASSERT_NE(dialog.Bitmap(), nullptr);
  EXPECT_EQ(dialog.Bitmap()->Path(), second) << dialog.Bitmap()->Path().toStdString();
}

TEST(BitmapPicker, WritingABitmapCopiesIt)
{
  TGIS_ControlLegendBMP dialog;
  TGIS_Bitmap source;
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(Qt::red);
  source.Assign(picture);
  dialog.SetBitmap(&source);
  ASSERT_NE(dialog.Bitmap(), nullptr);
  // The addresses differ while the size agrees, so the dialog holds a bitmap of its own; the
  // unequal sides, 4 by 3, would show a swap of width and height.
  EXPECT_NE(dialog.Bitmap(), &source);
  EXPECT_EQ(dialog.Bitmap()->size(), QSize(4, 3));
  EXPECT_FALSE(BitmapShowsNone(dialog));
  dialog.SetBitmap(nullptr);
  EXPECT_EQ(dialog.Bitmap(), nullptr);
  EXPECT_TRUE(BitmapShowsNone(dialog));
}
