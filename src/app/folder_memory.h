// The one thing the desktop tool remembers: the folder its open dialog or
// folder browser was last used in, for the session and across runs (in the
// user's settings file).
#pragma once

#include <QString>

namespace tamberlo::app {

// The folder last used, or empty when none is remembered or it is gone.
QString LastFolder();
// Remembers a folder; a file's path remembers the folder that holds it.
void RememberFolder(const QString& folder_or_file);

}  // namespace tamberlo::app
