// tamberlo-cli slice FILE... [options]
//
// The slicing engine without a window: the settings come from the options
// and stay fixed for the run; in pixel mode each source's count comes from
// its own size by the ceiling rule. Exit codes: 0 every slice written; 1 a
// source could not be read or a slice not written; 2 usage error; 130
// interrupted (Ctrl-C stops like the abort button: no new row starts).
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/option_scan.h"
#include "cli/progress_line.h"
#include "export/export_run.h"
#include "export/formats.h"
#include "export/manifest.h"
#include "export/name_template.h"
#include "export/size_budget.h"
#include "intake/names.h"
#include "intake/natural_order.h"

namespace tamberlo::cli {

namespace {

namespace ex = tamberlo::exporter;
namespace kit = tamberlo::kit;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

void PrintSliceUsage(std::FILE* out) {
  std::fprintf(out,
               "Usage: tamberlo-cli slice FILE... [options]\n"
               "\n"
               "Cuts each image into rows along its height and columns across its width and\n"
               "writes every slice as BASE_ROW_COL.EXT (BASE: the file name up to its first\n"
               "dot; EXT: the format in capitals), next to its source or into --out. When an\n"
               "earlier file writes into the same folder under the same BASE, a later file's\n"
               "BASE is its name without the last extension, then with -2, -3 ... added; the\n"
               "summary names the files renamed so.\n"
               "\n"
               "Division (default: 1 row, 1 column):\n"
               "  --rows N           N rows of even height\n"
               "  --row-height PX    rows PX pixels high, the last takes the rest\n"
               "  --cols N           N columns of even width\n"
               "  --col-width PX     columns PX pixels wide, the last takes the rest\n"
               "Processing, in this order:\n"
               "  --flip-h           mirror each slice left to right\n"
               "  --flip-v           mirror each slice top to bottom\n"
               "  --rotate DEG       rotate each slice by DEG degrees (clockwise), black corners\n"
               "                     (transparent where the slices keep alpha)\n"
               "  --grey             turn each slice grey (plain mean of red, green and blue)\n"
               "Output:\n"
               "  --format F         the output format (default jpg), any letter case:\n"
               "                     %s\n"
               "                     png, tif, sgi and webp keep the transparency of a source\n"
               "                     with alpha; the others drop it and keep the colours\n"
               "  --quality Q        jpg and webp quality 1-100 (default 100; the desktop tool\n"
               "                     offers 100 95 90 85 80 75 70 65 60 50 40 30 20 10 1)\n"
               "  --lossless         webp: lossless instead of lossy at the quality\n"
               "                     webp holds at most 16383 pixels on a side: a larger\n"
               "                     slice is not cropped, it fails with that reason\n"
               "  --out DIR          write every slice into DIR (made when missing)\n"
               "  --keep-orientation cut the stored pixels of a picture with an EXIF\n"
               "                     orientation (by default it is cut upright, as shown)\n"
               "  --strip            write no colour profile (by default the source's ICC\n"
               "                     profile goes into every jpg, png, tif and webp slice\n"
               "                     but grey ones)\n"
               "  --jobs N           threads (default: the number of cores)\n"
               "  --quiet            no progress bar and no summary; errors are still shown\n"
               "Beyond the grid (none of them by default):\n"
               "  --smart[=S]        move each horizontal cut up to the nearest quiet row (no\n"
               "                     two neighbouring pixels differ in grey by more than\n"
               "                     (100 - S) %% of 255), so cuts avoid text; S 0-100, default\n"
               "                     90, 0 gives plain cuts. No slice gets taller than set;\n"
               "                     in pixel mode there may be one slice more\n"
               "  --smart-range PX   search at most PX rows above each cut (default: a\n"
               "                     quarter of the row height)\n"
               "  --smart-margin PX  ignore PX pixels at each side of a row (default 0)\n"
               "  --overlap PX       every row slice but the last reaches PX rows into the next\n"
               "  --stitch           treat all FILEs as one picture, top to bottom, named\n"
               "                     after the first; they must have one width\n"
               "  --natural-order    take the FILEs sorted so that 2.png comes before 10.png\n"
               "  --fit-width PX     with --stitch: resize every picture to PX wide first\n"
               "                     (aspect kept, Lanczos-3)\n"
               "  --name TEMPLATE    slice names from {base} {stem} {row} {col} {n} (running\n"
               "                     number) and literal text; {row:03} pads with zeros; the\n"
               "                     extension is appended. Default {base}_{row}_{col}\n"
               "  --manifest FILE    write FILE (JSON): every slice with its rectangle in the\n"
               "                     source and its processing, for 'tamberlo-cli join'\n"
               "  --max-size SIZE    jpg, webp: write each slice at the highest quality up to\n"
               "                     --quality whose file fits SIZE (bytes, or with K, M, G:\n"
               "                     500K, 2M); a slice that does not fit at quality 1 fails\n"
               "  --help             show this help\n"
               "\n"
               "Exit status: 0 every slice written, 1 some source or slice failed,\n",
               kit::WritableFormatNames().c_str());
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "tamberlo-cli: slice: %s (try 'tamberlo-cli slice --help')\n",
               message.c_str());
  return kExitUsage;
}

// A whole decimal number from 1 to 2147483647.
bool ParseCount(std::string_view text, int32_t& value) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= 1;
}

