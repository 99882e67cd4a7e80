// The tests' way into the export runs: an export run by a route the test
// picks, the shipped one or a reference, with ExportRun's own interface
// (Run, Abort, TotalSliceCount). A table of routes runs one test over each
// and compares what they write:
//
//   oracles::RouteRun(settings, hooks, options, oracles::Route::kThroughFiles).Run()
//
// does what ex::ExportRun(settings, hooks, options).Run() does, through
// files. Only tests and fuzz harnesses link this; the tools cannot choose
// a route.
#pragma once

#include <cstdint>
#include <memory>

#include "export/export_run.h"

namespace tamberlo::oracles {

enum class Route {
  // What the tools run: ExportRun itself (live settings: the live run;
  // fixed settings: the streamed run).
  kShipped,
  // Fixed settings: each source decoded whole in memory before its slices
  // are cut, the slices spread over the jobs (reference_run.h). Live
  // settings: the live run, which decodes whole anyway.
  kWholeDecode,
  // Whole decoding through files (through_files.h), on one thread: the live
  // run for live settings, the whole-decode run for fixed ones.
  kThroughFiles,
};

class RouteRun {
 public:
  RouteRun(exporter::ExportSettings& settings, exporter::ExportHooks& hooks,
           exporter::ExportOptions options = {}, Route route = Route::kShipped);
  ~RouteRun();
  RouteRun(const RouteRun&) = delete;
  RouteRun& operator=(const RouteRun&) = delete;

  exporter::ExportSummary Run();
  void Abort();
  int64_t TotalSliceCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tamberlo::oracles
