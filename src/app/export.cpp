// Export from the window: the slicing engine reads its settings from the
// live controls, the progress window follows it slice by slice, and the
// pending events run between slices.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "app/main_window.h"
#include "app/toolkit.h"
#include "export/export_run.h"
#include "export/formats.h"
#include "settings/rules.h"

namespace tamberlo::app {

namespace {

int32_t ValueOf(const QLineEdit* box) { return settings::TextToInt(box->text().toStdString()); }

// The settings of a run, read from the controls at every use.
class WindowSettings : public exporter::ExportSettings {
 public:
  WindowSettings(const MainControls& c, const SharedState& state) : c_(c), state_(state) {}

  int32_t RowCount() override { return ValueOf(c_.编辑框_纵向切片数量); }
  int32_t ColumnCount() override { return ValueOf(c_.编辑框_横向切片数量); }
  int32_t RowHeight() override { return ValueOf(c_.编辑框_纵向切片像素); }
  int32_t ColumnWidth() override { return ValueOf(c_.编辑框_横向切片像素); }
  exporter::CutMode RowMode() override {
    return c_.单选框_纵向切片数量->isChecked() ? exporter::CutMode::kCount
                                               : exporter::CutMode::kPixels;
  }
  exporter::CutMode ColumnMode() override {
    return c_.单选框_横向切片数量->isChecked() ? exporter::CutMode::kCount
                                               : exporter::CutMode::kPixels;
  }
  bool MirrorHorizontal() override { return c_.选择框_水平镜像->isChecked(); }
  bool MirrorVertical() override { return c_.选择框_垂直镜像->isChecked(); }
  bool RotateSlices() override { return c_.选择框_旋转图片->isChecked(); }
  std::string AngleText() override { return c_.编辑框_旋转角度->text().toStdString(); }
  bool Grey() override { return c_.选择框_黑白图片->isChecked(); }
  kit::Format OutputFormat() override {
    return exporter::FormatAt(c_.组合框_文件类型->currentIndex());
  }
  int Quality() override { return c_.组合框_JPG品质->currentData().toInt(); }
  bool ToSourceFolder() override { return c_.选择框_导出原目录->isChecked(); }
  int64_t FileCount() override { return static_cast<int64_t>(state_.file_list.size()); }
  std::string FileAt(int64_t position) override {
    if (position < 1 || position > static_cast<int64_t>(state_.file_list.size())) return {};
    return state_.file_list[static_cast<size_t>(position - 1)];
  }

 private:
  const MainControls& c_;
  const SharedState& state_;
};

}  // namespace

// The run's requests to the window: folder browser, progress window, the
// wait between slices, the folder opener.
class WindowHooks : public exporter::ExportHooks {
 public:
  explicit WindowHooks(MainWindow& window) : w_(window) {}

  std::string AskOutputFolder() override {
    const QString folder = w_.browse_for_folder(&w_, QStringLiteral("请选择切片导出文件夹"));
    return QFile::encodeName(folder).toStdString();
  }

  void OpenProgress() override {
    ProgressWindow* progress = new ProgressWindow(&w_);
    w_.progress_ = progress;
    QObject::connect(progress->按钮_中止(), &QPushButton::clicked, &w_, &MainWindow::Abort);
    if (QScreen* screen = w_.screen()) {
      progress->move(screen->availableGeometry().center() - progress->rect().center());
    }
    progress->show();
  }

  void CloseProgress() override {
    if (w_.progress_) w_.progress_->close();
  }

  void AfterSlice(const exporter::ExportProgress& progress) override {
    if (w_.progress_) w_.progress_->进度条_储存进度()->setValue(progress.position);
    w_.wait_between_slices();
  }

  void SliceFailed(const exporter::SliceFailure& failure) override {
    if (failure.no_pixels) empty_slices += failure.count;
  }

  void OpenFolder(const std::string& folder) override {
    if (!w_.close_after_run_) w_.open_folder(QFile::decodeName(QByteArray::fromStdString(folder)));
  }

  int64_t empty_slices = 0;  // slices that fell where the image has no pixels

 private:
  MainWindow& w_;
};

void MainWindow::ExportSlices() {
  if (export_running_) return;  // one run at a time
  export_running_ = true;
  c_.拖放对象_载入->SetEnabled(false);

  WindowSettings settings(c_, state_);
  WindowHooks hooks(*this);
  exporter::ExportRun run(settings, hooks);
  run_ = &run;
  const exporter::ExportSummary summary = run.Run();
  run_ = nullptr;

  export_running_ = false;
  c_.拖放对象_载入->SetEnabled(true);
  if (close_after_run_) {
    close_after_run_ = false;
    close();
    return;
  }
  // After a run with failures, one short line says what went wrong.
  const int64_t unwritten = summary.slices_failed - hooks.empty_slices;
  if (summary.sources_failed > 0 || summary.slices_failed > 0) {
    QStringList parts;
    if (summary.sources_failed > 0) {
      parts << QStringLiteral("%1 个源文件无法读取").arg(summary.sources_failed);
    }
    if (unwritten > 0) parts << QStringLiteral("%1 个切片未能写入").arg(unwritten);
    if (hooks.empty_slices > 0) {
      parts << QStringLiteral("%1 个切片没有像素").arg(hooks.empty_slices);
    }
    c_.标签_图片信息->setText(QStringLiteral("导出未全部完成：") +
                              parts.join(QStringLiteral("，")));
  }
  // Sources whose slices took another base name, so that none replaced an
  // earlier source's slices.
  if (!summary.renamed.empty()) {
    QStringList renamed;
    for (const exporter::RenamedSource& r : summary.renamed)
      renamed << QFile::decodeName(QByteArray::fromStdString(r.base));
    QString text = QStringLiteral("%1 个源文件的切片已改名以免覆盖：%2")
                       .arg(summary.renamed.size())
                       .arg(renamed.join(QStringLiteral("，")));
    if (summary.sources_failed > 0 || summary.slices_failed > 0)
      text = c_.标签_图片信息->text() + QStringLiteral("；") + text;
    c_.标签_图片信息->setText(text);
  }
}

// The abort button: sets the total slice count to 0; nothing else.
void MainWindow::Abort() {
  if (run_ != nullptr) run_->Abort();
}

}  // namespace tamberlo::app
