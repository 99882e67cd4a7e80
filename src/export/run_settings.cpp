// The settings as a run reads them.
#include "export/run_settings.h"

#include <algorithm>

#include "intake/names.h"
#include "settings/rules.h"

namespace tamberlo::exporter {

SliceProcessing ReadProcessing(ExportSettings& s) {
  SliceProcessing processing;
  // Stored as 1 or 0 rather than as bools.
  processing.mirror_horizontal = s.MirrorHorizontal() ? 1 : 0;
  processing.mirror_vertical = s.MirrorVertical() ? 1 : 0;
  processing.rotate = s.RotateSlices();
  // The angle text is read only when rotation is on. With rotation off the angle is 0, whatever
  // the text says.
  processing.angle = processing.rotate ? settings::TextToAngle(s.AngleText()) : 0.0f;
  processing.grey = s.Grey();
  return processing;
}

FixedPlan ReadFixedPlan(ExportSettings& s) {
  FixedPlan plan;
  plan.row_mode = s.RowMode();
  plan.column_mode = s.ColumnMode();
  plan.row_count = s.RowCount();
  plan.column_count = s.ColumnCount();
  plan.row_height = s.RowHeight();
  plan.column_width = s.ColumnWidth();
  plan.processing = ReadProcessing(s);
  plan.format = s.OutputFormat();
  plan.quality = s.Quality();
  plan.extension = kit::RowOf(plan.format).extension;
  plan.to_source_folder = s.ToSourceFolder();
  // FileAt is 1-based, so files 1 to FileCount() are taken in order.
  for (int64_t i = 1, n = s.FileCount(); i <= n; ++i) plan.files.push_back(s.FileAt(i));
  return plan;
}

SourceGrid GridOf(const FixedPlan& plan, int32_t width, int32_t height) {
  SourceGrid grid;
  // In pixel mode a row height taller than the picture shrinks to the picture's height (300 on a
  // 200-row picture gives 200). In count mode row_height is passed on unchanged.
  grid.row_pixels =
      plan.row_mode == CutMode::kPixels ? std::min(plan.row_height, height) : plan.row_height;
  grid.column_pixels =
      plan.column_mode == CutMode::kPixels ? std::min(plan.column_width, width) : plan.column_width;
  // Pixel mode derives the count from the picture's own size, so sources of different sizes get
  // different grids.
  grid.rows = plan.row_mode == CutMode::kCount ? plan.row_count
                                               : settings::LinkedValue(height, grid.row_pixels);
  grid.columns = plan.column_mode == CutMode::kCount
                     ? plan.column_count
                     : settings::LinkedValue(width, grid.column_pixels);
  return grid;
}

bool OpenFixedRun(FixedPlan& plan, RunFrame& frame, std::string* folder) {
  frame.source_count = static_cast<int64_t>(plan.files.size());
  // Only when both directions count pieces is the total known before any source is opened: 3 rows,
  // 4 columns and 5 files give 60. The product is taken in double, and pixel mode leaves the total
  // untouched.
  if (plan.row_mode == CutMode::kCount && plan.column_mode == CutMode::kCount)
    frame.SetTotal(static_cast<double>(plan.row_count) * plan.column_count * frame.source_count);
  // On a cancel, nothing is guarded or planned.
  if (!frame.Open(plan.to_source_folder, folder)) return false;
  for (const std::string& file : plan.files) frame.guard.Add(file);
  std::vector<std::string> folders;
  for (size_t i = 0; i < plan.files.size(); ++i) {
    PlannedSource& source = plan.sources.emplace_back();
    source.position = static_cast<int64_t>(i) + 1;
    source.path = plan.files[i];
    // Each source writes either next to itself or into the one chosen folder.
    source.folder = plan.to_source_folder ? intake::FolderOf(source.path) : *folder;
    folders.push_back(FolderIdentity(source.folder));
  }
  // folders runs parallel to files, so names[i] belongs to sources[i].
  const std::vector<SliceBase> names = PlanSliceBases(plan.files, folders);
  for (size_t i = 0; i < names.size(); ++i) plan.sources[i].name = names[i];
  return true;
}

ExportSummary FinishFixedRun(RunFrame& frame, const std::string& folder) {
  // Stopped covers both the abort button and the caller's stop flag.
  if (frame.Stopped()) frame.summary.aborted = true;
  return frame.Finish(folder);
}

}  // namespace tamberlo::exporter
