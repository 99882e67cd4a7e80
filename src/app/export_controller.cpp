// Export from the window: the slice request read once, its run on a thread
// of its own, the hooks' window side, the locks and the result line (the
// design is told in export_controller.h).
#include "app/export_controller.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/background.h"
#include "app/export_result.h"
#include "app/folder_memory.h"
#include "app/intake_controller.h"
#include "app/preview_controller.h"
#include "app/publish_options.h"
#include "app/slice_count.h"
#include "app/slice_options_window.h"
#include "app/window_request.h"
#include "export/episode_budget.h"
#include "pack/pack_step.h"

namespace tamberlo::app {

namespace {

// Runs `f` on the thread of `context` and waits for it to return; at once
// when called on that thread.
template <typename F>
void OnThreadOf(QObject* context, F f) {
  if (QThread::currentThread() == context->thread()) return f();
  QMetaObject::invokeMethod(context, std::move(f), Qt::BlockingQueuedConnection);
}

}  // namespace

// The run's calls to the window, made from the run's threads one at a
// time. Opening and closing the progress window wait for the window thread;
// progress is posted to it without waiting (the latest state is shown, the
// states between are passed over); failures are kept here and read once
// the run has ended.
class ExportController::Hooks : public exporter::ExportHooks {
 public:
  explicit Hooks(ExportController& owner) : owner_(owner) {}

  void OpenProgress() override {
    OnThreadOf(&owner_, [this] { owner_.OpenProgress(); });
  }
  void CloseProgress() override {
    OnThreadOf(&owner_, [this] { owner_.CloseProgress(); });
  }
  void AfterSlice(const exporter::ExportProgress& progress) override { Post(progress); }
  void Progressed(const exporter::ExportProgress& progress) override { Post(progress); }

  void SourceFailed(const exporter::SourceFailure& failure) override {
    std::lock_guard lock(mutex_);
    if (outcome_.first_failed_source.empty()) {
      outcome_.first_failed_source = failure.path;
      outcome_.first_failed_reason = failure.reason;
    }
    outcome_.failures.push_back({failure.path, failure.reason, 1, false});
  }
  void StepFailed(const exporter::SourceFailure& failure) override {
    std::lock_guard lock(mutex_);
    outcome_.failures.push_back({failure.path, failure.reason, 1, false});
  }
  void SliceFailed(const exporter::SliceFailure& failure) override {
    std::lock_guard lock(mutex_);
    if (failure.no_pixels) outcome_.empty_slices += failure.count;
    outcome_.failures.push_back({failure.path, failure.no_pixels ? std::string() : failure.reason,
                                 failure.count, failure.no_pixels});
  }
  void OpenFolder(const std::string& folder) override {
    std::lock_guard lock(mutex_);
    outcome_.folder_to_open = folder;
  }

  // After the run has ended.
  ExportOutcome TakeOutcome() {
    std::lock_guard lock(mutex_);
    return std::move(outcome_);
  }

 private:
  void Post(const exporter::ExportProgress& progress) {
    {
      std::lock_guard lock(mutex_);
      latest_ = progress;
      if (posted_) return;
      posted_ = true;
    }
    QMetaObject::invokeMethod(
        &owner_, [this, owner = &owner_] { owner->ShowLatestProgress(this); },
        Qt::QueuedConnection);
  }

 public:
  // The latest progress posted, on the window thread.
  exporter::ExportProgress TakeLatest() {
    std::lock_guard lock(mutex_);
    posted_ = false;
    return latest_;
  }

 private:
  ExportController& owner_;
  std::mutex mutex_;
  ExportOutcome outcome_;
  exporter::ExportProgress latest_;
  bool posted_ = false;  // a progress call waits on the window thread
};

// Everything one run keeps until it has ended: the request, the step that
// packs each source's slices when it asks for a container, and the run, or
// the runs of an episode budget (the command line's two ways to run).
struct ExportController::Run {
  explicit Run(ExportController& owner, exporter::SliceRequest r)
      : request(std::move(r)),
        hooks(owner),
        step(pack::PackStepFor(request)),
        run(request, hooks, Control()) {}

  exporter::RunControl Control() {
    exporter::RunControl control;
    control.stop = &stop;
    control.step = step.get();
    return control;
  }
  exporter::ExportSummary Go() {
    if (request.episode_bytes == 0) return run.Run();
    const exporter::EpisodeOutcome episode = exporter::RunWithinEpisode(request, hooks, Control());
    over_budget = episode.over;
    return episode.summary;
  }
  void Abort() {
    stop.store(true);
    run.Abort();
  }