// A whole decimal number from 0 to 2147483647.
bool ParseSize(std::string_view text, int32_t& value) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= 0;
}

// A finite decimal number, optionally signed.
bool ParseAngle(std::string_view text, float& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.find_first_of("iInN") != std::string_view::npos) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
         std::isfinite(value);
}

struct Options {
  std::vector<std::string> files;
  bool rows_by_pixels = false;
  int32_t rows = 1;
  int32_t row_height = 0;
  bool columns_by_pixels = false;
  int32_t columns = 1;
  int32_t column_width = 0;
  bool flip_h = false;
  bool flip_v = false;
  bool rotate = false;
  std::string angle_text;
  bool grey = false;
  kit::Format format = kit::Format::kJpeg;
  int32_t quality = 100;
  std::string out;
  int jobs = 1;
  bool quiet = false;
  bool help = false;
  bool lossless = false;
  kit::MetaRule meta;
  ex::WorkflowOptions workflow;
  bool natural_order = false;
  std::string name_text;
  std::string manifest;
  std::string max_size_text;
};

enum SliceOption {
  kHelp,
  kRows,
  kRowHeight,
  kCols,
  kColWidth,
  kFlipH,
  kFlipV,
  kRotate,
  kGrey,
  kFormat,
  kQuality,
  kLossless,
  kOut,
  kKeepOrientation,
  kStrip,
  kJobs,
  kQuiet,
  kSmart,
  kSmartRange,
  kSmartMargin,
  kOverlap,
  kStitch,
  kNaturalOrder,
  kFitWidth,
  kName,
  kManifest,
  kMaxSize
};

