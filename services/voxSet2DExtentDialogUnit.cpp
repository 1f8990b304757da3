#include "services/voxSet2DExtentDialogUnit.h"

#include "platform/rtl/Exception.h"
#include "services/voxCoordinateSystemUtils.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TvoxFloatSpinEdit::TvoxFloatSpinEdit(QWidget *AParent) : QDoubleSpinBox(AParent)
{
  // The value is kept as given: the spin box rounds to its decimals, so allow all a double has.
  setDecimals(323);
  setRange(-GIS_WHOLE_WORLD_BOUND, GIS_WHOLE_WORLD_BOUND);
  setAccelerated(true);
  setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
  setKeyboardTracking(false);
  // A longer value asks the layout for more room.
  connect(this, &QDoubleSpinBox::textChanged, this, [this] { updateGeometry(); });
}

QSize TvoxFloatSpinEdit::sizeHint() const
{
  return WidenedToValue(QDoubleSpinBox::sizeHint());
}

QSize TvoxFloatSpinEdit::minimumSizeHint() const
{
  return WidenedToValue(QDoubleSpinBox::minimumSizeHint());
}

QSize TvoxFloatSpinEdit::WidenedToValue(const QSize &AHint) const
{
  // Measured as the spin box measures its limits: the text and a space, room for the cursor, and
  // the frame and arrows the style adds.
  const int textWidth = fontMetrics().horizontalAdvance(text() + QLatin1Char(' ')) + 2;
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  const QSize fitted = style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(textWidth, AHint.height()), this);
  return {std::max(AHint.width(), fitted.width()), AHint.height()};
}

QString TvoxFloatSpinEdit::textFromValue(double AValue) const
{
  QString text = locale().toString(AValue, 'g', 15);
  text.remove(locale().groupSeparator());
  return text;
}

double TvoxFloatSpinEdit::valueFromText(const QString &AText) const
{
  return locale().toDouble(AText.trimmed());
}

