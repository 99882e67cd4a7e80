// The ways an export runs, chosen by ExportRun::Run from its options; each
// reads its settings, walks the file list and ends through the run frame.
#pragma once

#include "export/export_run.h"
#include "export/run_frame.h"

namespace tamberlo::exporter {

// Live settings (the desktop tool): live_run.cpp.
ExportSummary RunLive(ExportSettings& settings, RunFrame& frame);

// Fixed settings, read row strip by row strip (the command line):
// streaming_run.cpp.
ExportSummary RunStreaming(ExportSettings& settings, RunFrame& frame);

// Fixed settings, each source decoded whole first, in memory or through
// files: the reference the streaming run is compared with (reference_run.cpp).
ExportSummary RunWholeDecode(ExportSettings& settings, RunFrame& frame);

}  // namespace tamberlo::exporter