// Parses the arguments; an empty text on success, else the usage error.
std::string Parse(int argc, char** argv, Options& o) {
  bool rows_given = false, row_height_given = false;
  std::optional<int32_t> smart_range, smart_margin;
  bool cols_given = false, col_width_given = false;
  const unsigned cores = std::thread::hardware_concurrency();
  o.jobs = cores == 0 ? 1 : static_cast<int>(cores);
  constexpr OptionValue kNone = OptionValue::kNone, kValue = OptionValue::kRequired;
  OptionScan scan(argc, argv,
                  {{"help", kNone, 'h', kHelp},
                   {"rows", kValue, 0, kRows},
                   {"row-height", kValue, 0, kRowHeight},
                   {"cols", kValue, 0, kCols},
                   {"col-width", kValue, 0, kColWidth},
                   {"flip-h", kNone, 0, kFlipH},
                   {"flip-v", kNone, 0, kFlipV},
                   {"rotate", kValue, 0, kRotate},
                   {"grey", kNone, 0, kGrey},
                   {"format", kValue, 0, kFormat},
                   {"quality", kValue, 0, kQuality},
                   {"lossless", kNone, 0, kLossless},
                   {"out", kValue, 0, kOut},
                   {"keep-orientation", kNone, 0, kKeepOrientation},
                   {"strip", kNone, 0, kStrip},
                   {"jobs", kValue, 0, kJobs},
                   {"quiet", kNone, 'q', kQuiet},
                   {"smart", OptionValue::kOptional, 0, kSmart},
                   {"smart-range", kValue, 0, kSmartRange},
                   {"smart-margin", kValue, 0, kSmartMargin},
                   {"overlap", kValue, 0, kOverlap},
                   {"stitch", kNone, 0, kStitch},
                   {"natural-order", kNone, 0, kNaturalOrder},
                   {"fit-width", kValue, 0, kFitWidth},
                   {"name", kValue, 0, kName},
                   {"manifest", kValue, 0, kManifest},
                   {"max-size", kValue, 0, kMaxSize}});
  for (Token t = scan.Next(); t.kind != Token::kEnd; t = scan.Next()) {
    const std::string& arg = t.name;
    switch (t.kind) {
      case Token::kOperand:
        o.files.emplace_back(t.value);
        continue;
      case Token::kUnknown:
        return "unknown option '" + arg + "'";
      case Token::kUnwantedValue:
        return "option " + arg + " takes no value";
      case Token::kMissingValue:
        if (t.id == kName) return "option --name needs a template";
        if (t.id == kManifest) return "option --manifest needs a file name";
        if (t.id == kMaxSize) return "option --max-size needs a size";
        return "option " + arg + " needs a value";
      default:
        break;
    }
    const std::string text = t.value != nullptr ? t.value : "";
    switch (t.id) {
      case kHelp:
        o.help = true;
        break;
      case kRows:
      case kRowHeight:
      case kCols:
      case kColWidth:
      case kQuality:
      case kJobs: {
        int32_t n = 0;
        if (!ParseCount(text, n))
          return "option " + arg + " needs a whole number of at least 1, not '" + text + "'";
        if (t.id == kRows)
          o.rows = n, rows_given = true;
        else if (t.id == kRowHeight)
          o.row_height = n, row_height_given = true;
        else if (t.id == kCols)
          o.columns = n, cols_given = true;
        else if (t.id == kColWidth)
          o.column_width = n, col_width_given = true;
        else if (t.id == kJobs)
          o.jobs = n;
        else {
          if (n > 100) return "--quality must be from 1 to 100, not " + text;
          o.quality = n;
        }
        break;
      }
      case kSmart: {
        ex::SmartCutSettings smart = o.workflow.smart.value_or(ex::SmartCutSettings{});
        if (t.value != nullptr) {
          int32_t n = 0;
          if (!ParseSize(text, n) || n > 100)
            return "--smart=S needs a sensitivity from 0 to 100, not '" + text + "'";
          smart.sensitivity = n;
        }
        o.workflow.smart = smart;
        break;
      }
      case kSmartRange:
      case kSmartMargin:
      case kOverlap:
      case kFitWidth: {
        int32_t n = 0;
        if (!ParseSize(text, n) || (t.id == kFitWidth && n < 1))
          return "option " + arg + " needs a whole number of pixels, not '" + text + "'";
        if (t.id == kSmartRange)
          smart_range = n;
        else if (t.id == kSmartMargin)
          smart_margin = n;
        else if (t.id == kOverlap)
          o.workflow.overlap = n;
        else
          o.workflow.fit_width = n;
        break;
      }
      case kStitch:
        o.workflow.stitch = true;
        break;
      case kNaturalOrder:
        o.natural_order = true;
        break;
      case kName: {
        o.name_text = text;
        Result<ex::NameTemplate> names = ex::NameTemplate::Parse(o.name_text);
        if (!names.ok()) return "--name '" + o.name_text + "': " + names.status().reason();
        o.workflow.names = std::move(*names);
        break;
      }
      case kManifest:
        o.manifest = text;
        if (o.manifest.empty()) return "option --manifest needs a file name";
        break;
      case kMaxSize: {
        o.max_size_text = text;
        const auto bytes = ex::ParseByteSize(o.max_size_text);
        if (!bytes) return "--max-size needs a size like 500K or 2M, not '" + o.max_size_text + "'";
        o.workflow.max_bytes = *bytes;
        break;
      }
      case kRotate: {
        float angle = 0;
        if (!ParseAngle(text, angle))
          return "--rotate needs a number of degrees, not '" + text + "'";
        o.rotate = true;
        o.angle_text = text;
        break;
      }
      case kFormat: {
        const kit::FormatRow* row = kit::FindFormat(text);
        if (row == nullptr || !row->can_write)
          return "unknown format '" + text + "' (" + kit::WritableFormatNames() + ")";
        o.format = row->format;
        break;
      }
      case kOut:
        if (text.empty()) return "--out needs a folder";
        o.out = text;
        break;
      case kFlipH:
        o.flip_h = true;
        break;
      case kFlipV:
        o.flip_v = true;
        break;
      case kGrey:
        o.grey = true;
        break;
      case kQuiet:
        o.quiet = true;
        break;
      case kLossless:
        o.lossless = true;
        break;
      case kKeepOrientation:
        o.meta.keep_orientation = true;
        break;
      case kStrip:
        o.meta.strip = true;
        break;
    }
  }
  if (rows_given && row_height_given) return "use either --rows or --row-height, not both";
  if (cols_given && col_width_given) return "use either --cols or --col-width, not both";
  o.rows_by_pixels = row_height_given;
  o.columns_by_pixels = col_width_given;
  if (!o.help && o.files.empty()) return "no image files given";
  if ((smart_range || smart_margin) && !o.workflow.smart)
    return "--smart-range and --smart-margin need --smart";
  if (o.workflow.smart) {
    if (smart_range) o.workflow.smart->range = *smart_range;
    if (smart_margin) o.workflow.smart->margin = *smart_margin;
  }
  if (o.workflow.fit_width > 0 && !o.workflow.stitch) return "--fit-width needs --stitch";
  if (o.workflow.max_bytes > 0 &&
      !ex::TakesSizeBudget(o.format, ex::WriteSettingsOf(o.format, o.quality)))
    return "--max-size applies to " + kit::NamesTaking(kit::kTakesQuality) + " slices only";
  if (o.lossless && (kit::RowOf(o.format).options & kit::kTakesLossless) == 0)
    return "--lossless applies to " + kit::NamesTaking(kit::kTakesLossless) + " only";
  if (o.lossless && o.workflow.max_bytes > 0) return "--max-size applies to lossy slices only";
  if (o.natural_order) tamberlo::intake::SortNaturally(o.files);
  if (o.workflow.names) {
    // Refused before anything is written: a template that gives some
    // source an unsafe name.
    for (const std::string& file : o.files) {
      ex::NameFields fields;
      fields.base = tamberlo::intake::GetNamePart(file, tamberlo::intake::kBaseName);
      fields.stem = ex::StemOf(file);
      fields.row = fields.col = fields.n = 1;
      const std::string name =
          o.workflow.names->Render(fields) + "." + kit::RowOf(o.format).extension;
      if (Status safe = ex::CheckSliceName(o.workflow.names->Render(fields)); !safe.ok())
        return "--name '" + o.name_text + "' for '" + file + "': " + safe.reason();
      if (Status safe = ex::CheckSliceName(name); !safe.ok())
        return "--name '" + o.name_text + "' for '" + file + "': " + safe.reason();
      if (o.workflow.stitch) break;
    }
  }
  return {};
}

