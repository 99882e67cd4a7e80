// The ways an export runs, chosen by ExportRun::Run from its options; each
// reads its settings, walks the file list and ends through the run frame.
#pragma once

#include "export/export_run.h"
#include "export/run_frame.h"
#include "export/whole_source.h"

namespace tamberlo::exporter {

// Live settings (the desktop tool), each source decoded whole and its
// slices written by the slicer (ExportRun: InMemorySlicer): live_run.cpp.
ExportSummary RunLive(ExportSettings& settings, RunFrame& frame, WholeSlicer& slicer);

// Fixed settings, read row strip by row strip (the command line):
// streaming_run.cpp.
ExportSummary RunStreaming(ExportSettings& settings, RunFrame& frame);

}  // namespace tamberlo::exporter
