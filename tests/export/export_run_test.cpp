/*
 * Tests the run that cuts each source image into a grid of slices and writes every slice as its
 * own file. ex::ExportRun and RouteRun are driven with FakeSettings and RecordingHooks, whose
 * records show the calls, progress positions, slice paths and failures. An on_slice callback can
 * abort the run or change settings while it runs. The tests check file names, write order and
 * progress, and compare slice bytes with what the kit's writer makes of the same region. Where an
 * independent decoder exists they also check pixels, and they compare runs across routes and job
 * counts by whole folder contents.
 */
#include "export/export_run.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "export/formats.h"
#include "export/geometry.h"
#include "export_test_util.h"
#include "intake/temp_dir.h"
#include "oracles/route_run.h"

namespace {

using tamberlo::intake::TempDir;
using tamberlo::oracles::Route;
using tamberlo::oracles::RouteRun;

// Returns the entries of a folder without "." and "..", sorted so comparisons do not depend on the
// order readdir gives; a folder that cannot be opened yields an empty list.
std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What the kit's writer makes of an image with the export's settings.
std::vector<uint8_t> ExpectedBytes(kit::Format format, const kit::KitImage& image, int quality,
                                   const std::string& scratch) {
  // The reference file goes into the given scratch folder and is removed right after reading, so
  // tests that list that folder afterwards see only the run's own files.
  const std::string path = scratch + "/expected.bin";
  EXPECT_TRUE(
      kit::WriteImage(format, image, path.c_str(), ex::WriteSettingsOf(format, quality)).ok());
  std::vector<uint8_t> bytes = ReadBytes(path);
  std::remove(path.c_str());
  return bytes;
}

// The formats whose files the kit's readers check here: those read through a
// library, BMP and PCX. Pillow reads the others.
bool ReadByTheKit(kit::Format format) {
  // Lists JPEG, PNG, BMP, TIFF and PCX; every other format is decoded through Pillow, and PIC is
  // refused separately in MissingDecoder.
  return format == kit::Format::kJpeg || format == kit::Format::kPng ||
         format == kit::Format::kBmp || format == kit::Format::kTiff || format == kit::Format::kPcx;
}

// Why no independent decoder reads a format's files here; empty when one
// does.
std::string MissingDecoder(kit::Format format) {
  if (ReadByTheKit(format)) return "";
  // PIC returns before the Pillow probe, so its reason does not depend on Python being present.
  if (format == kit::Format::kPic) return "no independent Softimage PIC reader here";
  // The function-local static runs the probe once per test process: python3 must be executable and
  // must import PIL with exit status 0, otherwise every non-kit format reports the Pillow reason.
  static const bool have_pillow =
      access("/usr/bin/python3", X_OK) == 0 &&
      std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
  return have_pillow ? "" : "Pillow is not installed";
}

// An independent decoder's view of a file as a 24-bit picture (Pillow's as
// PNG, read back by the kit); false when it cannot decode the file.
bool DecodeIndependently(const std::string& path, kit::Format format, kit::KitImage& out,
                         const std::string& scratch) {
  std::string decodable = path;
  const std::string png = scratch + "/pillow.png";
  // Formats the kit reads are loaded straight from the slice; for the others Pillow converts the
  // file to an RGB PNG in scratch, and the kit then loads that PNG. The paths are quoted in single
  // quotes for the shell.
  if (!ReadByTheKit(format)) {
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; "
        "Image.open(sys.argv[1]).convert('RGB').save(sys.argv[2])\" '" +
        path + "' '" + png + "' 2>/dev/null";
    // A nonzero exit status from the shell, for example when Pillow cannot open the file, counts
    // as a failed decode.
    if (std::system(command.c_str()) != 0) return false;
    decodable = png;
  }
  kit::KitImage decoded;
  const bool ok = kit::LoadAnyImage(decodable, decoded) == kit::kSuccess;
  // The temporary PNG is removed before the load result is checked, so it is gone on failure too.
  if (decodable == png) std::remove(png.c_str());
  if (!ok) return false;
  // Pictures of other depths are converted so they compare directly with the 24-bit regions; the
  // result of ConvertDepth is returned as the decode result.
  if (decoded.bpp() != 24) return kit::ConvertDepth(decoded, out, 24);
  out = std::move(decoded);
  return true;
}

// Builds the expected grey picture for PGM slices from a 24-bit image. The weights 306, 601 and
// 117 add up to 1024, so the shift by 10 divides the weighted sum by 1024. For example bytes (255,
// 255, 255) give 261120 >> 10 = 255, and (100, 0, 0) give 30600 >> 10 = 29. The grey value is
// stored in all three bytes of the pixel.
kit::KitImage GreyByKitFormula(const kit::KitImage& image) {
  kit::KitImage grey;
  grey.Allocate(image.width(), image.height(), 24, 0);
  for (int32_t r = 0; r < image.height(); ++r)
    for (int32_t x = 0; x < image.width(); ++x) {
      const uint8_t* p = image.row(r) + 3 * x;
      const auto g = static_cast<uint8_t>((306 * p[0] + 601 * p[1] + 117 * p[2]) >> 10);
      uint8_t* q = grey.row(r) + 3 * x;
      q[0] = q[1] = q[2] = g;
    }
  return grey;
}

// Each test gets a fresh scratch folder; Path names a file in it, and Source writes a seeded photo
// there as PNG and returns its path. Source uses EXPECT rather than ASSERT, so a failed save is
// recorded but the path is still returned.
class ExportRunTest : public testing::Test {
 protected:
  ScratchDir dir_{"tamberlo-export-test-"};
  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
  std::string Source(const std::string& name, int32_t w, int32_t h, uint32_t seed = 1) {
    const std::string path = Path(name);
    EXPECT_TRUE(SaveAs(kit::Format::kPng, PhotoImage(w, h, seed), path));
    return path;
  }
};

TEST(ProgressPosition, TruncatesTheDoubleResult) {
  // The position is truncated rather than rounded, and the zero-total case below gives 0. For six
  // slices, 4 of 6 gives 66.67 and so 66. The 2^40 of 2^41 case shows the counts are 64-bit.
  EXPECT_EQ(ex::ProgressPosition(29, 100), 28);  // 28.999999999999996
  const int expected[] = {16, 33, 50, 66, 83, 100};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(ex::ProgressPosition(i, 6), expected[i - 1]);
  EXPECT_EQ(ex::ProgressPosition(5, 0), 0);
  EXPECT_EQ(ex::ProgressPosition(int64_t{1} << 40, int64_t{1} << 41), 50);
}

TEST(SliceFileName, BaseNameRowColumnAndExtension) {
  // The base name ends at the first dot of the file name, so "long.page.png" gives "long". The
  // folder argument is used as given, and the source's own folder is dropped.
  EXPECT_EQ(ex::SliceFileName("/pics/", "/pics/long.page.png", 1, 2, "JPG"), "/pics/long_1_2.JPG");
  // A name that starts with a dot has an empty base, which leaves only the row and column; the
  // folder comes from the first argument, not from /in/.
  EXPECT_EQ(ex::SliceFileName("/out/", "/in/.hidden", 10, 3, "SGI"), "/out/_10_3.SGI");
  EXPECT_EQ(ex::SliceFileName("", "长图.png", 2, 1, "PNG"), "长图_2_1.PNG");
}

// One 120 x 1000 source, default format, no folder question: the six slices land beside the source
// in row-major order.
TEST_F(ExportRunTest, ThreeRowsTwoColumnsNextToTheSource) {
  const kit::KitImage picture = PhotoImage(120, 1000, 3);
  const std::string source = Path("long.page.png");
  ASSERT_TRUE(SaveAs(kit::Format::kPng, picture, source));
  FakeSettings settings;
  settings.rows = 3;
  settings.columns = 2;
  settings.files = {source};
  RecordingHooks hooks;
  ex::ExportRun run(settings, hooks);
  const ex::ExportSummary summary = run.Run();

  const std::vector<std::string> names = {"long_1_1.JPG", "long_1_2.JPG", "long_2_1.JPG",
                                          "long_2_2.JPG", "long_3_1.JPG", "long_3_2.JPG"};
  std::vector<std::string> expected_paths;
  for (const std::string& n : names) expected_paths.push_back(Path(n));
  EXPECT_EQ(hooks.slice_paths, expected_paths);  // written in this order
  // These are ProgressPosition(i, 6) for i = 1 to 6, one position after each slice.
  EXPECT_EQ(hooks.positions, (std::vector<int>{16, 33, 50, 66, 83, 100}));
  EXPECT_EQ(hooks.calls,
            (std::vector<std::string>{"open-progress", "close-progress", "open-folder"}));
  // The folder opened at the end is the source's folder, with a trailing slash.
  EXPECT_EQ(hooks.opened, std::vector<std::string>{dir_.path() + "/"});
  EXPECT_EQ(summary.slices_written, 6);
  EXPECT_EQ(summary.slices_failed, 0);
  EXPECT_EQ(run.TotalSliceCount(), 6);

  // Rows 0-333, 333-666, 666-1000 (the last row takes the remainder), columns 0-60, 60-120.
  const int32_t tops[] = {0, 333, 666, 1000};
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 2; ++k) {
      // Slice (j, k) is the file at index 2 * j + k, matching the row-major order of names.
      const kit::KitImage region = Region(picture, 60 * k, tops[j], 60, tops[j + 1] - tops[j]);
      // The reference is JPEG at quality 100, so the settings' defaults must write exactly these
      // bytes.
      EXPECT_EQ(ReadBytes(expected_paths[static_cast<size_t>(2 * j + k)]),
                ExpectedBytes(kit::Format::kJpeg, region, 100, dir_.path()))
          << names[static_cast<size_t>(2 * j + k)];
    }
  // Nothing but the source and its slices is left in the folder.
  std::vector<std::string> all = names;
  // ExpectedBytes removed its own file, so the folder holds just the source and six slices.
  all.push_back("long.page.png");
  std::sort(all.begin(), all.end());
  EXPECT_EQ(ListFolder(dir_.path()), all);
}

