// The progress bar of 'tamberlo-cli slice' on a terminal, as one line of
// text made from the run's progress, the time it has run and the width of
// the terminal:
//   [#####.....]  43 %  rows 86,000/200,000  slices 17/40  12.3 krows/s  ETA 2 s
// "file 3/10" comes before the rows when there are several sources (the
// rows are the ones of the source being read); the rate and the time left
// come after two seconds. The share done weighs the rows read of all
// sources 90 % and the slices done 10 %, each of its total where known.
#pragma once

#include <string>

#include "export/export_run.h"

namespace tamberlo::cli {

// Seconds of running before the rate and the time left are shown.
constexpr double kRateAfterSeconds = 2.0;

// The line, at most columns - 1 characters (a line filling the terminal
// would wrap): the bar narrows from 30 to 10 marks, then the time left,
// the rate, the file and the rows are left out in that order, then the
// bar, and what is still too long is cut.
std::string ProgressLine(const exporter::ExportProgress& progress, double elapsed_seconds,
                         int columns);

}  // namespace tamberlo::cli
