// tamberlo-cli slice, run as a separate process.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "convert/kit.h"
#include "convert/kit_image.h"
#include "support/cli_runner.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace {

namespace kit = tamberlo::kit;
using tamberlo::test::CliResult;
using tamberlo::test::ReadText;
using tamberlo::test::RunCli;
using tamberlo::test::ScratchDir;

// Returns the folder's visible entry names sorted, since readdir gives no fixed order; any name
// starting with a dot is skipped, which covers . and .. too. A folder that cannot be opened yields
// an empty list, so a test can check that a never-created output folder holds nothing.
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

// Collects every name containing .part, dot-names included and unsorted; only its emptiness is
// checked, after an interrupted run.
std::vector<std::string> ListHidden(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string n = e->d_name;
      if (n.find(".part") != std::string::npos) names.push_back(n);
    }
    closedir(dir);
  }
  return names;
}

// Builds a 24-bit test picture whose byte i of row y is (i / 3) * 3 + 5y + 70 * (i % 3), wrapped
// to 8 bits, so columns, rows and channels all differ: row 0, byte 5 gives 3 + 0 + 140 = 143. A
// failed write is only an EXPECT failure and the path is still returned.
std::string MakePicture(const std::string& path, int32_t w, int32_t h,
                        kit::Format format = kit::Format::kPng) {
  kit::KitImage image;
  image.Allocate(w, h, 24, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t i = 0; i < 3 * w; ++i)
      image.row(y)[i] = static_cast<uint8_t>((i / 3) * 3 + y * 5 + i % 3 * 70);
  EXPECT_TRUE(kit::WriteImage(format, image, path.c_str(), {}).ok());
  return path;
}

// Each test gets its own scratch folder; Path names a file inside it.
class SliceCliTest : public testing::Test {
 protected:
  ScratchDir dir_{"tamberlo-cli-test-"};
  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
};

