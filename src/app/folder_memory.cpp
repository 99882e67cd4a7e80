#include "app/folder_memory.h"

#include <QFileInfo>
#include <QSettings>

namespace tamberlo::app {

namespace {

constexpr const char* kKey = "dialogs/last_folder";

QSettings Store() { return QSettings(QStringLiteral("Tamberlo"), QStringLiteral("Tamberlo")); }

}  // namespace

QString LastFolder() {
  const QString folder = Store().value(QLatin1String(kKey)).toString();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberFolder(const QString& folder_or_file) {
  if (folder_or_file.isEmpty()) return;
  const QFileInfo info(folder_or_file);
  const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  QSettings store = Store();
  store.setValue(QLatin1String(kKey), folder);
  store.sync();
}

}  // namespace tamberlo::app
