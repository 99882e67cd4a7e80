// Finding the rows two consecutive stitched frames repeat: the header and
// footer by comparing rows in place, the overlap by row hashes or row sums
// and then pixel by pixel.
#include "export/frame_overlap.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace tamberlo::exporter {

namespace {

// The sum of a row pair's channel differences, or -1 when a channel
// differs by more than the tolerance.
int64_t RowDifference(const uint8_t* a, const uint8_t* b, size_t bytes, int tolerance) {
  int64_t sum = 0;
  for (size_t i = 0; i < bytes; ++i) {
    const int d = std::abs(int{a[i]} - int{b[i]});
    if (d > tolerance) return -1;
    sum += d;
  }
  return sum;
}

// Whether two rows of `bytes` bytes are alike: equal, or within the
// tolerance in every channel and the mean limit on average.
bool RowsAlike(const uint8_t* a, const uint8_t* b, size_t bytes, int tolerance) {
  if (tolerance <= 0) return std::memcmp(a, b, bytes) == 0;
  const int64_t d = RowDifference(a, b, bytes, tolerance);
  return d >= 0 && d <= int64_t{kLossyMeanTolerance} * static_cast<int64_t>(bytes);
}

// Whether first's rows [first_top, first_top + count) are alike with
// second's rows [second_top, ...): every one of them, and (with a
// tolerance) all of them within the mean limit.
bool RunAlike(const kit::KitImage& first, int32_t first_top, const kit::KitImage& second,
              int32_t second_top, int32_t count, int tolerance) {
  const size_t bytes = first.stride();
  if (tolerance <= 0) {
    for (int32_t i = 0; i < count; ++i)
      if (std::memcmp(first.row(first_top + i), second.row(second_top + i), bytes) != 0)
        return false;
    return true;
  }
  int64_t sum = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t d =
        RowDifference(first.row(first_top + i), second.row(second_top + i), bytes, tolerance);
    if (d < 0) return false;
    sum += d;
  }
  return sum <= int64_t{kLossyMeanTolerance} * static_cast<int64_t>(bytes) * count;
}

// The header, the footer and whether the frames are alike throughout; the
// overlap is left to the caller.
FrameJoin FixedRows(const kit::KitImage& a, const kit::KitImage& b, int tolerance) {
  FrameJoin join;
  const int32_t ha = a.height(), hb = b.height();
  const int32_t shorter = std::min(ha, hb);
  const size_t bytes = a.stride();
  while (join.header < shorter &&
         RowsAlike(a.row(join.header), b.row(join.header), bytes, tolerance))
    ++join.header;
  if (join.header == ha && ha == hb) {
    join.same = true;
    return join;
  }
  while (join.footer < shorter - join.header &&
         RowsAlike(a.row(ha - 1 - join.footer), b.row(hb - 1 - join.footer), bytes, tolerance))
    ++join.footer;
  return join;
}

uint64_t RowHash(const uint8_t* row, size_t bytes) {
  return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(row), bytes));
}

using RowSums = std::array<int64_t, 3>;

RowSums SumsOf(const uint8_t* row, int32_t width) {
  RowSums sums{};
  for (int32_t x = 0; x < width; ++x)
    for (int c = 0; c < 3; ++c) sums[c] += row[3 * x + c];
  return sums;
}

// The overlap on hashes: the candidates are the lengths k for which the
// last k hashes of a's content are the first k of b's, longest first (the
// prefix function of b's content run over a's gives the longest; its chain
// the shorter ones). The first whose rows are equal is taken.
int32_t OverlapByHashes(const kit::KitImage& a, int32_t a_top, int32_t a_rows,
                        const kit::KitImage& b, int32_t b_top, int32_t b_rows) {
  const size_t bytes = a.stride();
  std::vector<uint64_t> pattern(static_cast<size_t>(b_rows));
  for (int32_t i = 0; i < b_rows; ++i) pattern[i] = RowHash(b.row(b_top + i), bytes);
  std::vector<int32_t> prefix(pattern.size(), 0);
  for (size_t i = 1, k = 0; i < pattern.size(); ++i) {
    while (k > 0 && pattern[i] != pattern[k]) k = prefix[k - 1];
    if (pattern[i] == pattern[k]) ++k;
    prefix[i] = static_cast<int32_t>(k);
  }
  size_t matched = 0;
  for (int32_t i = 0; i < a_rows; ++i) {
    const uint64_t hash = RowHash(a.row(a_top + i), bytes);
    if (matched == pattern.size()) matched = prefix[matched - 1];
    while (matched > 0 && hash != pattern[matched]) matched = prefix[matched - 1];
    if (hash == pattern[matched]) ++matched;
  }
  for (auto k = static_cast<int32_t>(matched); k > 0; k = prefix[k - 1]) {
    if (RunAlike(a, a_top + a_rows - k, b, b_top, k, 0)) return k;
  }
  return 0;
}

// The overlap within a tolerance: the longest k whose row sums agree
// within tolerance * width per channel (a bound every alike pair of rows
// keeps), then compared pixel by pixel.
int32_t OverlapBySums(const kit::KitImage& a, int32_t a_top, int32_t a_rows, const kit::KitImage& b,
                      int32_t b_top, int32_t b_rows, int tolerance) {
  const int32_t width = a.width();
  const int64_t reach = int64_t{tolerance} * width;
  std::vector<RowSums> sa(static_cast<size_t>(a_rows)), sb(static_cast<size_t>(b_rows));
  for (int32_t i = 0; i < a_rows; ++i) sa[i] = SumsOf(a.row(a_top + i), width);
  for (int32_t i = 0; i < b_rows; ++i) sb[i] = SumsOf(b.row(b_top + i), width);
  auto near = [&](const RowSums& x, const RowSums& y) {
    for (int c = 0; c < 3; ++c)
      if (std::llabs(x[c] - y[c]) > reach) return false;
    return true;
  };
  for (int32_t k = std::min(a_rows, b_rows); k > 0; --k) {
    bool candidate = true;
    for (int32_t i = 0; i < k && candidate; ++i) candidate = near(sa[a_rows - k + i], sb[i]);
    if (candidate && RunAlike(a, a_top + a_rows - k, b, b_top, k, tolerance)) return k;
  }
  return 0;
}

}  // namespace

FrameJoin JoinFrames(const kit::KitImage& first, const kit::KitImage& second, int tolerance) {
  FrameJoin join = FixedRows(first, second, tolerance);
  if (join.same) return join;
  const int32_t a_rows = first.height() - join.footer - join.header;
  const int32_t b_rows = second.height() - join.footer - join.header;
  if (a_rows <= 0 || b_rows <= 0) return join;
  join.overlap =
      tolerance <= 0
          ? OverlapByHashes(first, join.header, a_rows, second, join.header, b_rows)
          : OverlapBySums(first, join.header, a_rows, second, join.header, b_rows, tolerance);
  return join;
}

FrameJoin JoinFramesPlainly(const kit::KitImage& first, const kit::KitImage& second,
                            int tolerance) {
  FrameJoin join = FixedRows(first, second, tolerance);
  if (join.same) return join;
  const int32_t a_rows = first.height() - join.footer - join.header;
  const int32_t b_rows = second.height() - join.footer - join.header;
  for (int32_t k = std::min(a_rows, b_rows); k > 0; --k) {
    if (RunAlike(first, join.header + a_rows - k, second, join.header, k, tolerance)) {
      join.overlap = k;
      break;
    }
  }
  return join;
}

}  // namespace tamberlo::exporter