// Runs once for every format ListFormats gives, named by FormatName.
class ExportFormatTest : public ExportRunTest, public testing::WithParamInterface<kit::Format> {};

// A 53 x 47 source cut into 2 rows and 3 columns and written to a chosen folder, so the first hook
// call must be the folder question.
TEST_P(ExportFormatTest, EverySliceHoldsItsSourceRegion) {
  const kit::Format format = GetParam();
  const kit::KitImage picture = PhotoImage(53, 47, 9);
  const std::string source = Path("photo.v2.png");
  ASSERT_TRUE(SaveAs(kit::Format::kPng, picture, source));
  const std::string out = Path("out");
  ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
  FakeSettings settings;
  settings.rows = 2;
  settings.columns = 3;
  settings.format = format;
  settings.quality = 85;
  settings.to_source_folder = false;
  settings.files = {source};
  RecordingHooks hooks;
  hooks.folder_answer = out;
  ex::ExportRun run(settings, hooks);
  const ex::ExportSummary summary = run.Run();
  EXPECT_EQ(summary.slices_written, 6);
  EXPECT_EQ(hooks.calls.front(), "ask");

  const std::string ext = kit::RowOf(format).text;
  const std::string missing = MissingDecoder(format);
  // 47 / 2 rounds down to 23, so the second row is 24 high. Columns end at 53 / 3 = 17 and 106 / 3
  // = 35, so the third column is 18 wide.
  const int32_t tops[] = {0, 23, 47};
  const int32_t lefts[] = {0, 17, 35, 53};
  for (int j = 1; j <= 2; ++j)
    for (int k = 1; k <= 3; ++k) {
      const std::string name = "photo_" + std::to_string(j) + "_" + std::to_string(k) + "." + ext;
      const std::string path = out + "/" + name;
      const kit::KitImage region = Region(picture, lefts[k - 1], tops[j - 1],
                                          lefts[k] - lefts[k - 1], tops[j] - tops[j - 1]);
      ASSERT_TRUE(FileExists(path)) << name;
      // The bytes are checked for every format, whether or not a decoder exists.
      EXPECT_EQ(ReadBytes(path), ExpectedBytes(format, region, 85, dir_.path())) << name;
      if (missing.empty()) {
        kit::KitImage decoded;
        ASSERT_TRUE(DecodeIndependently(path, format, decoded, dir_.path())) << name;
        ASSERT_EQ(decoded.width(), region.width()) << name;
        ASSERT_EQ(decoded.height(), region.height()) << name;
        // PGM stores grey, so the decoded slice is compared with the region turned grey by the
        // same weights the kit uses.
        if (format == kit::Format::kPgm) {
          EXPECT_TRUE(SameImage(decoded, GreyByKitFormula(region))) << name;
        } else if (format != kit::Format::kJpeg && format != kit::Format::kPbm) {  // lossy, one bit
          EXPECT_TRUE(SameImage(decoded, region)) << name;
        }
      }
    }
  // The skip comes after all byte checks, so a format without a decoder still has its bytes
  // verified and the report says why pixels were not.
  if (!missing.empty()) GTEST_SKIP() << "bytes checked, pixels not: " << missing;
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ExportFormatTest, testing::ValuesIn(ListFormats()),
                         FormatName);

