// Presets: platforms' limits as one table. A preset only fills options of
// the slice request; the front end applies it first and the options given
// explicitly afterwards, so that they win.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "export/shaped_source.h"
#include "export/slice_request.h"

namespace tamberlo::exporter {

struct Preset {
  const char* name;
  const char* description;  // one line, for the list of presets
  // What the preset fills; 0 (or kNone, false) leaves an option as it is.
  int32_t max_width;         // wider pictures resized to this width
  int32_t height;            // every picture resized to this height
  Canvas canvas;             // panels or a square grid
  int32_t unit;              // the panel width, or the cells on a side
  int32_t row_height;        // rows at most this high
  bool smart;                // rows cut by smart cuts
  int32_t rows, columns;     // rows and columns by count
  int32_t column_width;      // columns this wide
  const char* max_size;      // each slice's budget ("2M"), a JPEG
  const char* episode_size;  // the run's slices together (--max-total)
};

std::span<const Preset> Presets();

// The preset of that name, or null.
const Preset* FindPreset(std::string_view name);

// "webtoon-canvas, tapas, ..." for messages.
std::string PresetNames();

// Fills the request's options from the preset (JPEG slices at the
// request's quality) and names it in request.preset.
void ApplyPreset(const Preset& preset, SliceRequest& request);

// The summary's line: the preset's name and the values the run uses for
// what it fills (an explicit option shows its own value), e.g.
// "preset webtoon-canvas: at most 800 px wide, rows at most 1280 px by
// smart cuts, jpg quality 100, each at most 2M, at most 20M in all".
std::string PresetSummary(const SliceRequest& request);

}  // namespace tamberlo::exporter
