// The export's settings held in plain fields that a test sets, read by the
// export run as it reads the desktop tool's controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/format_table.h"
#include "export/export_run.h"

namespace tamberlo::test {

class FakeSettings : public exporter::ExportSettings {
 public:
  int32_t rows = 1, columns = 1, row_height = 0, column_width = 0;
  exporter::CutMode row_mode = exporter::CutMode::kCount, column_mode = exporter::CutMode::kCount;
  bool mirror_h = false, mirror_v = false, rotate = false, grey = false;
  std::string angle = "0";
  kit::Format format = kit::Format::kJpeg;
  int quality = 100;
  bool to_source_folder = true;
  std::vector<std::string> files;
  // How often the run has read the row count so far.
  int reads_of_row_count = 0;

  int32_t RowCount() override { return ++reads_of_row_count, rows; }
  int32_t ColumnCount() override { return columns; }
  int32_t RowHeight() override { return row_height; }
  int32_t ColumnWidth() override { return column_width; }
  exporter::CutMode RowMode() override { return row_mode; }
  exporter::CutMode ColumnMode() override { return column_mode; }
  bool MirrorHorizontal() override { return mirror_h; }
  bool MirrorVertical() override { return mirror_v; }
  bool RotateSlices() override { return rotate; }
  std::string AngleText() override { return angle; }
  bool Grey() override { return grey; }
  kit::Format OutputFormat() override { return format; }
  int Quality() override { return quality; }
  bool ToSourceFolder() override { return to_source_folder; }
  int64_t FileCount() override { return static_cast<int64_t>(files.size()); }
  std::string FileAt(int64_t position) override {
    return files.at(static_cast<size_t>(position - 1));
  }
};

}  // namespace tamberlo::test
