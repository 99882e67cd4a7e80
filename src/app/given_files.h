// Files named on the desktop tool's command line (`tamberlo FILE...`, the
// desktop entry's `Exec=tamberlo %F`), delivered to the main window as a
// drop of those files, so they load exactly as dropped files do.
#pragma once

#include <QStringList>

class QWidget;

namespace tamberlo::app {

// The files among the arguments that follow the program name (Qt's own
// options already taken out by the application object): every argument,
// but a first "--" ends the options and is dropped, so later arguments may
// start with "-". Relative names are made absolute against the current
// folder, as a drop names its files.
QStringList GivenFiles(const QStringList& arguments);

// Drags the files over `window` and drops them there, as a file manager
// would; nothing happens for an empty list. Returns whether the drop was
// taken.
bool DropGivenFiles(QWidget& window, const QStringList& files);

}  // namespace tamberlo::app