class FixedSettings : public ex::ExportSettings {
 public:
  explicit FixedSettings(const Options& o) : o_(o) {}
  int32_t RowCount() override { return o_.rows; }
  int32_t ColumnCount() override { return o_.columns; }
  int32_t RowHeight() override { return o_.row_height; }
  int32_t ColumnWidth() override { return o_.column_width; }
  ex::CutMode RowMode() override {
    return o_.rows_by_pixels ? ex::CutMode::kPixels : ex::CutMode::kCount;
  }
  ex::CutMode ColumnMode() override {
    return o_.columns_by_pixels ? ex::CutMode::kPixels : ex::CutMode::kCount;
  }
  bool MirrorHorizontal() override { return o_.flip_h; }
  bool MirrorVertical() override { return o_.flip_v; }
  bool RotateSlices() override { return o_.rotate; }
  std::string AngleText() override { return o_.angle_text; }
  bool Grey() override { return o_.grey; }
  kit::Format OutputFormat() override { return o_.format; }
  int Quality() override { return o_.quality; }
  bool ToSourceFolder() override { return o_.out.empty(); }
  int64_t FileCount() override { return static_cast<int64_t>(o_.files.size()); }
  std::string FileAt(int64_t position) override {
    return o_.files[static_cast<size_t>(position - 1)];
  }

