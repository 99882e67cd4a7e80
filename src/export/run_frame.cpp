// The frame every export run shares: its opening, counters, reports and end.
#include "export/run_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tamberlo::exporter {

bool RunFrame::Stopped() const {
  // With no stop flag given, only Abort() stops the run.
  return abort_requested.load() || (options.stop != nullptr && options.stop->load());
}

void RunFrame::Abort() {
  // Zeroing the total also zeroes what ProgressTotal reports for runs without fixed settings.
  total.store(0);
  abort_requested.store(true);
}

void RunFrame::SetTotal(double product) {
  int64_t count = 0;
  // NaN gives 0, values beyond the int64_t range saturate, and the cast drops the fraction (7.9
  // gives 7).
  if (std::isnan(product))
    count = 0;
  else if (product >= 9223372036854775807.0)
    count = std::numeric_limits<int64_t>::max();
  else if (product <= -9223372036854775808.0)
    count = std::numeric_limits<int64_t>::min();
  else
    count = static_cast<int64_t>(product);
  total.store(count);
}

bool RunFrame::Open(bool to_source_folder, std::string* folder) {
  // Cleared first so that a run writing next to its sources keeps an empty folder, which makes
  // Finish open none.
  folder->clear();
  if (!to_source_folder) {
    *folder = options.folder.empty() ? hooks.AskOutputFolder() : options.folder;
    if (folder->empty()) {
      summary.cancelled = true;
      return false;
    }
    // The slash lets slice names be appended straight to the folder.
    if (folder->back() != '/') *folder += '/';
  }
  hooks.OpenProgress();
  return true;
}

ExportSummary RunFrame::Finish(const std::string& folder) {
  hooks.CloseProgress();
  summary.folder = folder;
  if (!folder.empty()) hooks.OpenFolder(folder);
  return summary;
}

int64_t RunFrame::ProgressTotal() const {
  if (!options.fixed_settings) return total.load();
  // Fixed settings with no source loaded yet report 0 rather than dividing by zero.
  if (loaded_ == 0) return 0;
  // A source that could not be opened has no slices to wait for.
  return planned_ + (planned_ / loaded_) * NotVisited();
}

int64_t RunFrame::NotVisited() const {
  // Never negative, even if sources_visited passes source_count.
  return std::max<int64_t>(0, source_count - summary.sources_visited);
}

ExportProgress RunFrame::ProgressLocked(const std::string& path) const {
  ExportProgress progress;
  progress.counter = counter_;
  progress.total = ProgressTotal();
  progress.position = ProgressPosition(counter_, progress.total);
  progress.sources_done = sources_done_;
  progress.source_count = source_count;
  progress.path = path;
  progress.slices_done = made_;
  progress.sources_visited = summary.sources_visited;
  progress.source_rows_read = source_read_;
  progress.source_rows = source_rows_;
  progress.rows_read = rows_before_ + source_read_;
  // Same extrapolation as ProgressTotal: 2 sources loaded with 300 rows in all and 3 not visited
  // give 300 + 150 * 3 = 750.
  progress.rows_total =
      rows_planned_ + (loaded_ == 0 ? 0 : (rows_planned_ / loaded_) * NotVisited());
  // Exact only once every source has been visited and at least one loaded.
  progress.rows_exact = NotVisited() == 0 && loaded_ > 0;
  return progress;
}

void RunFrame::Record(const std::string& path, const Status& outcome, int64_t count,
                      bool no_pixels) {
  std::lock_guard lock(mutex_);
  // counter_ counts slices that passed through writing, whether they succeeded or failed.
  counter_ += count;
  // A run that does not stream makes each slice as it passes.
  made_ = std::max(made_, counter_);
  if (outcome.ok()) {
    summary.slices_written += count;
  } else {
    summary.slices_failed += count;
    // A run of failed slices goes to the hooks in one SliceFailed call carrying its count.
    hooks.SliceFailed({path, outcome.reason(), count, no_pixels, outcome.code()});
  }
  hooks.AfterSlice(ProgressLocked(path));
}

void RunFrame::RecordEmpty(const std::string& first_path, int64_t count) {
  // A count of 0 or less records nothing.
  if (count > 0)
    Record(first_path, Failed(StatusCode::kFailed, "the slice has no pixels"), count, true);
}

void RunFrame::SourceVisited(int64_t position, const std::string& path, const SliceBase& name) {
  std::lock_guard lock(mutex_);
  ++summary.sources_visited;
  // The rows counted from now on are this source's: a report between here
  // and SourceLoaded (a slice of the last source made meanwhile) must not
  // show the last source's rows under this one's number.
  rows_before_ += source_rows_;
  source_rows_ = 0;
  source_read_ = 0;
  // The source is listed with its base and usual names only when name.Renamed() holds.
  if (name.Renamed()) summary.renamed.push_back({position, path, name.base, name.usual});
}

void RunFrame::SourceFailed(int64_t position, const std::string& path, const Status& reason) {
  std::lock_guard lock(mutex_);
  ++summary.sources_failed;
  // A failed source counts among those done as well as among the failures.
  ++sources_done_;
  hooks.SourceFailed({position, path, reason.reason(), reason.code()});
}

void RunFrame::SourceDone() {
  std::lock_guard lock(mutex_);
  ++sources_done_;
}

void RunFrame::StepDone(const StepOutcome& outcome) {
  std::lock_guard lock(mutex_);
  if (outcome.status.ok()) {
    summary.step_outputs.push_back(outcome.path);
    return;
  }
  ++summary.steps_failed;
  // Step failures carry position 0.
  hooks.StepFailed({0, outcome.path, outcome.status.reason(), outcome.status.code()});
}

void RunFrame::SourceLoaded(int64_t slices, int64_t rows) {
  std::lock_guard lock(mutex_);
  // planned_ and loaded_ grow together and feed the per-source average in ProgressTotal.
  planned_ += slices;
  ++loaded_;
  rows_before_ += source_rows_;  // 0 after SourceVisited
  source_rows_ = rows;
  source_read_ = 0;
  rows_planned_ += rows;
  hooks.Progressed(ProgressLocked({}));
}

void RunFrame::RowsRead(int64_t rows) {
  std::lock_guard lock(mutex_);
  // The count never falls and never passes the source's height: with 100 rows and 40 read, a
  // report of 30 keeps 40 and one of 150 gives 100.
  source_read_ = std::clamp<int64_t>(rows, source_read_, source_rows_);
  hooks.Progressed(ProgressLocked({}));
}

void RunFrame::SlicesMade(int64_t count) {
  std::lock_guard lock(mutex_);
  // made_ can run ahead of counter_ here. Record lifts made_ only when counter_ passes it.
  made_ += count;
  hooks.Progressed(ProgressLocked({}));
}

}  // namespace tamberlo::exporter
