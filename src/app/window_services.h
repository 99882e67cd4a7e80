// The platform services the main window's controllers call: dialogs, the
// system's file browser, the window frame, and the pause between two slices
// of an export. The window fills them with the platform's; tests replace
// them so that nothing opens on the desktop. Every one is called on the
// window thread.
#pragma once

#include <QMargins>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tamberlo::app {

struct WindowServices {
  // An empty answer means the user cancelled. The dialogs start in
  // `folder` (empty: the platform's choice).
  std::function<QStringList(QWidget* owner, const QString& title, const QString& filter,
                            const QString& folder)>
      ask_for_images;
  std::function<QString(QWidget* owner, const QString& title, const QString& folder)>
      browse_for_folder;
  // A question with the answers yes and no; true for yes.
  std::function<bool(QWidget* owner, const QString& question)> ask_yes_no;
  // False when the folder could not be shown.
  std::function<bool(const QString& folder)> open_folder;
  // The window's frame as the platform reports it at the moment; read once,
  // when the window is created.
  std::function<QMargins()> frame_margins;
  // Runs between two slices of an export, after the progress window has
  // moved, while the run waits; by default nothing (the window's events run
  // all through an export).
  std::function<void()> wait_between_slices;
};

}  // namespace tamberlo::app
