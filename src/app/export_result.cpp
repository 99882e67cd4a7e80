// What the window tells of an export (see export_result.h).
#include "app/export_result.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>
#include <algorithm>
#include <map>

namespace tamberlo::app {

namespace {

// Turns a path held as bytes into a QString with Qt's file name decoding, so each path shown in
// the result goes through the same conversion.
QString Decoded(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// The folder as the user would type it: native separators, no trailing one.
QString ShownFolder(const std::string& folder) {
  // cleanPath drops a trailing separator and "." segments, so "out/./slices/" is shown as
  // "out/slices" (with the platform's separators), and an empty folder is shown as ".".
  QString shown = QDir::toNativeSeparators(QDir::cleanPath(Decoded(folder)));
  return shown.isEmpty() ? QStringLiteral(".") : shown;
}

// Whether a file can be created in `folder` (tried, as root may be refused
// where the permissions would allow it).
bool FolderTakesFiles(const QString& folder) {
  // The XXXXXX template makes a unique name, and open() actually tries to create the file;
  // QTemporaryFile removes it again when the probe goes out of scope.
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tamberlo-probe-XXXXXX")));
  return probe.open();
}

// The first slice that could not be written (not for want of pixels).
const FailedItem* FirstUnwritten(const ExportOutcome& o) {
  // The failures list also holds the sources that could not be read; the first of those is skipped
  // here because the line already names it in its own part.
  for (const FailedItem& f : o.failures) {
    if (!f.no_pixels && f.path != o.first_failed_source) return &f;
  }
  return nullptr;
}

}  // namespace

// Example: 500 of 1000 rows read and 20 of 100 slices made gives 100 × (0.9 × 0.5 + 0.1 × 0.2) =
// 47. Both ratios are capped at 1 and the result is clamped, so the bar never passes 100; a total
// of 0 counts the slices as 0.
int ProgressShare(const exporter::ExportProgress& p) {
  const int64_t made = std::max(p.counter, p.slices_done);
  if (p.rows_total <= 0) return exporter::ProgressPosition(made, p.total);
  const double rows = std::min(1.0, static_cast<double>(p.rows_read) / p.rows_total);
  const double slices = p.total > 0 ? std::min(1.0, static_cast<double>(made) / p.total) : 0.0;
  return std::clamp(static_cast<int>(100.0 * (0.9 * rows + 0.1 * slices)), 0, 100);
}

void ExplainFailures(ExportOutcome& o) {
  // Each folder is probed once, however many of its slices failed.
  std::map<QString, bool> takes_files;  // by folder, tried once
  for (FailedItem& f : o.failures) {
    // Slices without pixels and the first unreadable source keep their own wording.
    if (f.no_pixels || f.path == o.first_failed_source) continue;
    const QString folder = QFileInfo(Decoded(f.path)).absolutePath();
    auto known = takes_files.find(folder);
    if (known == takes_files.end())
      known = takes_files.emplace(folder, FolderTakesFiles(folder)).first;
    // A folder that takes files keeps the writer's reason. Otherwise an existing folder is told as
    // read-only, and a missing one as not existing.
    if (known->second) continue;
    f.reason = (QFileInfo(folder).isDir() ? QCoreApplication::translate("Tamberlo", "只读文件夹")
                                          : QCoreApplication::translate("Tamberlo", "文件夹不存在"))
                   .toStdString();
  }
}

QString ExportResultLine(const ExportOutcome& o) {
  const exporter::ExportSummary& s = o.summary;
  // A cancelled run has no result line, and so no details either.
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
  // slices_failed includes the slices without pixels, which are told in their own part. Example: 5
  // failed with 2 empty gives 3 unwritten and a separate part for the 2.
  const int64_t unwritten = s.slices_failed - o.empty_slices;
  if (unwritten > 0) {
    QString failed = QCoreApplication::translate("Tamberlo", "%1 个切片未能写入").arg(unwritten);
    // The first slice is named only when it has a reason to show with it.
    if (const FailedItem* first = FirstUnwritten(o); first != nullptr && !first->reason.empty()) {
      failed += QCoreApplication::translate("Tamberlo", "（首个：%1")
                    .arg(QFileInfo(Decoded(first->path)).fileName()) +
                QCoreApplication::translate("Tamberlo", " — ") +
                QString::fromStdString(first->reason) +
                QCoreApplication::translate("Tamberlo", "）");
    }
    parts << failed;
  }
  if (o.empty_slices > 0)
    parts << QCoreApplication::translate("Tamberlo", "%1 个切片没有像素").arg(o.empty_slices);
  if (s.steps_failed > 0)
    parts << QCoreApplication::translate("Tamberlo", "%1 个打包文件未能写入").arg(s.steps_failed);
  if (o.over_budget)
    parts << QCoreApplication::translate("Tamberlo", "切片即使用最低品质也超过合计大小上限");

  QString line;
  // Abort takes precedence over everything else: its line gives only what was written, and the
  // failure parts are dropped. Otherwise any part makes the line "not all done", and only when
  // there are none is it "done".
  if (s.aborted) {
    line = QCoreApplication::translate("Tamberlo", "导出已中止：") + written;
  } else if (!parts.isEmpty()) {
    line = QCoreApplication::translate("Tamberlo", "导出未全部完成：") +
           parts.join(QCoreApplication::translate("Tamberlo", "，")) +
           QCoreApplication::translate("Tamberlo", "；") + written;
  } else {
    line = QCoreApplication::translate("Tamberlo", "导出完成：") + written;
  }
  // The container by its name, or how many there are.
  if (o.packed && s.step_outputs.size() == 1) {
    line += QCoreApplication::translate("Tamberlo", "；已打包 %1")
                .arg(QFileInfo(Decoded(s.step_outputs.front())).fileName());
  } else if (o.packed && s.step_outputs.size() > 1) {
    line +=
        QCoreApplication::translate("Tamberlo", "；已打包 %1 个文件").arg(s.step_outputs.size());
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
  // Added last, after the container and rename notes.
  if (!o.folder_shown) line += QCoreApplication::translate("Tamberlo", "（无法打开该文件夹）");
  return line;
}

QString ExportResultDetails(const ExportOutcome& o) {
  QString details = ExportResultLine(o);
  if (details.isEmpty()) return details;
  // Every failure gets a line here, the unreadable sources and the groups of slices without pixels
  // included, in the order they appear in the list.
  for (const FailedItem& f : o.failures) {
    const QFileInfo file(Decoded(f.path));
    QString line = QStringLiteral("\n") + file.fileName() + QStringLiteral("  (") +
                   QDir::toNativeSeparators(file.path()) + QStringLiteral(")");
    if (f.no_pixels) {
      line += QCoreApplication::translate("Tamberlo", " — 起的 %1 个切片没有像素").arg(f.count);
    } else if (f.count > 1) {
      line += QCoreApplication::translate("Tamberlo", " — 起的 %1 个切片：").arg(f.count) +
              QString::fromStdString(f.reason);
    } else {
      line += QCoreApplication::translate("Tamberlo", " — ") + QString::fromStdString(f.reason);
    }
    details += line;
  }
  return details;
}

}  // namespace tamberlo::app
