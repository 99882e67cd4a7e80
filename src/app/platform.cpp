#include "app/platform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QTimer>
#include <QUrl>

#include "export/formats.h"

namespace tamberlo::app {

QStringList ImagePatterns() {
  QStringList patterns;
  for (size_t i = 0; i < exporter::kListSize; ++i) {
    const char* ext = kit::kFormatTable[i].extension;
    QString pattern = QStringLiteral("*.");
    for (const char c : QByteArray(ext)) {
      const QChar upper = QChar::fromLatin1(c);
      pattern += QLatin1Char('[') + upper + upper.toLower() + QLatin1Char(']');
    }
    patterns.push_back(pattern);
  }
  return patterns;
}

QString ImageFilter() {
  return QStringLiteral("图像文件 (") + ImagePatterns().join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList AskForImages(QWidget* owner, const QString& title, const QString& filter) {
  // The patterns are long; the entry shows its description only.
  return QFileDialog::getOpenFileNames(owner, title, QString(), filter, nullptr,
                                       QFileDialog::HideNameFilterDetails);
}

QString BrowseForFolder(QWidget* owner, const QString& title) {
  return QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
}

void OpenFolder(const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

void WaitProcessingEvents(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds + 1, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace tamberlo::app
