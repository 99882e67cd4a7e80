// The progress bar's line: the share done, its parts as text, and the fit
// to the terminal's width.
#include "cli/progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tamberlo::cli {

namespace {

constexpr int kWidestBar = 30;
constexpr int kNarrowestBar = 10;

// 1234567 as "1,234,567".
std::string Grouped(int64_t value) {
  std::string digits = std::to_string(value);
  const int first = value < 0 ? 1 : 0;  // after the sign
  for (int at = static_cast<int>(digits.size()) - 3; at > first; at -= 3)
    digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

std::string Printed(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// 0.2 rows/s, 850 rows/s, 67.3 krows/s, 12.3 Mrows/s.
std::string RateText(double rows_per_second) {
  if (rows_per_second < 10) return Printed("%.1f rows/s", rows_per_second);
  if (rows_per_second < 1e3) return Printed("%.0f rows/s", rows_per_second);
  if (rows_per_second < 1e6) return Printed("%.1f krows/s", rows_per_second / 1e3);
  return Printed("%.1f Mrows/s", rows_per_second / 1e6);
}

// ETA 7 s, ETA 2 min 05 s, ETA 1 h 04 min; whole seconds rounded up.
std::string TimeLeftText(double seconds) {
  const int64_t s = static_cast<int64_t>(std::ceil(std::min(seconds, 1e9)));
  char text[48];
  if (s < 60)
    std::snprintf(text, sizeof text, "ETA %lld s", static_cast<long long>(s));
  else if (s < 3600)
    std::snprintf(text, sizeof text, "ETA %lld min %02lld s", static_cast<long long>(s / 60),
                  static_cast<long long>(s % 60));
  else
    std::snprintf(text, sizeof text, "ETA %lld h %02lld min", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60));
  return text;
}

// The share of the run done, from 0 to 1. Reading is most of a streamed
// run's work, so the rows read of all sources weigh 90 % and the slices done
// 10 % (what is left once the last row has been read is the writing of the
// slices of the last strips); with only one of the totals known, that one
// alone. Totals that are estimates may be reached early: only a run whose
// rows are all known and read and whose slices are all done is shown whole.
double ShareDone(const exporter::ExportProgress& p) {
  const bool rows = p.rows_total > 0, slices = p.total > 0;
  const double rows_share =
      rows ? std::min(1.0, static_cast<double>(p.rows_read) / static_cast<double>(p.rows_total))
           : 0.0;
  const double slices_share =
      slices ? std::min(1.0, static_cast<double>(p.slices_done) / static_cast<double>(p.total))
             : 0.0;
  double share = rows && slices ? 0.9 * rows_share + 0.1 * slices_share
                 : rows         ? rows_share
                                : slices_share;
  share = std::max(0.0, share);
  const bool finished = p.rows_exact && p.rows_read >= p.rows_total && p.slices_done >= p.total;
  return share >= 1.0 && !finished ? 0.99 : share;
}

struct Part {
  std::string text;
  int drop_order = 0;  // 0: always kept; else left out first when highest
};

std::string Joined(const std::vector<Part>& parts) {
  std::string line;
  for (const Part& part : parts) {
    if (!line.empty()) line += "  ";
    line += part.text;
  }
  return line;
}

}  // namespace

std::string ProgressLine(const exporter::ExportProgress& p, double elapsed_seconds, int columns) {
  const double share = ShareDone(p);
  const int percent = std::min(static_cast<int>(std::floor(share * 100.0)), share < 1 ? 99 : 100);

  std::vector<Part> parts;
  if (p.source_count > 1)
    parts.push_back({"file " + Grouped(p.sources_visited) + "/" + Grouped(p.source_count), 2});
  if (p.source_rows > 0)
    parts.push_back({"rows " + Grouped(p.source_rows_read) + "/" + Grouped(p.source_rows), 1});
  parts.push_back(
      {"slices " + Grouped(p.slices_done) + (p.total > 0 ? "/" + Grouped(p.total) : ""), 0});
  if (elapsed_seconds >= kRateAfterSeconds && p.rows_read > 0) {
    parts.push_back({RateText(static_cast<double>(p.rows_read) / elapsed_seconds), 3});
    if (share > 0 && share < 1)
      parts.push_back({TimeLeftText(elapsed_seconds * (1 - share) / share), 4});
  }

  const int room = std::max(0, columns - 1);
  char percent_text_buffer[16];
  std::snprintf(percent_text_buffer, sizeof percent_text_buffer, "%3d %%", percent);
  const std::string percent_text = percent_text_buffer;
  auto tail_length = [&] { return static_cast<int>(Joined(parts).size() + 2); };
  // The bar and the percent take "[" + marks + "] " + percent_text.
  auto bar_room = [&] { return room - tail_length() - 3 - static_cast<int>(percent_text.size()); };
  while (bar_room() < kNarrowestBar) {
    auto last = std::max_element(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
      return a.drop_order < b.drop_order;
    });
    if (last == parts.end() || last->drop_order == 0) break;
    parts.erase(last);
  }
  const int marks = bar_room() >= kNarrowestBar ? std::min(kWidestBar, bar_room()) : 0;
  std::string line;
  if (marks > 0) {
    const int filled = static_cast<int>(share * marks);
    line = "[" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(marks - filled), '.') + "] ";
  }
  line += percent_text + "  " + Joined(parts);
  if (static_cast<int>(line.size()) > room) line.resize(static_cast<size_t>(room));
  return line;
}

}  // namespace tamberlo::cli
