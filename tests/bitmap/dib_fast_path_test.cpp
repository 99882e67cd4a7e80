// The direct paths of CopyRect, Mirror, Rotate and Create's fill against the
// per-pixel rule: the same results, byte for byte, on random images of every
// depth and odd sizes, including copies within one image and hostile ones.
#include <gtest/gtest.h>

#include "bitmap/dib.h"
#include "bitmap/dib_impl.h"
#include "dib_test_support.h"

namespace {

using namespace dibtest;
using tamberlo::DIB;

uint64_t Taken() { return tamberlo::dib_internal::fast_paths_taken.load(); }

struct Size {
  int w, h;
};
const Size kSizes[] = {{1, 1}, {7, 3}, {13, 9}, {33, 17}, {9, 1}, {1, 9}, {31, 2}};

// Two objects holding the same image: one takes the direct paths, the other
// the rule.
struct Twins {
  DIB fast, rule;
  explicit Twins(const std::vector<uint8_t>& bmp) {
    EXPECT_TRUE(fast.LoadData(bmp));
    EXPECT_TRUE(rule.LoadData(bmp));
    rule.SetFastPaths(false);
  }
};

void ExpectSame(DIB& fast, DIB& rule) {
  EXPECT_EQ(fast.LastError(), rule.LastError());
  EXPECT_EQ(fast.GetData(), rule.GetData());
}

struct CopyArgs {
  int sx, sy, w, h, dx, dy;
  int32_t transparent;
};

std::string Describe(const CopyArgs& a) {
  return testing::PrintToString(std::vector<int>{a.sx, a.sy, a.w, a.h, a.dx, a.dy, a.transparent});
}

// Copies with both twins; `into` empty means within the source itself.
// Returns whether the copy succeeded.
bool CompareCopy(const std::vector<uint8_t>& from, const std::vector<uint8_t>& into,
                 const CopyArgs& a) {
  SCOPED_TRACE(Describe(a));
  Twins s(from);
  const bool self = into.empty();
  Twins d(self ? from : into);
  const bool ok_fast =
      s.fast.CopyRect(a.sx, a.sy, a.w, a.h, self ? nullptr : &d.fast, a.dx, a.dy, a.transparent);
  const bool ok_rule =
      s.rule.CopyRect(a.sx, a.sy, a.w, a.h, self ? nullptr : &d.rule, a.dx, a.dy, a.transparent);
  EXPECT_EQ(ok_fast, ok_rule);
  ExpectSame(s.fast, s.rule);
  if (!self) ExpectSame(d.fast, d.rule);
  return ok_fast;
}

// A rectangle inside a w x h source and a dw x dh destination.
CopyArgs RandomRect(std::mt19937& rng, int w, int h, int dw, int dh, int32_t transparent) {
  CopyArgs a{};
  a.w = 1 + int(rng() % std::min(w, dw));
  a.h = 1 + int(rng() % std::min(h, dh));
  a.sx = int(rng() % (w - a.w + 1));
  a.sy = int(rng() % (h - a.h + 1));
  a.dx = int(rng() % (dw - a.w + 1));
  a.dy = int(rng() % (dh - a.h + 1));
  a.transparent = transparent;
  return a;
}

// A colour that occurs in the image, so a transparent copy skips something.
int32_t SomeColour(const std::vector<uint8_t>& bmp, std::mt19937& rng) {
  DIB d;
  EXPECT_TRUE(d.LoadData(bmp));
  return int32_t(d.GetPixel(int(rng() % d.GetWidth()), int(rng() % d.GetHeight())));
}

class DibFastPath : public testing::TestWithParam<int> {};

TEST_P(DibFastPath, CopyRectBetweenImagesOfEveryDepth) {
  const int depth = GetParam();
  std::mt19937 rng(1000 + depth);
  for (const Size& s : kSizes) {
    for (int to : kDepths) {
      SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " into " << to << " bits");
      const std::vector<uint8_t> src = RandomBmp(depth, s.w, s.h, rng());
      const int dw = s.w + int(rng() % 5), dh = s.h + int(rng() % 4);
      const std::vector<uint8_t> dst = RandomBmp(to, dw, dh, rng());
      for (int round = 0; round < 4; ++round) {
        const int32_t t = round % 2 ? SomeColour(src, rng) : -1;
        const uint64_t before = Taken();
        EXPECT_TRUE(CompareCopy(src, dst, RandomRect(rng, s.w, s.h, dw, dh, t)));
        EXPECT_EQ(Taken(), before + 1) << "the direct path was not taken";
      }
      // The whole image, with the omitted sizes.
      Twins a(src), b(RandomBmp(to, s.w, s.h, rng()));
      b.rule.LoadData(b.fast.GetData());
      EXPECT_TRUE(a.fast.CopyRect(0, 0, std::nullopt, std::nullopt, &b.fast));
      EXPECT_TRUE(a.rule.CopyRect(0, 0, std::nullopt, std::nullopt, &b.rule));
      ExpectSame(b.fast, b.rule);
    }
  }
}

