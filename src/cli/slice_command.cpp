// tamberlo-cli slice FILE... [options]
//
// The slicing engine without a window: the settings come from the options
// and stay fixed for the run; in pixel mode each source's count comes from
// its own size by the ceiling rule. Exit codes: 0 every slice written; 1 a
// source could not be read or a slice or container not written; 2 usage error; 130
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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/option_table.h"
#include "cli/progress_line.h"
#include "cli/slice_options.h"
#include "export/episode_budget.h"
#include "export/export_run.h"
#include "export/formats.h"
#include "export/manifest.h"
#include "export/name_template.h"
#include "export/presets.h"
#include "export/size_budget.h"
#include "intake/names.h"
#include "intake/natural_order.h"
#include "pack/pack_step.h"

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
  std::fputs(
      "Usage: tamberlo-cli slice FILE... [options]\n"
      "\n"
      "Cuts each image into rows along its height and columns across its width and\n"
      "writes every slice as BASE_ROW_COL.EXT (BASE: the file name up to its first\n"
      "dot; EXT: the format in capitals), next to its source or into --out. When\n"
      "several files write into the same folder under the same BASE, each of them\n"
      "takes its name without the last extension as BASE, with -2, -3 ... added\n"
      "where that is taken too; the summary names the files renamed so.\n"
      "\n",
      out);
  std::fputs(OptionHelp(DocsOf(SliceOptionTable())).c_str(), out);
  std::fputs(
      "\n"
      "Exit status: 0 every slice (and container) written, 1 some source, slice or\n"
      "container failed, 2 usage error, 130 interrupted (Ctrl-C: no new row starts; a second "
      "Ctrl-C ends at once).\n",
      out);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "tamberlo-cli: slice: %s (try 'tamberlo-cli slice --help')\n",
               message.c_str());
  return kExitUsage;
}

// Parses the arguments into the request; an empty text on success, else the
// usage error.
// With --preset the options are read twice: once to find the preset, then
// over the preset's values, so that the options given win.
std::string Parse(int argc, char** argv, SliceInvocation& invocation) {
  std::vector<std::string> files;
  const std::string error = ParseOptions(argc, argv, SliceOptionTable(), invocation, files);
  if (!error.empty()) return error;
  if (const ex::Preset* preset = ex::FindPreset(invocation.request.preset)) {
    const SliceInvocation given = std::move(invocation);
    invocation = SliceInvocation();
    ex::ApplyPreset(*preset, invocation.request);
    files.clear();
    if (std::string again = ParseOptions(argc, argv, SliceOptionTable(), invocation, files);
        !again.empty())
      return again;
    ex::SliceRequest& request = invocation.request;
    // A format given that takes no quality (or --lossless) drops the
    // preset's budgets, and cuts given drop its smart cuts.
    if (request.lossless ||
        !ex::TakesSizeBudget(request.format,
                             ex::WriteSettingsOf(request.format, request.quality))) {
      if (given.request.max_bytes == 0) {
        request.max_bytes = 0;
        request.max_size_text.clear();
      }
      if (given.request.episode_bytes == 0) {
        request.episode_bytes = 0;
        request.episode_text.clear();
      }
    }
    if (!given.request.cuts.empty() && !given.request.smart.on) request.smart = ex::SmartRequest();
  }
  invocation.request.files = std::move(files);
  if (invocation.help) return {};
  return Validate(invocation.request).reason();
}

// The progress bar on stderr when it is a terminal (redrawn in place at
// most ten times a second, its last state left on its own line at the end),
// and the failures as they happen.
class TerminalHooks : public ex::ExportHooks {
 public:
  explicit TerminalHooks(bool bar) : bar_(bar) {}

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

