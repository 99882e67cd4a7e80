// Export from the window: the slicing engine reads its settings from the
// live controls, the progress window follows it slice by slice, and the
// pending events run between slices. With smart cuts, stitching or overlap
// set in the slice options the run is the command line's: every setting
// read once at the start, the same core options, the same files.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "app/export_result.h"
#include "app/folder_memory.h"
#include "app/main_window.h"
#include "app/platform.h"
#include "app/window_settings.h"
#include "app/slice_options_window.h"
#include "app/toolkit.h"
#include "export/export_run.h"
#include "export/formats.h"
#include "settings/rules.h"

namespace tamberlo::app {

// The run's requests to the window: folder browser, progress window, the
// wait between slices, the folder opener.
class WindowHooks : public exporter::ExportHooks {
 public:
  explicit WindowHooks(MainWindow& window) : w_(window) {}

  std::string AskOutputFolder() override {
    const QString folder = w_.browse_for_folder(
        &w_, QCoreApplication::translate("Tamberlo", "请选择切片导出文件夹"), LastFolder());
    RememberFolder(folder);
    return QFile::encodeName(folder).toStdString();
  }

  void OpenProgress() override {
    ProgressWindow* progress = new ProgressWindow(&w_);
    w_.progress_ = progress;
    QObject::connect(progress->AbortButton(), &QPushButton::clicked, &w_, &MainWindow::Abort);
    // Closed any other way (Esc, the window manager), it aborts the run too.
    QObject::connect(progress, &ProgressWindow::Closing, &w_, &MainWindow::Abort);
    if (QScreen* screen = w_.screen()) {
      progress->move(screen->availableGeometry().center() - progress->rect().center());
    }
    progress->show();
  }

  void CloseProgress() override {
    if (!w_.progress_) return;
    QObject::disconnect(w_.progress_, &ProgressWindow::Closing, &w_, &MainWindow::Abort);
    w_.progress_->close();
  }

  void AfterSlice(const exporter::ExportProgress& progress) override {
    if (w_.progress_)
      w_.progress_->Show(progress.position, progress.counter, progress.total,
                         QFile::decodeName(QByteArray::fromStdString(progress.path)));
    w_.wait_between_slices();
  }

  void SourceFailed(const exporter::SourceFailure& failure) override {
    if (outcome.first_failed_source.empty()) {
      outcome.first_failed_source = failure.path;
      outcome.first_failed_reason = failure.reason;
    }
  }

  void SliceFailed(const exporter::SliceFailure& failure) override {
    if (failure.no_pixels) outcome.empty_slices += failure.count;
  }

  void OpenFolder(const std::string& folder) override {
    if (!w_.close_after_run_) {
      outcome.folder_shown = w_.open_folder(QFile::decodeName(QByteArray::fromStdString(folder)));
    }
  }

  // Decoding and writing run away from the window thread: the windows keep
  // painting and the abort button answers during a long step.
  void RunStep(const std::function<void()>& step) override { RunWhileProcessingEvents(step); }

  ExportOutcome outcome;

 private:
  MainWindow& w_;
};

void MainWindow::ExportSlices() {
  if (export_running_) return;  // one run at a time
  export_running_ = true;
  c_.drop_target->SetEnabled(false);
  LockSliceOptions(true);  // the run keeps the options it starts with

  const SliceOptions& options = CurrentSliceOptions();
  exporter::ExportOptions run_options;
  std::vector<std::string> ordered;
  if (options.Active()) {
    // One job: the slices are written on this thread, so the progress
    // window and the abort button work between them as in the live run.
    run_options.fixed_settings = true;
    run_options.jobs = 1;
    run_options.workflow = options.Workflow();
    ordered = options.Ordered(state_.file_list);
  }
  WindowSettings settings(c_, options.Active() ? ordered : state_.file_list);
  WindowHooks hooks(*this);
  exporter::ExportRun run(settings, hooks, run_options);
  run_ = &run;
  const exporter::ExportSummary summary = run.Run();
  run_ = nullptr;

  export_running_ = false;
  c_.drop_target->SetEnabled(true);
  LockSliceOptions(false);
  if (close_after_run_) {
    close_after_run_ = false;
    close();
    return;
  }
  // Every run ends with a one-line result.
  hooks.outcome.summary = summary;
  if (!summary.folder.empty()) {
    last_output_folder_ = QFile::decodeName(QByteArray::fromStdString(summary.folder));
  }
  const QString result = ExportResultLine(hooks.outcome);
  if (!result.isEmpty()) c_.info_line->setText(result);
}

// The abort button: sets the total slice count to 0; nothing else.
void MainWindow::Abort() {
  if (run_ != nullptr) run_->Abort();
}

}  // namespace tamberlo::app
