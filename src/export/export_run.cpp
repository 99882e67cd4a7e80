// The export run's entry point: picks the way to run from the options and
// hands it the run frame. The runs themselves: live_run.cpp (desktop tool),
// streaming_run.cpp (command line).
#include "export/export_run.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "export/request_settings.h"
#include "export/run_frame.h"
#include "export/runs.h"
#include "export/whole_source.h"

namespace tamberlo::exporter {

// Example: counter 1 of total 3 gives 33.33, truncated to 33; truncation goes toward zero, so a
// negative ratio rounds up.
int ProgressPosition(int64_t counter, int64_t total) {
  if (total == 0) return 0;
  const double position =
      std::trunc((static_cast<double>(counter) / static_cast<double>(total)) * 100.0);
  // Results at or beyond int's range are clamped to its ends so the cast below stays defined; the
  // negated test also sends NaN to the minimum.
  if (!(position > -2147483648.0)) return std::numeric_limits<int>::min();
  if (position > 2147483647.0) return std::numeric_limits<int>::max();
  return static_cast<int>(position);
}

// The frame holds references to the run's hooks, options, total and abort flag, so it is built
// only after those members exist and options_ is final.
struct ExportRun::Impl {
  Impl(ExportHooks& hooks, const ExportOptions& options, std::atomic<int64_t>& total,
       std::atomic<bool>& abort_requested)
      : frame(hooks, options, total, abort_requested) {}
  RunFrame frame;
};

ExportRun::ExportRun(ExportSettings& settings, ExportHooks& hooks, ExportOptions options)
    : settings_(settings), hooks_(hooks), options_(options) {
  // Live settings always run on one thread; jobs are then clamped, e.g. 0 becomes 1 and 1000
  // becomes 256.
  if (!options_.fixed_settings) options_.jobs = 1;
  options_.jobs = std::clamp(options_.jobs, 1, 256);
  impl_ = std::make_unique<Impl>(hooks_, options_, total_, abort_requested_);
}

namespace {

ExportOptions OptionsOf(const SliceRequest& request, const RunControl& control) {
  ExportOptions options;
  options.fixed_settings = true;
  options.jobs = JobsOf(request);
  options.stop = control.stop;
  options.workflow = WorkflowOf(request, control.manifest);
  options.workflow.step = control.step;
  options.meta = request.meta;
  options.lossless = request.lossless;
  options.folder = request.out;
  return options;
}

}  // namespace

// request_settings_ is declared before settings_, so the reference binds to the request's settings
// once they are built.
ExportRun::ExportRun(const SliceRequest& request, ExportHooks& hooks, RunControl control)
    : request_settings_(std::make_unique<RequestSettings>(request)),
      settings_(*request_settings_),
      hooks_(hooks),
      options_(OptionsOf(request, control)) {
  options_.jobs = std::clamp(options_.jobs, 1, 256);
  impl_ = std::make_unique<Impl>(hooks_, options_, total_, abort_requested_);
}

ExportRun::~ExportRun() = default;

void ExportRun::Abort() {
  // Zeroing the total is what the live run's abort test at the start of the next row notices; the
  // flag is set as well.
  total_.store(0);
  abort_requested_.store(true);
}

ExportSummary ExportRun::Run() {
  RunFrame& frame = impl_->frame;
  if (!options_.fixed_settings) {
    InMemorySlicer slicer;
    return RunLive(settings_, frame, slicer);
  }
  return RunStreaming(settings_, frame);
}

}  // namespace tamberlo::exporter