 private:
  const Options& o_;
};

// The progress bar on stderr when it is a terminal (redrawn in place at
// most ten times a second, its last state left on its own line at the end),
// and the failures as they happen.
class TerminalHooks : public ex::ExportHooks {
 public:
  TerminalHooks(const Options& o, bool bar) : o_(o), bar_(bar) {}

  std::string AskOutputFolder() override { return o_.out; }

  void OpenProgress() override { start_ = std::chrono::steady_clock::now(); }

  void AfterSlice(const ex::ExportProgress& p) override { Update(p); }
  void Progressed(const ex::ExportProgress& p) override { Update(p); }

  void CloseProgress() override {
    if (bar_ && seen_) Draw("\n");
    drawn_ = false;
    if (empty_slices_ > 0) {
      std::fprintf(
          stderr,
          "tamberlo-cli: %lld slices have no pixels (more pieces than pixels) and were not "
          "written, the first '%s'\n",
          static_cast<long long>(empty_slices_), first_empty_.c_str());
    }
  }

  void SourceFailed(const ex::SourceFailure& f) override {
    ClearBar();
    std::fprintf(stderr, "tamberlo-cli: skipped '%s': %s\n", f.path.c_str(), f.reason.c_str());
  }

  void SliceFailed(const ex::SliceFailure& f) override {
    if (f.no_pixels) {  // told once, at the end
      if (empty_slices_ == 0) first_empty_ = f.path;
      empty_slices_ += f.count;
      return;
    }
    ClearBar();
    if (f.count == 1) {
      std::fprintf(stderr, "tamberlo-cli: could not write '%s': %s\n", f.path.c_str(),
                   f.reason.c_str());
    } else {
      std::fprintf(stderr, "tamberlo-cli: %lld slices from '%s' on not written: %s\n",
                   static_cast<long long>(f.count), f.path.c_str(), f.reason.c_str());
    }
  }

 private:
  void Update(const ex::ExportProgress& p) {
    if (!bar_) return;
    last_ = p;
    seen_ = true;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - last_draw_ < std::chrono::milliseconds(100)) return;
    last_draw_ = now;
    Draw("");
  }

  // The line for the last progress over what was drawn before (unless it
  // is on the terminal already), then `end`.
  void Draw(const char* end) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    int columns = 80;
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) columns = size.ws_col;
    const std::string line = ProgressLine(last_, seconds, columns);
    if (!drawn_ || line != drawn_line_) std::fputs(("\r" + line + "\033[K").c_str(), stderr);
    std::fputs(end, stderr);
    std::fflush(stderr);
    drawn_line_ = line;
    drawn_ = true;
  }

  void ClearBar() {
    if (!drawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
  }

  const Options& o_;
  bool bar_;
  bool drawn_ = false;  // a line is on the terminal's last line
  std::string drawn_line_;
  bool seen_ = false;   // a progress has been told
  ex::ExportProgress last_;
  int64_t empty_slices_ = 0;
  std::string first_empty_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_draw_{};
};