  void StepFailed(const ex::SourceFailure& f) override {
    ClearBar();
    std::fprintf(stderr, "tamberlo-cli: could not write '%s': %s\n", f.path.c_str(),
                 f.reason.c_str());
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

  bool bar_;
  bool drawn_ = false;  // a line is on the terminal's last line
  std::string drawn_line_;
  bool seen_ = false;  // a progress has been told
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
  SliceInvocation invocation;
  if (const std::string error = Parse(argc, argv, invocation); !error.empty())
    return UsageError(error);
  if (invocation.help) {
    PrintSliceUsage(stdout);
    return kExitOk;
  }
  const ex::SliceRequest& request = invocation.request;
  if (!request.out.empty()) {
    if (const std::string error = MakeFolder(request.out); !error.empty()) {
      std::fprintf(stderr, "tamberlo-cli: cannot use the output folder '%s': %s\n",
                   request.out.c_str(), error.c_str());
      return kExitFailed;
    }
  }

  const auto start = std::chrono::steady_clock::now();
  TerminalHooks hooks(!invocation.quiet && isatty(STDERR_FILENO) == 1);
  ex::Manifest manifest;
  manifest.format = kit::RowOf(request.format).text;
  ex::RunControl control;
  control.stop = &g_interrupted;
  control.manifest = &manifest;
  const std::unique_ptr<ex::SourceStep> pack_step = pack::PackStepFor(request);
  control.step = pack_step.get();

  g_interrupted.store(false);
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // a second Ctrl-C ends the process at once
  sigaction(SIGINT, &action, &previous);
  std::optional<ex::EpisodeOutcome> episode;
  ex::ExportSummary summary;
  if (request.episode_bytes > 0) {
    episode = ex::RunWithinEpisode(request, hooks, control);
    summary = episode->summary;
  } else {
    ex::ExportRun run(request, hooks, control);
    summary = run.Run();
  }
  sigaction(SIGINT, &previous, nullptr);
  const bool episode_over = episode && episode->over;
  if (episode_over)
    std::fprintf(stderr,
                 "tamberlo-cli: the slices come to %s in all even at quality %d, over "
                 "--max-total %s\n",
                 ex::ByteSizeText(summary.bytes_written).c_str(), episode->quality,
                 request.episode_text.c_str());

  const bool interrupted = g_interrupted.load();
  bool manifest_failed = false;
  if (!request.manifest_path.empty()) {
    std::ofstream out(request.manifest_path, std::ios::binary | std::ios::trunc);
    out << ex::ManifestToJson(manifest);
    out.close();
    if (!out) {
      std::fprintf(stderr, "tamberlo-cli: could not write the manifest '%s'\n",
                   request.manifest_path.c_str());
      manifest_failed = true;
    }
  }
  if (!invocation.quiet) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // With --pack-only the slices went into the containers alone.
    std::string line = std::to_string(summary.slices_written) +
                       (request.publish.pack_only ? " slices packed, " : " slices written, ") +
                       std::to_string(summary.sources_failed) + " sources failed";
    if (summary.slices_failed > 0)
      line += ", " + std::to_string(summary.slices_failed) + " slices failed";
    if (pack_step) {
      line += ", " + std::to_string(summary.step_outputs.size()) + " containers written";
      if (summary.steps_failed > 0)
        line += ", " + std::to_string(summary.steps_failed) + " containers failed";
    }
    if (!summary.renamed.empty())
      line += ", " + std::to_string(summary.renamed.size()) + " sources renamed";
    const int quality = episode ? episode->quality : request.quality;
    if (request.max_bytes > 0) {
      line += ", " + std::to_string(summary.slices_lowered) + " slices below quality " +
              std::to_string(quality) + " to fit " + request.max_size_text;
      if (summary.slices_lowered > 0)
        line += " (lowest " + std::to_string(summary.lowest_quality) + ")";
    }
    char time_text[32];
    std::snprintf(time_text, sizeof time_text, ", %.2f s", seconds);
    line += time_text;
    if (interrupted) line += " (interrupted)";
    std::printf("%s\n", line.c_str());
    if (!request.preset.empty()) std::printf("%s\n", ex::PresetSummary(request).c_str());
    if (episode)
      std::printf("in all: %s (at most %s) at quality %d, %d runs\n",
                  ex::ByteSizeText(summary.bytes_written).c_str(), request.episode_text.c_str(),
                  episode->quality, episode->runs);
    for (const ex::RenamedSource& r : summary.renamed)
      std::printf("renamed: '%s' writes %s_ROW_COL (%s_ROW_COL is shared with another source)\n",
                  r.path.c_str(), r.base.c_str(), r.usual.c_str());
    for (const std::string& note : summary.notes) std::printf("note: %s\n", note.c_str());
    std::fflush(stdout);
  }
  if (interrupted) return kExitInterrupted;
  return summary.sources_failed > 0 || summary.slices_failed > 0 || summary.steps_failed > 0 ||
                 manifest_failed || episode_over
             ? kExitFailed
             : kExitOk;
}

}  // namespace tamberlo::cli
