// Export from the window: the run on its worker thread, its settings and
// hooks carried out on the window thread, and the result line (the design
// is told in export_controller.h). With smart cuts, stitching or overlap
// set in the slice options the run is the command line's: every setting
// read once at the start, the same core options, the same files.
#include "app/export_controller.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/background.h"
#include "app/export_result.h"
#include "app/folder_memory.h"
#include "app/intake_controller.h"
#include "app/preview_controller.h"
#include "app/slice_options_window.h"
#include "app/window_request.h"
#include "app/window_settings.h"

namespace tamberlo::app {

namespace {

// Runs `f` on the thread of `context` and waits for it to return; at once
// when called on that thread.
template <typename F>
auto OnThreadOf(QObject* context, F f) {
  using Result = std::invoke_result_t<F>;
  if (QThread::currentThread() == context->thread()) return f();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(context, std::move(f), Qt::BlockingQueuedConnection);
  } else {
    Result value{};
    QMetaObject::invokeMethod(
        context, [&] { value = f(); }, Qt::BlockingQueuedConnection);
    return value;
  }
}

// The run's settings as `window` reads them, asked from any thread: every
// read is made on the window's thread.
class WindowThreadSettings : public exporter::ExportSettings {
 public:
  WindowThreadSettings(exporter::ExportSettings& window, QObject* context)
      : window_(window), context_(context) {}

  int32_t RowCount() override { return Read(&ExportSettings::RowCount); }
  int32_t ColumnCount() override { return Read(&ExportSettings::ColumnCount); }
  int32_t RowHeight() override { return Read(&ExportSettings::RowHeight); }
  int32_t ColumnWidth() override { return Read(&ExportSettings::ColumnWidth); }
  exporter::CutMode RowMode() override { return Read(&ExportSettings::RowMode); }
  exporter::CutMode ColumnMode() override { return Read(&ExportSettings::ColumnMode); }
  bool MirrorHorizontal() override { return Read(&ExportSettings::MirrorHorizontal); }
  bool MirrorVertical() override { return Read(&ExportSettings::MirrorVertical); }
  bool RotateSlices() override { return Read(&ExportSettings::RotateSlices); }
  std::string AngleText() override { return Read(&ExportSettings::AngleText); }
  bool Grey() override { return Read(&ExportSettings::Grey); }
  kit::Format OutputFormat() override { return Read(&ExportSettings::OutputFormat); }
  int Quality() override { return Read(&ExportSettings::Quality); }
  bool ToSourceFolder() override { return Read(&ExportSettings::ToSourceFolder); }
  int64_t FileCount() override { return Read(&ExportSettings::FileCount); }
  std::string FileAt(int64_t position) override {
    return OnThreadOf(context_, [&] { return window_.FileAt(position); });
  }

 private:
  using ExportSettings = exporter::ExportSettings;

  template <typename T>
  T Read(T (ExportSettings::*read)()) {
    return OnThreadOf(context_, [&] { return (window_.*read)(); });
  }

  ExportSettings& window_;
  QObject* context_;
};

}  // namespace

// The run's requests to the window, made from the worker thread. What the
// window shows is done on its thread; failures are counted here, read once
// the run has ended.
class ExportController::Hooks : public exporter::ExportHooks {
 public:
  explicit Hooks(ExportController& owner) : owner_(owner) {}

  std::string AskOutputFolder() override {
    return OnThreadOf(&owner_, [this] { return owner_.AskOutputFolder(); });
  }
  void OpenProgress() override {
    OnThreadOf(&owner_, [this] { owner_.OpenProgress(); });
  }
  void CloseProgress() override {
    OnThreadOf(&owner_, [this] { owner_.CloseProgress(); });
  }
  void AfterSlice(const exporter::ExportProgress& progress) override {
    OnThreadOf(&owner_, [&] { owner_.ShowProgress(progress); });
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
    const bool shown = OnThreadOf(&owner_, [&] { return owner_.ShowFolder(folder); });
    outcome.folder_shown = shown;
  }

  ExportOutcome outcome;

 private:
  ExportController& owner_;
};

// Everything one run keeps until it has ended.
struct ExportController::Run {
  // The live run: the controls are read during the run, as it needs them.
  Run(ExportController& owner, const MainControls& c, std::vector<std::string> list)
      : files(std::move(list)),
        controls(std::make_unique<WindowSettings>(c, files)),
        settings(std::make_unique<WindowThreadSettings>(*controls, &owner)),
        hooks(owner),
        run(*settings, hooks) {}
  // A run of the slice options: the request the window held at the start.
  Run(ExportController& owner, const exporter::SliceRequest& request)
      : hooks(owner), run(request, hooks) {}

  std::vector<std::string> files;                  // the live run's file list
  std::unique_ptr<WindowSettings> controls;        // read on the window thread only
  std::unique_ptr<WindowThreadSettings> settings;  // what the live run reads them through
  Hooks hooks;
  exporter::ExportRun run;
};

ExportController::ExportController(QWidget& window, const MainControls& c, SharedState& state,
                                   const WindowServices& services, IntakeController& intake,
                                   PreviewController& preview)
    : window_(window),
      c_(c),
      state_(state),
      services_(services),
      intake_(intake),
      preview_(preview) {
  pool_.setMaxThreadCount(1);
  connect(c_.export_button, &QPushButton::clicked, this, &ExportController::ExportSlices);
}

