#include "app/export_result.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace tamberlo::app {

namespace {

QString Decoded(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// The folder as the user would type it: native separators, no trailing one.
QString ShownFolder(const std::string& folder) {
  QString shown = QDir::toNativeSeparators(QDir::cleanPath(Decoded(folder)));
  return shown.isEmpty() ? QStringLiteral(".") : shown;
}

}  // namespace

QString ExportResultLine(const ExportOutcome& o) {
  const exporter::ExportSummary& s = o.summary;
  if (s.cancelled) return {};
  const QString written =
      s.folder.empty()
          ? QCoreApplication::translate("Tamberlo", "已写入 %1 个切片").arg(s.slices_written)
          : QCoreApplication::translate("Tamberlo", "已写入 %1 个切片到 %2")
                .arg(s.slices_written)
                .arg(ShownFolder(s.folder));
  QStringList parts;
  if (s.sources_failed > 0) {
    QString failed =
        QCoreApplication::translate("Tamberlo", "%1 个源文件无法读取").arg(s.sources_failed);
    if (!o.first_failed_source.empty()) {
      failed += QCoreApplication::translate("Tamberlo", "（首个：%1")
                    .arg(QFileInfo(Decoded(o.first_failed_source)).fileName());
      if (!o.first_failed_reason.empty()) {
        failed += QCoreApplication::translate("Tamberlo", " — ") +
                  QString::fromStdString(o.first_failed_reason);
      }
      failed += QCoreApplication::translate("Tamberlo", "）");
    }
    parts << failed;
  }
  const int64_t unwritten = s.slices_failed - o.empty_slices;
  if (unwritten > 0)
    parts << QCoreApplication::translate("Tamberlo", "%1 个切片未能写入").arg(unwritten);
  if (o.empty_slices > 0)
    parts << QCoreApplication::translate("Tamberlo", "%1 个切片没有像素").arg(o.empty_slices);

  QString line;
  if (s.aborted) {
    line = QCoreApplication::translate("Tamberlo", "导出已中止：") + written;
  } else if (!parts.isEmpty()) {
    line = QCoreApplication::translate("Tamberlo", "导出未全部完成：") +
           parts.join(QCoreApplication::translate("Tamberlo", "，")) +
           QCoreApplication::translate("Tamberlo", "；") + written;
  } else {
    line = QCoreApplication::translate("Tamberlo", "导出完成：") + written;
  }
  // Sources whose slices took another base name, so that none replaced an
  // earlier source's slices.
  if (!s.renamed.empty()) {
    QStringList renamed;
    for (const exporter::RenamedSource& r : s.renamed) renamed << Decoded(r.base);
    line += QCoreApplication::translate("Tamberlo", "；%1 个源文件的切片已改名以免覆盖：%2")
                .arg(s.renamed.size())
                .arg(renamed.join(QCoreApplication::translate("Tamberlo", "，")));
  }
  if (!o.folder_shown) line += QCoreApplication::translate("Tamberlo", "（无法打开该文件夹）");
  return line;
}

}  // namespace tamberlo::app