  exporter::SliceRequest request;  // the settings as they stood at the start
  Hooks hooks;
  std::atomic<bool> stop{false};
  std::unique_ptr<exporter::SourceStep> step;
  exporter::ExportRun run;
  bool over_budget = false;  // read once the run has ended
};

// Passed over once the run has ended.
void ExportController::ShowLatestProgress(Hooks* hooks) {
  if (run_ && &run_->hooks == hooks) ShowProgress(hooks->TakeLatest());
}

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
    run_->Abort();
    while (!pool_.waitForDone(10)) QCoreApplication::processEvents();
  }
  pool_.waitForDone();
}

// The request as the window holds it, read once: the settings panel, the
// slice options, the hand-placed cuts and the file list, the output folder asked first. Null
// when the request cannot run or a question is answered no.
std::unique_ptr<ExportController::Run> ExportController::ReadRun() {
  const SliceOptions& options = preview_.CurrentSliceOptions();
  exporter::SliceRequest request =
      WindowRequest(c_, options, state_.file_list, std::string(), preview_.CutsForExport());
  // A request the run cannot take (a pixel size the boxes cannot give it,
  // a container the grid does not suit) runs nothing and says why.
  if (const QString refusal = RefusalOf(options, request); !refusal.isEmpty()) {
    c_.info_line->setText(QCoreApplication::translate("Tamberlo", "无法导出：") + refusal);
    return nullptr;
  }
  const int64_t slices = PlannedSlices(request, intake_.FileSizes(), preview_.JoinedSize());
  if (slices > kManySlices &&
      !services_.ask_yes_no(&window_, QCoreApplication::translate(
                                          "Tamberlo", "这次导出将写入 %1 个切片。确定要继续吗？")
                                          .arg(slices))) {
    return nullptr;
  }
  if (!c_.to_source_folder->isChecked()) {
    request.out = AskOutputFolder();
    if (request.out.empty()) return nullptr;
  }
  return std::make_unique<Run>(*this, std::move(request));
}

// The settings panel (the import button with it), drops and the slice
// options: locked while a run goes, their state shown as it stands.
void ExportController::Lock(bool locked) {
  intake_.AcceptFiles(!locked);
  preview_.LockSliceOptions(locked);
  if (locked) preview_.Hand().CancelDrag();  // the cut lines are locked too
  c_.settings_group->setEnabled(!locked);
}

void ExportController::ExportSlices() {
  if (run_) return;  // one run at a time
  Lock(true);
  run_ = ReadRun();
  if (!run_) {  // a question answered no: nothing runs
    Lock(false);
    return;
  }
  Run* run = run_.get();
  QEventLoop until_ended;
  until_ended_ = &until_ended;
  RunInBackground(
      pool_, this, [run] { return run->Go(); },
      [this](const exporter::ExportSummary& summary) { OnRunEnded(summary); });
  until_ended.exec();
  until_ended_ = nullptr;
}

void ExportController::OnRunEnded(const exporter::ExportSummary& summary) {
  const std::unique_ptr<Run> run = std::move(run_);
  if (until_ended_ != nullptr) until_ended_->quit();
  Lock(false);
  if (close_after_run_) {
    close_after_run_ = false;
    if (!closing_down_) window_.close();
    return;
  }
  ExportOutcome outcome = run->hooks.TakeOutcome();
  outcome.summary = summary;
  outcome.packed = run->step != nullptr;
  outcome.over_budget = run->over_budget;
  if (!summary.folder.empty()) {
    last_output_folder_ = QFile::decodeName(QByteArray::fromStdString(summary.folder));
  }
  // The folder is shown only when the run ran its course and wrote slices.
  if (!summary.aborted && summary.slices_written > 0 && !outcome.folder_to_open.empty()) {
    outcome.folder_shown =
        services_.open_folder(QFile::decodeName(QByteArray::fromStdString(outcome.folder_to_open)));
  }
  ExplainFailures(outcome);
  const QString result = ExportResultLine(outcome);
  if (!result.isEmpty()) c_.info_line->setText(result);
  last_details_ = ExportResultDetails(outcome);
}

void ExportController::Abort() {
  if (!run_) return;
  run_->Abort();
  if (progress_) progress_->ShowStopping();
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

// The bar as the command line's (see ProgressShare); the counter counts the
// slices made.
void ExportController::ShowProgress(const exporter::ExportProgress& progress) {
  if (progress_) {
    progress_->Show(ProgressShare(progress), std::max(progress.counter, progress.slices_done),
                    progress.total, QFile::decodeName(QByteArray::fromStdString(progress.path)));
  }
  services_.wait_between_slices();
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
