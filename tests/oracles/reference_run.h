// The whole-decode run, the reference for fixed settings: each source
// decoded whole by the slicer (in memory, or through files) before its
// slices are cut, the slices spread over the work queue. The tests hold the
// streamed run of the command line to the files it writes.
#pragma once

#include "export/export_run.h"
#include "export/run_frame.h"
#include "export/whole_source.h"

namespace tamberlo::oracles {

// Reads the settings once as the streamed run does (ReadFixedPlan), then
// walks the file list.
exporter::ExportSummary RunWholeDecode(exporter::ExportSettings& settings,
                                       exporter::RunFrame& frame, exporter::WholeSlicer& slicer);

}  // namespace tamberlo::oracles
