// The settings as a run reads them: a slice's processing (read for every
// slice by the live run), and fixed settings (the command line) read once
// at the start of a run, with the sources' folders and base names and the
// slice grid they give each source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/export_run.h"
#include "export/geometry.h"
#include "export/process.h"
#include "export/run_frame.h"
#include "export/slice_names.h"

namespace tamberlo::exporter {

// Mirror, rotation (with the angle rule) and grey, read in that order.
SliceProcessing ReadProcessing(ExportSettings& settings);

// A source of a fixed run as the run will write it.
struct PlannedSource {
  int64_t position = 0;  // 1-based place in the file list
  std::string path;
  std::string folder;  // where its slices go
  SliceBase name;      // the base name of its slices
};

struct FixedPlan {
  CutMode row_mode = CutMode::kCount;
  CutMode column_mode = CutMode::kCount;
  int32_t row_count = 1;
  int32_t column_count = 1;
  int32_t row_height = 0;
  int32_t column_width = 0;
  SliceProcessing processing;
  kit::Format format = kit::Format::kJpeg;
  int quality = 100;
  std::string extension;  // the format's
  bool to_source_folder = true;
  std::vector<std::string> files;
  std::vector<PlannedSource> sources;  // by OpenFixedRun
};

// Reads every setting once, in one fixed order.
FixedPlan ReadFixedPlan(ExportSettings& settings);

// One source's grid: its row and column counts and pixel sizes.
struct SourceGrid {
  int64_t rows = 0;
  int64_t columns = 0;
  int32_t row_pixels = 0;     // the row height in pixel mode
  int32_t column_pixels = 0;  // the column width in pixel mode
};

// Pixel mode: the count from the source's own size by the ceiling rule; a
// pixel size beyond the image is taken as the image's size. Count mode: the
// counts as set.
SourceGrid GridOf(const FixedPlan& plan, int32_t width, int32_t height);

// The start of a fixed run: the total slice count (when both directions
// count pieces), the output folder and the progress (RunFrame::Open), the
// sources guarded and planned. False when the run is cancelled.
bool OpenFixedRun(FixedPlan& plan, RunFrame& frame, std::string* folder);

// The end of a fixed run: aborted when stopped, then RunFrame::Finish.
ExportSummary FinishFixedRun(RunFrame& frame, const std::string& folder);

}  // namespace tamberlo::exporter
