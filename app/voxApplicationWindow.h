#pragma once

#include <QEvent>

class QWidget;

// The program's own window messages, kept as event types.
// Opens the projects of the program database (posted by the main window to itself).
constexpr QEvent::Type WM_OPEN_PROJECTS = QEvent::Type(0x83F1);
// Closes the splash or about window at once (sent to the main window before a message box).
constexpr QEvent::Type WM_CLOSE_SPLASH = QEvent::Type(0x83F2);

// The application's main window, nullptr while there is none (or after it is gone).
QWidget *ApplicationMainForm();
void SetApplicationMainForm(QWidget *form);

// Sends WM_CLOSE_SPLASH to the main window when there is one; returns when it has been handled.
// Without a main window the splash window, when there is one, is closed at once.
void CloseSplashWindow();

// Brings the main window forward: restored when minimised, raised and activated.
void ActivateApplicationMainForm();
