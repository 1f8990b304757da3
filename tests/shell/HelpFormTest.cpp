/*
 * Checks the help window's default document name, its look and zoom with a real two-page PDF, and
 * that it closes itself when the document is missing or unreadable. The windows free themselves on
 * closing, so the tests hold them in a QPointer, which turns null on deletion, and run the pending
 * events before looking.
 */
#include "shell/voxHelpForm.h"

#include "app/voxProgramFile.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString MakePdf(const QTemporaryDir &folder)
{
  const QString fileName = folder.filePath(QStringLiteral("help.pdf"));
  QPdfWriter writer(fileName);
  // Declared after the writer, so it is destroyed first and ends the painting while the writer
  // still exists; the file is complete when the caller gets its name.
  QPainter painter(&writer);
  painter.drawText(100, 100, QStringLiteral("Carteva Help"));
  writer.newPage();
  painter.drawText(100, 100, QStringLiteral("Page two"));
  return fileName;
}

void ProcessPendingEvents()
{
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    // processEvents called outside a running event loop leaves deferred deletions waiting, so they
    // are sent explicitly. Further rounds catch events posted while handling earlier ones.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

} // namespace

TEST(HelpForm, TheHelpDocumentFollowsTheProgramFilesName)
{
  EXPECT_EQ(HelpDocumentFileName(), ActualExePath() + QStringLiteral("bin/test_shell.pdf"));
  TvoxHelpForm form;
  EXPECT_EQ(form.HelpFileName(), HelpDocumentFileName());
}

TEST(HelpForm, ShowsTheDocumentAtPageWidth)
{
  QTemporaryDir folder;
  QWidget mainWindow;
  QPointer<TvoxHelpForm> form = new TvoxHelpForm(&mainWindow);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Help"));
  EXPECT_EQ(form->size(), QSize(680, 709));
  EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_EQ(form->actClose()->text(), QStringLiteral("Close"));
  EXPECT_EQ(form->actClose()->shortcut(), QKeySequence(Qt::Key_Escape));

  form->SetHelpFileName(MakePdf(folder));
  form->show();
  ProcessPendingEvents();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->pdfHelp()->document()->status(), QPdfDocument::Status::Ready);
  EXPECT_EQ(form->pdfHelp()->document()->pageCount(), 2);
  EXPECT_EQ(form->pdfHelp()->zoomMode(), QPdfView::ZoomMode::FitToWidth);

  // Leaves the page-width mode on purpose, so that finding it again below proves the resize
  // restored it.
  form->pdfHelp()->setZoomMode(QPdfView::ZoomMode::Custom);
  form->resize(500, 600);
  ProcessPendingEvents();
  EXPECT_EQ(form->pdfHelp()->zoomMode(), QPdfView::ZoomMode::FitToWidth);

  form->actClose()->trigger();  // Escape
  ProcessPendingEvents();
  EXPECT_FALSE(form);  // closing frees it
}

TEST(HelpForm, ClosesAtOnceWithoutItsDocument)
{
  QTemporaryDir folder;
  const QString notPdf = folder.filePath(QStringLiteral("broken.pdf"));
  QFile file(notPdf);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a PDF");
  file.close();
  for (const QString &fileName : {folder.filePath(QStringLiteral("missing.pdf")), notPdf}) {
    QPointer<TvoxHelpForm> form = new TvoxHelpForm;
    form->SetHelpFileName(fileName);
    // If the window did not close itself, this call would never return and the test would hang.
    const int result = form->exec();  // a modal run ends by itself
    EXPECT_EQ(result, QDialog::Rejected);
    ProcessPendingEvents();
    EXPECT_FALSE(form) << fileName.toStdString();
  }
}
