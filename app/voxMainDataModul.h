#pragma once

#include <QIcon>

#include <array>
#include <memory>

class QAbstractButton;
class TOpenDialog;

// What the program's windows share: the glyphs of bar items and buttons, and the file dialogs.
// Made once by the start-up after the main window, kept in voxMainDataModul().
class TvoxMainDataModul
{
public:
  // Image indexes of the glyphs of collapsible layout groups.
  static constexpr int ImageCollapse = 57;
  static constexpr int ImageExpand = 58;

  TvoxMainDataModul();
  ~TvoxMainDataModul();
  TvoxMainDataModul(const TvoxMainDataModul &) = delete;
  TvoxMainDataModul &operator=(const TvoxMainDataModul &) = delete;

  // The glyph of an image index; a null icon for an index without one.
  QIcon cxImageList1(int index) const;

  // The shared dialogs, made on first use. Project files to add as layers (several, existing);
  // an image for the splash window; a project to open; a project to save as (its type change
  // runs sdlSaveProjectDialogTypeChange); a program file to save as (the same).
  TOpenDialog &odlAddLayerDialog();
  TOpenDialog &odlLoadClientAboutFormImageDialog();
  TOpenDialog &odlOpenProjectDialog();
  TOpenDialog &sdlSaveProjectDialog();
  TOpenDialog &sdlSaveAsExeDialog();

  // The button handler of collapsible layout groups. A group is the button's parent widget: its
  // other child widgets are its content, shown while it is expanded (the state is the group's
  // property "Expanded", true until first toggled). Toggles the group, and gives the button the
  // glyph and tool tip of the next action: image ImageCollapse and "Collapse" when the group is now
  // expanded, image ImageExpand and "Expand" when it is now collapsed. The long hint (the
  // button's status tip) stays.
  void ExpandCollapseLayoutGroup(QAbstractButton *AButton);

  // The type-change handler of the save dialogs: the extension of the filter entry now chosen
  // becomes the default extension ("ini" for "*"), and the typed file name gets it.
  void sdlSaveProjectDialogTypeChange(TOpenDialog *Sender);

private:
  enum TDialogKind { dkAddLayer, dkLoadImage, dkOpenProject, dkSaveProject, dkSaveAsExe, dkCount };
  TOpenDialog &Dialog(TDialogKind kind);

  std::array<std::unique_ptr<TOpenDialog>, dkCount> FDialogs;
  QIcon FCollapseGlyph;
  QIcon FExpandGlyph;
};

// The program's main data module; empty before the start-up makes it. It holds widgets, so the
// start-up frees it (reset) before the application object goes.
std::unique_ptr<TvoxMainDataModul> &voxMainDataModul();
