// Export from the window: the slicing engine follows the window's settings,
// the progress window follows it slice by slice, the abort button and the
// closing window stop it, and the information line tells the result. It
// owns the run under way, the progress window, the folder written last and
// the thread the run goes on.
//
// How it runs. The whole run goes on one worker thread, started as every
// background task of the tool is (background.h); the window thread keeps
// running its events throughout. The run's hooks and its settings are the
// only ways it reaches the window, and each of them is carried out on the
// window thread while the worker waits for it (a blocking queued call): the
// folder browser, the progress window opened, moved after every slice and
// closed, the output folder shown. The live run reads the controls again
// and again during the run (WindowSettings); those reads go the same way,
// so no widget is ever touched off the window thread, and a setting changed
// while the run goes is seen where the run next reads it, as before. The
// waits make the order of events what a run on the window thread had: the
// abort button pressed between two slices stops the run before the next
// row starts.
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

  // Runs an export to its end; nothing while one is running.
  void ExportSlices();
  // The abort button: sets the run's total slice count to 0; nothing else.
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

 private:
  class Hooks;
  struct Run;

  std::unique_ptr<Run> ReadRun();
  void OnRunEnded(const exporter::ExportSummary& summary);
  // The hooks' window side, on the window thread.
  std::string AskOutputFolder();
  void OpenProgress();
  void CloseProgress();
  void ShowProgress(const exporter::ExportProgress& progress);
  bool ShowFolder(const std::string& folder);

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
};

}  // namespace tamberlo::app
