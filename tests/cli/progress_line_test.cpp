// The progress bar's line, from the run's progress, the time run and the
// terminal's width.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace ex = tamberlo::exporter;

// One source of 200,000 rows cut into 40 slices, `rows` read and `slices` done.
ex::ExportProgress OneSource(int64_t rows, int64_t slices) {
  // With one source the per-source and overall row counts are the same numbers, so each pair is
  // assigned together; rows_exact is set here but not in ThirdOfTen, whose totals are estimates.
  ex::ExportProgress p;
  p.source_count = 1;
  p.sources_visited = 1;
  p.source_rows = p.rows_total = 200000;
  p.rows_exact = true;
  p.source_rows_read = p.rows_read = rows;
  p.slices_done = slices;
  // total is the slice count and becomes the denominator of the slices column, as in slices 17/40.
  p.total = 40;
  return p;
}

// The third of ten sources, half of its 1,000 rows read; the totals are
// estimates.
ex::ExportProgress ThirdOfTen() {
  // The line's rows column shows this source's 500/1,000, while the percentage uses the overall
  // 2,500/10,000 = 25 %, as the worked 24.5 % in the table shows.
  ex::ExportProgress p;
  p.source_count = 10;
  p.sources_visited = 3;
  p.source_rows = 1000;
  p.source_rows_read = 500;
  p.rows_read = 2500;
  p.rows_total = 10000;
  p.slices_done = 20;
  p.total = 100;
  return p;
}

// One row of the table: name labels a failure, seconds is the time run, columns the terminal
// width, and line the exact expected text.
struct LineCase {
  const char* name;
  ex::ExportProgress progress;
  double seconds;
  int columns;
  std::string line;
};

TEST(ProgressLineTest, Table) {
  ex::ExportProgress nothing_known;
  // Every count equals its total, yet with one of two sources visited the expected line stops at
  // 99 % and leaves one dot in the bar.
  ex::ExportProgress reached_early;  // estimated totals reached, a source still to open
  reached_early.source_count = 2;
  reached_early.sources_visited = 1;
  reached_early.source_rows = reached_early.source_rows_read = 1000;
  reached_early.rows_read = reached_early.rows_total = 1000;
  reached_early.slices_done = reached_early.total = 10;
  // total stays zero, so the slices column has no denominator and the percentage comes from rows
  // alone: 35,000,000 / 1,000,000,000 = 3.5 %, shown as 3 %.
  ex::ExportProgress unknown_slices;  // a billion rows, no slice total yet
  unknown_slices.source_count = 1;
  unknown_slices.source_rows = unknown_slices.rows_total = 1000000000;
  unknown_slices.source_rows_read = unknown_slices.rows_read = 35000000;
  // 20 of 1,000 rows in 100 s gives 2 % and 0.2 rows/s, slow enough for a time left counted in
  // hours.
  ex::ExportProgress slow;
  slow.source_count = 1;
  slow.source_rows = slow.rows_total = 1000;
  slow.source_rows_read = slow.rows_read = 20;

  // Percentages are cut, not rounded (42.95 shows as 42, 24.5 as 24); no rate appears before two
  // seconds and no time left at 100 %; as columns shrink, the time left goes first, then rate and
  // rows, then the bar, before the text itself is cut.
  const LineCase cases[] = {
      {"nothing known yet", nothing_known, 0, 80,
       "[..............................]   0 %  slices 0"},
      {"0 %", OneSource(0, 0), 0.1, 80,
       "[..............................]   0 %  rows 0/200,000  slices 0/40"},
      // 90 % * 86,000 / 200,000 + 10 % * 17 / 40 = 42.95 %.
      {"mid-run, no rate before two seconds", OneSource(86000, 17), 1.5, 80,
       "[############..................]  42 %  rows 86,000/200,000  slices 17/40"},
      // 86,000 rows in 4 s; 4 s * 57.05 / 42.95 = 5.3 s left.
      {"rate and time left narrow the bar", OneSource(86000, 17), 4, 80,
       "[#####........]  42 %  rows 86,000/200,000  slices 17/40  21.5 krows/s  ETA 6 s"},
      {"100 %", OneSource(200000, 40), 9.3, 80,
       "[#####################] 100 %  rows 200,000/200,000  slices 40/40  21.5 krows/s"},
      {"estimates reached before the end", reached_early, 0, 80,
       "[############################.]  99 %  file 1/2  rows 1,000/1,000  slices 10/10"},
      // 90 % * 25 % + 10 % * 20 % = 24.5 %; 3 s * 75.5 / 24.5 = 9.2 s left.
      {"many sources, wide", ThirdOfTen(), 3, 120,
       "[#######.......................]  24 %  file 3/10  rows 500/1,000  slices 20/100  "
       "833 rows/s  ETA 10 s"},
      {"many sources, 80 columns: no time left", ThirdOfTen(), 3, 80,
       "[####.............]  24 %  file 3/10  rows 500/1,000  slices 20/100  833 rows/s"},
      {"70 columns", OneSource(86000, 17), 4, 70,
       "[#####.......]  42 %  rows 86,000/200,000  slices 17/40  21.5 krows/s"},
      {"40 columns: slices only", OneSource(86000, 17), 4, 40,
       "[#######..........]  42 %  slices 17/40"},
      {"20 columns: no bar", OneSource(86000, 17), 4, 20, " 42 %  slices 17/40"},
      {"12 columns: cut", OneSource(86000, 17), 4, 12, " 42 %  slic"},
      // 2.5 s * 96.5 / 3.5 = 68.9 s left.
      {"millions of rows a second, minutes left", unknown_slices, 2.5, 120,
       "[#.............................]   3 %  rows 35,000,000/1,000,000,000  slices 0  "
       "14.0 Mrows/s  ETA 1 min 09 s"},
      // 100 s * 98 / 2 = 4,900 s left.
      {"hours left", slow, 100, 80,
       "[..................]   2 %  rows 20/1,000  slices 0  0.2 rows/s  ETA 1 h 21 min"},
  };
  for (const LineCase& c : cases) {
    const std::string line = tamberlo::cli::ProgressLine(c.progress, c.seconds, c.columns);
    EXPECT_EQ(line, c.line) << c.name;
    // Each line must be strictly shorter than the width; the 12-column case is cut to 11
    // characters to keep this.
    EXPECT_LT(static_cast<int>(line.size()), c.columns) << c.name;
  }
}

}  // namespace
