#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QPdfDocument;
class QPdfView;

// The help window: the program's PDF help document at the width of the window. Shown modally by
// the main window's help action; it closes at once when the document is missing, Escape closes
// it, and closing frees it.
class TvoxHelpForm : public QDialog
{
public:
  explicit TvoxHelpForm(QWidget *parent = nullptr);
  ~TvoxHelpForm() override;

  QPdfView *pdfHelp() const { return FPdfHelp; }
  QAction *actPDFViewerZoomFitWidth() const { return FZoomFitWidth; }
  QAction *actClose() const { return FClose; }

  // The document shown; HelpDocumentFileName() unless set otherwise.
  const QString &HelpFileName() const { return FHelpFileName; }
  void SetHelpFileName(const QString &value) { FHelpFileName = value; }

protected:
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  QPdfDocument *FDocument;
  QPdfView *FPdfHelp;
  QAction *FZoomFitWidth;
  QAction *FClose;
  QString FHelpFileName;
};

// The help document: the program's folder, "bin/", and the program file's name with the
// extension ".pdf" in place of its own.
QString HelpDocumentFileName();
