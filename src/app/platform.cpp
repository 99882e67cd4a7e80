/*
 * Wraps Qt's file dialogs, a message box and the desktop services as the application's platform
 * calls, and builds the open dialog's filter. ImagePatterns takes the first kListSize entries of
 * the export format table, then each reader's extensions, skipping any pattern already present.
 * ImageFilter joins these patterns into one translated entry for AskForImages to pass.
 */
#include "app/platform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "convert/reader_registry.h"
#include "export/formats.h"

namespace tamberlo::app {

namespace {

// *.[Jj][Pp][Gg]: the extension in any letter case, even in a native dialog.
QString AnyCasePattern(const QString& extension) {
  QString pattern = QStringLiteral("*.");
  for (const QChar c : extension) {
    // Each character becomes a bracket pair, upper case first, so "png" gives "*.[Pp][Nn][Gg]".
    pattern += QLatin1Char('[') + c.toUpper() + c.toLower() + QLatin1Char(']');
  }
  return pattern;
}

}  // namespace

QStringList ImagePatterns() {
  // The ten list formats' extensions first, then those of every other
  // format a reader decodes.
  QStringList patterns;
  // These keep the table's order and come before every reader extension.
  for (size_t i = 0; i < exporter::kListSize; ++i) {
    patterns.push_back(AnyCasePattern(QString::fromLatin1(kit::kFormatTable[i].extension)));
  }
  for (const kit::ReaderEntry& reader : kit::ReaderTable()) {
    for (const QString& extension :
         QString::fromLatin1(reader.extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QString pattern = AnyCasePattern(extension);
      // The patterns ignore case, so "JPG" and "jpg" make the same pattern and only the first is
      // kept.
      if (!patterns.contains(pattern)) patterns.push_back(pattern);
    }
  }
  return patterns;
}

QString ImageFilter() {
  return QCoreApplication::translate("Tamberlo", "图像文件 (") +
         ImagePatterns().join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList AskForImages(QWidget* owner, const QString& title, const QString& filter,
                         const QString& folder) {
  // The patterns are long; the entry shows its description only.
  return QFileDialog::getOpenFileNames(owner, title, folder, filter, nullptr,
                                       QFileDialog::HideNameFilterDetails);
}

QString BrowseForFolder(QWidget* owner, const QString& title, const QString& folder) {
  return QFileDialog::getExistingDirectory(owner, title, folder, QFileDialog::ShowDirsOnly);
}

bool AskYesNo(QWidget* owner, const QString& question) {
  // Any answer other than Yes, including dismissing the box, returns false.
  return QMessageBox::question(owner, QStringLiteral("Tamberlo"), question,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

bool OpenFolder(const QString& folder) {
  // The path becomes a file URL, and the result is whatever openUrl reports.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace tamberlo::app