// The in-memory path writes the same bytes as the straightforward one
// (convert to BMP, load, CopyRect, ProcessSlice, slice temp file, convert).
class RouteIdentityTest : public ExportRunTest, public testing::WithParamInterface<kit::Format> {};

// Each of four combinations of mirroring, rotation, angle and grey is run once through the shipped
// route and once through files. Each run gets its own folder, and the two folders' contents must
// match byte for byte.
TEST_P(RouteIdentityTest, InMemoryAndThroughFilesWriteTheSameBytes) {
  const kit::Format format = GetParam();
  const std::string source = Source("route.png", 37, 29, 4);
  struct Combo {
    bool h, v, rotate, grey;
    const char* angle;
  };
  const Combo combos[] = {{false, false, false, false, "0"},
                          {true, true, false, true, "0"},
                          {true, false, true, false, "30"},
                          {false, true, true, true, "90"}};
  int combo_index = 0;
  for (const Combo& c : combos) {
    // Index 0 holds the shipped route's files and index 1 the through-files route's.
    std::map<std::string, std::vector<uint8_t>> results[2];
    for (int route = 0; route < 2; ++route) {
      const std::string out =
          Path("out" + std::to_string(combo_index) + "_" + std::to_string(route));
      ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
      FakeSettings settings;
      settings.rows = 2;
      settings.columns = 2;
      settings.format = format;
      settings.quality = 90;
      settings.mirror_h = c.h;
      settings.mirror_v = c.v;
      settings.rotate = c.rotate;
      settings.angle = c.angle;
      settings.grey = c.grey;
      settings.to_source_folder = false;
      settings.files = {source};
      RecordingHooks hooks;
      hooks.folder_answer = out;
      RouteRun run(settings, hooks, {}, route == 0 ? Route::kShipped : Route::kThroughFiles);
      EXPECT_EQ(run.Run().slices_written, 4);
      results[route] = FolderContents(out);
    }
    // The size check guards against both routes writing nothing, which would also compare equal.
    EXPECT_EQ(results[0].size(), 4u);
    EXPECT_TRUE(results[0] == results[1]) << "combination " << combo_index;
    ++combo_index;
  }
  // The through-files path leaves no temporary file behind.
  EXPECT_FALSE(FileExists(tamberlo::intake::ConversionSourcePath()));
  EXPECT_FALSE(FileExists(tamberlo::intake::SliceTempPath()));
}