TEST_P(DibFastPath, CopyRectWithinOneImage) {
  // Rectangles that do not overlap take the direct path; overlapping ones
  // are left to the rule, whose column order decides what is read.
  auto copy = [](const std::vector<uint8_t>& img, const CopyArgs& a) {
    const bool overlap = std::abs(a.sx - a.dx) < a.w && std::abs(a.sy - a.dy) < a.h;
    const uint64_t before = Taken();
    EXPECT_TRUE(CompareCopy(img, {}, a));
    EXPECT_EQ(Taken(), before + (overlap ? 0 : 1))
        << Describe(a)
        << (overlap ? ": the direct path was taken for an overlapping copy"
                    : ": the direct path was not taken");
  };
  const int depth = GetParam();
  std::mt19937 rng(2000 + depth);
  for (const Size& s : kSizes) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    const std::vector<uint8_t> img = RandomBmp(depth, s.w, s.h, rng());
    for (int round = 0; round < 12; ++round) {
      const int32_t t = round % 3 == 2 ? SomeColour(img, rng) : -1;
      copy(img, RandomRect(rng, s.w, s.h, s.w, s.h, t));
    }
    // Disjoint: the left half onto the right, the top rows onto the bottom.
    if (s.w > 1) copy(img, {0, 0, s.w / 2, s.h, s.w - s.w / 2, 0, -1});
    if (s.h > 1) copy(img, {0, 0, s.w, s.h / 2, 0, s.h - s.h / 2, SomeColour(img, rng)});
    // Shifted by one pixel: overlapping, so the rule's order decides.
    if (s.w > 1) copy(img, {0, 0, s.w - 1, s.h, 1, 0, -1});
    if (s.w > 1) copy(img, {1, 0, s.w - 1, s.h, 0, 0, -1});
    if (s.h > 1) copy(img, {0, 1, s.w, s.h - 1, 0, 0, -1});
    if (s.h > 1) copy(img, {0, 0, s.w, s.h - 1, 0, 1, -1});
    copy(img, {0, 0, s.w, s.h, 0, 0, -1});  // onto itself
  }
}

TEST_P(DibFastPath, CopyRectFailuresAndEmptyRectangles) {
  const int depth = GetParam();
  std::mt19937 rng(3000 + depth);
  const std::vector<uint8_t> src = RandomBmp(depth, 6, 5, rng());
  const std::vector<uint8_t> dst = RandomBmp(depth, 5, 4, rng());
  const int32_t t = SomeColour(src, rng);
  const CopyArgs cases[] = {
      {0, 0, 2, 2, -1, 0, -1}, {0, 0, 2, 2, 0, -1, t},   {0, 0, 2, 3, 0, -2, t},
      {-1, 0, 2, 2, 0, 0, t},  {0, -1, 2, 2, 0, 0, -1},  {0, 0, 6, 2, 0, 0, -1},
      {0, 0, 0, 2, 0, 0, -1},  {0, 0, 2, 0, 3, 3, t},    {0, 0, -3, -3, 0, 0, -1},
      {5, 4, 1, 1, 4, 3, t},   {0, 0, -1, -1, 0, 0, -1},
  };
  for (const CopyArgs& a : cases) {
    CompareCopy(src, dst, a);
    CompareCopy(src, {}, a);
  }
}

class DibFastPathPaletted : public testing::TestWithParam<int> {};

TEST_P(DibFastPathPaletted, CopyRectFromTablesThatAreNotOneToOne) {
  // Tables with repeated entries and a source whose table is shorter than
  // its indexes reach: the index map differs from the identity.
  const int depth = GetParam();
  std::mt19937 rng(4000 + depth);
  BmpFields fields;
  fields.width = 11;
  fields.height = 4;
  fields.bits = uint16_t(depth);
  fields.colours_used = (1u << depth) / 2 + 1;
  fields.table = RandomTable(int(fields.colours_used), rng, true);
  fields.pixels.resize(size_t(Stride(depth, 11)) * 4);
  for (auto& p : fields.pixels) p = uint8_t(rng());
  const std::vector<uint8_t> src = MakeBmp(fields);
  for (int to : {1, 4, 8}) {
    const std::vector<uint8_t> dst = RandomBmp(to, 12, 5, rng());
    for (int round = 0; round < 4; ++round)
      CompareCopy(src, dst, RandomRect(rng, 11, 4, 12, 5, round % 2 ? SomeColour(src, rng) : -1));
  }
  // The same table on both sides, with duplicates.
  const std::vector<uint8_t> same = RandomBmp(depth, 12, 5, 77, true);
  for (int round = 0; round < 4; ++round)
    CompareCopy(same, RandomBmp(depth, 12, 5, 77, true), RandomRect(rng, 12, 5, 12, 5, -1));
}

