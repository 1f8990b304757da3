#pragma once

#include <QString>

// The reader's part in learning a data source's password that a stored connection text lost
// (project files keep no passwords): the last step after the session's cache and the source's
// password event.

// The modal "Password" form: the prompt "Password for '<source>':", an edit that shows no typed
// character, OK and Cancel. True and the typed text when OK closes it; false when the reader
// cancels, and off the thread of the windows, where no form can be shown.
bool AskLostPassword(const QString &ASourceName, QString &APassword);

// Makes AskLostPassword the kernel's way of asking the reader (GisLostPasswordPrompt).
void InstallLostPasswordPrompt();
