// What the window tells of an export: the progress bar's position while it
// runs; when it ends, the one-line result the information line shows (how
// many slices were written and where, what failed, naming the first source
// that could not be read and the first slice that could not be written
// with their reasons, and whether the folder could not be shown), and the
// same in full, every failure on a line of its own, for the details dialog.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "export/export_run.h"

namespace tamberlo::app {

// A source, container or slice that failed, with its reason.
struct FailedItem {
  std::string path;
  std::string reason;  // empty for slices without pixels
  int64_t count = 1;   // slices without pixels are told together
  bool no_pixels = false;
};

struct ExportOutcome {
  exporter::ExportSummary summary;
  int64_t empty_slices = 0;          // slices that fell where the image has no pixels
  std::string first_failed_source;   // path of the first source that could not be read
  std::string first_failed_reason;   // and why
  bool folder_shown = true;          // false when the file browser could not be opened
  std::vector<FailedItem> failures;  // in the order the run told them
  std::string folder_to_open;        // the folder the run would show at its end
  bool packed = false;               // the run put the slices into containers
  bool over_budget = false;          // the slices exceed the total size budget even at quality 1
};

// The bar's position (0 to 100) as the command line draws its bar: the rows
// read weigh nine tenths and the slices made one tenth while rows are
// counted, else the slices made alone.
int ProgressShare(const exporter::ExportProgress& progress);

// Slices that failed in a folder no file can be created in take that as
// their reason ("read-only folder", "the folder does not exist"), in place
// of the writer's general one.
void ExplainFailures(ExportOutcome& outcome);

// Empty when the run was cancelled before it began (no output folder).
// Containers are counted (and the first named) after the slices.
QString ExportResultLine(const ExportOutcome& outcome);
// The result line, then every failure on a line of its own: the file name,
// the folder, the reason. Empty as the line is.
QString ExportResultDetails(const ExportOutcome& outcome);

}  // namespace tamberlo::app
