// The preset table, and how a preset fills the slice request.
#include "export/presets.h"

#include "convert/format_table.h"
#include "export/size_budget.h"

namespace tamberlo::exporter {

namespace {

constexpr Preset kPresets[] = {
    // WEBTOON's own help pages were not found by search. Third-party guides
    // agree on 800 px wide, at most 1280 px high, JPG/PNG, 2 MB a file and
    // 20 MB an episode: https://www.s-morishitastudio.com/webtoon-page-format-guides/
    // and https://comistitch.com/blog/how-to-publish-manhwa-online/
    {"webtoon-canvas",
     "WEBTOON Canvas: at most 800 px wide, slices at most 1280 px high by smart cuts, jpg "
     "at most 2 MB each, at most 20 MB an episode",
     800, 0, Canvas::kNone, 0, 1280, true, 0, 0, 0, "2M", "20M"},
    // Tapas's own help pages were not found by search; a third-party guide
    // gives images up to 940 x 4000 px and 2 MB:
    // https://www.s-morishitastudio.com/webtoon-page-format-guides/
    {"tapas", "Tapas: at most 940 px wide, slices at most 4000 px high, jpg at most 2 MB each", 940,
     0, Canvas::kNone, 0, 4000, false, 0, 0, 0, "2M", nullptr},
    // Instagram's own help pages were not found by search; third-party
    // guides give portrait posts of 1080 x 1350 (4:5), every slide of a
    // carousel at the first one's ratio:
    // https://carouselli.com/blog/instagram-carousel-dimensions and
    // https://planyourfeed.com/blog/instagram-aspect-ratios/
    {"instagram-carousel",
     "Instagram carousel: scaled to 1350 px high, cut across into 1080x1350 (4:5) panels, the "
     "last padded (--pad COLOUR, default white) or the picture centre-cropped (--crop)",
     0, 1350, Canvas::kPanels, 1080, 0, false, 1, 0, 1080, nullptr, nullptr},
    // A 3 x 3 grid of square cells, as profile grids show nine posts; no
    // platform limit beyond the square (planyourfeed.com above: the grid
    // shows posts 1:1).
    {"grid-3x3",
     "3x3 grid: padded (--pad COLOUR, default white) or centre-cropped (--crop) to a square, "
     "cut into 9 equal square cells",
     0, 0, Canvas::kSquare, 3, 0, false, 3, 3, 0, nullptr, nullptr},
};

}  // namespace

std::span<const Preset> Presets() { return kPresets; }

const Preset* FindPreset(std::string_view name) {
  for (const Preset& preset : kPresets)
    if (name == preset.name) return &preset;
  return nullptr;
}

std::string PresetNames() {
  std::string names;
  for (const Preset& preset : kPresets)
    names += (names.empty() ? "" : ", ") + std::string(preset.name);
  return names;
}

void ApplyPreset(const Preset& preset, SliceRequest& request) {
  request.preset = preset.name;
  request.format = kit::Format::kJpeg;
  request.shape.max_width = preset.max_width;
  request.shape.height = preset.height;
  request.shape.canvas = preset.canvas;
  request.shape.unit = preset.unit;
  if (preset.row_height > 0) request.rows = {CutMode::kPixels, 1, preset.row_height};
  if (preset.rows > 0) request.rows = {CutMode::kCount, preset.rows, 0};
  if (preset.columns > 0) request.columns = {CutMode::kCount, preset.columns, 0};
  if (preset.column_width > 0) request.columns = {CutMode::kPixels, 1, preset.column_width};
  request.smart.on = preset.smart;
  if (preset.max_size != nullptr) {
    request.max_size_text = preset.max_size;
    request.max_bytes = ParseByteSize(preset.max_size).value_or(0);
  }
  if (preset.episode_size != nullptr) {
    request.episode_text = preset.episode_size;
    request.episode_bytes = ParseByteSize(preset.episode_size).value_or(0);
  }
}

std::string PresetSummary(const SliceRequest& r) {
  const Preset* preset = FindPreset(r.preset);
  if (preset == nullptr) return {};
  std::string line = "preset " + r.preset + ":";
  auto add = [&](const std::string& part) { line += (line.back() == ':' ? " " : ", ") + part; };
  if (r.shape.height > 0) add(std::to_string(r.shape.height) + " px high");
  if (r.shape.max_width > 0) add("at most " + std::to_string(r.shape.max_width) + " px wide");
  if (r.shape.canvas != Canvas::kNone) {
    const std::string how = r.shape.crop
                                ? "centre-cropped"
                                : "padded with " + (r.pad_text.empty() ? "white" : r.pad_text);
    add(r.shape.canvas == Canvas::kPanels
            ? how + " to whole " + std::to_string(r.shape.unit) + " px panels"
            : how + " to a square");
  }
  if (!r.cuts.empty())
    add(std::to_string(r.cuts.size() + 1) + " rows at the given cuts");
  else if (r.rows.mode == CutMode::kPixels)
    add("rows at most " + std::to_string(r.rows.pixels) + " px" +
        (r.smart.on ? " by smart cuts" : ""));
  else
    add(std::to_string(r.rows.count) + (r.rows.count == 1 ? " row" : " rows") +
        (r.smart.on ? " by smart cuts" : ""));
  if (r.columns.mode == CutMode::kPixels)
    add("columns " + std::to_string(r.columns.pixels) + " px wide");
  else if (r.columns.count > 1)
    add(std::to_string(r.columns.count) + " columns");
  const std::string_view names = kit::RowOf(r.format).names;
  add(std::string(names.substr(0, names.find(' '))) + " quality " + std::to_string(r.quality));
  if (r.max_bytes > 0) add("each at most " + r.max_size_text);
  if (r.episode_bytes > 0) add("at most " + r.episode_text + " in all");
  return line;
}

}  // namespace tamberlo::exporter
