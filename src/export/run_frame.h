// The frame every export run shares: the output folder asked and the
// progress opened at its start, every slice and source counted and told to
// the hooks in between (one call at a time, from any thread), the stop
// test, and the ending that closes the progress and opens the folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "export/export_run.h"
#include "export/slice_names.h"
#include "export/slice_output.h"

namespace tamberlo::exporter {

struct RunFrame {
  RunFrame(ExportHooks& hooks, const ExportOptions& options, std::atomic<int64_t>& total,
           std::atomic<bool>& abort_requested)
      : hooks(hooks), options(options), total(total), abort_requested(abort_requested) {}

  ExportHooks& hooks;
  const ExportOptions& options;
  std::atomic<int64_t>& total;  // the total slice count; 0 after Abort()
  std::atomic<bool>& abort_requested;
  SourceGuard guard;
  ExportSummary summary;
  int64_t source_count = 0;

  // The abort button or the caller's stop flag.
  bool Stopped() const;
  // What the abort button does: the total slice count becomes 0.
  void Abort();
  // The total slice count from a product of counts, truncated toward zero.
  void SetTotal(double product);

  // The start: the output folder (with a final '/') asked unless the slices
  // go next to their sources, then the progress opened. False, with the
  // summary marked cancelled, when no folder was given.
  bool Open(bool to_source_folder, std::string* folder);
  // The end: the progress closed, the folder kept in the summary and opened.
  ExportSummary Finish(const std::string& folder);

  // A slice passed through writing (count > 1: a run of empty slices told
  // at once); a failed one is told to the hooks. Every call moves the
  // progress.
  void Record(const std::string& path, const Status& outcome, int64_t count = 1,
              bool no_pixels = false);
  // `count` slices without pixels from first_path on, failed together.
  void RecordEmpty(const std::string& first_path, int64_t count);
  // A source taken up, under the base name its slices take; the rows read
  // count for it from now on.
  void SourceVisited(int64_t position, const std::string& path, const SliceBase& name);
  void SourceFailed(int64_t position, const std::string& path, const Status& reason);
  void SourceDone();
  // What the step after a source made: counted in the summary, a failure
  // told to the hooks.
  void StepDone(const StepOutcome& outcome);
  // Fixed settings: a source decoded (or opened) with `slices` slices and
  // `rows` rows, for the progress totals; from now on the source being read.
  void SourceLoaded(int64_t slices, int64_t rows);
  // Fixed settings: `rows` rows of the source being read have been read
  // (a count that only grows); reported to the hooks' Progressed.
  void RowsRead(int64_t rows);
  // Fixed settings: `count` slices encoded (or failed, or found empty)
  // before they pass through writing; reported to the hooks' Progressed.
  void SlicesMade(int64_t count);

 private:
  // Fixed settings: the slice total, of the sources loaded so far and as
  // many again per source not yet taken up as they average.
  int64_t ProgressTotal() const;
  int64_t NotVisited() const;  // sources not yet taken up
  // With mutex_ held: the progress as it stands, after the slice at `path`.
  ExportProgress ProgressLocked(const std::string& path) const;

  std::mutex mutex_;  // counters and hook calls
  int64_t counter_ = 0;
  int64_t sources_done_ = 0;
  int64_t planned_ = 0;  // fixed settings: slices of the sources loaded so far
  int64_t loaded_ = 0;
  int64_t made_ = 0;          // slices made, never fewer than counter_
  int64_t rows_planned_ = 0;  // rows of the sources loaded so far
  int64_t rows_before_ = 0;   // rows of the sources loaded before the one being read
  int64_t source_rows_ = 0;   // the height of the source being read
  int64_t source_read_ = 0;   // its rows read so far
};

}  // namespace tamberlo::exporter