// Reached during a run only when the window goes while the run's event
// loop runs: the run is stopped and its last calls to the window answered.
ExportController::~ExportController() {
  closing_down_ = true;
  if (run_) {
    close_after_run_ = true;
    run_->run.Abort();
    while (!pool_.waitForDone(10)) QCoreApplication::processEvents();
  }
  pool_.waitForDone();
}

// What a run takes from the window when it starts. With no slice option set
// the live run reads the controls themselves during the run, through
// WindowSettings; else the window fills the slice request once, the output
// folder asked first as the live run asks it. Null when that question is
// cancelled.
std::unique_ptr<ExportController::Run> ExportController::ReadRun() {
  const SliceOptions& options = preview_.CurrentSliceOptions();
  // Several images cut by pixel size: each by its own size, as the command
  // line's run does.
  const bool each_by_pixels =
      state_.file_list.size() >= 2 && !preview_.Stitching() &&
      (c_.row_pixels_radio->isChecked() || c_.column_pixels_radio->isChecked());
  if (!options.Active() && !each_by_pixels)
    return std::make_unique<Run>(*this, c_, state_.file_list);
  std::string folder;
  if (!c_.to_source_folder->isChecked()) {
    folder = AskOutputFolder();
    if (folder.empty()) return nullptr;
  }
  // One job (in the request): the slices are written one after the other,
  // so the progress window and the abort button work between them as in
  // the live run.
  return std::make_unique<Run>(*this, WindowRequest(c_, options, state_.file_list, folder));
}

void ExportController::ExportSlices() {
  if (run_) return;  // one run at a time
  intake_.AcceptFiles(false);
  preview_.LockSliceOptions(true);  // the run keeps the options it starts with
  run_ = ReadRun();
  if (!run_) {  // no output folder: nothing runs
    intake_.AcceptFiles(true);
    preview_.LockSliceOptions(false);
    return;
  }
  Run* run = run_.get();
  QEventLoop until_ended;
  until_ended_ = &until_ended;
  RunInBackground(
      pool_, this, [run] { return run->run.Run(); },
      [this](const exporter::ExportSummary& summary) { OnRunEnded(summary); });
  until_ended.exec();
  until_ended_ = nullptr;
}

void ExportController::OnRunEnded(const exporter::ExportSummary& summary) {
  const std::unique_ptr<Run> run = std::move(run_);
  if (until_ended_ != nullptr) until_ended_->quit();
  intake_.AcceptFiles(true);
  preview_.LockSliceOptions(false);
  if (close_after_run_) {
    close_after_run_ = false;
    if (!closing_down_) window_.close();
    return;
  }
  // Every run ends with a one-line result.
  run->hooks.outcome.summary = summary;
  if (!summary.folder.empty()) {
    last_output_folder_ = QFile::decodeName(QByteArray::fromStdString(summary.folder));
  }
  const QString result = ExportResultLine(run->hooks.outcome);
  if (!result.isEmpty()) c_.info_line->setText(result);
}

void ExportController::Abort() {
  if (run_) run_->run.Abort();
}

void ExportController::CloseAfterRun() {
  close_after_run_ = true;
  Abort();
}

std::string ExportController::AskOutputFolder() {
  const QString folder = services_.browse_for_folder(
      &window_, QCoreApplication::translate("Tamberlo", "请选择切片导出文件夹"),
      LastFolder(FolderUse::kExport));
  RememberFolder(FolderUse::kExport, folder);
  return QFile::encodeName(folder).toStdString();
}

void ExportController::OpenProgress() {
  progress_ = new ProgressWindow(&window_);
  connect(progress_->AbortButton(), &QPushButton::clicked, this, &ExportController::Abort);
  // Closed any other way (Esc, the window manager), it aborts the run too.
  connect(progress_, &ProgressWindow::Closing, this, &ExportController::Abort);
  if (QScreen* screen = window_.screen()) {
    progress_->move(screen->availableGeometry().center() - progress_->rect().center());
  }
  progress_->show();
}

void ExportController::CloseProgress() {
  if (!progress_) return;
  disconnect(progress_, &ProgressWindow::Closing, this, &ExportController::Abort);
  progress_->close();
}

void ExportController::ShowProgress(const exporter::ExportProgress& progress) {
  if (progress_) {
    progress_->Show(progress.position, progress.counter, progress.total,
                    QFile::decodeName(QByteArray::fromStdString(progress.path)));
  }
  services_.wait_between_slices();
}

bool ExportController::ShowFolder(const std::string& folder) {
  if (close_after_run_) return true;
  return services_.open_folder(QFile::decodeName(QByteArray::fromStdString(folder)));
}

QString ExportController::OutputFolder() const {
  if (!last_output_folder_.isEmpty()) return last_output_folder_;
  if (c_.to_source_folder->isChecked() && state_.file_list.size() == 1) {
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(state_.file_list.front())))
        .absolutePath();
  }
  return QString();
}

void ExportController::OpenOutputFolder() {
  const QString folder = OutputFolder();
  if (folder.isEmpty()) return;
  if (!services_.open_folder(folder)) {
    c_.info_line->setText(QCoreApplication::translate("Tamberlo", "无法打开文件夹 %1").arg(folder));
  }
}

}  // namespace tamberlo::app
