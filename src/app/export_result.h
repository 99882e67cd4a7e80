// The one-line result the information line shows when an export ends: how
// many slices were written and where, what failed (naming the first source
// that could not be read), and whether the folder could not be shown.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "export/export_run.h"

namespace tamberlo::app {

struct ExportOutcome {
  exporter::ExportSummary summary;
  int64_t empty_slices = 0;         // slices that fell where the image has no pixels
  std::string first_failed_source;  // path of the first source that could not be read
  std::string first_failed_reason;  // and why
  bool folder_shown = true;         // false when the file browser could not be opened
};

// Empty when the run was cancelled before it began (no output folder).
QString ExportResultLine(const ExportOutcome& outcome);

}  // namespace tamberlo::app
