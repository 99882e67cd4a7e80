// Smart cuts: the quiet-row test and the cut planner on pictures of text
// blocks and gaps, where a plain cut would run through a block.
#include "export/smart_cuts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/kit.h"
#include "convert/kit_image.h"
#include "export/export_run.h"
#include "export/geometry.h"
#include "export/manifest.h"
#include "support/scratch_dir.h"

namespace {

namespace ex = tamberlo::exporter;
using tamberlo::kit::KitImage;

// A white page, width 40, with "text" (alternating black and white pixels)
// in the rows of each block [first, last].
struct Block {
  int32_t first, last;
};

KitImage Page(int32_t height, const std::vector<Block>& blocks) {
  KitImage page;
  page.Allocate(40, height, 24, 0);
  for (int32_t y = 0; y < height; ++y) {
    bool text = false;
    for (const Block& b : blocks) text = text || (y >= b.first && y <= b.last);
    uint8_t* p = page.row(y);
    for (int32_t x = 0; x < 40; ++x, p += 3) p[0] = p[1] = p[2] = text && x % 2 ? 0 : 255;
  }
  return page;
}

std::vector<ex::Span> Plan(const KitImage& page, ex::CutMode mode, int64_t count, int32_t height,
                           ex::SmartCutSettings settings = {}) {
  return ex::PlanSmartRows(mode, page.height(), count, height, settings, [&](int32_t r) {
    return ex::IsQuietRow(page.row(r), page.width(), settings.sensitivity, settings.margin);
  });
}

TEST(QuietRow, GreyStepsAgainstTheSensitivity) {
  // Two pixels: grey 100, then grey 100 + step.
  struct Case {
    int step, sensitivity, margin;
    bool quiet;
  } cases[] = {
      {25, 90, 0, true},   // 25 <= 25.5
      {26, 90, 0, false},  // 26 > 25.5
      {0, 100, 0, true},   // no difference is always quiet
      {1, 100, 0, false},  // S = 100: any difference is loud
      {155, 0, 0, true},   // S = 0: every row is quiet
      {155, 90, 1, true},  // the margin leaves a single pixel
  };
  for (const Case& c : cases) {
    const uint8_t g = static_cast<uint8_t>(100 + c.step);
    // Grey as the plain mean: (g - 1, g, g + 1) has the mean g.
    const uint8_t row[] = {
        100, 100, 100, static_cast<uint8_t>(g - 1), g, static_cast<uint8_t>(g + 1)};
    EXPECT_EQ(ex::IsQuietRow(row, 2, c.sensitivity, c.margin), c.quiet)
        << "step " << c.step << " S " << c.sensitivity << " margin " << c.margin;
  }
}

TEST(QuietRow, MarginIgnoresNoisyEdges) {
  KitImage page = Page(1, {{0, 0}});  // alternating pixels across the row
  uint8_t* p = page.row(0);
  for (int32_t x = 3; x < 37; ++x) p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = 200;
  EXPECT_FALSE(ex::IsQuietRow(p, 40, 90, 2));
  EXPECT_TRUE(ex::IsQuietRow(p, 40, 90, 3));
}

TEST(SmartCuts, PixelModeMovesCutsUpOutOfTextBlocks) {
  // Blocks at 25..40 and 70..84; row height 30, range 7. Plain cut 30 is in
  // a block, row 24 is quiet and within reach; the next is sought at
  // 24 + 30 = 54 (quiet, stays); then 84 is in a block, 69 is the nearest
  // quiet row but 77 is the highest reachable: the cut stays at 84.
  const KitImage page = Page(100, {{25, 40}, {70, 84}});
  const std::vector<ex::Span> expected = {{0, 24}, {24, 30}, {54, 30}, {84, 16}};
  EXPECT_EQ(Plan(page, ex::CutMode::kPixels, 0, 30), expected);
}

TEST(SmartCuts, CountModeSeeksTheEvenSplitPositions) {
  // 3 rows of 100: plain cuts 33 and 66, range 8. 33 lies in 30..45 and
  // moves to 29; 66 lies in 60..70 and moves to 59.
  const KitImage page = Page(100, {{30, 45}, {60, 70}});
  const std::vector<ex::Span> expected = {{0, 29}, {29, 30}, {59, 41}};
  EXPECT_EQ(Plan(page, ex::CutMode::kCount, 3, 0), expected);
}

TEST(SmartCuts, ARangeAndSensitivityOfTheirOwn) {
  const KitImage page = Page(100, {{25, 40}});
  ex::SmartCutSettings wide;
  wide.range = 20;
  EXPECT_EQ(Plan(page, ex::CutMode::kPixels, 0, 50, wide).front(), (ex::Span{0, 50}));
  EXPECT_EQ(Plan(page, ex::CutMode::kPixels, 0, 35, wide).front(), (ex::Span{0, 24}));
  ex::SmartCutSettings plain;
  plain.sensitivity = 0;
  EXPECT_EQ(Plan(page, ex::CutMode::kPixels, 0, 35, plain).front(), (ex::Span{0, 35}));
}

// On every page: slices cover every row once, none is empty, pixel-mode
// slices are never taller than the row height, each cut is its plain cut or
// the nearest quiet row above it within range, and the planner asks only
// for rows from the slice's start + 1 to its look-ahead row. S = 0 gives
// the plain cuts.
TEST(SmartCuts, CoverEveryRowOnceAndLookOnlyAhead) {
  const std::vector<std::vector<Block>> pages = {
      {}, {{0, 99}}, {{5, 9}, {12, 50}, {52, 53}, {80, 97}}, {{0, 3}, {20, 60}}};
  for (const auto& blocks : pages) {
    const KitImage page = Page(100, blocks);
    for (ex::CutMode mode : {ex::CutMode::kPixels, ex::CutMode::kCount}) {
      for (int32_t size : {1, 3, 7, 16, 33, 99, 100, 250}) {
        for (int sensitivity : {0, 90}) {
          ex::SmartCutSettings settings;
          settings.sensitivity = sensitivity;
          ex::SmartCuts cuts(mode, 100, size, size, settings);
          auto quiet = [&](int32_t r) { return ex::IsQuietRow(page.row(r), 40, sensitivity, 0); };
          std::vector<ex::Span> spans;
          int32_t covered = 0;
          while (!cuts.Done()) {
            const int32_t ahead = cuts.LookAheadRow();
            const ex::Span span = cuts.Next([&](int32_t r) {
              EXPECT_GT(r, covered);
              EXPECT_LE(r, ahead);
              return quiet(r);
            });
            ASSERT_EQ(span.offset, covered);
            ASSERT_GT(span.length, 0);
            covered += span.length;
            spans.push_back(span);
            if (mode != ex::CutMode::kPixels) continue;
            EXPECT_LE(span.length, size);
            const int32_t target = span.offset + size;
            if (covered != target && covered < 100) {
              EXPECT_TRUE(quiet(covered));
              EXPECT_LE(target - covered, cuts.range());
              for (int32_t r = covered + 1; r <= target; ++r) EXPECT_FALSE(quiet(r)) << r;
            }
          }
          EXPECT_EQ(covered, 100);
          if (sensitivity == 0) {
            std::vector<ex::Span> plain;
            const int64_t count = mode == ex::CutMode::kPixels ? (100 + size - 1) / size : size;
            for (int64_t j = 1; j <= count; ++j) {
              const ex::Span piece = ex::PieceSpan(mode, 100, count, size, j);
              if (!piece.Empty()) plain.push_back(piece);
            }
            EXPECT_EQ(spans, plain);
          }
          if (mode == ex::CutMode::kCount) {
            EXPECT_LE(static_cast<int32_t>(spans.size()), size);
          }
        }
      }
    }
  }
}

TEST(SmartCuts, PlainCutsInCountModeWithoutEmptySlices) {
  const KitImage page = Page(10, {});
  ex::SmartCutSettings plain;
  plain.sensitivity = 0;
  // 10 rows in 4: 0, 2, 5, 7; in 25: each row its own slice.
  EXPECT_EQ(Plan(page, ex::CutMode::kCount, 4, 0, plain),
            (std::vector<ex::Span>{{0, 2}, {2, 3}, {5, 2}, {7, 3}}));
  EXPECT_EQ(Plan(page, ex::CutMode::kCount, 25, 0, plain).size(), 10u);
}

// A busy page: a grey background with noise strong enough that no row is
// quiet at S = 90, and text lines (alternating black and white pixels)
// 12 rows high every 18 rows, from row 4 on.
KitImage BusyPage(int32_t height) {
  KitImage page;
  page.Allocate(60, height, 24, 0);
  uint32_t state = 12345;
  for (int32_t y = 0; y < height; ++y) {
    const bool text = (y - 4) % 18 < 12 && y >= 4;
    uint8_t* p = page.row(y);
    for (int32_t x = 0; x < 60; ++x, p += 3) {
      state = state * 1664525u + 1013904223u;
      const int noise = static_cast<int>((state >> 24) % 61) - 30;  // -30..30
      p[0] = p[1] = p[2] =
          static_cast<uint8_t>(text && x % 2 ? (x % 4 == 1 ? 0 : 255) : 128 + noise);
    }
  }
  return page;
}

// The cuts (each slice's top but the first's) that run through a text line
// of BusyPage: a cut at row c goes between rows c - 1 and c.
std::vector<int32_t> CutsThroughText(const std::vector<int32_t>& tops) {
  std::vector<int32_t> through;
  for (int32_t c : tops)
    if (c > 4 && (c - 4) % 18 != 0 && (c - 4) % 18 < 12) through.push_back(c);
  return through;
}

std::vector<int32_t> Tops(const std::vector<ex::Span>& spans) {
  std::vector<int32_t> tops;
  for (size_t i = 1; i < spans.size(); ++i) tops.push_back(spans[i].offset);
  return tops;
}

// With no quiet row in reach, the cut goes to the least active row, which
// lies between text lines: on the busy page no cut runs through text, where
// quiet rows alone leave the plain cuts in the text lines.
TEST(SmartCuts, BusyArtCutsAtTheLeastActiveRow) {
  const KitImage page = BusyPage(400);
  const ex::SmartCutSettings settings;  // S 90, range a quarter of 50
  for (int32_t r = 0; r < 400; ++r)
    ASSERT_FALSE(ex::IsQuietRow(page.row(r), 60, 90, 0)) << "row " << r << " is quiet";
  const std::vector<ex::Span> busy =
      ex::PlanSmartRows(ex::CutMode::kPixels, 400, 0, 50, settings,
                        [&](int32_t r) { return ex::MeasureRow(page.row(r), 60, 90, 0); });
  EXPECT_EQ(CutsThroughText(Tops(busy)), std::vector<int32_t>{});
  for (const ex::Span& span : busy) EXPECT_LE(span.length, 50);
  const std::vector<ex::Span> quiet_only = Plan(page, ex::CutMode::kPixels, 0, 50);
  EXPECT_GE(CutsThroughText(Tops(quiet_only)).size(), 4u);
  // A row's measure: quiet as IsQuietRow says, activity the grey steps' sum.
  const uint8_t row[] = {10, 10, 10, 40, 40, 40, 20, 20, 20, 20, 20, 20};
  EXPECT_EQ(ex::MeasureRow(row, 4, 90, 0).activity, 30 + 20 + 0);
  EXPECT_FALSE(ex::MeasureRow(row, 4, 90, 0).quiet);
  EXPECT_EQ(ex::MeasureRow(row, 4, 90, 1).activity, 20);
  EXPECT_TRUE(ex::MeasureRow(row, 4, 90, 1).quiet);
}

// The command line's run cuts the busy page the same way: no slice of the
// manifest starts inside a text line.
TEST(SmartCuts, TheRunCutsBusyArtBetweenTextLines) {
  tamberlo::test::ScratchDir dir;
  ASSERT_TRUE(tamberlo::kit::WriteImage(tamberlo::kit::Format::kPng, BusyPage(400),
                                        dir.File("busy.png").c_str(), {})
                  .ok());
  ex::SliceRequest request;
  request.files = {dir.File("busy.png")};
  request.rows.mode = ex::CutMode::kPixels;
  request.rows.pixels = 50;
  request.smart.on = true;
  request.format = tamberlo::kit::Format::kPng;
  request.manifest_path = dir.File("m.json");
  ex::ExportHooks hooks;
  ex::Manifest manifest;
  ex::RunControl control;
  control.manifest = &manifest;
  const ex::ExportSummary summary = ex::ExportRun(request, hooks, control).Run();
  ASSERT_EQ(summary.slices_failed + summary.sources_failed, 0);
  ASSERT_EQ(manifest.sources.size(), 1u);
  std::vector<int32_t> tops;
  for (const ex::ManifestSlice& slice : manifest.sources[0].slices)
    if (slice.y > 0) tops.push_back(slice.y);
  EXPECT_GE(tops.size(), 7u);
  EXPECT_EQ(CutsThroughText(tops), std::vector<int32_t>{});
}

}  // namespace
