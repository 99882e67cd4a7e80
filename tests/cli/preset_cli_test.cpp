// tamberlo-cli slice --preset, --max-width, --pad, --crop and --max-total,
// run as a user would, with the slices decoded by libjpeg's djpeg where it
// is installed (else by the kit): each preset against its platform's
// limits, explicit options over the preset's, budgets that are met or fail
// with their reason, and the usage errors.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "pack/pack_test_util.h"
#include "support/cli_runner.h"
#include "support/scratch_dir.h"

namespace {

using tamberlo::test::CliResult;
using tamberlo::test::RunCli;
using tamberlo::test::ScratchDir;

constexpr const char* kDjpeg = "/usr/bin/djpeg";

std::vector<std::string> List(const std::string& folder) {
  return tamberlo::test::FolderEntries(folder);
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// A slice decoded: its size and its RGB pixels.
struct Decoded {
  int32_t width = 0, height = 0;
  std::string rgb;
  const uint8_t* At(int32_t x, int32_t y) const {
    return reinterpret_cast<const uint8_t*>(rgb.data()) + (static_cast<size_t>(y) * width + x) * 3;
  }
};

Decoded Decode(const std::string& path) {
  Decoded d;
  if (Have(kDjpeg)) {
    const std::string pnm = RunTool(std::string(kDjpeg) + " -pnm " + Quoted(path));
    int max = 0, used = 0;
    if (std::sscanf(pnm.c_str(), "P6 %d %d %d%n", &d.width, &d.height, &max, &used) == 3)
      d.rgb = pnm.substr(static_cast<size_t>(used) + 1);
    return d;
  }
  kit::KitImage image, rgb;
  if (kit::LoadAnyImage(path, image) != kit::kSuccess || !kit::ConvertDepth(image, rgb, 24))
    return d;
  d.width = rgb.width();
  d.height = rgb.height();
  for (int32_t y = 0; y < d.height; ++y)
    d.rgb.append(reinterpret_cast<const char*>(rgb.row(y)), static_cast<size_t>(d.width) * 3);
  return d;
}

// A smooth page (gradients, with bands of fine detail), quick to encode.
kit::KitImage Page(int32_t width, int32_t height) {
  kit::KitImage page;
  page.Allocate(width, height, 24, 0);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = page.row(y);
    for (int32_t x = 0; x < width; ++x, p += 3) {
      const bool detail = (y / 200) % 3 == 1 && x % 3 == 0;
      p[0] = static_cast<uint8_t>(x * 255 / width);
      p[1] = detail ? 0 : static_cast<uint8_t>(y % 256);
      p[2] = 90;
    }
  }
  return page;
}

bool Save(const kit::KitImage& image, const std::string& path) {
  return kit::WriteImage(kit::Format::kPng, image, path.c_str(), kit::WriteSettings{}).ok();
}

struct PresetCase {
  const char* name;
  std::vector<std::string> args;
  int32_t source_width, source_height;
  int32_t width;       // every slice's width
  int32_t height;      // every slice's height (0: see max_height)
  int32_t max_height;  // every slice at most this high
  size_t slices;
  int64_t max_bytes;  // every file at most this (0: no limit)
};

TEST(PresetCli, SlicesMeetEachPresetsLimits) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const PresetCase cases[] = {
      // Resized to 800 wide (3000 -> 1500 rows), cut by smart cuts into
      // slices at most 1280 high.
      {"webtoon", {"--preset", "webtoon-canvas"}, 1600, 3000, 800, 0, 1280, 2, 2 << 20},
      // A narrower page is kept at its width.
      {"webtoon narrow", {"--preset", "webtoon-canvas"}, 500, 1400, 500, 0, 1280, 2, 2 << 20},
      // 1880 x 8400 -> 940 x 4200: 4000 rows and the rest.
      {"tapas", {"--preset", "tapas"}, 1880, 8400, 940, 0, 4000, 2, 2 << 20},
      // 3000 x 1000 -> 4050 x 1350: padded to four panels, or cropped to three.
      {"carousel", {"--preset", "instagram-carousel"}, 3000, 1000, 1080, 1350, 0, 4, 0},
      {"carousel crop",
       {"--preset", "instagram-carousel", "--crop"},
       3000,
       1000,
       1080,
       1350,
       0,
       3,
       0},
      // A tall picture is scaled up to 1350 high and padded to one panel.
      {"carousel tall", {"--preset", "instagram-carousel"}, 300, 1000, 1080, 1350, 0, 1, 0},
      // Cropping keeps at least one panel: a narrower picture is padded.
      {"carousel crop tall",
       {"--preset", "instagram-carousel", "--crop"},
       300,
       1000,
       1080,
       1350,
       0,
       1,
       0},
      // A 3000 x 1000 picture padded to 3000 x 3000, or cropped to 999 x 999.
      {"grid", {"--preset", "grid-3x3"}, 3000, 1000, 1000, 1000, 0, 9, 0},
      {"grid crop", {"--preset", "grid-3x3", "--crop"}, 3000, 1000, 333, 333, 0, 9, 0},
      // Options given win over the preset's.
      {"webtoon overridden",
       {"--preset", "webtoon-canvas", "--max-width", "400", "--row-height", "300"},
       1600,
       3000,
       400,
       0,
       300,
       3,
       2 << 20},
      {"grid 2x2",
       {"--preset", "grid-3x3", "--rows", "2", "--cols", "2"},
       600,
       400,
       300,
       300,
       0,
       4,
       0},
  };
  for (const PresetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir.File(std::string(c.name) + ".png");
    const std::string out = dir.File(std::string(c.name) + "-out");
    ASSERT_TRUE(Save(Page(c.source_width, c.source_height), source));
    std::vector<std::string> args = {source, "--out", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = RunCli("slice", args);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> names = List(out);
    EXPECT_GE(names.size(), c.slices);
    if (c.max_height == 0) EXPECT_EQ(names.size(), c.slices);
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const Decoded slice = Decode(out + "/" + name);
      EXPECT_EQ(slice.width, c.width);
      if (c.height > 0) EXPECT_EQ(slice.height, c.height);
      if (c.max_height > 0) EXPECT_LE(slice.height, c.max_height);
      if (c.max_bytes > 0) EXPECT_LE(FileSize(out + "/" + name), c.max_bytes);
    }
  }
}

