#include "export/grid_walk.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "export/row_shaper.h"

namespace {

namespace ex = tamberlo::exporter;
using ex::CutMode;
using ex::PieceStep;
using ex::Span;

// A step as the tables write it: {index, count, span}.
struct Step {
  int64_t index;
  int64_t count;
  Span span;
  friend bool operator==(const Step&, const Step&) = default;
};

void PrintTo(const Step& s, std::ostream* os) {
  *os << "{" << s.index << ", " << s.count << ", (" << s.span.offset << ", " << s.span.length
      << ")}";
}

std::vector<Step> Walk(CutMode mode, int32_t length, int64_t count, int32_t pixels) {
  std::vector<Step> steps;
  for (const PieceStep& s : ex::PieceWalk(mode, length, count, pixels))
    steps.push_back({s.index, s.count, s.span});
  return steps;
}

// The worked numbers of grid_walk.h and row_shaper.h.
TEST(PieceWalk, WorkedNumbers) {
  EXPECT_EQ(
      Walk(CutMode::kCount, 3, 5, 0),
      (std::vector<Step>{{1, 1, {}}, {2, 1, {0, 1}}, {3, 1, {}}, {4, 1, {1, 1}}, {5, 1, {2, 1}}}));
  EXPECT_EQ(Walk(CutMode::kPixels, 100, 5, 40),
            (std::vector<Step>{{1, 1, {0, 40}}, {2, 1, {40, 40}}, {3, 1, {80, 20}}, {4, 2, {}}}));
  EXPECT_EQ(Walk(CutMode::kCount, 1, 65536, 0),
            (std::vector<Step>{{1, 65535, {}}, {65536, 1, {0, 1}}}));
  EXPECT_EQ(Walk(CutMode::kCount, 1000, 3, 0),
            (std::vector<Step>{{1, 1, {0, 333}}, {2, 1, {333, 333}}, {3, 1, {666, 334}}}));
  // Nothing to walk: no pieces, or no pixels (one run of every piece).
  EXPECT_TRUE(Walk(CutMode::kCount, 100, 0, 0).empty());
  EXPECT_TRUE(Walk(CutMode::kCount, 100, -4, 0).empty());
  EXPECT_EQ(Walk(CutMode::kCount, 0, 3, 0), (std::vector<Step>{{1, 3, {}}}));
  EXPECT_EQ(Walk(CutMode::kPixels, 100, 3, 0), (std::vector<Step>{{1, 2, {}}, {3, 1, {0, 100}}}));
}

// The walk against a scan of every piece: steps follow each other from 1 to
// the count, each piece step holds its piece's span, each run holds only
// empty pieces and always ends at a piece with pixels or at the count.
TEST(PieceWalk, MatchesAScanOfEveryPiece) {
  for (CutMode mode : {CutMode::kCount, CutMode::kPixels}) {
    for (int32_t length : {1, 2, 5, 17, 100}) {
      for (int64_t count : {1, 2, 3, 6, 17, 40, 101, 333}) {
        for (int32_t pixels : {-3, 0, 1, 4, 30, 200}) {
          SCOPED_TRACE(testing::Message()
                       << static_cast<int>(mode) << " " << length << " " << count << " " << pixels);
          int64_t next = 1;
          bool after_run = false;
          for (const Step& s : Walk(mode, length, count, pixels)) {
            ASSERT_EQ(s.index, next);
            ASSERT_GE(s.count, 1);
            if (!s.span.Empty()) {
              ASSERT_EQ(s.count, 1);
              ASSERT_EQ(s.span, ex::PieceSpan(mode, length, count, pixels, s.index));
              after_run = false;
            } else {
              ASSERT_FALSE(after_run) << "two runs in a row at " << s.index;
              for (int64_t j = s.index; j < s.index + s.count; ++j)
                ASSERT_TRUE(ex::PieceSpan(mode, length, count, pixels, j).Empty()) << j;
              after_run = true;
            }
            next = s.index + s.count;
          }
          ASSERT_EQ(next, count + 1);
        }
      }
    }
  }
}

TEST(PieceWalk, PassesBillionsOfEmptyPiecesInFewSteps) {
  // 3 pixels in 2^31 - 1 pieces: three pieces and the runs between them.
  const std::vector<Step> steps = Walk(CutMode::kCount, 3, 2147483647, 0);
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps.back().index, 2147483647);
  EXPECT_EQ(steps.back().span, (Span{2, 1}));
}

