// An export run by a chosen route: ExportRun itself, or the live run or the
// whole-decode run over a reference slicer.
#include "oracles/route_run.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "export/run_frame.h"
#include "export/runs.h"
#include "export/whole_source.h"
#include "oracles/reference_run.h"
#include "oracles/through_files.h"

namespace tamberlo::oracles {

namespace ex = exporter;

struct RouteRun::Impl {
  Impl(ex::ExportSettings& settings, ex::ExportHooks& hooks, ex::ExportOptions run_options,
       Route route)
      : settings(settings), options(run_options), route(route) {
    if (route == Route::kShipped) {
      shipped.emplace(settings, hooks, options);
      return;
    }
    // As ExportRun takes its jobs: one for live settings; one through files.
    if (route == Route::kThroughFiles || !options.fixed_settings) options.jobs = 1;
    options.jobs = std::clamp(options.jobs, 1, 256);
    frame.emplace(hooks, options, total, abort_requested);
  }

  ex::ExportSettings& settings;
  ex::ExportOptions options;
  const Route route;
  std::optional<ex::ExportRun> shipped;
  std::atomic<int64_t> total{0};
  std::atomic<bool> abort_requested{false};
  std::optional<ex::RunFrame> frame;  // the references': over the fields above
};

RouteRun::RouteRun(ex::ExportSettings& settings, ex::ExportHooks& hooks, ex::ExportOptions options,
                   Route route)
    : impl_(std::make_unique<Impl>(settings, hooks, options, route)) {}

RouteRun::~RouteRun() = default;

ex::ExportSummary RouteRun::Run() {
  Impl& run = *impl_;
  if (run.shipped) return run.shipped->Run();
  ex::InMemorySlicer in_memory;
  ThroughFilesSlicer through_files;
  ex::WholeSlicer& slicer =
      run.route == Route::kThroughFiles ? static_cast<ex::WholeSlicer&>(through_files) : in_memory;
  if (!run.options.fixed_settings) return ex::RunLive(run.settings, *run.frame, slicer);
  return RunWholeDecode(run.settings, *run.frame, slicer);
}

void RouteRun::Abort() {
  if (impl_->shipped) return impl_->shipped->Abort();
  impl_->total.store(0);
  impl_->abort_requested.store(true);
}

int64_t RouteRun::TotalSliceCount() const {
  return impl_->shipped ? impl_->shipped->TotalSliceCount() : impl_->total.load();
}

}  // namespace tamberlo::oracles