// Makes the folder and its missing parents; an empty text on success.
std::string MakeFolder(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? std::string() : "not a folder";
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return std::strerror(errno);
  }
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "not a folder";
  return {};
}

}  // namespace

int RunSlice(int argc, char** argv) {
  Options options;
  if (const std::string error = Parse(argc, argv, options); !error.empty())
    return UsageError(error);
  if (options.help) {
    PrintSliceUsage(stdout);
    return kExitOk;
  }
  if (!options.out.empty()) {
    if (const std::string error = MakeFolder(options.out); !error.empty()) {
      std::fprintf(stderr, "tamberlo-cli: cannot use the output folder '%s': %s\n",
                   options.out.c_str(), error.c_str());
      return kExitFailed;
    }
  }

  const auto start = std::chrono::steady_clock::now();
  FixedSettings settings(options);
  TerminalHooks hooks(options, !options.quiet && isatty(STDERR_FILENO) == 1);
  ex::ExportOptions run_options;
  run_options.fixed_settings = true;
  run_options.jobs = options.jobs;
  run_options.stop = &g_interrupted;
  run_options.workflow = options.workflow;
  run_options.meta = options.meta;
  run_options.lossless = options.lossless;
  ex::Manifest manifest;
  if (!options.manifest.empty()) {
    manifest.format = kit::RowOf(options.format).text;
    run_options.workflow.manifest = &manifest;
    run_options.workflow.manifest_path = options.manifest;
  }

  g_interrupted.store(false);
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // a second Ctrl-C ends the process at once
  sigaction(SIGINT, &action, &previous);
  ex::ExportRun run(settings, hooks, run_options);
  const ex::ExportSummary summary = run.Run();
  sigaction(SIGINT, &previous, nullptr);

  const bool interrupted = g_interrupted.load();
  bool manifest_failed = false;
  if (!options.manifest.empty()) {
    std::ofstream out(options.manifest, std::ios::binary | std::ios::trunc);
    out << ex::ManifestToJson(manifest);
    out.close();
    if (!out) {
      std::fprintf(stderr, "tamberlo-cli: could not write the manifest '%s'\n",
                   options.manifest.c_str());
      manifest_failed = true;
    }
  }
  if (!options.quiet) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string line = std::to_string(summary.slices_written) + " slices written, " +
                       std::to_string(summary.sources_failed) + " sources failed";
    if (summary.slices_failed > 0)
      line += ", " + std::to_string(summary.slices_failed) + " slices failed";
    if (!summary.renamed.empty())
      line += ", " + std::to_string(summary.renamed.size()) + " sources renamed";
    if (options.workflow.max_bytes > 0) {
      line += ", " + std::to_string(summary.slices_lowered) + " slices below quality " +
              std::to_string(options.quality) + " to fit " + options.max_size_text;
      if (summary.slices_lowered > 0)
        line += " (lowest " + std::to_string(summary.lowest_quality) + ")";
    }
    char time_text[32];
    std::snprintf(time_text, sizeof time_text, ", %.2f s", seconds);
    line += time_text;
    if (interrupted) line += " (interrupted)";
    std::printf("%s\n", line.c_str());
    for (const ex::RenamedSource& r : summary.renamed)
      std::printf("renamed: '%s' writes %s_ROW_COL (%s_ROW_COL is an earlier source's)\n",
                  r.path.c_str(), r.base.c_str(), r.usual.c_str());
    for (const std::string& note : summary.notes) std::printf("note: %s\n", note.c_str());
    std::fflush(stdout);
  }
  if (interrupted) return kExitInterrupted;
  return summary.sources_failed > 0 || summary.slices_failed > 0 || manifest_failed ? kExitFailed
                                                                                    : kExitOk;
}

}  // namespace tamberlo::cli
