// The whole-decode run, the reference for fixed settings: each source is
// decoded whole by the slicer before its slices are cut, and the slices are
// spread over the work queue.
#include "oracles/reference_run.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "export/grid_walk.h"
#include "export/run_settings.h"
#include "export/slice_names.h"
#include "export/work_queue.h"

namespace tamberlo::oracles {

using namespace exporter;

namespace {

class WholeDecodeRun {
 public:
  WholeDecodeRun(ExportSettings& settings, RunFrame& frame, WholeSlicer& slicer)
      : frame_(frame), plan_(ReadFixedPlan(settings)), slicer_(slicer) {}

  ExportSummary Run();

 private:
  // Cuts and writes one slice, unless the run has stopped before its row
  // began; then lets go of its source.
  void Execute(SliceJob& job, kit::KitImage& scratch);
  // Drops one hold on the source; the last one ends it.
  void FinishSource(Source& source);
  // Slices the source decoded; false when the run stops.
  bool Submit(const std::shared_ptr<Source>& source, const std::string& folder);

  RunFrame& frame_;
  FixedPlan plan_;
  WholeSlicer& slicer_;
  kit::KitImage inline_scratch_;  // slice memory when there is no queue
  std::mutex gate_mutex_;         // row gates
  std::mutex sources_mutex_;
  std::condition_variable sources_cv_;
  int in_flight_ = 0;
  std::optional<WorkQueue<SliceJob>> queue_;  // last: its workers use the above
};

void WholeDecodeRun::Execute(SliceJob& job, kit::KitImage& scratch) {
  bool skip = false;
  {
    std::lock_guard lock(gate_mutex_);
    if (!job.gate->started) {
      if (frame_.Stopped())
        skip = true;
      else
        job.gate->started = true;
    }
  }
  if (!skip) {
    const Status outcome = slicer_.Write(job, frame_.guard, scratch);
    frame_.Record(job.path, outcome);
  }
  std::shared_ptr<Source> source = std::move(job.source);
  job = SliceJob();
  FinishSource(*source);
}

void WholeDecodeRun::FinishSource(Source& source) {
  {
    std::lock_guard lock(sources_mutex_);
    if (--source.pending > 0 || !source.submitted) return;
    --in_flight_;
  }
  frame_.SourceDone();
  sources_cv_.notify_all();
}

bool WholeDecodeRun::Submit(const std::shared_ptr<Source>& source, const std::string& folder) {
  const SourceGrid grid = GridOf(plan_, source->width, source->height);
  frame_.SourceLoaded(grid.rows * grid.columns, source->height);
  frame_.RowsRead(source->height);  // decoded whole
  {
    std::lock_guard lock(sources_mutex_);
    ++in_flight_;
    source->pending = 1;  // held by this loop until every job is submitted
  }
  bool stopped = false;
  for (const PieceStep& row :
       PieceWalk(plan_.row_mode, source->height, grid.rows, grid.row_pixels)) {
    if (frame_.Stopped()) {
      stopped = true;
      break;
    }
    if (row.empty()) {
      frame_.RecordEmpty(SlicePath(folder, source->base, row.index, 1, plan_.extension),
                         row.count * grid.columns);
      continue;
    }
    auto gate = std::make_shared<RowGate>();
    slicer_.BeginRow(*source, row.span);
    for (const PieceStep& column :
         PieceWalk(plan_.column_mode, source->width, grid.columns, grid.column_pixels)) {
      if (column.empty()) {
        frame_.RecordEmpty(
            SlicePath(folder, source->base, row.index, column.index, plan_.extension),
            column.count);
        continue;
      }
      SliceJob job;
      job.source = source;
      job.rows = row.span;
      job.columns = column.span;
      job.processing = plan_.processing;
      job.format = plan_.format;
      job.quality = plan_.quality;
      job.lossless = frame_.options.lossless;
      job.path = SlicePath(folder, source->base, row.index, column.index, plan_.extension);
      job.gate = gate;
      {
        std::lock_guard lock(sources_mutex_);
        ++source->pending;
      }
      if (queue_)
        queue_->Submit(std::move(job));
      else
        Execute(job, inline_scratch_);
    }
  }
  {
    std::lock_guard lock(sources_mutex_);
    source->submitted = true;
  }
  FinishSource(*source);  // drops the loop's own hold
  return !stopped;
}

ExportSummary WholeDecodeRun::Run() {
  std::string folder;
  if (!OpenFixedRun(plan_, frame_, &folder)) return frame_.summary;
  const int jobs = frame_.options.jobs;
  if (jobs > 1)
    queue_.emplace(jobs, static_cast<size_t>(jobs) * 2,
                   [this](SliceJob& job, kit::KitImage& scratch) { Execute(job, scratch); });

  for (size_t index = 0; index < plan_.sources.size(); ++index) {
    if (frame_.Stopped()) {
      frame_.summary.aborted = true;
      break;
    }
    const PlannedSource& planned = plan_.sources[index];
    auto source = std::make_shared<Source>();
    source->position = planned.position;
    source->path = planned.path;
    source->base = planned.name.base;
    {
      // At most one earlier source still being written while this one
      // loads (no two sources of a run write the same names).
      std::unique_lock lock(sources_mutex_);
      sources_cv_.wait(lock, [&] { return in_flight_ <= 1; });
    }
    frame_.SourceVisited(planned.position, planned.path, planned.name);
    if (Status loaded = slicer_.Load(*source, frame_.options.meta); !loaded.ok()) {
      frame_.SourceFailed(source->position, source->path, loaded);
      continue;
    }
    folder = planned.folder;
    if (!Submit(source, folder)) frame_.summary.aborted = true;
  }
  if (queue_) queue_->Finish();
  return FinishFixedRun(frame_, folder);
}

}  // namespace

ExportSummary RunWholeDecode(ExportSettings& settings, RunFrame& frame, WholeSlicer& slicer) {
  return WholeDecodeRun(settings, frame, slicer).Run();
}

}  // namespace tamberlo::oracles
