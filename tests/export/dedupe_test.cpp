// De-duplicated stitching: frames cut from one generated page (a header,
// scrolling content, a footer) stitched back exactly; the hash path of the
// overlap search held to the straightforward rule; JPEG frames within the
// tolerance; frames that share no rows named.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "export/frame_overlap.h"
#include "export/stitch_source.h"
#include "export_test_util.h"

namespace {

using tamberlo::Status;
using tamberlo::test::NoiseImage;

// A picture of the rows of `parts` one below the other (one width).
kit::KitImage Stack(const std::vector<const kit::KitImage*>& parts) {
  int32_t height = 0;
  for (const kit::KitImage* p : parts) height += p->height();
  kit::KitImage out;
  out.Allocate(parts.front()->width(), height, 24, 0);
  int32_t y = 0;
  for (const kit::KitImage* p : parts)
    for (int32_t r = 0; r < p->height(); ++r, ++y)
      std::copy(p->row(r), p->row(r) + p->stride(), out.row(y));
  return out;
}

// A screen over a page: the header, the page's rows [top, top + rows),
// the footer.
kit::KitImage Screen(const kit::KitImage& header, const kit::KitImage& page, int32_t top,
                     int32_t rows, const kit::KitImage& footer) {
  const kit::KitImage content = Region(page, 0, top, page.width(), rows);
  std::vector<const kit::KitImage*> parts;
  if (!header.Empty()) parts.push_back(&header);
  parts.push_back(&content);
  if (!footer.Empty()) parts.push_back(&footer);
  return Stack(parts);
}

kit::KitImage ReadStitched(ex::StitchSource& stitch) {
  kit::KitImage out;
  if (!out.Allocate(stitch.width(), stitch.height(), 24, 0)) return out;
  std::vector<uint8_t*> rows;
  for (int32_t y = 0; y < stitch.height(); y += 13) {
    const int32_t n = std::min(13, stitch.height() - y);
    rows.clear();
    for (int32_t r = 0; r < n; ++r) rows.push_back(out.row(y + r));
    if (!stitch.ReadRows(rows.data(), n)) return kit::KitImage();
  }
  if (!stitch.Finish()) return kit::KitImage();
  return out;
}

struct Screens {
  const char* name;
  int32_t header, footer;
  std::vector<std::pair<int32_t, int32_t>> views;  // each frame's page rows: top, count
};

// Frames of a noise page (no two rows alike by chance) stitched with
// --dedupe give back the header, the page from the first frame's top to
// the last frame's bottom, and the footer, exactly.
TEST(Dedupe, FramesStitchBackToThePictureTheyWereCutFrom) {
  const std::vector<Screens> cases = {
      {"overlaps of several sizes", 12, 7, {{0, 50}, {20, 50}, {65, 50}, {114, 50}, {150, 50}}},
      {"no overlap", 12, 7, {{0, 50}, {50, 50}, {100, 50}}},
      {"overlap the whole content", 12, 7, {{0, 50}, {0, 50}, {30, 50}, {30, 50}, {30, 50}}},
      {"last frames the same", 9, 4, {{0, 40}, {25, 40}, {25, 40}}},
      {"different heights", 10, 6, {{0, 50}, {45, 30}, {60, 61}, {120, 5}, {121, 40}}},
      {"header only", 15, 0, {{0, 50}, {31, 50}, {80, 50}}},
      {"footer only", 0, 11, {{0, 50}, {1, 50}, {51, 50}}},
      {"no header, no footer", 0, 0, {{0, 50}, {49, 50}, {60, 70}}},
      {"one frame", 8, 8, {{0, 50}}},
  };
  const kit::KitImage page = NoiseImage(23, 400, 5);
  for (const Screens& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    kit::KitImage header, footer;
    if (c.header > 0) header = NoiseImage(23, c.header, 6);
    if (c.footer > 0) footer = NoiseImage(23, c.footer, 7);
    std::vector<std::string> files;
    int32_t bottom = 0;
    for (const auto& [top, rows] : c.views) {
      files.push_back(dir.File("f" + std::to_string(files.size()) + ".png"));
      ASSERT_TRUE(SaveAs(kit::Format::kPng, Screen(header, page, top, rows, footer), files.back()));
      bottom = std::max(bottom, top + rows);
    }
    const kit::KitImage expected = Screen(header, page, 0, bottom, footer);
    ex::StitchSource stitch;
    ASSERT_TRUE(stitch.Open(files, 0, false, 0, true).ok());
    ASSERT_EQ(stitch.height(), expected.height());
    const kit::KitImage got = ReadStitched(stitch);
    ASSERT_FALSE(got.Empty()) << stitch.failure().reason();
    EXPECT_TRUE(SameImage(got, expected));
    // Every frame shares rows with the one before: no pair joined plainly.
    ASSERT_EQ(stitch.notes().size(), 1u);
    EXPECT_NE(stitch.notes().back().find("--dedupe left out"), std::string::npos);
  }
}

// Frames made of few distinct rows (many overlaps match on some rows, many
// hashes agree): the hash path finds what comparing every overlap finds.
TEST(Dedupe, HashPathAgreesWithComparingEveryOverlap) {
  std::mt19937 random(11);
  const kit::KitImage palette = NoiseImage(9, 3, 2);
  auto frame = [&](int32_t height) {
    kit::KitImage f;
    f.Allocate(9, height, 24, 0);
    for (int32_t y = 0; y < height; ++y) {
      const int32_t from = static_cast<int32_t>(random() % 3);
      std::copy(palette.row(from), palette.row(from) + f.stride(), f.row(y));
    }
    return f;
  };
  int found = 0;
  for (int round = 0; round < 3000; ++round) {
    const kit::KitImage a = frame(1 + static_cast<int32_t>(random() % 12));
    kit::KitImage b = frame(1 + static_cast<int32_t>(random() % 12));
    if (round % 2 == 0) {
      // Let b begin with a's last rows, so that long overlaps occur.
      const int32_t k = std::min(a.height(), b.height()) / 2;
      for (int32_t i = 0; i < k; ++i)
        std::copy(a.row(a.height() - k + i), a.row(a.height() - k + i) + a.stride(), b.row(i));
    }
    const ex::FrameJoin fast = ex::JoinFrames(a, b, 0);
    ASSERT_EQ(fast, ex::JoinFramesPlainly(a, b, 0)) << "round " << round;
    ASSERT_EQ(fast, ex::JoinFramesPlainly(a, b, 0));
    ASSERT_EQ(ex::JoinFrames(a, b, ex::kLossyTolerance),
              ex::JoinFramesPlainly(a, b, ex::kLossyTolerance))
        << "round " << round;
    found += fast.overlap > 0;
  }
  EXPECT_GT(found, 500);
}

// Screenshot-like frames (dark text strokes on white) saved as JPEG: the
// stitched picture has the height of the page it was cut from, and its
// rows are the page's within JPEG's error.
TEST(Dedupe, JpegFramesJoinWithinTheTolerance) {
  std::mt19937 random(4);
  kit::KitImage page;
  page.Allocate(120, 420, 24, 0);
  for (int32_t y = 0; y < page.height(); ++y) {
    uint8_t* row = page.row(y);
    std::fill(row, row + page.stride(), 255);
    if (y % 20 < 12) {
      for (int32_t x = 4; x < 116; ++x)
        if (random() % 10 < 4) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 20;
    }
  }
  const kit::KitImage header = Region(page, 0, 0, 120, 16);
  const kit::KitImage content = Region(page, 0, 16, 120, 404);
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  std::vector<std::string> files;
  const std::vector<int32_t> tops = {0, 101, 205, 293};
  for (int32_t top : tops) {
    files.push_back(dir.File("s" + std::to_string(top) + ".jpg"));
    kit::WriteSettings settings;
    settings.quality = 90;
    ASSERT_TRUE(kit::WriteImage(kit::Format::kJpeg,
                                Screen(header, content, top, 111, kit::KitImage()),
                                files.back().c_str(), settings)
                    .ok());
  }
  ex::StitchSource stitch;
  ASSERT_TRUE(stitch.Open(files, 0, false, 0, true).ok());
  EXPECT_EQ(stitch.height(), 16 + 293 + 111);
  const kit::KitImage got = ReadStitched(stitch);
  ASSERT_FALSE(got.Empty());
  const kit::KitImage expected = Screen(header, content, 0, 404, kit::KitImage());
  int64_t sum = 0;
  for (int32_t y = 0; y < got.height(); ++y)
    for (size_t i = 0; i < got.stride(); ++i) sum += std::abs(got.row(y)[i] - expected.row(y)[i]);
  EXPECT_LT(static_cast<double>(sum) / (static_cast<double>(got.stride()) * got.height()), 6.0);
}

// Frames that share no rows are joined as they are and named; different
// widths (resized to one) too.
TEST(Dedupe, FramesSharingNoRowsAreNamed) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const kit::KitImage a = NoiseImage(20, 30, 1), b = NoiseImage(20, 25, 2),
                      c = NoiseImage(40, 10, 3);
  ASSERT_TRUE(SaveAs(kit::Format::kPng, a, dir.File("a.png")));
  ASSERT_TRUE(SaveAs(kit::Format::kPng, b, dir.File("b.png")));
  ASSERT_TRUE(SaveAs(kit::Format::kPng, c, dir.File("c.png")));
  ex::StitchSource stitch;
  ASSERT_TRUE(stitch.Open({dir.File("a.png"), dir.File("b.png")}, 0, false, 0, true).ok());
  EXPECT_EQ(stitch.height(), 55);
  ASSERT_EQ(stitch.notes().size(), 2u);
  EXPECT_EQ(stitch.notes()[0], "'" + dir.File("a.png") + "' and '" + dir.File("b.png") +
                                   "' share no rows: joined as they are");
  const kit::KitImage got = ReadStitched(stitch);
  EXPECT_TRUE(SameImage(got, Stack({&a, &b})));

  ASSERT_TRUE(
      stitch.Open({dir.File("a.png"), dir.File("b.png"), dir.File("c.png")}, 20, false, 0, true)
          .ok());
  EXPECT_EQ(stitch.height(), 60);
  ASSERT_EQ(stitch.notes().size(), 3u);
  EXPECT_NE(stitch.notes()[1].find("differ in width"), std::string::npos);
}

// A damaged frame is named when the frames are first read.
TEST(Dedupe, ADamagedFrameIsNamed) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(SaveAs(kit::Format::kPng, NoiseImage(20, 30, 1), dir.File("a.png")));
  ASSERT_TRUE(SaveAs(kit::Format::kPng, NoiseImage(20, 30, 2), dir.File("b.png")));
  std::vector<uint8_t> bytes = ReadBytes(dir.File("b.png"));
  bytes.resize(bytes.size() - 40);
  tamberlo::test::WriteBytes(dir.File("b.png"), bytes);
  ex::StitchSource stitch;
  const Status opened = stitch.Open({dir.File("a.png"), dir.File("b.png")}, 0, false, 0, true);
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.reason().find("b.png"), std::string::npos) << opened.reason();
}

}  // namespace
