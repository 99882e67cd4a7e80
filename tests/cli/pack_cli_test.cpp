// tamberlo-cli slice --pack and --poster, run as a user would and checked
// with independent readers: Python's zipfile for CBZ, poppler for PDF,
// epubcheck for EPUB. The pages are the slices in slice order, --pack-only
// leaves the container alone, a container that fails leaves nothing under
// its name and fails the run, and the options' ties are usage errors.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "pack/pack_test_util.h"
#include "support/cli_runner.h"
#include "support/scratch_dir.h"

namespace {

using tamberlo::test::CliResult;
using tamberlo::test::RunCli;
using tamberlo::test::ScratchDir;

bool SavePng(const std::string& path, int32_t width, int32_t height, uint32_t seed = 1) {
  return kit::WriteImage(kit::Format::kPng, Picture(width, height, 24, seed), path.c_str(),
                         kit::WriteSettings{})
      .ok();
}

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += " " + a;
  return text;
}

// Reads a CBZ with zipfile and prints its page entries in order, each with
// whether its bytes are those of the expected slice file, then ComicInfo's
// page count and each Page's size.
constexpr const char* kReadCbz = R"(
import sys, zipfile, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
pages = [n for n in z.namelist() if n != 'ComicInfo.xml']
for name, expected in zip(pages, sys.argv[2:]):
    print(name, z.read(name) == open(expected, 'rb').read())
info = ET.fromstring(z.read('ComicInfo.xml'))
print('PageCount', info.findtext('PageCount'))
for p in info.iter('Page'):
    print('Page', p.get('Image'), p.get('ImageWidth'), p.get('ImageHeight'))
)";

