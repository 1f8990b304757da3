#pragma once

#include <QFlags>

// The kinds of the platform's message dialogs: the dialog types, the buttons (a set), and the
// modal results a dialog ends with.

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
  mbYes = 0x0001,
  mbNo = 0x0002,
  mbOK = 0x0004,
  mbCancel = 0x0008,
  mbAbort = 0x0010,
  mbRetry = 0x0020,
  mbIgnore = 0x0040,
  mbAll = 0x0080,
  mbNoToAll = 0x0100,
  mbYesToAll = 0x0200,
  mbHelp = 0x0400,
  mbClose = 0x0800,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrHelp = 9;
constexpr TModalResult mrAll = 12;
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;
