// Fuzzes the whole slice path on BMP data: the front of the input is written
// as the source image, the tail chooses the settings (counts or pixel sizes,
// mirror, rotation angle text, grey, format, quality, route, live or fixed
// settings, threads, and for the streamed fixed run smart cuts, overlap,
// name templates, a size budget, stitching and the manifest). The run must
// account for every slice: the files in the output folder are exactly the
// slices it reports written, no temporary file is left beside them, under a
// size budget no JPEG or WebP slice is larger than the budget, the manifest
// lists no more slices than were written, each inside its source, and the
// source is never modified.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/export_run.h"
#include "export/formats.h"
#include "export/size_budget.h"
#include "fuzz_util.h"
#include "oracles/route_run.h"

namespace {

namespace ex = tamberlo::exporter;
namespace fs = std::filesystem;

const fuzz::PrivateDir& Dir() {
  static fuzz::PrivateDir dir;
  return dir;
}

// Settings chosen from the input. In live mode the counts and the
// processing may change from one slice to the next, as a user would change
// the controls while a run waits between slices.
class FuzzSettings : public ex::ExportSettings {
 public:
  FuzzSettings(fuzz::TailParams& p, std::string source) : source_(std::move(source)) {
    for (auto& c : choices_) {
      c.rows = p.Bit() ? p.Range(1, 8) : p.Range(-1, 40);
      c.columns = p.Bit() ? p.Range(1, 8) : p.Range(-1, 40);
      c.row_mode = p.Bit() ? ex::CutMode::kPixels : ex::CutMode::kCount;
      c.column_mode = p.Bit() ? ex::CutMode::kPixels : ex::CutMode::kCount;
      c.flip_h = p.Bit();
      c.flip_v = p.Bit();
      c.rotate = p.Bit();
      c.grey = p.Bit();
      c.format = p.Range(0, 10);  // the list's ten and WebP
      c.quality = p.Bit() ? 90 : p.Range(-1, 102);
      const int length = p.Range(0, 8);
      static const char kAngleChars[] = "0123456789-+.e ９－";
      for (int i = 0; i < length; ++i) c.angle += kAngleChars[p.Byte() % (sizeof kAngleChars - 1)];
    }
    row_height_ = p.Bit() ? p.Range(1, 64) : p.Range(-2, 5000);
    column_width_ = p.Bit() ? p.Range(1, 64) : p.Range(-2, 5000);
    files_ = p.Range(1, 2);
    changing_ = p.Bit();
  }

  int32_t RowCount() override { return Now().rows; }
  int32_t ColumnCount() override { return Now().columns; }
  int32_t RowHeight() override { return row_height_; }
  int32_t ColumnWidth() override { return column_width_; }
  ex::CutMode RowMode() override { return Now().row_mode; }
  ex::CutMode ColumnMode() override { return Now().column_mode; }
  bool MirrorHorizontal() override { return Now().flip_h; }
  bool MirrorVertical() override { return Now().flip_v; }
  bool RotateSlices() override { return Now().rotate; }
  std::string AngleText() override { return Now().angle; }
  bool Grey() override { return Now().grey; }
  tamberlo::kit::Format OutputFormat() override { return ex::FormatAt(Now().format); }
  int Quality() override { return Now().quality; }
  bool ToSourceFolder() override { return false; }
  int64_t FileCount() override { return files_; }
  std::string FileAt(int64_t) override { return source_; }

  void Tick() { ++tick_; }

 private:
  struct Choice {
    int32_t rows = 1, columns = 1;
    ex::CutMode row_mode = ex::CutMode::kCount, column_mode = ex::CutMode::kCount;
    bool flip_h = false, flip_v = false, rotate = false, grey = false;
    int format = 0, quality = 100;
    std::string angle;
  };
  const Choice& Now() const { return choices_[changing_ ? (tick_ / 3) % 2 : 0]; }

  Choice choices_[2];
  int32_t row_height_ = 1, column_width_ = 1;
  int64_t files_ = 1;
  bool changing_ = false;
  int64_t tick_ = 0;
  std::string source_;
};

class FuzzHooks : public ex::ExportHooks {
 public:
  FuzzHooks(FuzzSettings& settings, std::string folder, int64_t abort_after)
      : settings_(settings), folder_(std::move(folder)), abort_after_(abort_after) {}
  void Attach(tamberlo::oracles::RouteRun* run) { run_ = run; }

  std::string AskOutputFolder() override { return folder_; }
  void AfterSlice(const ex::ExportProgress& p) override {
    FUZZ_CHECK(p.counter > last_counter_);
    last_counter_ = p.counter;
    settings_.Tick();
    // Bounds the work of one input; also exercises the abort button.
    if (p.counter >= abort_after_ && run_ != nullptr) run_->Abort();
  }
  void SliceFailed(const ex::SliceFailure& f) override {
    if (f.reason.empty())
      std::fprintf(stderr, "slice %s failed without a reason\n", f.path.c_str());
    FUZZ_CHECK(f.count >= 1);
    FUZZ_CHECK(!f.reason.empty());
  }
  void SourceFailed(const ex::SourceFailure& f) override {
    if (f.reason.empty())
      std::fprintf(stderr, "source %lld failed without a reason\n",
                   static_cast<long long>(f.position));
    FUZZ_CHECK(!f.reason.empty());
  }