// Slices in a CBZ follow slice order (rows top to bottom, then columns),
// byte for byte, and ComicInfo.xml counts them with their sizes.
TEST(PackCli, CbzHoldsTheSlicesInOrder) {
  if (!Have(kPython)) GTEST_SKIP() << "python3 is not installed";
  ScratchDir dir;
  ASSERT_TRUE(SavePng(dir.File("p.png"), 40, 90));
  const CliResult r = RunCli("slice", {dir.File("p.png"), "--rows", "3", "--cols", "2", "--format",
                                       "png", "--pack", "cbz", "--out", dir.File("out")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("6 slices written, 0 sources failed, 1 containers written"),
            std::string::npos)
      << r.out;
  std::string command =
      std::string(kPython) + " -c " + Quoted(kReadCbz) + " " + Quoted(dir.File("out/p.cbz"));
  for (int row = 1; row <= 3; ++row)
    for (int col = 1; col <= 2; ++col)
      command +=
          " " +
          Quoted(dir.File("out/p_" + std::to_string(row) + "_" + std::to_string(col) + ".PNG"));
  EXPECT_EQ(RunTool(command),
            "001.png True\n002.png True\n003.png True\n004.png True\n005.png True\n006.png True\n"
            "PageCount 6\n"
            "Page 0 20 30\nPage 1 20 30\nPage 2 20 30\nPage 3 20 30\nPage 4 20 30\nPage 5 20 30\n");
}

// A PDF pack has a page per slice at its pixel size at 96 dpi, and gives
// the JPEG slices back unchanged, in slice order.
TEST(PackCli, PdfEmbedsTheJpegSlicesUnchanged) {
  if (!Have(kPdfInfo) || !Have(kPdfImages)) GTEST_SKIP() << "poppler-utils is not installed";
  ScratchDir dir;
  ASSERT_TRUE(SavePng(dir.File("p.png"), 64, 100));
  const CliResult r = RunCli("slice", {dir.File("p.png"), "--rows", "2", "--cols", "2", "--quality",
                                       "85", "--pack", "pdf", "--jobs", "3"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::pair<double, double>> sizes = PageSizes(dir.File("p.pdf"));
  ASSERT_EQ(sizes.size(), 4u);
  for (const auto& [w, h] : sizes) {
    EXPECT_NEAR(w, 32 * 0.75, 0.01);
    EXPECT_NEAR(h, 50 * 0.75, 0.01);
  }
  RunTool(std::string(kPdfImages) + " -all " + Quoted(dir.File("p.pdf")) + " " +
          Quoted(dir.File("img")));
  const char* slices[] = {"p_1_1.JPG", "p_1_2.JPG", "p_2_1.JPG", "p_2_2.JPG"};
  for (int i = 0; i < 4; ++i) {
    const std::vector<uint8_t> slice = ReadBytes(dir.File(slices[i]));
    ASSERT_FALSE(slice.empty());
    EXPECT_EQ(ReadBytes(dir.File("img-00" + std::to_string(i) + ".jpg")), slice) << slices[i];
  }
}

// --dpi sizes the pages: at 72 dpi a point is a pixel, at 300 dpi a
// 300-pixel slice is an inch (72 points).
TEST(PackCli, DpiSizesThePdfPages) {
  if (!Have(kPdfInfo)) GTEST_SKIP() << "poppler-utils is not installed";
  ScratchDir dir;
  ASSERT_TRUE(SavePng(dir.File("p.png"), 300, 600));
  for (const auto& [dpi, points] : {std::pair{"72", 300.0}, std::pair{"300", 72.0}}) {
    const CliResult r = RunCli("slice", {dir.File("p.png"), "--rows", "2", "--pack", "pdf",
                                         "--pack-only", "--dpi", dpi, "--out", dir.File(dpi)});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::pair<double, double>> sizes = PageSizes(dir.File(dpi) + "/p.pdf");
    ASSERT_EQ(sizes.size(), 2u) << dpi;
    EXPECT_NEAR(sizes[1].first, points, 0.01) << dpi;
    EXPECT_NEAR(sizes[1].second, points, 0.01) << dpi;
  }
}

// What is left in the output folder: the container alone with --pack-only
// (no slice, no part file), one per source, or one per run when stitching,
// named after the first source. The EPUB passes epubcheck.
TEST(PackCli, PackOnlyLeavesTheContainersAlone) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> left;
    bool epubcheck = false;  // slow: once
  };
  const std::vector<Case> cases = {
      {{"a.png", "b.png", "--rows", "2", "--pack", "cbz", "--pack-only"}, {"a.cbz", "b.cbz"}},
      {{"a.png", "b.png", "--stitch", "--rows", "3", "--pack", "pdf", "--pack-only"}, {"a.pdf"}},
      {{"a.png", "--cols", "2", "--format", "png", "--pack", "epub", "--pack-only"},
       {"a.epub"},
       true},
      {{"a.png", "--pack", "epub"}, {"a.epub", "a_1_1.JPG"}},
      {{"b.png", "--poster", "2", "--pack-only"}, {"b.pdf"}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(SavePng(dir.File("a.png"), 30, 40, 1));
    ASSERT_TRUE(SavePng(dir.File("b.png"), 30, 40, 2));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--out", "out"});
    const CliResult r = RunCli("slice", args, dir.path());
    EXPECT_EQ(r.code, 0) << Joined(c.args) << ": " << r.err;
    EXPECT_EQ(tamberlo::test::FolderEntries(dir.File("out")), c.left) << Joined(c.args);
    const bool pack_only = c.args.back() == "--pack-only";
    EXPECT_NE(r.out.find(pack_only ? " slices packed, 0 sources failed, " : " slices written, "),
              std::string::npos)
        << r.out;
    if (c.epubcheck && Have(kJava) && Exists(kEpubCheckJar)) {
      int status = -1;
      const std::string report = RunTool(std::string(kJava) + " -jar " + kEpubCheckJar + " " +
                                             Quoted(dir.File("out/a.epub")) + " 2>&1",
                                         &status);
      EXPECT_EQ(status, 0) << report;
    }
  }
}

// Poster pages on A4: two pages across a 100 x 300 picture make 2 columns
// of 5 rows (see poster_layout.h), each page A4, turned with --landscape.
TEST(PackCli, PosterPagesAreA4) {
  if (!Have(kPdfInfo)) GTEST_SKIP() << "poppler-utils is not installed";
  ScratchDir dir;
  ASSERT_TRUE(SavePng(dir.File("p.png"), 100, 300));
  const CliResult r = RunCli("slice", {dir.File("p.png"), "--poster", "2", "--paper", "A4",
                                       "--marks", "--glue-margin", "10", "--out", dir.File("up")});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::pair<double, double>> sizes = PageSizes(dir.File("up/p.pdf"));
  EXPECT_EQ(sizes.size(), 10u);
  for (const auto& [w, h] : sizes) {
    EXPECT_NEAR(w, 595.28, 0.01);
    EXPECT_NEAR(h, 841.89, 0.01);
  }
  const CliResult turned = RunCli(
      "slice", {dir.File("p.png"), "--poster", "1", "--landscape", "--out", dir.File("across")});
  ASSERT_EQ(turned.code, 0) << turned.err;
  sizes = PageSizes(dir.File("across/p.pdf"));
  ASSERT_FALSE(sizes.empty());
  EXPECT_NEAR(sizes.front().first, 841.89, 0.01);
  EXPECT_NEAR(sizes.front().second, 595.28, 0.01);
}

// A PDF page cannot be 20000 pixels (15000 points) high at 96 dpi: that
// source's pack fails, nothing is left under its name (nor a part file),
// the other source's pack is written, and the run fails.
TEST(PackCli, FailedPackLeavesNothingAndFailsTheRun) {
  for (const bool pack_only : {false, true}) {
    ScratchDir dir;
    ASSERT_TRUE(SavePng(dir.File("tall.png"), 4, 20000));
    ASSERT_TRUE(SavePng(dir.File("fine.png"), 30, 40));
    std::vector<std::string> args = {"tall.png", "fine.png", "--pack", "pdf", "--out", "out"};
    if (pack_only) args.push_back("--pack-only");
    const CliResult r = RunCli("slice", args, dir.path());
    EXPECT_EQ(r.code, 1);
    // The reason names the slice, not the part file it was read from.
    EXPECT_NE(r.err.find("could not write 'out/tall.pdf': out/tall_1_1.JPG: 20000 pixels"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("1 containers written, 1 containers failed"), std::string::npos) << r.out;
    const std::vector<std::string> left =
        pack_only ? std::vector<std::string>{"fine.pdf"}
                  : std::vector<std::string>{"fine.pdf", "fine_1_1.JPG", "tall_1_1.JPG"};
    EXPECT_EQ(tamberlo::test::FolderEntries(dir.File("out")), left);
  }
}

// The options' values and ties, refused before anything is written.
TEST(PackCli, UsageErrors) {
  ScratchDir dir;
  ASSERT_TRUE(SavePng(dir.File("a.png"), 10, 10));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--pack", "zip"}, "unknown pack 'zip' (cbz, pdf, epub)"},
      {{"--pack-only"}, "--pack-only needs --pack or --poster"},
      {{"--pack", "pdf", "--dpi", "0"}, "--dpi needs a resolution above 0, not '0'"},
      {{"--pack", "cbz", "--dpi", "300"},
       "--dpi applies to --pack pdf only (a poster is sized by its paper)"},
      {{"--poster", "1", "--dpi", "300"},
       "--dpi applies to --pack pdf only (a poster is sized by its paper)"},
      {{"--pack", "cbz", "--pack-only", "--manifest", "m.json"},
       "--manifest lists slice files, which --pack-only does not leave"},
      {{"--paper", "a4"}, "--paper, --landscape, --glue-margin and --marks need --poster"},
      {{"--pack", "pdf", "--marks"},
       "--paper, --landscape, --glue-margin and --marks need --poster"},
      {{"--poster", "0"}, "option --poster needs a whole number of at least 1, not '0'"},
      {{"--poster", "2", "--pack", "cbz"}, "--poster makes a pdf: it takes no other --pack"},
      {{"--poster", "2", "--cols", "2"},
       "--poster prints the whole picture: it takes no --rows, --row-height, --cuts, --cols, "
       "--col-width, --smart or --overlap"},
      {{"--poster", "1", "--paper", "b5"}, "unknown paper 'b5' (a4, a3, letter, legal, tabloid)"},
      {{"--poster", "1", "--glue-margin", "-1"},
       "--glue-margin needs millimetres, 0 or more, not '-1'"},
      {{"--cuts", "10,5"}, "--cuts needs rows in increasing order, not 5 after 10"},
      {{"--cuts", "4,4"}, "--cuts needs rows in increasing order, not 4 after 4"},
      {{"--cuts", "3,,9"}, "--cuts needs rows as whole numbers from 1, not ''"},
      {{"--cuts", "0,5"}, "--cuts needs rows as whole numbers from 1, not '0'"},
      {{"--cuts", "5,x"}, "--cuts needs rows as whole numbers from 1, not 'x'"},
      {{"--cuts", "5", "--rows", "2"}, "use either --rows or --cuts, not both"},
      {{"--cuts", "5", "--smart"}, "--cuts places the cuts exactly: it takes no --smart"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"a.png"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = RunCli("slice", args, dir.path());
    EXPECT_EQ(r.code, 2) << Joined(c.args);
    EXPECT_EQ(r.err, "tamberlo-cli: slice: " + c.message + " (try 'tamberlo-cli slice --help')\n")
        << Joined(c.args);
  }
  EXPECT_EQ(tamberlo::test::FolderEntries(dir.path()), std::vector<std::string>{"a.png"});
}

}  // namespace
