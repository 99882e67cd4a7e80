#include "export/episode_budget.h"

#include <algorithm>
#include <cmath>

#include "export/manifest.h"

namespace tamberlo::exporter {

namespace {

// The log of the percentage by which a JPEG quality scales the quantizing
// tables (5000 / q below 50, 200 - 2q from there; at least 1).
double ScaleLog(int quality) {
  const double scale = quality < 50 ? 5000.0 / quality : 200.0 - 2.0 * quality;
  return std::log(std::max(scale, 1.0));
}

// The quality whose scale's log is nearest x (rounded up).
int QualityOfScaleLog(double x) {
  const double scale = std::exp(x);
  const double quality = scale > 100.0 ? 5000.0 / scale : (200.0 - scale) / 2.0;
  return static_cast<int>(std::ceil(std::clamp(quality, 1.0, 100.0)));
}

}  // namespace

EpisodeOutcome RunWithinEpisode(const SliceRequest& request, ExportHooks& hooks,
                                const RunControl& control) {
  EpisodeOutcome outcome;
  const uint64_t budget = request.episode_bytes;
  const Manifest empty_manifest = control.manifest ? *control.manifest : Manifest();
  SliceRequest r = request;
  ExportSummary last;
  int last_quality = 0;
  auto run_at = [&](int quality) {
    r.quality = quality;
    if (control.manifest != nullptr) *control.manifest = empty_manifest;
    ExportRun run(r, hooks, control);
    last = run.Run();
    last_quality = quality;
    ++outcome.runs;
  };
  // A run the search cannot build on: failures, or a stop.
  auto broken = [&] {
    return last.aborted || last.cancelled || last.sources_failed > 0 || last.slices_failed > 0 ||
           (control.stop != nullptr && control.stop->load());
  };
  auto finish = [&](bool over) {
    outcome.summary = last;
    outcome.quality = last_quality;
    outcome.over = over;
    return outcome;
  };

  run_at(request.quality);
  if (broken() || last.bytes_written <= budget) return finish(false);
  // hi: the lowest quality known to be over; lo: the highest known to fit
  // (0: none yet). The total size is close to a straight line in the log
  // of the quality's table scale (ScaleLog), so each probe is guessed on
  // the line through the sizes at lo (none: 0 bytes at quality 1) and hi;
  // when a probe has not halved the gap, the next one halves it, which
  // keeps the count of runs bounded.
  int hi = request.quality;
  uint64_t hi_bytes = last.bytes_written;
  int lo = 0;
  uint64_t lo_bytes = 0;
  bool halve = false;
  while (hi - lo > 1) {
    int quality = (lo + hi) / 2;
    if (!halve && hi_bytes > lo_bytes) {
      const double x_lo = ScaleLog(std::max(lo, 1));
      const double x_hi = ScaleLog(hi);
      const double x = x_hi + (x_lo - x_hi) * static_cast<double>(hi_bytes - budget) /
                                  static_cast<double>(hi_bytes - lo_bytes);
      quality = QualityOfScaleLog(x);
    }
    quality = std::clamp(quality, lo + 1, hi - 1);
    const int gap = hi - lo;
    run_at(quality);
    if (broken()) return finish(false);
    if (last.bytes_written <= budget) {
      lo = quality;
      lo_bytes = last.bytes_written;
    } else {
      hi = quality;
      hi_bytes = last.bytes_written;
    }
    halve = (hi - lo) * 2 > gap;
  }
  if (lo == 0) return finish(true);  // quality 1 was over
  if (last_quality != lo) {
    run_at(lo);
    if (broken()) return finish(false);
  }
  return finish(last.bytes_written > budget);
}

}  // namespace tamberlo::exporter
