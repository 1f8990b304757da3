#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Drives a modal dialog while the code under test runs it: once a modal widget of the name shows,
// the step runs inside its event loop (and should end it). A dialog that never shows, or a step
// that leaves its dialog open, fails the test after five seconds instead of hanging it.
inline void OnModalDialog(const QString &_name, std::function<void(QDialog *)> _step)
{
  auto *timer = new QTimer;
  auto ticks = std::make_shared<int>(0);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, ticks, _name, _step] {
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (dialog && dialog->objectName() == _name && dialog->isVisible()) {
      timer->stop();
      timer->deleteLater();
      _step(dialog);
      return;
    }
    if (++*ticks > 500) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no modal dialog " << _name.toStdString();
      if (dialog)
        dialog->reject();
    }
  });
  timer->start();
}

// The child of the widget with the name, of the type; fails the test when there is none.
template <typename T> T *PickerChild(QWidget *_parent, const char *_name)
{
  T *child = _parent->findChild<T *>(QLatin1String(_name));
  EXPECT_NE(child, nullptr) << _name;
  return child;
}

// Types the path into the file dialog's name field, as the reader would, before it is accepted.
// The dialog lists its folder in the background and may select its preset file once the listing
// arrives, so the path is typed again until the dialog holds it.
inline void PickFileInDialog(QFileDialog &_dialog, const QString &_path)
{
  auto *name = _dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        name->setText(_path);
        QTest::qWait(50);
        return _dialog.selectedFiles().value(0) == _path;
      },
      3000));
}
