#include "export/smart_cuts.h"

#include <algorithm>
#include <cstdlib>

namespace tamberlo::exporter {

bool IsQuietRow(const uint8_t* rgb, int32_t width, int sensitivity, int32_t margin) {
  const int s = std::clamp(sensitivity, 0, 100);
  const int64_t first = std::max<int64_t>(0, margin);
  const int64_t last = static_cast<int64_t>(width) - 1 - first;  // inclusive
  if (last - first < 1) return true;
  // |a - b| > (100 - s) % of 255, in whole numbers: |a - b| * 100 > (100 - s) * 255.
  const int limit = (100 - s) * 255;
  const uint8_t* p = rgb + 3 * first;
  int previous = (p[0] + p[1] + p[2]) / 3;
  for (int64_t x = first + 1; x <= last; ++x) {
    p += 3;
    const int grey = (p[0] + p[1] + p[2]) / 3;
    if (std::abs(grey - previous) * 100 > limit) return false;
    previous = grey;
  }
  return true;
}

SmartCuts::SmartCuts(CutMode mode, int32_t height, int64_t count, int32_t row_height,
                     const SmartCutSettings& settings)
    : mode_(mode), height_(std::max(height, 0)), count_(count), row_height_(row_height) {
  int64_t step = row_height;
  if (mode == CutMode::kCount) step = count >= 1 ? static_cast<int64_t>(height_) / count : 0;
  range_ =
      settings.range >= 0 ? settings.range : static_cast<int32_t>(std::max<int64_t>(0, step) / 4);
}

int32_t SmartCuts::Target() const {
  if (mode_ == CutMode::kPixels) {
    if (row_height_ < 1) return height_;
    return static_cast<int32_t>(std::min<int64_t>(height_, int64_t{start_} + row_height_));
  }
  // Count mode: the first piece start below the last plain cut; starts
  // never decrease with the index, so search.
  auto start_of = [&](int64_t j) {
    return PieceSpan(CutMode::kCount, height_, count_, 0, j).offset;
  };
  int64_t lo = 2, hi = count_ + 1;  // hi: none
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (start_of(mid) > plain_)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo > count_ ? height_ : start_of(lo);
}

int32_t SmartCuts::LookAheadRow() const { return std::min(Target(), height_ - 1); }

Span SmartCuts::Next(const std::function<bool(int32_t row)>& quiet) {
  if (Done()) return {height_, 0};
  const int32_t target = Target();
  int32_t cut = target;
  if (target < height_) {
    const int32_t lowest =
        static_cast<int32_t>(std::max<int64_t>(int64_t{start_} + 1, int64_t{target} - range_));
    for (int32_t r = target; r >= lowest; --r) {
      if (quiet(r)) {
        cut = r;
        break;
      }
    }
  }
  const Span span{start_, cut - start_};
  plain_ = target;
  start_ = cut;
  return span;
}

std::vector<Span> PlanSmartRows(CutMode mode, int32_t height, int64_t count, int32_t row_height,
                                const SmartCutSettings& settings,
                                const std::function<bool(int32_t row)>& quiet) {
  SmartCuts cuts(mode, height, count, row_height, settings);
  std::vector<Span> spans;
  while (!cuts.Done()) spans.push_back(cuts.Next(quiet));
  return spans;
}

}  // namespace tamberlo::exporter
