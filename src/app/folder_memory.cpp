/*
 * Keeps the dialogs' last folders and the recent files in the user's QSettings store. Each dialog
 * has its own key, and the older shared key is only read, as a fallback. Reads leave out folders
 * and files that no longer exist, and writes sync at once so they are stored immediately.
 */
#include "app/folder_memory.h"

#include <QFileInfo>
#include <QSettings>

namespace tamberlo::app {

namespace {

constexpr const char* kSharedKey = "dialogs/last_folder";  // before the two were kept apart
constexpr const char* kImportKey = "dialogs/last_import_folder";
constexpr const char* kExportKey = "dialogs/last_export_folder";
constexpr const char* kRecentKey = "recent/files";

QSettings Store() { return QSettings(QStringLiteral("Tamberlo"), QStringLiteral("Tamberlo")); }

const char* KeyOf(FolderUse use) { return use == FolderUse::kImport ? kImportKey : kExportKey; }

}  // namespace

QString LastFolder(FolderUse use) {
  const QSettings store = Store();
  QString folder = store.value(QLatin1String(KeyOf(use))).toString();
  if (folder.isEmpty()) folder = store.value(QLatin1String(kSharedKey)).toString();
  // A remembered folder that is gone yields empty, so the dialog falls back to its own default.
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberFolder(FolderUse use, const QString& folder_or_file) {
  if (folder_or_file.isEmpty()) return;
  const QFileInfo info(folder_or_file);
  const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  QSettings store = Store();
  store.setValue(QLatin1String(KeyOf(use)), folder);
  store.sync();
}

QStringList RecentFiles() {
  QStringList kept;
  for (const QString& file : Store().value(QLatin1String(kRecentKey)).toStringList()) {
    // Duplicates and vanished files are skipped, and reading stops at kRecentFiles entries.
    if (QFileInfo(file).isFile() && !kept.contains(file)) kept << file;
    if (kept.size() == kRecentFiles) break;
  }
  return kept;
}

void RememberRecentFiles(const QStringList& files) {
  QStringList list;
  // The new files come first, then the stored ones not among them, cut to kRecentFiles when
  // stored.
  for (const QString& file : files) list << QFileInfo(file).absoluteFilePath();
  for (const QString& file : Store().value(QLatin1String(kRecentKey)).toStringList())
    if (!list.contains(file)) list << file;
  QSettings store = Store();
  store.setValue(QLatin1String(kRecentKey), list.mid(0, kRecentFiles));
  store.sync();
}

}  // namespace tamberlo::app
