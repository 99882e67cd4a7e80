// The live run (the desktop tool): one thread, every setting read anew where
// the run needs it (counts at every use, pixel sizes once at the start,
// modes per strip and slice, processing, format and quality per slice), the
// hooks called after every slice, and the abort test at the start of every
// row: the total slice count no longer matching the counts and the list.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "convert/kit_image.h"
#include "export/grid_walk.h"
#include "export/run_settings.h"
#include "export/runs.h"
#include "export/slice_names.h"
#include "export/whole_source.h"
#include "intake/names.h"

namespace tamberlo::exporter {

ExportSummary RunLive(ExportSettings& s, RunFrame& frame, WholeSlicer& slicer) {
  const double r0 = s.RowCount();
  const double c0 = s.ColumnCount();
  const int64_t f0 = s.FileCount();
  frame.SetTotal(r0 * c0 * static_cast<double>(f0));
  if (frame.abort_requested.load()) frame.total.store(0);
  const int32_t row_height = s.RowHeight();
  const int32_t column_width = s.ColumnWidth();

  std::string folder;
  const bool to_source_folder = s.ToSourceFolder();
  if (!frame.Open(to_source_folder, &folder)) return frame.summary;
  const std::string extension = kit::RowOf(s.OutputFormat()).extension;
  frame.source_count = f0;
  // The base names, decided for the list and the folders as they are now.
  std::vector<std::string> files;
  std::vector<std::string> folders;
  for (int64_t i = 1; i <= f0; ++i) {
    files.push_back(s.FileAt(i));
    frame.guard.Add(files.back());
    folders.push_back(FolderIdentity(to_source_folder ? intake::FolderOf(files.back()) : folder));
  }
  const std::vector<SliceBase> names = PlanSliceBases(files, folders);

  for (int64_t i = 1; i <= f0; ++i) {
    if (i > s.FileCount()) {
      frame.SourceFailed(i, std::string(),
                         Failed(StatusCode::kNotAFile, "the file list has no such entry any more"));
      continue;
    }
    auto source = std::make_shared<Source>();
    source->position = i;
    source->path = s.FileAt(i);
    // An entry changed since the start keeps its usual base name.
    const size_t n = static_cast<size_t>(i - 1);
    const SliceBase name = source->path == files[n] ? names[n] : SliceBase{};
    source->base =
        name.Renamed() ? name.base : intake::GetNamePart(source->path, intake::kBaseName);
    frame.SourceVisited(i, source->path, name);
    Status loaded;
    frame.hooks.RunStep([&] { loaded = slicer.Load(*source, frame.options.meta); });
    if (!loaded.ok()) {
      frame.SourceFailed(i, source->path, loaded);
      continue;
    }
    const int32_t width = source->width;
    const int32_t height = source->height;
    const int64_t rows = s.RowCount();
    kit::KitImage scratch;
    int64_t j = 1;
    while (j <= rows) {
      if (s.ToSourceFolder())
        folder = intake::FolderOf(i <= s.FileCount() ? s.FileAt(i) : source->path);
      if (frame.options.stop != nullptr && frame.options.stop->load()) frame.Abort();
      // The abort test: the total no longer matches the counts and the list.
      const double product = static_cast<double>(s.RowCount()) *
                             static_cast<double>(s.ColumnCount()) *
                             static_cast<double>(s.FileCount());
      if (std::fabs(static_cast<double>(frame.total.load()) - product) > 0.0000001) {
        frame.summary.aborted = true;
        break;
      }
      // The step from row j, by the mode and the count as they are now.
      const CutMode row_mode = s.RowMode();
      const PieceStep row = StepFrom(row_mode, height, s.RowCount(), row_height, j);
      if (row.empty()) {
        const int64_t next = std::min(row.next(), rows + 1);
        const int64_t columns = std::max<int64_t>(0, s.ColumnCount());
        frame.RecordEmpty(SlicePath(folder, source->base, j, 1, extension), (next - j) * columns);
        j = std::max(next, j + 1);
        continue;
      }
      slicer.BeginRow(*source, row.span);
      const int64_t columns = s.ColumnCount();
      int64_t k = 1;
      while (k <= columns) {
        const CutMode column_mode = s.ColumnMode();
        const PieceStep column = StepFrom(column_mode, width, s.ColumnCount(), column_width, k);
        if (column.empty()) {
          const int64_t next = std::min(column.next(), columns + 1);
          frame.RecordEmpty(SlicePath(folder, source->base, j, k, extension), next - k);
          k = std::max(next, k + 1);
          continue;
        }
        SliceJob job;
        job.source = source;
        job.rows = row.span;
        job.columns = column.span;
        job.path = SlicePath(folder, source->base, j, k, extension);
        job.processing = ReadProcessing(s);
        job.format = s.OutputFormat();
        job.quality = s.Quality();
        Status outcome;
        frame.hooks.RunStep([&] { outcome = slicer.Write(job, frame.guard, scratch); });
        frame.Record(job.path, outcome);
        ++k;
      }
      ++j;
    }
    frame.SourceDone();
  }
  return frame.Finish(folder);
}

}  // namespace tamberlo::exporter