INSTANTIATE_TEST_SUITE_P(AllFormats, RouteIdentityTest, testing::ValuesIn(ListFormats()),
                         FormatName);

TEST_F(ExportRunTest, MirrorRotateAndGreyEndToEnd) {
  const kit::KitImage picture = PhotoImage(300, 100, 2);
  const std::string source = Path("wide.png");
  ASSERT_TRUE(SaveAs(kit::Format::kPng, picture, source));
  FakeSettings settings;
  settings.format = kit::Format::kPng;
  settings.columns = 2;
  settings.mirror_h = true;
  settings.mirror_v = true;
  settings.files = {source};
  RecordingHooks hooks;
  ex::ExportRun(settings, hooks).Run();
  // Each half is turned by half a turn in itself; _1_1 still holds the left half.
  for (int k = 0; k < 2; ++k) {
    // Within each 150-wide half, slice pixel (x, y) must equal source pixel (150k + 149 - x, 99 -
    // y), sampled every 9 rows and 7 columns.
    kit::KitImage slice;
    ASSERT_EQ(kit::LoadAnyImage(Path("wide_1_" + std::to_string(k + 1) + ".PNG"), slice),
              kit::kSuccess);
    ASSERT_EQ(slice.width(), 150);
    for (int32_t y = 0; y < 100; y += 9)
      for (int32_t x = 0; x < 150; x += 7)
        ASSERT_TRUE(std::equal(slice.row(y) + 3 * x, slice.row(y) + 3 * x + 3,
                               picture.row(99 - y) + 3 * (150 * k + 149 - x)));
  }

  // One column with a quarter turn and grey: the 300 x 100 picture becomes 100 x 300, with equal
  // bytes in every pixel.
  settings.columns = 1;
  settings.mirror_h = settings.mirror_v = false;
  settings.rotate = true;
  settings.angle = "90";
  settings.grey = true;
  ex::ExportRun(settings, hooks).Run();
  kit::KitImage turned;
  ASSERT_EQ(kit::LoadAnyImage(Path("wide_1_1.PNG"), turned), kit::kSuccess);
  EXPECT_EQ(turned.width(), 100);
  EXPECT_EQ(turned.height(), 300);
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      const uint8_t* p = turned.row(y) + 3 * x;
      ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
    }

  // At 30 degrees the turned picture is wider than the source, and the uncovered corner is filled
  // with black.
  settings.angle = "30";
  ex::ExportRun(settings, hooks).Run();
  ASSERT_EQ(kit::LoadAnyImage(Path("wide_1_1.PNG"), turned), kit::kSuccess);
  EXPECT_GT(turned.width(), 300);
  const uint8_t* corner = turned.row(0);
  EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);  // the corners stay black
}

// Two 40 x 90 sources at 3 x 2 make 12 slices. The callback aborts after the third slice, the
// first of the first source's second row.
TEST_F(ExportRunTest, AbortFinishesTheRowAndStillLoadsLaterSources) {
  const std::string first = Source("first.png", 40, 90, 1);
  const std::string second = Source("second.png", 40, 90, 2);
  FakeSettings settings;
  settings.rows = 3;
  settings.columns = 2;
  settings.files = {first, second};
  RecordingHooks hooks;
  ex::ExportRun run(settings, hooks);
  int reads_at_abort = 0;
  hooks.on_slice = [&](const ex::ExportProgress& p) {
    // Counter 3 is reached after slices 1 to 3, which give positions 8, 16 and 25 (1/12, 2/12 and
    // 3/12 of 100, truncated).
    if (p.counter == 3) {  // during row 2 of the first source
      run.Abort();
      // The count of row-count reads at the moment of abort is kept, to show later that the second
      // source still reached its abort test.
      reads_at_abort = settings.reads_of_row_count;
    }
  };
  const ex::ExportSummary summary = run.Run();
  EXPECT_TRUE(summary.aborted);
  EXPECT_EQ(summary.slices_written, 4);
  // The fourth position is 0: after the abort TotalSliceCount reads 0, and ProgressPosition
  // returns 0 for a zero total.
  EXPECT_EQ(hooks.positions, (std::vector<int>{8, 16, 25, 0}));
  // The row under way is finished, so its second slice exists, while no later row and nothing from
  // the second source is written.
  EXPECT_TRUE(FileExists(Path("first_2_2.JPG")));
  EXPECT_FALSE(FileExists(Path("first_3_1.JPG")));
  EXPECT_FALSE(FileExists(Path("second_1_1.JPG")));
  EXPECT_EQ(summary.sources_visited, 2);  // the second source was still loaded...
  EXPECT_GT(settings.reads_of_row_count, reads_at_abort + 1);  // ...and met the abort test
  EXPECT_EQ(run.TotalSliceCount(), 0);
  // The folder is still opened after an aborted run.
  EXPECT_EQ(hooks.calls.back(), "open-folder");
}

