// tamberlo-cli slice beyond the grid (smart cuts, overlap, names, manifest,
// size budget, stitching) and tamberlo-cli join, run as separate processes:
// the manifest and join prove that every pixel was covered.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/kit.h"
#include "convert/kit_image.h"
#include "support/cli_runner.h"
#include "support/scratch_dir.h"

namespace {

namespace kit = tamberlo::kit;
using tamberlo::test::CliResult;
using tamberlo::test::RunCli;
using tamberlo::test::ScratchDir;

// Returns sorted names and skips every dot file, which also covers "." and "..". A folder that
// does not exist gives an empty list, so tests use this to check that nothing was written.
std::vector<std::string> List(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string n = e->d_name;
      if (n != "." && n != ".." && n[0] != '.') names.push_back(n);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A page: white with "text" blocks (alternating dark pixels) in the rows
// of each block, and a colour gradient in the text so every pixel matters.
struct Block {
  // Both rows are inclusive.
  int32_t first, last;
};

// Rows outside every block are off-white (255, 250, 245). Inside a block, odd columns carry ink
// whose values come from x and y, wrapping past 255. For example x = 39 gives 39 * 7 = 273, stored
// as 17.
kit::KitImage Page(int32_t width, int32_t height, const std::vector<Block>& blocks) {
  kit::KitImage page;
  page.Allocate(width, height, 24, 0);
  for (int32_t y = 0; y < height; ++y) {
    bool text = false;
    for (const Block& b : blocks) text = text || (y >= b.first && y <= b.last);
    uint8_t* p = page.row(y);
    for (int32_t x = 0; x < width; ++x, p += 3) {
      const bool ink = text && x % 2 == 1;
      p[0] = ink ? static_cast<uint8_t>(x * 7) : 255;
      p[1] = ink ? static_cast<uint8_t>(y * 3) : 250;
      p[2] = ink ? static_cast<uint8_t>(x + y) : 245;
    }
  }
  return page;
}

bool Save(const kit::KitImage& image, const std::string& path,
          kit::Format format = kit::Format::kPng) {
  // The format's writer is called with default settings, and the result is reduced to ok or not.
  return kit::WriteImage(format, image, path.c_str(), kit::WriteSettings{}).ok();
}

kit::KitImage Load(const std::string& path) {
  kit::KitImage image, rgb;
  // A failed load gives an empty image, which SamePixels never accepts.
  if (kit::LoadAnyImage(path, image) != kit::kSuccess) return {};
  if (image.bpp() == 24) return image;
  // Grey, black-and-white and other depths are widened to 24 bits so they can be compared byte for
  // byte with the 24-bit pages.
  kit::ConvertDepth(image, rgb, 24);
  return rgb;
}

bool SamePixels(const kit::KitImage& a, const kit::KitImage& b) {
  // An empty first image never matches, so a slice that failed to load cannot pass by comparing
  // empty with empty.
  if (a.Empty() || a.width() != b.width() || a.height() != b.height() || a.bpp() != b.bpp())
    return false;
  for (int32_t r = 0; r < a.height(); ++r)
    if (!std::equal(a.row(r), a.row(r) + a.stride(), b.row(r))) return false;
  return true;
}

// The page as a PGM slice holds it: every pixel the mean of its three
// values (the grey rule); as a PBM slice: black or white.
kit::KitImage Greyed(kit::KitImage page, bool black_and_white) {
  for (int32_t y = 0; y < page.height(); ++y) {
    for (uint8_t* p = page.row(y); p < page.row(y) + 3 * page.width(); p += 3) {
      // The integer mean rounds down: (255 + 250 + 245) / 3 = 250, which the black-and-white rule
      // turns into 255.
      uint8_t g = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
      if (black_and_white) g = g < 128 ? 0 : 255;
      p[0] = p[1] = p[2] = g;
    }
  }
  return page;
}

// Every lossless format the kit reads back, with mirrors, quarter turns,
// overlap, smart cuts, names and several jobs: join gives the source back.
// PGM slices are lossless for a grey source (cut with --grey), PBM slices
// for a black-and-white one.
TEST(JoinCli, RoundTripForEveryLosslessFormat) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::vector<Block> blocks = {{20, 40}, {55, 90}, {140, 190}};
  // 203 rows are not a multiple of 50, so the last row of slices is short.
  const kit::KitImage page = Page(37, 203, blocks);
  const kit::KitImage grey = Greyed(Page(37, 203, blocks), false);
  const kit::KitImage black_and_white = Greyed(Page(37, 203, blocks), true);
  ASSERT_TRUE(Save(page, dir.File("page.png")));
  ASSERT_TRUE(Save(grey, dir.File("grey.png")));
  ASSERT_TRUE(Save(black_and_white, dir.File("bw.png")));
  // The index p names the output folder. Each set mixes mirrors, turns, overlap, smart cuts, names
  // and jobs differently.
  const std::vector<std::vector<std::string>> processing = {
      {},
      {"--flip-h", "--rotate", "90", "--overlap", "9"},
      {"--flip-v", "--rotate", "-90", "--smart", "--overlap", "3", "--jobs", "2"},
      {"--flip-h", "--flip-v", "--rotate", "180", "--smart=70", "--name", "x{n:03}"},
  };
  // pixels is the picture join must give back. It is grey for pgm, which is cut with --grey, and
  // black-and-white for pbm.
  struct Format {
    const char* name;
    const char* source;
    const kit::KitImage* pixels;
    std::vector<std::string> extra;
  } formats[] = {{"png", "page.png", &page, {}},         {"bmp", "page.png", &page, {}},
                 {"tif", "page.png", &page, {}},         {"ppm", "page.png", &page, {}},
                 {"pgm", "grey.png", &grey, {"--grey"}}, {"pbm", "bw.png", &black_and_white, {}},
                 {"pcx", "page.png", &page, {}},         {"pic", "page.png", &page, {}},
                 {"sgi", "page.png", &page, {}}};
  for (const Format& format : formats) {
    for (size_t p = 0; p < processing.size(); ++p) {
      const std::string out = dir.File(std::string(format.name) + std::to_string(p));
      std::vector<std::string> args = {dir.File(format.source),
                                       "--row-height",
                                       "50",
                                       "--cols",
                                       "2",
                                       "--format",
                                       format.name,
                                       "--out",
                                       out,
                                       "--manifest",
                                       out + "/m.json",
                                       "--quiet"};
      args.insert(args.end(), processing[p].begin(), processing[p].end());
      args.insert(args.end(), format.extra.begin(), format.extra.end());
      const CliResult sliced = RunCli("slice", args);
      ASSERT_EQ(sliced.code, 0) << sliced.err;
      // Join is given only the manifest, so the manifest alone must place every slice.
      const CliResult joined = RunCli("join", {out + "/m.json", "--out", out + "/back.png"});
      ASSERT_EQ(joined.code, 0) << joined.err;
      // The joined picture is compared with the source picture, not with the processed one.
      EXPECT_TRUE(SamePixels(Load(out + "/back.png"), *format.pixels)) << format.name << " " << p;
    }
  }
}

TEST(WorkflowCli, SmartCutsAvoidTextBlocks) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  // Plain cuts at 100 and 200 would hit the blocks. The first moves up to
  // the quiet row 80; the next is sought at 80 + 100 = 180, inside the
  // second block, and moves up to 169.
  ASSERT_TRUE(Save(Page(40, 260, {{81, 120}, {170, 230}}), dir.File("page.png")));
  const CliResult r = RunCli("slice", {dir.File("page.png"), "--row-height", "100", "--smart",
                                       "--format", "png", "--out", dir.File("out"), "--quiet"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<int32_t> heights;
  for (const std::string& name : List(dir.File("out")))
    heights.push_back(Load(dir.File("out/" + name)).height());
  // The heights follow from the cuts at 80 and 169: 80, 169 - 80 = 89 and 260 - 169 = 91.
  EXPECT_EQ(heights, (std::vector<int32_t>{80, 89, 91}));
}

TEST(WorkflowCli, NameTemplatesAndUnsafeOnes) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  // The stem keeps the inner dot, "page.2".
  ASSERT_TRUE(Save(Page(20, 30, {}), dir.File("page.2.png")));
  CliResult r =
      RunCli("slice", {dir.File("page.2.png"), "--rows", "2", "--cols", "2", "--format", "bmp",
                       "--name", "{stem}-{row:02}{col}-{n}", "--out", dir.File("a"), "--quiet"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The extension is written in upper case. {row:02} pads to two digits, and {n} counts 1 to 4
  // across a row before moving down.
  EXPECT_EQ(List(dir.File("a")),
            (std::vector<std::string>{"page.2-011-1.BMP", "page.2-012-2.BMP", "page.2-021-3.BMP",
                                      "page.2-022-4.BMP"}));
  // Each template is rejected: it climbs out of the folder, has a slash, has an unknown field, or
  // is empty. The exit code is 2, the message names --name, and nothing is written.
  for (const char* bad : {"../{base}", "{row}/{col}", "{nope}", ""}) {
    r = RunCli("slice", {dir.File("page.2.png"), "--name", bad, "--out", dir.File("b")});
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_NE(r.err.find("--name"), std::string::npos) << r.err;
    EXPECT_TRUE(List(dir.File("b")).empty()) << bad;
  }
}

TEST(WorkflowCli, StitchEqualAndUnequalWidths) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  // Both pages are 30 wide, so they stitch without resizing.
  const kit::KitImage a = Page(30, 70, {{10, 20}}), b = Page(30, 50, {{5, 45}});
  ASSERT_TRUE(Save(a, dir.File("p10.png")));
  // The second page is saved as BMP, so the stitch mixes input formats.
  ASSERT_TRUE(Save(b, dir.File("p2.bmp"), kit::Format::kBmp));
  ASSERT_TRUE(Save(Page(60, 20, {}), dir.File("wide.png")));
  // Natural order puts p2 first: the slices take its base name and start
  // with its rows.
  CliResult r =
      RunCli("slice", {dir.File("p10.png"), dir.File("p2.bmp"), "--stitch", "--natural-order",
                       "--row-height", "40", "--format", "png", "--out", dir.File("s"),
                       "--manifest", dir.File("s/m.json"), "--quiet"});
  ASSERT_EQ(r.code, 0) << r.err;
  // 50 + 70 = 120 rows at 40 per slice give three slices, named after p2.
  EXPECT_EQ(List(dir.File("s")),
            (std::vector<std::string>{"m.json", "p2_1_1.PNG", "p2_2_1.PNG", "p2_3_1.PNG"}));
  r = RunCli("join", {dir.File("s/m.json"), "--out", dir.File("s/all.png")});
  ASSERT_EQ(r.code, 0) << r.err;
  const kit::KitImage all = Load(dir.File("s/all.png"));
  ASSERT_EQ(all.height(), 120);
  // b's 50 rows come first and a's 70 rows start at row 50.
  EXPECT_TRUE(std::equal(b.row(0), b.row(0) + b.stride() * 50, all.row(0)));
  EXPECT_TRUE(std::equal(a.row(0), a.row(0) + a.stride() * 70, all.row(50)));

  r = RunCli("slice",
             {dir.File("p10.png"), dir.File("wide.png"), "--stitch", "--out", dir.File("u")});
  // Unequal widths without --fit-width fail with exit code 1, name the wide file, and leave the
  // folder empty.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("wide.png' is 60 pixels wide"), std::string::npos) << r.err;
  EXPECT_TRUE(List(dir.File("u")).empty());
  r = RunCli("slice", {dir.File("p10.png"), dir.File("wide.png"), "--stitch", "--fit-width", "30",
                       "--format", "png", "--out", dir.File("f"), "--quiet"});
  ASSERT_EQ(r.code, 0) << r.err;
  // wide.png, 60 by 20, is scaled to width 30 and so becomes 10 rows. The first slice holds all 70
  // + 10 rows.
  EXPECT_EQ(Load(dir.File("f/p10_1_1.PNG")).height(), 70 + 10);
}

// Scrolled screens of one page (a header, noise content, a footer) stitched
// with --dedupe: join of the manifest gives back the page as it was, a
// pack holds the same slices, and frames that share no rows are named.
TEST(WorkflowCli, DedupeStitchGivesBackThePage) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  kit::KitImage page;
  // 14 header rows, 200 content rows and 9 footer rows.
  page.Allocate(24, 14 + 200 + 9, 24, 0);
  uint32_t state = 3;
  for (int32_t y = 0; y < page.height(); ++y)
    for (size_t i = 0; i < page.stride(); ++i)
      page.row(y)[i] = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
  // Screen i: the header (rows 0-13), content rows from 14 + top, the footer.
  auto screen = [&](int32_t top, int32_t rows) {
    kit::KitImage s;
    s.Allocate(24, 14 + rows + 9, 24, 0);
    for (int32_t y = 0; y < s.height(); ++y) {
      // Screen rows map to page rows: the header as is, content from page row 14 + top, and the
      // footer from page row 214. For example screen(50, 80) takes its row 14 from page row 64 and
      // its row 94 from page row 214.
      const int32_t from = y < 14 ? y : y < 14 + rows ? 14 + top + y - 14 : 214 + y - 14 - rows;
      std::copy(page.row(from), page.row(from) + page.stride(), s.row(y));
    }
    return s;
  };
  std::vector<std::string> files;
  for (const auto& [top, rows] :
       std::vector<std::pair<int32_t, int32_t>>{{0, 80}, {50, 80}, {120, 40}, {130, 70}}) {
    files.push_back(dir.File("shot" + std::to_string(files.size()) + ".png"));
    ASSERT_TRUE(Save(screen(top, rows), files.back()));
  }
  std::vector<std::string> args = files;
  for (const char* a : {"--stitch", "--dedupe", "--rows", "3", "--format", "png", "--pack", "cbz"})
    args.push_back(a);
  for (const std::string& a :
       std::vector<std::string>{"--out", dir.File("s"), "--manifest", dir.File("s/m.json")})
    args.push_back(a);
  CliResult r = RunCli("slice", args);
  ASSERT_EQ(r.code, 0) << r.err;
  // 4 frames of 23 header and footer rows, plus 80 + 80 + 40 + 70 = 270 content rows, minus the
  // 223 rows kept gives 139 rows left out.
  EXPECT_NE(r.out.find("note: --dedupe left out " + std::to_string(4 * 23 + 270 - 223) +
                       " repeated rows of 4 frames"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("share no rows"), std::string::npos) << r.out;
  // --rows 3 gives three slices, and the cbz pack takes the first frame's name.
  EXPECT_EQ(List(dir.File("s")), (std::vector<std::string>{"m.json", "shot0.cbz", "shot0_1_1.PNG",
                                                           "shot0_2_1.PNG", "shot0_3_1.PNG"}));
  r = RunCli("join", {dir.File("s/m.json"), "--out", dir.File("s/all.png")});
  ASSERT_EQ(r.code, 0) << r.err;
  const kit::KitImage all = Load(dir.File("s/all.png"));
  ASSERT_EQ(all.height(), page.height());
  EXPECT_TRUE(std::equal(page.row(0), page.row(0) + page.stride() * page.height(), all.row(0)));

  // A frame of another page shares no rows with the one before it.
  kit::KitImage other;
  other.Allocate(24, 30, 24, 0);
  ASSERT_TRUE(Save(other, dir.File("black.png")));
  r = RunCli("slice", {files[0], dir.File("black.png"), "--stitch", "--dedupe", "--format", "png",
                       "--out", dir.File("p")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("note: '" + files[0] + "' and '" + dir.File("black.png") +
                       "' share no rows: joined as they are"),
            std::string::npos)
      << r.out;
  // With no shared rows nothing is left out: shot0's 14 + 80 + 9 = 103 rows are followed by
  // black.png's 30.
  EXPECT_EQ(Load(dir.File("p/shot0_1_1.PNG")).height(), 103 + 30);

  r = RunCli("slice", {files[0], "--dedupe"});
  // --dedupe without --stitch is a usage error, exit code 2.
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("--dedupe needs --stitch"), std::string::npos) << r.err;
}

TEST(WorkflowCli, SizeBudgetMetOrFailureNamed) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  kit::KitImage noisy;
  noisy.Allocate(200, 300, 24, 0);
  uint32_t state = 7;
  for (int32_t y = 0; y < 300; ++y)
    for (size_t i = 0; i < noisy.stride(); ++i)
      noisy.row(y)[i] = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
  ASSERT_TRUE(Save(noisy, dir.File("n.png")));
  for (const std::string format : {"jpg", "webp"}) {
    SCOPED_TRACE(format);
    const std::string fits = dir.File(format + "-fits"), over = dir.File(format + "-over");
    CliResult r = RunCli(
        "slice",
        {dir.File("n.png"), "--rows", "3", "--format", format, "--max-size", "12K", "--out", fits},
        dir.path());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("3 slices below quality 100 to fit 12K (lowest "), std::string::npos)
        << r.out;
    EXPECT_EQ(List(fits).size(), 3u);
    for (const std::string& name : List(fits)) {
      struct stat st;
      ASSERT_EQ(stat((fits + "/" + name).c_str(), &st), 0);
      // 12K is read as 12 * 1024 bytes.
      EXPECT_LE(st.st_size, 12 * 1024) << name;
      EXPECT_EQ(Load(fits + "/" + name).width(), 200) << name;
    }
    // 300 bytes cannot be met even at quality 1. The run fails with exit code 1, gives the size
    // reached, and writes nothing.
    r = RunCli("slice", {dir.File("n.png"), "--format", format, "--max-size", "300", "--out", over},
               dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("does not fit in 300 bytes: at quality 1 it takes"), std::string::npos)
        << r.err;
    EXPECT_TRUE(List(over).empty());
  }
  // A size budget for png is a usage error, exit code 2.
  const CliResult r = RunCli("slice", {dir.File("n.png"), "--max-size", "3K", "--format", "png"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("--max-size applies to jpg and webp slices only"), std::string::npos)
      << r.err;
}

TEST(WorkflowCli, HelpNamesEveryWorkflowOption) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const CliResult r = RunCli("slice", {"--help"});
  // Each option is listed with its argument placeholder, as --help shows it.
  for (const char* option : {"--smart[=S]", "--smart-range PX", "--smart-margin PX", "--stitch",
                             "--dedupe", "--natural-order", "--fit-width PX", "--name TEMPLATE",
                             "--manifest", "--max-size SIZE", "--overlap PX"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

}  // namespace
