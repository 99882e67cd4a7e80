// The export run: for every file of the list, decode it, cut it into row
// strips and slices, post-process each slice and write it in the chosen
// format as base_row_col.EXT, next to the source or into one folder. The
// base names are decided at the start: a source's usual base name, unless
// another source of the run writes into the same folder under it.
//
// Two ways to drive it share the geometry, processing and writing below:
// - live settings (the desktop tool): every setting is read anew where the
//   run needs it (counts at every use, pixel sizes once at the start, modes
//   per strip and slice, mirror, rotation, grey, format and quality per
//   slice), the hooks run after every slice on the calling thread, and
//   Abort() sets the total slice count to 0, which the abort test at the
//   start of the next row notices;
// - fixed settings (the command line): the settings are read once, pixel
//   mode takes each source's count from its own size, and slices (and the
//   next source's decoding) are spread over a pool of threads with output
//   identical to one thread. In memory, each JPEG and non-interlaced PNG
//   source is read row strip by row strip while the workers write the
//   slices of the strips already read, so little more than a few strips is
//   held at once; the slices take their names once the source has been
//   read to its end and found sound.
//
// A source with alpha keeps it in the slices of the formats that hold it
// (the format table's keeps_alpha), whatever the way; when stitching, the
// slices are colour only.
//
// This header is the entry point; the runs live in live_run.cpp and
// streaming_run.cpp, over run_frame.h, run_settings.h, slice_names.h,
// slice_output.h, whole_source.h, grid_walk.h, row_shaper.h, band_pool.h
// and work_queue.h. The references the tests hold them to (whole decoding
// first, and a route through files) live with the tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convert/format_table.h"
#include "convert/kit.h"
#include "convert/status.h"
#include "export/geometry.h"
#include "export/slice_request.h"
#include "export/workflow_options.h"

