// The slice request's rules: the cross-option checks every front end
// calls, and what the run derives from the request.
#include "export/slice_request.h"

#include <charconv>
#include <numeric>
#include <thread>

#include "export/formats.h"
#include "export/size_budget.h"
#include "intake/names.h"
#include "intake/natural_order.h"

namespace tamberlo::exporter {

namespace {

// Every refusal here carries kBadArguments, which marks the mistake as the caller's options.
Status Refused(const std::string& reason) { return Status(StatusCode::kBadArguments, reason); }

// A name template that gives some source an unsafe name; checked before
// anything is written. With stitching only the first file names slices.
Status CheckNames(const SliceRequest& r) {
  // Without a template the default names are used, and there is nothing to check.
  if (!r.names) return Status();
  for (const std::string& file : OrderedFiles(r)) {
    NameFields fields;
    fields.base = intake::GetNamePart(file, intake::kBaseName);
    fields.stem = StemOf(file);
    // A sample render at row 1, column 1, n 1; unsafe characters come from the template and file
    // names, not from the numbers.
    fields.row = fields.col = fields.n = 1;
    const std::string stem = r.names->Render(fields);
    const std::string name = stem + "." + kit::RowOf(r.format).extension;
    // Both the stem alone and the stem with its extension must pass CheckSliceName.
    for (const std::string& candidate : {stem, name}) {
      if (Status safe = CheckSliceName(candidate); !safe.ok())
        return Refused("--name '" + r.name_text + "' for '" + file + "': " + safe.reason());
    }
    // When stitching, only the first file names the slices, so later files are not checked.
    if (r.stitch) break;
  }
  return Status();
}

// The publish options' ties: a poster is a PDF of one picture, the pack's
// settings need a pack, the poster's need the poster.
Status CheckPublish(const SliceRequest& r) {
  const PublishRequest& p = r.publish;
  if (p.pack_only && !p.pack && p.poster == 0)
    return Refused("--pack-only needs --pack or --poster");
  // A missing pack compares unequal to kPdf, so --dpi without any --pack is refused too.
  if (p.dpi && (p.pack != pack::PackKind::kPdf || p.poster > 0))
    return Refused("--dpi applies to --pack pdf only (a poster is sized by its paper)");
  if (p.pack_only && !r.manifest_path.empty())
    return Refused("--manifest lists slice files, which --pack-only does not leave");
  if ((p.paper || p.landscape || p.glue_margin_mm || p.marks) && p.poster == 0)
    return Refused("--paper, --landscape, --glue-margin and --marks need --poster");
  // The checks below apply only to a poster.
  if (p.poster == 0) return Status();
  // A poster without --pack passes; only a pack kind other than PDF is refused.
  if (p.pack && *p.pack != pack::PackKind::kPdf)
    return Refused("--poster makes a pdf: it takes no other --pack");
  // Every grid option must be at its default, one row and one column of whole count, so the poster
  // gets the picture uncut.
  if (r.rows.mode != CutMode::kCount || r.rows.count != 1 || !r.cuts.empty() ||
      r.columns.mode != CutMode::kCount || r.columns.count != 1 || r.smart.on || r.overlap > 0)
    return Refused(
        "--poster prints the whole picture: it takes no --rows, --row-height, --cuts, --cols, "
        "--col-width, --smart or --overlap");
  return Status();
}

// The shaping options' ties: --pad and --crop choose how a canvas is
// filled, which only the panel and grid presets make; those cut one
// picture at a time.
Status CheckShape(const SliceRequest& r) {
  const ShapeOptions& shape = r.shape;
  if ((!r.pad_text.empty() || shape.crop) && shape.canvas == Canvas::kNone)
    return Refused(
        "--pad and --crop need a preset that cuts panels or a grid (instagram-carousel, "
        "grid-3x3)");
  if (shape.canvas != Canvas::kNone && r.stitch)
    return Refused("--preset " + r.preset + " cuts each picture on its own: it takes no --stitch");
  // A preset height counts as well as a canvas: either one sizes the picture.
  if ((shape.height > 0 || shape.canvas != Canvas::kNone) && r.fit_width > 0)
    return Refused("--preset " + r.preset + " sizes each picture itself: it takes no --fit-width");
  // The total budget lowers quality, so it needs the same quality-taking, lossy writer that
  // --max-size does.
  if (r.episode_bytes > 0 && !TakesSizeBudget(r.format, WriteSettingsOf(r.format, r.quality)))
    return Refused("--max-total applies to " + kit::NamesTaking(kit::kTakesQuality) +
                   " slices only");
  return Status();
}

}  // namespace

std::optional<std::array<uint8_t, 3>> ParsePadColour(std::string_view text) {
  if (text == "white") return std::array<uint8_t, 3>{255, 255, 255};
  if (text == "black") return std::array<uint8_t, 3>{0, 0, 0};
  // Only one leading '#' is dropped; "##123456" stays seven characters and fails.
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  std::array<uint8_t, 3> colour{};
  for (size_t i = 0; i < 3; ++i) {
    const std::string_view pair = text.substr(i * 2, 2);
    // from_chars takes hex digits of either case, e.g. "#1a2B3c" gives 26, 43, 60. The ptr check
    // refuses a pair with only one valid digit, such as "1g".
    const auto result = std::from_chars(pair.data(), pair.data() + 2, colour[i], 16);
    if (result.ec != std::errc() || result.ptr != pair.data() + 2) return std::nullopt;
  }
  return colour;
}

Status Validate(const SliceRequest& r) {
  // The rules run in this order, and the first broken one is the only one reported.
  if (r.files.empty()) return Refused("no image files given");
  if ((r.smart.range || r.smart.margin) && !r.smart.on)
    return Refused("--smart-range and --smart-margin need --smart");
  if (r.fit_width > 0 && !r.stitch) return Refused("--fit-width needs --stitch");
  if (r.dedupe && !r.stitch) return Refused("--dedupe needs --stitch");
  if (!r.cuts.empty() && r.smart.on)
    return Refused("--cuts places the cuts exactly: it takes no --smart");
  if (r.max_bytes > 0 && !TakesSizeBudget(r.format, WriteSettingsOf(r.format, r.quality)))
    return Refused("--max-size applies to " + kit::NamesTaking(kit::kTakesQuality) +
                   " slices only");
  if (r.lossless && (kit::RowOf(r.format).options & kit::kTakesLossless) == 0)
    return Refused("--lossless applies to " + kit::NamesTaking(kit::kTakesLossless) + " only");
  if (r.lossless && r.max_bytes > 0) return Refused("--max-size applies to lossy slices only");
  if (Status publish = CheckPublish(r); !publish.ok()) return publish;
  if (Status shape = CheckShape(r); !shape.ok()) return shape;
  // Names come last because they render a name for every file.
  return CheckNames(r);
}

std::vector<std::string> OrderedFiles(const SliceRequest& r) {
  // A copy, so the request's own order is left as given.
  std::vector<std::string> files = r.files;
  if (r.natural_order) intake::SortNaturally(files);
  return files;
}

std::optional<SmartCutSettings> SmartSettingsOf(const SliceRequest& r) {
  if (!r.smart.on) return std::nullopt;
  SmartCutSettings settings;
  settings.sensitivity = r.smart.sensitivity;
  // An unset range or margin keeps the SmartCutSettings default.
  if (r.smart.range) settings.range = *r.smart.range;
  if (r.smart.margin) settings.margin = *r.smart.margin;
  return settings;
}

WorkflowOptions WorkflowOf(const SliceRequest& r, Manifest* manifest) {
  WorkflowOptions workflow;
  workflow.smart = SmartSettingsOf(r);
  workflow.overlap = r.overlap;
  workflow.cuts = r.cuts;
  workflow.names = r.names;
  workflow.max_bytes = r.max_bytes;
  workflow.stitch = r.stitch;
  // Stitch-only options are forced off without stitching, even in a request that skipped Validate.
  workflow.fit_width = r.stitch ? r.fit_width : 0;
  workflow.dedupe = r.stitch && r.dedupe;
  workflow.shape = r.shape;
  // The canvas follows the grid: whole panels of the column width, a
  // square of whole cells in both directions.
  if (r.shape.canvas == Canvas::kPanels && r.columns.mode == CutMode::kPixels)
    workflow.shape.unit = r.columns.pixels;
  // e.g. 2 rows and 3 columns give a unit of 6, and 4 and 6 give 12, so the square's side splits
  // into whole cells both ways.
  if (r.shape.canvas == Canvas::kSquare && r.rows.mode == CutMode::kCount &&
      r.columns.mode == CutMode::kCount)
    workflow.shape.unit = std::lcm(r.rows.count, r.columns.count);
  // Without a manifest path, the manifest pointer is not passed on.
  if (!r.manifest_path.empty()) {
    workflow.manifest = manifest;
    workflow.manifest_path = r.manifest_path;
  }
  return workflow;
}

int JobsOf(const SliceRequest& r) {
  if (r.jobs > 0) return r.jobs;
  // hardware_concurrency may report 0 when unknown; one thread is used then.
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace tamberlo::exporter
