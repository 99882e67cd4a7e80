#include "preview/cut_lines.h"

#include <cmath>

namespace tamberlo::preview {

namespace {

int64_t LineCount(int32_t count) {
  double lines = std::trunc(static_cast<double>(count) - 1.0);
  return lines > 0 ? static_cast<int64_t>(lines) : 0;
}

}  // namespace

CutLines CountModeLines(int32_t canvas_length, int32_t count) {
  return {static_cast<double>(canvas_length) / static_cast<double>(count), LineCount(count)};
}

CutLines PixelModeLines(int32_t pixels, int32_t image_length, int32_t canvas_length,
                        int32_t count) {
  double step = static_cast<double>(pixels) / static_cast<double>(image_length) *
                static_cast<double>(canvas_length);
  return {step, LineCount(count)};
}

std::vector<double> CutLinePositions(const CutLines& lines) {
  std::vector<double> positions;
  for (int64_t i = 1; i <= lines.count; ++i) {
    positions.push_back(std::trunc(lines.step * static_cast<double>(i)));
  }
  return positions;
}

std::vector<int32_t> VisibleCutLinePositions(const CutLines& lines, int32_t canvas_length) {
  std::vector<int32_t> visible;
  const double step = lines.step;
  if (lines.count <= 0 || canvas_length < 0 || std::isnan(step) || std::isinf(step)) {
    return visible;
  }
  if (step <= 0) {
    // Non-increasing from trunc(step); only a first position of 0 can show.
    if (std::trunc(step) == 0) visible.push_back(0);
    return visible;
  }
  if (step < 0.5) {
    // Neighbouring lines are less than one pixel apart, so the positions run
    // through every whole number from the first to the last.
    double first = std::trunc(step);
    double last = std::trunc(step * static_cast<double>(lines.count));
    if (last > canvas_length) last = canvas_length;
    for (double p = first; p <= last; p += 1) visible.push_back(static_cast<int32_t>(p));
    return visible;
  }
  // At least half a pixel apart: at most about twice the canvas length of
  // lines before they leave the canvas.
  for (int64_t i = 1; i <= lines.count; ++i) {
    double p = std::trunc(step * static_cast<double>(i));
    if (p > canvas_length) break;
    if (visible.empty() || visible.back() != static_cast<int32_t>(p)) {
      visible.push_back(static_cast<int32_t>(p));
    }
  }
  return visible;
}

}  // namespace tamberlo::preview
