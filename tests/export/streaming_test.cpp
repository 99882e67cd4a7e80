// The command line's run reads JPEG and non-interlaced PNG sources strip by
// strip while their slices are written: it writes the same files as the
// run that decodes every source whole first, for every format, and a source
// found damaged only near its end still yields no slices.
#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "export_test_util.h"
#include "oracles/route_run.h"

namespace {

// A non-interlaced PNG by libpng: RGB, or a 16-colour palette, or grey.
enum class PlainPng { kRgb, kPalette, kGrey };

// Writes every row through libpng without interlacing. A libpng error jumps back to the setjmp
// with a nonzero value, leaving ok false; the structs are still destroyed and the file closed.
bool WritePlainPng(const std::string& path, const kit::KitImage& rgb, PlainPng kind) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Sized for three bytes per pixel. Palette and grey rows use only the first width bytes.
  std::vector<uint8_t> row(static_cast<size_t>(rgb.width()) * 3);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    const int type = kind == PlainPng::kRgb       ? PNG_COLOR_TYPE_RGB
                     : kind == PlainPng::kPalette ? PNG_COLOR_TYPE_PALETTE
                                                  : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgb.width()),
                 static_cast<png_uint_32>(rgb.height()), 8, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // The 16-entry palette is built every time but stored only for the palette kind.
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
      palette[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 13),
                    static_cast<png_byte>(i * 7)};
    }
    if (kind == PlainPng::kPalette) png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int32_t r = 0; r < rgb.height(); ++r) {
      const uint8_t* p = rgb.row(r);
      for (int32_t x = 0; x < rgb.width(); ++x, p += 3) {
        if (kind == PlainPng::kRgb) {
          std::copy(p, p + 3, row.begin() + 3 * x);
        } else {
          // A palette index is the first byte shifted down by 4, always 0 to 15, so it stays
          // within the 16 entries. Grey takes the second byte as is.
          row[static_cast<size_t>(x)] =
              kind == PlainPng::kPalette ? static_cast<uint8_t>(p[0] >> 4) : p[1];
        }
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  // Fails if either the writing or closing the file failed.
  return std::fclose(file) == 0 && ok;
}

bool WriteJpeg(const std::string& path, const kit::KitImage& image, bool grey) {
  kit::WriteSettings settings;
  settings.grey = grey ? 1 : 0;
  settings.quality = 92;
  return kit::WriteImage(kit::Format::kJpeg, image, path.c_str(), settings).ok();
}

// Keeps the first `fraction` of a file's bytes.
bool Truncate(const std::string& path, double fraction) {
  // Reads the whole file only to learn its size. For example, 10,000 bytes at 0.9 keeps 9,000.
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return truncate(path.c_str(), static_cast<off_t>(static_cast<double>(bytes.size()) * fraction)) ==
         0;
}

class StreamingTest : public testing::Test {
 protected:
  // Each test gets its own scratch folder; Path joins a name onto it.
  ScratchDir dir_{"tamberlo-streaming-test-"};
  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

  // Sources of every kind the run reads strip by strip, and one it takes
  // whole (the kit's PNGs are interlaced).
  std::vector<std::string> MixedSources() {
    // One JPEG in colour and one in grey, three plain PNGs (RGB, palette, grey), and one PNG saved
    // by the kit.
    std::vector<std::string> files = {Path("colour.jpg"),  Path("grey.jpg"), Path("rgb.png"),
                                      Path("palette.png"), Path("grey.png"), Path("adam7.png")};
    EXPECT_TRUE(WriteJpeg(files[0], PhotoImage(61, 203, 1), false));
    EXPECT_TRUE(WriteJpeg(files[1], PhotoImage(40, 150, 2), true));
    EXPECT_TRUE(WritePlainPng(files[2], PhotoImage(57, 190, 3), PlainPng::kRgb));
    EXPECT_TRUE(WritePlainPng(files[3], PhotoImage(33, 120, 4), PlainPng::kPalette));
    // Narrow and short: more columns and rows than it has pixels.
    EXPECT_TRUE(WritePlainPng(files[4], PhotoImage(2, 9, 5), PlainPng::kGrey));
    EXPECT_TRUE(SaveAs(kit::Format::kPng, PhotoImage(45, 100, 6), files[5]));
    return files;
  }

  // Each run writes into a new folder named by name; mkdir must succeed, so a test uses each name
  // once. The folder question is answered with that folder, settings are fixed, and the result
  // maps each written file's name to its bytes.
  std::map<std::string, std::vector<uint8_t>> Run(FakeSettings settings, bool stream, int jobs,
                                                  const std::string& name,
                                                  ex::ExportSummary* summary = nullptr,
                                                  RecordingHooks* hooks_out = nullptr) {
    const std::string out = Path(name);
    EXPECT_EQ(mkdir(out.c_str(), 0700), 0);
    settings.to_source_folder = false;
    RecordingHooks hooks;
    hooks.folder_answer = out;
    ex::ExportOptions options;
    options.fixed_settings = true;
    options.jobs = jobs;
    // stream picks the shipped route; otherwise every source is decoded whole first.
    const ex::ExportSummary s =
        tamberlo::oracles::RouteRun(
            settings, hooks, options,
            stream ? tamberlo::oracles::Route::kShipped : tamberlo::oracles::Route::kWholeDecode)
            .Run();
    if (summary != nullptr) *summary = s;
    if (hooks_out != nullptr) *hooks_out = hooks;
    return FolderContents(out);
  }
};

class StreamingFormatTest : public StreamingTest,
                            public testing::WithParamInterface<kit::Format> {};

TEST_P(StreamingFormatTest, SameFilesAsDecodingWholeFirst) {
  const std::vector<std::string> files = MixedSources();
  struct Combo {
    ex::CutMode row_mode;
    int32_t rows, row_height, columns, column_width;
    bool h, v, rotate, grey;
    const char* angle;
    bool empty_pieces;  // of the narrow picture
  };
  // empty_pieces says whether the 2 by 9 grey picture gets pieces too small to fill. The test
  // expects failed slices exactly in those combinations.
  const Combo combos[] = {
      {ex::CutMode::kCount, 6, 0, 2, 0, false, false, false, false, "0", false},
      {ex::CutMode::kPixels, 0, 37, 0, 25, true, true, false, true, "0", false},
      {ex::CutMode::kCount, 3, 0, 3, 0, false, true, true, false, "30", true},
      {ex::CutMode::kCount, 12, 0, 1, 0, false, false, false, false, "0", true},
  };
  int index = 0;
  for (const Combo& c : combos) {
    SCOPED_TRACE("combination " + std::to_string(index));
    FakeSettings settings;
    settings.row_mode = c.row_mode;
    settings.rows = c.rows;
    settings.row_height = c.row_height;
    settings.columns = c.columns;
    // A positive column width switches columns to pixel mode; otherwise the column count is used.
    if (c.column_width > 0) {
      settings.column_mode = ex::CutMode::kPixels;
      settings.column_width = c.column_width;
    }
    settings.mirror_h = c.h;
    settings.mirror_v = c.v;
    settings.rotate = c.rotate;
    settings.angle = c.angle;
    settings.grey = c.grey;
    settings.format = GetParam();
    settings.quality = 85;
    settings.files = files;
    const std::string tag = std::to_string(index++);
    ex::ExportSummary whole_summary, stream_summary;
    RecordingHooks hooks;
    // Three runs of the same settings, each into its own folder: whole decoding, streaming with
    // one job, and streaming with two. Every file must match byte for byte.
    const auto whole = Run(settings, false, 1, "whole" + tag, &whole_summary);
    const auto streamed = Run(settings, true, 1, "stream" + tag, &stream_summary, &hooks);
    const auto streamed_two = Run(settings, true, 2, "stream2_" + tag);
    EXPECT_GT(whole.size(), 20u);
    EXPECT_EQ(whole_summary.slices_failed > 0, c.empty_pieces);
    EXPECT_TRUE(whole == streamed);
    EXPECT_TRUE(whole == streamed_two);
    EXPECT_EQ(stream_summary.slices_written, whole_summary.slices_written);
    EXPECT_EQ(stream_summary.slices_failed, whole_summary.slices_failed);
    // Streaming must not fail any source; any failure the hooks recorded is reported with its path
    // and reason.
    EXPECT_EQ(stream_summary.sources_failed, 0);
    for (const ex::SourceFailure& f : hooks.source_failures)
      ADD_FAILURE() << f.path << ": " << f.reason;
  }
}

// One instance for each format ListFormats gives, named by FormatName.
INSTANTIATE_TEST_SUITE_P(AllFormats, StreamingFormatTest, testing::ValuesIn(ListFormats()),
                         FormatName);

TEST_F(StreamingTest, SourceDamagedNearItsEndYieldsNoSlices) {
  const std::string good = Path("good.jpg");
  const std::string bad_jpeg = Path("late.jpg");
  const std::string bad_png = Path("late.png");
  const std::string good_png = Path("fine.png");
  ASSERT_TRUE(WriteJpeg(good, PhotoImage(80, 300, 1), false));
  ASSERT_TRUE(WriteJpeg(bad_jpeg, PhotoImage(80, 600, 2), false));
  ASSERT_TRUE(WritePlainPng(bad_png, PhotoImage(80, 600, 3), PlainPng::kRgb));
  ASSERT_TRUE(WritePlainPng(good_png, PhotoImage(80, 300, 4), PlainPng::kRgb));
  // The first rows still decode; the last ones do not.
  ASSERT_TRUE(Truncate(bad_jpeg, 0.9));
  ASSERT_TRUE(Truncate(bad_png, 0.9));
  for (const std::string& bad : {bad_jpeg, bad_png}) {
    kit::KitImage image;
    ASSERT_EQ(kit::LoadAnyImage(bad, image), kit::kUndecodable) << bad;
  }
  FakeSettings settings;
  settings.rows = 10;
  settings.files = {good, bad_jpeg, bad_png, good_png};
  std::map<std::string, std::vector<uint8_t>> results[3];
  int run = 0;
  // The same settings are run three ways: whole decoding with one job, then streaming with one and
  // with two jobs.
  for (const auto& [stream, jobs] : {std::pair{false, 1}, std::pair{true, 1}, std::pair{true, 2}}) {
    SCOPED_TRACE("stream " + std::to_string(stream) + ", jobs " + std::to_string(jobs));
    ex::ExportSummary summary;
    RecordingHooks hooks;
    results[run] = Run(settings, stream, jobs, "out" + std::to_string(run), &summary, &hooks);
    // 10 rows from each of the two good sources give 20 slices. The damaged sources add none and
    // fail no slices.
    EXPECT_EQ(summary.slices_written, 20);
    EXPECT_EQ(summary.slices_failed, 0);
    EXPECT_EQ(summary.sources_failed, 2);
    ASSERT_EQ(hooks.source_failures.size(), 2u);
    EXPECT_EQ(hooks.source_failures[0].path, bad_jpeg);
    EXPECT_EQ(hooks.source_failures[1].path, bad_png);
    kit::KitImage scratch;
    // The streamed run must report the JPEG's failure in the words the whole loader uses.
    EXPECT_EQ(hooks.source_failures[0].reason, kit::LoadImage(bad_jpeg, scratch).reason());
    EXPECT_EQ(hooks.positions.size(), 20u);
    // Only the good sources' slices, and no part file left behind.
    EXPECT_EQ(results[run].size(), 20u);
    for (const auto& [name, bytes] : results[run]) {
      // Every file name begins with a good source's name, so nothing from the damaged sources
      // remains.
      EXPECT_TRUE(name.rfind("good_", 0) == 0 || name.rfind("fine_", 0) == 0) << name;
    }
    ++run;
  }
  // All three runs must leave identical files.
  EXPECT_TRUE(results[0] == results[1]);
  EXPECT_TRUE(results[0] == results[2]);
}

TEST_F(StreamingTest, StopNamesNoNewRowAndLeavesNoPartFiles) {
  const std::string first = Path("first.jpg");
  const std::string second = Path("second.png");
  ASSERT_TRUE(WriteJpeg(first, PhotoImage(60, 400, 1), false));
  ASSERT_TRUE(WritePlainPng(second, PhotoImage(60, 400, 2), PlainPng::kRgb));
  for (int jobs : {1, 2}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    const std::string out = Path("stop" + std::to_string(jobs));
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    FakeSettings settings;
    settings.rows = 20;
    settings.columns = 3;
    settings.to_source_folder = false;
    settings.files = {first, second};
    RecordingHooks hooks;
    hooks.folder_answer = out;
    std::atomic<bool> stop{false};
    // The stop is raised as soon as the first slice is done.
    hooks.on_slice = [&](const ex::ExportProgress&) { stop.store(true); };
    ex::ExportOptions options;
    options.fixed_settings = true;
    options.jobs = jobs;
    options.stop = &stop;
    const ex::ExportSummary summary = ex::ExportRun(settings, hooks, options).Run();
    EXPECT_TRUE(summary.aborted);
    // The row that had begun to take its names is complete; nothing else,
    // and no part file, is left.
    const auto names = FolderContents(out);
    // Only the first row's three columns survive. The row that had begun taking names is finished,
    // and nothing else of the 20 by 3 grid is written.
    ASSERT_EQ(names.size(), 3u);
    for (const char* name : {"first_1_1.JPG", "first_1_2.JPG", "first_1_3.JPG"})
      EXPECT_EQ(names.count(name), 1u) << name;
    EXPECT_EQ(summary.slices_written, 3);
  }
}

TEST_F(StreamingTest, OneRowOfAStreamedPictureIsWrittenFromItsBand) {
  // One strip holding the whole picture, unchanged: the same bytes as the
  // kit writes for the decoded picture.
  const std::string source = Path("one.jpg");
  ASSERT_TRUE(WriteJpeg(source, PhotoImage(70, 90, 7), false));
  kit::KitImage decoded;
  ASSERT_EQ(kit::LoadAnyImage(source, decoded), kit::kSuccess);
  const std::string expected = Path("expected.png");
  // The expected file uses the settings the run derives for PNG at 100.
  ASSERT_TRUE(kit::WriteImage(kit::Format::kPng, decoded, expected.c_str(),
                              ex::WriteSettingsOf(kit::Format::kPng, 100))
                  .ok());
  FakeSettings settings;
  settings.format = kit::Format::kPng;
  settings.files = {source};
  // Two jobs, one source and default cuts give exactly one file.
  const auto written = Run(settings, true, 2, "out");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(written.begin()->second == ReadBytes(expected));
}

// Every report of a run, both kinds, in the order they came.
class ProgressHooks : public ex::ExportHooks {
 public:
  std::string folder;
  std::vector<ex::ExportProgress> reports;
  size_t first_named = SIZE_MAX;  // the index of the first AfterSlice in reports

  // Each run is sent to the folder set in folder.
  std::string AskOutputFolder() override { return folder; }
  void AfterSlice(const ex::ExportProgress& p) override {
    // Taken before the push, so it is the index of this very report.
    if (first_named == SIZE_MAX) first_named = reports.size();
    reports.push_back(p);
  }
  void Progressed(const ex::ExportProgress& p) override { reports.push_back(p); }
};

// The counts a bar is drawn from only grow, and never pass their totals.
void ExpectGrowing(const std::vector<ex::ExportProgress>& reports) {
  for (size_t i = 1; i < reports.size(); ++i) {
    const ex::ExportProgress& a = reports[i - 1];
    const ex::ExportProgress& b = reports[i];
    // source_rows_read starts again for each source, so it is compared only while the same source
    // is being read.
    if (b.sources_visited == a.sources_visited) {
      EXPECT_GE(b.source_rows_read, a.source_rows_read) << i;
    }
    EXPECT_GE(b.rows_read, a.rows_read) << i;
    EXPECT_GE(b.slices_done, a.slices_done) << i;
    EXPECT_GE(b.counter, a.counter) << i;
    // counter may never exceed slices_done.
    EXPECT_GE(b.slices_done, b.counter) << i;
    EXPECT_LE(b.source_rows_read, b.source_rows) << i;
    // rows_total bounds rows_read only once it is exact.
    if (b.rows_exact) {
      EXPECT_LE(b.rows_read, b.rows_total) << i;
    }
  }
}

// One tall source: the rows read are reported every few hundred rows while
// it is read, and slices are done before the source has been read to its
// end (the slices take their names only then).
TEST_F(StreamingTest, ProgressMovesWhileOneSourceIsRead) {
  const std::string source = Path("tall.png");
  // One tall source, 64 by 20,000.
  ASSERT_TRUE(WritePlainPng(source, PhotoImage(64, 20000, 3), PlainPng::kRgb));
  for (int jobs : {1, 3}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    ProgressHooks hooks;
    hooks.folder = Path("out" + std::to_string(jobs));
    ASSERT_EQ(mkdir(hooks.folder.c_str(), 0700), 0);
    FakeSettings settings;
    // 10 rows by 2 columns give 20 slices.
    settings.rows = 10;
    settings.columns = 2;
    settings.format = kit::Format::kBmp;
    settings.to_source_folder = false;
    settings.files = {source};
    ex::ExportOptions options;
    options.fixed_settings = true;
    options.jobs = jobs;
    const ex::ExportSummary summary = ex::ExportRun(settings, hooks, options).Run();
    ASSERT_EQ(summary.slices_written, 20);
    ASSERT_NE(hooks.first_named, SIZE_MAX);
    ExpectGrowing(hooks.reports);

    std::set<int64_t> rows_before_names;
    bool slice_done_while_reading = false;
    // Only reports before the first AfterSlice are scanned: the rows read and whether a slice was
    // done before reading ended.
    for (size_t i = 0; i < hooks.first_named; ++i) {
      const ex::ExportProgress& p = hooks.reports[i];
      rows_before_names.insert(p.source_rows_read);
      if (p.slices_done > 0 && p.source_rows_read < 20000) slice_done_while_reading = true;
      // No slice has a name yet, so counter stays at 0.
      EXPECT_EQ(p.counter, 0);
    }
    EXPECT_GE(rows_before_names.size(), 50u);  // 20,000 rows, a report every 256
    // The largest rows-read value seen before naming must be the full 20,000.
    EXPECT_EQ(*rows_before_names.rbegin(), 20000);
    EXPECT_TRUE(slice_done_while_reading);

    // The final report shows every count meeting its total.
    const ex::ExportProgress& last = hooks.reports.back();
    EXPECT_EQ(last.source_rows, 20000);
    EXPECT_EQ(last.rows_read, 20000);
    EXPECT_EQ(last.rows_total, 20000);
    EXPECT_TRUE(last.rows_exact);
    EXPECT_EQ(last.slices_done, 20);
    EXPECT_EQ(last.counter, 20);
    EXPECT_EQ(last.total, 20);
  }
}

// Several sources: until the last has been opened, the totals count each
// source not yet taken up as an average one; a source that cannot be
// opened adds nothing, and a damaged one's rows count whole, so the counts
// meet their totals at the end.
TEST_F(StreamingTest, ProgressTotalsOverSeveralSources) {
  const std::string a = Path("a.png"), damaged = Path("damaged.png"), b = Path("b.png");
  ASSERT_TRUE(WritePlainPng(a, PhotoImage(40, 300, 1), PlainPng::kRgb));
  ASSERT_TRUE(WritePlainPng(damaged, PhotoImage(40, 600, 2), PlainPng::kRgb));
  ASSERT_TRUE(Truncate(damaged, 0.5));
  ASSERT_TRUE(WritePlainPng(b, PhotoImage(40, 300, 3), PlainPng::kRgb));
  ProgressHooks hooks;
  hooks.folder = Path("out");
  ASSERT_EQ(mkdir(hooks.folder.c_str(), 0700), 0);
  FakeSettings settings;
  settings.rows = 3;
  settings.format = kit::Format::kBmp;
  settings.to_source_folder = false;
  // Four sources: two good, one missing and one damaged at half its length.
  settings.files = {a, Path("missing.png"), damaged, b};
  ex::ExportOptions options;
  options.fixed_settings = true;
  options.jobs = 2;
  const ex::ExportSummary summary = ex::ExportRun(settings, hooks, options).Run();
  EXPECT_EQ(summary.slices_written, 6);
  EXPECT_EQ(summary.sources_failed, 2);
  ExpectGrowing(hooks.reports);

  // The first report after the first source was opened.
  const auto opened = std::find_if(hooks.reports.begin(), hooks.reports.end(),
                                   [](const ex::ExportProgress& p) { return p.source_rows > 0; });
  ASSERT_NE(opened, hooks.reports.end());
  // With only a's 300 rows known, each of the four sources counts as 300 rows and 3 slices: 1,200
  // rows and 12 slices, marked inexact.
  EXPECT_EQ(opened->rows_total, 4 * 300);
  EXPECT_EQ(opened->total, 4 * 3);
  EXPECT_FALSE(opened->rows_exact);

  const ex::ExportProgress& last = hooks.reports.back();
  EXPECT_TRUE(last.rows_exact);
  // The missing source adds nothing and the damaged one counts all 600 rows: 1,200. The three
  // opened sources give 9 slices, and only the two good ones' 6 are written.
  EXPECT_EQ(last.rows_total, 300 + 600 + 300);
  EXPECT_EQ(last.rows_read, last.rows_total);
  EXPECT_EQ(last.total, 9);
  EXPECT_EQ(last.slices_done, 9);  // the damaged source's three are passed, not written
  EXPECT_EQ(last.counter, 6);
}

}  // namespace
