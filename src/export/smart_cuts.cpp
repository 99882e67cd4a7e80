/*
 * Picks row cuts that fall on visually quiet rows. Each planned cut moves upward, within a reach,
 * to the first row where neighbouring greys barely change; failing that, it moves to the row with
 * the least total change. SmartCuts keeps the current start and the last unmoved target, and each
 * Next call yields one piece. Callers loop on Done() and Next, as both PlanSmartRows overloads do.
 * Rows arrive as packed RGB triples, and the measure callback is asked about rows from the target
 * downward.
 */
#include "export/smart_cuts.h"

#include <algorithm>
#include <cstdlib>

namespace tamberlo::exporter {

namespace {

// Walks the grey steps of a row between the margins; step(difference)
// returns false to stop early.
template <typename Step>
void GreySteps(const uint8_t* rgb, int32_t width, int32_t margin, Step step) {
  // A negative margin counts as 0, and the same margin is dropped at both ends.
  const int64_t first = std::max<int64_t>(0, margin);
  const int64_t last = static_cast<int64_t>(width) - 1 - first;  // inclusive
  // With fewer than two pixels left there is no step, so the row counts as quiet with activity 0.
  if (last - first < 1) return;
  const uint8_t* p = rgb + 3 * first;
  int previous = (p[0] + p[1] + p[2]) / 3;
  for (int64_t x = first + 1; x <= last; ++x) {
    p += 3;
    const int grey = (p[0] + p[1] + p[2]) / 3;
    if (!step(std::abs(grey - previous))) return;
    previous = grey;
  }
}

// |a - b| > (100 - s) % of 255, in whole numbers: |a - b| * 100 > (100 - s) * 255.
int LoudLimit(int sensitivity) { return (100 - std::clamp(sensitivity, 0, 100)) * 255; }

}  // namespace

bool IsQuietRow(const uint8_t* rgb, int32_t width, int sensitivity, int32_t margin) {
  // At sensitivity 90 the limit is 2550: a grey step of 25 (2500) is quiet and 26 (2600) is loud.
  // At 100 only equal greys are quiet.
  const int limit = LoudLimit(sensitivity);
  bool quiet = true;
  // Stops at the first loud step, since one is enough to make the row loud.
  GreySteps(rgb, width, margin, [&](int difference) {
    quiet = difference * 100 <= limit;
    return quiet;
  });
  return quiet;
}

RowMeasure MeasureRow(const uint8_t* rgb, int32_t width, int sensitivity, int32_t margin) {
  const int limit = LoudLimit(sensitivity);
  RowMeasure measure{true, 0};
  GreySteps(rgb, width, margin, [&](int difference) {
    // Keeps walking after a loud step, so activity sums every step of the row.
    measure.quiet = measure.quiet && difference * 100 <= limit;
    measure.activity += difference;
    return true;
  });
  return measure;
}

int32_t BestRowInReach(int32_t target, int32_t lowest,
                       const std::function<RowMeasure(int32_t row)>& measure) {
  int32_t best = target;
  int64_t least = -1;
  // Rows are asked from the target down, and the first quiet row wins at once. If lowest is above
  // target, the target is returned unmeasured.
  for (int32_t r = target; r >= lowest; --r) {
    const RowMeasure row = measure(r);
    if (row.quiet) return r;
    // Strictly less: of equals, the one nearest the target.
    if (least < 0 || row.activity < least) {
      least = row.activity;
      best = r;
    }
  }
  return best;
}

SmartCuts::SmartCuts(CutMode mode, int32_t height, int64_t count, int32_t row_height,
                     const SmartCutSettings& settings)
    : mode_(mode), height_(std::max(height, 0)), count_(count), row_height_(row_height) {
  int64_t step = row_height;
  // A count below 1 gives a step of 0. E.g. height 1000 and count 4 give step 250 and a default
  // range of 62.
  if (mode == CutMode::kCount) step = count >= 1 ? static_cast<int64_t>(height_) / count : 0;
  range_ =
      settings.range >= 0 ? settings.range : static_cast<int32_t>(std::max<int64_t>(0, step) / 4);
}

int32_t SmartCuts::Target() const {
  if (mode_ == CutMode::kPixels) {
    // Without a row height, one piece reaches to the bottom.
    if (row_height_ < 1) return height_;
    // The next target counts from the moved start, so a raised cut shifts every later cut in pixel
    // mode.
    return static_cast<int32_t>(std::min<int64_t>(height_, int64_t{start_} + row_height_));
  }
  // Count mode: the first piece start below the last plain cut; starts
  // never decrease with the index, so search.
  auto start_of = [&](int64_t j) {
    return PieceSpan(CutMode::kCount, height_, count_, 0, j).offset;
  };
  // The targets follow the plain even split, not the moved cuts, so raised cuts do not drift. E.g.
  // height 1000 and count 4 give offsets 0, 250, 500, 750; after a plain cut at 250, the search
  // returns 500.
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

// Clamped to the last row, since a target may equal the height.
int32_t SmartCuts::LookAheadRow() const { return std::min(Target(), height_ - 1); }

Span SmartCuts::Next(const std::function<bool(int32_t row)>& quiet) {
  // Rows alike in activity: the cut stays when none is quiet.
  return Next([&](int32_t r) { return RowMeasure{quiet(r), 0}; });
}

Span SmartCuts::Next(const std::function<RowMeasure(int32_t row)>& measure) {
  // Once done, each further call gives an empty span at the bottom.
  if (Done()) return {height_, 0};
  const int32_t target = Target();
  int32_t cut = target;
  if (target < height_) {
    // lowest stays above the start, so every piece is at least one row tall.
    const int32_t lowest =
        static_cast<int32_t>(std::max<int64_t>(int64_t{start_} + 1, int64_t{target} - range_));
    if (lowest <= target) cut = BestRowInReach(target, lowest, measure);
  }
  const Span span{start_, cut - start_};
  // Keeps the unmoved target, which Target's count-mode search compares against.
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

std::vector<Span> PlanSmartRows(CutMode mode, int32_t height, int64_t count, int32_t row_height,
                                const SmartCutSettings& settings,
                                const std::function<RowMeasure(int32_t row)>& measure) {
  SmartCuts cuts(mode, height, count, row_height, settings);
  std::vector<Span> spans;
  while (!cuts.Done()) spans.push_back(cuts.Next(measure));
  return spans;
}

}  // namespace tamberlo::exporter
