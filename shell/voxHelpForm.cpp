/*
 * Shows a PDF file in a dialog and keeps its pages as wide as the window. The constructor builds
 * the viewer and the two actions but loads nothing; the file is read in showEvent, so another file
 * name must be set before the form is shown. Showing and resizing both trigger the zoom action,
 * which leaves the fitting in one place.
 */
#include "shell/voxHelpForm.h"

#include "app/voxProgramFile.h"

#include <QAction>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfView>
#include <QTimer>
#include <QVBoxLayout>

TvoxHelpForm::TvoxHelpForm(QWidget *parent)
  : QDialog(parent), FDocument(new QPdfDocument(this)), FPdfHelp(new QPdfView(this)),
    FZoomFitWidth(new QAction(QStringLiteral("Zoom to page width"), this)),
    FClose(new QAction(QStringLiteral("Close"), this)), FHelpFileName(HelpDocumentFileName())
{
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Help"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  resize(680, 709);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FPdfHelp->setFrameShape(QFrame::NoFrame);
  FPdfHelp->setPageMode(QPdfView::PageMode::MultiPage);
  FPdfHelp->setDocument(FDocument);
  layout->addWidget(FPdfHelp);

  QObject::connect(FZoomFitWidth, &QAction::triggered, this,
                   [this] { FPdfHelp->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
  FClose->setShortcut(QKeySequence(Qt::Key_Escape));
  QObject::connect(FClose, &QAction::triggered, this, &QWidget::close);
  addAction(FZoomFitWidth);
  addAction(FClose);
}

TvoxHelpForm::~TvoxHelpForm() = default;

void TvoxHelpForm::showEvent(QShowEvent *event)
{
  QDialog::showEvent(event);
  // The file is loaded anew at each show event. The cheap test for an existing file comes first,
  // so the loader never sees a missing one.
  if (!QFileInfo(FHelpFileName).isFile() || FDocument->load(FHelpFileName) != QPdfDocument::Error::None) {
    // Closed once shown, so that a modal run ends as well.
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  FZoomFitWidth->trigger();
}

void TvoxHelpForm::resizeEvent(QResizeEvent *event)
{
  QDialog::resizeEvent(event);
  FZoomFitWidth->trigger();
}

QString HelpDocumentFileName()
{
  return ActualExePath() + QStringLiteral("bin/") + ActualExeNameWoExt() + QStringLiteral(".pdf");
}
