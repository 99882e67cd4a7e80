// join: a source rebuilt from the slices a manifest lists. Each slice is
// decoded, its quarter-turn rotation and mirrors undone, and its pixels put
// back at its rectangle (overlapping rows are simply written twice). For
// slices in a lossless format without grey (PNG, BMP, TIFF, PPM, PCX, PIC,
// SGI), the result is the source's pixels exactly; PGM slices give back a
// grey source, PBM slices a black-and-white one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "convert/kit_image.h"
#include "convert/status.h"
#include "export/manifest.h"

namespace tamberlo::exporter {

// out := image turned clockwise by `turns` quarter turns (any integer;
// taken modulo 4), 24-bit. A clockwise quarter turn puts the input pixel
// (x, y) at (height - 1 - y, x).
bool RotateQuarterTurns(const kit::KitImage& image, int turns, kit::KitImage& out);

// The number of clockwise quarter turns of an angle that is a multiple of
// 90 degrees (0..3), or nothing for any other angle.
std::optional<int> QuarterTurnsOf(double angle);

// Rebuilds source `index` of the manifest (read from manifest_path, which
// locates relative slice names) into out, 24-bit. Ok, or the reason naming
// the slice at fault.
Status JoinSource(const Manifest& manifest, size_t index, const std::string& manifest_path,
                  kit::KitImage& out);

}  // namespace tamberlo::exporter
