// A source decoded whole and its slices cut from it: the decoding into the
// kit image, one slice job, the writing of that slice from memory, and the
// slicer that does both for a run (the live run's; the tests' references
// bring their own).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/kit_image.h"
#include "export/export_run.h"
#include "export/geometry.h"
#include "export/process.h"
#include "export/slice_output.h"

namespace tamberlo::exporter {

// One source, decoded.
struct Source {
  int64_t position = 0;
  std::string path;
  std::string base;          // the base name of its slices
  kit::KitImage image;       // in memory: 24-bit RGB, or 32-bit A, R, G, B with alpha; turned
                             // upright unless kept as stored
  std::vector<uint8_t> icc;  // in memory: the profile its slices carry (none when stripped)
  int32_t width = 0;
  int32_t height = 0;
  // The reference run's bookkeeping: jobs not yet done, all submitted.
  int64_t pending = 0;
  bool submitted = false;
};

// Decodes the source into its kit image, under the rule. Memory that runs
// out fails the source, never the run.
Status LoadSource(Source& source, const kit::MetaRule& rule = {});

// A row whose first slice has begun (the reference run's stop test).
struct RowGate {
  bool started = false;
};

// One slice to make: where it lies, how it is processed, where it goes.
struct SliceJob {
  std::shared_ptr<Source> source;
  Span rows;
  Span columns;
  SliceProcessing processing;
  kit::Format format = kit::Format::kJpeg;
  int quality = 100;
  bool lossless = false;  // WebP
  std::string path;
  std::shared_ptr<RowGate> gate;
};

// The slice cut from the decoded kit image, processed and written by the
// kit's in-memory writer. scratch: the slice's memory, kept from one slice
// to the next. Memory that runs out fails the slice.
Status WriteInMemory(const SliceJob& job, const SourceGuard& guard, kit::KitImage& scratch);

// How a run that decodes each source whole makes its slices: the source
// loaded, then row strip by row strip its slices written.
class WholeSlicer {
 public:
  virtual ~WholeSlicer() = default;
  // Decodes the source, setting its width and height. Memory that runs out
  // fails the source, never the run.
  virtual Status Load(Source& source, const kit::MetaRule& rule) = 0;
  // Before the slices of the row strip `rows` of the source are written.
  virtual void BeginRow(Source& source, Span rows) {
    (void)source;
    (void)rows;
  }
  // Writes one slice of the strip begun last; scratch: slice memory kept
  // from one slice to the next. A run with several jobs calls this from its
  // workers at once, each with its own scratch.
  virtual Status Write(const SliceJob& job, const SourceGuard& guard, kit::KitImage& scratch) = 0;
};

// In memory: LoadSource and WriteInMemory.
class InMemorySlicer : public WholeSlicer {
 public:
  Status Load(Source& source, const kit::MetaRule& rule) override {
    return LoadSource(source, rule);
  }
  Status Write(const SliceJob& job, const SourceGuard& guard, kit::KitImage& scratch) override {
    return WriteInMemory(job, guard, scratch);
  }
};

}  // namespace tamberlo::exporter