// The callback captures settings by reference, so its changes are seen by the run in progress.
TEST_F(ExportRunTest, LiveChangesApplyToTheNextSlice) {
  const std::string source = Source("live.png", 60, 30);
  FakeSettings settings;
  settings.rows = 1;
  settings.columns = 3;
  settings.files = {source};
  RecordingHooks hooks;
  hooks.on_slice = [&](const ex::ExportProgress& p) {
    if (p.counter == 1) settings.format = kit::Format::kPng;  // from now on, the names keep JPG
  };
  ex::ExportRun(settings, hooks).Run();
  // 0xFF starts the first slice, JPEG data, while 0x89 starts the second, PNG data still under the
  // JPG name.
  EXPECT_EQ(ReadBytes(Path("live_1_1.JPG"))[0], 0xFF);
  EXPECT_EQ(ReadBytes(Path("live_1_2.JPG"))[0], 0x89);  // a PNG signature

  // A changed row count makes the abort test fire at the next row.
  settings.rows = 3;
  settings.format = kit::Format::kJpeg;
  // The recorder is replaced so the second run's calls and callback start from nothing.
  hooks = RecordingHooks();
  hooks.on_slice = [&](const ex::ExportProgress& p) {
    // Counter 3 ends the first of three rows; changing the row count there makes the run abort
    // before row 2, so only three slices exist.
    if (p.counter == 3) settings.rows = 4;
  };
  const ex::ExportSummary summary = ex::ExportRun(settings, hooks).Run();
  EXPECT_TRUE(summary.aborted);
  EXPECT_EQ(summary.slices_written, 3);
}

// Runs the failing-source test through both the shipped and the through-files route.
class FailingSourceTest : public ExportRunTest, public testing::WithParamInterface<Route> {};

// Four sources, two of them unreadable (a text file and a path with no file), each cut into two
// rows of one column.
TEST_P(FailingSourceTest, IsSkippedCountedAndReported) {
  const std::string a = Source("a.png", 30, 20, 1);
  const std::string bad = Path("bad.png");
  ASSERT_TRUE(WriteText(bad, "this is not an image"));
  const std::string c = Source("c.png", 30, 20, 3);
  FakeSettings settings;
  settings.rows = 2;
  settings.files = {a, bad, Path("missing.png"), c};
  RecordingHooks hooks;
  const ex::ExportSummary summary = RouteRun(settings, hooks, {}, GetParam()).Run();
  // The two good sources give two slices each; the two bad ones are counted and reported but
  // produce no files.
  EXPECT_EQ(summary.sources_failed, 2);
  EXPECT_EQ(summary.slices_written, 4);
  ASSERT_EQ(hooks.source_failures.size(), 2u);
  // Failure positions count sources from 1, so bad.png, second in the list, is 2.
  EXPECT_EQ(hooks.source_failures[0].position, 2);
  EXPECT_EQ(hooks.source_failures[0].path, bad);
  // Each says why, in the reader's words.
  kit::KitImage scratch;
  // The reported reason must be exactly the text kit::LoadImage gives for the same path.
  EXPECT_EQ(hooks.source_failures[0].reason, kit::LoadImage(bad, scratch).reason());
  EXPECT_EQ(hooks.source_failures[1].reason, kit::LoadImage(Path("missing.png"), scratch).reason());
  EXPECT_NE(hooks.source_failures[0].reason, hooks.source_failures[1].reason);
  // No slice is written under the bad source's name, so nothing from the picture loaded before it
  // appears there.
  EXPECT_FALSE(FileExists(Path("bad_1_1.JPG")));  // never the previous picture under its name
  EXPECT_TRUE(FileExists(Path("a_2_1.JPG")));
  EXPECT_TRUE(FileExists(Path("c_2_1.JPG")));
}

INSTANTIATE_TEST_SUITE_P(BothRoutes, FailingSourceTest,
                         testing::Values(Route::kShipped, Route::kThroughFiles));