  int64_t last_counter_ = 0;

 private:
  FuzzSettings& settings_;
  std::string folder_;
  int64_t abort_after_;
  tamberlo::oracles::RouteRun* run_ = nullptr;
};

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TailParams p(data, size);
  Dir().Clear();
  const std::string source = Dir().File("source.bmp");
  const std::string out = Dir().File("out");
  fs::create_directory(out);

  FuzzSettings settings(p, source);
  ex::ExportOptions options;
  options.fixed_settings = p.Bit();
  const tamberlo::oracles::Route route =
      p.Bit() ? tamberlo::oracles::Route::kThroughFiles : tamberlo::oracles::Route::kShipped;
  options.jobs = options.fixed_settings && p.Range(0, 7) == 0 ? 2 : 1;
  const int64_t abort_after = p.Range(1, 48);
  ex::Manifest manifest;
  if (options.fixed_settings && route == tamberlo::oracles::Route::kShipped && p.Bit()) {
    ex::WorkflowOptions& w = options.workflow;
    if (p.Bit()) {
      ex::SmartCutSettings smart;
      smart.sensitivity = p.Range(0, 100);
      smart.range = p.Range(-1, 40);
      smart.margin = p.Range(0, 8);
      w.smart = smart;
    }
    if (p.Bit()) w.overlap = p.Range(0, 20);
    if (p.Bit()) {
      static const char* const kTemplates[] = {"source_{n:03}", "source_{row}-{col}",
                                               "{base}_{stem}_{n}", "source_x"};
      w.names = *ex::NameTemplate::Parse(kTemplates[p.Range(0, 3)]);
    }
    if (p.Bit()) w.max_bytes = static_cast<uint64_t>(p.Range(1, 20000));
    w.stitch = p.Bit();
    if (w.stitch && p.Bit()) w.fit_width = p.Range(1, 64);
    if (p.Bit()) {
      w.manifest = &manifest;
      w.manifest_path = Dir().File("m.json");
    }
  }

  // The source: the input bytes left over after the settings.
  const size_t image_bytes = p.Remaining();
  FUZZ_CHECK(fuzz::WriteFile(source, data, image_bytes));
  const std::vector<uint8_t> before = ReadAll(source);

  // The format and quality of a fixed run, as it reads them before its first
  // slice.
  const tamberlo::kit::Format format = settings.OutputFormat();
  const bool budgeted =
      options.workflow.max_bytes > 0 &&
      ex::TakesSizeBudget(format, ex::WriteSettingsOf(format, settings.Quality()));

  FuzzHooks hooks(settings, out, abort_after);
  tamberlo::oracles::RouteRun run(settings, hooks, options, route);
  hooks.Attach(&run);
  const ex::ExportSummary summary = run.Run();

  FUZZ_CHECK(!summary.cancelled);
  FUZZ_CHECK(summary.slices_written >= 0 && summary.slices_failed >= 0);
  FUZZ_CHECK(summary.slices_written + summary.slices_failed == hooks.last_counter_);
  FUZZ_CHECK(summary.sources_failed <= summary.sources_visited);

  // The output folder holds exactly the written slices, none of them empty
  // (and each within the size budget when it applies).
  int64_t files = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    const std::string name = entry.path().filename().string();
    // source_..., or source-2_... for the second source of the same name.
    FUZZ_CHECK(name.rfind("source", 0) == 0);
    FUZZ_CHECK(entry.is_regular_file() && entry.file_size() > 0);
    if (budgeted) FUZZ_CHECK(entry.file_size() <= options.workflow.max_bytes);
    ++files;
  }
  // Two sources of one name write the same slice names: the second run of
  // names replaces the first.
  FUZZ_CHECK(files <= summary.slices_written);
  int64_t listed = 0;
  for (const ex::ManifestSource& entry : manifest.sources) {
    for (const ex::ManifestSlice& slice : entry.slices) {
      FUZZ_CHECK(slice.x >= 0 && slice.y >= 0 && slice.width > 0 && slice.height > 0);
      FUZZ_CHECK(int64_t{slice.x} + slice.width <= entry.width);
      FUZZ_CHECK(int64_t{slice.y} + slice.height <= entry.height);
      ++listed;
    }
  }
  FUZZ_CHECK(listed <= summary.slices_written);
  if (options.workflow.max_bytes > 0 && summary.slices_lowered > 0) {
    FUZZ_CHECK(summary.lowest_quality >= 1);
  }
  FUZZ_CHECK(files > 0 || summary.slices_written == 0);
  FUZZ_CHECK(ReadAll(source) == before);
  return 0;
}
