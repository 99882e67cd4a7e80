// The episode budget: one run's slices together at most a number of bytes.
// The run is made at the request's quality; when its slices are larger in
// all, it is made again with every slice's quality lowered alike, the
// quality searched (guesses from the sizes, halving when they do not
// narrow the search fast) for the highest at which the slices fit. The last run's slices are those
// left.
#pragma once

#include <cstdint>

#include "export/export_run.h"
#include "export/slice_request.h"

namespace tamberlo::exporter {

struct EpisodeOutcome {
  ExportSummary summary;  // of the run whose slices are left
  int quality = 0;        // the quality they were written at (at most)
  int runs = 0;           // runs made
  // Even quality 1 does not fit: summary.bytes_written is the size reached.
  bool over = false;
};

// Runs the request (its episode_bytes set; checked with Validate) under
// its episode budget. A run that fails a source or slice, or stops, ends
// the search with its summary.
EpisodeOutcome RunWithinEpisode(const SliceRequest& request, ExportHooks& hooks,
                                const RunControl& control);

}  // namespace tamberlo::exporter
