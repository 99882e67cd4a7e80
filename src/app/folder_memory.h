// What the desktop tool remembers for the session and across runs (in the
// user's settings file): the folders its open dialog and its folder browser
// were last used in, one for each, and the files imported last.
#pragma once

#include <QString>
#include <QStringList>

namespace tamberlo::app {

// The two dialogs that keep a folder of their own.
enum class FolderUse {
  kImport,  // the open dialog
  kExport,  // the output folder browser
};

// The folder last used for `use` (else the one either used before they were
// kept apart), or empty when none is remembered or it is gone.
QString LastFolder(FolderUse use);
// Remembers a folder; a file's path remembers the folder that holds it.
void RememberFolder(FolderUse use, const QString& folder_or_file);

// The files imported last, the newest first, at most kRecentFiles of them
// (those that are gone left out).
inline constexpr int kRecentFiles = 10;
QStringList RecentFiles();
// Puts `files` first in the recent files, in their order.
void RememberRecentFiles(const QStringList& files);

}  // namespace tamberlo::app