// The first half writes each source's slices beside it; the second half sends all of them to one
// chosen folder.
TEST_F(ExportRunTest, EachSourceIntoItsOwnFolderOrOneChosenFolder) {
  ASSERT_EQ(mkdir(Path("d1").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(Path("d2.png").c_str(), 0700), 0);
  const std::string one = Source("d1/one.png", 20, 20, 1);
  const std::string two = Source("d2.png/d2.png", 20, 20, 2);  // a folder named like the file
  FakeSettings settings;
  settings.files = {one, two};
  RecordingHooks hooks;
  ex::ExportRun(settings, hooks).Run();
  EXPECT_TRUE(FileExists(Path("d1/one_1_1.JPG")));
  // The base name comes from the file name, not the folder, so the folder called d2.png gets
  // d2_1_1.JPG.
  EXPECT_TRUE(FileExists(Path("d2.png/d2_1_1.JPG")));
  // Only the folder of the last source is opened.
  EXPECT_EQ(hooks.opened, std::vector<std::string>{Path("d2.png/")});  // only the last one

  settings.to_source_folder = false;
  ASSERT_EQ(mkdir(Path("chosen").c_str(), 0700), 0);
  hooks = RecordingHooks();
  hooks.folder_answer = Path("chosen");
  ex::ExportRun(settings, hooks).Run();
  EXPECT_EQ(ListFolder(Path("chosen")), (std::vector<std::string>{"d2_1_1.JPG", "one_1_1.JPG"}));
  EXPECT_EQ(hooks.opened, std::vector<std::string>{Path("chosen/")});
  EXPECT_EQ(hooks.calls.front(), "ask");
}

// A folder question answered with an empty folder cancels the run before anything is written.
TEST_F(ExportRunTest, CancelledFolderDoesNothing) {
  FakeSettings settings;
  settings.to_source_folder = false;
  settings.files = {Source("x.png", 10, 10)};
  RecordingHooks hooks;  // answers with an empty folder
  const ex::ExportSummary summary = ex::ExportRun(settings, hooks).Run();
  EXPECT_TRUE(summary.cancelled);
  EXPECT_EQ(hooks.calls, std::vector<std::string>{"ask"});
  EXPECT_EQ(ListFolder(dir_.path()), std::vector<std::string>{"x.png"});
}

// 65536 x 65536 slices on a 1 x 1 image make 2^32 slices, beyond 32 bits. Every boundary i * 1 /
// 65536 rounds down to 0 until the last, so only slice (65536, 65536) holds the pixel. The other
// 2^32 - 1 slices are empty and are counted as failed.
TEST_F(ExportRunTest, TotalAbove32BitsStillRunsAndPassesEmptySlicesAtOnce) {
  FakeSettings settings;
  settings.rows = 65536;
  settings.columns = 65536;
  settings.format = kit::Format::kBmp;
  settings.files = {Source("dot.png", 1, 1)};
  RecordingHooks hooks;
  ex::ExportRun run(settings, hooks);
  const ex::ExportSummary summary = run.Run();
  EXPECT_EQ(run.TotalSliceCount(), int64_t{1} << 32);
  EXPECT_FALSE(summary.aborted);
  EXPECT_EQ(summary.slices_written, 1);
  EXPECT_EQ(summary.slices_failed, (int64_t{1} << 32) - 1);
  EXPECT_TRUE(FileExists(Path("dot_65536_65536.BMP")));  // the one slice that holds the pixel
  EXPECT_EQ(hooks.positions.back(), 100);
  // Fewer than 200000 positions are reported, so the empty slices are passed in bulk rather than
  // one report each, and the run still ends at 100.
  EXPECT_LT(hooks.positions.size(), 200000u);
}

// The second source is called a_1_1.JPG, which is the name of the first source's first slice.
TEST_F(ExportRunTest, NeverReplacesASourceAndLeavesNoPartialFiles) {
  const std::string a = Source("a.png", 20, 20, 1);
  // A second source that happens to carry the name of a's first slice.
  const std::string named_like_slice = Path("a_1_1.JPG");
  ASSERT_TRUE(SaveAs(kit::Format::kJpeg, PhotoImage(20, 20, 7), named_like_slice));
  const std::vector<uint8_t> before = ReadBytes(named_like_slice);
  FakeSettings settings;
  settings.files = {a, named_like_slice};
  RecordingHooks hooks;
  const ex::ExportSummary summary = ex::ExportRun(settings, hooks).Run();
  // That slice fails instead of replacing the second source, whose bytes stay the same. The second
  // source's own slice takes the base "a_1_1" and becomes a_1_1_1_1.JPG.
  EXPECT_EQ(summary.slices_failed, 1);
  ASSERT_EQ(hooks.slice_failures.size(), 1u);
  EXPECT_EQ(hooks.slice_failures[0].path, named_like_slice);
  EXPECT_EQ(ReadBytes(named_like_slice), before);
  EXPECT_TRUE(FileExists(Path("a_1_1_1_1.JPG")));

  // An output folder that does not exist: every slice fails, nothing is left.
  settings.files = {a};
  settings.rows = 2;
  settings.to_source_folder = false;
  hooks = RecordingHooks();
  // A chosen folder that does not exist makes both slices fail.
  hooks.folder_answer = Path("no/such/folder");
  const ex::ExportSummary failed = ex::ExportRun(settings, hooks).Run();
  EXPECT_EQ(failed.slices_failed, 2);
  EXPECT_EQ(failed.slices_written, 0);
  // No name in the test folder may contain ".part", so failed writes leave no partial files.
  for (const std::string& name : ListFolder(dir_.path()))
    EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

TEST_F(ExportRunTest, SliceTempFileThatCannotBeWrittenFailsTheSlice) {
  // A folder in the slice temp file's place: the file cannot be written,
  // and nothing stale is converted under the slice's name.
  const std::string temp = tamberlo::intake::SliceTempPath();
  // A folder holding a file sits at the slice temp path, so writing the temp file fails on the
  // through-files route.
  ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
  ASSERT_TRUE(WriteText(temp + "/keep", "x"));
  FakeSettings settings;
  settings.rows = 2;
  settings.files = {Source("t.png", 10, 10)};
  RecordingHooks hooks;
  const ex::ExportSummary summary = RouteRun(settings, hooks, {}, Route::kThroughFiles).Run();
  // The folder is removed before the checks, so an ASSERT that fails below cannot leave it in
  // place for later tests.
  std::remove((temp + "/keep").c_str());
  rmdir(temp.c_str());
  EXPECT_EQ(summary.slices_failed, 2);
  EXPECT_EQ(summary.slices_written, 0);
  ASSERT_EQ(hooks.slice_failures.size(), 2u);
  EXPECT_EQ(hooks.slice_failures[0].reason, "the slice temp file could not be written");
  // Besides the source, nothing is in the folder: the failed slices were not written under their
  // names from any stale temp file.
  EXPECT_EQ(ListFolder(dir_.path()), std::vector<std::string>{"t.png"});
}

// Boundaries at i * 3 / 5, rounded down, are 0, 0, 1, 1, 2 and 3. That gives rows 0, 1, 0, 1 and 1
// pixels high: three slices and two empty ones.
TEST_F(ExportRunTest, EmptySlicesAreCountedAsFailed) {
  FakeSettings settings;
  settings.rows = 5;  // on an image 3 pixels high
  settings.files = {Source("low.png", 8, 3)};
  RecordingHooks hooks;
  const ex::ExportSummary summary = ex::ExportRun(settings, hooks).Run();
  EXPECT_EQ(summary.slices_written, 3);
  EXPECT_EQ(summary.slices_failed, 2);
  int64_t reported = 0;
  // The failures are summed by their count field, since one report may cover several slices.
  for (const auto& f : hooks.slice_failures) reported += f.count;
  EXPECT_EQ(reported, 2);
}

// Fixed settings, as the command line runs them.
ex::ExportSummary RunFixed(FakeSettings& settings, int jobs, RecordingHooks& hooks,
                           const std::atomic<bool>* stop = nullptr) {
  ex::ExportOptions options;
  options.fixed_settings = true;
  options.jobs = jobs;
  options.stop = stop;
  return ex::ExportRun(settings, hooks, options).Run();
}

// Row height 300 px: the 1000-high source gives rows of 300, 300, 300 and 100, and the 900-high
// one gives three rows of 300, so 7 slices. A column width of 5000 on 10-pixel-wide images gives
// one full-width column.
TEST_F(ExportRunTest, FixedSettingsTakePixelCountsFromEachSource) {
  FakeSettings settings;
  settings.row_mode = ex::CutMode::kPixels;
  settings.row_height = 300;
  settings.column_mode = ex::CutMode::kPixels;
  settings.column_width = 5000;  // wider than the images: one column
  settings.format = kit::Format::kBmp;
  settings.files = {Source("tall.png", 10, 1000, 1), Source("short.png", 10, 900, 2)};
  RecordingHooks hooks;
  const ex::ExportSummary summary = RunFixed(settings, 1, hooks);
  EXPECT_EQ(summary.slices_written, 7);
  kit::KitImage last;
  ASSERT_EQ(kit::LoadAnyImage(Path("tall_4_1.BMP"), last), kit::kSuccess);
  EXPECT_EQ(last.height(), 100);
  EXPECT_EQ(last.width(), 10);
  ASSERT_EQ(kit::LoadAnyImage(Path("short_3_1.BMP"), last), kit::kSuccess);
  EXPECT_EQ(last.height(), 300);
  EXPECT_FALSE(FileExists(Path("short_4_1.BMP")));
}

// Five sources, one broken and one sharing p1's base name, are written as JPEG and PNG with 1, 2
// and 3 jobs. The folders of each format must match byte for byte.
TEST_F(ExportRunTest, JobsOneAndSeveralWriteTheSameFiles) {
  std::vector<std::string> files = {Source("p1.png", 90, 400, 1), Source("p2.png", 64, 333, 2),
                                    Path("broken.png"), Source("p3.png", 71, 250, 3)};
  // The broken file starts with the PNG signature byte and "PNG" but is not a valid image, so it
  // fails to load and counts as one failed source.
  ASSERT_TRUE(WriteText(files[2], "\x89PNG broken"));
  // A second source with the same base name: its slices take p1-2.
  const std::string same_base = Path("p1.bmp");
  ASSERT_TRUE(SaveAs(kit::Format::kBmp, PhotoImage(90, 400, 9), same_base));
  files.push_back(same_base);
  std::map<std::string, std::vector<uint8_t>> results[3];
  const int jobs[] = {1, 2, 3};
  for (const kit::Format format : {kit::Format::kJpeg, kit::Format::kPng}) {
    const std::string text = kit::RowOf(format).text;
    for (int i = 0; i < 3; ++i) {
      const std::string out = Path("jobs" + text + std::to_string(i));
      ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
      FakeSettings settings;
      settings.rows = 5;
      settings.columns = 2;
      settings.format = format;
      settings.quality = 90;
      settings.mirror_h = true;
      settings.grey = true;
      settings.to_source_folder = false;
      settings.files = files;
      RecordingHooks hooks;
      hooks.folder_answer = out;
      const ex::ExportSummary summary = RunFixed(settings, jobs[i], hooks);
      // Four good sources at 5 x 2 give 40 slices and 40 progress positions, whatever the job
      // count.
      EXPECT_EQ(summary.slices_written, 40);
      EXPECT_EQ(summary.sources_failed, 1);
      EXPECT_EQ(hooks.positions.size(), 40u);
      results[i] = FolderContents(out);
    }
    EXPECT_EQ(results[0].size(), 40u);
    EXPECT_TRUE(results[0] == results[1]) << text;
    EXPECT_TRUE(results[0] == results[2]) << text;
    // p1.bmp's slices are p1-2's.
    kit::KitImage slice;
    // The check reads from the two-job folder, whose names must match the one-job folder's.
    ASSERT_EQ(kit::LoadAnyImage(Path("jobs" + text + "1/p1-2_1_2." + text), slice), kit::kSuccess);
  }
}

// The stop flag is set after the first slice; the run then starts no new row, with one job or two.
TEST_F(ExportRunTest, StopStartsNoNewRow) {
  const std::string a = Source("stop.png", 60, 200, 1);
  const std::string b = Source("later.png", 60, 200, 2);
  for (int jobs : {1, 2}) {
    const std::string out = Path("stop" + std::to_string(jobs));
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    FakeSettings settings;
    settings.rows = 10;
    settings.columns = 3;
    settings.to_source_folder = false;
    settings.files = {a, b};
    RecordingHooks hooks;
    hooks.folder_answer = out;
    std::atomic<bool> stop{false};
    hooks.on_slice = [&](const ex::ExportProgress&) { stop.store(true); };
    const ex::ExportSummary summary = RunFixed(settings, jobs, hooks, &stop);
    EXPECT_TRUE(summary.aborted);
    const std::vector<std::string> names = ListFolder(out);
    // With one job only the first row of the first source is written; with two jobs other rows may
    // already be under way.
    if (jobs == 1) {
      EXPECT_EQ(names, (std::vector<std::string>{"stop_1_1.JPG", "stop_1_2.JPG", "stop_1_3.JPG"}));
    }
    // Rows are never left half written.
    std::map<std::string, int> per_row;
    // Cutting each name at its last underscore leaves the source and row, for example "stop_1", so
    // every row found must hold all three columns.
    for (const std::string& n : names) per_row[n.substr(0, n.rfind('_'))]++;
    for (const auto& [row, count] : per_row) EXPECT_EQ(count, 3) << row;
    EXPECT_LT(names.size(), 60u);
  }
}

}  // namespace

namespace {

// A photo stored 8 x 4 with orientation 6 and an sRGB profile.
std::string OrientedPhoto() {
  return std::string(TAMBERLO_TEST_DATA) + "/convert/meta_orient6_icc.jpg";
}

}  // namespace

// The desktop tool's live run, the streamed fixed run (one and two jobs)
// and the whole-decode run cut the photo upright and write the same files,
// each carrying the source's profile; grey slices carry none.
TEST_F(ExportRunTest, EveryRunCutsUprightAndKeepsTheProfile) {
  // The reference is the photo loaded with orientation applied and its profile read; the source
  // profile must be present for the later comparison to mean anything.
  kit::KitImage upright;
  kit::SourceMeta source;
  ASSERT_TRUE(kit::LoadImage(OrientedPhoto(), upright, kit::MetaRule(), &source).ok());
  ASSERT_FALSE(source.icc.empty());
  struct Run {
    const char* name;
    bool fixed, stream_rows, grey;
    int jobs;
  };
  // Five runs: the live run, the fixed streamed run with one and two jobs, the fixed whole-decode
  // run, and a grey streamed run. Only the grey run's files are not compared with the others.
  const Run runs[] = {{"live", false, true, false, 1},
                      {"streamed", true, true, false, 1},
                      {"streamed2", true, true, false, 2},
                      {"whole", true, false, false, 2},
                      {"grey", true, true, true, 1}};
  std::map<std::string, std::vector<uint8_t>> first;
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    const std::string out = Path(r.name);
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    FakeSettings settings;
    settings.rows = 2;
    settings.format = kit::Format::kPng;
    settings.grey = r.grey;
    settings.to_source_folder = false;
    settings.files = {OrientedPhoto()};
    RecordingHooks hooks;
    hooks.folder_answer = out;
    ex::ExportOptions options;
    options.fixed_settings = r.fixed;
    options.jobs = r.jobs;
    // Runs that do not stream rows take the whole-decode route.
    const Route route = r.stream_rows ? Route::kShipped : Route::kWholeDecode;
    EXPECT_EQ(RouteRun(settings, hooks, options, route).Run().slices_written, 2);
    const auto files = FolderContents(out);
    // The first run, the live one, sets the reference files for the colour runs.
    if (first.empty()) first = files;
    if (!r.grey) {
      EXPECT_TRUE(files == first);
    }
    kit::KitImage slice;
    kit::SourceMeta meta;
    ASSERT_TRUE(
        kit::LoadImage(out + "/meta_orient6_icc_2_1.PNG", slice, kit::MetaRule(), &meta).ok());
    // Colour slices carry the source's profile unchanged; grey slices carry none.
    EXPECT_EQ(meta.icc, r.grey ? std::vector<uint8_t>() : source.icc);
    if (!r.grey) {
      // Stored 8 x 4 with orientation 6, the upright picture is 4 wide and 8 high. The second of
      // two rows is therefore the region from y = 4, 4 x 4 in size.
      EXPECT_TRUE(SameImage(slice, Region(upright, 0, 4, 4, 4)));
    }
  }
}
