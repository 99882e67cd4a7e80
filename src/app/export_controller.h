// Export from the window: the window's settings read once into a slice
// request, run as the command line runs it (streaming, on every core), the
// progress window following it, the abort button, Esc and the closing
// window stopping it, and the information line telling the result. It owns
// the run under way, the progress window, the folder written last and the
// thread the run goes on.
//
// How it runs. While a run goes the settings panel, the import and the
// slice options are locked: what they show is what the run uses, one
// snapshot taken at the start. The run goes on one thread of its own,
// started as every background task of the tool is (background.h), and
// spreads its slices over the cores itself; the window thread keeps
// running its events throughout. The run's hooks are its only way to the
// window: the progress window opened and closed (the run waits for those),
// and its progress, posted to the window thread without waiting, the
// latest state shown once the window thread gets to it. Abort() answers at
// once: the progress window says the run is stopping, the run passes over
// the slices not begun, drops the PNG and JPEG slices it is writing (other
// formats are finished) and removes every slice it had not named yet, so
// no slice file is left half-written.
//
// ExportSlices() returns when the run has ended, having run the window's
// events meanwhile (one event loop for the run, on the window thread):
// the export button, the shortcut and the tests see the run whole.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <memory>
#include <string>

#include "app/main_controls.h"
#include "app/progress_window.h"
#include "app/shared_state.h"
#include "app/window_services.h"
#include "export/export_run.h"
#include "export/slice_request.h"

class QEventLoop;
class QWidget;

namespace tamberlo::app {

class IntakeController;
class PreviewController;

class ExportController : public QObject {
  Q_OBJECT

 public:
  // `window` owns the folder browser and the progress window, and is closed
  // after a run during which it was asked to close.
  ExportController(QWidget& window, const MainControls& c, SharedState& state,
                   const WindowServices& services, IntakeController& intake,
                   PreviewController& preview);
  ~ExportController() override;

  // Runs an export to its end; nothing while one is running, nothing when
  // a question before it (the output folder, a very large slice count) is
  // answered no.
  void ExportSlices();
  // The abort button and Esc: the run stops (see above).
  void Abort();
  bool Running() const { return run_ != nullptr; }
  ProgressWindow* Progress() const { return progress_; }
  // The window was asked to close during a run: the run is aborted and the
  // window closes when it has ended, without showing the output folder.
  void CloseAfterRun();

  // The folder the last export wrote to, else the single source's folder
  // when slices go next to it; empty when neither is known.
  QString OutputFolder() const;
  void OpenOutputFolder();
  // The last run's result in full, each failure with its reason; empty
  // before the first run.
  QString LastDetails() const { return last_details_; }

  // Above this many slices the export asks before it starts.
  static constexpr int64_t kManySlices = 1000;

 private:
  class Hooks;
  struct Run;

  std::unique_ptr<Run> ReadRun();
  void Lock(bool locked);
  void OnRunEnded(const exporter::ExportSummary& summary);
  std::string AskOutputFolder();
  // The hooks' window side, on the window thread.
  void OpenProgress();
  void CloseProgress();
  void ShowProgress(const exporter::ExportProgress& progress);
  void ShowLatestProgress(Hooks* hooks);

  QWidget& window_;
  const MainControls& c_;
  SharedState& state_;
  const WindowServices& services_;
  IntakeController& intake_;
  PreviewController& preview_;
  QThreadPool pool_;          // one thread: the run
  std::unique_ptr<Run> run_;  // the run under way
  QEventLoop* until_ended_ = nullptr;
  QPointer<ProgressWindow> progress_;
  bool close_after_run_ = false;
  bool closing_down_ = false;   // the controller is being destroyed
  QString last_output_folder_;  // where the last export wrote
  QString last_details_;        // the last result in full (ExportResultDetails)
};

}  // namespace tamberlo::app
