// The options of a fixed run beyond the row and column grid: smart cuts,
// overlap, explicit cuts, name templates, a size budget, stitching, the
// manifest and a step after each source. All
// off by default, and then the run writes exactly what it writes without
// them. The streamed fixed run (the command line's) honours them; the live
// run and the whole-decode reference do not read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/manifest.h"
#include "export/name_template.h"
#include "export/shaped_source.h"
#include "export/smart_cuts.h"
#include "export/source_step.h"

namespace tamberlo::exporter {

struct WorkflowOptions {
  std::optional<SmartCutSettings> smart;  // move cuts onto quiet rows
  int32_t overlap = 0;                    // rows each row slice reaches into the next
  std::vector<int32_t> cuts;              // rows cut exactly here (strictly increasing)
  std::optional<NameTemplate> names;      // slice names; default {base}_{row}_{col}
  uint64_t max_bytes = 0;                 // JPEG and WebP slices: the size budget; 0 for none
  bool stitch = false;                    // every file as one picture, top to bottom
  int32_t fit_width = 0;                  // stitching: resize every file to this width
  bool dedupe = false;                    // stitching: repeated rows kept once (StitchSource)
  // Each picture shaped before it is cut (stitching: only its largest
  // width, applied to the stitched picture's common width).
  ShapeOptions shape;
  // Filled by the run with every slice it names (may be null).
  Manifest* manifest = nullptr;
  std::string manifest_path;  // where it will be written: slice paths relative to it
  // Run after each sound source's slices are written (may be null).
  SourceStep* step = nullptr;

  // Whether rows are cut other than by the plain grid, read one band each.
  bool ShapesRows() const { return smart.has_value() || overlap > 0 || stitch || !cuts.empty(); }
};

}  // namespace tamberlo::exporter
