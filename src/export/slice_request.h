// The slice request: everything one run needs, as plain values. Every front
// end fills it (the command line from its option table, the desktop tool
// from its window and slice options, the web page from its form), checks
// it with Validate, and hands it to the export run, which reads it once at
// the start. A field left at its default changes nothing: a request with
// only files set cuts each of them whole into one JPG slice at quality 100
// next to its source.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/format_table.h"
#include "convert/kit.h"
#include "convert/status.h"
#include "export/geometry.h"
#include "export/name_template.h"
#include "export/shaped_source.h"
#include "export/smart_cuts.h"
#include "export/workflow_options.h"
#include "pack/pack.h"

namespace tamberlo::exporter {

// One direction of the grid: by count (an even split) or by pixels per
// slice (the last slice takes the rest).
struct AxisRequest {
  CutMode mode = CutMode::kCount;
  int32_t count = 1;   // count mode: pieces, at least 1
  int32_t pixels = 0;  // pixel mode: the piece's size, at least 1
};

// Smart cuts as asked: off unless `on`. The range and margin are kept
// apart from `on` so that Validate can refuse them without it.
struct SmartRequest {
  bool on = false;
  int sensitivity = 90;           // 0..100
  std::optional<int32_t> range;   // rows searched above a cut; none: a quarter of the row height
  std::optional<int32_t> margin;  // pixels ignored at each side of a row; none: 0
};

// Containers made of each source's slices once they are written (one per
// run when stitching), named after the slices' base in their folder. Off
// unless `pack` is set; --poster sets it to PDF.
struct PublishRequest {
  std::optional<pack::PackKind> pack;  // the container's kind
  bool pack_only = false;              // no loose slices left beside the container
  std::optional<double> dpi;           // PDF packs: the slices' resolution; none: 96
  // Poster pages in place of a page per slice: the pages across, and the
  // paper's settings kept apart so that Validate can refuse them without it.
  int32_t poster = 0;  // 0: no poster
  std::optional<pack::Paper> paper;
  bool landscape = false;
  std::optional<double> glue_margin_mm;
  bool marks = false;
};

struct SliceRequest {
  // The sources, in the order given (natural_order sorts them at the start).
  std::vector<std::string> files;

  // The grid.
  AxisRequest rows;     // along the height
  AxisRequest columns;  // across the width
  // Rows cut exactly at these source rows, strictly increasing, each from 1;
  // in place of the row count (rows.count is then cuts.size() + 1). A cut
  // beyond a picture fails that source.
  std::vector<int32_t> cuts;

  // Processing of each slice, in this order.
  bool flip_h = false;
  bool flip_v = false;
  bool rotate = false;
  std::string angle_text;  // degrees, clockwise, read with the angle rule
  bool grey = false;

  // Output.
  kit::Format format = kit::Format::kJpeg;
  int quality = 100;          // JPG and WebP, 1..100
  bool lossless = false;      // WebP: lossless instead of lossy at the quality
  std::string out;            // the output folder; empty: next to each source
  uint64_t max_bytes = 0;     // JPG and WebP: each slice's size budget in bytes; 0 for none
  std::string max_size_text;  // the budget as given ("500K"), for summaries

  // What becomes of a source's orientation and colour profile.
  kit::MetaRule meta;

  // Beyond the grid; all off by default.
  SmartRequest smart;
  int32_t overlap = 0;                // rows each row slice reaches into the next
  std::optional<NameTemplate> names;  // slice names; default {base}_{row}_{col}
  std::string name_text;              // the template as given, for messages
  bool stitch = false;                // every file as one picture, top to bottom
  bool dedupe = false;                // stitching: rows consecutive frames repeat kept once
  bool natural_order = false;         // files sorted so that 2.png comes before 10.png
  int32_t fit_width = 0;              // stitching: every picture resized to this width first
  std::string manifest_path;          // where the manifest goes; empty for none
  PublishRequest publish;             // containers of the slices

  // Each picture shaped before it is cut (resized, padded or cropped); the
  // presets fill it, --max-width, --pad and --crop set parts of it.
  ShapeOptions shape;
  std::string pad_text;  // --pad's colour as given; empty when not given
  // The run's slices together at most this many bytes: the quality of
  // every slice is lowered alike (runs again) until they fit; 0 for none.
  uint64_t episode_bytes = 0;
  std::string episode_text;  // the budget as given ("20M"), for summaries
  std::string preset;        // the preset that filled the options, for the summary

  // Running: threads (0: one per core).
  int jobs = 0;
};

// A padding colour as every front end takes it: white, black, or #RRGGBB
// (the '#' may be left out); none for anything else ("#12345", "red").
std::optional<std::array<uint8_t, 3>> ParsePadColour(std::string_view text);

// Every rule that ties options together, in the order the command line
// tells them: the first broken one, worded for the command line's options
// (the other front ends cannot break them through their controls).
Status Validate(const SliceRequest& request);

// The files in the order the run takes them.
std::vector<std::string> OrderedFiles(const SliceRequest& request);

// The smart cut settings the run applies; none when smart cuts are off.
std::optional<SmartCutSettings> SmartSettingsOf(const SliceRequest& request);

// The run's options beyond the grid, from the request (the manifest, a run
// output, is the caller's and may be null).
WorkflowOptions WorkflowOf(const SliceRequest& request, Manifest* manifest);

// The thread count a request asks for: `jobs`, or the number of cores.
int JobsOf(const SliceRequest& request);

}  // namespace tamberlo::exporter
