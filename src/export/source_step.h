// A step after a source: what a fixed run hands on once a source's slices
// have all been written (a container made of them, say). The run calls it
// once per sound source, in source order (once for a stitched run), on the
// thread that called Run, and counts and reports what it made in the
// summary. The step never sees a source that failed or a run that stopped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/format_table.h"
#include "convert/status.h"

namespace tamberlo::exporter {

// A slice as the run wrote it.
struct WrittenSlice {
  // Where its file is: its name, or, when the step takes the slices
  // (KeepsSlices false), a part file the run removes after the step.
  std::string file;
  std::string name;  // the slice's name
  int64_t row = 0, column = 0;
  int32_t width = 0, height = 0;  // its pixels, as written (after processing)
};

struct WrittenSource {
  int64_t position = 0;  // 1-based place in the file list
  std::string path;      // the source (the first file when stitching)
  std::string base;      // its slices' base name
  std::string folder;    // where its slices go ("" or ending in '/')
  kit::Format format = kit::Format::kJpeg;
  // Rows top to bottom, then columns; slices without pixels are not here.
  std::vector<WrittenSlice> slices;
  int64_t slices_failed = 0;  // slices of the source that could not be written
};

// What a step made of a source: the file, and how writing it ended.
struct StepOutcome {
  std::string path;
  Status status;
};

class SourceStep {
 public:
  virtual ~SourceStep() = default;
  // Whether the run leaves the slices under their names. When false they
  // stay in their part files, which the step reads and the run then
  // removes: no loose slice is ever left, nor any file of a slice's name
  // replaced.
  virtual bool KeepsSlices() const = 0;
  virtual StepOutcome AfterSource(const WrittenSource& source) = 0;
};

}  // namespace tamberlo::exporter