namespace tamberlo::exporter {

// Where the run reads its settings; the desktop tool answers from its
// controls, the command line from its options.
class ExportSettings {
 public:
  virtual ~ExportSettings() = default;
  virtual int32_t RowCount() = 0;     // the row count box, as an integer
  virtual int32_t ColumnCount() = 0;  // the column count box
  virtual int32_t RowHeight() = 0;    // the row height box
  virtual int32_t ColumnWidth() = 0;  // the column width box
  virtual CutMode RowMode() = 0;      // count or pixel radio button of the rows
  virtual CutMode ColumnMode() = 0;
  virtual bool MirrorHorizontal() = 0;
  virtual bool MirrorVertical() = 0;
  virtual bool RotateSlices() = 0;
  virtual std::string AngleText() = 0;  // read with the angle rule
  virtual bool Grey() = 0;
  // The file-type list selection; its row's extension ends the slice names.
  virtual kit::Format OutputFormat() = 0;
  virtual int Quality() = 0;                         // JPG quality list value
  virtual bool ToSourceFolder() = 0;                 // write next to each source
  virtual int64_t FileCount() = 0;                   // size of the file list
  virtual std::string FileAt(int64_t position) = 0;  // entry, 1-based
};

struct ExportProgress {
  int64_t counter = 0;  // slices passed through writing so far (failed ones too)
  int64_t total = 0;    // the total slice count (fixed settings: as known so far)
  int position = 0;     // trunc((counter / total) * 100) in doubles; 0 when total is 0
  int64_t sources_done = 0;
  int64_t source_count = 0;
  std::string path;  // the slice file just passed (the first of them for empty slices)
  // Fixed settings, for a bar that moves while a large source is read (the
  // live run leaves these at 0 but slices_done, which equals counter):
  // slices encoded or failed so far; a streamed slice counts here when its
  // part file is written, in counter only once its source has been read.
  int64_t slices_done = 0;
  int64_t sources_visited = 0;   // sources taken up so far; the last is being read
  int64_t source_rows_read = 0;  // rows of that source read so far
  int64_t source_rows = 0;       // its height
  int64_t rows_read = 0;         // rows of every source read so far (a failed one's count whole)
  // Rows of every source: the heights of the sources opened so far, and for
  // those not yet taken up their average; exact once the last source has
  // been opened (rows_exact).
  int64_t rows_total = 0;
  bool rows_exact = false;
};

struct SourceFailure {
  int64_t position = 0;  // 1-based place in the file list
  std::string path;
  std::string reason;
  StatusCode code = StatusCode::kFailed;  // the kind of failure the reason tells
};

struct SliceFailure {
  std::string path;  // the slice's file name (the first of them when count > 1)
  std::string reason;
  int64_t count = 1;       // empty slices are reported together
  bool no_pixels = false;  // the slice lies where the image has no pixels
  StatusCode code = StatusCode::kFailed;
};

// What the run asks of its caller and tells it. Everything has a default
// that does nothing. With fixed settings and several jobs the calls come
// from worker threads, one at a time.
class ExportHooks {
 public:
  virtual ~ExportHooks() = default;
  // The output folder when the slices do not go next to their sources;
  // empty means cancelled (the run then does nothing).
  virtual std::string AskOutputFolder() { return {}; }
  virtual void OpenProgress() {}
  virtual void CloseProgress() {}
  // After every slice; the desktop tool moves its bar and lets events run.
  virtual void AfterSlice(const ExportProgress&) {}
  // Fixed settings, between slices: rows of a source read, a slice encoded
  // before its source has been read to its end. Often (every few hundred
  // rows); the command line redraws its bar from it.
  virtual void Progressed(const ExportProgress&) {}
  // At the end: the output folder (of the last source visited).
  virtual void OpenFolder(const std::string&) {}
  virtual void SourceFailed(const SourceFailure&) {}
  virtual void SliceFailed(const SliceFailure&) {}
  // A source's step (a container) failed: path is what it would have
  // written, reason why; nothing is left under that name.
  virtual void StepFailed(const SourceFailure&) {}
  // The live run's long steps (decoding a source, making and writing a
  // slice) run through here, one at a time; by default at once. A caller
  // that runs the whole export on the thread of its windows can run them
  // elsewhere and keep the windows answering. The step touches nothing the
  // hooks do.
  virtual void RunStep(const std::function<void()>& step) { step(); }
};

struct ExportOptions {
  bool fixed_settings = false;
  int jobs = 1;  // threads for fixed settings; live settings always use one
  // Polled like Abort() (for a signal handler); may be null.
  const std::atomic<bool>* stop = nullptr;
  // Fixed settings, streamed: smart cuts, overlap, names, size budget,
  // stitching, manifest (none by default).
  WorkflowOptions workflow;
  // What becomes of a source's orientation and colour profile: by default
  // each picture is cut upright and its profile goes into every slice whose
  // format carries one (grey slices carry none).
  kit::MetaRule meta;
  // Fixed settings: WebP slices lossless rather than lossy at the quality.
  bool lossless = false;
  // Fixed settings: the output folder when the slices do not go next to
  // their sources; empty: asked of the hooks.
  std::string folder;
};

// What the caller of a request's run holds besides the request.
struct RunControl {
  // Polled like Abort() (for a signal handler); may be null.
  const std::atomic<bool>* stop = nullptr;
  // Filled with every slice when the request names a manifest; the caller
  // writes it. May be null.
  Manifest* manifest = nullptr;
  // Run after each sound source's slices are written (a pack); may be null.
  SourceStep* step = nullptr;
};

// A source whose slices take another base name than its usual one,
// because another source of the run writes into the same folder under it
// (see PlanSliceBases in export/slice_names.h).
struct RenamedSource {
  int64_t position = 0;  // 1-based place in the file list
  std::string path;
  std::string base;   // its slices' base name
  std::string usual;  // the base name that was taken
};

struct ExportSummary {
  bool cancelled = false;  // no output folder was given
  bool aborted = false;
  int64_t slices_written = 0;
  int64_t slices_failed = 0;
  int64_t sources_failed = 0;
  int64_t sources_visited = 0;
  std::string folder;                  // the output folder at the end
  std::vector<RenamedSource> renamed;  // of the sources visited, in list order
  int64_t slices_lowered = 0;          // size budget: slices written below the chosen quality
  int lowest_quality = 0;              // the lowest quality used for them
  uint64_t bytes_written = 0;          // fixed settings: the slices that took their names, in bytes
  // Remarks on the run that are no failures, one line each, e.g. stitched
  // pictures whose colour profiles differ.
  std::vector<std::string> notes;
  // What the step after each source made, and how often it failed.
  std::vector<std::string> step_outputs;
  int64_t steps_failed = 0;
};

// trunc((counter / total) * 100) in double precision; 0 when total is 0.
int ProgressPosition(int64_t counter, int64_t total);

// The slice file name with the source's usual base name: folder + base name of source + "_" + row +
// "_" + column + "." + extension.
std::string SliceFileName(const std::string& folder, const std::string& source, int64_t row,
                          int64_t column, const std::string& extension);

class ExportRun {
 public:
  ExportRun(ExportSettings& settings, ExportHooks& hooks, ExportOptions options = {});
  // A run of fixed settings, all read from the request (checked with
  // Validate by the caller): the front ends' way in.
  ExportRun(const SliceRequest& request, ExportHooks& hooks, RunControl control = {});
  ~ExportRun();
  ExportRun(const ExportRun&) = delete;
  ExportRun& operator=(const ExportRun&) = delete;

  // ExportSlices: runs to its end and tells what happened.
  ExportSummary Run();
  // The abort button: sets the total slice count to 0. Safe from the hooks
  // and from other threads.
  void Abort();
  int64_t TotalSliceCount() const { return total_.load(); }

 private:
  struct Impl;
  std::unique_ptr<ExportSettings> request_settings_;  // a request's run: its settings
  ExportSettings& settings_;
  ExportHooks& hooks_;
  ExportOptions options_;
  std::atomic<int64_t> total_{0};
  std::atomic<bool> abort_requested_{false};
  std::unique_ptr<Impl> impl_;
};

}  // namespace tamberlo::exporter