// The padding is the colour asked for, where the picture does not reach:
// the right of the last panel, above and below a wide picture on a square.
TEST(PresetCli, PaddingTakesItsColour) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(Save(Page(3000, 1000), dir.File("wide.png")));
  CliResult r = RunCli("slice", {dir.File("wide.png"), "--preset", "instagram-carousel", "--pad",
                                 "#FF0000", "--out", dir.File("c"), "--quiet"});
  ASSERT_EQ(r.code, 0) << r.err;
  // 4050 px of picture: the last panel holds 1050 of them, then 30 of red.
  const Decoded last = Decode(dir.File("c/wide_1_4.JPG"));
  ASSERT_EQ(last.width, 1080);
  for (int32_t y : {0, 700, 1349}) {
    const uint8_t* p = last.At(1075, y);
    EXPECT_GT(p[0], 240) << y;
    EXPECT_LT(p[1], 15) << y;
    EXPECT_LT(p[2], 15) << y;
  }
  EXPECT_LT(last.At(1000, 700)[2], 120);  // the picture's blue, 90

  r = RunCli("slice",
             {dir.File("wide.png"), "--preset", "grid-3x3", "--out", dir.File("g"), "--quiet"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The picture fills rows 1000 to 1999 of the 3000 x 3000 square.
  const Decoded top = Decode(dir.File("g/wide_1_2.JPG"));
  const Decoded middle = Decode(dir.File("g/wide_2_2.JPG"));
  ASSERT_EQ(top.height, 1000);
  ASSERT_EQ(middle.height, 1000);
  EXPECT_GT(top.At(500, 500)[2], 245);     // white
  EXPECT_LT(middle.At(500, 500)[2], 120);  // the picture
}

TEST(PresetCli, SummaryNamesThePresetsValues) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(Save(Page(900, 600), dir.File("p.png")));
  CliResult r = RunCli("slice", {dir.File("p.png"), "--preset", "webtoon-canvas", "--out",
                                 dir.File("a"), "--row-height", "500"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("preset webtoon-canvas: at most 800 px wide, rows at most 500 px by smart "
                       "cuts, jpg quality 100, each at most 2M, at most 20M in all\n"),
            std::string::npos)
      << r.out;
  // A format that takes no quality drops the preset's budgets.
  r = RunCli("slice",
             {dir.File("p.png"), "--preset", "tapas", "--format", "png", "--out", dir.File("b")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(
      r.out.find("preset tapas: at most 940 px wide, rows at most 4000 px, png quality 100\n"),
      std::string::npos)
      << r.out;
  // Without a preset nothing is said of one.
  r = RunCli("slice", {dir.File("p.png"), "--out", dir.File("c")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("preset"), std::string::npos) << r.out;
  EXPECT_EQ(Decode(dir.File("c/p_1_1.JPG")).width, 900);
}

// Stitched pictures of one width wider than the largest are resized to it
// together; at most that wide they are joined as they are.
TEST(PresetCli, StitchedPicturesTakeTheLargestWidth) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(Save(Page(1000, 600), dir.File("a.png")));
  ASSERT_TRUE(Save(Page(1000, 400), dir.File("b.png")));
  for (const char* width : {"800", "1000"}) {
    SCOPED_TRACE(width);
    const std::string out = dir.File(std::string("out") + width);
    const CliResult r =
        RunCli("slice", {dir.File("a.png"), dir.File("b.png"), "--stitch", "--preset",
                         "webtoon-canvas", "--max-width", width, "--out", out, "--quiet"});
    ASSERT_EQ(r.code, 0) << r.err;
    const int32_t side = std::stoi(width);
    EXPECT_EQ(List(out), std::vector<std::string>{"a_1_1.JPG"});
    const Decoded slice = Decode(out + "/a_1_1.JPG");
    EXPECT_EQ(slice.width, side);
    EXPECT_EQ(slice.height, side);  // 1000 rows in all, scaled alike
  }
}

// A budget that cannot be met fails each slice with its reason and the
// run; --max-total lowers every slice's quality alike until the slices fit
// together, or fails naming the size reached.
TEST(PresetCli, BudgetsMetOrFailureNamed) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(Save(Picture(800, 1600), dir.File("n.png")));
  CliResult r = RunCli("slice", {dir.File("n.png"), "--preset", "webtoon-canvas", "--max-size",
                                 "2K", "--out", dir.File("over")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("n_1_1.JPG': it does not fit in "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("n_2_1.JPG': it does not fit in "), std::string::npos) << r.err;
  EXPECT_TRUE(List(dir.File("over")).empty());

  // At quality 100 the two slices take well over 400K.
  const std::string fits = dir.File("fits");
  r = RunCli("slice", {dir.File("n.png"), "--preset", "webtoon-canvas", "--max-total", "400K",
                       "--out", fits});
  ASSERT_EQ(r.code, 0) << r.err;
  int64_t total = 0;
  for (const std::string& name : List(fits)) total += FileSize(fits + "/" + name);
  EXPECT_LE(total, 400 * 1024);
  EXPECT_GT(total, 300 * 1024);  // the highest quality that fits, not any
  int quality = 0, runs = 0;
  const size_t line = r.out.find("in all: ");
  ASSERT_NE(line, std::string::npos) << r.out;
  ASSERT_EQ(std::sscanf(r.out.c_str() + r.out.find(" at quality ", line), " at quality %d, %d runs",
                        &quality, &runs),
            2)
      << r.out;
  EXPECT_LT(quality, 100);
  EXPECT_GT(runs, 1);

  r = RunCli("slice", {dir.File("n.png"), "--preset", "webtoon-canvas", "--max-total", "5K",
                       "--out", dir.File("total-over")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("in all even at quality 1, over --max-total 5K"), std::string::npos)
      << r.err;
}

// The manifest of a shaped picture records the canvas the slices were cut
// from, so that join gives back the shaped picture: the source at one
// place on a padded canvas (the rest the pad colour), a centre crop of it,
// or the picture resized to the width asked for.
TEST(PresetCli, ManifestOfAShapedPictureJoinsBackToIt) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  kit::KitImage source;
  source.Allocate(40, 22, 24, 0);
  uint32_t state = 9;
  for (int32_t y = 0; y < 22; ++y)
    for (size_t i = 0; i < source.stride(); ++i)
      source.row(y)[i] = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
  ASSERT_TRUE(Save(source, dir.File("s.png")));
  ASSERT_TRUE(Save(source, dir.File("t.png")));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int32_t width, height;  // the shaped picture
    enum { kPadded, kCropped, kResized } shape;
  } cases[] = {
      {"grid padded", {"--preset", "grid-3x3", "--pad", "#ff0000"}, 42, 42, Case::kPadded},
      {"grid cropped", {"--preset", "grid-3x3", "--crop"}, 21, 21, Case::kCropped},
      {"max-width", {"--max-width", "30", "--rows", "2"}, 30, 17, Case::kResized},
      {"stitched max-width",
       {dir.File("t.png"), "--stitch", "--max-width", "20", "--rows", "3"},
       20,
       22,
       Case::kResized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.File(std::string(c.name) + "/");
    std::vector<std::string> args = {dir.File("s.png")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    for (const std::string& a : {std::string("--format"), std::string("png"), std::string("--out"),
                                 out, std::string("--manifest"), out + "m.json"})
      args.push_back(a);
    CliResult r = RunCli("slice", args);
    ASSERT_EQ(r.code, 0) << r.err;
    r = RunCli("join", {out + "m.json", "--out", out + "joined.png"});
    ASSERT_EQ(r.code, 0) << r.err;
    kit::KitImage joined;
    ASSERT_EQ(kit::LoadAnyImage(out + "joined.png", joined), kit::kSuccess);
    ASSERT_EQ(joined.width(), c.width);
    ASSERT_EQ(joined.height(), c.height);
    if (c.shape == Case::kResized) continue;  // the resizer's own tests check its pixels
    // Where the source (or the crop) lies: the one offset at which every
    // pixel matches.
    const kit::KitImage& small = c.shape == Case::kPadded ? source : joined;
    const kit::KitImage& large = c.shape == Case::kPadded ? joined : source;
    int found = 0;
    for (int32_t oy = 0; oy + small.height() <= large.height(); ++oy)
      for (int32_t ox = 0; ox + small.width() <= large.width(); ++ox) {
        bool same = true;
        for (int32_t y = 0; y < small.height() && same; ++y)
          same =
              std::equal(small.row(y), small.row(y) + small.stride(), large.row(oy + y) + 3 * ox);
        if (!same) continue;
        ++found;
        EXPECT_EQ(ox, (large.width() - small.width()) / 2);
        EXPECT_EQ(oy, (large.height() - small.height()) / 2);
      }
    EXPECT_EQ(found, 1);
    if (c.shape == Case::kPadded) {
      const uint8_t* corner = joined.row(0);
      EXPECT_EQ(std::vector<uint8_t>(corner, corner + 3), (std::vector<uint8_t>{255, 0, 0}));
    }
  }
}

TEST(PresetCli, ListAndUsageErrors) {
  CliResult r = RunCli({"--list-presets"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* name : {"webtoon-canvas ", "tapas ", "instagram-carousel ", "grid-3x3 "})
    EXPECT_NE(("\n" + r.out).find(std::string("\n") + name), std::string::npos) << name << " in\n"
                                                                                << r.out;
  EXPECT_NE(r.out.find("tapas               Tapas: at most 940 px wide"), std::string::npos)
      << r.out;

  struct Refusal {
    std::vector<std::string> args;
    const char* error;
  };
  const Refusal refusals[] = {
      {{"--preset", "webtoon"},
       "unknown preset 'webtoon' (webtoon-canvas, tapas, instagram-carousel, grid-3x3)"},
      {{"--pad", "white"}, "--pad and --crop need a preset that cuts panels or a grid"},
      {{"--preset", "tapas", "--crop"},
       "--pad and --crop need a preset that cuts panels or a grid"},
      {{"--preset", "grid-3x3", "--pad", "red"}, "--pad needs white, black or #RRGGBB, not 'red'"},
      {{"--preset", "grid-3x3", "--pad", "black", "--crop"},
       "use either --pad or --crop, not both"},
      {{"--preset", "instagram-carousel", "--stitch"},
       "--preset instagram-carousel cuts each picture on its own: it takes no --stitch"},
      {{"--max-width", "0"}, "option --max-width needs a whole number of pixels, not '0'"},
      {{"--max-total", "2Q"}, "--max-total needs a size like 500K or 20M, not '2Q'"},
      {{"--max-total", "2M", "--format", "png"}, "--max-total applies to jpg and webp slices only"},
  };
  for (const Refusal& refusal : refusals) {
    std::vector<std::string> args = {"x.png"};
    args.insert(args.end(), refusal.args.begin(), refusal.args.end());
    r = RunCli("slice", args);
    EXPECT_EQ(r.code, 2) << refusal.error;
    EXPECT_NE(r.err.find(refusal.error), std::string::npos) << r.err;
  }
}

}  // namespace