TEST_P(DibFastPath, Mirror) {
  const int depth = GetParam();
  std::mt19937 rng(5000 + depth);
  for (const Size& s : kSizes) {
    const std::vector<uint8_t> img = RandomBmp(depth, s.w, s.h, rng());
    for (int h : {0, 1}) {
      for (int v : {0, 1}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " h" << h << " v" << v);
        Twins t(img);
        const uint64_t before = Taken();
        auto a = t.fast.Mirror(h, v);
        EXPECT_EQ(Taken(), before + 1);
        auto b = t.rule.Mirror(h, v);
        ExpectSame(*a, *b);
        ExpectSame(t.fast, t.rule);
      }
    }
  }
}

TEST_P(DibFastPath, Rotate) {
  const int depth = GetParam();
  std::mt19937 rng(6000 + depth);
  const float angles[] = {0, 1, 30, 45, 90, 180, 270, -30, -90, 360, 17.5f, 123.4f, -721};
  for (const Size& s : kSizes) {
    const std::vector<uint8_t> img = RandomBmp(depth, s.w, s.h, rng());
    for (float angle : angles) {
      for (int32_t fill : {0, -1, int32_t(rng() & 0xFFFFFF)}) {
        SCOPED_TRACE(testing::Message()
                     << s.w << "x" << s.h << " by " << angle << " fill " << fill);
        Twins t(img);
        auto a = t.fast.Rotate(angle, fill);
        auto b = t.rule.Rotate(angle, fill);
        ExpectSame(*a, *b);
        ExpectSame(t.fast, t.rule);
      }
    }
  }
}

TEST_P(DibFastPath, CreateFill) {
  const int depth = GetParam();
  std::mt19937 rng(7000 + depth);
  for (const Size& s : kSizes) {
    for (int32_t fill : {0, 0xFFFFFF, int32_t(rng() & 0xFFFFFF), int32_t(0x7F123456)}) {
      DIB a, b;
      b.SetFastPaths(false);
      const uint64_t before = Taken();
      ASSERT_TRUE(a.Create(s.w, s.h, depth, fill));
      EXPECT_EQ(Taken(), before + 1);
      ASSERT_TRUE(b.Create(s.w, s.h, depth, fill));
      ExpectSame(a, b);
    }
  }
}

TEST_P(DibFastPath, TruncatedSources) {
  // Pixel areas cut short, also inside a row: missing bytes read as zero on
  // both paths.
  const int depth = GetParam();
  std::mt19937 rng(8000 + depth);
  for (const Size& s : {Size{13, 9}, Size{33, 17}, Size{7, 3}}) {
    const std::vector<uint8_t> full = RandomBmp(depth, s.w, s.h, rng());
    const size_t head = Get32(full, 10);
    for (size_t keep : {size_t(1), size_t(5), (full.size() - head) / 2, full.size() - head - 3}) {
      SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " keeping " << keep);
      std::vector<uint8_t> cut(full.begin(), full.begin() + head + keep);
      Put32(cut, 2, uint32_t(cut.size()));
      {
        Twins t(cut);
        auto a = t.fast.Mirror(1, 1);
        auto b = t.rule.Mirror(1, 1);
        ExpectSame(*a, *b);
      }
      {
        Twins t(cut);
        auto a = t.fast.Rotate(33, 0xABCDEF);
        auto b = t.rule.Rotate(33, 0xABCDEF);
        ExpectSame(*a, *b);
      }
      const std::vector<uint8_t> dst = RandomBmp(depth == 24 ? 8 : 24, s.w, s.h, rng());
      CompareCopy(cut, dst, RandomRect(rng, s.w, s.h, s.w, s.h, -1));
      CompareCopy(cut, RandomBmp(depth, s.w, s.h, rng()), {0, 0, s.w, s.h, 0, 0, -1});
      // A truncated destination cannot be written row by row: the rule writes
      // what exists.
      CompareCopy(dst, cut, {0, 0, s.w, s.h, 0, 0, -1});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, DibFastPath, testing::ValuesIn(kDepths), DepthName);
INSTANTIATE_TEST_SUITE_P(PalettedDepths, DibFastPathPaletted, testing::Values(1, 4, 8), DepthName);

}  // namespace
