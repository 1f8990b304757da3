/*
 * Builds the common parts of a picker dialog in two stages. The constructor makes the preview
 * panel; the derived class then makes its own side controls and hands them to FinishPicker, which
 * adds Reset, the standard buttons and the open dialog and lays everything out. RunOpenDialog
 * depends on the file kind and the dialog stored by FinishPicker, so it can run only after it.
 */
#include "ui/legend/GisControlPicker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

TGIS_ControlPicker::TGIS_ControlPicker(QWidget *_parent, const QString &_name) : TGIS_ControlDialog(_parent, _name)
{
  pnlMain = new QFrame(this);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  pnlMain->setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void TGIS_ControlPicker::FitIntoPanel(QLayout *_layout)
{
  const int frame = pnlMain->frameWidth();
  _layout->setContentsMargins(frame, frame, frame, frame);
}

QPushButton *TGIS_ControlPicker::MakeSideButton(TGIS_MessageId _caption, const char *_name)
{
  auto *button = new QPushButton(GisLocalizedText(_caption), this);
  button->setObjectName(QLatin1String(_name));
  button->setAutoDefault(false);
  return button;
}

void TGIS_ControlPicker::FinishPicker(const QList<QWidget *> &_sideTop, TvoxFileKind _kind, const QString &_filter,
                                      std::function<void()> _onReset)
{
  FFileKind = _kind;
  btnReset = MakeSideButton(GIS_RS_BTN_RESET, "btnReset");
  connect(btnReset, &QPushButton::clicked, this, std::move(_onReset));
  QDialogButtonBox *buttons = MakeStandardButtons();
  dlgOpen = MakeOpenFileDialog(_filter);
  // Comes last, since the layout places btnReset and the button box made just above.
  LayOutPicker(_sideTop, buttons);
}

QString TGIS_ControlPicker::RunOpenDialog()
{
  // With nothing selected, value(0) gives an empty path. That, like a file that no longer exists,
  // fails isFile and passes an empty folder on.
  const QFileInfo held(dlgOpen->selectedFiles().value(0));
  if (!voxExecFileDialog(*dlgOpen, FFileKind, held.isFile() ? held.absolutePath() : QString()))
    return QString();
  // constFirst needs a non-empty list, so it is read only after the dialog was accepted.
  return dlgOpen->selectedFiles().constFirst();
}

QFileDialog *TGIS_ControlPicker::MakeOpenFileDialog(const QString &_filter)
{
  auto *dialog = new QFileDialog(this);
  dialog->setObjectName(QStringLiteral("dlgOpen"));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilters(GisDialogNameFilters(_filter));
  return dialog;
}

void TGIS_ControlPicker::LayOutPicker(const QList<QWidget *> &_sideTop, QWidget *_buttons)
{
  auto *side = new QVBoxLayout;
  for (QWidget *widget : _sideTop)
    side->addWidget(widget);
  side->addStretch();
  side->addWidget(btnReset);
  // Installing the grid on the dialog makes the dialog the parent of the widgets placed in it,
  // including those of the nested side column.
  auto *layout = new QGridLayout(this);
  layout->addWidget(pnlMain, 0, 0);
  layout->addLayout(side, 0, 1);
  layout->addWidget(_buttons, 1, 0, 1, 2);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