TEST(StepFrom, OutsideTheCountIsARunOfNothing) {
  const PieceStep past = ex::StepFrom(CutMode::kCount, 100, 3, 0, 4);
  EXPECT_EQ(past.count, 0);
  EXPECT_TRUE(past.empty());
  EXPECT_EQ(past.next(), 4);
  EXPECT_EQ(ex::StepFrom(CutMode::kCount, 100, 3, 0, 0).count, 0);
  // Mid-walk: from an empty piece to the next one with pixels.
  const PieceStep run = ex::StepFrom(CutMode::kCount, 3, 5, 0, 3);
  EXPECT_EQ(run.count, 1);
  EXPECT_EQ(run.next(), 4);
}

std::vector<Step> Shape(ex::RowShaper shaper, const std::vector<bool>& quiet_rows = {},
                        std::vector<int32_t>* looked_at = nullptr) {
  std::vector<Step> steps;
  while (!shaper.Done()) {
    const int32_t ahead = shaper.LookAheadRow();
    const PieceStep s = shaper.Next([&](int32_t r) {
      EXPECT_LE(r, ahead);
      if (looked_at != nullptr) looked_at->push_back(r);
      return quiet_rows.at(static_cast<size_t>(r));
    });
    steps.push_back({s.index, s.count, s.span});
  }
  return steps;
}

TEST(RowShaper, PlainOverlapAndSmartCuts) {
  const std::optional<ex::SmartCutSettings> none;
  const ex::RowShaper plain(CutMode::kCount, 10, 3, 0, none, 0);
  EXPECT_FALSE(plain.ReadsAhead());
  EXPECT_EQ(plain.LookAheadRow(), -1);
  EXPECT_EQ(Shape(plain), (std::vector<Step>{{1, 1, {0, 3}}, {2, 1, {3, 3}}, {3, 1, {6, 4}}}));

  const ex::RowShaper overlap(CutMode::kCount, 10, 3, 0, none, 2);
  EXPECT_TRUE(overlap.ReadsAhead());
  EXPECT_EQ(Shape(overlap), (std::vector<Step>{{1, 1, {0, 5}}, {2, 1, {3, 5}}, {3, 1, {6, 4}}}));

  // Empty strips come as runs, with or without overlap.
  EXPECT_EQ(
      Shape(ex::RowShaper(CutMode::kCount, 3, 5, 0, none, 1)),
      (std::vector<Step>{{1, 1, {}}, {2, 1, {0, 2}}, {3, 1, {}}, {4, 1, {1, 2}}, {5, 1, {2, 1}}}));

  ex::SmartCutSettings settings;
  settings.range = 2;
  const ex::RowShaper smart(CutMode::kCount, 10, 2, 0, settings, 0);
  EXPECT_TRUE(smart.ReadsAhead());
  EXPECT_EQ(smart.LookAheadRow(), 5);
  std::vector<bool> quiet(10, false);
  quiet[4] = true;
  std::vector<int32_t> looked_at;
  EXPECT_EQ(Shape(smart, quiet, &looked_at), (std::vector<Step>{{1, 1, {0, 4}}, {2, 1, {4, 6}}}));
  EXPECT_EQ(looked_at, (std::vector<int32_t>{5, 4}));
  // Smart cuts with overlap: the moved cut, then the overlap below it.
  EXPECT_EQ(Shape(ex::RowShaper(CutMode::kCount, 10, 2, 0, settings, 3), quiet),
            (std::vector<Step>{{1, 1, {0, 7}}, {2, 1, {4, 6}}}));
}

}  // namespace
