// A source decoded whole and its slices cut from it: the decoding (into the
// kit image in memory, or through files), one slice job, and the in-memory
// writing of that slice. Serves the live run and the whole-decode reference
// run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bitmap/dib.h"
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
  DIB dib;                   // through files: the loaded conversion source file
  int32_t width = 0;
  int32_t height = 0;
  // The reference run's bookkeeping: jobs not yet done, all submitted.
  int64_t pending = 0;
  bool submitted = false;
};

// Decodes the source by the route, under the rule. Memory that runs out
// fails the source, never the run.
Status LoadSource(Source& source, SliceRoute route, const kit::MetaRule& rule = {});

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

}  // namespace tamberlo::exporter
