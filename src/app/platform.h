// The platform services the window handlers use: the open-file dialog, the
// folder browser, a yes-or-no question and the system's file browser.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tamberlo::app {

// The patterns of the dialog's single filter entry, each matching its
// extension in any letter case ("*.[jJ][pP][gG]" for *.JPG).
QStringList ImagePatterns();
// The filter entry "图像文件" with those patterns.
QString ImageFilter();

// The open-file dialog with multiple selection, modal to `owner`, opening in
// `folder` (empty: the platform's choice). Returns the chosen paths in the
// dialog's order; empty when cancelled.
QStringList AskForImages(QWidget* owner, const QString& title, const QString& filter,
                         const QString& folder);

// The folder browser, opening in `folder`. Returns the chosen folder, empty
// when cancelled.
QString BrowseForFolder(QWidget* owner, const QString& title, const QString& folder);

// A question modal to `owner` with the buttons yes and no (no by default);
// true for yes.
bool AskYesNo(QWidget* owner, const QString& question);

// Shows a folder in the system's file browser; false when that failed (no
// file browser, for one).
bool OpenFolder(const QString& folder);

}  // namespace tamberlo::app