QValidator::State TvoxFloatSpinEdit::validate(QString &AText, int &APos) const
{
  Q_UNUSED(APos);
  const QString text = AText.trimmed();
  if (text.isEmpty() || text == QStringLiteral("-") || text == QStringLiteral("+"))
    return QValidator::Intermediate;
  bool ok = false;
  const double value = locale().toDouble(text, &ok);
  if (!ok) {
    // A number still being typed ("1e", "2,") may become valid; anything else is refused.
    for (const QChar c : text)
      if (!c.isDigit() && c != locale().decimalPoint().front() && c != u'e' && c != u'E' && c != u'-' &&
          c != u'+')
        return QValidator::Invalid;
    return QValidator::Intermediate;
  }
  if (!std::isfinite(value))
    return QValidator::Invalid;
  return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

namespace {
const QSize DialogMinimumSize(500, 270);
} // namespace

TvoxSet2DExtentDialog::TvoxSet2DExtentDialog(QWidget *AOwner) : QDialog(AOwner)
{
  setWindowTitle(QStringLiteral("Set 2D extent"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setMinimumSize(DialogMinimumSize);

  auto makeEdit = [this](const QString &hint) {
    auto *edit = new TvoxFloatSpinEdit(this);
    edit->setObjectName(QStringLiteral("spe") + hint);
    edit->setToolTip(hint);
    connect(edit, &QDoubleSpinBox::textChanged, this, [this] { FitMinimumSizeToEditors(); });
    return edit;
  };
  speXMin = makeEdit(QStringLiteral("XMin"));
  speYMin = makeEdit(QStringLiteral("YMin"));
  speXMax = makeEdit(QStringLiteral("XMax"));
  speYMax = makeEdit(QStringLiteral("YMax"));
  frmMapExtent = new QFrame(this);
  frmMapExtent->setFrameShape(QFrame::Box);
  frmMapExtent->setToolTip(QStringLiteral("Map extent"));
  frmMapExtent->setMinimumSize(120, 60);

  FSides = new QGridLayout;
  FSides->addWidget(speYMax, 0, 1);
  FSides->addWidget(speXMin, 1, 0);
  FSides->addWidget(frmMapExtent, 1, 1);
  FSides->addWidget(speXMax, 1, 2);
  FSides->addWidget(speYMin, 2, 1);
  FSides->setRowStretch(1, 1);
  FSides->setColumnStretch(1, 1);

  btnSet = new QPushButton(QStringLiteral("Set"), this);
  btnSet->setToolTip(QStringLiteral("Set"));
  btnSet->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setToolTip(QStringLiteral("Cancel"));
  connect(btnSet, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSet);
  buttons->addWidget(btnCancel);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(FSides, 1);
  layout->addLayout(buttons);

  // Each side's new value bounds the opposite side, so the reader cannot cross min over max.
  connect(speXMin, &QDoubleSpinBox::valueChanged, this, [this](double v) { speXMax->setMinimum(v); });
  connect(speXMax, &QDoubleSpinBox::valueChanged, this, [this](double v) { speXMin->setMaximum(v); });
  connect(speYMin, &QDoubleSpinBox::valueChanged, this, [this](double v) { speYMax->setMinimum(v); });
  connect(speYMax, &QDoubleSpinBox::valueChanged, this, [this](double v) { speYMin->setMaximum(v); });

  setVoxGisMaxExtent(GisWholeWorldExtent());
  setVoxGisExtent(DefaultDialogExtent());
}

void TvoxSet2DExtentDialog::FitMinimumSizeToEditors()
{
  // The dialog's own minimum stands, so its layout would not stop it at the editors' widths: the
  // minimum grows with them instead.
  // Layouts keep what they measured until they are laid out again, which a hidden dialog is not.
  QLayout *whole = layout();
  if (!whole || !FSides)
    return;
  FSides->invalidate();
  whole->invalidate();
  setMinimumSize(whole->minimumSize().expandedTo(DialogMinimumSize));
}

bool TvoxSet2DExtentDialog::Execute()
{
  return exec() == QDialog::Accepted;
}

TGIS_Extent TvoxSet2DExtentDialog::voxGisExtent() const
{
  return {speXMin->value(), speYMin->value(), speXMax->value(), speYMax->value()};
}

TGIS_Extent TvoxSet2DExtentDialog::voxGisMaxExtent() const
{
  return FMaxExtent;
}

namespace {
void RaiseForNoWordExtent(const TGIS_Extent &AValue)
{
  if (GisIsNoExtent(AValue))
    throw Exception(QStringLiteral("Can't assign 'No Word' extent!"));
}
} // namespace

void TvoxSet2DExtentDialog::setVoxGisExtent(const TGIS_Extent &AValue)
{
  RaiseForNoWordExtent(AValue);
  const TGIS_Extent limit = voxGisMaxExtent();
  // Written so that NaN and infinite sides fall outside as well.
  const bool inside = AValue.XMin >= limit.XMin && AValue.YMin >= limit.YMin && AValue.XMax <= limit.XMax &&
                      AValue.YMax <= limit.YMax && std::isfinite(AValue.XMin) && std::isfinite(AValue.YMin) &&
                      std::isfinite(AValue.XMax) && std::isfinite(AValue.YMax);
  if (!inside)
    throw Exception(QStringLiteral("Extent out of max. extent!"));
  // Open the cross limits first so that the new values cannot collide with the old ones.
  speXMin->setRange(limit.XMin, GIS_WHOLE_WORLD_BOUND);
  speYMin->setRange(limit.YMin, GIS_WHOLE_WORLD_BOUND);
  speXMax->setRange(-GIS_WHOLE_WORLD_BOUND, limit.XMax);
  speYMax->setRange(-GIS_WHOLE_WORLD_BOUND, limit.YMax);
  speXMin->setValue(AValue.XMin);
  speYMin->setValue(AValue.YMin);
  speXMax->setValue(AValue.XMax);
  speYMax->setValue(AValue.YMax);
  SetCrossLimitsFromValues();
}

void TvoxSet2DExtentDialog::setVoxGisMaxExtent(const TGIS_Extent &AValue)
{
  RaiseForNoWordExtent(AValue);
  // A spin box clamps its value to a new range, so a limit narrowed past a value is kept here and the
  // editor's own bound stops at the value: the values stay as they were, and the next extent set is
  // checked against the narrowed limit.
  FMaxExtent = AValue;
  const TGIS_Extent current = voxGisExtent();
  speXMin->setMinimum(std::min(AValue.XMin, current.XMin));
  speYMin->setMinimum(std::min(AValue.YMin, current.YMin));
  speXMax->setMaximum(std::max(AValue.XMax, current.XMax));
  speYMax->setMaximum(std::max(AValue.YMax, current.YMax));
}

void TvoxSet2DExtentDialog::SetCrossLimitsFromValues()
{
  speXMin->setMaximum(speXMax->value());
  speYMin->setMaximum(speYMax->value());
  speXMax->setMinimum(speXMin->value());
  speYMax->setMinimum(speYMin->value());
}