// A 40 x 90 picture in 3 rows and 2 columns gives six 20 x 30 slices. The slice names keep the
// part of the source name before its first dot, then _row_col and an upper-case extension, and
// without --out they land beside the source.
TEST_F(SliceCliTest, WritesEverySliceAndSummarises) {
  const std::string source = MakePicture(Path("long.page.png"), 40, 90);
  const CliResult r = RunCli("slice", {source, "--rows", "3", "--cols", "2", "--format", "png"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::regex_match(
      r.out, std::regex("6 slices written, 0 sources failed, [0-9]+\\.[0-9]{2} s\n")))
      << r.out;
  EXPECT_EQ(r.err, "");  // no progress bar when stderr is not a terminal
  EXPECT_EQ(List(dir_.path()), (std::vector<std::string>{
                                   "long.page.png", "long_1_1.PNG", "long_1_2.PNG", "long_2_1.PNG",
                                   "long_2_2.PNG", "long_3_1.PNG", "long_3_2.PNG"}));
  kit::KitImage slice;
  ASSERT_EQ(kit::LoadAnyImage(Path("long_3_2.PNG"), slice), kit::kSuccess);
  EXPECT_EQ(slice.width(), 20);
  EXPECT_EQ(slice.height(), 30);

  // With no grid options one slice is written, as JPG, and the nested output folder q/r is
  // created.
  const CliResult quiet = RunCli("slice", {source, "--quiet", "--out", Path("q/r")});
  EXPECT_EQ(quiet.code, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(List(Path("q/r")), std::vector<std::string>{"long_1_1.JPG"});
}

TEST_F(SliceCliTest, WebpInAndOut) {
  // A WebP source is sliced; WebP slices read back through the kit's reader.
  const std::string source = MakePicture(Path("page.webp"), 40, 90, kit::Format::kWebp);
  const CliResult r =
      RunCli("slice", {source, "--rows", "3", "--format", "webp", "--quality", "80"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(List(dir_.path()), (std::vector<std::string>{"page.webp", "page_1_1.WEBP",
                                                         "page_2_1.WEBP", "page_3_1.WEBP"}));
  kit::KitImage slice;
  ASSERT_EQ(kit::LoadAnyImage(Path("page_3_1.WEBP"), slice), kit::kSuccess);
  EXPECT_EQ(slice.width(), 40);
  EXPECT_EQ(slice.height(), 30);

  // Over the format's 16383 pixels on a side: the slice fails, nothing is cropped.
  const std::string wide = MakePicture(Path("wide.png"), 16384, 2);
  // 16384 is one pixel past the stated WebP limit; the failure exits 1, and List returns empty
  // whether or not the big folder was created.
  const CliResult big = RunCli("slice", {wide, "--format", "webp", "--out", Path("big")});
  EXPECT_EQ(big.code, 1);
  EXPECT_NE(big.err.find("wide_1_1.WEBP': WebP holds at most 16383 pixels on a side; this "
                         "slice is 16384 x 2"),
            std::string::npos)
      << big.err;
  EXPECT_TRUE(List(Path("big")).empty());
}

// With --row-height 300 each source is cut on its own: 1,000 rows make 4 slices, the last 100
// high, and 900 rows make 3.
TEST_F(SliceCliTest, PixelModeCountsPerSource) {
  const std::string tall = MakePicture(Path("tall.png"), 10, 1000);
  const std::string low = MakePicture(Path("low.png"), 10, 900);
  const CliResult r =
      RunCli("slice", {tall, low, "--row-height", "300", "--format", "bmp", "--out", Path("out")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(List(Path("out")),
            (std::vector<std::string>{"low_1_1.BMP", "low_2_1.BMP", "low_3_1.BMP", "tall_1_1.BMP",
                                      "tall_2_1.BMP", "tall_3_1.BMP", "tall_4_1.BMP"}));
}

// The unreadable middle source fails alone: a and c each still give 2 JPG slices, the default
// format, and the error quotes the bad path.
TEST_F(SliceCliTest, BadSourceIsNamedAndGivesExitOne) {
  const std::string a = MakePicture(Path("a.png"), 20, 20);
  const std::string bad = Path("bad.jpg");
  std::ofstream(bad) << "not an image";
  const std::string c = MakePicture(Path("c.png"), 20, 20);
  const CliResult r = RunCli("slice", {a, bad, c, "--rows", "2", "--out", Path("out")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("'" + bad + "'"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("4 slices written, 1 sources failed"), std::string::npos) << r.out;
  EXPECT_EQ(List(Path("out")),
            (std::vector<std::string>{"a_1_1.JPG", "a_2_1.JPG", "c_1_1.JPG", "c_2_1.JPG"}));
  // --quiet keeps the errors.
  const CliResult quiet = RunCli("slice", {bad, "--quiet"});
  EXPECT_EQ(quiet.code, 1);
  EXPECT_EQ(quiet.out, "");
  EXPECT_NE(quiet.err.find("bad.jpg"), std::string::npos);
}

// 5 rows x 100,000 columns asks for 500,000 pieces of a 4 x 3 picture; only 3 x 4 = 12 can hold a
// pixel, so 500,000 - 12 = 499,988 fail, reported in a single stderr line rather than one per
// piece.
TEST_F(SliceCliTest, MorePiecesThanPixelsAreToldOnceAndFail) {
  const std::string low = MakePicture(Path("low.png"), 4, 3);
  const CliResult r =
      RunCli("slice", {low, "--rows", "5", "--cols", "100000", "--out", Path("out")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("12 slices written, 0 sources failed, 499988 slices failed"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("499988 slices have no pixels"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(List(Path("out")).size(), 12u);
}

// Each argument list has one usage fault: no source, an unknown option, a missing, zero, negative,
// malformed or oversized count, a count mixed with its pixel form, an unknown format, quality out
// of range, a non-numeric or infinite angle, zero jobs, or a value on a flag. Each must exit 2
// with the command's prefix on stderr.
TEST_F(SliceCliTest, UsageErrorsGiveExitTwoAndWriteNothing) {
  const std::string source = MakePicture(Path("u.png"), 8, 8);
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--rows", "3"},
      {source, "--bogus"},
      {source, "--rows"},
      {source, "--rows", "0"},
      {source, "--rows", "-2"},
      {source, "--rows", "3x"},
      {source, "--rows", "99999999999"},
      {source, "--rows", "2", "--row-height", "5"},
      {source, "--cols", "2", "--col-width", "5"},
      {source, "--format", "gif"},
      {source, "--quality", "101"},
      {source, "--quality", "0"},
      {source, "--rotate", "abc"},
      {source, "--rotate", "inf"},
      {source, "--jobs", "0"},
      {source, "--grey=yes"},
  };
  for (const auto& args : cases) {
    const CliResult r = RunCli("slice", args);
    std::string joined;
    for (const std::string& a : args) joined += a + " ";
    EXPECT_EQ(r.code, 2) << joined;
    EXPECT_NE(r.err.find("tamberlo-cli: slice:"), std::string::npos) << joined;
  }
  // Only the source remains, so none of the refused runs wrote a slice.
  EXPECT_EQ(List(dir_.path()), std::vector<std::string>{"u.png"});
  const CliResult help = RunCli("slice", {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--row-height PX"), std::string::npos);
}

// Both --name=value and separate forms are accepted, and -- ends the options. 30 x 12 in 3 columns
// gives 10 x 12 slices, which the quarter turn makes 12 x 10; the flips and grey leave the size
// alone.
TEST_F(SliceCliTest, OptionFormsAndProcessing) {
  const std::string source = MakePicture(Path("o.png"), 30, 12);
  const CliResult r = RunCli("slice", {"--format=PNG", "--cols=3", "--flip-h", "--flip-v", "--grey",
                                       "--rotate", "-90", "--jobs", "2", "--", source});
  EXPECT_EQ(r.code, 0) << r.err;
  kit::KitImage slice;
  ASSERT_EQ(kit::LoadAnyImage(Path("o_1_3.PNG"), slice), kit::kSuccess);
  EXPECT_EQ(slice.width(), 12);  // 10 x 12 turned by a quarter
  EXPECT_EQ(slice.height(), 10);
}

// Two sources, each cut 7 rows x 2 columns, give 28 slices; every file is read whole, and the
// name-to-bytes maps of the one-job and two-job runs must match.
TEST_F(SliceCliTest, JobsDoNotChangeTheBytes) {
  const std::string a = MakePicture(Path("a.png"), 64, 300);
  const std::string b = MakePicture(Path("b.jpg"), 50, 200, kit::Format::kJpeg);
  std::map<std::string, std::string> results[2];
  for (int jobs = 1; jobs <= 2; ++jobs) {
    const std::string out = Path("out" + std::to_string(jobs));
    const CliResult r = RunCli("slice", {a, b, "--rows", "7", "--cols", "2", "--quality", "90",
                                         "--jobs", std::to_string(jobs), "--out", out});
    EXPECT_EQ(r.code, 0) << r.err;
    for (const std::string& n : List(out)) results[jobs - 1][n] = ReadText(out + "/" + n);
  }
  EXPECT_EQ(results[0].size(), 28u);
  EXPECT_TRUE(results[0] == results[1]);
}

TEST_F(SliceCliTest, ProgressBarOnlyOnATerminal) {
  const std::string source = MakePicture(Path("t.png"), 20, 50);
  int master = -1;
  // forkpty gives the child a terminal as its standard streams, so the progress bar is drawn; 127
  // marks a failed exec.
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(TAMBERLO_CLI, TAMBERLO_CLI, "slice", source.c_str(), "--rows", "5", "--format", "bmp",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string screen;
  char buf[512];
  // Reads everything the terminal shows until read fails or returns nothing once the child ends,
  // or until 20 s pass with no output.
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) break;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    screen.append(buf, static_cast<size_t>(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(screen.find("\r["), std::string::npos) << screen;
  // The bar's last state stays on its own line, cleared to its end, before
  // the summary.
  const size_t summary = screen.find("5 slices written");
  ASSERT_NE(summary, std::string::npos) << screen;
  // The last bar line ends with the erase-to-end-of-line sequence and a line break; rfind from the
  // summary's position must find it ending exactly where the summary starts.
  const std::string last_bar = "] 100 %  rows 50/50  slices 5/5\033[K\r\n";
  EXPECT_EQ(screen.rfind(last_bar, summary), summary - last_bar.size()) << screen;
}

TEST_F(SliceCliTest, InterruptStopsAfterTheCurrentRowWithExit130) {
  // Enough one-pixel rows to be still running when the signal comes.
  const std::string source = MakePicture(Path("big.png"), 64, 20000);
  const std::string out = Path("out");
  // The child's output goes to /dev/null; the parent polls every 5 ms until at least 10 slices
  // exist or 60 s pass, then sends SIGINT and expects exit 130.
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(TAMBERLO_CLI, TAMBERLO_CLI, "slice", source.c_str(), "--rows", "20000", "--cols", "2",
          "--format", "bmp", "--jobs", "2", "--out", out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (List(out).size() < 10 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(kill(pid, SIGINT), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const std::vector<std::string> names = List(out);
  EXPECT_GE(names.size(), 10u);
  // 20,000 rows x 2 columns is 40,000 slices, so fewer shows the run stopped early; no .part name
  // may remain.
  EXPECT_LT(names.size(), 40000u);
  EXPECT_TRUE(ListHidden(out).empty());
  // No row is left with one column only.
  std::map<std::string, int> per_row;
  // Dropping the text from the last underscore keys each name by its row: big_5_2.BMP counts
  // toward big_5.
  for (const std::string& n : names) per_row[n.substr(0, n.rfind('_'))]++;
  for (const auto& [row, count] : per_row) EXPECT_EQ(count, 2) << row;
}

}  // namespace

namespace {

// Sources that would write the same slice names: every source of such a
// group takes its full stem and the summary says so; no slice is replaced.
TEST_F(SliceCliTest, CollidingBaseNamesAreRenamedAndReported) {
  ASSERT_EQ(mkdir(Path("shots").c_str(), 0700), 0);
  // a and b share everything before their first dot, and c and d share the stem page, so three
  // sources, a, b and d, are renamed while c keeps page.
  const std::string a = MakePicture(Path("shots/Screenshot 2026-12-15 at 10.22.33.png"), 30, 40);
  const std::string b = MakePicture(Path("shots/Screenshot 2026-12-15 at 10.41.07.png"), 31, 40);
  // The four widths, 30 to 33, let each slice be traced back to its source.
  const std::string c = MakePicture(Path("page.png"), 32, 40);
  const std::string d = MakePicture(Path("shots/page.png"), 33, 40);
  // Both job counts must give the same renaming and the same files.
  for (const char* jobs : {"1", "2"}) {
    const std::string out = Path(std::string("out") + jobs);
    const CliResult r = RunCli(
        "slice", {a, b, c, d, "--rows", "3", "--format", "png", "--jobs", jobs, "--out", out},
        dir_.path());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("12 slices written, 0 sources failed, 3 sources renamed, ", 0), 0u)
        << r.out;
    for (const std::string& shot : {a, b}) {
      // The stem is the file name after the last slash minus its four-character .png ending, i.e.
      // the full name before the extension.
      const std::string stem =
          shot.substr(shot.rfind('/') + 1, shot.size() - 4 - shot.rfind('/') - 1);
      EXPECT_NE(r.out.find("renamed: '" + shot + "' writes " + stem +
                           "_ROW_COL (Screenshot 2026-12-15 at 10_ROW_COL is shared with another "
                           "source)\n"),
                std::string::npos)
          << r.out;
    }
    // d, the second page.png, takes page-2 while c keeps page.
    EXPECT_NE(r.out.find("renamed: '" + d + "' writes page-2_ROW_COL"), std::string::npos) << r.out;
    const std::vector<std::string> names = List(out);
    EXPECT_EQ(names.size(), 12u);
    kit::KitImage slice;
    ASSERT_EQ(kit::LoadAnyImage(out + "/Screenshot 2026-12-15 at 10.41.07_3_1.PNG", slice),
              kit::kSuccess);
    EXPECT_EQ(slice.width(), 31);  // from b, not a
    ASSERT_EQ(kit::LoadAnyImage(out + "/Screenshot 2026-12-15 at 10.22.33_3_1.PNG", slice),
              kit::kSuccess);
    EXPECT_EQ(slice.width(), 30);
    ASSERT_EQ(kit::LoadAnyImage(out + "/page-2_3_1.PNG", slice), kit::kSuccess);
    EXPECT_EQ(slice.width(), 33);  // from shots/page.png
  }
}

}  // namespace

namespace {

// Fixture paths under the test data's convert folder.
std::string MetaFixture(const std::string& name) {
  return std::string(TAMBERLO_TEST_DATA) + "/convert/" + name;
}

// The slice's size and its profile as the kit's readers find them.
struct SliceFacts {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> icc;
};

// Loads the file with the default MetaRule and keeps its size and ICC bytes; a failed load is only
// an EXPECT failure, so the caller then sees zero sizes and an empty profile.
SliceFacts FactsOf(const std::string& path) {
  SliceFacts facts;
  kit::KitImage image;
  kit::SourceMeta meta;
  EXPECT_TRUE(kit::LoadImage(path, image, kit::MetaRule(), &meta).ok()) << path;
  facts.width = image.width();
  facts.height = image.height();
  facts.icc = meta.icc;
  return facts;
}

}  // namespace

// A phone photo stored landscape with orientation 6 and a profile: cut
// upright by default, as stored on request; every colour slice carries the
// profile (size-budgeted ones too), grey and stripped ones none; row-by-row and whole decoding, one
// and two jobs write the same bytes.
TEST_F(SliceCliTest, OrientationAndProfileReachTheSlices) {
  const std::string photo = MetaFixture("meta_orient6_icc.jpg");
  // The source's own profile is what every carrying slice must match byte for byte, so it must not
  // be empty.
  const std::vector<uint8_t> profile = FactsOf(photo).icc;
  ASSERT_FALSE(profile.empty());
  struct Case {
    std::vector<std::string> args;
    std::string first;  // its first slice
    int32_t width, height;
    bool carries;
  };
  // Upright the photo is 4 x 8, so 2 rows give 4 x 4 slices; kept as stored it is 8 x 4, giving 8
  // x 2. The BMP, grey and stripped cases expect no profile.
  const std::vector<Case> cases = {
      {{"--format", "png"}, "meta_orient6_icc_1_1.PNG", 4, 4, true},
      {{"--format", "jpg", "--jobs", "1"}, "meta_orient6_icc_1_1.JPG", 4, 4, true},
      {{"--format", "tif"}, "meta_orient6_icc_1_1.TIF", 4, 4, true},
      {{"--format", "webp", "--lossless"}, "meta_orient6_icc_1_1.WEBP", 4, 4, true},
      {{"--format", "webp", "--quality", "80"}, "meta_orient6_icc_1_1.WEBP", 4, 4, true},
      {{"--format", "webp", "--max-size", "2K"}, "meta_orient6_icc_1_1.WEBP", 4, 4, true},
      {{"--format", "jpg", "--max-size", "2K"}, "meta_orient6_icc_1_1.JPG", 4, 4, true},
      {{"--format", "webp", "--grey"}, "meta_orient6_icc_1_1.WEBP", 4, 4, false},
      {{"--format", "png", "--keep-orientation"}, "meta_orient6_icc_1_1.PNG", 8, 2, true},
      {{"--format", "png", "--strip"}, "meta_orient6_icc_1_1.PNG", 4, 4, false},
      {{"--format", "jpg", "--grey"}, "meta_orient6_icc_1_1.JPG", 4, 4, false},
      {{"--format", "bmp"}, "meta_orient6_icc_1_1.BMP", 4, 4, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case writes into its own folder m1, m2 and so on; m2 holds the single-job JPG run
    // reused below.
    const std::string out = Path("m" + std::to_string(++n));
    std::vector<std::string> args = {photo, "--rows", "2", "--out", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = RunCli("slice", args);
    ASSERT_EQ(r.code, 0) << r.err;
    const SliceFacts facts = FactsOf(out + "/" + c.first);
    EXPECT_EQ(facts.width, c.width) << n;
    EXPECT_EQ(facts.height, c.height) << n;
    EXPECT_EQ(facts.icc, c.carries ? profile : std::vector<uint8_t>()) << n;
  }
  // The same job with two threads and in one: the same files.
  const CliResult two = RunCli(
      "slice", {photo, "--rows", "2", "--format", "jpg", "--jobs", "2", "--out", Path("j2")});
  ASSERT_EQ(two.code, 0) << two.err;
  // Each two-job file must equal the one-job JPG file of the same name.
  for (const std::string& name : List(Path("j2")))
    EXPECT_EQ(ReadText(Path("j2/" + name)), ReadText(Path("m2/" + name))) << name;

  // Lossless WebP slices hold the upright pixels exactly.
  kit::KitImage upright, slice;
  ASSERT_TRUE(kit::LoadImage(MetaFixture("meta_orient6_icc.png"), upright).ok());
  const CliResult lossless = RunCli("slice",
                                    {MetaFixture("meta_orient6_icc.png"), "--rows", "2", "--format",
                                     "webp", "--lossless", "--out", Path("ll")},
                                    dir_.path());
  ASSERT_EQ(lossless.code, 0) << lossless.err;
  ASSERT_TRUE(kit::LoadImage(Path("ll/meta_orient6_icc_2_1.WEBP"), slice).ok());
  // The second of two slices of the 4 x 8 upright picture is 4 x 4 pixels at 3 bytes each, 48
  // bytes, and must equal the bytes starting at upright row 4.
  ASSERT_EQ(slice.size_bytes(), 4u * 4u * 3u);
  EXPECT_TRUE(std::equal(slice.pixels(), slice.pixels() + slice.size_bytes(), upright.row(4)));
  // --lossless is refused for the formats that do not take it.
  const CliResult refused =
      RunCli("slice", {photo, "--format", "png", "--lossless", "--out", Path("no")});
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("--lossless applies to webp only"), std::string::npos) << refused.err;
  // The help text must name all three options.
  const CliResult help = RunCli("slice", {"--help"}, dir_.path());
  for (const char* option : {"--lossless", "--keep-orientation", "--strip"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// Stitching takes the first picture's profile and says once when a later
// one differs; alike profiles give no note.
TEST_F(SliceCliTest, StitchingNotesDifferentProfiles) {
  const std::string first = MetaFixture("meta_orient6_icc.png");
  const std::string other = MetaFixture("meta_icc_other.png");
  const std::vector<uint8_t> profile = FactsOf(first).icc;
  // other appears twice but the note must appear only once; every slice carries the first
  // picture's profile.
  const CliResult mixed = RunCli("slice",
                                 {first, other, other, "--stitch", "--keep-orientation", "--rows",
                                  "3", "--format", "png", "--out", Path("s")},
                                 dir_.path());
  ASSERT_EQ(mixed.code, 0) << mixed.err;
  const std::string note = "note: the stitched pictures have different colour profiles";
  EXPECT_NE(mixed.out.find(note), std::string::npos) << mixed.out;
  EXPECT_EQ(mixed.out.find(note), mixed.out.rfind(note));  // once
  for (const std::string& name : List(Path("s")))
    EXPECT_EQ(FactsOf(Path("s/" + name)).icc, profile);

  // Two copies of the same picture stitch to 4 x 16, so the second of 2 rows is 8 high, and no
  // note is written.
  const CliResult alike = RunCli(
      "slice", {first, first, "--stitch", "--rows", "2", "--format", "png", "--out", Path("a")},
      dir_.path());
  ASSERT_EQ(alike.code, 0) << alike.err;
  EXPECT_EQ(alike.out.find("note:"), std::string::npos) << alike.out;
  EXPECT_EQ(FactsOf(Path("a/meta_orient6_icc_2_1.PNG")).height, 8);  // 4 x 16, upright
}
